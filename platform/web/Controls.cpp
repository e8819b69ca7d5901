#include "Native.h"
#include "Page.h"
#include "RadioItems.h"

#include <string>

namespace {

int NewElement(TForm &owner, PageControl kind)
{
    return page_control(owner.Peer().Id, kind);
}

} // namespace

TControl::~TControl()
{
    if (m_native) {
        // The listener points at this control's OnClick, so it must not outlive it.
        Page::Forget(m_native->Id);
        page_visible(m_native->Id, false);
        delete m_native;
    }
}

bool TControl::Visible() const
{
    return m_native->Visible;
}

void TControl::SetVisible(bool visible)
{
    m_native->Visible = visible;
    page_visible(m_native->Id, visible);
}

TLabel::TLabel(TForm &owner)
{
    m_native = new Native(NewElement(owner, PageLabel));
}

void TLabel::SetCaption(const String &caption)
{
    page_caption(m_native->Id, caption.Utf8().c_str());
}

TButton::TButton(TForm &owner)
{
    m_native = new Native(NewElement(owner, PageButton));
    Page::Listen(m_native->Id, &OnClick);
}

void TButton::SetCaption(const String &caption)
{
    page_caption(m_native->Id, caption.Utf8().c_str());
}

TRadioGroup::TRadioGroup(TForm &owner)
{
    m_native = new Native(NewElement(owner, PageRadioGroup));
    m_native->TextHeight = owner.Peer().TextHeight;
}

void TRadioGroup::SetCaption(const String &caption)
{
    page_caption(m_native->Id, caption.Utf8().c_str());
}

std::vector<String> TRadioGroup::Items() const
{
    return m_native->Items;
}

void TRadioGroup::SetItems(const std::vector<String> &items)
{
    std::string lines;
    for (const String &item : items)
        lines += item.Utf8() + '\n';
    const TBounds &group = m_native->Bounds;
    std::vector<int> places;
    for (const TBounds &item : RadioItemBounds(
             group.Width, group.Height, static_cast<int>(items.size()), m_native->TextHeight))
        places.insert(places.end(), {item.Left, item.Top, item.Width, item.Height});
    page_items(m_native->Id, lines.c_str(), places.data());
    m_native->Items = items;
}

int TRadioGroup::ItemIndex() const
{
    return page_item_index(m_native->Id);
}

void TRadioGroup::SetItemIndex(int index)
{
    page_set_item_index(m_native->Id, index);
}
