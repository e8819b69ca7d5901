// A page whose handlers fail, for the browser test of what the player sees then: the game's own
// page around a form whose bare-window click throws every other time, a button that throws
// something that is no standard exception, and a button that tells the count and ends.
#include "Application.h"
#include "Form.h"
#include "Message.h"
#include "Tally.h"

#include <stdexcept>

class Faulty : public TForm
{
public:
    TButton *Strange = nullptr;
    TButton *Done = nullptr;

    void FormClick()
    {
        CountClick();
        if (static_cast<long long>(ClickCount) % 2 == 1)
            throw std::runtime_error("Selhal klik číslo " + FloatToStr(ClickCount).Utf8());
    }
    void StrangeClick() { throw 42; }
    void DoneClick()
    {
        ShowMessage(FarewellText());
        Close();
    }
};

namespace {

TControlProperties ButtonAt(const char *name, TBounds bounds, const char *caption, int tabOrder)
{
    TControlProperties button;
    button.Class = TControlClass::Button;
    button.Name = name;
    button.Bounds = bounds;
    button.Caption = caption;
    button.TabOrder = tabOrder;
    return button;
}

const TControlDefinition<Faulty> Controls[] = {
    {ButtonAt("Strange", {10, 10, 100, 30}, "Divné", 1), BindControl<Faulty, &Faulty::Strange>,
     &Faulty::StrangeClick},
    {ButtonAt("Done", {10, 60, 100, 30}, "Konec", 0), BindControl<Faulty, &Faulty::Done>,
     &Faulty::DoneClick},
};

} // namespace

const TFormDefinition<Faulty> &DefinitionOf(const Faulty *)
{
    static const TFormDefinition<Faulty> definition = {
        {"Faulty", "Faulty", {100, 100, 400, 300}, {"MS Sans Serif", -11}, 96, 13},
        nullptr,
        &Faulty::FormClick,
        Controls};
    return definition;
}

Faulty *g_faulty = nullptr;

int main(int argc, char *argv[])
{
    Application->Initialize(argc, argv);
    Application->CreateForm(g_faulty);
    return Application->Run();
}
