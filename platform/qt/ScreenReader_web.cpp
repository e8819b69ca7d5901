#include "ScreenReader.h"

#include <emscripten.h>

// The page speaks what it is told through a polite live region of its own.
void ScreenReader::BoxShown(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // clang-format off
    EM_ASM({
        if (Module.boxShown)
            Module.boxShown(UTF8ToString($0));
    }, utf8.constData());
    // clang-format on
}

void ScreenReader::BoxClosed()
{
    // clang-format off
    EM_ASM({
        if (Module.boxClosed)
            Module.boxClosed();
    });
    // clang-format on
}
