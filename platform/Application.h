#pragma once

#include "Form.h"
#include "Text.h"

#include <exception>
#include <memory>
#include <new>
#include <vector>

class TApplication
{
public:
    TApplication();
    ~TApplication();

    // The program takes no arguments: only the name it was started under reaches the toolkit.
    void Initialize(int argc, char *argv[]);

    // Points form at the new window before it is constructed, so that code run while it is
    // built can reach it; loads the definition DefinitionOf(form) gives, and fires OnCreate once
    // it is all loaded. The first form created becomes the main form.
    template <class T> void CreateForm(T *&form)
    {
        void *memory = ::operator new(sizeof(T));
        form = static_cast<T *>(memory);
        try {
            new (memory) T();
        } catch (...) {
            form = nullptr;
            ::operator delete(memory);
            throw;
        }
        std::unique_ptr<TForm> owned(form);
        try {
            form->Load(*form, DefinitionOf(static_cast<const T *>(form)));
        } catch (...) {
            form = nullptr;
            throw;
        }
        Adopt(std::move(owned));
    }

    // Shows the main form in its recorded state and dispatches events until it closes.
    int Run();
    void Terminate();

    String Title() const;
    TForm *MainForm() const { return m_mainForm; }

    // An exception that escaped a handler: shown in the error box once the handler's event is
    // over, and the loop goes on. Never throws.
    void HandleException(std::exception_ptr error) noexcept;

private:
    void Adopt(std::unique_ptr<TForm> form);
    // Each implementation shows the pending errors when its toolkit can: after the failed event.
    void ShowErrorsLater();
    void ShowPendingErrors() noexcept;
    static String ErrorText(std::exception_ptr error);
    // The last resort when even the error box fails.
    static void ReportUnshown(const String &text) noexcept;

    // The toolkit's own application object, where the layer made it.
    struct Toolkit;
    std::unique_ptr<Toolkit> m_toolkit;
    std::vector<std::unique_ptr<TForm>> m_forms;
    TForm *m_mainForm = nullptr;
    bool m_running = false;
    bool m_terminated = false;
    std::vector<String> m_pendingErrors;
    bool m_showingError = false;
    int m_argc = 1;
    char *m_argv[2] = {};
};

extern TApplication *const Application;
