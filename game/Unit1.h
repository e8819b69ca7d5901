/*
 * Declares the game's form, whose handlers are plain methods without arguments so that a form
 * definition can point to them. CreateForm builds the object, binds its controls and events, and
 * leaves the result in Form1.
 */
#pragma once

#include "Controls.h"
#include "Form.h"
#include "Unit1.form.h"

/* The window's behaviour comes from TForm, and the control fields the handlers use, such as
   Button2, come from the designed base. */
class TForm1 : public TForm, public Designed::TForm1
{
public:
    /* The handlers are public so that a definition outside the class can take their addresses. One
       that the definition names cannot be renamed or removed here alone: the build would fail. */
    void FormCreate();
    void FormClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Button27Click();
    void Button28Click();
    void Button29Click();
    void Button30Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void Button34Click();
    void Button35Click();
    void Button36Click();
    void Button37Click();
    void Button38Click();
    void Button39Click();
    void Button40Click();
    void Button41Click();
    void Button42Click();
    void Button43Click();
    void Button44Click();
    void Button45Click();
    void Button46Click();
    void Button47Click();
    void Button48Click();
    void Button49Click();
    void Button50Click();
    void Button51Click();
    void Button52Click();
    void Button53Click();
    void Button54Click();
    void Button55Click();
    void Button56Click();
    void Button57Click();
    void Button58Click();
    void Button59Click();
    void Button60Click();
    void Button61Click();
    void Button62Click();
    void Button63Click();
    void Button64Click();
    void Button65Click();
    void Button66Click();
    void Button67Click();
    void Button68Click();
    void Button69Click();

private:
    /* Private because no event is bound to it: it needs to be told which button was clicked, and
       the handlers of Button2 to Button69 do that. */
    void DecoyClick(TButton *decoy);
};

extern TForm1 *Form1;
