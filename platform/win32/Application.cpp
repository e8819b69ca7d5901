#include "Application.h"

#include "Native.h"

#include <commctrl.h>

#include <cwctype>
#include <functional>

namespace {

TApplication g_application;

// Posted to the layer's hidden window: show the errors that handlers left.
constexpr UINT ShowErrorsMessage = WM_APP + 1;
std::function<void()> g_showErrors;
HWND g_later = nullptr;

} // namespace

TApplication *const Application = &g_application;

struct TApplication::Toolkit
{
};

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

// The hidden window's: errors are shown from here, in whatever loop runs then, the main one or
// a box's.
LRESULT CALLBACK LaterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == ShowErrorsMessage) {
        if (g_showErrors)
            g_showErrors();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void WindowClasses::Register()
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
    form.lpszClassName = Form;
    RegisterClassExW(&form);

    WNDCLASSEXW later = {};
    later.cbSize = sizeof later;
    later.lpfnWndProc = LaterProc;
    later.hInstance = instance;
    later.lpszClassName = Later;
    RegisterClassExW(&later);
}

void TApplication::Initialize(int, char *[])
{
    m_terminated = false;
    // The system's visual styles for the controls, which the manifest asks for.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WindowClasses::Register();
    if (!g_later) {
        g_later = CreateWindowExW(0, WindowClasses::Later, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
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
    g_showErrors = [this] { ShowPendingErrors(); };
    PostMessageW(g_later, ShowErrorsMessage, 0, 0);
}

std::wstring Wide(const String &text)
{
    const std::string &utf8 = text.Utf8();
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

String Utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}
