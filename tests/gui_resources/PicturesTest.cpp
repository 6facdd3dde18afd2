/*
 * Checks the set of compiled-in pictures as a whole: that each decodes, that the ones in a fixed
 * table have the size and alpha channel given there, and that the set matches
 * resources/pictures.txt in both directions. The table and the manifest are independent lists, so
 * adding, renaming or resizing a picture may need a change in both. The manifest is read from the
 * source tree when the test runs, while the pictures come from the program itself.
 */
#include <gtest/gtest.h>
#include "PictureTestHelpers.h"

using namespace picturetest;

namespace
{
    // Used for the table rows and for parsed manifest lines. The name is a plain pointer that owns
    // nothing: table rows point at string literals, while manifest lines leave it null and keep
    // their names in a separate list.
    struct Expected
    {
        const char* name;
        int width, height;
        bool alpha;
    };

    // Every picture the program names, with the size and alpha channel its
    // users rely on.
    const Expected expectedPictures[] = {
        // sweep knobs and the layers the compressor pot knobs share
        { "knob_blue_small.png", 58, 58, true }, { "knob_grey_small.png", 58, 58, true }, { "knob_red_small.png", 58, 58, true },
        { "knob_lighting_small.png", 58, 58, true }, { "knob_marker_small.png", 58, 58, true }, { "knob_ring_small.png", 58, 58, true },
        { "knob_blue_large.png", 88, 88, true }, { "knob_grey_large.png", 88, 88, true }, { "knob_red_large.png", 88, 88, true },
        { "knob_lighting_large.png", 88, 88, true }, { "knob_marker_large.png", 88, 88, true }, { "knob_ring_large.png", 88, 88, true },
        // detent-switch knobs
        { "switchknob_skirt_small.png", 74, 74, true }, { "switchknob_shadow_small.png", 74, 74, true },
        { "switchknob_cap_small.png", 74, 74, true }, { "switchknob_pointer_small.png", 74, 74, true },
        { "switchknob_marker_small.png", 74, 74, true }, { "switchknob_ring_small.png", 74, 74, true },
        { "switchknob_skirt_large.png", 112, 112, true }, { "switchknob_shadow_large.png", 112, 112, true },
        { "switchknob_cap_large.png", 112, 112, true }, { "switchknob_pointer_large.png", 112, 112, true },
        { "switchknob_marker_large.png", 112, 112, true }, { "switchknob_ring_large.png", 112, 112, true },
        // the OpenGL view's atlas
        { "gl_atlas.png", 2048, 2048, true },
        // LEDs, caps, legends, fader-unit keys
        { "led_unlit_small.png", 14, 14, true }, { "led_red_small.png", 14, 14, true }, { "led_blue_small.png", 14, 14, true },
        { "led_green_small.png", 14, 14, true }, { "led_yellow_small.png", 14, 14, true },
        { "led_unlit_large.png", 20, 20, true }, { "led_red_large.png", 20, 20, true }, { "led_blue_large.png", 20, 20, true },
        { "led_green_large.png", 20, 20, true }, { "led_yellow_large.png", 20, 20, true },
        { "cap_unlit_small.png", 33, 33, true }, { "cap_yellow_small.png", 33, 33, true }, { "cap_red_small.png", 33, 33, true },
        { "cap_green_small.png", 33, 33, true }, { "cap_badge_small.png", 33, 33, true },
        { "cap_unlit_large.png", 49, 49, true }, { "cap_yellow_large.png", 49, 49, true }, { "cap_red_large.png", 49, 49, true },
        { "cap_green_large.png", 49, 49, true }, { "cap_badge_large.png", 49, 49, true },
        { "legend_2trmix_small.png", 33, 33, true }, { "legend_hpmon_small.png", 33, 33, true }, { "legend_insmix_small.png", 33, 33, true },
        { "legend_ins_small.png", 33, 33, true }, { "legend_w_small.png", 33, 33, true }, { "legend_altspk_small.png", 33, 33, true },
        { "legend_pre_small.png", 33, 33, true }, { "legend_post_small.png", 33, 33, true }, { "legend_m_small.png", 33, 33, true },
        { "legend_2trmix_large.png", 49, 49, true }, { "legend_hpmon_large.png", 49, 49, true }, { "legend_insmix_large.png", 49, 49, true },
        { "legend_ins_large.png", 49, 49, true }, { "legend_w_large.png", 49, 49, true }, { "legend_altspk_large.png", 49, 49, true },
        { "key6440_white_small.png", 48, 48, true }, { "key6440_yellow_small.png", 48, 48, true }, { "key6440_red_small.png", 48, 48, true },
        { "key6440_white_large.png", 72, 72, true }, { "key6440_yellow_large.png", 72, 72, true }, { "key6440_red_large.png", 72, 72, true },
        // main view, tool bars, unit pictures
        { "logo.png", 200, 48, true }, { "emblem.png", 200, 200, true }, { "rack_default.png", 512, 248, true },
        { "tool_rescan.png", 512, 512, true }, { "tool_load.png", 512, 512, true }, { "tool_save.png", 512, 512, true },
        { "tool_exit.png", 512, 512, true }, { "tool_zoom_in.png", 512, 512, true }, { "tool_zoom_out.png", 512, 512, true },
        { "tool_start.png", 512, 512, true }, { "tool_stop.png", 512, 512, true }, { "tool_home.png", 512, 512, true },
        { "unit_6460.png", 500, 211, true }, { "unit_3190.png", 500, 211, true }, { "unit_6440.png", 500, 211, true },
        { "unit_6420.png", 500, 211, true }, { "unit_6430.png", 500, 211, true }, { "unit_unknown.png", 256, 256, true },
        // editor panels and routing blocks
        { "panel_3190_small.png", 1184, 109, true }, { "panel_3190_large.png", 1776, 163, true },
        { "panel_6420_small.png", 1184, 109, true }, { "panel_6420_large.png", 1776, 163, true },
        { "panel_6430_small.png", 1184, 109, true }, { "panel_6430_large.png", 1776, 163, true },
        { "panel_6460_small.png", 1184, 217, true }, { "panel_6460_large.png", 1776, 326, true },
        { "block_amp.png", 255, 140, true }, { "block_lpf.png", 255, 140, true }, { "block_hpf.png", 255, 140, true },
        { "block_eq.png", 255, 140, true }, { "block_ins.png", 255, 140, true }, { "block_sc.png", 255, 140, true },
    };

    /** The picture lines of resources/pictures.txt above its "# requested" section. */
    std::vector<Expected> manifestLines (juce::StringArray& names)
    {
        // VESK_SOURCE_DIR has to be defined by the build as a string with the source folder. If
        // the file can't be read the text is empty, no lines result, and the caller's check for an
        // empty list reports it.
        auto manifest = juce::File (VESK_SOURCE_DIR).getChildFile ("resources/pictures.txt");
        std::vector<Expected> lines;

        for (auto& line : juce::StringArray::fromLines (manifest.loadFileAsString()))
        {
            // This has to come before the comment check below: the heading itself starts with "#"
            // and would be skipped as a comment, and the section under it would be read as
            // pictures that must exist.
            if (line.trim().startsWithIgnoreCase ("# requested"))
                break;

            if (line.trim().isEmpty() || line.trim().startsWith ("#"))
                continue;

            // A line has three fields parted by "|": name, size and alpha. For example, "logo.png
            // | 200x48 | yes" becomes those three texts once trimmed.
            auto fields = juce::StringArray::fromTokens (line, "|", {});
            fields.trim();
            // The size splits at "x", so "200x48" gives 200 and 48. Text that isn't a number reads
            // as 0 and then fails the size comparison in the test.
            auto size = juce::StringArray::fromTokens (fields[1], "x", {});
            size.trim();
            names.add (fields[0]);
            // Name and line are added together, so index i in names and in lines always means the
            // same picture. Any alpha field other than exactly "yes" counts as no alpha channel.
            lines.push_back ({ nullptr, size[0].getIntValue(), size[1].getIntValue(), fields[2] == "yes" });
        }

        return lines;
    }
}

// Walks the compiled-in names instead of a list, so a new picture is covered without touching this
// test.
TEST (Pictures, EveryCompiledInPictureDecodes)
{
    for (auto& name : vesk::pictures::allNames())
    {
        SCOPED_TRACE (name.toStdString());
        // A non-fatal check, so one run reports every picture that fails to decode.
        EXPECT_TRUE (vesk::pictures::get (name).isValid());
    }
}

// Works from the table only, so a compiled-in picture missing from it goes unnoticed here; the
// manifest test catches unlisted ones. Not every stem has both sizes: legend_pre, legend_post and
// legend_m are listed only as small.
TEST (Pictures, EachHasItsSizeAndAlphaChannel)
{
    for (auto& e : expectedPictures)
    {
        SCOPED_TRACE (e.name);
        // A fatal check ends the whole test at the first missing picture, so later table rows
        // aren't looked at until that one is mended. The trace names the row.
        ASSERT_TRUE (vesk::pictures::exists (e.name));
        // Uses get directly and not the load helper, which converts to ARGB and would make the
        // alpha check below pass for every picture.
        auto image = vesk::pictures::get (e.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
        EXPECT_EQ (image.hasAlphaChannel(), e.alpha);
    }
}

TEST (Pictures, ManifestAndCompiledInPicturesAgree)
{
    // pictures.txt is what the other code is written against: every listed
    // picture must be compiled in as listed, and nothing compiled in unlisted
    juce::StringArray names;
    auto lines = manifestLines (names);
    // Without this check an unreadable or empty manifest would skip the loop below, and the cause
    // would be hidden behind one failure per compiled-in picture.
    ASSERT_FALSE (lines.empty());

    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i].toStdString());
        ASSERT_TRUE (vesk::pictures::exists (names[i]));
        auto image = vesk::pictures::get (names[i]);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), lines[(size_t) i].width);
        // The cast is needed because the string list is indexed by int and the vector by size_t.
        EXPECT_EQ (image.getHeight(), lines[(size_t) i].height);
        EXPECT_EQ (image.hasAlphaChannel(), lines[(size_t) i].alpha);
    }

    // The opposite direction: each compiled-in name must be among the lines above the "#
    // requested" heading. A picture that has been added but is still listed under that heading
    // fails here until its line is moved up.
    for (auto& compiled : vesk::pictures::allNames())
        EXPECT_TRUE (names.contains (compiled)) << compiled << " is compiled in but not in pictures.txt";
}
