// The game on Windows' own controls, played through them: each case starts a game as the program
// does, waits for its window to be active, and gives it real input (SendInput), which Windows
// hit-tests, focuses and routes as it does for a player. Boxes are seen by a hook as they open,
// read, and dismissed with real input too. Prints each failure and a closing line
// "N passed, N failed"; exits non-zero if any failed. Run under Wine on an X server.
#include "Application.h"
#include "Faulty.h"
#include "Message.h"
#include "Native.h"
#include "Pile.h"
#include "RadioItems.h"
#include "Tally.h"
#include "Unit1.h"
#include "Utf16.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both counters run over all the games of the process, since Play resets only what belongs to one
// game. The closing line and the exit code of main come from them.
int g_passed = 0;
int g_failed = 0;
// Each case sets this before its game starts, so that a check failing in the harness or in
// StartBody is also reported under the right case.
std::string g_case;

// A failed check is counted and printed, but the case goes on. Code that relies on what was
// checked, such as indexing g_boxes, needs a guard of its own.
void Check(bool holds, const std::string &what)
{
    if (holds) {
        ++g_passed;
        return;
    }
    ++g_failed;
    std::printf("FAIL: %s: %s\n", g_case.c_str(), what.c_str());
    // Flushed at once, so that the failure is already out should the game hang or crash later in
    // the case.
    std::fflush(stdout);
}

// Failures are printed with %s, so wide text from Windows is turned into UTF-8 first.
std::string Narrow(const std::wstring &text)
{
    return Utf8(text).Utf8();
}

// The buffer holds 511 characters and the terminating null; a longer text would come back cut. The
// longest text the cases compare or measure, sixty times "slovo ", is 360 characters.
std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring ClassOf(HWND window)
{
    // Zeroed first, so that a window that is gone gives an empty name rather than leftover memory.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

LONG StyleOf(HWND window)
{
    return GetWindowLongW(window, GWL_STYLE);
}

LOGFONTW FontOf(HWND window)
{
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// The face a window's text is drawn in: its font's, or the one Windows matched to it.
std::wstring DrawnFace(HWND window)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return face;
}

// Whether Windows has a face of that name.
bool Installed(const wchar_t *face)
{
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(
        screen, &query,
        [](const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM flag) -> int {
            *reinterpret_cast<bool *>(flag) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// How long anything is waited for before the case fails: the machine may be busy.
constexpr auto WaitLimit = std::chrono::seconds(20);
// Set when PumpUntil takes WM_QUIT off the queue. From then on the game is over: Settle stops
// waiting, and StartBody posts the message again for Run.
bool g_quit = false;

// Handles what is queued, until condition holds or the limit passes; keeps the quit message for
// the loop it is meant for.
bool PumpUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = WaitLimit)
{
    // The steady clock is used because a change of the system time must not lengthen or cut the
    // wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the time is looked at, so one that already holds succeeds even
    // with no time left.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // PM_REMOVE has already taken the message off the queue, so g_quit is all that is left
            // of it here. The condition is asked once more because a wait for g_quit itself has
            // just succeeded, while any other wait may now have failed.
            if (message.message == WM_QUIT) {
                g_quit = true;
                return condition();
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps until a message comes, but for at most 10 ms: a condition such as the foreground
        // window or the pointer's place can change without a message to this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Until the input sent so far has been handled: Wine queues it at once, so the queue running dry
// twice over a short while means it is done.
void Settle()
{
    // Counts looks in a row that found the queue empty. Any message sets it back to 0, so with a
    // message at the second look the run goes 1, 0, 1, 2, 3 and ends only at the fifth.
    int quiet = 0;
    PumpUntil(
        [&quiet] {
            // PumpUntil asks this before it empties the queue, so a message that came during the
            // sleep is seen here first and then handled before the next look.
            quiet = GetQueueStatus(QS_ALLINPUT) == 0 ? quiet + 1 : 0;
            if (quiet < 3)
                Sleep(20);
            // A game that has quit gets no more input, so the wait ends there. After five seconds
            // Settle returns whether or not the queue became quiet.
            return quiet >= 3 || g_quit;
        },
        std::chrono::seconds(5));
}

void Send(std::vector<INPUT> inputs)
{
    // All events go in one call, which Windows inserts as one run: no other input can come between
    // a modifier and its key.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Mouse(DWORD flags)
{
    // The coordinates stay zero and no move flag is set, so the event presses or releases a button
    // where the pointer already is. That is why ClickAt and Perform move it first.
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

INPUT Key(WORD key, bool up, bool extended = false)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // The scan code is filled in as a real keyboard would give it, for code that looks at the
    // key's place and not at its virtual key.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    // Both Enter keys have the code VK_RETURN; the extended flag is what makes it the one on the
    // keypad.
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// Keys for a box are only sent: its own loop must handle them.
void SendKey(WORD key, std::vector<WORD> modifiers = {}, bool extended = false)
{
    // Modifiers go down in order and come up in reverse around the key. Shift+Tab becomes Shift
    // down, Tab down, Tab up, Shift up.
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers)
        inputs.push_back(Key(modifier, false));
    inputs.push_back(Key(key, false, extended));
    inputs.push_back(Key(key, true, extended));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        inputs.push_back(Key(*it, true));
    Send(inputs);
}

// For keys meant for the game's window. If the key opens a box, the box runs its own loop inside
// Settle's dispatching, and this returns only after the box has been dismissed.
void PressKey(WORD key, std::vector<WORD> modifiers = {}, bool extended = false)
{
    SendKey(key, std::move(modifiers), extended);
    Settle();
}

// The order is that of the rows in the table in Press, which is indexed by the value.
enum class Button
{
    Left,
    Right,
    Middle
};

void Press(Button button, bool down)
{
    // One row a button, with the release in column 0 and the press in column 1: Right with down
    // true picks row 1, column 1, MOUSEEVENTF_RIGHTDOWN.
    static constexpr DWORD flags[][2] = {{MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN},
                                         {MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN},
                                         {MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_MIDDLEDOWN}};
    Send({Mouse(flags[static_cast<int>(button)][down ? 1 : 0])});
}

// The point is a copy, so the caller's client coordinates stay as they were.
POINT OnScreen(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

// Until Windows has the pointer there: a move the X server reports late may undo it.
void MoveTo(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    PumpUntil(
        [screen] {
            // Each look that finds the pointer elsewhere sets it again, and PumpUntil handles the
            // queued moves between looks.
            POINT at;
            GetCursorPos(&at);
            if (at.x == screen.x && at.y == screen.y)
                return true;
            SetCursorPos(screen.x, screen.y);
            return false;
        },
        std::chrono::seconds(5));
}

// The pointer is moved first, and the move handled, so that the presses come where it rests.
void ClickAt(POINT screen, Button button = Button::Left, int times = 1)
{
    MoveTo(screen);
    Settle();
    // The presses of one call are sent without settling in between, so they fall within the
    // double-click time. Two separate calls to ClickAt at one place may still pair up, which is
    // why some cases sleep between them.
    for (int i = 0; i < times; ++i) {
        Press(button, true);
        Press(button, false);
    }
    Settle();
}

HWND FormWindow()
{
    // Null before a game's form is made and after Play has cleared Form1, so it is of use only
    // inside a game's body.
    return Form1 ? Form1->Peer().Window : nullptr;
}

HWND WindowOf(TControl *control)
{
    return control->Peer().Window;
}

// The boxes of a game, as the hook sees them open.
struct SeenBox
{
    // What the checks need is copied out while the box is open, because most of them run after
    // Play, when the box's window is gone.
    std::wstring Title;
    std::wstring Text;
    bool Icon = false;
    // Tells of the last button read, so it means "the one button is a default OK" only together
    // with Buttons being 1.
    bool OkDefault = false;
    int Buttons = 0;
    LONG Style = 0;
    LONG ExStyle = 0;
    RECT Bounds = {};
    RECT TextBounds = {};
    // Read overwrites this with false both for a disabled owner and for a box without one.
    bool OwnerEnabled = true;
};

// Case names give the way as its number, so "way 1" in a failure is Enter and "way 5" the close
// button.
enum class Dismissal
{
    OkClicked,
    Enter,
    KeypadEnter,
    Space,
    Escape,
    CloseButton,
};

// Cleared when a game starts and kept after it ends, in the order the boxes opened. The greeting
// is at index 0, so a farewell in an ordinary game is at index 1.
std::vector<SeenBox> g_boxes;
// Holds for every box until it is changed. Play sets it back after a game and not before one, so a
// case can choose the way for the greeting ahead of Play.
Dismissal g_dismissal = Dismissal::OkClicked;
// Done inside a box's own loop once it is seen, before it is dismissed.
std::function<void(HWND)> g_whileBoxOpen;
// Belongs to the same thread as the game, so whichever loop is running, the game's or a box's,
// also delivers its messages.
HWND g_harness = nullptr;
constexpr UINT BoxOpened = WM_APP + 7;

// Sorts the box's children by class and style, not by their place or order: buttons first, then
// the static control with an icon, and whatever is left is taken for the text.
SeenBox Read(HWND box)
{
    SeenBox seen;
    seen.Title = TextOf(box);
    seen.Style = StyleOf(box);
    seen.ExStyle = GetWindowLongW(box, GWL_EXSTYLE);
    GetWindowRect(box, &seen.Bounds);
    const HWND owner = GetWindow(box, GW_OWNER);
    // A modal box disables its owner while it is open, so this has to be read now and not after
    // the dismissal.
    seen.OwnerEnabled = owner && IsWindowEnabled(owner);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring name = ClassOf(child);
        const LONG style = StyleOf(child);
        // Window class names are the same to Windows in either case, so they are compared that
        // way.
        if (_wcsicmp(name.c_str(), L"Button") == 0) {
            ++seen.Buttons;
            seen.OkDefault = TextOf(child) == L"OK" && (style & 0xf) == BS_DEFPUSHBUTTON;
        } else if ((style & SS_TYPEMASK) == SS_ICON) {
            seen.Icon = true;
        } else {
            seen.Text = TextOf(child);
            GetWindowRect(child, &seen.TextBounds);
        }
    }
    return seen;
}

void Dismiss(HWND box, Dismissal how)
{
    // Found by its identifier, so the click does not depend on the button's caption or place.
    HWND ok = GetDlgItem(box, IDOK);
    switch (how) {
    case Dismissal::OkClicked: {
        RECT bounds;
        GetWindowRect(ok, &bounds);
        // The middle of the button in screen coordinates: edges at 100 and 175 give 137. ClickAt
        // pumps messages here, so the click may already have ended the dialog by the time this
        // returns; the box's own loop then closes it.
        ClickAt({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
        break;
    }
    case Dismissal::Enter:
        // Sent without settling: Enter, Escape and the like are turned into the dialog's commands
        // by the box's own loop. PumpUntil would take the key off the queue and dispatch it
        // without that step.
        SendKey(VK_RETURN);
        break;
    case Dismissal::KeypadEnter:
        SendKey(VK_RETURN, {}, true);
        break;
    case Dismissal::Space:
        SendKey(VK_SPACE);
        break;
    case Dismissal::Escape:
        SendKey(VK_ESCAPE);
        break;
    case Dismissal::CloseButton:
        // What the window manager's close button asks of it.
        PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// A dialog is activated while it is made, and shown once its loop first waits: it is read once it
// is shown, from a timer, which fires only when the loop waits, and dismissed; its loop handles
// the dismissal. A box still shown a while later failed to go, and is ended.
std::vector<HWND> g_dismissed;
// Counted from the dismissal, in milliseconds. It is well above what a box needs to go, and it
// also keeps a stuck box from holding up the run for good.
constexpr UINT OutlivedLimitMs = 5000;

// Until the window manager has the box on the screen and active, as a player sees it before
// clicking. Windows shows and activates it at once; under Wine the manager frames, places and
// focuses its X window afterwards, and a busy machine's manager may still be at it, moving the
// window about, when a click comes at once: the click goes past the box. Only the X server can
// tell, and in_wine.py asks it (see there); a run without it asks no one.
void AwaitTheWindowManager(HWND box)
{
    const char *answers = std::getenv("WINDOW_MANAGER_ANSWERS");
    if (!answers)
        return;
    const auto window = reinterpret_cast<UINT_PTR>(GetPropW(box, L"__wine_x11_whole_window"));
    char name[32];
    std::snprintf(name, sizeof name, "%llx", static_cast<unsigned long long>(window));
    std::printf("window manager? %s\n", name);
    std::fflush(stdout);
    const std::string path = std::string(answers) + "\\" + name;
    const bool answered =
        PumpUntil([&path] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; });
    std::string answer = "no answer";
    if (FILE *file = answered ? std::fopen(path.c_str(), "r") : nullptr) {
        char text[200] = {};
        answer = std::fgets(text, sizeof text, file) ? text : "";
        std::fclose(file);
    }
    Check(answer == "shown and active", "the window manager showed the box, active: " + answer);
    Settle();
}

LRESULT CALLBACK HarnessProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BoxOpened) {
        SetTimer(window, wParam, 20, nullptr);
        return 0;
    }
    if (message != WM_TIMER)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto box = reinterpret_cast<HWND>(wParam);
    const auto dismissed = std::find(g_dismissed.begin(), g_dismissed.end(), box);
    if (dismissed != g_dismissed.end()) {
        KillTimer(window, wParam);
        g_dismissed.erase(dismissed);
        if (IsWindow(box) && IsWindowVisible(box)) {
            Check(false, "a box outlived its dismissal: " + Narrow(Read(box).Text));
            EndDialog(box, IDOK);
        }
        return 0;
    }
    if (IsWindow(box) && !IsWindowVisible(box))
        return 0;
    KillTimer(window, wParam);
    if (!IsWindow(box))
        return 0;
    Check(PumpUntil([box] { return GetForegroundWindow() == box && GetFocus(); }),
          "the box took the keys");
    AwaitTheWindowManager(box);
    g_boxes.push_back(Read(box));
    if (g_whileBoxOpen)
        g_whileBoxOpen(box);
    Dismiss(box, g_dismissal);
    g_dismissed.push_back(box);
    SetTimer(window, wParam, OutlivedLimitMs, nullptr);
    return 0;
}

// Windows calls this on the game's thread for each window about to be activated. The class
// "#32770" is that of the standard dialogs, so the game's own window passes by unnoticed.
LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && ClassOf(reinterpret_cast<HWND>(wParam)) == L"#32770")
        PostMessageW(g_harness, BoxOpened, wParam, 0);
    // The answer of the next hook is passed on, since a nonzero one would forbid the activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// One game, started as the program starts it: body runs once its window is active, and the
// window is closed after it unless the game has ended. Returns the exit code of Run.
std::function<void()> g_body;

// How long the game may outlive its main window: it ends as the window goes. A game still
// running then fails the run at once, which every case after it would only repeat, each waiting
// as long.
constexpr UINT ExitLimitMs = 5000;
UINT_PTR g_exitWatch = 0;

std::string FateOf(HWND window)
{
    if (!window || !IsWindow(window))
        return "gone";
    return IsWindowVisible(window) ? "still shown" : "hidden";
}

void CALLBACK OutlivedItsWindow(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_exitWatch = 0;
    const TForm *form = Application->MainForm();
    Check(false, "the game's message loop outlived its main window by " +
                     std::to_string(ExitLimitMs / 1000) + " s (the window " +
                     FateOf(form ? form->Peer().Window : nullptr) + ")");
    std::printf("%d passed, %d failed, the cases after it not run\n", g_passed, g_failed);
    std::fflush(stdout);
    ExitProcess(1);
}

// Until the game ends, which it does as its main window goes, or until the window has gone
// without it, which the watch after the body fails.
bool AwaitTheEnd()
{
    const HWND window = Application->MainForm()->Peer().Window;
    return PumpUntil([window] { return g_quit || !IsWindowVisible(window); });
}

void CALLBACK StartBody(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_quit = false;
    TForm *const form = Application->MainForm();
    const HWND window = form->Peer().Window;
    Check(PumpUntil([window] { return GetForegroundWindow() == window && GetFocus(); }),
          "the window became active");
    g_body();
    if (g_quit)
        PostQuitMessage(0);
    else
        form->Close();
    g_exitWatch = SetTimer(nullptr, 0, ExitLimitMs, OutlivedItsWindow);
}

template <class Form> int Play(Form *&form, const std::function<void()> &body)
{
    ClickCount = 0;
    g_boxes.clear();
    g_quit = false;
    Application->Initialize(0, nullptr);
    Application->CreateForm(form);
    g_body = body;
    SetTimer(nullptr, 0, 1, StartBody);
    const int exitCode = Application->Run();
    if (g_exitWatch)
        KillTimer(nullptr, g_exitWatch);
    g_exitWatch = 0;
    form = nullptr;
    g_whileBoxOpen = nullptr;
    g_dismissal = Dismissal::OkClicked;
    return exitCode;
}

int PlayGame(const std::function<void()> &body)
{
    return Play(Form1, body);
}

std::wstring FarewellFor(long long count)
{
    // Written out here and not taken from the game's own function, so that a change to the game's
    // wording shows up as a failure.
    return Wide("Právě jste se proklikal na konec. Přitom jste kliknul " + std::to_string(count) +
                "x :D. NAVIDĚNOU!!!");
}

POINT ClientPoint(int x, int y)
{
    return OnScreen(FormWindow(), {x, y});
}

// Gives the numbers in the order of DesignedPile, so a case has to list them in that order, as in
// {47, 49}. Button1 is left out, being no decoy.
std::vector<int> HiddenDecoys()
{
    std::vector<int> hidden;
    for (const DesignedButton &button : DesignedPile) {
        if (button.number > 1 &&
            !IsWindowVisible(WindowOf(Form1->Peer().Controls[static_cast<size_t>(button.number)])))
            hidden.push_back(button.number);
    }
    return hidden;
}

HWND ButtonNo(int number)
{
    // The label is made first, then the buttons in their order.
    return WindowOf(Form1->Peer().Controls[static_cast<size_t>(number)]);
}

RECT ClientBounds(HWND control)
{
    RECT bounds;
    GetWindowRect(control, &bounds);
    // The two corners are mapped as two points into the parent's client area. For an item of the
    // group the parent is the group, so its bounds are relative to that and not to the form.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&bounds), 2);
    return bounds;
}

bool SameBounds(RECT bounds, int left, int top, int width, int height)
{
    // Right and bottom lie just past the last pixel, so plain differences give the size: 744 to
    // 865 is a width of 121.
    return bounds.left == left && bounds.top == top && bounds.right - bounds.left == width &&
           bounds.bottom - bounds.top == height;
}

std::string Describe(RECT r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Places of the designed layout, in client coordinates.
constexpr POINT OnButton69 = {624, 372};
constexpr POINT OnButton5Only = {600, 80};
// Free of controls, so a click here reaches the form itself and counts.
constexpr POINT OnBareWindow = {1000, 600};
constexpr POINT OnLabelOnly = {350, 60};
// Within the group, which begins at y 56, but above its first item, which begins at 56 + 15 = 71.
constexpr POINT OnGroupCaption = {770, 58};
// One pixel inside the group's left edge at 744; the items begin at 744 + 8 = 752.
constexpr POINT OnGroupFrame = {745, 200};
// The twelve items end at 56 + 15 + 12 * 29 = 419 and the group at 56 + 369 = 425, so 422 falls
// between.
constexpr POINT OnGroupBelowItems = {800, 422};
constexpr POINT OnItem2Text = {775, 143};
// The third item, index 2, spans 752 to 863 across and 129 to 158 down. This point is near its
// right end, past the text, and must still choose it.
constexpr POINT OnItem2Blank = {857, 143};
constexpr POINT OnButton1Centre = {344 + 40, 184 + 16};

// One action of the mouse. The two release members matter only to PressThenRelease, and
// releaseOutside takes precedence over releaseAt.
struct Step
{
    enum Kind
    {
        Click,
        DoubleClick,
        TripleClick,
        PressThenRelease
    } kind;
    POINT at;
    Button button = Button::Left;
    POINT releaseAt = {};
    bool releaseOutside = false;
};

void Perform(const Step &step)
{
    switch (step.kind) {
    case Step::Click:
        ClickAt(ClientPoint(step.at.x, step.at.y), step.button);
        break;
    case Step::DoubleClick:
        ClickAt(ClientPoint(step.at.x, step.at.y), step.button, 2);
        break;
    case Step::TripleClick:
        ClickAt(ClientPoint(step.at.x, step.at.y), step.button, 3);
        break;
    case Step::PressThenRelease:
        MoveTo(ClientPoint(step.at.x, step.at.y));
        Press(step.button, true);
        // The press has to be handled before the pointer moves, so that the control under it takes
        // the mouse and the release is judged against that control.
        Settle();
        if (step.releaseOutside) {
            RECT frame;
            GetWindowRect(FormWindow(), &frame);
            // Outside the client area: on the caption.
            POINT outside = ClientPoint(step.at.x, 0);
            // Only x is kept from the point above; y is replaced by a place two pixels below the
            // window's top edge.
            outside.y = frame.top + 2;
            MoveTo(outside);
        } else {
            MoveTo(ClientPoint(step.releaseAt.x, step.releaseAt.y));
        }
        // The move is handled first, so that the release comes at the new place.
        Settle();
        Press(step.button, false);
        Settle();
        break;
    }
}

void Clicks()
{
    // A row holds the steps and what must be true after them: the count, the decoys hidden and the
    // chosen item, -1 for none.
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        double count;
        std::vector<int> hidden;
        int itemIndex;
    };
    const auto click = [](POINT at, Button button = Button::Left) {
        return Step{Step::Click, at, button};
    };
    const Button right = Button::Right;
    const Button middle = Button::Middle;
    // A second press on the same window within the double-click time arrives as a double-click and
    // does not count, but a third is a plain press again: two give 1 and three give 2. Where the
    // first press hides a decoy, the second lands on another window, makes no double-click there
    // and counts, so that double-click gives 2.
    const Case cases[] = {
        {"decoy", {click(OnButton69)}, 1, {69}, -1},
        {"bare window", {click(OnBareWindow)}, 1, {}, -1},
        {"window bared by a decoy", {click(OnButton5Only), click(OnButton5Only)}, 2, {5}, -1},
        {"label", {click(OnLabelOnly)}, 0, {}, -1},
        {"group caption", {click(OnGroupCaption)}, 0, {}, -1},
        {"group frame", {click(OnGroupFrame)}, 0, {}, -1},
        {"group below its items", {click(OnGroupBelowItems)}, 0, {}, -1},
        {"item text", {click(OnItem2Text)}, 0, {}, 2},
        {"item blank part", {click(OnItem2Blank)}, 0, {}, 2},
        {"right on decoy", {click(OnButton69, right)}, 0, {}, -1},
        {"middle on decoy", {click(OnButton69, middle)}, 0, {}, -1},
        {"right on window", {click(OnBareWindow, right)}, 0, {}, -1},
        {"middle on window", {click(OnBareWindow, middle)}, 0, {}, -1},
        {"right on item", {click(OnItem2Text, right)}, 0, {}, -1},
        {"double-click on window", {{Step::DoubleClick, OnBareWindow}}, 1, {}, -1},
        {"double-click on label", {{Step::DoubleClick, OnLabelOnly}}, 0, {}, -1},
        {"triple click on window", {{Step::TripleClick, OnBareWindow}}, 2, {}, -1},
        {"double-click bares the window", {{Step::DoubleClick, OnButton5Only}}, 2, {5}, -1},
        {"double-click peels two decoys", {{Step::DoubleClick, OnButton1Centre}}, 2, {47, 49}, -1},
        {"window press released over a decoy",
         {{Step::PressThenRelease, OnBareWindow, Button::Left, OnButton69}},
         1,
         {},
         -1},
        {"decoy press released over the window",
         {{Step::PressThenRelease, OnButton69, Button::Left, OnBareWindow}},
         0,
         {},
         -1},
        {"window press released outside the window",
         {{Step::PressThenRelease, OnBareWindow, Button::Left, {}, true}},
         0,
         {},
         -1},
        {"label press released over the window",
         {{Step::PressThenRelease, OnLabelOnly, Button::Left, OnBareWindow}},
         0,
         {},
         -1},
    };
    // Each row plays a new game, so its count starts from 0 with all the decoys in place.
    for (const Case &row : cases) {
        g_case = std::string("clicks: ") + row.name;
        PlayGame([&row] {
            for (const Step &step : row.steps)
                Perform(step);
            Check(ClickCount == row.count, "count " + std::to_string(ClickCount));
            Check(HiddenDecoys() == row.hidden, "the decoys hidden");
            Check(Form1->RadioGroup1->ItemIndex() == row.itemIndex,
                  "item " + std::to_string(Form1->RadioGroup1->ItemIndex()));
            Check(IsWindowVisible(FormWindow()), "the window is still there");
            for (TControl *control : Form1->Peer().Controls) {
                // Matters most for the rows that press on one thing and release over another,
                // where a button could stay down.
                Check(!(SendMessageW(WindowOf(control), BM_GETSTATE, 0, 0) & BST_PUSHED),
                      "no button is left pressed");
            }
        });
        // Looked at after the game, so that a farewell or an error opened as late as the closing
        // is also noticed.
        Check(g_boxes.size() == 1, "the greeting alone");
    }
}

// A press on the label and a second one beside it on the bare window make one double-click of
// the form's surface: the second counts no more than on the bare window alone.
void DoubleClickFromTheLabelOntoTheWindow()
{
    g_case = "double-click from the label onto the window";
    PlayGame([] {
        const RECT label = ClientBounds(WindowOf(Form1->Label1));
        // The right edge is exclusive, so right - 1 is the label's last column. The second point
        // is two pixels further on, close enough for the clicks to pair: with the edge at 500 they
        // are at 499 and 501.
        const POINT onLabel = {label.right - 1, (label.top + label.bottom) / 2};
        const POINT beside = {label.right + 1, onLabel.y};
        // Makes sure of the premise: if another control lay there, the count would say nothing
        // about the form's surface.
        Check(ChildWindowFromPointEx(FormWindow(), beside, CWP_SKIPINVISIBLE) == FormWindow(),
              "beside the label lies the bare window");
        ClickAt(ClientPoint(onLabel.x, onLabel.y));
        ClickAt(ClientPoint(beside.x, beside.y));
        Check(ClickCount == 0, "the second half counted: " + std::to_string(ClickCount));
        // Waits until the double-click time is over, so that the same place now gets a first click
        // and not the second half of a pair.
        Sleep(GetDoubleClickTime() + 100);
        ClickAt(ClientPoint(beside.x, beside.y));
        Check(ClickCount == 1, "a later click counts: " + std::to_string(ClickCount));
    });
}

void KeysAtStartEndTheGame()
{
    struct Case
    {
        const char *name;
        WORD key;
        bool extended;
    };
    const Case cases[] = {
        {"Enter", VK_RETURN, false}, {"keypad Enter", VK_RETURN, true}, {"Space", VK_SPACE, false}};
    for (const Case &row : cases) {
        g_case = std::string("keys at start: ") + row.name;
        const int exitCode = PlayGame([&row] {
            Check(GetFocus() == WindowOf(Form1->Button1), "Button1 holds the focus");
            PressKey(row.key, {}, row.extended);
            AwaitTheEnd();
        });
        Check(exitCode == 0, "exit code " + std::to_string(exitCode));
        Check(g_boxes.size() == 2 && g_boxes[1].Text == FarewellFor(1), "the farewell for 1");
    }
}

void KeysThatDoNothing()
{
    struct Case
    {
        const char *name;
        WORD key;
        std::vector<WORD> modifiers;
        bool extended;
    };
    // Most rows are near misses of keys that do act: Enter with a modifier held, and F4 without
    // Alt.
    const Case cases[] = {
        {"Shift+Enter", VK_RETURN, {VK_SHIFT}, false},
        {"Ctrl+Enter", VK_RETURN, {VK_CONTROL}, false},
        {"Alt+Enter", VK_RETURN, {VK_MENU}, false},
        {"Ctrl+keypad Enter", VK_RETURN, {VK_CONTROL}, true},
        {"Escape", VK_ESCAPE, {}, false},
        {"letter", 'Z', {}, false},
        {"F4", VK_F4, {}, false},
    };
    for (const Case &row : cases) {
        g_case = std::string("keys that do nothing: ") + row.name;
        PlayGame([&row] {
            PressKey(row.key, row.modifiers, row.extended);
            Check(ClickCount == 0, "count " + std::to_string(ClickCount));
            Check(IsWindowVisible(FormWindow()), "the window is still there");
            Check(GetFocus() == WindowOf(Form1->Button1), "Button1 keeps the focus");
        });
        Check(g_boxes.size() == 1, "no farewell");
    }
}

void TabOrderAndFocus()
{
    // The steps build on one another: each starts from the focus, the hidden decoys and the count
    // that the ones before it left.
    g_case = "Tab order and the focus after a hidden decoy";
    PlayGame([] {
        // The group is a single stop for Tab, and while no item is chosen the first one takes the
        // focus.
        const HWND firstItem = Form1->RadioGroup1->Peer().Items.front();
        PressKey(VK_TAB, {VK_SHIFT});
        Check(GetFocus() == firstItem, "Shift+Tab from Button1 wraps to the group");
        PressKey(VK_TAB);
        Check(GetFocus() == WindowOf(Form1->Button1), "Tab from the group wraps to Button1");
        PressKey(VK_TAB);
        Check(GetFocus() == WindowOf(Form1->Button2), "Tab goes to Button2, below in the pile");
        // Space clicks the focused button as the mouse would, so this hides the decoy and makes
        // the count 1.
        PressKey(VK_SPACE);
        Check(!IsWindowVisible(WindowOf(Form1->Button2)), "Space hid Button2");
        Check(GetFocus() == FormWindow(), "the hidden decoy handed the focus to the window");
        PressKey(VK_TAB);
        Check(GetFocus() == WindowOf(Form1->Button1), "Tab from the window goes to Button1");
        PressKey(VK_TAB);
        Check(GetFocus() == WindowOf(Form1->Button3), "Tab skips the hidden Button2");
        PressKey(VK_TAB, {VK_SHIFT});
        Check(GetFocus() == WindowOf(Form1->Button1), "Shift+Tab skips it too");
        ClickAt(ClientPoint(OnButton69.x, OnButton69.y));
        Check(!IsWindowVisible(WindowOf(Form1->Button69)), "the click hid Button69");
        Check(GetFocus() == FormWindow(), "a clicked decoy hands the focus to the window");
        PressKey(VK_TAB, {VK_SHIFT});
        // The group is the last stop, so going backwards from the window itself, which is no stop,
        // arrives there as it did from Button1.
        Check(GetFocus() == firstItem, "Shift+Tab from the window goes to the group");
        PressKey(VK_TAB, {VK_SHIFT});
        Check(GetFocus() == WindowOf(Form1->Button68), "then to Button68, past hidden Button69");
        // One for Space on Button2 and one for the click on Button69; moving the focus counts
        // nothing.
        Check(ClickCount == 2, "count " + std::to_string(ClickCount));
        // Arrows choose among the group's items.
        PressKey(VK_TAB);
        // The Tab before this went from Button68 to the group's first item, index 0. Down goes to
        // 1, the first Up back to 0, and the second wraps to 11, the last of twelve.
        PressKey(VK_DOWN);
        Check(Form1->RadioGroup1->ItemIndex() == 1, "Down chose the second item");
        PressKey(VK_UP);
        PressKey(VK_UP);
        Check(Form1->RadioGroup1->ItemIndex() == 11, "Up wrapped to the last item");
    });
}

// Hit-testing as Windows does it, over every point of Button1: always the topmost of the
// designed buttons there, which is never Button1.
void Stacking()
{
    g_case = "stacking";
    PlayGame([] {
        // Windows lists children from the top of the stack down, so the list must be the form's
        // controls in reverse order of their making.
        std::vector<HWND> order;
        for (HWND child = GetWindow(FormWindow(), GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT))
            order.push_back(child);
        std::vector<HWND> expected;
        for (auto it = Form1->Peer().Controls.rbegin(); it != Form1->Peer().Controls.rend(); ++it)
            expected.push_back(WindowOf(*it));
        Check(order == expected, "later controls lie above earlier ones");

        const DesignedButton &first = DesignedPile[0];
        int wrong = 0;
        // Every second pixel is tried in both directions.
        for (int y = first.bounds.y; y < first.bounds.y + first.bounds.height; y += 2) {
            for (int x = first.bounds.x; x < first.bounds.x + first.bounds.width; x += 2) {
                // Later buttons lie above earlier ones, so the last match in the pile is the
                // topmost. Each match overwrites the one before it, and Button1 itself makes sure
                // there is at least one.
                int topmost = 0;
                for (const DesignedButton &button : DesignedPile) {
                    if (x >= button.bounds.x && x < button.bounds.x + button.bounds.width &&
                        y >= button.bounds.y && y < button.bounds.y + button.bounds.height)
                        topmost = button.number;
                }
                // A point where the design leaves Button1 on top is wrong too, even if Windows
                // agrees with the design.
                if (topmost == 1 || WindowFromPoint(ClientPoint(x, y)) != ButtonNo(topmost))
                    ++wrong;
            }
        }
        Check(wrong == 0, std::to_string(wrong) + " points of Button1 hit otherwise");
    });
}

void PeelingThePileAtOnePoint()
{
    int over = 0;
    for (const DesignedButton &button : DesignedPile) {
        const auto &b = button.bounds;
        if (button.number > 1 && OnButton1Centre.x >= b.x && OnButton1Centre.x < b.x + b.width &&
            OnButton1Centre.y >= b.y && OnButton1Centre.y < b.y + b.height)
            ++over;
    }
    const Dismissal ways[] = {Dismissal::OkClicked, Dismissal::Enter, Dismissal::Escape,
                              Dismissal::CloseButton};
    for (Dismissal way : ways) {
        g_case =
            "peeling the pile, farewell dismissed by way " + std::to_string(static_cast<int>(way));
        int clicks = 0;
        const int exitCode = PlayGame([&clicks, way] {
            g_dismissal = way;
            while (!g_quit && IsWindowVisible(FormWindow()) && clicks < 70) {
                ClickAt(ClientPoint(OnButton1Centre.x, OnButton1Centre.y));
                ++clicks;
                // Apart from a double-click.
                Sleep(GetDoubleClickTime() + 50);
            }
        });
        Check(clicks == over + 1,
              "clicks " + std::to_string(clicks) + ", decoys over it " + std::to_string(over));
        Check(g_boxes.size() == 2 && g_boxes[1].Text == FarewellFor(clicks),
              "the farewell tells every click");
        Check(exitCode == 0, "exit code " + std::to_string(exitCode));
    }
}

void EveryDecoyGone()
{
    g_case = "every decoy gone";
    PlayGame([] {
        for (int number = 2; number <= 69; ++number)
            Form1->Peer().Controls[static_cast<size_t>(number)]->SetVisible(false);
        ClickCount = 68;
        ClickAt(ClientPoint(OnBareWindow.x, OnBareWindow.y));
        ClickAt(ClientPoint(OnButton1Centre.x, OnButton1Centre.y));
        AwaitTheEnd();
    });
    Check(g_boxes.size() == 2 && g_boxes[1].Text == FarewellFor(70), "the farewell for 70");
}

void WindowIgnoresInputWhileABoxIsOpen()
{
    g_case = "the window takes no input while a box is open";
    PlayGame([] {
        double countWithBoxOpen = -1;
        std::vector<int> hiddenWithBoxOpen = {-1};
        g_whileBoxOpen = [&](HWND) {
            ClickAt(ClientPoint(OnBareWindow.x, OnBareWindow.y));
            ClickAt(ClientPoint(OnButton69.x, OnButton69.y));
            ClickAt(ClientPoint(OnBareWindow.x, OnBareWindow.y), Button::Left, 2);
            countWithBoxOpen = ClickCount;
            hiddenWithBoxOpen = HiddenDecoys();
        };
        PressKey(VK_SPACE);
        AwaitTheEnd();
        Check(countWithBoxOpen == 1, "count with the box open " + std::to_string(countWithBoxOpen));
        Check(hiddenWithBoxOpen.empty(), "nothing hidden with the box open");
    });
    Check(g_boxes.size() == 2 && !g_boxes[1].OwnerEnabled, "the window is disabled under the box");
}

void ClosingTheWindowEndsQuietly()
{
    struct Case
    {
        const char *name;
        bool altF4;
    };
    for (const Case &row : {Case{"Alt+F4", true}, Case{"close button", false}}) {
        g_case = std::string("closing the window: ") + row.name;
        const int exitCode = PlayGame([&row] {
            if (row.altF4)
                PressKey(VK_F4, {VK_MENU});
            else
                PostMessageW(FormWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
            Check(AwaitTheEnd(), "the window went");
        });
        Check(exitCode == 0, "exit code " + std::to_string(exitCode));
        Check(g_boxes.size() == 1, "no farewell");
        Check(ClickCount == 0, "nothing counted");
    }
}

void Layout()
{
    g_case = "layout";
    PlayGame([] {
        Check(IsZoomed(FormWindow()), "maximized");
        Check(TextOf(FormWindow()) == L"Form1", "caption");
        int misplaced = 0;
        for (const DesignedButton &button : DesignedPile) {
            const HWND window = ButtonNo(button.number);
            const auto &b = button.bounds;
            if (!SameBounds(ClientBounds(window), b.x, b.y, b.width, b.height) ||
                TextOf(window) != Wide(reinterpret_cast<const char *>(button.caption)) ||
                (StyleOf(window) & BS_TYPEMASK) != BS_PUSHBUTTON) {
                ++misplaced;
                std::printf("  Button%d at %s\n", button.number,
                            Describe(ClientBounds(window)).c_str());
            }
        }
        Check(misplaced == 0, std::to_string(misplaced) + " buttons off their design");
        const TControl::Native &group = Form1->RadioGroup1->Peer();
        Check(SameBounds(ClientBounds(group.Window), 744, 56, 121, 369),
              "group at " + Describe(ClientBounds(group.Window)));
        Check(TextOf(group.Window) == L"Momentální stav", "group caption");
        const wchar_t *items[] = {
            L"jsem pako",     L"blbec",           L"osel",         L"co se děje?",
            L"nevím si rady", L"asi se zblázním", L"kokot",        L"balim to tu !!!!",
            L"Alt+F4",        L"nazdar!!!",       L"hurá, už vím", L"mám to!"};
        Check(group.Items.size() == 12, "twelve items");
        for (size_t i = 0; i < group.Items.size() && i < 12; ++i) {
            const int top = 15 + static_cast<int>(i) * 29;
            Check(SameBounds(ClientBounds(group.Items[i]), 8, top, 111, 29) &&
                      TextOf(group.Items[i]) == items[i] &&
                      (StyleOf(group.Items[i]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON,
                  "item " + std::to_string(i) + " at " + Describe(ClientBounds(group.Items[i])));
        }
        const HWND label = WindowOf(Form1->Label1);
        const RECT at = ClientBounds(label);
        Check(at.left == 264 && at.top == 16 && at.right > at.left + 100,
              "label at " + Describe(at));
        Check(TextOf(label) == L"Vítej...", "label text");
        Check(FontOf(label).lfItalic && FontOf(label).lfHeight == -96,
              "the label's font is 96-pixel italic");
        // Its red, as it is drawn.
        const HDC dc = GetDC(label);
        SendMessageW(FormWindow(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label));
        Check(GetTextColor(dc) == RGB(255, 0, 0), "the label is red");
        ReleaseDC(label, dc);
        Check(FontOf(ButtonNo(1)).lfHeight == -11, "the buttons' font is 11 pixels high");
        // Each face as Windows draws it, not only as asked for: a face Windows lacks is drawn in
        // whatever its matching finds.
        struct Face
        {
            const char *what;
            HWND window;
            const wchar_t *promised;
        };
        const Face faces[] = {
            {"the label", label, Installed(L"Kristen ITC") ? L"Kristen ITC" : L"Comic Sans MS"},
            {"the buttons", ButtonNo(1),
             Installed(L"Microsoft Sans Serif") ? L"Microsoft Sans Serif" : L"Tahoma"},
        };
        for (const Face &face : faces) {
            const std::wstring asked = FontOf(face.window).lfFaceName;
            const std::wstring drawn = DrawnFace(face.window);
            Check(asked == face.promised && drawn == face.promised,
                  std::string(face.what) + " in " + Narrow(face.promised) + ": asks for " +
                      Narrow(asked) + ", drawn in " + Narrow(drawn));
        }

        // Wine 8 makes every process aware of each monitor's density, whatever its manifest asks
        // (and tells no v2 apart): this holds there anyway, and the manifest's words are checked
        // as the system took them (Manifest) and in the .exe itself (test_windows.py).
        Check(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(FormWindow())) ==
                  DPI_AWARENESS_PER_MONITOR_AWARE,
              "the window is aware of its monitor's density");
        // The Common Controls 6, which draw the controls in the system's visual styles, lie side
        // by side with the older ones, found by the manifest's dependency alone.
        wchar_t controls[MAX_PATH] = {};
        GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), controls, MAX_PATH);
        std::wstring folder = controls;
        std::transform(folder.begin(), folder.end(), folder.begin(), towlower);
        Check(folder.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0.") !=
                  std::wstring::npos,
              "the controls from " + Narrow(controls));

        SendMessageW(FormWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
        Settle();
        RECT restored;
        GetWindowRect(FormWindow(), &restored);
        Check(SameBounds(restored, 215, 83, 928, 480), "restored to " + Describe(restored));
        Check(SameBounds(ClientBounds(ButtonNo(69)), 560, 344, 129, 57),
              "nothing moves with the window");
    });
}

// What the program's manifest asks of Windows, as the system took it for the process: the
// awareness of each monitor's density (v2, and per monitor where v2 is unknown).
void Manifest()
{
    g_case = "manifest";
    struct Setting
    {
        const wchar_t *schema;
        const wchar_t *name;
        // Any of these, which mean the same.
        std::vector<std::wstring> values;
    };
    const Setting settings[] = {
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
         L"dpiAwareness",
         {L"permonitorv2"}},
        // Before Windows 10 1607, which reads no dpiAwareness.
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
         L"dpiAware",
         {L"true/pm", L"per monitor"}},
    };
    for (const Setting &setting : settings) {
        wchar_t value[64] = {};
        SIZE_T written = 0;
        QueryActCtxSettingsW(0, nullptr, setting.schema, setting.name, value, 64, &written);
        // Windows takes the first of a list it knows.
        std::wstring first = value;
        first.erase(std::min(first.find(L','), first.size()));
        first.erase(0, first.find_first_not_of(L' '));
        first.erase(first.find_last_not_of(L' ') + 1);
        std::transform(first.begin(), first.end(), first.begin(), towlower);
        Check(std::find(setting.values.begin(), setting.values.end(), first) !=
                  setting.values.end(),
              Narrow(setting.name) + " is \"" + Narrow(value) + "\"");
    }
}

// The items where the one rule all ports share puts them: below the caption, in a line of the
// group's font, however large the group turned out.
void CheckRadioItems(const TRadioGroup &radioGroup, size_t count, const std::string &when)
{
    const TControl::Native &group = radioGroup.Peer();
    RECT inside;
    GetClientRect(group.Window, &inside);
    const int line =
        LineHeight(reinterpret_cast<HFONT>(SendMessageW(group.Window, WM_GETFONT, 0, 0)));
    const std::vector<TBounds> places =
        RadioItemBounds(inside.right, inside.bottom, static_cast<int>(group.Items.size()), line);
    Check(places.size() == count, when + ": " + std::to_string(places.size()) + " items");
    for (size_t i = 0; i < places.size(); ++i) {
        const TBounds &place = places[i];
        const RECT at = ClientBounds(group.Items[i]);
        Check(SameBounds(at, place.Left, place.Top, place.Width, place.Height),
              when + ": item " + std::to_string(i) + " at " + Describe(at) + ", not " +
                  std::to_string(place.Left) + "," + std::to_string(place.Top) + " " +
                  std::to_string(place.Width) + "x" + std::to_string(place.Height) +
                  " (a line of " + std::to_string(line) + ")");
    }
}

// As the window came, at the density the system has, and moved to monitors of other densities,
// as Windows tells it: the window font follows the density, and the controls how much higher its
// line turned out; the window takes the bounds Windows suggests.
void DensityChange()
{
    struct Move
    {
        const char *name;
        // 0: none, the system's density.
        int dpi;
        RECT suggested;
    };
    const Move moves[] = {
        {"as the window came", 0, {}},
        {"moved to 144 dpi", 144, {100, 50, 100 + 1392, 50 + 720}},
        {"moved to 120 dpi", 120, {100, 50, 100 + 1160, 50 + 600}},
        {"moved back to 96 dpi", 96, {215, 83, 215 + 928, 83 + 480}},
    };
    g_case = "density change";
    PlayGame([&moves] {
        SendMessageW(FormWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
        Settle();
        for (const Move &move : moves) {
            const std::string when = move.name;
            int dpi = move.dpi;
            if (dpi == 0) {
                dpi = static_cast<int>(GetDpiForWindow(FormWindow()));
            } else {
                RECT suggested = move.suggested;
                SendMessageW(FormWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(&suggested));
                Settle();
                RECT bounds;
                GetWindowRect(FormWindow(), &bounds);
                Check(EqualRect(&bounds, &move.suggested),
                      when + ": the window at " + Describe(bounds));
            }
            const auto font = reinterpret_cast<HFONT>(SendMessageW(ButtonNo(1), WM_GETFONT, 0, 0));
            LOGFONTW logical = {};
            GetObjectW(font, sizeof logical, &logical);
            Check(logical.lfHeight == MulDiv(-11, dpi, 96),
                  when + ": the font's height " + std::to_string(logical.lfHeight));
            const int line = LineHeight(font);
            Check((line > 13) == (dpi > 96), when + ": a line of " + std::to_string(line));
            struct Designed
            {
                const char *name;
                HWND window;
                int left, top, width, height;
            };
            const Designed controls[] = {
                {"Button69", ButtonNo(69), 560, 344, 129, 57},
                {"the group", WindowOf(Form1->RadioGroup1), 744, 56, 121, 369},
            };
            for (const Designed &control : controls) {
                const int left = MulDiv(control.left, line, 13);
                const int top = MulDiv(control.top, line, 13);
                const RECT at = ClientBounds(control.window);
                Check(SameBounds(at, left, top,
                                 MulDiv(control.left + control.width, line, 13) - left,
                                 MulDiv(control.top + control.height, line, 13) - top),
                      when + ": " + control.name + " at " + Describe(at));
            }
            const HWND label = WindowOf(Form1->Label1);
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)),
                       sizeof logical, &logical);
            Check(logical.lfHeight == MulDiv(-96, line, 13),
                  when + ": the label's font scaled too");
            CheckRadioItems(*Form1->RadioGroup1, 12, when);
        }
    });
}

// A form its designer saved at twice the density the layer is designed at: its bounds and its
// font are at that density, and scaled from it to the monitor's; a font of a control's own that
// keeps the form's height keeps it as scaled. A group in a larger font of its own puts its items
// below its own caption's line.
class Dense : public TForm
{
public:
    TLabel *Italic = nullptr;
    TButton *Plain = nullptr;
    TRadioGroup *Large = nullptr;
    void FormClick() {}

    static TFormDefinition<Dense> Definition()
    {
        TControlProperties italic;
        italic.Class = TControlClass::Label;
        italic.Name = "Italic";
        italic.Bounds = {20, 20, 200, 40};
        italic.Caption = "Kurzíva";
        italic.Font = {"", 0, true};
        TControlProperties plain;
        plain.Class = TControlClass::Button;
        plain.Name = "Plain";
        plain.Bounds = {20, 100, 200, 60};
        plain.Caption = "Obyčejné";
        plain.TabOrder = 0;
        static const char *const items[] = {"jedna", "dvě", "tři"};
        TControlProperties large;
        large.Class = TControlClass::RadioGroup;
        large.Name = "Large";
        large.Bounds = {300, 20, 400, 400};
        large.Caption = "Velké";
        large.Font = {"", -40};
        large.Items = items;
        large.TabOrder = 1;
        static const TControlDefinition<Dense> controls[] = {
            {italic, BindControl<Dense, &Dense::Italic>, nullptr},
            {plain, BindControl<Dense, &Dense::Plain>, nullptr},
            {large, BindControl<Dense, &Dense::Large>, nullptr},
        };
        return {{"Dense", "Dense", {200, 160, 800, 600}, {"MS Sans Serif", -22}, 192, 26},
                nullptr,
                &Dense::FormClick,
                controls};
    }
};

// Found where the form is made, by the form's type.
const TFormDefinition<Dense> &DefinitionOf(const Dense *)
{
    static const TFormDefinition<Dense> definition = Dense::Definition();
    return definition;
}

Dense *g_dense = nullptr;

void DefinedAtAnotherDensity()
{
    g_case = "defined at 192 dpi";
    Play(g_dense, [] {
        const HWND form = g_dense->Peer().Window;
        const int dpi = static_cast<int>(GetDpiForWindow(form));
        RECT bounds;
        GetWindowRect(form, &bounds);
        const int left = MulDiv(200, dpi, 192);
        const int top = MulDiv(160, dpi, 192);
        Check(SameBounds(bounds, left, top, MulDiv(800, dpi, 192), MulDiv(600, dpi, 192)),
              "the window at " + Describe(bounds) + " at " + std::to_string(dpi) + " dpi");
        const struct
        {
            const char *what;
            HWND window;
        } fonts[] = {{"the button's", WindowOf(g_dense->Plain)},
                     {"the italic label's", WindowOf(g_dense->Italic)}};
        for (const auto &font : fonts) {
            const LOGFONTW logical = FontOf(font.window);
            Check(logical.lfHeight == MulDiv(-22, dpi, 192),
                  std::string(font.what) + " font's height " + std::to_string(logical.lfHeight));
        }
        Check(FontOf(WindowOf(g_dense->Italic)).lfItalic, "the label's font is italic");
        CheckRadioItems(*g_dense->Large, 3, "a group in a font of its own");
    });
}

void Boxes()
{
    g_case = "boxes";
    const std::string longText(400, 'x');
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "slovo ";
    PlayGame([&] {
        // Each call returns only when its box has been dismissed by the harness, so the boxes come
        // one after the other: greeting, long text, error.
        ShowMessage(words);
        ShowErrorMessage("Chyba");
    });
    Check(g_boxes.size() == 3, "three boxes");
    // The checks below index the boxes up to 2.
    if (g_boxes.size() < 3)
        return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar, so the boxes are centred in what is left of the
    // screen.
    const RECT &work = monitor.rcWork;
    for (size_t i = 0; i < g_boxes.size(); ++i) {
        const SeenBox &box = g_boxes[i];
        const std::string which = " (box " + std::to_string(i) + ")";
        Check(box.Title == L"tst_win32", "caption " + Narrow(box.Title) + which);
        Check(box.Buttons == 1 && box.OkDefault, "one OK, the default" + which);
        Check(box.Icon == (i == 2), "an icon on the error box alone" + which);
        // Compares twice the centres, which avoids halving odd sums; a difference of 2 is one
        // pixel. A box from 400 to 879 in a work area from 0 to 1280 gives 1279 against 1280.
        Check(std::abs((box.Bounds.left + box.Bounds.right) - (work.left + work.right)) <= 2 &&
                  std::abs((box.Bounds.top + box.Bounds.bottom) - (work.top + work.bottom)) <= 2,
              "centred" + which);
        Check((box.Style & WS_SYSMENU) &&
                  !(box.Style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) &&
                  (box.ExStyle & WS_EX_DLGMODALFRAME),
              "a fixed dialog frame with a close button" + which);
        Check(box.TextBounds.right - box.TextBounds.left <= (work.right - work.left) / 2,
              "text no wider than half the screen" + which);
    }
    Check(g_boxes[0].Text == Wide(GreetingText()), "the greeting");
    // The error's text is one short word, so its height is that of one line and serves as the
    // measure for the long text.
    const int line = g_boxes[2].TextBounds.bottom - g_boxes[2].TextBounds.top;
    Check(g_boxes[1].TextBounds.bottom - g_boxes[1].TextBounds.top >= 2 * line,
          "a long text wraps");
    Check(g_boxes[2].Text == L"Chyba", "the error's text");
}

void EveryWayDismisses()
{
    const Dismissal ways[] = {Dismissal::OkClicked, Dismissal::Enter,  Dismissal::KeypadEnter,
                              Dismissal::Space,     Dismissal::Escape, Dismissal::CloseButton};
    for (Dismissal way : ways) {
        g_case = "the greeting dismissed by way " + std::to_string(static_cast<int>(way));
        // Set ahead of PlayGame, because the greeting opens before the body could choose. Play
        // puts the default back afterwards.
        g_dismissal = way;
        // The greeting is dismissed as the case says, and the window comes.
        PlayGame([] { Check(IsZoomed(FormWindow()), "the window came maximized"); });
        Check(g_boxes.size() == 1, "the greeting was seen");
    }
}

Faulty *g_faulty = nullptr;

void ExceptionsAreShownAndTheGameGoesOn()
{
    g_case = "exceptions";
    const int exitCode = Play(g_faulty, [] {
        const HWND form = g_faulty->Peer().Window;
        const auto at = [form](int x, int y) { return OnScreen(form, {x, y}); };
        for (int i = 0; i < 3; ++i) {
            ClickAt(at(300, 200));
            Sleep(GetDoubleClickTime() + 50);
        }
        ClickAt(at(60, 25));
        ClickAt(at(60, 75));
        AwaitTheEnd();
    });
    Check(exitCode == 0, "exit code " + std::to_string(exitCode));
    const std::wstring texts[] = {L"Start", L"Selhal klik číslo 1", L"Selhal klik číslo 3",
                                  L"Nastala neznámá chyba.", FarewellFor(3)};
    Check(g_boxes.size() == 5, std::to_string(g_boxes.size()) + " boxes");
    for (size_t i = 0; i < g_boxes.size() && i < 5; ++i) {
        Check(g_boxes[i].Text == texts[i],
              "box " + std::to_string(i) + ": " + Narrow(g_boxes[i].Text));
        Check(g_boxes[i].Icon == (i >= 1 && i <= 3), "the error icon on the errors alone");
    }
}

} // namespace

const TFormDefinition<Faulty> &DefinitionOf(const Faulty *)
{
    // Built at the first call and kept for the rest of the run, so the reference stays valid. This
    // one is given FormCreate as its handler.
    static const TFormDefinition<Faulty> definition = Faulty::Definition(&Faulty::FormCreate);
    return definition;
}

int main()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW harness = {};
    harness.lpfnWndProc = HarnessProc;
    harness.hInstance = instance;
    harness.lpszClassName = L"Harness";
    RegisterClassW(&harness);
    g_harness = CreateWindowExW(0, L"Harness", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                nullptr);
    SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());

    const std::pair<const char *, void (*)()> groups[] = {
        {"layout", Layout},
        {"manifest", Manifest},
        {"stacking", Stacking},
        {"boxes", Boxes},
        {"density change", DensityChange},
        {"defined at another density", DefinedAtAnotherDensity},
        {"dismissals", EveryWayDismisses},
        {"keys at start", KeysAtStartEndTheGame},
        {"keys that do nothing", KeysThatDoNothing},
        {"tab order", TabOrderAndFocus},
        {"clicks", Clicks},
        {"label double-click", DoubleClickFromTheLabelOntoTheWindow},
        {"box over the window", WindowIgnoresInputWhileABoxIsOpen},
        {"closing", ClosingTheWindowEndsQuietly},
        {"every decoy gone", EveryDecoyGone},
        {"peeling", PeelingThePileAtOnePoint},
        {"exceptions", ExceptionsAreShownAndTheGameGoesOn},
    };
    // ONLY: the groups to run, by name, separated by commas.
    const char *only = std::getenv("ONLY");
    for (const auto &[name, group] : groups) {
        if (!only || ("," + std::string(only) + ",").find("," + std::string(name) + ",") !=
                         std::string::npos)
            group();
    }
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
