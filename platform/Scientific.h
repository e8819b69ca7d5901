#pragma once

#include <string>

// magnitude (finite, positive) in scientific notation, "d.ddde+x", with digits digits after the
// point, correctly rounded and whatever the user's locale: the one piece of number formatting
// that each implementation of the layer takes from its toolkit, as each rounds correctly there.
std::string Scientific(double magnitude, int digits);
