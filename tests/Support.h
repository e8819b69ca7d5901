#pragma once

#include "FormDefinition.h"
#include "Text.h"

#include <QMetaType>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <initializer_list>

class QWidget;
class QWindow;
class ButtonWidget;

// What a failed comparison of two Strings prints.
char *toString(const String &text);

namespace Support {

// The application object set up as start-up sets it up, for a test's initTestCase.
void InitializeApplication();

ButtonWidget *ButtonNo(int number);
int HiddenDecoys();
QString FarewellFor(qint64 count);

// The definitions of a test's own forms: a button, and a form, at the bounds given.
TControlProperties ButtonAt(const char *name, TBounds bounds, const char *caption = "");
TFormProperties FormAt(const char *name, TBounds bounds);

// How long a test waits for a box to open or close, or for the game to end, before it fails.
// Waits are QTest::qWaitFor with this limit, not the QTRY_ macros: Qt 6.8's narrow their own
// timeout to int, which -Wconversion reports at every use.
constexpr int WaitLimitMs = 5000;

// Runs act on the next application-modal widget once it is shown and exposed, from inside the
// modal's own event loop. Arrange it before the call that opens the box; delete the watch to
// cancel it. The watch gives up after WaitLimitMs, failing the test if a box was open but never
// shown.
QPointer<QTimer> OnNextModal(std::function<void(QWidget *)> act);

// The application's Run, failing the test and ending every event loop if the game has not ended
// within WaitLimitMs. A game that outlives its main window, closed before the run or while it
// runs, or hidden while it runs, fails the whole program within seconds of the window's going.
int RunGame();

enum class Dismissal
{
    OkClicked,
    Enter,
    KeypadEnter,
    Space,
    Escape,
    CloseButton
};
// A box still open WaitLimitMs later fails the test and is closed, so a broken dismissal cannot
// hang it.
void Dismiss(QWidget *box, Dismissal how);
// A column "how" of a _data table, with a row for each way given.
void DismissalRows(std::initializer_list<Dismissal> ways = {Dismissal::OkClicked, Dismissal::Enter,
                                                            Dismissal::Escape,
                                                            Dismissal::CloseButton});

// A primary click through the window, so that the window decides which widget gets it.
void ClickAt(QWindow *window, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
QWindow *FormWindow();

// The game's form built as start-up builds it, greeting dismissed, shown and active. The form
// is closed and destroyed when the session ends.
class GameSession
{
public:
    GameSession();
    ~GameSession();
    GameSession(const GameSession &) = delete;
    GameSession &operator=(const GameSession &) = delete;

    bool active() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace Support

Q_DECLARE_METATYPE(Support::Dismissal)
