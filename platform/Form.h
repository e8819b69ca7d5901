#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

class BareClicks;

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};

// A top-level window built from a form definition. The definition sets the dynamic properties
// below; Loaded() then applies what depends on the screen, before OnCreate fires.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Left MEMBER m_left)
    Q_PROPERTY(int Top MEMBER m_top)
    Q_PROPERTY(int FontHeight MEMBER m_fontHeight)
    Q_PROPERTY(int PixelsPerInch MEMBER m_pixelsPerInch)
    Q_PROPERTY(int TextHeight MEMBER m_textHeight)

public:
    explicit TForm(QWidget *owner = nullptr);

    TWindowState WindowState() const;
    // While the form is hidden this only records the state it will be shown in.
    void SetWindowState(TWindowState state);
    void Close() { close(); }

    void Loaded();
    void setVisible(bool visible) override;

signals:
    void OnCreate();
    void OnClick();
    void Closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ScaleChildren(int numerator, int denominator);
    void PlaceInFrame();
    void PlaceOnRestore();
    void FillDesignedBounds(QMargins frame);

    int m_left = 0;
    int m_top = 0;
    int m_fontHeight = 0;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    // The restored window's outer bounds, frame included, as the definition gives them.
    QRect m_designedBounds;
    bool m_placed = false;
    // The state asked for before the native window was made, taken on when it is shown.
    std::optional<Qt::WindowStates> m_stateToShow;
    bool m_frameToldBeforeMap = false;
    BareClicks *m_clicks = nullptr;
};
