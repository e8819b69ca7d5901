#include "StandInFonts.h"

#include <QStringList>

namespace {
const QString BitmapSansSerif = QStringLiteral("MS Sans Serif");
}

// "Kristen ITC" comes with some Office versions only; where it is missing, the casual face every
// Windows has.
void StandInFonts::Install()
{
    QFont::insertSubstitution(QStringLiteral("Kristen ITC"), QStringLiteral("Comic Sans MS"));
}

// "MS Sans Serif" is a bitmap face, whose sizes Qt takes for character heights when they are cell
// heights: 11-pixel characters come out as the next size up, 16-pixel lines where 13 were
// designed. Its outline successor, which Windows' own substitutes give dialogs, draws it as
// designed; Tahoma where that is missing (Wine).
QFont StandInFonts::Resolved(QFont font)
{
    if (font.families().value(0) == BitmapSansSerif)
        font.setFamilies(
            {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"), BitmapSansSerif});
    return font;
}
