#include "Widgets.h"

#include "RadioItems.h"
#include "StandInFonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cstdlib>
#include <utility>

LabelWidget::LabelWidget(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
    // The form paints itself in the button-face role, which would otherwise make this ButtonText.
    setForegroundRole(QPalette::WindowText);
}

void LabelWidget::SetFontHeight(int height)
{
    m_fontHeight = height;
    QFont ownFont = font();
    ownFont.setPixelSize(std::max(1, std::abs(height)));
    setFont(ownFont);
}

QColor LabelWidget::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void LabelWidget::SetFontColor(const QColor &color)
{
    QPalette colored = palette();
    colored.setColor(QPalette::WindowText, color);
    setPalette(colored);
}

void LabelWidget::Loaded()
{
    StandInFonts::Apply(*this);
    if (m_autoSize)
        resize(sizeHint());
}

namespace {

// Like a native radio button, the whole item reacts, not only its mark and text.
class RadioItem : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

ButtonWidget::ButtonWidget(TButton &control, QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [&control] {
        if (control.OnClick)
            control.OnClick();
    });
}

void ButtonWidget::setVisible(bool visible)
{
    if (!visible && window() != this && window()->focusWidget() == this)
        window()->setFocus(Qt::OtherFocusReason);
    QPushButton::setVisible(visible);
}

void ButtonWidget::keyPressEvent(QKeyEvent *event)
{
    // Alt+Space belongs to the window menu, not to the focused button.
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::AltModifier)) {
        event->ignore();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// A button is repainted on every press and release, and the pile holds dozens of look-alikes:
// each look is drawn by the style once and kept.
void ButtonWidget::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("Button/%1x%2@%3/%4/%5/%6/%7/%8")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(option.state.toInt())
                            .arg(option.features.toInt())
                            .arg(option.palette.cacheKey())
                            .arg(font().key(), option.text);
    QPixmap look;
    if (!QPixmapCache::find(key, &look)) {
        look = QPixmap((QSizeF(size()) * ratio).toSize());
        look.setDevicePixelRatio(ratio);
        look.fill(Qt::transparent);
        // A painter on a pixmap starts with the application's font and a white background, not
        // the button's; the focus rectangle's dots are drawn against that background.
        QStylePainter painter(&look, this);
        painter.setFont(font());
        painter.setBackground(palette().brush(backgroundRole()));
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.end();
        QPixmapCache::insert(key, look);
    }
    QPainter(this).drawPixmap(0, 0, look);
}

RadioGroupWidget::RadioGroupWidget(QWidget *parent) : QGroupBox(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
}

QStringList RadioGroupWidget::Items() const
{
    QStringList items;
    for (const QRadioButton *button : m_buttons)
        items << button->text();
    return items;
}

void RadioGroupWidget::SetItems(const QStringList &items)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (const QString &item : items)
        m_buttons << new RadioItem(item, this);
    // Shown once placed: an unplaced child is first sized to fit its text, which would be measured
    // only to be thrown away.
    ArrangeButtons();
    for (QRadioButton *button : std::as_const(m_buttons))
        button->show();
}

int RadioGroupWidget::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return i;
    }
    return -1;
}

void RadioGroupWidget::SetItemIndex(int index)
{
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons[index]->setChecked(true);
    } else if (QRadioButton *checked = m_buttons.value(ItemIndex())) {
        checked->setAutoExclusive(false);
        checked->setChecked(false);
        checked->setAutoExclusive(true);
    }
}

void RadioGroupWidget::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void RadioGroupWidget::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ArrangeButtons();
}

// Below the caption, in a line of the group's font.
void RadioGroupWidget::ArrangeButtons()
{
    const std::vector<TBounds> items = RadioItemBounds(
        width(), height(), static_cast<int>(m_buttons.size()), fontMetrics().height());
    for (size_t i = 0; i < items.size(); ++i) {
        const TBounds &item = items[i];
        m_buttons[static_cast<qsizetype>(i)]->setGeometry(item.Left, item.Top, item.Width,
                                                          item.Height);
    }
}

QString ToQt(const String &text)
{
    return QString::fromStdString(text.Utf8());
}

String FromQt(const QString &text)
{
    return text.toStdString();
}

TControl::~TControl()
{
    if (m_native)
        delete &m_native->Widget();
}

bool TControl::Visible() const
{
    return m_native->Widget().isVisible();
}

void TControl::SetVisible(bool visible)
{
    m_native->Widget().setVisible(visible);
}

TLabel::TLabel(TForm &owner)
{
    m_native = new LabelWidget(Widget(&owner));
}

void TLabel::SetCaption(const String &caption)
{
    Widget(this)->setText(ToQt(caption));
}

TButton::TButton(TForm &owner)
{
    m_native = new ButtonWidget(*this, Widget(&owner));
}

void TButton::SetCaption(const String &caption)
{
    Widget(this)->setText(ToQt(caption));
}

TRadioGroup::TRadioGroup(TForm &owner)
{
    m_native = new RadioGroupWidget(Widget(&owner));
}

void TRadioGroup::SetCaption(const String &caption)
{
    Widget(this)->setTitle(ToQt(caption));
}

std::vector<String> TRadioGroup::Items() const
{
    std::vector<String> items;
    for (const QString &item : Widget(this)->Items())
        items.push_back(FromQt(item));
    return items;
}

void TRadioGroup::SetItems(const std::vector<String> &items)
{
    QStringList shown;
    for (const String &item : items)
        shown << ToQt(item);
    Widget(this)->SetItems(shown);
}

int TRadioGroup::ItemIndex() const
{
    return Widget(this)->ItemIndex();
}

void TRadioGroup::SetItemIndex(int index)
{
    Widget(this)->SetItemIndex(index);
}
