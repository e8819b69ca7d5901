#include "Application.h"

#include "Guarded.h"
#include "Native.h"
#include "Page.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

TApplication g_application;

// What the player can act on, by the page's id of it.
struct Listener
{
    TNotifyEvent *Click = nullptr;
    // For a form: what its close button closes.
    TForm *Form = nullptr;
};
std::map<int, Listener> g_listeners;

} // namespace

TApplication *const Application = &g_application;

void Page::Listen(int id, TNotifyEvent *click, TForm *form)
{
    g_listeners[id] = {click, form};
}

void Page::Forget(int id)
{
    g_listeners.erase(id);
}

extern "C" EMSCRIPTEN_KEEPALIVE void project1_click(int id)
{
    const bool closing = id < 0;
    const auto listener = g_listeners.find(closing ? -1 - id : id);
    if (listener == g_listeners.end())
        return;
    if (!closing)
        Guarded(*listener->second.Click);
    else if (TForm *form = listener->second.Form)
        Guarded([form] { form->Close(); });
}

// The page is the toolkit: nothing of its own to keep.
struct TApplication::Toolkit
{
};

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(int, char *[])
{
    m_terminated = false;
}

// The page runs the loop: the main form is shown, and the page hands the game its input until
// the form closes, when the page is told the exit code. Returns at once.
int TApplication::Run()
{
    if (m_mainForm && !m_terminated) {
        m_running = true;
        page_show_form(m_mainForm->Peer().Id);
    }
    return 0;
}

void TApplication::Terminate()
{
    m_terminated = true;
    if (m_running) {
        m_running = false;
        page_end(EXIT_SUCCESS);
    }
}

String TApplication::Title() const
{
    const std::unique_ptr<char, decltype(&std::free)> title(page_title(), &std::free);
    return title.get();
}

void TApplication::ReportUnshown(const String &text) noexcept
{
    emscripten_log(EM_LOG_ERROR, "%s", text.Utf8().c_str());
}

// At once: the page calls the game only once the event is over, and the box suspends the call
// until it is dismissed.
void TApplication::ShowErrorsLater()
{
    ShowPendingErrors();
}
