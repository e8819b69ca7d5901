#pragma once

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

class QRadioButton;

// Text painted on its form. It takes mouse clicks itself, so they never reach the form.
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool AutoSize MEMBER m_autoSize)

public:
    explicit TLabel(QWidget *parent = nullptr);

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

// A push button whose OnClick fires on a primary click, on Space, and on Enter or keypad Enter
// without Shift, Ctrl or Alt.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TButton(QWidget *parent = nullptr);

    // A button that hides while focused hands the focus to its form, not to the next control.
    void setVisible(bool visible) override;
    void SetVisible(bool visible) { setVisible(visible); }

signals:
    void OnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// A captioned frame of radio items in one column. Clicks on the frame, the caption or between
// the items are taken by the group and go no further.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    explicit TRadioGroup(QWidget *parent = nullptr);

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
