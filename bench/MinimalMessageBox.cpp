// The floor for start-up on Windows: a program that shows one box of Windows' own and nothing
// else, built as the game is (statically, with the same options).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    MessageBoxW(nullptr, L"Ahoj", L"Minimal", MB_OK);
    return 0;
}
