// Dotted version comparison for the update notice.
#include "toolkit/updates/VersionOrder.h"

#include <gtest/gtest.h>

using tolmar::updates::isNewerVersion;

TEST (VersionOrder, ComparesPartsAsNumbersOrTexts)
{
    struct Case
    {
        const char* latest;
        const char* current;
        bool isNewer;
    };
    const Case cases[] = {
        { "1.1.10", "1.1.1", true }, // numbers, not texts: 10 > 1 though "10" < "9" as text
        { "1.1.9", "1.1.10", false },
        { "1.1.1.0", "1.1.1", false }, // a missing part reads 0
        { "1.1", "1.1.1", false },
        { "1.1.1.1", "1.1.1", true },
        { "1.2b", "1.2a", true },     // non-numeric parts compare as texts
        { "1.2A", "1.2a", false },    // case-sensitively
        { " 1.2.0 ", "1.1.1", true }, // both sides are trimmed, and so is each part
        { "1. 2", "1.1", true },
        { "01.1.1", "1.1.1", false },                                       // leading zeros do not change a number
        { "99999999999999999999999.0", "99999999999999999999998.9", true }, // numbers beyond 64 bits
        { "1..2", "1.0.2", false }, // an empty part is a text and sorts before "0"
        { "2", "1.9.9", true },
        { "1.1.1", "1.1.1", false },
        { "", "1.1.1", false },
        { "1.2", "", false },
        { "   ", "1.0", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.latest) + " vs " + c.current);
        EXPECT_EQ (isNewerVersion (c.latest, c.current), c.isNewer);
    }
}
