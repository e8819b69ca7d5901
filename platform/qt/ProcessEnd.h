#pragma once

// How the running program ends. On desktops the application's loop returns to main, whose return
// ends the process. In a browser the page runs the loop and main never gets it back: the page is
// told the exit code instead. One file for each, chosen by the build.
namespace ProcessEnd {

// Ends the running application's loop, and with it the program, with exitCode.
void Quit(int exitCode);

} // namespace ProcessEnd
