#pragma once

#include <QRect>
#include <QWidget>

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};

namespace Screen {
// The density forms are scaled to: the primary screen's unless set (tests pin it); 0 unsets.
int PixelsPerInch();
void SetPixelsPerInch(int pixelsPerInch);
} // namespace Screen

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

signals:
    void OnCreate();
    void OnClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ScaleChildren(int numerator, int denominator);
    void FitRestoredBounds();

    int m_left = 0;
    int m_top = 0;
    int m_fontHeight = 0;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    QSize m_designSize;
    QSize m_maximizedSize;
    static constexpr int MaxFitAttempts = 4;
    bool m_boundsFitted = false;
    bool m_fitting = false;
    int m_fitAttempts = 0;
    bool m_watchingWindow = false;
    bool m_pressed = false;
    bool m_previousPressOnForm = false;
    bool m_lastPressOnForm = false;
    bool m_doubleClickOnForm = false;
};
