// Tells what a screen reader reads of a top-level window through Windows' own accessibility API,
// MSAA: the window found by its exact title, its client object (AccessibleObjectFromWindow with
// OBJID_CLIENT), and every object below it, depth first, in the order the API gives them. One
// line an object, tab-separated, in UTF-8:
//   depth  class  style  state  name
// with the window's class and style behind the object (the roles a screen reader would announce
// follow from them where the API gives every object the same role), its MSAA state in hex, and
// its MSAA name. A last line "focus" gives the number of the object (its line, from 0) that has
// the keyboard focus, -1 if none.
#include "VisibleWindow.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Defined here: the one in MinGW's import library resolves to a stub that Wine does not know.
const IID AccessibleInterface = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string Utf8(const wchar_t *text, int length = -1)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    if (length < 0 && !utf8.empty())
        utf8.pop_back();
    return utf8;
}

std::string NameOf(IAccessible *object)
{
    VARIANT self = {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (FAILED(object->get_accName(self, &name)) || !name)
        return "";
    std::string text = Utf8(name, static_cast<int>(SysStringLen(name)));
    SysFreeString(name);
    // One line an object.
    for (char &c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

long StateOf(IAccessible *object)
{
    VARIANT self = {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT state = {};
    if (FAILED(object->get_accState(self, &state)) || state.vt != VT_I4)
        return -1;
    return state.lVal;
}

void Print(IAccessible *object, int depth, HWND focus, int &line, int &focused)
{
    HWND window = nullptr;
    WindowFromAccessibleObject(object, &window);
    wchar_t windowClass[64] = {};
    GetClassNameW(window, windowClass, 64);
    const std::string name = NameOf(object);
    std::printf("%d\t%s\t%08lx\t%08lx\t%s\n", depth, Utf8(windowClass).c_str(),
                static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                static_cast<unsigned long>(StateOf(object)), name.c_str());
    if (window && window == focus)
        focused = line;
    ++line;

    long count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0)
        return;
    std::vector<VARIANT> children(static_cast<size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got)))
        return;
    for (long i = 0; i < got; ++i) {
        VARIANT &child = children[static_cast<size_t>(i)];
        // A child window comes as its window object, which tells nothing but its window under
        // Wine: what it reads is its client object's.
        IAccessible *accessible = nullptr;
        if (child.vt == VT_DISPATCH && child.pdispVal &&
            SUCCEEDED(child.pdispVal->QueryInterface(AccessibleInterface,
                                                     reinterpret_cast<void **>(&accessible)))) {
            HWND childWindow = nullptr;
            WindowFromAccessibleObject(accessible, &childWindow);
            accessible->Release();
            IAccessible *client = nullptr;
            if (childWindow && SUCCEEDED(AccessibleObjectFromWindow(
                                   childWindow, static_cast<DWORD>(OBJID_CLIENT),
                                   AccessibleInterface, reinterpret_cast<void **>(&client)))) {
                Print(client, depth + 1, focus, line, focused);
                client->Release();
            }
        }
        VariantClear(&child);
    }
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: AccessibilityProbe TITLE\n");
        return 2;
    }
    const HWND found = VisibleWindow(argv[1]);
    if (!found) {
        std::fprintf(stderr, "no visible window titled %ls\n", argv[1]);
        return 1;
    }
    CoInitialize(nullptr);
    IAccessible *client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(found, static_cast<DWORD>(OBJID_CLIENT),
                                          AccessibleInterface,
                                          reinterpret_cast<void **>(&client))) ||
        !client) {
        std::fprintf(stderr, "no accessible client object\n");
        return 1;
    }
    // The keyboard focus of the window's thread, which another process can read while the
    // window is active.
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(found, nullptr), &thread);
    int line = 0;
    int focused = -1;
    Print(client, 0, thread.hwndFocus, line, focused);
    std::printf("focus\t%d\n", focused);
    client->Release();
    CoUninitialize();
    return 0;
}
