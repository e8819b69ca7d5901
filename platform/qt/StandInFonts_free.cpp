#include "StandInFonts.h"

// Desktops without the Windows fonts have the free stand-ins installed.
void StandInFonts::Install()
{
    InsertFreeStandIns();
}

QFont StandInFonts::Resolved(QFont font)
{
    return font;
}
