/*
 * Shows a plain or error box, suspending the caller until dismissed.
 */
#include "Message.h"

#include "Page.h"

void ShowMessage(const String &text)
{
    page_message(text.Utf8().c_str(), false);
}

void ShowErrorMessage(const String &text)
{
    page_message(text.Utf8().c_str(), true);
}
