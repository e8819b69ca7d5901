#include "Application.h"
#include "Support.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

using Support::Dismissal;

namespace {

// A form that looks for itself through the variable it is being created into.
class SelfAware;
SelfAware *g_selfAware = nullptr;
// Records during construction whether the global already points at this object. That is true only
// if CreateForm stores the pointer before the constructor runs, not after it returns.
class SelfAware : public TForm
{
public:
    SelfAware() : reachableWhileBuilt(g_selfAware == this) {}
    const bool reachableWhileBuilt;
};

// The unnamed argument only selects this overload by type. The local static keeps the returned
// reference valid after the call.
const TFormDefinition<SelfAware> &DefinitionOf(const SelfAware *)
{
    static const TFormDefinition<SelfAware> empty;
    return empty;
}

// Counts the modal boxes that open while it lives, and dismisses each, so none can block.
class ModalCounter : public QObject
{
public:
    // A filter on the application object sees events for the widgets too, so boxes opened anywhere
    // are noticed without knowing who opens them.
    ModalCounter() { qApp->installEventFilter(this); }
    ~ModalCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    // Counts Show events of modal windows, so a box shown twice counts twice. Returning false lets
    // the event continue, and the box still appears before it is dismissed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal()) {
                ++shown;
                Support::OnNextModal(
                    [](QWidget *box) { Support::Dismiss(box, Dismissal::Escape); });
            }
        }
        return false;
    }
};

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The count is a global that outlives a test, so it is cleared before each test function and
    // each data row.
    void init() { ClickCount = 0; }
    void greetingComesFirst_data();
    void greetingComesFirst();
    void closingMainWindowEndsRunQuietly();
    void formIsReachableWhileItIsBuilt();
};

void StartupTest::initTestCase()
{
    Support::InitializeApplication();
}

void StartupTest::greetingComesFirst_data()
{
    Support::DismissalRows();
}

void StartupTest::greetingComesFirst()
{
    QFETCH(Dismissal, how);

    bool formExisted = false;
    bool formVisible = true;
    int topLevelsShown = -1;
    QString caption;
    QString text;
    Support::OnNextModal([&](QWidget *greeting) {
        formExisted = Form1 != nullptr;
        formVisible = Form1 && Widget(Form1)->isVisible();
        topLevelsShown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            topLevelsShown += w->isVisible();
        caption = greeting->windowTitle();
        text = greeting->findChild<QLabel *>()->text();
        Support::Dismiss(greeting, how);
    });
    Application->CreateForm(Form1);

    QVERIFY(formExisted);
    QVERIFY(!formVisible);
    QCOMPARE(topLevelsShown, 1);
    QCOMPARE(caption, ToQt(Application->Title()));
    QCOMPARE(text, ToQt(GreetingText()));
    QVERIFY(!Widget(Form1)->isVisible());
    QCOMPARE(Form1->WindowState(), wsMaximized);

    bool shownMaximized = false;
    QRect restored;
    ModalCounter modalsDuringRun;
    QTimer::singleShot(0, Widget(Form1), [&] {
        QVERIFY(
            QTest::qWaitFor([] { return Widget(Form1)->isActiveWindow(); }, Support::WaitLimitMs));
        shownMaximized = Widget(Form1)->isMaximized() && Form1->WindowState() == wsMaximized;
        Form1->SetWindowState(wsNormal);
        // Waits for the restore to settle; the comparison below reports a miss.
        (void)QTest::qWaitFor(
            [] { return Widget(Form1)->frameGeometry() == QRect(215, 83, 928, 480); });
        restored = Widget(Form1)->frameGeometry();
        Form1->Close();
    });
    QCOMPARE(Support::RunGame(), 0);
    QVERIFY(shownMaximized);
    QCOMPARE(restored, QRect(215, 83, 928, 480));
    QCOMPARE(modalsDuringRun.shown, 0);
}

void StartupTest::closingMainWindowEndsRunQuietly()
{
    Support::OnNextModal([](QWidget *greeting) { Support::Dismiss(greeting, Dismissal::Enter); });
    Application->CreateForm(Form1);

    ModalCounter modalsDuringRun;
    QTimer::singleShot(0, Widget(Form1), [&] {
        QVERIFY(
            QTest::qWaitFor([] { return Widget(Form1)->isActiveWindow(); }, Support::WaitLimitMs));
        // The way a window manager's close button or Alt+F4 reaches the window.
        Widget(Form1)->windowHandle()->close();
    });
    QCOMPARE(Support::RunGame(), 0);
    QCOMPARE(modalsDuringRun.shown, 0);
    QCOMPARE(ClickCount, 0.0);
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](QWidget *w) { return w->isVisible(); }));
}

void StartupTest::formIsReachableWhileItIsBuilt()
{
    Application->CreateForm(g_selfAware);
    QVERIFY(g_selfAware);
    QVERIFY(g_selfAware->reachableWhileBuilt);
    QCOMPARE(Application->MainForm(), g_selfAware);
    // The form is closed before the loop starts. RunGame must still return 0, and must leave no
    // main form registered.
    g_selfAware->Close();
    QCOMPARE(Support::RunGame(), 0);
    QCOMPARE(Application->MainForm(), nullptr);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
