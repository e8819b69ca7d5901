/*
 * Drives the real game form from a test: builds it, sends input to its window and handles the
 * modal boxes that block whatever opened them. A box is met by a polling timer armed beforehand,
 * whose callback runs in the box's own event loop and can hand the box to Dismiss. GameSession
 * ties this together and works on the globals Form1, ClickCount and Application, so sessions must
 * not overlap.
 */
#include "Support.h"

#include "Application.h"
#include "Screen.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

char *toString(const String &text)
{
    // The returned buffer is allocated for the test library, which frees it after printing.
    return QTest::toString(QString::fromStdString(text.Utf8()));
}

namespace Support {

namespace {
// How often what waits on a box looks at it.
constexpr int PollMs = 5;
} // namespace

void InitializeApplication()
{
    int argc = 0;
    Application->Initialize(argc, nullptr);
    Screen::SetPixelsPerInch(96);
}

ButtonWidget *ButtonNo(int number)
{
    return Widget(Form1)->findChild<ButtonWidget *>(QStringLiteral("Button%1").arg(number));
}

TControlProperties ButtonAt(const char *name, TBounds bounds, const char *caption)
{
    TControlProperties button;
    button.Class = TControlClass::Button;
    button.Name = name;
    button.Bounds = bounds;
    button.Caption = caption;
    return button;
}

TFormProperties FormAt(const char *name, TBounds bounds)
{
    TFormProperties form;
    form.Name = name;
    form.Bounds = bounds;
    return form;
}

int HiddenDecoys()
{
    int hidden = 0;
    // isHidden tells of a widget's own hiding, so decoys still showing when the form closed are
    // not counted; isVisible would be false for them too.
    for (ButtonWidget *button :
         Widget(Form1)->findChildren<ButtonWidget *>(Qt::FindDirectChildrenOnly))
        hidden += button != Widget(Form1->Button1) && button->isHidden();
    return hidden;
}

QString FarewellFor(qint64 count)
{
    return QString::fromUtf8("Právě jste se proklikal na konec. Přitom jste kliknul %1x :D. "
                             "NAVIDĚNOU!!!")
        .arg(count);
}

QPointer<QTimer> OnNextModal(std::function<void(QWidget *)> act)
{
    // The timer deletes itself after use and the QPointer then turns null, so a caller may delete
    // the watch whether or not it has fired.
    auto *poll = new QTimer(qApp);
    poll->setInterval(PollMs);
    QDeadlineTimer deadline(WaitLimitMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() ||
            !modal->windowHandle()->isExposed()) {
            if (deadline.hasExpired()) {
                if (modal) {
                    QTest::qFail("a box opened but was never shown", __FILE__, __LINE__);
                    // Closing the box lets the call that opened it return, so the test can go on
                    // to fail.
                    modal->close();
                }
                poll->deleteLater();
            }
            return;
        }
        // Stopped before act runs: act may run events of its own, and deleteLater takes effect too
        // late to keep a further tick from calling act again.
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
    return poll;
}

int RunGame()
{
    // Owned by the application, which Run may end.
    QPointer<QTimer> watchdog = new QTimer(qApp);
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &QTimer::timeout, [] {
        QTest::qFail("the game had not ended", __FILE__, __LINE__);
        QCoreApplication::exit(1);
    });
    watchdog->start(WaitLimitMs);
    const int exitCode = Application->Run();
    // A watchdog left running would fail a later test; if Run already destroyed it, the pointer is
    // null and this does nothing.
    delete watchdog;
    return exitCode;
}

void Dismiss(QWidget *box, Dismissal how)
{
    // Both timers are set before the input goes out, since the box may be gone by the time that
    // input returns. They hold QPointers because they can outlive the box.
    QTimer::singleShot(WaitLimitMs, qApp, [box = QPointer<QWidget>(box)] {
        if (box && box->isVisible()) {
            QTest::qFail("the box was still open after it was dismissed", __FILE__, __LINE__);
            box->close();
        }
    });
    // Windows' event dispatcher (seen under Wine) may not notice that a box's loop was ended
    // from a timer's callback until the next event comes: a tick until the box is gone brings it.
    auto *tick = new QTimer(qApp);
    QObject::connect(tick, &QTimer::timeout, tick, [tick, box = QPointer<QWidget>(box)] {
        if (!box || !box->isVisible())
            tick->deleteLater();
    });
    tick->start(PollMs);
    QWindow *window = box->windowHandle();
    switch (how) {
    case Dismissal::OkClicked: {
        auto *ok = box->findChild<QPushButton *>();
        // The button's centre is mapped to the box's coordinates, which are also those of its
        // window.
        ClickAt(window, ok->mapTo(box, ok->rect().center()));
        break;
    }
    case Dismissal::Enter:
        QTest::keyClick(window, Qt::Key_Return);
        break;
    case Dismissal::KeypadEnter:
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Dismissal::Space:
        QTest::keyClick(window, Qt::Key_Space);
        break;
    case Dismissal::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case Dismissal::CloseButton:
        window->close();
        break;
    }
}

void DismissalRows(std::initializer_list<Dismissal> ways)
{
    // Indexed by the enum's value, so the order must match Dismissal: Escape is 4 and picks the
    // fifth name.
    static const char *const names[] = {"OK clicked", "Enter",  "keypad Enter",
                                        "Space",      "Escape", "close button"};
    QTest::addColumn<Dismissal>("how");
    for (Dismissal how : ways)
        QTest::newRow(names[int(how)]) << how;
}

void ClickAt(QWindow *window, QPoint pos, Qt::MouseButton button)
{
    QTest::mouseClick(window, button, Qt::NoModifier, pos);
}

QWindow *FormWindow()
{
    return Form1 ? Widget(Form1)->windowHandle() : nullptr;
}

GameSession::GameSession()
{
    // The count outlives the form, so a previous session's clicks must be cleared.
    ClickCount = 0;
    // Armed before CreateForm, because the greeting blocks that call until it is dismissed.
    OnNextModal([](QWidget *greeting) { Dismiss(greeting, Dismissal::Enter); });
    Application->CreateForm(Form1);
    Widget(Form1)->show();
    Widget(Form1)->activateWindow();
    m_active = QTest::qWaitForWindowActive(Widget(Form1));
}

GameSession::~GameSession()
{
    // A farewell has already closed the form; otherwise it is closed here. Either way Run goes
    // through its end before the form is destroyed.
    if (Form1 && Widget(Form1)->isVisible())
        Form1->Close();
    RunGame();
    Form1 = nullptr;
}

} // namespace Support
