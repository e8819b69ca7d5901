#include "Controls.h"

#include "StandInFonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cstdlib>
#include <utility>

TLabel::TLabel(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
    // The form paints itself in the button-face role, which would otherwise make this ButtonText.
    setForegroundRole(QPalette::WindowText);
}

void TLabel::SetFontHeight(int height)
{
    m_fontHeight = height;
    QFont ownFont = font();
    ownFont.setPixelSize(std::max(1, std::abs(height)));
    setFont(ownFont);
}

QColor TLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::SetFontColor(const QColor &color)
{
    QPalette colored = palette();
    colored.setColor(QPalette::WindowText, color);
    setPalette(colored);
}

void TLabel::Loaded()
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

TButton::TButton(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TButton::OnClick);
}

void TButton::setVisible(bool visible)
{
    if (!visible && window() != this && window()->focusWidget() == this)
        window()->setFocus(Qt::OtherFocusReason);
    QPushButton::setVisible(visible);
}

void TButton::keyPressEvent(QKeyEvent *event)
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
void TButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("TButton/%1x%2@%3/%4/%5/%6/%7/%8")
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

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton *button : m_buttons)
        items << button->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList &items)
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

int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return i;
    }
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons[index]->setChecked(true);
    } else if (QRadioButton *checked = m_buttons.value(ItemIndex())) {
        checked->setAutoExclusive(false);
        checked->setChecked(false);
        checked->setAutoExclusive(true);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ArrangeButtons();
}

// One column below the caption: the height left under the text line is shared out evenly, and
// half of what does not divide goes above the first item.
void TRadioGroup::ArrangeButtons()
{
    if (m_buttons.isEmpty())
        return;
    const int count = static_cast<int>(m_buttons.size());
    const int textHeight = fontMetrics().height();
    const int room = height() - textHeight - 5;
    const int itemHeight = std::max(0, room / count);
    const int top = textHeight + 1 + std::max(0, room % count) / 2;
    for (int i = 0; i < count; ++i)
        m_buttons[i]->setGeometry(8, top + i * itemHeight, width() - 10, itemHeight);
}
