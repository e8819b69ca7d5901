#include "StandInFonts.h"

#include <QDir>
#include <QFontDatabase>

// A browser offers the program no fonts of its own: the game carries the free stand-ins in its
// resources.
void StandInFonts::Install()
{
    const QDir carried(QStringLiteral(":/fonts"));
    for (const QString &name : carried.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(carried.filePath(name));
    InsertFreeStandIns();
}

QFont StandInFonts::Resolved(QFont font)
{
    return font;
}
