#pragma once

#include "FormDefinition.h"

#include <vector>

// Where a radio group of width by height pixels puts its count items, top to bottom, in the
// group's own coordinates: one column below the caption, whose line is textHeight high. Every
// implementation lays its items out by this one rule.
std::vector<TBounds> RadioItemBounds(int width, int height, int count, int textHeight);
