#include "StandInFonts.h"

#include <QDir>
#include <QFontDatabase>

// A browser offers the program no fonts at all: the game carries its stand-ins in its resources,
// the plain face the desktops stand in with and the casual hand, and they are all there is.
void StandInFonts::Install()
{
    const QDir carried(QStringLiteral(":/fonts"));
    for (const QString &name : carried.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(carried.filePath(name));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QStringLiteral("DejaVu Sans Condensed"));
    QFont::insertSubstitution(QStringLiteral("Kristen ITC"), QStringLiteral("Comic Neue"));
}

QFont StandInFonts::Resolved(QFont font)
{
    return font;
}
