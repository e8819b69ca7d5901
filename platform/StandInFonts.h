#pragma once

#include <QFont>

// The fonts a form definition asks for by name ("MS Sans Serif", "Kristen ITC") are those of the
// desktop the game was made for. Which installed fonts stand in where they are missing, or where
// the toolkit cannot draw them as designed, depends on the platform: one file for each, chosen
// by the build.
namespace StandInFonts {

// Tells the toolkit the stand-ins for fonts that are not installed.
void Install();

// The font to draw with where a definition names font.
QFont Resolved(QFont font);

} // namespace StandInFonts
