#include "StandInFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>

// Desktops without the Windows fonts: a plain sans whose 11-pixel text is 13 pixels high, and a
// casual hand for the display face, from the free fonts such desktops carry. Where the platform
// offers no fonts of its own (a browser), the build carries these stand-ins in its resources.
void StandInFonts::Install()
{
    const QDir carried(QStringLiteral(":/fonts"));
    for (const QString &name : carried.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(carried.filePath(name));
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
