#pragma once

// A form whose handlers fail, for the tests of what the player sees then: the bare window throws
// on every other click, one button throws what is no standard exception, one tells the count and
// ends, and one, out of the Tab order, fails as no program survives. Each program that shows it
// gives its definition through Faulty::Definition.

#include "Form.h"
#include "Message.h"
#include "Tally.h"

#include <cstdlib>
#include <stdexcept>

class Faulty : public TForm
{
public:
    TButton *Strange = nullptr;
    TButton *Done = nullptr;
    TButton *Fatal = nullptr;

    void FormClick()
    {
        CountClick();
        if (static_cast<long long>(ClickCount) % 2 == 1)
            throw std::runtime_error("Selhal klik číslo " + FloatToStr(ClickCount).Utf8());
    }
    // As the game starts: maximized, with a box before the window.
    void FormCreate()
    {
        SetWindowState(wsMaximized);
        ShowMessage("Start");
    }
    void StrangeClick() { throw 42; }
    void DoneClick()
    {
        ShowMessage(FarewellText());
        Close();
    }
    void FatalClick() { std::abort(); }

    // The form, opened as the game opens (onCreate: &Faulty::FormCreate) or plainly (nullptr).
    static TFormDefinition<Faulty> Definition(void (Faulty::*onCreate)())
    {
        static const TControlDefinition<Faulty> controls[] = {
            {Button("Strange", {10, 10, 100, 30}, "Divné", 1),
             BindControl<Faulty, &Faulty::Strange>, &Faulty::StrangeClick},
            {Button("Done", {10, 60, 100, 30}, "Konec", 0), BindControl<Faulty, &Faulty::Done>,
             &Faulty::DoneClick},
            {Button("Fatal", {10, 110, 100, 30}, "Zhroutit", -1),
             BindControl<Faulty, &Faulty::Fatal>, &Faulty::FatalClick},
        };
        return {{"Faulty", "Faulty", {100, 100, 400, 300}, {"MS Sans Serif", -11}, 96, 13},
                onCreate,
                &Faulty::FormClick,
                controls};
    }

private:
    static TControlProperties Button(const char *name, TBounds bounds, const char *caption,
                                     int tabOrder)
    {
        TControlProperties button;
        button.Class = TControlClass::Button;
        button.Name = name;
        button.Bounds = bounds;
        button.Caption = caption;
        button.TabOrder = tabOrder;
        return button;
    }
};
