// Tooltips: the title and body runs, placement beside the pointer, drawing that keeps the measured lines, and
// the options items, which write the shared settings file at once in a stand-in home.
#include "ToolkitTestSupport.h"
#include "toolkit/Palettes.h"
#include "toolkit/TooltipHost.h"

#include <gtest/gtest.h>

using tessel2::ui::GlassTooltipLookAndFeel;
using tessel2::ui::TooltipHost;
using tessel2::ui::detail::makeTooltipLayout;

namespace
{
// The separator that splits a tooltip's short title from its body.
const juce::String dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");

// The visible look of one stretch of laid-out text.
struct RunLook
{
    juce::String text;
    juce::Colour colour;
    bool bold;
};

// The runs of a laid-out text, merged where neighbours look alike.
std::vector<RunLook> runsOf (const juce::TextLayout& layout, const juce::String& text)
{
    std::vector<RunLook> runs;
    for (int l = 0; l < layout.getNumLines(); ++l)
        for (const auto* run : layout.getLine (l).runs)
        {
            const auto range = run->stringRange;
            const RunLook look { text.substring (range.getStart(), range.getEnd()), run->colour, run->font.isBold() };
            // Neighbouring runs merge only on matching colour and boldness, so a bold title and
            // the regular body stay two entries even across line breaks.
            if (! runs.empty() && runs.back().colour == look.colour && runs.back().bold == look.bold)
                runs.back().text += look.text;
            else
                runs.push_back (look);
        }
    return runs;
}

// The menu's items in order, with their actions, without showing it.
std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
{
    // Iterates the top level only; submenu contents are not listed.
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());
    return items;
}

// Reads one value from the settings XML on disk. It returns "(no file)" or "(missing)" instead of
// an empty string, so a failed comparison shows why.
juce::String settingOnDisk (const juce::File& file, const juce::String& key)
{
    const auto document = juce::parseXML (file);
    if (document == nullptr)
        return "(no file)";
    const auto* value = document->getChildByAttribute ("name", key);
    return value != nullptr ? value->getStringAttribute ("val") : "(missing)";
}
} // namespace

// The title keeps its own run with no separator, while the body run begins with the separator
// itself, and 316 wide fits it all on one line.
TEST (TooltipLayout, AShortTitleIsBoldAndTheRestRegularInOneParagraph)
{
    const auto text = "Cutoff" + dash + "Where the filter starts to cut.";
    const auto runs = runsOf (makeTooltipLayout (text, 316.0f), text);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].text, "Cutoff");
    EXPECT_TRUE (runs[0].bold);
    EXPECT_EQ (runs[0].colour, tessel2::glass::textHi);
    EXPECT_TRUE (runs[1].text.startsWith (dash));
    EXPECT_FALSE (runs[1].bold);
    EXPECT_EQ (runs[1].colour, tessel2::glass::textMid);
    EXPECT_EQ (makeTooltipLayout (text, 316.0f).getNumLines(), 1);
}

TEST (TooltipLayout, WithoutAShortTitleTheWholeTextIsRegular)
{
    // Each of these loses the title: there is no separator, the text starts with it (with or
    // without the leading space), or the part before it is 48 characters long.
    const juce::String cases[] = {
        "No separator at all.",
        dash.trimStart() + "starts with the separator",
        dash + "starts with a space and the separator",
        juce::String::repeatedString ("t", 48) + dash + "title of 48 characters",
    };
    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        const auto runs = runsOf (makeTooltipLayout (text, 316.0f), text);
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_FALSE (runs[0].bold);
        EXPECT_EQ (runs[0].colour, tessel2::glass::textMid);
    }
    // 47 characters still makes a title, so the limit falls between 47 and 48.
    const auto longest = juce::String::repeatedString ("t", 47) + dash + "title of 47 characters";
    EXPECT_TRUE (runsOf (makeTooltipLayout (longest, 316.0f), longest).front().bold);
}

TEST (TooltipBounds, OpensAwayFromTheNearerCornerAndStaysInsideTheEditor)
{
    GlassTooltipLookAndFeel look;
    const juce::Rectangle<int> editor (0, 0, 1280, 860);
    const juce::String text = "Drive" + dash + "How hard the signal hits the shaper.";
    // Width and height are taken from a placement near the middle, where no edge clamps the box.
    const auto size = look.getTooltipBounds (text, { 300, 300 }, editor).getBottomRight() -
                      look.getTooltipBounds (text, { 300, 300 }, editor).getPosition();

    // Near the top-left corner the box opens down-right of the pointer at +18, +22: (100, 80)
    // gives (118, 102).
    const auto topLeft = look.getTooltipBounds (text, { 100, 80 }, editor);
    EXPECT_EQ (topLeft.getPosition(), juce::Point<int> (118, 102));
    const auto bottomRight = look.getTooltipBounds (text, { 1100, 700 }, editor);
    // Near the bottom-right corner it opens up-left, leaving 12 pixels left of the pointer and 8
    // above it.
    EXPECT_EQ (bottomRight.getPosition(), juce::Point<int> (1100 - size.x - 12, 700 - size.y - 8));

    // The centre is exclusive on the near side: at exactly 640 the tip opens to the right.
    EXPECT_EQ (look.getTooltipBounds (text, { 640, 430 }, editor).getX(), 658);
    // Past the centre at (641, 431) the box goes above the pointer.
    EXPECT_EQ (look.getTooltipBounds (text, { 641, 431 }, editor).getY(), 431 - size.y - 8);

    // Pointers hard against the editor's edges still give a box wholly inside it.
    for (const auto mouse : { juce::Point<int> (1279, 5), juce::Point<int> (2, 858), juce::Point<int> (1270, 850) })
        EXPECT_TRUE (editor.contains (look.getTooltipBounds (text, mouse, editor)));

    // An editor that does not start at the origin is halved from its own position.
    const juce::Rectangle<int> offset (1000, 500, 400, 300);
    // This editor's centre is at 1000 + 400 / 2 = 1200, so the pointer at 1050 is on the near side
    // and the box opens right: 1050 + 18 = 1068.
    EXPECT_EQ (look.getTooltipBounds (text, { 1050, 600 }, offset).getX(), 1068);
}

TEST (TooltipDrawing, TheDrawnTextKeepsTheLinesThatSizedTheWindow)
{
    GlassTooltipLookAndFeel look;
    const juce::Rectangle<int> editor (0, 0, 1280, 860);
    juce::StringArray texts;
    // A fixed seed gives the same 300 random texts on every run.
    juce::Random random (11);
    const juce::StringArray words { "filter", "drive", "the", "a",     "resonance",   "envelope",  "modulation", "of",
                                    "W",      "mm",    "iii", "glide", "oscillators", "wavetable", "LFO" };
    for (int i = 0; i < 300; ++i)
    {
        juce::String text = words[random.nextInt (words.size())];
        text += dash;
        for (int w = random.nextInt (40) + 3; --w >= 0;)
            text += words[random.nextInt (words.size())] + (random.nextInt (6) == 0 ? ", " : " ");
        texts.add (text.trimEnd() + ".");
    }
    int breaksOneNarrower = 0;
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        const auto bounds = look.getTooltipBounds (text, { 200, 200 }, editor);
        const auto measured = makeTooltipLayout (text, tessel2::ui::detail::tooltipMeasureWidth);
        // Wrapping at the width derived from the final box must reproduce the line count used for
        // sizing, and the height must fit within the box less the 18 pixels of top and bottom
        // inset.
        const auto drawn = makeTooltipLayout (text, tessel2::ui::detail::tooltipWrapWidth (bounds.getWidth()));
        EXPECT_EQ (drawn.getNumLines(), measured.getNumLines());
        EXPECT_LE (drawn.getHeight(), (float) bounds.getHeight() - 18.0f);
        // Counts texts that would wrap differently at the box width less 25.
        if (makeTooltipLayout (text, (float) bounds.getWidth() - 25.0f).getNumLines() != measured.getNumLines())
            ++breaksOneNarrower;
    }
    // The text rectangle itself (one pixel narrower) would break some of them.
    EXPECT_GT (breaksOneNarrower, 0);
}

TEST (TooltipDrawing, TheBoxIsGlassWithAnOutlineAndTheTextInside)
{
    GlassTooltipLookAndFeel look;
    const juce::String text = "Glide" + dash + "How long a note takes to slide to the next one when legato.";
    const auto bounds = look.getTooltipBounds (text, { 100, 100 }, { 0, 0, 1280, 860 });
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = vesk::test::paintAt (scale, bounds.getWidth(), bounds.getHeight(),
                                                [&] (juce::Graphics& g)
                                                { look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight()); });
        vesk::test::savePngIfAsked (image, "tooltip-at-" + juce::String (scale), 2);
        const auto w = (float) bounds.getWidth(), h = (float) bounds.getHeight();
        // The corner pixel is transparent because the box is rounded.
        EXPECT_EQ (vesk::test::probe (image, scale, 0.2f, 0.2f).getAlpha(), 0); // outside the rounded corner
        const auto body = vesk::test::probe (image, scale, w - 6.0f, h * 0.5f);
        EXPECT_NEAR (body.getAlpha(), 0xfb, 2);
        EXPECT_LT (body.getBrightness(), 0.12f);
        // Text ink lies inside the text rectangle and reaches its last line.
        const juce::Rectangle<int> inside ((int) (12.0f * scale), (int) (9.0f * scale), (int) ((w - 24.0f) * scale),
                                           (int) ((h - 18.0f) * scale));
        // Ink of alpha 250 or more inside the rectangle shows that the text was drawn.
        EXPECT_GT (vesk::test::inkedPixels (image, inside, 250), 0);
        int brightOutside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! inside.expanded ((int) scale).contains (x, y) && image.getPixelAt (x, y).getBrightness() > 0.6f)
                    ++brightOutside;
        EXPECT_EQ (brightOutside, 0);
    }
}

TEST (TooltipHost, StartsWithTooltipsAndOffersBothToggles)
{
    vesk::test::ToolkitHome home;
    juce::Component editor;
    TooltipHost host (editor);
    EXPECT_NE (host.window(), nullptr);
    EXPECT_EQ (host.window()->getParentComponent(), &editor);
    EXPECT_FALSE (host.window()->isOpaque());

    juce::PopupMenu menu;
    // The first two items are ticked from the defaults; the shortcuts item is a plain command.
    host.addOptionsSection (menu, true);
    host.addShortcutsItem (menu, [] {});
    const auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "Show tooltips");
    EXPECT_TRUE (items[0].isTicked);
    EXPECT_EQ (items[1].text, "Check for updates");
    EXPECT_TRUE (items[1].isTicked);
    EXPECT_EQ (items[2].text, juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6"));
    EXPECT_FALSE (items[2].isTicked);
    for (const auto& item : items)
        EXPECT_TRUE (item.isEnabled);
    // Building the menu reads settings but writes nothing.
    EXPECT_FALSE (home.settingsFile().exists());
}

TEST (TooltipHost, SwitchingTooltipsOffWritesAtOnceAndANewEditorStartsWithout)
{
    vesk::test::ToolkitHome home;
    {
        juce::Component editor;
        TooltipHost host (editor);
        juce::PopupMenu menu;
        host.addOptionsSection (menu, true);
        // The first item switches tooltips off: the host drops its window and writes "0" at once.
        itemsOf (menu)[0].action();
        EXPECT_EQ (host.window(), nullptr); // a tip on show goes with its window
        EXPECT_EQ (settingOnDisk (home.settingsFile(), "showTooltips"), "0");

        juce::PopupMenu again;
        host.addOptionsSection (again, true);
        // A menu built later reflects the new setting.
        EXPECT_FALSE (itemsOf (again)[0].isTicked);
    }
    juce::Component nextEditor;
    // A host created later in the same home reads the saved "0" and starts without a window.
    // Switching tooltips on again creates the window and writes "1".
    TooltipHost next (nextEditor);
    EXPECT_EQ (next.window(), nullptr);
    juce::PopupMenu menu;
    next.addOptionsSection (menu, true);
    itemsOf (menu)[0].action();
    EXPECT_NE (next.window(), nullptr);
    EXPECT_EQ (settingOnDisk (home.settingsFile(), "showTooltips"), "1");
}

TEST (TooltipHost, CheckForUpdatesWritesTheOppositeOfWhatTheMenuShowed)
{
    vesk::test::ToolkitHome home;
    juce::Component editor;
    TooltipHost host (editor);
    juce::PopupMenu menu;
    host.addOptionsSection (menu, true);
    // The item's action writes the opposite of the tick it was built with, so running it twice
    // writes "0" both times.
    const auto item = itemsOf (menu)[1];
    item.action();
    EXPECT_EQ (settingOnDisk (home.settingsFile(), "checkForUpdates"), "0");
    item.action(); // the ticked state was captured when the menu was built
    EXPECT_EQ (settingOnDisk (home.settingsFile(), "checkForUpdates"), "0");

    juce::PopupMenu later;
    host.addOptionsSection (later, true);
    EXPECT_FALSE (itemsOf (later)[1].isTicked);
    itemsOf (later)[1].action();
    EXPECT_EQ (settingOnDisk (home.settingsFile(), "checkForUpdates"), "1");
    // Changing the update setting does not remove the tooltip window.
    EXPECT_NE (host.window(), nullptr); // the update toggle leaves tooltips alone
}

TEST (TooltipHost, MenuActionsDoNothingOnceTheEditorIsGone)
{
    vesk::test::ToolkitHome home;
    juce::PopupMenu menu;
    int opened = 0;
    {
        auto editor = std::make_unique<juce::Component>();
        TooltipHost host (*editor);
        host.addOptionsSection (menu, true);
        host.addShortcutsItem (menu, [&] { ++opened; });
        // Item 2 is the shortcuts command; it runs while the editor exists.
        itemsOf (menu)[2].action();
        EXPECT_EQ (opened, 1);
        // With the editor gone, no item calls back or writes settings: `opened` stays 1 and no
        // settings file appears.
        editor.reset();
        for (const auto& item : itemsOf (menu))
            item.action();
    }
    EXPECT_EQ (opened, 1);
    EXPECT_FALSE (home.settingsFile().exists());

    juce::Component editor;
    TooltipHost host (editor);
    juce::PopupMenu withoutOpen;
    // An empty function is allowed; the action then does nothing.
    host.addShortcutsItem (withoutOpen, {});
    itemsOf (withoutOpen)[0].action(); // no function: nothing to call
}

// A change made through one host's menu shows in the other host's next menu, so both read the same
// settings state.
TEST (TooltipHost, TwoEditorsShareOneSettingsInstance)
{
    vesk::test::ToolkitHome home;
    juce::Component first, second;
    TooltipHost one (first);
    TooltipHost two (second);
    juce::PopupMenu menu;
    one.addOptionsSection (menu, true);
    itemsOf (menu)[1].action();
    juce::PopupMenu seenByTheOther;
    two.addOptionsSection (seenByTheOther, true);
    EXPECT_FALSE (itemsOf (seenByTheOther)[1].isTicked);
}
