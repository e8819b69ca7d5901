#pragma once

#include <QFont>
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

// Gives widget the font to draw with, where the one it names has a stand-in.
inline void Apply(QWidget &widget)
{
    const QFont resolved = Resolved(widget.font());
    if (resolved != widget.font())
        widget.setFont(resolved);
}

} // namespace StandInFonts
