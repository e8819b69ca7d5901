#pragma once

#include "FormDefinition.h"

#include <string>
#include <vector>

// Where a radio group lays its items out: one table for every implementation's tests. Items are
// in the group's own coordinates; between the first and the last they follow each other, each as
// high and wide as the first.
struct RadioItemCase
{
    const char *Name;
    int Width;
    int Height;
    int Count;
    int TextHeight;
    TBounds First;
    TBounds Last;
};

inline constexpr RadioItemCase RadioItemCases[] = {
    {"the game's twelve", 121, 369, 12, 13, {8, 15, 111, 29}, {8, 334, 111, 29}},
    {"a taller caption line", 121, 369, 12, 16, {8, 17, 111, 29}, {8, 336, 111, 29}},
    {"half the remainder above", 100, 61, 4, 13, {8, 15, 90, 10}, {8, 45, 90, 10}},
    {"a remainder of one stays below", 100, 63, 4, 13, {8, 14, 90, 11}, {8, 47, 90, 11}},
    {"one item takes all the room", 50, 40, 1, 13, {8, 14, 40, 22}, {8, 14, 40, 22}},
    {"too low: no height, nothing above", 80, 16, 6, 13, {8, 14, 70, 0}, {8, 14, 70, 0}},
    {"no items", 121, 369, 0, 13, {}, {}},
};

inline bool operator==(const TBounds &a, const TBounds &b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

inline bool LaidOutAs(const RadioItemCase &row, const std::vector<TBounds> &items)
{
    if (static_cast<int>(items.size()) != row.Count)
        return false;
    if (items.empty())
        return true;
    for (size_t i = 1; i < items.size(); ++i) {
        const TBounds &before = items[i - 1];
        const TBounds &item = items[i];
        if (item.Left != before.Left || item.Width != before.Width ||
            item.Height != before.Height || item.Top != before.Top + before.Height)
            return false;
    }
    return items.front() == row.First && items.back() == row.Last;
}

inline std::string Described(const std::vector<TBounds> &items)
{
    std::string text = std::to_string(items.size()) + " items";
    for (const TBounds &item : items) {
        text += " (" + std::to_string(item.Left) + ", " + std::to_string(item.Top) + ", " +
                std::to_string(item.Width) + ", " + std::to_string(item.Height) + ")";
    }
    return text;
}
