#include "Application.h"

#include "Native.h"
#include "Utf16.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

namespace {

TApplication g_application;

// Posted to the layer's hidden window: show the errors that handlers left.
constexpr UINT ShowErrorsMessage = WM_APP + 1;
constexpr wchar_t LaterClass[] = L"Project1Later";

} // namespace

TApplication *const Application = &g_application;

// The hidden window errors are shown from, once the message that raised them is over: in
// whatever loop runs then, the main one or a box's.
struct TApplication::Toolkit
{
    explicit Toolkit(TApplication &application)
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        // Set field by field, as the form's class is: GCC 14 (Debian 13's MinGW) counts the
        // fields a designated initializer leaves out as missing.
        WNDCLASSEXW later = {};
        later.cbSize = sizeof later;
        later.lpfnWndProc = LaterProc;
        later.hInstance = instance;
        later.lpszClassName = LaterClass;
        RegisterClassExW(&later);
        Later = CreateWindowExW(0, LaterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                &application);
    }

    static LRESULT CALLBACK LaterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        if (message == ShowErrorsMessage) {
            if (auto *application =
                    reinterpret_cast<TApplication *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                application->ShowPendingErrors();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND Later = nullptr;
};

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(int, char *[])
{
    m_terminated = false;
    // The system's visual styles for the controls, which the manifest asks for.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (!m_toolkit)
        m_toolkit = std::make_unique<Toolkit>(*this);
}

int TApplication::Run()
{
    int exitCode = 0;
    if (m_mainForm && !m_terminated) {
        TForm::Native &main = m_mainForm->Peer();
        main.MakeControls();
        ShowWindow(main.Window, main.State == wsMaximized   ? SW_SHOWMAXIMIZED
                                : main.State == wsMinimized ? SW_SHOWMINIMIZED
                                                            : SW_SHOWNORMAL);
        SetForegroundWindow(main.Window);
        m_running = true;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        exitCode = static_cast<int>(message.wParam);
        m_running = false;
    }
    m_mainForm = nullptr;
    m_forms.clear();
    m_terminated = false;
    return exitCode;
}

void TApplication::Terminate()
{
    m_terminated = true;
    if (m_running)
        PostQuitMessage(0);
}

// The last resort when even the error box fails: where a debugger or a log viewer reads it.
void TApplication::ReportUnshown(const String &text) noexcept
{
    try {
        OutputDebugStringW(Wide(text + "\n").c_str());
    } catch (...) {
        OutputDebugStringW(L"Project1: an error could not be shown\n");
    }
}

// The executable's name without its folder, cut at its first dot, lower case but the first
// letter.
String TApplication::Title() const
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring title(path, length);
    title.erase(0, title.find_last_of(L"\\/") + 1);
    title.erase(std::min(title.find(L'.'), title.size()));
    for (size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<wchar_t>(std::towlower(title[i]));
    return Utf8(title);
}

// Once the failed message is over: posted, so that it comes after it in whatever loop runs.
void TApplication::ShowErrorsLater()
{
    PostMessageW(m_toolkit ? m_toolkit->Later : nullptr, ShowErrorsMessage, 0, 0);
}
