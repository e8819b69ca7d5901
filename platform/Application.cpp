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
