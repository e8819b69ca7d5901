/*
 * Runs the game: the form greets the player when created, counts clicks on itself and on its
 * buttons, and says goodbye with the total. The decoys share one path, DecoyClick, which counts
 * the click and hides the button, while Button1 counts, shows the farewell and closes the form.
 * The count itself lives in Tally, and the handlers are called through the events that TForm::Load
 * binds.
 */
#include "Unit1.h"

#include "Message.h"
#include "Tally.h"

// CreateForm sets this before the constructor runs and puts it back to null if construction or
// loading throws. FormCreate already relies on it.
TForm1 *Form1 = nullptr;

// Runs inside CreateForm, before the main loop starts. The form is still hidden, so the maximized
// state is only recorded for when it is shown, and the greeting appears without the form behind
// it. CreateForm does not return until the greeting is closed.
void TForm1::FormCreate()
{
    Form1->SetWindowState(wsMaximized);
    ShowMessage(GreetingText());
}

// Reached by clicks on the bare form only. Labels and radio groups take their own clicks, so those
// are not counted.
void TForm1::FormClick()
{
    CountClick();
}

// The order matters: the click is counted before the farewell text is built, so after four earlier
// clicks it reports 5. ShowMessage waits for the player, so the form closes only once the farewell
// is dismissed.
void TForm1::Button1Click()
{
    CountClick();
    ShowMessage(FarewellText());
    Form1->Close();
}

// Hiding, not deleting, keeps the control and its field valid, so a decoy can be shown again
// later. If the button held the focus, hiding it passes the focus to the form, not to the next
// button.
void TForm1::DecoyClick(TButton *decoy)
{
    CountClick();
    decoy->SetVisible(false);
}

// clang-format off
void TForm1::Button2Click() { DecoyClick(Button2); }
// An event carries no sender, so each handler has to name its own button. A mismatched pair would
// still count the click but hide a different decoy.
void TForm1::Button3Click() { DecoyClick(Button3); }
void TForm1::Button4Click() { DecoyClick(Button4); }
void TForm1::Button5Click() { DecoyClick(Button5); }
void TForm1::Button6Click() { DecoyClick(Button6); }
void TForm1::Button7Click() { DecoyClick(Button7); }
void TForm1::Button8Click() { DecoyClick(Button8); }
void TForm1::Button9Click() { DecoyClick(Button9); }
void TForm1::Button10Click() { DecoyClick(Button10); }
void TForm1::Button11Click() { DecoyClick(Button11); }
void TForm1::Button12Click() { DecoyClick(Button12); }
void TForm1::Button13Click() { DecoyClick(Button13); }
void TForm1::Button14Click() { DecoyClick(Button14); }
void TForm1::Button15Click() { DecoyClick(Button15); }
void TForm1::Button16Click() { DecoyClick(Button16); }
void TForm1::Button17Click() { DecoyClick(Button17); }
void TForm1::Button18Click() { DecoyClick(Button18); }
void TForm1::Button19Click() { DecoyClick(Button19); }
void TForm1::Button20Click() { DecoyClick(Button20); }
void TForm1::Button21Click() { DecoyClick(Button21); }
void TForm1::Button22Click() { DecoyClick(Button22); }
void TForm1::Button23Click() { DecoyClick(Button23); }
void TForm1::Button24Click() { DecoyClick(Button24); }
void TForm1::Button25Click() { DecoyClick(Button25); }
void TForm1::Button26Click() { DecoyClick(Button26); }
void TForm1::Button27Click() { DecoyClick(Button27); }
void TForm1::Button28Click() { DecoyClick(Button28); }
void TForm1::Button29Click() { DecoyClick(Button29); }
void TForm1::Button30Click() { DecoyClick(Button30); }
void TForm1::Button31Click() { DecoyClick(Button31); }
void TForm1::Button32Click() { DecoyClick(Button32); }
void TForm1::Button33Click() { DecoyClick(Button33); }
void TForm1::Button34Click() { DecoyClick(Button34); }
void TForm1::Button35Click() { DecoyClick(Button35); }
void TForm1::Button36Click() { DecoyClick(Button36); }
void TForm1::Button37Click() { DecoyClick(Button37); }
void TForm1::Button38Click() { DecoyClick(Button38); }
void TForm1::Button39Click() { DecoyClick(Button39); }
void TForm1::Button40Click() { DecoyClick(Button40); }
void TForm1::Button41Click() { DecoyClick(Button41); }
void TForm1::Button42Click() { DecoyClick(Button42); }
void TForm1::Button43Click() { DecoyClick(Button43); }
void TForm1::Button44Click() { DecoyClick(Button44); }
void TForm1::Button45Click() { DecoyClick(Button45); }
void TForm1::Button46Click() { DecoyClick(Button46); }
void TForm1::Button47Click() { DecoyClick(Button47); }
void TForm1::Button48Click() { DecoyClick(Button48); }
void TForm1::Button49Click() { DecoyClick(Button49); }
void TForm1::Button50Click() { DecoyClick(Button50); }
void TForm1::Button51Click() { DecoyClick(Button51); }
void TForm1::Button52Click() { DecoyClick(Button52); }
void TForm1::Button53Click() { DecoyClick(Button53); }
void TForm1::Button54Click() { DecoyClick(Button54); }
void TForm1::Button55Click() { DecoyClick(Button55); }
void TForm1::Button56Click() { DecoyClick(Button56); }
void TForm1::Button57Click() { DecoyClick(Button57); }
void TForm1::Button58Click() { DecoyClick(Button58); }
void TForm1::Button59Click() { DecoyClick(Button59); }
void TForm1::Button60Click() { DecoyClick(Button60); }
void TForm1::Button61Click() { DecoyClick(Button61); }
void TForm1::Button62Click() { DecoyClick(Button62); }
void TForm1::Button63Click() { DecoyClick(Button63); }
void TForm1::Button64Click() { DecoyClick(Button64); }
void TForm1::Button65Click() { DecoyClick(Button65); }
void TForm1::Button66Click() { DecoyClick(Button66); }
void TForm1::Button67Click() { DecoyClick(Button67); }
void TForm1::Button68Click() { DecoyClick(Button68); }
void TForm1::Button69Click() { DecoyClick(Button69); }
// clang-format on
