#include "StandInFonts.h"

#include <QStringList>

// Desktops without the Windows fonts: a plain sans whose 11-pixel text is 13 pixels high, and a
// casual hand for the display face, from the free fonts such desktops carry.
void StandInFonts::Install()
{
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Kristen ITC"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
}

QFont StandInFonts::Resolved(QFont font)
{
    return font;
}
