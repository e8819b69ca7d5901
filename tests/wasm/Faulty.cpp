// A page whose handlers fail, for the browser test of what the player sees then: the game's own
// page around a form whose bare-window click throws every other time, a button that throws
// something that is no standard exception, a button that tells the count and ends, and one that
// ends the game midway as a failure it cannot go on from.
#include "Faulty.h"
#include "Application.h"

const TFormDefinition<Faulty> &DefinitionOf(const Faulty *)
{
    static const TFormDefinition<Faulty> definition = Faulty::Definition(nullptr);
    return definition;
}

Faulty *g_faulty = nullptr;

int main(int argc, char *argv[])
{
    Application->Initialize(argc, argv);
    Application->CreateForm(g_faulty);
    return Application->Run();
}
