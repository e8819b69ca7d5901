#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

// The fonts a form definition asks for by name ("MS Sans Serif", "Kristen ITC") are those of the
// desktop the game was made for. Which installed fonts stand in where they are missing, or where
// the toolkit cannot draw them as designed, depends on the platform: one file for each, chosen
// by the build.
namespace StandInFonts {

// Tells the toolkit the stand-ins for fonts that are not installed.
void Install();

// The font to draw with where a definition names font.
QFont Resolved(QFont font);

// The free stand-ins, best first, for the desktops that lack the Windows fonts: a plain sans
// whose 11-pixel text is 13 pixels high, and a casual hand for the display face.
inline void InsertFreeStandIns()
{
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Kristen ITC"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
}

// Gives widget the font to draw with, where the one it names has a stand-in.
inline void Apply(QWidget &widget)
{
    const QFont resolved = Resolved(widget.font());
    if (resolved != widget.font())
        widget.setFont(resolved);
}

} // namespace StandInFonts
