#include "WindowFrame.h"

// In a browser the page is the screen, and the toolkit draws every window's caption bar in it,
// with minimize and maximize buttons whatever the flags ask for.
bool WindowFrame::BoxDrawsCaption()
{
    return true;
}
