#include "Message.h"

#include "Application.h"
#include "Native.h"
#include "Utf16.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Sizes at the designed density (DesignedPixelsPerInch).
constexpr int Margin = 12;
constexpr int IconSide = 32;
constexpr SIZE OkSize = {75, 23};

enum class Kind
{
    Message,
    Error
};

struct Box
{
    std::wstring Text;
    Kind Type;
    Font TextFont;
    HICON Icon = nullptr;
    // The outer size it was laid out at, once it is: nothing else resizes it (see HandleBox).
    SIZE Laid = {};
};

HWND Child(HWND dialog, const wchar_t *windowClass, const wchar_t *text, DWORD style, RECT at,
           int id, HFONT font)
{
    // For a child window the menu parameter carries its identifier; the icon and the text pass -1,
    // as nothing looks them up.
    const HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, at.left,
                                       at.top, at.right - at.left, at.bottom - at.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// The text in the message font, wrapped at half the width of the monitor's work area, beside the
// icon if any, above OK; centred on the monitor.
void LayOut(HWND dialog, Box &box)
{
    const int dpi = static_cast<int>(GetDpiForWindow(dialog));
    const auto scaled = [dpi](int designed) {
        return MulDiv(designed, dpi, DesignedPixelsPerInch);
    };
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                               static_cast<UINT>(dpi));
    box.TextFont.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
    const HFONT font = box.TextFont.Get();

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    const HWND owner = GetWindow(dialog, GW_OWNER);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT &work = monitor.rcWork;

    const int margin = scaled(Margin);
    const int icon = box.Type == Kind::Error ? scaled(IconSide) : 0;
    const int beside = icon ? icon + margin : 0;
    const int widest = (work.right - work.left) / 2 - 2 * margin - beside;
    RECT text = {0, 0, std::max(widest, 1), 0};
    const HDC dc = GetDC(dialog);
    const HGDIOBJ previous = SelectObject(dc, font);
    DrawTextW(dc, box.Text.c_str(), static_cast<int>(box.Text.size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);

    const SIZE ok = {scaled(OkSize.cx), scaled(OkSize.cy)};
    const int row = std::max<int>(text.bottom, icon);
    const int width = std::max<int>(beside + text.right, ok.cx) + 2 * margin;
    const int height = margin + row + margin + ok.cy + margin;

    if (icon) {
        // The system's own, shared: never freed.
        box.Icon =
            static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, icon, icon, LR_SHARED));
        const HWND picture = Child(dialog, L"STATIC", nullptr, SS_ICON | SS_CENTERIMAGE,
                                   {margin, margin, margin + icon, margin + icon}, -1, font);
        SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(box.Icon), 0);
    }
    const int textTop = margin + (row - text.bottom) / 2;
    Child(dialog, L"STATIC", box.Text.c_str(), SS_LEFT | SS_NOPREFIX,
          {margin + beside, textTop, margin + beside + text.right, textTop + text.bottom}, -1,
          font);
    const int okLeft = (width - ok.cx) / 2;
    const int okTop = margin + row + margin;
    const HWND button = Child(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
                              {okLeft, okTop, okLeft + ok.cx, okTop + ok.cy}, IDOK, font);

    RECT outer;
    RECT client;
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &client);
    const int outerWidth = width + (outer.right - outer.left) - client.right;
    const int outerHeight = height + (outer.bottom - outer.top) - client.bottom;
    box.Laid = {outerWidth, outerHeight};
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - outerWidth) / 2,
                 work.top + (work.bottom - work.top - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
    SetFocus(button);
}

INT_PTR HandleBox(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, Wide(Application->Title()).c_str());
        LayOut(dialog, *reinterpret_cast<Box *>(lParam));
        // The focus is on OK already.
        return FALSE;
    case WM_WINDOWPOSCHANGING:
        // The frame is fixed: the box is as large as its text makes it, whoever asks otherwise.
        // Under Wine a window manager that runs late hands the box back the sizes it had while
        // it was being made (none at first), and its frame, fixed at the size given, keeps it
        // there: a caption with no text and no OK.
        if (const auto *box = reinterpret_cast<const Box *>(GetWindowLongPtrW(dialog, DWLP_USER));
            box && box->Laid.cx > 0) {
            auto &position = *reinterpret_cast<WINDOWPOS *>(lParam);
            if (!(position.flags & SWP_NOSIZE)) {
                position.cx = box->Laid.cx;
                position.cy = box->Laid.cy;
            }
        }
        return FALSE;
    case WM_DPICHANGED:
        // Made again for the new monitor's density.
        while (const HWND child = GetWindow(dialog, GW_CHILD))
            DestroyWindow(child);
        LayOut(dialog, *reinterpret_cast<Box *>(GetWindowLongPtrW(dialog, DWLP_USER)));
        return TRUE;
    case WM_COMMAND:
        // OK, Enter and Escape, and the close button, which the dialog tells as Escape.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return HandleBox(dialog, message, wParam, lParam);
    } catch (...) {
        // The exception stops here, short of the system's frames; IDABORT tells Show, which throws
        // one of its own once the dialog has ended.
        EndDialog(dialog, IDABORT);
        return TRUE;
    }
}

// A dialog of the system's own, made from a template in memory: a fixed frame with a caption
// and a close button, no icon there, and no controls until it lays itself out.
struct alignas(DWORD) Template
{
    DLGTEMPLATE Dialog;
    // These three words must follow the header directly. As zeros they mean no menu, the standard
    // dialog class and an empty title, which WM_INITDIALOG replaces.
    WORD Menu;
    WORD WindowClass;
    WORD Title;
};

void Show(const String &text, Kind kind)
{
    Box box{Wide(text), kind, {}, nullptr};
    Template dialog = {};
    dialog.Dialog.style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFOREGROUND;
    // The window the box is modal to: the active one, or the main form where none is.
    HWND owner = GetActiveWindow();
    if (!owner && Application->MainForm()) {
        const HWND main = Application->MainForm()->Peer().Window;
        // A hidden main form is passed over, and the box then has no owner.
        if (main && IsWindowVisible(main))
            owner = main;
    }
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialog.Dialog, owner,
                                                   BoxProc, reinterpret_cast<LPARAM>(&box));
    // Catches both a dialog that could not be created, for which the call returns -1 or 0, and the
    // IDABORT of BoxProc.
    if (result != IDOK)
        throw std::runtime_error("the message box could not be shown");
}

} // namespace

void ShowMessage(const String &text)
{
    Show(text, Kind::Message);
}

void ShowErrorMessage(const String &text)
{
    Show(text, Kind::Error);
}
