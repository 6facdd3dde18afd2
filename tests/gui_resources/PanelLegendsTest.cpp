// The panel legends the generator sets: every legend of every panel at both
// sizes, and a legend without room makes the generator fail.

#include "Panels.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    // Takes its argument by value, so the caller's list keeps its order. Comparing sorted lists
    // ignores placement order but still counts duplicates: a panel with two "FAST" legends fails
    // if only one is set.
    juce::StringArray sorted (juce::StringArray texts)
    {
        texts.sort (false);
        return texts;
    }

    // Adds the text once per repetition without merging equal entries, since the comparison counts
    // them.
    juce::StringArray repeated (const char* text, int times)
    {
        juce::StringArray texts;

        for (int i = 0; i < times; ++i)
            texts.add (text);

        return texts;
    }

    // Both ends are included, so numbers (1, 16) gives sixteen entries; a start above the end
    // gives an empty list.
    juce::StringArray numbers (int from, int to)
    {
        juce::StringArray texts;

        for (int n = from; n <= to; ++n)
            texts.add (juce::String (n));

        return texts;
    }

    // Appends the lists one after another and keeps duplicates, which the two-channel panel needs.
    juce::StringArray joined (std::initializer_list<juce::StringArray> lists)
    {
        juce::StringArray all;

        for (auto& list : lists)
            all.addArray (list);

        return all;
    }

    /** What each panel's front carries, pots, switches, LEDs and the group
        headings: the list the pictures are checked against. */
    juce::StringArray frontPanelLegends (const juce::String& panel)
    {
        if (panel == "3190")
            return { "LIMIT LEVEL dBu", "LIMIT RECOVERY", "ATTACK TIME", "COMPRESS RATIO", "COMPRESS THRESHOLD",
                     "GAIN MAKEUP", "COMPRESS RECOVERY", "POT METER",
                     "FAST", "LIMIT IN", "COMP IN", "METER IN", "LINK" };

        if (panel == "6420")
            return { "I/P GAIN", "HI PASS", "LOW PASS", "GAIN MAKE-UP", "THRESHOLD", "RATIO", "RELEASE", "HYSTERESIS",
                     "THRESHOLD", "RANGE", "RELEASE", "LF", "LF GAIN", "LMF", "LO MID GAIN", "LO MID Q", "HMF HZ",
                     "HI MID GAIN", "HI MID Q", "HF HZ", "HF GAIN", "O/P GAIN",
                     "-20dB", "48V", "PHASE", "FLT SC", "DYN", "INS", "EQ", "EQ SC",
                     "LPF", "HARD", "LINK", "FAST", "AUTO", "SHELF", "SHELF", "HPF", "EXP", "KEY", "FAST", "INV",
                     "HI Q", "HI Q", "WCLK", "AES",
                     "LINE MIC DI DIG", "COMP / GR", "METER", "44.1 48 96 192 DSD" };

        // Two identical channels: the thirteen pot legends appear twice, and the repeated counts
        // are totals for both channels, so four "SHELF" means two per channel.
        if (panel == "6430")
            return joined ({ { "INPUT TRIM", "HI PASS", "LO PASS", "LF HZ", "LF GAIN", "LO MID HZ", "LO MID GAIN", "LO MID Q",
                               "HI MID Q", "HI MID HZ", "HI MID GAIN", "HI KHZ", "HI GAIN" },
                             { "INPUT TRIM", "HI PASS", "LO PASS", "LF HZ", "LF GAIN", "LO MID HZ", "LO MID GAIN", "LO MID Q",
                               "HI MID Q", "HI MID HZ", "HI MID GAIN", "HI KHZ", "HI GAIN" },
                             { "EQ", "EQ" },
                             repeated ("CLIP", 2), repeated ("SIG", 2), repeated ("LPF", 2), repeated ("HPF", 2),
                             repeated ("SHELF", 4), repeated ("HI Q", 4),
                             { "CH 1", "CH 2" } });

        if (panel == "6460")
            return joined ({ numbers (1, 16),
                             { "CUE 1-14", "HP", "2TR", "IMR", "MIX", "WIDTH", "MON", "2TR CUE", "CUT/SOLO", "WCK", "AES",
                               "CUE", "PAN", "LEVEL", "CUT/SOLO", "44.1 48 88 96 176 192 DSD", "MONITOR" } });

        // An unknown panel name yields an empty list, which the test rejects. A new panel
        // therefore can't slip through without its legends being written down here.
        return {};
    }
}

// Checks each panel in two stages: first that the layout names the expected legends, then that
// painting really sets them at both sizes. A failure in the first points at the layout data, one
// in the second at the placing.
TEST (PanelLegends, EveryPanelCarriesItsWholeLegendListAtBothSizes)
{
    const auto layouts = artgen::panelLayouts();
    ASSERT_EQ (layouts.size(), 4u);

    for (auto& layout : layouts)
    {
        const auto expected = sorted (frontPanelLegends (layout.name));
        ASSERT_FALSE (expected.isEmpty()) << layout.name;
        EXPECT_EQ (sorted (artgen::legendTexts (layout)), expected) << layout.name;

        for (bool large : { false, true })
        {
            SCOPED_TRACE ((layout.name + (large ? " large" : " small")).toStdString());
            const auto painted = artgen::paintPanel (layout, large);

            EXPECT_TRUE (painted.missing.isEmpty()) << painted.missing.joinIntoString (", ");
            EXPECT_EQ (sorted (painted.placed), expected);
            // Both widths are fixed for all panels, large being 1.5 times small (1184 * 1.5 =
            // 1776), while the heights come from each layout.
            EXPECT_EQ (painted.image.getWidth(), large ? 1776 : 1184);
            EXPECT_EQ (painted.image.getHeight(), large ? layout.largeHeight : layout.smallHeight);
        }
    }
}

TEST (PanelLegends, ALegendWithoutRoomFailsTheGenerator)
{
    // A private copy that this test may spoil; the later call to panelLayouts() gets fresh ones.
    auto layouts = artgen::panelLayouts();

    // a legend far wider than the panel cannot be set anywhere, nor split into two lines that fit
    auto& crowded = layouts[1];
    // A reference into the copied layouts, so the long text set here also reaches addPanels
    // further down.
    auto& pot = crowded.elements.front();
    // 120 repeats of five characters, less the trailing space, make 599 characters. The spaces
    // leave the painter places to break the line, so the test also covers the case where splitting
    // is possible but doesn't help.
    pot.text = juce::String::repeatedString ("WIDE ", 120).trim();

    const auto painted = artgen::paintPanel (crowded, false);
    EXPECT_TRUE (painted.missing.contains (pot.text));
    EXPECT_FALSE (painted.placed.contains (pot.text));

    artgen::Pictures pictures;
    std::ostringstream errors;
    // One legend without room has to make the whole call fail, and the message must name the panel
    // and each size separately. The 6420 named here is the layout at index 1, so reordering
    // panelLayouts() breaks these two checks.
    EXPECT_FALSE (artgen::addPanels (pictures, layouts, errors));
    EXPECT_NE (errors.str().find ("panel 6420 small: no room for"), std::string::npos) << errors.str();
    EXPECT_NE (errors.str().find ("panel 6420 large: no room for"), std::string::npos) << errors.str();

    // the panels as they are find room for everything
    artgen::Pictures complete;
    std::ostringstream none;
    EXPECT_TRUE (artgen::addPanels (complete, artgen::panelLayouts(), none)) << none.str();
    // Four panels at two sizes each give eight pictures.
    EXPECT_EQ (complete.size(), 8u);
    EXPECT_TRUE (none.str().empty()) << none.str();
}
