#include "Application.h"

#include "Guarded.h"
#include "Message.h"

#include <utility>

namespace {

// What the error box says of an exception that is not a standard one and so carries no message.
const char UnknownErrorText[] = "Nastala neznámá chyba.";

} // namespace

bool Guarded(const TNotifyEvent &event) noexcept
{
    std::exception_ptr error;
    try {
        if (event)
            event();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        Application->HandleException(error);
    return !error;
}

// No loop runs yet while forms are made, to show an error of OnCreate later: it is shown before
// the next form is made.
void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    TForm *created = form.get();
    m_forms.push_back(std::move(form));
    created->Loaded();
    if (!Guarded(created->OnCreate))
        ShowPendingErrors();
    if (!m_mainForm)
        m_mainForm = created;
}

String TApplication::ErrorText(std::exception_ptr error)
{
    if (!error)
        return UnknownErrorText;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        return exception.what();
    } catch (...) {
        return UnknownErrorText;
    }
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    try {
        String text = ErrorText(error);
        // A failure of the error box itself, or while it is open, is not shown in another one.
        if (m_showingError) {
            ReportUnshown(text);
            return;
        }
        m_pendingErrors.push_back(std::move(text));
        if (m_pendingErrors.size() == 1)
            ShowErrorsLater();
    } catch (...) {
        ReportUnshown(ErrorText(nullptr));
    }
}

void TApplication::ShowPendingErrors() noexcept
{
    if (m_showingError)
        return;
    m_showingError = true;
    while (!m_pendingErrors.empty()) {
        const String text = std::move(m_pendingErrors.front());
        m_pendingErrors.erase(m_pendingErrors.begin());
        try {
            ShowErrorMessage(text);
        } catch (...) {
            ReportUnshown(text);
        }
    }
    m_showingError = false;
}
