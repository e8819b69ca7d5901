/*
 * Shows the modal boxes of the program, one for messages and one for errors. Both public functions
 * go through Show, which builds the box, limits its width to the screen, centres it with its frame
 * and waits until it is closed. Sizes are written for one density and scaled to the current one,
 * and an accessibility factory makes the box known as an alert.
 */
#include "Message.h"

#include "Application.h"
#include "Arithmetic.h"
#include "Screen.h"
#include "WindowFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Sizes at the designed density of 96 pixels per inch.
constexpr int Margin = 12;
constexpr int FontPixels = 11;
constexpr QSize OkSize(75, 23);

// At 120 pixels per inch the margin of 12 becomes 15 and the button's width of 75 becomes 94.
int Scaled(int designed)
{
    return MulDiv(designed, Screen::PixelsPerInch(), Screen::DesignedPixelsPerInch);
}

// An error differs from a message only by the critical icon beside its text, which also narrows
// the room for the text.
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

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // Sent after the base class has handled the show event.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
};

namespace {

QAccessibleInterface *AccessibleMessageBox(const QString &className, QObject *object)
{
    // The comparison depends on Q_OBJECT in MessageBox: without it the class would report the name
    // of QDialog, and every plain dialog would match.
    if (className == QLatin1String(MessageBox::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    // Null leaves the object to the other factories, so other widgets keep their usual interfaces.
    return nullptr;
}

void Show(const String &text, Kind kind)
{
    // Told to the accessibility layer once, before the first box.
    [[maybe_unused]] static const bool alerts =
        (QAccessible::installFactory(AccessibleMessageBox), true);

    // Without an active window, as during the greeting, the parent is null and the box stands on
    // its own.
    MessageBox box(QApplication::activeWindow());
    box.setWindowTitle(Application->Title());
    // CustomizeWindowHint drops the default decorations, so the title bar has just what is listed
    // here.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font = QApplication::font();
    font.setPixelSize(Scaled(FontPixels));
    box.setFont(font);

    auto *message = new QLabel(text, &box);
    message->setObjectName(QStringLiteral("message"));
    // Text that looks like markup, as an exception's message may, is shown as written.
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
    // The box may take about half the screen: on an area 1920 wide with a margin of 12 the text
    // gets 936 pixels. An icon of 32 pixels and its gap leave 892.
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
    // Short texts keep their natural width. A longer one wraps at a fixed width, from which the
    // layout can work out its height.
    if (message->sizeHint().width() > widest) {
        message->setWordWrap(true);
        message->setFixedWidth(widest);
    }
    row->addWidget(message);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    // Ties the box to the size its contents need, so the player cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row);
    layout->addLayout(buttons);

    // Centred with the frame the window manager will draw around it, known before it is shown.
    box.adjustSize();
    // Asking for the id forces the native window into being; until then windowHandle would return
    // null, and it is used just below.
    box.winId();
    const QMargins frame = WindowFrame::ExpectedFrame(box.windowHandle());
    QRect outer = QRect(QPoint(), box.size()).marginsAdded(frame);
    outer.moveCenter(area.center());
    // The outer rectangle was centred, but geometry is set without the frame, so the frame is
    // taken off again.
    const QRect client = outer - frame;
    box.setGeometry(client);
    box.windowHandle()->setGeometry(client);
    ok->setFocus();
    // Runs a nested event loop, so timers and repaints go on while the caller waits. The box lives
    // on the stack and frees its child widgets on return.
    box.exec();
}

} // namespace

// Returns only after the box is closed, which callers use to order what follows.
void ShowMessage(const String &text)
{
    Show(text, Kind::Message);
}

// Waits like ShowMessage. An exception thrown here is caught by ShowPendingErrors, which then
// reports the text another way.
void ShowErrorMessage(const String &text)
{
    Show(text, Kind::Error);
}

#include "Message.moc"
