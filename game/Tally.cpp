/*
 * Keeps the click count and builds the greeting and farewell around it. Adding one stays exact
 * while the double is below 2^53.
 */
#include "Tally.h"

double ClickCount = 0;

namespace {
const char Greeting[] =
    "Ahoj, zahrajem si takovou bezva hru, co tomu říkáš? Já si zatím něco zjistím";
const char FarewellHead[] = "Právě jste se proklikal na konec. Přitom jste kliknul ";
const char FarewellTail[] = "x :D. NAVIDĚNOU!!!";
} // namespace

void CountClick()
{
    ClickCount += 1.0;
}

String GreetingText()
{
    return Greeting;
}

String FarewellText()
{
    return FarewellHead + FloatToStr(ClickCount) + FarewellTail;
}
