#include "Support.h"

#include "Application.h"
#include "Screen.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

char *toString(const String &text)
{
    // The returned buffer is allocated for the test library, which frees it after printing.
    return QTest::toString(QString::fromStdString(text.Utf8()));
}

namespace Support {

namespace {
// How often what waits on a box looks at it.
constexpr int PollMs = 5;

// How long a game may run on once its main window has closed, or has been hidden while the game
// runs: it ends as the window goes. One that runs on fails the whole program at once, as every
// game after it would wait as long again, and the suite would be stopped as hung before it said
// why.
constexpr int ExitLimitMs = 5000;
constexpr int ExitPollMs = 50;

// When the main form's window went: closed, or hidden by the program (the system's own hiding of
// it, as it minimizes it, is not its going). Tests close it before the game's loop runs as well
// as while it runs, and a game whose loop outlives a window gone beforehand shows the window
// again as the loop starts: only the going itself tells it. Every close and every hide passes
// through the application.
class Goings : public QObject
{
public:
    using QObject::QObject;

    // Since when the window has been gone; invalid if it has not gone.
    QElapsedTimer GoneSince(const QWidget *window) const
    {
        return window && window == m_window ? m_gone : QElapsedTimer();
    }
    void Forget() { m_window = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool going = event->type() == QEvent::Close ||
                           (event->type() == QEvent::Hide && !event->spontaneous());
        const TForm *form = Application->MainForm();
        if (going && form && watched == Widget(form) && m_window != watched) {
            m_window = Widget(form);
            m_gone.start();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QElapsedTimer m_gone;
};

QPointer<Goings> g_goings;

// On every application object a test makes, the layer's own included.
void WatchGoings()
{
    g_goings = new Goings(qApp);
    qApp->installEventFilter(g_goings);
}
Q_COREAPP_STARTUP_FUNCTION(WatchGoings)

[[noreturn]] void OutlivedItsWindow(const QWidget *window, qint64 elapsedMs)
{
    const char *fate = !window ? "gone" : window->isVisible() ? "shown again" : "hidden";
    QTest::qFail(qPrintable(QStringLiteral("the game's message loop outlived its main window by "
                                           "%1 s (the window %2); the cases after it are not run")
                                .arg(double(elapsedMs) / 1000, 0, 'f', 1)
                                .arg(QLatin1String(fate))),
                 __FILE__, __LINE__);
    std::fflush(stdout);
    std::fflush(stderr);
    // Whatever the program would do on its way out could wait on the loop that never ends.
    std::_Exit(EXIT_FAILURE);
}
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
    const TForm *form = Application->MainForm();
    const QPointer<QWidget> window = form ? Widget(form) : nullptr;
    // Both watches run only inside Run, while this frame lives.
    QElapsedTimer deleted;
    const auto goneSince = [&] {
        if (!window && !deleted.isValid())
            deleted.start();
        return window ? g_goings ? g_goings->GoneSince(window) : QElapsedTimer() : deleted;
    };
    // Both owned by the application, which Run may end.
    QPointer<QTimer> exitWatch = new QTimer(qApp);
    QObject::connect(exitWatch, &QTimer::timeout, [&] {
        const QElapsedTimer gone = goneSince();
        if (gone.isValid() && gone.hasExpired(ExitLimitMs))
            OutlivedItsWindow(window, gone.elapsed());
    });
    exitWatch->start(ExitPollMs);
    QPointer<QTimer> watchdog = new QTimer(qApp);
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &QTimer::timeout, [&] {
        const QElapsedTimer gone = goneSince();
        if (gone.isValid())
            OutlivedItsWindow(window, gone.elapsed());
        QTest::qFail("the game had not ended", __FILE__, __LINE__);
        QCoreApplication::exit(1);
    });
    watchdog->start(WaitLimitMs);
    const int exitCode = Application->Run();
    delete exitWatch;
    delete watchdog;
    if (g_goings)
        g_goings->Forget();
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
