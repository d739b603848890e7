// The tooltips of every page: a minus sign stands only before numbers, never inside a hyphenated word.
#include "PagesTestSupport.h"
#include "ui/pages/DrivePage.h"
#include "ui/pages/EffectsPage.h"
#include "ui/pages/FilterPage.h"
#include "ui/pages/GlassPage.h"
#include "ui/pages/MotionPage.h"
#include "ui/pages/OutputPage.h"
#include "ui/pages/SourcePage.h"
#include "ui/pages/VoicePage.h"

#include <functional>

// Named, so that the suite's unity build keeps these helpers apart from other files' helpers.
namespace page_tooltip_tests
{
using namespace vesk::test;
using namespace vesk::ui::pages;
using PageTooltipTextTest = FrameTest;

// The same U+2212 sign the pages put before negative numbers.
constexpr juce::juce_wchar minusSign = 0x2212;

// Every tooltip a component and its descendants carry, shown or not.
void collectTooltips (juce::Component& c, juce::StringArray& into)
{
    // Only components that are tooltip clients contribute, and empty tips are skipped. Children
    // are visited whether or not they are visible.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        if (const auto tip = client->getTooltip(); tip.isNotEmpty())
            into.add (tip);
    for (auto* child : c.getChildren())
        collectTooltips (*child, into);
}

bool hasMinusBetweenLetters (const juce::String& text)
{
    // Positions run from 1 to length − 2 so that both neighbours exist. A sign at either end is
    // never flagged. For example, a sign between two letters is caught, while "−24" is not.
    for (int i = 1; i + 1 < text.length(); ++i)
        if (text[i] == minusSign && juce::CharacterFunctions::isLetter (text[i - 1]) &&
            juce::CharacterFunctions::isLetter (text[i + 1]))
            return true;
    return false;
}

template <typename Page> juce::StringArray tooltipsOf()
{
    PageRig<Page> rig;
    juce::StringArray tips;
    collectTooltips (rig.page, tips);
    // The glass content may not be a child of the page, so when it exists it is searched
    // separately.
    if (auto* glass = rig.page.glassContent())
        collectTooltips (*glass, tips);
    return tips;
}

TEST_F (PageTooltipTextTest, NoPageTooltipPutsAMinusSignInsideAWord)
{
    // Each template instantiation is wrapped in std::function so that all pages share one table.
    const std::pair<const char*, std::function<juce::StringArray()>> pages[] = {
        { "Source", tooltipsOf<SourcePage> }, { "Filter", tooltipsOf<FilterPage> },
        { "Drive", tooltipsOf<DrivePage> },   { "Motion", tooltipsOf<MotionPage> },
        { "Voice", tooltipsOf<VoicePage> },   { "Effects", tooltipsOf<EffectsPage> },
        { "Output", tooltipsOf<OutputPage> }, { "Play", tooltipsOf<vesk::ui::glass::GlassPage> },
    };
    for (const auto& [name, tooltips] : pages)
    {
        SCOPED_TRACE (name);
        const auto tips = tooltips();
        // A page with no tooltips would pass the loop trivially, so an empty list fails on its
        // own.
        EXPECT_FALSE (tips.isEmpty());
        for (const auto& tip : tips)
            EXPECT_FALSE (hasMinusBetweenLetters (tip)) << tip;
    }
}

TEST_F (PageTooltipTextTest, RangesInTooltipsKeepTheirMinusSign)
{
    PageRig<DrivePage> rig;
    // The Drive output range keeps its minus sign before 24, while "double-click" keeps its
    // ordinary hyphen.
    EXPECT_TRUE (rig.page.output.spec.tooltip.contains (juce::String::charToString (minusSign) + "24 to +12 dB"));
    EXPECT_TRUE (rig.page.output.spec.tooltip.contains ("double-click"));
}
} // namespace page_tooltip_tests
