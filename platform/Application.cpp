#include "Application.h"

#include "Message.h"

#include <utility>

namespace {

// What the error box says of an exception that is not a standard one and so carries no message.
const char UnknownErrorText[] = "Nastala neznámá chyba.";

} // namespace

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
