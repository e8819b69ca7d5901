/*
 * Plays the game through its real window and checks the click count, the hidden decoys, the focus
 * and the farewell's text. Each test opens a GameSession, sends mouse, touch or key input, and
 * reads the shared ClickCount and the widgets of Form1. Input that may end the game goes through
 * Farewell, which catches and dismisses the box and returns its text, or an empty string if no box
 * came. The tests build on one rule: a hidden decoy and a counted click on the bare window add one
 * each, and the click on Button1 that ends the game adds the last one.
 */
#include "Pile.h"
#include "Support.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using Support::Dismissal;

namespace {

struct Step
{
    enum Kind
    {
        Click,
        DoubleClick,
        TripleClick,
        PressThenRelease,
        Tap,
        TouchTakenBack
    } kind = Click;
    QPoint at;
    Qt::MouseButton button = Qt::LeftButton;
    // Read for PressThenRelease alone; the other kinds release where they pressed, so some callers
    // leave it empty.
    QPoint releaseAt;
};
using Steps = QList<Step>;

// Places of the designed layout in the maximized window.
const QPoint OnButton69(624, 372);
// No other control lies under Button5 here, so a second click at the same point meets the bare
// window.
const QPoint OnButton5Only(600, 80);
const QPoint OnBareWindow(1000, 600);
const QPoint OnLabelOnly(350, 60);
const QPoint OnGroupCaption(770, 58);
const QPoint OnGroupFrame(745, 200);
const QPoint OnGroupBelowItems(800, 422);
const QPoint OnItem2Text(775, 143);
const QPoint OnItem2Blank(857, 143);
// Negative coordinates lie beyond the window's top left corner, for a release that the pressed
// window must not take as a click.
const QPoint OutsideTheWindow(-20, -20);
// Button1 is the first of the pile.
const QPoint OnButton1Centre(DesignedPile[0].bounds.x + DesignedPile[0].bounds.width / 2,
                             DesignedPile[0].bounds.y + DesignedPile[0].bounds.height / 2);

using Support::ButtonNo;
using Support::FarewellFor;

// Names come in ascending number, not in the order of hiding, so an expected list must be written
// that way: Button47 before Button49, although Button49 lies higher and goes first.
QStringList HiddenDecoyNames()
{
    QStringList hidden;
    for (int number = 2; number <= 69; ++number) {
        if (ButtonNo(number)->isHidden())
            hidden << ButtonNo(number)->objectName();
    }
    return hidden;
}

// A touch screen, as a phone's: what it sends that no control takes becomes mouse input.
QPointingDevice *TouchScreen()
{
    // Kept for the whole run, so that a press and its release or cancel come from one device; with
    // different devices they would not belong to the same touch.
    static QPointingDevice *const device = QTest::createTouchDevice();
    return device;
}

void Perform(const Step &step)
{
    QWindow *window = Support::FormWindow();
    switch (step.kind) {
    case Step::Click:
        QTest::mouseClick(window, step.button, Qt::NoModifier, step.at);
        break;
    case Step::DoubleClick:
        QTest::mouseDClick(window, step.button, Qt::NoModifier, step.at);
        break;
    case Step::TripleClick:
        // Leaves the window just after a double-click, so the click that follows tests whether a
        // third press counts afresh.
        QTest::mouseDClick(window, step.button, Qt::NoModifier, step.at);
        // The test library spaces its clicks apart; the third one comes within the interval.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        QTest::mouseClick(window, step.button, Qt::NoModifier, step.at);
        break;
    case Step::PressThenRelease:
        QTest::mousePress(window, step.button, Qt::NoModifier, step.at);
        QTest::mouseRelease(window, step.button, Qt::NoModifier, step.releaseAt);
        break;
    case Step::Tap:
        // The temporary sequence sends its events when it is destroyed at the end of the
        // statement, so the press has been delivered before the release is made.
        QTest::touchEvent(window, TouchScreen()).press(0, step.at, window);
        QTest::touchEvent(window, TouchScreen()).release(0, step.at, window);
        break;
    case Step::TouchTakenBack:
        // As a system takes a touch back for a gesture of its own.
        QTest::touchEvent(window, TouchScreen()).press(0, step.at, window);
        // Synchronous delivery means the cancel has been handled by the time Perform returns, and
        // the checks that follow see its effect.
        QWindowSystemInterface::handleTouchCancelEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, TouchScreen());
        break;
    }
}

// Runs what ends the game and returns the farewell's text; the farewell is dismissed as given.
QString Farewell(const std::function<void()> &finalInput, Dismissal how = Dismissal::OkClicked)
{
    // A box opened by finalInput blocks it until the box is dismissed, so text is filled in before
    // the call returns. Input that opens no box returns at once and leaves text empty, which
    // callers use as the sign that the game goes on.
    QString text;
    QPointer<QTimer> watch = Support::OnNextModal([&](QWidget *box) {
        text = box->findChild<QLabel *>()->text();
        Support::Dismiss(box, how);
    });
    finalInput();
    // Cancels a watch that met no box. Left alive, it would catch a later box and write to locals
    // that no longer exist.
    delete watch;
    return text;
}

} // namespace

// Lets a list of steps be a column of a data table.
Q_DECLARE_METATYPE(Step)

class ClicksTest : public QObject
{
    Q_OBJECT

private slots:
    // The test library runs initTestCase first, and fills a test's rows from the slot of the same
    // name ending in _data.
    void initTestCase();
    void clicks_data();
    void clicks();
    void keysAtStartEndTheGame_data();
    void keysAtStartEndTheGame();
    void enterWithModifiersDoesNothing_data();
    void enterWithModifiersDoesNothing();
    void doubleClickFromTheLabelOntoTheWindow();
    void tabWrapsAround_data();
    void tabWrapsAround();
    void windowIgnoresInputWhileABoxIsOpen_data();
    void windowIgnoresInputWhileABoxIsOpen();
    void focusAfterAHiddenDecoy();
    void peelingThePileAtOnePoint_data();
    void peelingThePileAtOnePoint();
    void everyDecoyGone();
    void eachDecoyHidesOnlyItself();
    void randomPlay();
};

void ClicksTest::initTestCase()
{
    Support::InitializeApplication();
}

void ClicksTest::clicks_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<double>("count");
    QTest::addColumn<QStringList>("hidden");
    // The radio group's chosen item, where -1 means that none is chosen.
    QTest::addColumn<int>("itemIndex");

    const QStringList none;
    const Qt::MouseButton right = Qt::RightButton;
    const Qt::MouseButton middle = Qt::MiddleButton;
    // The helpers fill in the release point as well, so a row states a single place unless it is a
    // drag.
    auto click = [](QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        return Step{Step::Click, at, button, at};
    };
    auto dragged = [](QPoint from, QPoint to) {
        return Step{Step::PressThenRelease, from, Qt::LeftButton, to};
    };
    auto doubled = [](QPoint at) { return Step{Step::DoubleClick, at, Qt::LeftButton, at}; };
    auto tripled = [](QPoint at) { return Step{Step::TripleClick, at, Qt::LeftButton, at}; };
    auto tapped = [](QPoint at) { return Step{Step::Tap, at, Qt::LeftButton, at}; };
    auto takenBack = [](QPoint at) { return Step{Step::TouchTakenBack, at, Qt::LeftButton, at}; };

    QTest::newRow("decoy") << Steps{click(OnButton69)} << 1.0 << QStringList{"Button69"} << -1;
    QTest::newRow("bare window") << Steps{click(OnBareWindow)} << 1.0 << none << -1;
    // The first click hides Button5 and counts 1; the second finds the window there and makes it
    // 2.
    QTest::newRow("window bared by a decoy")
        << Steps{click(OnButton5Only), click(OnButton5Only)} << 2.0 << QStringList{"Button5"} << -1;
    QTest::newRow("label") << Steps{click(OnLabelOnly)} << 0.0 << none << -1;
    QTest::newRow("group caption") << Steps{click(OnGroupCaption)} << 0.0 << none << -1;
    QTest::newRow("group frame") << Steps{click(OnGroupFrame)} << 0.0 << none << -1;
    QTest::newRow("group below its items") << Steps{click(OnGroupBelowItems)} << 0.0 << none << -1;
    // The text and the blank part beside it both choose the item, and choosing one adds nothing to
    // the count.
    QTest::newRow("item text") << Steps{click(OnItem2Text)} << 0.0 << none << 2;
    QTest::newRow("item blank part") << Steps{click(OnItem2Blank)} << 0.0 << none << 2;
    QTest::newRow("right on decoy") << Steps{click(OnButton69, right)} << 0.0 << none << -1;
    QTest::newRow("middle on decoy") << Steps{click(OnButton69, middle)} << 0.0 << none << -1;
    QTest::newRow("right on window") << Steps{click(OnBareWindow, right)} << 0.0 << none << -1;
    QTest::newRow("middle on window") << Steps{click(OnBareWindow, middle)} << 0.0 << none << -1;
    QTest::newRow("right on item") << Steps{click(OnItem2Text, right)} << 0.0 << none << -1;
    // The second half of a double-click on the bare window is not counted, so two presses give 1.
    QTest::newRow("double-click on window") << Steps{doubled(OnBareWindow)} << 1.0 << none << -1;
    QTest::newRow("double-click on label") << Steps{doubled(OnLabelOnly)} << 0.0 << none << -1;
    // The first and third presses count and the second does not, which gives 2.
    QTest::newRow("triple click on window") << Steps{tripled(OnBareWindow)} << 2.0 << none << -1;
    // Here both halves count, unlike on the bare window: the first went to the decoy, so the
    // second is the window's first press.
    QTest::newRow("double-click bares the window")
        << Steps{doubled(OnButton5Only)} << 2.0 << QStringList{"Button5"} << -1;
    // One double-click hides two decoys because each half goes to whatever is on top at that
    // moment: first Button49, then Button47 beneath it.
    QTest::newRow("double-click peels two decoys")
        << Steps{doubled(OnButton1Centre)} << 2.0 << QStringList{"Button47", "Button49"} << -1;
    // The widget that took the press decides. The window had it and counts 1, and the decoy under
    // the release stays. In the reverse drag the decoy has the press, loses the click, and the
    // window gains none.
    QTest::newRow("window press released over a decoy")
        << Steps{dragged(OnBareWindow, OnButton69)} << 1.0 << none << -1;
    QTest::newRow("decoy press released over the window")
        << Steps{dragged(OnButton69, OnBareWindow)} << 0.0 << none << -1;
    QTest::newRow("window press released outside the window")
        << Steps{dragged(OnBareWindow, OutsideTheWindow)} << 0.0 << none << -1;
    QTest::newRow("label press released over the window")
        << Steps{dragged(OnLabelOnly, OnBareWindow)} << 0.0 << none << -1;
    // A tap must count once, although the touch is turned into mouse input on its way to the
    // control.
    QTest::newRow("tap on decoy") << Steps{tapped(OnButton69)} << 1.0 << QStringList{"Button69"}
                                  << -1;
    QTest::newRow("tap on window") << Steps{tapped(OnBareWindow)} << 1.0 << none << -1;
    QTest::newRow("touch on decoy taken back") << Steps{takenBack(OnButton69)} << 0.0 << none << -1;
    QTest::newRow("touch on window taken back")
        << Steps{takenBack(OnBareWindow)} << 0.0 << none << -1;
    QTest::newRow("touch on item taken back") << Steps{takenBack(OnItem2Text)} << 0.0 << none << -1;
    // The cancelled touch must leave nothing behind that swallows the next tap: the count is 1 and
    // the decoy is hidden by the second touch.
    QTest::newRow("tap after a touch taken back")
        << Steps{takenBack(OnButton69), tapped(OnButton69)} << 1.0 << QStringList{"Button69"} << -1;
}

void ClicksTest::clicks()
{
    QFETCH(Steps, steps);
    QFETCH(double, count);
    QFETCH(QStringList, hidden);
    QFETCH(int, itemIndex);

    Support::GameSession session;
    // A failed check returns from the test at once, and the session's destructor still closes the
    // form and ends the run.
    QVERIFY(session.active());
    for (const Step &step : steps)
        Perform(step);
    QCOMPARE(ClickCount, count);
    QCOMPARE(HiddenDecoyNames(), hidden);
    QCOMPARE(Widget(Form1->RadioGroup1)->ItemIndex(), itemIndex);
    QVERIFY(Widget(Form1)->isVisible());
    // Covers the radio items too. A drag or a cancelled touch must release the control's pressed
    // look as well as give no click.
    for (const QAbstractButton *button : Widget(Form1)->findChildren<QAbstractButton *>())
        QVERIFY2(!button->isDown(), qPrintable(button->objectName() + " is left pressed"));
}

void ClicksTest::keysAtStartEndTheGame_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers();
    // The keypad's key has its own code and carries the keypad modifier, as a real keyboard sends
    // it.
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers();
}

void ClicksTest::keysAtStartEndTheGame()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Support::GameSession session;
    QVERIFY(session.active());
    // The keys act on the focused control, so the test holds only if Button1 starts with the
    // focus.
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));
    const QString farewell =
        Farewell([&] { QTest::keyClick(Support::FormWindow(), key, modifiers); });
    // The ending click is counted before the text is made, so a game ended at once reports 1 and
    // not 0.
    QCOMPARE(farewell, FarewellFor(1));
    QVERIFY(!Widget(Form1)->isVisible());
}

void ClicksTest::enterWithModifiersDoesNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+keypad Enter")
        << Qt::Key_Enter << (Qt::ControlModifier | Qt::KeypadModifier);
    QTest::newRow("Alt+Space") << Qt::Key_Space << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers();
    QTest::newRow("letter") << Qt::Key_Z << Qt::KeyboardModifiers();
    QTest::newRow("F4") << Qt::Key_F4 << Qt::KeyboardModifiers();
}

// Also covers plain keys that must do nothing: Escape, a letter and F4.
void ClicksTest::enterWithModifiersDoesNothing()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Support::GameSession session;
    QVERIFY(session.active());
    // Sent through Farewell although no box is expected, so that a wrongly opened one is dismissed
    // and shows up as text instead of blocking the test.
    const QString farewell =
        Farewell([&] { QTest::keyClick(Support::FormWindow(), key, modifiers); });
    QVERIFY2(farewell.isEmpty(), qPrintable(farewell));
    QCOMPARE(ClickCount, 0.0);
    QVERIFY(Widget(Form1)->isVisible());
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));
}

void ClicksTest::doubleClickFromTheLabelOntoTheWindow()
{
    // The label is painted on the window's own surface, so a press on it and a second press just
    // beside it on the bare window make one double-click of one window: its second half counts
    // no more than on the bare window alone.
    Support::GameSession session;
    QVERIFY(session.active());
    const QRect label = Widget(Form1->Label1)->geometry();
    // right() is the last column inside the rectangle: for a left edge of 10 and a width of 100 it
    // is 109. Adding 2 gives 111, past the edge but close enough to pair with the first press as a
    // double-click. The two childAt checks confirm both points.
    const QPoint onLabel(label.right(), label.center().y());
    const QPoint beside = onLabel + QPoint(2, 0);
    QCOMPARE(Widget(Form1)->childAt(onLabel), Widget(Form1->Label1));
    QCOMPARE(Widget(Form1)->childAt(beside), nullptr);

    QWindow *window = Support::FormWindow();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onLabel);
    // The test library spaces its clicks apart; the second one comes within the interval.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, beside);
    QCOMPARE(ClickCount, 0.0);

    // Without the timestamp moved back this is a separate click, which shows that the window still
    // counts at this very point.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, beside);
    QCOMPARE(ClickCount, 1.0);
}

void ClicksTest::tabWrapsAround_data()
{
    QTest::addColumn<bool>("fromGroup");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("toGroup");
    QTest::newRow("Tab from the group to Button1") << true << Qt::Key_Tab << false;
    QTest::newRow("Shift+Tab from Button1 to the group") << false << Qt::Key_Backtab << true;
}

void ClicksTest::tabWrapsAround()
{
    QFETCH(bool, fromGroup);
    QFETCH(Qt::Key, key);
    QFETCH(bool, toGroup);

    Support::GameSession session;
    QVERIFY(session.active());
    if (fromGroup)
        Widget(Form1->RadioGroup1)->Buttons().first()->setFocus();
    else
        Widget(Form1->Button1)->setFocus();
    QVERIFY(QApplication::focusWidget());
    // Checks the starting point in both rows: the focus is inside the group exactly when fromGroup
    // says so. Radio items are children of the group's widget.
    QCOMPARE(QApplication::focusWidget()->parentWidget() == Widget(Form1->RadioGroup1), fromGroup);
    QTest::keyClick(Support::FormWindow(), key);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // Which item receives the focus is left open; it need only belong to the group.
    if (toGroup)
        QCOMPARE(focused->parentWidget(), Widget(Form1->RadioGroup1));
    else
        QCOMPARE(focused, Widget(Form1->Button1));
    QCOMPARE(ClickCount, 0.0);
}

void ClicksTest::windowIgnoresInputWhileABoxIsOpen_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Qt::Key>("key");
    // Stands for a row that sends no key.
    const Qt::Key none = Qt::Key_unknown;
    QTest::newRow("click on the bare window")
        << Steps{{Step::Click, OnBareWindow, Qt::LeftButton, OnBareWindow}} << none;
    QTest::newRow("click on a decoy")
        << Steps{{Step::Click, OnButton69, Qt::LeftButton, OnButton69}} << none;
    QTest::newRow("double-click on the bare window")
        << Steps{{Step::DoubleClick, OnBareWindow, Qt::LeftButton, OnBareWindow}} << none;
    QTest::newRow("Space") << Steps{} << Qt::Key_Space;
    QTest::newRow("Enter") << Steps{} << Qt::Key_Return;
    QTest::newRow("Tab") << Steps{} << Qt::Key_Tab;
}

void ClicksTest::windowIgnoresInputWhileABoxIsOpen()
{
    QFETCH(Steps, steps);
    QFETCH(Qt::Key, key);

    Support::GameSession session;
    QVERIFY(session.active());
    // Starting values that no correct run produces, so the test fails if the box never opens and
    // the callback never fills them in.
    double countWithBoxOpen = -1;
    QStringList hiddenWithBoxOpen{"not read"};
    QWidget *focusedWithBoxOpen = nullptr;
    QPointer<QTimer> watch = Support::OnNextModal([&](QWidget *farewell) {
        for (const Step &step : steps)
            Perform(step);
        if (key != Qt::Key_unknown)
            QTest::keyClick(Support::FormWindow(), key);
        // Read while the box is open, because dismissing it closes the form.
        countWithBoxOpen = ClickCount;
        hiddenWithBoxOpen = HiddenDecoyNames();
        // Asks the form for its own focus widget; the application's would belong to the box in
        // front.
        focusedWithBoxOpen = Widget(Form1)->focusWidget();
        Support::Dismiss(farewell, Dismissal::OkClicked);
    });
    // Space on Button1 opens the farewell and returns after the callback has dismissed it. This
    // press accounts for the expected count of 1, so the input sent under the box must add
    // nothing.
    QTest::keyClick(Support::FormWindow(), Qt::Key_Space);
    delete watch;
    QCOMPARE(countWithBoxOpen, 1.0);
    QCOMPARE(hiddenWithBoxOpen, QStringList());
    QCOMPARE(focusedWithBoxOpen, Widget(Form1->Button1));
}

void ClicksTest::focusAfterAHiddenDecoy()
{
    Support::GameSession session;
    QVERIFY(session.active());
    QWindow *window = Support::FormWindow();

    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button2));
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(!Widget(Form1->Button2)->isVisible());
    // The focus goes to the form itself and not to the next button, so another Space cannot set
    // off a neighbour.
    QCOMPARE(QApplication::focusWidget(), Widget(Form1));

    // From the window Tab starts the round at its beginning, Button1. The next Tab passes over
    // hidden Button2 to Button3, and Shift+Tab skips it again on the way back.
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button3));
    QTest::keyClick(window, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button1));

    // A decoy clicked with the mouse takes the focus, and gives it to the window as it hides.
    Perform({Step::Click, OnButton69, Qt::LeftButton, OnButton69});
    QVERIFY(!Widget(Form1->Button69)->isVisible());
    QCOMPARE(QApplication::focusWidget(), Widget(Form1));
    // Backwards from the window the round starts at its end, in the radio group, and then passes
    // hidden Button69 to reach Button68.
    QTest::keyClick(window, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->parentWidget(), Widget(Form1->RadioGroup1));
    QTest::keyClick(window, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Widget(Form1->Button68));
    // Button2 by Space and Button69 by mouse make 2; moving the focus counts nothing.
    QCOMPARE(ClickCount, 2.0);
}

void ClicksTest::peelingThePileAtOnePoint_data()
{
    Support::DismissalRows();
}

void ClicksTest::peelingThePileAtOnePoint()
{
    QFETCH(Dismissal, how);

    // The number of decoys covering Button1's centre is worked out from the designed layout, so
    // the expected count follows the layout table.
    int over = 0;
    for (const DesignedButton &button : DesignedPile) {
        const QRect bounds(button.bounds.x, button.bounds.y, button.bounds.width,
                           button.bounds.height);
        over += button.number != 1 && bounds.contains(OnButton1Centre);
    }
    // With nothing over Button1 the first click would end the game and the test would peel
    // nothing.
    QVERIFY(over > 0);

    Support::GameSession session;
    QVERIFY(session.active());
    QString farewell;
    // Allows one click more than there are decoys in the way: with 2 over the point, clicks 0 and
    // 1 hide them and click 2 reaches Button1. The loop stops at the first farewell, so an early
    // end shows as a count that is too low.
    for (int click = 0; click <= over && farewell.isEmpty(); ++click) {
        farewell = Farewell(
            [] {
                Perform({Step::Click, OnButton1Centre, Qt::LeftButton, {}});
            },
            how);
    }
    QCOMPARE(farewell, FarewellFor(over + 1));
    // Read after the form has closed, which works because the helper asks for each button's own
    // hiding.
    QCOMPARE(Support::HiddenDecoys(), over);
    QVERIFY(!Widget(Form1)->isVisible());
}

void ClicksTest::everyDecoyGone()
{
    Support::GameSession session;
    QVERIFY(session.active());

    // From the top of the pile down, each decoy is wholly bare when its turn comes.
    for (int number = 69; number >= 2; --number) {
        ButtonWidget *decoy = ButtonNo(number);
        // Makes sure that the click will land on this decoy and not on one still lying over its
        // centre.
        QCOMPARE(Widget(Form1)->childAt(decoy->geometry().center()), decoy);
        Perform({Step::Click, decoy->geometry().center(), Qt::LeftButton, {}});
        QVERIFY(!decoy->isVisible());
    }
    // Numbers 69 down to 2 are 68 decoys, one count each.
    QCOMPARE(ClickCount, 68.0);

    QList<QWidget *> shown;
    for (QWidget *child : Widget(Form1)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            shown << child;
    }
    // Compares order as well as content, so the three controls must come in the form's child
    // order.
    QCOMPARE(shown, (QList<QWidget *>{Widget(Form1->Label1), Widget(Form1->Button1),
                                      Widget(Form1->RadioGroup1)}));

    // A hidden button keeps its geometry, so its old place can still be clicked and is bare window
    // now. With the next click the count goes from 68 to 70, and the one on Button1 makes 71.
    Perform({Step::Click, ButtonNo(57)->geometry().center(), Qt::LeftButton, {}});
    Perform({Step::Click, OnBareWindow, Qt::LeftButton, {}});
    QCOMPARE(ClickCount, 70.0);
    const QString farewell = Farewell([] {
        Perform({Step::Click, OnButton1Centre, Qt::LeftButton, {}});
    });
    QCOMPARE(farewell, FarewellFor(71));
}

void ClicksTest::eachDecoyHidesOnlyItself()
{
    // Every handler is bound on its own: firing each decoy's click from the keyboard hides
    // exactly that decoy, whatever lies above it.
    Support::GameSession session;
    QVERIFY(session.active());
    // Going upwards fires decoys that are still covered, which the mouse could not reach. After
    // decoy 2 one is hidden, and after decoy 69 there are 68, so both the hidden number and the
    // count equal number - 1.
    for (int number = 2; number <= 69; ++number) {
        ButtonWidget *decoy = ButtonNo(number);
        decoy->setFocus();
        QTest::keyClick(Support::FormWindow(), Qt::Key_Space);
        QVERIFY2(!decoy->isVisible(), qPrintable(decoy->objectName()));
        QCOMPARE(Support::HiddenDecoys(), number - 1);
        QCOMPARE(ClickCount, double(number - 1));
    }
}

void ClicksTest::randomPlay()
{
    // The farewell count is always decoys hidden + counted clicks on the bare window + 1.
    const Qt::Key keys[] = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Space,
                            Qt::Key_Return, Qt::Key_Escape,  Qt::Key_A};
    // The left button is listed three times in five to make most clicks ones that can count, with
    // the others mixed in to show that they do not.
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                       Qt::RightButton, Qt::MiddleButton};
    // Fixed seeds repeat the same plays in each run, and the seed in the failure message tells
    // which one to replay.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        Support::GameSession session;
        QVERIFY(session.active());
        int bareClicks = 0;
        QString farewell;
        // A play ends at the farewell or after 150 events, whichever comes first.
        for (int event = 0; event < 150 && farewell.isEmpty(); ++event) {
            // About one event in four is a key. Keys need no tally of their own: one that hides a
            // decoy shows up in HiddenDecoys, and one that fires Button1 ends the game.
            if (random.bounded(4) == 0) {
                const Qt::Key key = keys[random.bounded(int(std::size(keys)))];
                farewell = Farewell([&] { QTest::keyClick(Support::FormWindow(), key); });
                continue;
            }
            const QPoint at(random.bounded(900), random.bounded(450));
            const Qt::MouseButton button = buttons[random.bounded(int(std::size(buttons)))];
            // Looked up before the click, which may hide the decoy at this point or close the form
            // and so change the answer.
            const bool bare = Widget(Form1)->childAt(at) == nullptr;
            farewell = Farewell([&] { Perform({Step::Click, at, button, at}); });
            bareClicks += bare && button == Qt::LeftButton;
        }
        // A play that did not end by itself is finished from the keyboard, which reaches Button1
        // even while decoys cover it.
        if (farewell.isEmpty()) {
            Widget(Form1->Button1)->setFocus();
            farewell = Farewell([] { QTest::keyClick(Support::FormWindow(), Qt::Key_Space); });
        }
        // With 12 decoys hidden and 5 left clicks on the bare window, the farewell must say 12 + 5
        // + 1 = 18.
        QVERIFY2(farewell == FarewellFor(Support::HiddenDecoys() + bareClicks + 1),
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(farewell)));
    }
}

// The macro creates the QApplication before the first slot runs, so the qApp that owns the
// helpers' timers exists throughout.
QTEST_MAIN(ClicksTest)
#include "tst_clicks.moc"
