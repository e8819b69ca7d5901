#pragma once

// The Qt implementation of the layer: the widgets that stand behind its forms and controls. The
// widget tests reach them through Widget(); a game never does.

#include "Controls.h"
#include "Form.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class BareClicks;
class QRadioButton;

// The layer's text is UTF-8; Qt's is UTF-16. Converted where the two meet.
QString ToQt(const String &text);
String FromQt(const QString &text);

// Behind each control, one of the widgets below; each is freed with its control.
class TControl::Native
{
public:
    virtual ~Native() = default;
    virtual QWidget &Widget() = 0;
};

// Behind each form, a FormWidget.
class TForm::Native
{
public:
    virtual ~Native() = default;
};

class LabelWidget : public QLabel, public TControl::Native
{
    Q_OBJECT
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool AutoSize MEMBER m_autoSize)

public:
    explicit LabelWidget(QWidget *parent);
    QWidget &Widget() override { return *this; }

    int FontHeight() const { return m_fontHeight; }
    // Negative: the characters' height in pixels, as a form definition gives it.
    void SetFontHeight(int height);
    QColor FontColor() const;
    void SetFontColor(const QColor &color);

    void Loaded();

private:
    int m_fontHeight = 0;
    bool m_autoSize = true;
};

class ButtonWidget : public QPushButton, public TControl::Native
{
    Q_OBJECT

public:
    ButtonWidget(TButton &control, QWidget *parent);
    QWidget &Widget() override { return *this; }

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class RadioGroupWidget : public QGroupBox, public TControl::Native
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    explicit RadioGroupWidget(QWidget *parent);
    QWidget &Widget() override { return *this; }

    QStringList Items() const;
    void SetItems(const QStringList &items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QList<QRadioButton *> Buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ArrangeButtons();

    QList<QRadioButton *> m_buttons;
};

// A top-level window. SetUp gives it the definition's properties; Loaded() then applies what
// depends on the screen, before OnCreate fires.
class FormWidget : public QWidget, public TForm::Native
{
    Q_OBJECT

public:
    explicit FormWidget(TForm &form);

    void SetUp(const TFormProperties &properties);
    // A control made on the form, at its place in the Tab order (-1: none).
    void Add(QWidget &control, int tabOrder);
    void Loaded();
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    void setVisible(bool visible) override;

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
    void PlaceOnRestore(QMargins frame);
    void FillDesignedBounds(QMargins frame);

    TForm &m_form;
    int m_fontHeight = 0;
    int m_pixelsPerInch = DesignedPixelsPerInch;
    int m_textHeight = 13;
    // The restored window's outer bounds, frame included, as the definition gives them.
    QRect m_designedBounds;
    bool m_placed = false;
    // The state asked for before the native window was made, taken on when it is shown.
    std::optional<Qt::WindowStates> m_stateToShow;
    bool m_frameToldBeforeMap = false;
    BareClicks *m_clicks = nullptr;
    std::vector<std::pair<int, QWidget *>> m_tabOrder;
};

inline LabelWidget *Widget(const TLabel *label)
{
    return static_cast<LabelWidget *>(&label->Peer());
}
inline ButtonWidget *Widget(const TButton *button)
{
    return static_cast<ButtonWidget *>(&button->Peer());
}
inline RadioGroupWidget *Widget(const TRadioGroup *group)
{
    return static_cast<RadioGroupWidget *>(&group->Peer());
}
inline FormWidget *Widget(const TForm *form)
{
    return static_cast<FormWidget *>(&form->Peer());
}
