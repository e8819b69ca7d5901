// The game's rules as the browser's build has them: its number formatting is the layer's own
// there; and the rule the layer lays a radio group's items out by, which the page takes. Run under
// Node (run.js); exits non-zero, naming each failure, if any fails.
#include "FloatToStrCases.h"
#include "RadioItemCases.h"
#include "RadioItems.h"
#include "Tally.h"

#include <clocale>
#include <cstdio>
#include <string>

namespace {

int g_failures = 0;

void Expect(bool holds, const std::string &what, const std::string &got)
{
    if (!holds) {
        ++g_failures;
        std::printf("FAIL: %s: got \"%s\"\n", what.c_str(), got.c_str());
    }
}

} // namespace

int main()
{
    for (const FloatToStrCase &row : FloatToStrCases) {
        const std::string text = FloatToStr(row.Value).Utf8();
        Expect(text == row.Text, std::string("FloatToStr, ") + row.Name, text);
    }

    for (const RadioItemCase &row : RadioItemCases) {
        const std::vector<TBounds> items =
            RadioItemBounds(row.Width, row.Height, row.Count, row.TextHeight);
        Expect(LaidOutAs(row, items), std::string("RadioItemBounds, ") + row.Name,
               Described(items));
    }

    // The count goes up by one a click, and the farewell says it whatever the locale.
    std::setlocale(LC_ALL, "cs_CZ.UTF-8");
    ClickCount = 1234566;
    CountClick();
    const std::string farewell = FarewellText().Utf8();
    Expect(farewell == "Právě jste se proklikal na konec. Přitom jste kliknul 1234567x :D. "
                       "NAVIDĚNOU!!!",
           "the farewell after 1234567 clicks", farewell);

    std::printf("%d of %zu checks failed\n", g_failures,
                std::size(FloatToStrCases) + std::size(RadioItemCases) + 1);
    return g_failures == 0 ? 0 : 1;
}
