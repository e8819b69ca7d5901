/*
 * Sends simulated mouse and key input to a small form holding two buttons, a radio group and a
 * label, then checks click counts, focus, item index, fonts and sizes. Qt Test runs init before
 * and cleanup after every test function and data row, so each starts with fresh controls. Input
 * goes to the window rather than to a control, which leaves Qt's hit-testing and focus to choose
 * the receiver. An event filter on the form's widget counts the presses that get through to it.
 */
#include "Controls.h"
#include "Support.h"
#include "Widgets.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Counts the presses that reach the form's own surface.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Adds 1 for a press and 0 for other events. The second press of a double click has a type
        // of its own and is not counted.
        presses += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

// What a row of buttonClicks does. The mouse kinds ignore the row's key and modifiers.
enum class Input
{
    Click,
    RightClick,
    MiddleClick,
    ReleasedOutside,
    Key,
    KeyHeldDown
};

} // namespace

// Lets the enum travel through a test data column. The macro has to stand at global scope, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(Input)

class ControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Support::InitializeApplication(); }
    void init();
    void cleanup();

    void buttonClicks_data();
    void buttonClicks();
    void hiddenButtonHandsFocusToItsWindow();
    void radioGroupItems();
    void radioItemReactsOverItsWholeWidth();
    void labelFontAndColour();
    void labelSizesItselfUnlessTold_data();
    void labelSizesItselfUnlessTold();
    void clicksStopAtLabelAndGroup();

private:
    QWidget *surface() const { return Widget(m_form.get()); }
    // Can be null until the form's native window exists, so it is for use after init has shown the
    // form.
    QWindow *window() const { return surface()->windowHandle(); }
    // Builds the event by hand to control the auto-repeat flag. sendEvent delivers at once, so the
    // effect is in place on return.
    void sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat, QEvent::Type type)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(window(), &event);
    }

    std::unique_ptr<TForm> m_form;
    // Outlives each form it is installed on, so init sets its count back to zero.
    PressCounter m_surfacePresses;
    // Made by the test, so freed by it, before their form.
    std::unique_ptr<TButton> m_buttonControl;
    std::unique_ptr<TButton> m_otherControl;
    std::unique_ptr<TRadioGroup> m_groupControl;
    std::unique_ptr<TLabel> m_labelControl;
    int m_clicks = 0;
    // Not owned here: init looks these up for the controls of each test.
    ButtonWidget *m_button = nullptr;
    ButtonWidget *m_other = nullptr;
    RadioGroupWidget *m_group = nullptr;
    LabelWidget *m_label = nullptr;
};

void ControlsTest::init()
{
    m_form = std::make_unique<TForm>();
    surface()->resize(400, 300);
    surface()->installEventFilter(&m_surfacePresses);
    m_surfacePresses.presses = 0;
    m_clicks = 0;
    m_buttonControl = std::make_unique<TButton>(*m_form);
    m_buttonControl->SetCaption("Zavřít");
    m_buttonControl->OnClick = [this] { ++m_clicks; };
    m_button = Widget(m_buttonControl.get());
    // The first button covers x 10 to 90, the second 100 to 180 and the group 200 to 320, so a
    // click on one cannot land on another.
    m_button->setGeometry(10, 10, 81, 33);
    m_otherControl = std::make_unique<TButton>(*m_form);
    m_other = Widget(m_otherControl.get());
    m_other->setGeometry(100, 10, 81, 33);
    m_groupControl = std::make_unique<TRadioGroup>(*m_form);
    m_group = Widget(m_groupControl.get());
    m_group->setGeometry(200, 10, 121, 120);
    m_groupControl->SetCaption("Stav");
    m_groupControl->SetItems({"jedna", "dvě", "tři"});
    m_labelControl = std::make_unique<TLabel>(*m_form);
    m_label = Widget(m_labelControl.get());
    m_label->move(10, 200);
    m_labelControl->SetCaption("Vítej...");
    surface()->show();
    // Key input and focus need an active window. If the wait fails, Qt Test skips the test
    // function.
    QVERIFY(QTest::qWaitForWindowActive(surface()));
    m_button->setFocus();
}

// init replaces m_form before the controls, so without these resets the old form would be
// destroyed while its controls still existed.
void ControlsTest::cleanup()
{
    m_buttonControl.reset();
    m_otherControl.reset();
    m_groupControl.reset();
    m_labelControl.reset();
    m_form.reset();
}

void ControlsTest::buttonClicks_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");
    const Qt::KeyboardModifiers none;
    const Qt::Key noKey = Qt::Key_unknown;
    QTest::newRow("primary click") << Input::Click << noKey << none << 1;
    QTest::newRow("secondary click") << Input::RightClick << noKey << none << 0;
    QTest::newRow("middle click") << Input::MiddleClick << noKey << none << 0;
    QTest::newRow("press released outside") << Input::ReleasedOutside << noKey << none << 0;
    QTest::newRow("Space") << Input::Key << Qt::Key_Space << none << 1;
    // However long the key is held, one click is expected, on the final release.
    QTest::newRow("Space held down") << Input::KeyHeldDown << Qt::Key_Space << none << 1;
    QTest::newRow("Enter") << Input::Key << Qt::Key_Return << none << 1;
    // The keypad key carries a modifier of its own, which must not block the click as Shift, Ctrl
    // and Alt do below.
    QTest::newRow("keypad Enter") << Input::Key << Qt::Key_Enter
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Shift+Enter") << Input::Key << Qt::Key_Return
                                 << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Enter") << Input::Key << Qt::Key_Return
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("Alt+Enter") << Input::Key << Qt::Key_Return
                               << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
    QTest::newRow("Alt+Space") << Input::Key << Qt::Key_Space
                               << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
    QTest::newRow("Escape") << Input::Key << Qt::Key_Escape << none << 0;
}

void ControlsTest::buttonClicks()
{
    QFETCH(Input, input);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);

    // The geometry is relative to the form, which is the window itself, so no mapping is needed: x
    // 10 to 90 and y 10 to 42 give (50, 26).
    const QPoint centre = m_button->geometry().center();
    switch (input) {
    case Input::Click:
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
        break;
    case Input::RightClick:
        QTest::mouseClick(window(), Qt::RightButton, {}, centre);
        break;
    case Input::MiddleClick:
        QTest::mouseClick(window(), Qt::MiddleButton, {}, centre);
        break;
    case Input::ReleasedOutside:
        QTest::mousePress(window(), Qt::LeftButton, {}, centre);
        // The button pressed keeps receiving the mouse until the release, so it is the one to
        // notice that the release came outside it.
        QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(5, 290));
        break;
    case Input::Key:
        QTest::keyClick(window(), key, modifiers);
        break;
    case Input::KeyHeldDown:
        // As the window system reports a held key: repeated presses and releases, marked so.
        sendKey(key, modifiers, false, QEvent::KeyPress);
        // Five repeats make six presses and six releases in all, of which only the first press and
        // the last release are unmarked.
        for (int repeat = 0; repeat < 5; ++repeat) {
            sendKey(key, modifiers, true, QEvent::KeyRelease);
            sendKey(key, modifiers, true, QEvent::KeyPress);
        }
        sendKey(key, modifiers, false, QEvent::KeyRelease);
        break;
    }
    QCOMPARE(m_clicks, clicks);
    // A primary press must stop at the button and not pass on to the form beneath.
    if (input == Input::Click)
        QCOMPARE(m_surfacePresses.presses, 0);
}

void ControlsTest::hiddenButtonHandsFocusToItsWindow()
{
    QCOMPARE(QApplication::focusWidget(), m_button);
    m_buttonControl->SetVisible(false);
    // The form's own widget gets the focus, not the other button.
    QCOMPARE(QApplication::focusWidget(), surface());
    // Hiding one that has no focus leaves the focus where it is.
    m_other->setFocus();
    // Shown again first, so that the second hiding is a real change.
    m_buttonControl->SetVisible(true);
    m_buttonControl->SetVisible(false);
    QCOMPARE(QApplication::focusWidget(), m_other);
}

void ControlsTest::radioGroupItems()
{
    QCOMPARE(m_groupControl->Items(), (std::vector<String>{"jedna", "dvě", "tři"}));
    QCOMPARE(m_group->Buttons().size(), 3);
    QCOMPARE(m_group->ItemIndex(), -1);
    m_group->SetItemIndex(1);
    QCOMPARE(m_group->ItemIndex(), 1);
    QVERIFY(m_group->Buttons()[1]->isChecked());
    m_group->SetItemIndex(2);
    QCOMPARE(m_group->ItemIndex(), 2);
    QVERIFY(!m_group->Buttons()[1]->isChecked());
    // 7 lies outside 0 to 2 and clears the selection of item 2 rather than being ignored.
    m_group->SetItemIndex(7);
    QCOMPARE(m_group->ItemIndex(), -1);
    // Selects an item first, so that -1 has something to clear.
    m_group->SetItemIndex(0);
    m_group->SetItemIndex(-1);
    QCOMPARE(m_group->ItemIndex(), -1);

    m_groupControl->SetItems({"jen jedna"});
    // New items replace the three old buttons instead of joining them.
    QCOMPARE(m_group->Buttons().size(), 1);
    QCOMPARE(m_groupControl->ItemIndex(), -1);
}

void ControlsTest::radioItemReactsOverItsWholeWidth()
{
    QRadioButton *item = m_group->Buttons()[1];
    // clicked comes from user input and not from setting the state in code, so it shows that the
    // mouse reached the item.
    QSignalSpy clicked(item, &QRadioButton::clicked);
    // The far right of the item, well past its text.
    const QPoint blank = item->mapTo(surface(), QPoint(item->width() - 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, blank);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(m_group->ItemIndex(), 1);
}

void ControlsTest::labelFontAndColour()
{
    // A negative height gives the size in pixels: -20 becomes a 20-pixel font.
    m_label->SetFontHeight(-20);
    QCOMPARE(m_label->FontHeight(), -20);
    QCOMPARE(m_label->font().pixelSize(), 20);
    m_label->SetFontColor(Qt::red);
    QCOMPARE(m_label->FontColor(), QColor(Qt::red));
    // On a form painted in the button-face role the text keeps the colour it was given.
    const QImage drawn = m_label->grab().toImage();
    bool red = false;
    // Stops at the first pure red pixel. Blended pixels at the edges of letters do not match.
    for (int y = 0; y < drawn.height() && !red; ++y) {
        for (int x = 0; x < drawn.width() && !red; ++x)
            red = drawn.pixelColor(x, y) == QColor(Qt::red);
    }
    QVERIFY(red);
}

void ControlsTest::labelSizesItselfUnlessTold_data()
{
    QTest::addColumn<bool>("autoSize");
    QTest::newRow("sized to its text") << true;
    QTest::newRow("keeps its bounds") << false;
}

void ControlsTest::labelSizesItselfUnlessTold()
{
    QFETCH(bool, autoSize);
    m_label->setProperty("AutoSize", autoSize);
    // No 30-pixel text fits in 7 by 5, so the first row passes only if the label resized itself,
    // and the second only if it did not.
    m_label->resize(7, 5);
    m_label->SetFontHeight(-30);
    m_label->Loaded();
    QCOMPARE(m_label->size(), autoSize ? m_label->sizeHint() : QSize(7, 5));
}

void ControlsTest::clicksStopAtLabelAndGroup()
{
    const QPoint onLabel = m_label->geometry().center();
    // Lands at (220, 14), on the title line of the group.
    const QPoint onCaption = m_group->geometry().topLeft() + QPoint(20, 4);
    // bottomLeft is (200, 129), so this is (260, 127), just inside the lower edge.
    const QPoint belowItems = m_group->geometry().bottomLeft() + QPoint(60, -2);
    for (const QPoint at : {onLabel, onCaption, belowItems})
        QTest::mouseClick(window(), Qt::LeftButton, {}, at);
    QCOMPARE(m_surfacePresses.presses, 0);
    QCOMPARE(m_group->ItemIndex(), -1);
    // The bare surface itself does see its clicks.
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(390, 290));
    // Shows that the filter does count, without which the zero above would prove nothing.
    QCOMPARE(m_surfacePresses.presses, 1);
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
