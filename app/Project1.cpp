/*
 * Builds the main form, greeting included, then runs the event loop until it closes.
 */
#include "Application.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    Application->Initialize(argc, argv);
    Application->CreateForm(Form1);
    return Application->Run();
}
