#pragma once

#include "Text.h"

// Every click the game counts, as a double holding whole numbers.
extern double ClickCount;

void CountClick();
String GreetingText();
// The farewell head, the count as text and the farewell tail, read at the moment of the call.
String FarewellText();
