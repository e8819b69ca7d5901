#include "WindowFrame.h"

#include <QGuiApplication>

// On Wayland the toolkit draws every frame itself, with minimize and maximize buttons whatever
// the flags ask for. The same program runs on X11 too, where the manager draws the frames.
bool WindowFrame::BoxDrawsCaption()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
