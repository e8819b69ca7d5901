#include "Screen.h"

#include "FormDefinition.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
int g_pixelsPerInch = 0;
}

int Screen::PixelsPerInch()
{
    if (g_pixelsPerInch > 0)
        return g_pixelsPerInch;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY()))
                  : DesignedPixelsPerInch;
}

void Screen::SetPixelsPerInch(int pixelsPerInch)
{
    g_pixelsPerInch = pixelsPerInch;
}
