#include "Application.h"
#include "Guarded.h"
#include "Native.h"
#include "RadioItems.h"
#include "Utf16.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace {

// A control of owner's, whose window is made with the form's.
void AttachControl(TControl::Native &native, TForm &owner)
{
    native.Owner = &owner;
    owner.Peer().Controls.push_back(&native.Control);
}

bool Held(int key)
{
    return GetKeyState(key) < 0;
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                             DWORD_PTR data);

// Up and Left, Down and Right move through a group's items, choosing the one they reach.
void MoveAmongItems(const TControl::Native &group, HWND from, bool forward)
{
    const auto at = std::find(group.Items.begin(), group.Items.end(), from);
    if (at == group.Items.end())
        return;
    const auto count = static_cast<std::ptrdiff_t>(group.Items.size());
    const std::ptrdiff_t index = ((at - group.Items.begin()) + (forward ? 1 : -1) + count) % count;
    const HWND to = group.Items[static_cast<size_t>(index)];
    SetFocus(to);
    for (HWND item : group.Items)
        SendMessageW(item, BM_SETCHECK, item == to ? BST_CHECKED : BST_UNCHECKED, 0);
}

LRESULT OnKey(TControl::Native &native, HWND window, WPARAM key)
{
    switch (key) {
    case VK_TAB:
        native.Owner->Peer().MoveFocus(!Held(VK_SHIFT));
        return 0;
    case VK_RETURN:
        // Enter, keypad Enter too; with Alt it comes as a system key and never gets here.
        if (native.Kind == TControlClass::Button && !Held(VK_SHIFT) && !Held(VK_CONTROL))
            Guarded(native.Control.OnClick);
        return 0;
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
        if (native.Kind == TControlClass::RadioGroup)
            MoveAmongItems(native, window, key == VK_DOWN || key == VK_RIGHT);
        return 0;
    }
    return -1;
}

// A group's frame, caption and the room between its items: the system's group box lets the
// mouse through to what lies beneath; here it takes it, and does nothing with it.
bool TakenByGroup(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    }
    return false;
}

LRESULT Dispatch(TControl::Native &native, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool group = native.Kind == TControlClass::RadioGroup && window == native.Window;
    switch (message) {
    case WM_NCHITTEST:
        // A label is painted on the form's own surface, which takes the mouse; so does a group.
        if (native.Kind == TControlClass::Label || group)
            return HTCLIENT;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (native.Kind == TControlClass::Label) {
            native.Owner->Peer().SurfacePress();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // The system's group box leaves its inside to its parent, which clips its children.
        if (group) {
            RECT inside;
            GetClientRect(window, &inside);
            FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The items are drawn as the form draws its controls.
        if (group)
            return SendMessageW(GetParent(window), message, wParam, lParam);
        break;
    case WM_KEYDOWN:
        if (const LRESULT handled = OnKey(native, window, wParam); handled != -1)
            return handled;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, ControlProc, 0);
        break;
    }
    if (group && TakenByGroup(message))
        return 0;
    return DefSubclassProc(window, message, wParam, lParam);
}

void MakeItems(TControl::Native &group)
{
    for (HWND item : group.Items)
        DestroyWindow(item);
    group.Items.clear();
    const auto font = static_cast<WPARAM>(SendMessageW(group.Window, WM_GETFONT, 0, 0));
    for (size_t i = 0; i < group.ItemTexts.size(); ++i) {
        // The first item starts the group of items the system checks one of, and takes the
        // focus for it.
        const DWORD first = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
        const HWND item =
            CreateWindowExW(0, L"BUTTON", Wide(group.ItemTexts[i]).c_str(),
                            WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | first, 0, 0, 0, 0,
                            group.Window, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!item)
            throw std::runtime_error("a radio item could not be made");
        SetWindowSubclass(item, ControlProc, 0, reinterpret_cast<DWORD_PTR>(&group));
        if (static_cast<int>(i) == group.ItemIndex)
            SendMessageW(item, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(item, WM_SETFONT, font, FALSE);
        group.Items.push_back(item);
    }
    if (font)
        group.ArrangeItems(LineHeight(reinterpret_cast<HFONT>(font)));
}

void SetText(TControl::Native &native, const String &caption)
{
    native.Caption = caption;
    if (!native.Window)
        return;
    SetWindowTextW(native.Window, Wide(caption).c_str());
    if (native.Kind == TControlClass::Label && SendMessageW(native.Window, WM_GETFONT, 0, 0))
        native.FitLabel();
}

// No exception goes back into Windows' frames: it is shown once the message is over.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR data)
{
    try {
        return Dispatch(*reinterpret_cast<TControl::Native *>(data), window, message, wParam,
                        lParam);
    } catch (...) {
        Application->HandleException(std::current_exception());
        return 0;
    }
}

// The system's class and the styles of its own a control's window is made with.
struct WindowKind
{
    const wchar_t *Class;
    DWORD Style;
};

WindowKind KindOf(TControlClass kind)
{
    switch (kind) {
    case TControlClass::Label:
        return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX};
    case TControlClass::Button:
        return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON};
    case TControlClass::RadioGroup:
        return {L"BUTTON", WS_CLIPCHILDREN | BS_GROUPBOX};
    }
    throw std::invalid_argument("unknown control class");
}

} // namespace

void TControl::Native::MakeWindow()
{
    const WindowKind kind = KindOf(Kind);
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (Shown ? WS_VISIBLE : 0) | kind.Style;
    const HWND window =
        CreateWindowExW(0, kind.Class, Wide(Caption).c_str(), style, 0, 0, 0, 0,
                        Owner->Peer().Window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw std::runtime_error("a control could not be made");
    SetWindowSubclass(window, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
    Window = window;
    if (Kind == TControlClass::RadioGroup)
        MakeItems(*this);
}

void TControl::Native::ArrangeItems(int textHeight)
{
    RECT bounds;
    GetClientRect(Window, &bounds);
    const std::vector<TBounds> places =
        RadioItemBounds(bounds.right, bounds.bottom, static_cast<int>(Items.size()), textHeight);
    for (size_t i = 0; i < places.size(); ++i) {
        const TBounds &place = places[i];
        SetWindowPos(Items[i], nullptr, place.Left, place.Top, place.Width, place.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// As big as its caption in its font.
void TControl::Native::FitLabel()
{
    const int length = GetWindowTextLengthW(Window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(Window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    const HDC dc = GetDC(Window);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)));
    RECT size = {};
    DrawTextW(dc, text.c_str(), length, &size, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(Window, dc);
    SetWindowPos(Window, nullptr, 0, 0, size.right, size.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TControl::~TControl()
{
    if (m_native) {
        if (m_native->Window)
            DestroyWindow(m_native->Window);
        delete m_native;
    }
}

bool TControl::Visible() const
{
    return m_native->Shown;
}

// A control that hides while it holds the focus hands it to its form, not to the next control.
void TControl::SetVisible(bool visible)
{
    m_native->Shown = visible;
    const HWND window = m_native->Window;
    if (!window)
        return;
    if (!visible) {
        TForm::Native &form = m_native->Owner->Peer();
        const HWND focus = GetFocus();
        if (focus && (focus == window || IsChild(window, focus)))
            SetFocus(form.Window);
        if (form.Focus && (form.Focus == window || IsChild(window, form.Focus)))
            form.Focus = form.Window;
    }
    ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

TLabel::TLabel(TForm &owner)
{
    m_native = new Native(*this, TControlClass::Label);
    AttachControl(*m_native, owner);
}

void TLabel::SetCaption(const String &caption)
{
    SetText(*m_native, caption);
}

TButton::TButton(TForm &owner)
{
    m_native = new Native(*this, TControlClass::Button);
    AttachControl(*m_native, owner);
}

void TButton::SetCaption(const String &caption)
{
    SetText(*m_native, caption);
}

TRadioGroup::TRadioGroup(TForm &owner)
{
    m_native = new Native(*this, TControlClass::RadioGroup);
    AttachControl(*m_native, owner);
}

void TRadioGroup::SetCaption(const String &caption)
{
    SetText(*m_native, caption);
}

std::vector<String> TRadioGroup::Items() const
{
    return m_native->ItemTexts;
}

void TRadioGroup::SetItems(const std::vector<String> &items)
{
    m_native->ItemTexts = items;
    m_native->ItemIndex = -1;
    if (m_native->Window)
        MakeItems(*m_native);
}

int TRadioGroup::ItemIndex() const
{
    if (!m_native->Window)
        return m_native->ItemIndex;
    const auto &items = m_native->Items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (SendMessageW(items[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return static_cast<int>(i);
    }
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    m_native->ItemIndex = index;
    const auto &items = m_native->Items;
    for (size_t i = 0; i < items.size(); ++i) {
        SendMessageW(items[i], BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}
