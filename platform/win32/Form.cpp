#include "Application.h"
#include "Guarded.h"
#include "Native.h"
#include "Utf16.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

// The pointer is there only between WM_NCCREATE and WM_NCDESTROY, so Dispatch tests for it before
// coming here.
TForm::Native &NativeOf(HWND window)
{
    return *reinterpret_cast<TForm::Native *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A key that is down sets the top bit of the SHORT, which makes it negative. The state is the one
// at the message being handled, not at this instant.
bool Held(int key)
{
    return GetKeyState(key) < 0;
}

// The window a control takes the focus with: a radio group's chosen item, else its first.
HWND FocusWindow(const TControl::Native &control)
{
    if (control.Kind != TControlClass::RadioGroup)
        return control.Window;
    for (HWND item : control.Items) {
        if (SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return item;
    }
    // An empty group gives null, which TakesFocus reads as nothing to focus.
    return control.Items.empty() ? nullptr : control.Items.front();
}

// IsWindowVisible looks at the parents too, so no control qualifies while the form is hidden.
bool TakesFocus(const TControl::Native &control)
{
    return control.Kind != TControlClass::Label && IsWindowVisible(control.Window) &&
           IsWindowEnabled(control.Window) && FocusWindow(control);
}

// 0xRRGGBB as Windows gives colours.
COLORREF ColorRef(TColor color)
{
    // A COLORREF holds red in its lowest byte, so the order turns round: 0xFF8000 becomes
    // 0x0080FF.
    return RGB((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
}

// Outer bounds scaled from the definition's density.
RECT Scaled(const TBounds &bounds, int dpi, int designed)
{
    const int left = MulDiv(bounds.Left, dpi, designed);
    const int top = MulDiv(bounds.Top, dpi, designed);
    // The size is scaled by itself, so it does not change with the position: left 10 and width 101
    // at 144 over 96 give 15 and 15 + 152 = 167.
    return {left, top, left + MulDiv(bounds.Width, dpi, designed),
            top + MulDiv(bounds.Height, dpi, designed)};
}

// The handlers of the form's messages.

LRESULT OnCommand(TForm::Native &form, WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        if (TControl *control = form.ControlOf(reinterpret_cast<HWND>(lParam));
            control && control->Peer().Kind == TControlClass::Button)
            Guarded(control->OnClick);
    }
    return 0;
}

LRESULT OnControlColor(TForm::Native &form, HWND window, WPARAM wParam, LPARAM lParam)
{
    const TControl *control = form.ControlOf(reinterpret_cast<HWND>(lParam));
    if (!control || control->Peer().FontDefinition.Color == clDefault)
        return DefWindowProcW(window, WM_CTLCOLORSTATIC, wParam, lParam);
    const auto dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, ColorRef(control->Peer().FontDefinition.Color));
    // The same colour as the brush below, so the characters do not stand on patches of another
    // one.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The system owns this brush, so nobody has to delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// A press where no control lies counts once it is released inside the form; the second press
// of a double-click does not.
LRESULT OnPress(TForm::Native &form, HWND window, bool doubleClick)
{
    const DWORD time = static_cast<DWORD>(GetMessageTime());
    const DWORD at = GetMessagePos();
    // The unsigned difference holds when the tick count wraps: 5 - 0xFFFFFFFB is 10. The
    // double-click area is centred on the first press, so half its size counts on each side: a
    // width of 4 allows 2 pixels.
    const bool afterSurfacePress =
        form.SurfacePressed && time - form.SurfacePressTime <= GetDoubleClickTime() &&
        std::abs(GET_X_LPARAM(at) - form.SurfacePressAt.x) <=
            GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(GET_Y_LPARAM(at) - form.SurfacePressAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Used up whatever the outcome, so one press on a label cancels at most one press here.
    form.SurfacePressed = false;
    form.Pressed = !doubleClick && !afterSurfacePress;
    // With the capture held, the release arrives here even when the pointer has left the window.
    if (form.Pressed)
        SetCapture(window);
    return 0;
}

LRESULT OnRelease(TForm::Native &form, HWND window, LPARAM lParam)
{
    if (!form.Pressed)
        return 0;
    // ReleaseCapture sends WM_CAPTURECHANGED back to this window at once, and that clears Pressed
    // too, so the flag has to be tested before this point.
    form.Pressed = false;
    ReleaseCapture();
    RECT client;
    GetClientRect(window, &client);
    // Under capture the position can be negative; GET_X_LPARAM keeps the sign, so 0xFFFD is -3 and
    // lies outside. A press dragged off the form is thereby given up.
    if (PtInRect(&client, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
        Guarded(form.Form.OnClick);
    return 0;
}

// As a dialog does: the focus goes back where it was when the form is active again, and at
// first to the first control in Tab order, covered or not.
LRESULT OnActivate(TForm::Native &form, HWND window, WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        // A focus outside this window is not recorded; the last one known inside it stands.
        if (focus && (focus == window || IsChild(window, focus)))
            form.Focus = focus;
        return 0;
    }
    // Activated while minimized: the kept focus waits until the window is restored.
    if (HIWORD(wParam))
        return 0;
    // The kept window may have been destroyed or hidden since; then the Tab order decides.
    HWND focus =
        form.Focus && IsWindow(form.Focus) && IsWindowVisible(form.Focus) ? form.Focus : nullptr;
    for (auto it = form.TabOrder.begin(); !focus && it != form.TabOrder.end(); ++it) {
        if (TakesFocus(it->second->Peer()))
            focus = FocusWindow(it->second->Peer());
    }
    // Where no control can take the focus the form does, so Tab still reaches Dispatch.
    SetFocus(focus ? focus : window);
    return 0;
}

// Hides the window instead of letting DefWindowProcW destroy it, so the controls and their state
// outlast a close. The destructor destroys it.
LRESULT OnClose(TForm::Native &form, HWND window)
{
    ShowWindow(window, SW_HIDE);
    if (Application->MainForm() == &form.Form)
        Application->Terminate();
    return 0;
}

// The largest a window may be dragged to is no cap on its maximized size: where the window
// manager draws a caption of its own above the system's frame (Wine), the default would leave the
// bottom of the screen uncovered.
LRESULT OnMinMaxInfo(MINMAXINFO &info)
{
    info.ptMaxTrackSize.x = std::max(info.ptMaxTrackSize.x, 2 * info.ptMaxSize.x);
    info.ptMaxTrackSize.y = std::max(info.ptMaxTrackSize.y, 2 * info.ptMaxSize.y);
    return 0;
}

LRESULT OnDpiChanged(TForm::Native &form, HWND window, WPARAM wParam, LPARAM lParam)
{
    form.Dpi = HIWORD(wParam);
    if (form.ControlsMade)
        form.LayOut(form.Dpi);
    const RECT &suggested = *reinterpret_cast<const RECT *>(lParam);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first message to carry the pointer SetUp passes to CreateWindowExW. It still goes on to
    // DefWindowProcW below, whose result lets the creation continue.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // WM_GETMINMAXINFO reaches a top-level window before WM_NCCREATE does, when there is no form
    // to ask yet.
    if (!GetWindowLongPtrW(window, GWLP_USERDATA))
        return DefWindowProcW(window, message, wParam, lParam);
    TForm::Native &form = NativeOf(window);
    switch (message) {
    case WM_COMMAND:
        return OnCommand(form, wParam, lParam);
    case WM_CTLCOLORSTATIC:
        return OnControlColor(form, window, wParam, lParam);
    case WM_LBUTTONDOWN:
        return OnPress(form, window, false);
    case WM_LBUTTONDBLCLK:
        return OnPress(form, window, true);
    case WM_LBUTTONUP:
        return OnRelease(form, window, lParam);
    case WM_CAPTURECHANGED:
        // Another window can take the capture in mid-press; the release that follows must then not
        // count as a click.
        form.Pressed = false;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_TAB)
            form.MoveFocus(!Held(VK_SHIFT));
        return 0;
    case WM_ACTIVATE:
        return OnActivate(form, window, wParam);
    case WM_CLOSE:
        return OnClose(form, window);
    case WM_GETMINMAXINFO:
        return OnMinMaxInfo(*reinterpret_cast<MINMAXINFO *>(lParam));
    case WM_DPICHANGED:
        return OnDpiChanged(form, window, wParam, lParam);
    case WM_NCDESTROY:
        // The last message a window gets. With both links cut, Close and the destructor leave the
        // dead handle alone.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form.Window = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// No exception goes back into Windows' frames: it is shown once the message is over.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return Dispatch(window, message, wParam, lParam);
    } catch (...) {
        Application->HandleException(std::current_exception());
        return 0;
    }
}

constexpr wchar_t FormClass[] = L"Project1Form";

// Once, before the first form.
void RegisterFormClass()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW form = {};
    form.cbSize = sizeof form;
    // A double-click on the bare form comes as one: its second press is no click of its own.
    form.style = CS_DBLCLKS;
    form.lpfnWndProc = FormProc;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, L"MAINICON");
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = FormClass;
    RegisterClassExW(&form);
}

} // namespace

// A radio item answers for its group, so MoveFocus treats focus on any of the items as focus on
// the group. Null means that the window belongs to no control here.
TControl *TForm::Native::ControlOf(HWND window) const
{
    for (TControl *control : Controls) {
        const TControl::Native &native = control->Peer();
        if (native.Window == window ||
            std::find(native.Items.begin(), native.Items.end(), window) != native.Items.end())
            return control;
    }
    return nullptr;
}

void TForm::Native::MoveFocus(bool forward)
{
    const int count = static_cast<int>(TabOrder.size());
    if (count == 0)
        return;
    const TControl *current = ControlOf(GetFocus());
    const auto at = std::find_if(TabOrder.begin(), TabOrder.end(),
                                 [current](const auto &entry) { return entry.second == current; });
    // Where the focus is on nothing in the Tab order, the start is chosen so that the first step
    // lands on an end: forward from count - 1 to 0, backward from 0 to count - 1.
    const int from = at != TabOrder.end() ? static_cast<int>(at - TabOrder.begin())
                     : forward            ? count - 1
                                          : 0;
    // The last step comes back to the start, so a sole candidate keeps the focus, and where none
    // qualifies the focus stays put.
    for (int step = 1; step <= count; ++step) {
        // C++ keeps the sign in %, hence the second round: from 0 back one with count 5, -1 % 5 is
        // -1, and (-1 + 5) % 5 is 4.
        const int index = ((from + (forward ? step : -step)) % count + count) % count;
        const TControl::Native &next = TabOrder[static_cast<size_t>(index)].second->Peer();
        if (TakesFocus(next)) {
            SetFocus(FocusWindow(next));
            return;
        }
    }
}

// The last made first: the system puts a control it makes below those made before, and each lies
// above those the definition lists before it. Where the system stacks otherwise, they are put in
// order.
void TForm::Native::MakeControls()
{
    if (ControlsMade)
        return;
    ControlsMade = true;
    for (auto control = Controls.rbegin(); control != Controls.rend(); ++control)
        (*control)->Peer().MakeWindow();
    if (!Controls.empty() && GetWindow(Window, GW_CHILD) != Controls.back()->Peer().Window) {
        for (TControl *control : Controls) {
            SetWindowPos(control->Peer().Window, HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    LayOut(Dpi);
}

void TForm::Native::SurfacePress()
{
    SurfacePressed = true;
    // Time and place are those of the message in hand. GetMessagePos gives screen coordinates,
    // which lets OnPress compare a press on a label with one on the form.
    SurfacePressTime = static_cast<DWORD>(GetMessageTime());
    const DWORD at = GetMessagePos();
    SurfacePressAt = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
}

// As the definition's own platform scales a form: the window font from the definition's density
// to the monitor's, then every control's edges, and a font of a control's own, by how much higher
// a line of the window font turned out than designed. A font of a control's own that keeps the
// window font's height keeps it as the window font was scaled.
void TForm::Native::LayOut(int dpi)
{
    Dpi = dpi;
    const int designedHeight = Properties.Font.Height != 0 ? Properties.Font.Height : -11;
    const int windowHeight = MulDiv(designedHeight, dpi, Properties.PixelsPerInch);
    WindowFont.Reset(MadeFont(Properties.Font, windowHeight));
    const int measured = LineHeight(WindowFont.Get());
    const int designed = Properties.TextHeight;
    for (TControl *control : Controls) {
        TControl::Native &native = control->Peer();
        const TBounds &bounds = native.Designed;
        const int left = MulDiv(bounds.Left, measured, designed);
        const int top = MulDiv(bounds.Top, measured, designed);
        const int right = MulDiv(bounds.Left + bounds.Width, measured, designed);
        const int bottom = MulDiv(bounds.Top + bounds.Height, measured, designed);
        SetWindowPos(native.Window, nullptr, left, top, right - left, bottom - top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = WindowFont.Get();
        const TFontDefinition &own = native.FontDefinition;
        if (*own.Name || own.Height != 0 || own.Italic || own.Bold) {
            TFontDefinition named = own;
            if (!*named.Name)
                named.Name = Properties.Font.Name;
            const int height =
                own.Height != 0 ? MulDiv(own.Height, measured, designed) : windowHeight;
            native.OwnFont.Reset(MadeFont(named, height));
            font = native.OwnFont.Get();
        }
        SendMessageW(native.Window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        for (HWND item : native.Items)
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // Below the caption, in a line of the group's own font where it has one.
        if (native.Kind == TControlClass::RadioGroup)
            native.ArrangeItems(LineHeight(font));
        else if (native.Kind == TControlClass::Label)
            native.FitLabel();
    }
}

// Native only binds the reference here; it uses nothing of the form while that is still being
// built.
TForm::TForm() : m_native(new Native(*this)) {}

TForm::~TForm()
{
    // Controls go first, while the window and m_native exist. DestroyWindow sends messages that
    // Dispatch answers through m_native, so the delete comes last.
    m_controls.clear();
    if (m_native->Window)
        DestroyWindow(m_native->Window);
    delete m_native;
}

TWindowState TForm::WindowState() const
{
    const HWND window = m_native->Window;
    // A visible window is asked directly, as the user may have maximized or minimized it without
    // State being told.
    if (!window || !IsWindowVisible(window))
        return m_native->State;
    return IsZoomed(window) ? wsMaximized : IsIconic(window) ? wsMinimized : wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    m_native->State = state;
    const HWND window = m_native->Window;
    // ShowWindow would reveal a hidden window, so there the state is only stored.
    if (window && IsWindowVisible(window))
        ShowWindow(window, state == wsMaximized   ? SW_MAXIMIZE
                           : state == wsMinimized ? SW_MINIMIZE
                                                  : SW_RESTORE);
}

// Takes the same path as the caption's close button; SendMessageW returns once OnClose is done.
void TForm::Close()
{
    if (m_native->Window)
        SendMessageW(m_native->Window, WM_CLOSE, 0, 0);
}

// The window is made hidden, at its designed outer bounds, which take in its invisible resize
// borders as Windows counts them; placed for its monitor's density once it is loaded.
void TForm::SetUp(const TFormProperties &properties)
{
    RegisterFormClass();
    m_native->Properties = properties;
    const TBounds &bounds = properties.Bounds;
    m_native->Window = CreateWindowExW(0, FormClass, Wide(properties.Caption).c_str(),
                                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, bounds.Left,
                                       bounds.Top, bounds.Width, bounds.Height, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), m_native);
    if (!m_native->Window)
        throw std::runtime_error("the window could not be made");
}

void TForm::Define(TControl &control, const TControlProperties &properties)
{
    TControl::Native &native = control.Peer();
    native.Designed = properties.Bounds;
    native.FontDefinition = properties.Font;
    // A negative TabOrder leaves the control out of Tab's round. The list holds a plain pointer,
    // so the control must stay where it is in memory.
    if (properties.TabOrder >= 0)
        m_native->TabOrder.emplace_back(properties.TabOrder, &control);
}

void TForm::Loaded()
{
    std::stable_sort(m_native->TabOrder.begin(), m_native->TabOrder.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const HWND window = m_native->Window;
    const int dpi = static_cast<int>(GetDpiForWindow(window));
    const RECT bounds =
        Scaled(m_native->Properties.Bounds, dpi, m_native->Properties.PixelsPerInch);
    SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    m_native->Dpi = dpi;
}
