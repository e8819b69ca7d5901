#include "Message.h"
#include "Widgets.h"

#include "Arithmetic.h"
#include "Screen.h"
#include "Title.h"
#include "TitleBar.h"
#include "WindowFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Sizes at the designed density (DesignedPixelsPerInch).
constexpr int Margin = 12;
constexpr int FontPixels = 11;
constexpr QSize OkSize(75, 23);

int Scaled(int designed)
{
    return MulDiv(designed, Screen::PixelsPerInch(), DesignedPixelsPerInch);
}

enum class Kind
{
    Message,
    Error
};

} // namespace

// Reaches screen readers as an alert, announced when it appears, like the toolkit's own boxes.
class MessageBox : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;
    // Its window made before it is shown, as a window alone: asking for its native id instead
    // would make every control of the window below native too, and where the toolkit draws the
    // windows itself each would show as a window of its own.
    using QDialog::create;

    // Where the window system draws no frame for it, the box draws its own, with a close-only
    // caption bar.
    void DrawOwnFrame(QBoxLayout *layout)
    {
        // Alone: with any title or button hint beside it, Qt drops the frameless one.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        layout->setContentsMargins(m_border, m_border, m_border, m_border);
        layout->addWidget(new TitleBar(this));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QDialog::paintEvent(event);
        if (m_border == 0)
            return;
        QPainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = m_border;
        style()->drawPrimitive(QStyle::PE_FrameWindow, &frame, &painter, this);
    }

private:
    int m_border = 0;
};

namespace {

QAccessibleInterface *AccessibleMessageBox(const QString &className, QObject *object)
{
    if (className == QLatin1String(MessageBox::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

void Show(const QString &text, Kind kind)
{
    // Told to the accessibility layer once, before the first box.
    [[maybe_unused]] static const bool alerts =
        (QAccessible::installFactory(AccessibleMessageBox), true);

    MessageBox box(QApplication::activeWindow());
    box.setWindowTitle(ApplicationTitle());
    box.setWindowFlags(WindowFrame::BoxFlags());
    QFont font = QApplication::font();
    font.setPixelSize(Scaled(FontPixels));
    box.setFont(font);

    auto *message = new QLabel(text, &box);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::NoTextInteraction);

    auto *ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setFixedSize(Scaled(OkSize.width()), Scaled(OkSize.height()));
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

    const int margin = Scaled(Margin);
    const QScreen *screen = box.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    int widest = area.width() / 2 - 2 * margin;

    auto *row = new QHBoxLayout;
    row->setSpacing(margin);
    if (kind == Kind::Error) {
        const QStyle *style = box.style();
        const int side = Scaled(style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box));
        auto *icon = new QLabel(&box);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setPixmap(style->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box)
                            .pixmap(QSize(side, side), box.devicePixelRatio()));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        widest -= side + margin;
    }
    if (message->sizeHint().width() > widest) {
        message->setWordWrap(true);
        message->setFixedWidth(widest);
    }
    row->addWidget(message);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto *content = new QVBoxLayout;
    content->setContentsMargins(margin, margin, margin, margin);
    content->setSpacing(margin);
    content->addLayout(row);
    content->addLayout(buttons);
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (WindowFrame::BoxDrawsCaption())
        box.DrawOwnFrame(layout);
    layout->addLayout(content);

    // Centred with the frame the window manager will draw around it, known before it is shown
    // where the manager tells it then, and again in the frame it draws once it has, where that is
    // another (Debian 13's fluxbox tells the frame of a window that can be resized, with a handle
    // at the bottom, and draws the box's without).
    box.adjustSize();
    box.create();
    // A screen that changes while the box is up (a phone turned over) keeps it centred.
    QMargins placedIn;
    const auto centre = [&box, &placedIn](QMargins frame) {
        placedIn = frame;
        const QScreen *shown = box.screen();
        QRect outer = QRect(QPoint(), box.size()).marginsAdded(frame);
        outer.moveCenter(shown ? shown->availableGeometry().center() : outer.center());
        WindowFrame::Place(box, outer - frame, frame);
    };
    const std::optional<QMargins> frame = WindowFrame::ExpectedFrame(box.windowHandle());
    centre(frame.value_or(QMargins()));
    WindowFrame::FrameKnown(box.windowHandle(), &box, [&centre, &placedIn](QMargins drawn) {
        if (drawn != placedIn)
            centre(drawn);
    });
    if (screen) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, &box,
                         [&centre, &placedIn] { centre(placedIn); });
    }
    ok->setFocus();
    box.exec();
}

} // namespace

void ShowMessage(const String &text)
{
    Show(ToQt(text), Kind::Message);
}

void ShowErrorMessage(const String &text)
{
    Show(ToQt(text), Kind::Error);
}

#include "Message.moc"
