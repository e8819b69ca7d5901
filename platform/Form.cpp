#include "Form.h"

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<TControl> NewControl(TControlClass kind, TForm &owner)
{
    switch (kind) {
    case TControlClass::Label:
        return std::make_unique<TLabel>(owner);
    case TControlClass::Button:
        return std::make_unique<TButton>(owner);
    case TControlClass::RadioGroup:
        return std::make_unique<TRadioGroup>(owner);
    }
    throw std::invalid_argument("unknown control class");
}

} // namespace

TControl &TForm::Add(const TControlProperties &properties)
{
    m_controls.push_back(NewControl(properties.Class, *this));
    TControl &control = *m_controls.back();
    Define(control, properties);
    // Texts last, as the designer's own code sets them: a radio group arranges its items in the
    // bounds it has by then.
    switch (properties.Class) {
    case TControlClass::Label:
        static_cast<TLabel &>(control).SetCaption(properties.Caption);
        break;
    case TControlClass::Button:
        static_cast<TButton &>(control).SetCaption(properties.Caption);
        break;
    case TControlClass::RadioGroup: {
        auto &group = static_cast<TRadioGroup &>(control);
        group.SetCaption(properties.Caption);
        group.SetItems({properties.Items.begin(), properties.Items.end()});
        break;
    }
    }
    return control;
}
