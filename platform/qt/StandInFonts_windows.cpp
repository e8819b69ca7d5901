#include "StandInFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <initializer_list>

namespace {

// The first candidate that is installed, else the family asked for, which the toolkit then
// replaces by its own fallback. Only installed families are asked for: a missing one, or one
// that cannot be drawn at the size asked, has Qt read every installed font to look for it
// (a third of a second under Wine), while the list of names is read anyway.
QString Installed(const QString &asked, std::initializer_list<QString> candidates)
{
    for (const QString &family : candidates) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return asked;
}

} // namespace

// Nothing to tell: Resolved asks for installed families only.
void StandInFonts::Install() {}

// "MS Sans Serif" is a bitmap face, whose sizes Qt takes for character heights when they are cell
// heights: 11-pixel characters come out as the next size up, 16-pixel lines where 13 were
// designed. Its outline successor, which Windows' own substitutes give dialogs, draws it as
// designed; Tahoma where that is missing (Wine).
// "Kristen ITC" comes with some Office versions only; where it is missing, the casual face every
// Windows has.
QFont StandInFonts::Resolved(QFont font)
{
    const QString asked = font.families().value(0);
    if (asked == QLatin1String("MS Sans Serif")) {
        font.setFamily(
            Installed(asked, {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma")}));
    } else if (asked == QLatin1String("Kristen ITC")) {
        font.setFamily(Installed(asked, {asked, QStringLiteral("Comic Sans MS")}));
    }
    return font;
}
