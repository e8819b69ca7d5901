#include "RadioItems.h"

#include <algorithm>

// The height left under the text line is shared out evenly, and half of what does not divide
// goes above the first item. A group too low for its items gives them no height rather than a
// negative one.
std::vector<TBounds> RadioItemBounds(int width, int height, int count, int textHeight)
{
    std::vector<TBounds> items;
    if (count <= 0)
        return items;
    const int room = height - textHeight - 5;
    const int itemHeight = std::max(0, room / count);
    const int top = textHeight + 1 + std::max(0, room % count) / 2;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back({8, top + i * itemHeight, width - 10, itemHeight});
    return items;
}
