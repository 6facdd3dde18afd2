/*
 * Paints buttons into off-screen images through their look-and-feel objects and checks the pixels,
 * so no window or real mouse is needed. A test sets the button's size and state first, since the
 * painting reads both, then passes the mouse state as plain arguments through paintWith. Looks
 * made of pictures are compared with a stack of the same pictures drawn at the same size, while
 * drawn looks are sampled at chosen pixels for fill, outline, text or arrow. Most looks are driven
 * by tables of cases, one row per painting. A few tests cover what lies behind the painting: the
 * compiled-in pictures, the lazily decoded set and the popup flag set by a click.
 */
#include "ShellFixture.h"

#include "PixelChecks.h"
#include "resources/Pictures.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"
#include "widgets/buttons/VeskButton6440LargeLnF.h"
#include "widgets/buttons/VeskButton6440SmallLnF.h"
#include "widgets/buttons/VeskButtonLargeLedLnF.h"
#include "widgets/buttons/VeskButtonLargeLnF.h"
#include "widgets/buttons/VeskButtonSmallLedLnF.h"
#include "widgets/buttons/VeskButtonSmallLnF.h"
#include "widgets/buttons/VeskButtonToolBar2.h"
#include "widgets/buttons/VeskButtonWithImage2.h"

using pixels::samePixels;
using pixels::darkest;

namespace
{
    /** What a look-and-feel paints for a button, with the given mouse state. */
    juce::Image paintWith (juce::LookAndFeel& lnf, juce::DrawableButton& button,
                           bool highlighted = false, bool down = false)
    {
        // The image starts cleared, so a pixel the look leaves alone reads as 0x00000000. The
        // tables rely on this for rows that expect nothing to be painted.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        lnf.drawDrawableButton (g, button, highlighted, down);
        return image;
    }

    /** The named pictures stacked, each stretched over the whole area. */
    juce::Image stackOf (const std::vector<const char*>& names, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);

        // The order of the names is the painting order, bottom picture first, so a cap must come
        // before its legend. A name that does not load adds no layer, which makes a misspelt
        // expected name look like a missing picture rather than an error here.
        for (auto* name : names)
            if (auto d = buttonpictures::loadDrawable (name))
                d->drawWithin (g, { 0.0f, 0.0f, (float) w, (float) h }, juce::RectanglePlacement::stretchToFit, 1.0f);

        return image;
    }

    juce::Image solid (juce::Colour colour, int w = 16, int h = 16)
    {
        // No clearing on creation is needed, because the next line sets each pixel to the colour.
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Compares the four channels one by one, so a failure shows which of them is off. Alpha is
    // included, which matters for fills that are meant to stay half transparent.
    void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
    {
        EXPECT_NEAR (actual.getRed(),   expected.getRed(),   tolerance) << what;
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
        EXPECT_NEAR (actual.getBlue(),  expected.getBlue(),  tolerance) << what;
        EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << what;
    }
}

//==============================================================================
TEST (ButtonPictures, EveryPictureTheButtonsNameIsCompiledIn)
{
    auto names = buttonpictures::allPictureNames();
    // These pictures are added by hand because the test wants them checked along with the ones
    // from allPictureNames. A picture is looked up by its name at run time, so a wrong name would
    // otherwise show only as a gap on screen.
    names.addArray ({ "logo.png", "emblem.png", "rack_default.png", "tool_rescan.png", "tool_load.png",
                      "tool_save.png", "tool_exit.png", "tool_zoom_in.png", "tool_zoom_out.png" });

    for (auto& name : names)
        EXPECT_TRUE (vesk::pictures::exists (name)) << name;
}

TEST (ButtonPictures, ALazySetDecodesEachPictureOnceAndGivesNullForWhatIsNotThere)
{
    // One real picture and one missing one, so that index 0 decodes, index 1 finds nothing and
    // index 2 lies just past the end.
    static const char* const names[] = { "cap_red_large.png", "no_such_picture.png" };
    buttonpictures::LazyDrawables set (names);
    ASSERT_EQ (set.size(), 2u);

    const auto* first = set[0];
    ASSERT_NE (first, nullptr);
    // The same address on the second access shows that the drawable was kept and not built again.
    EXPECT_EQ (set[0], first) << "decoded again";
    EXPECT_EQ (first->getDrawableBounds().getWidth(), (float) vesk::pictures::get (names[0]).getWidth());
    EXPECT_EQ (set[1], nullptr);
    // Asked a second time on purpose: a picture that was not found must stay null on later
    // accesses too.
    EXPECT_EQ (set[1], nullptr);
    // Index 2 equals the size, so this pins down that an index past the end yields null instead of
    // reading beyond the name table.
    EXPECT_EQ (set[2], nullptr);
}

//==============================================================================
enum class Look { ledLarge, ledSmall, capLarge, capSmall, keyLarge, keySmall };

// One row of the picture tables: the look to use, the three button values that may choose its
// pictures, and the pictures expected from them.
struct PictureCase
{
    Look look;
    bool ledOn;
    int stateIndex;
    int legendKind;
    std::vector<const char*> expected;   // the stack that must be painted
};

class StatePictureTest  : public ::testing::TestWithParam<PictureCase> {};

TEST_P (StatePictureTest, PaintsTheMappedPictures)
{
    const auto& c = GetParam();
    // Held by a common base so that one test body serves the six looks; the drawing call in
    // paintWith is virtual and reaches the chosen class.
    std::unique_ptr<juce::LookAndFeel_V2> lnf;
    // Each look gets its own size, and the expected stack is drawn at that same size. Both sides
    // are then scaled alike, so the comparison can demand equal pixels. A look added to the enum
    // needs a case below, or lnf stays null and is dereferenced when painting.
    int size = 0;

    switch (c.look)
    {
        case Look::ledLarge: lnf = std::make_unique<VeskButtonLargeLedLnF>();  size = 20; break;
        case Look::ledSmall: lnf = std::make_unique<VeskButtonSmallLedLnF>();  size = 14; break;
        case Look::capLarge: lnf = std::make_unique<VeskButtonLargeLnF>();     size = 49; break;
        case Look::capSmall: lnf = std::make_unique<VeskButtonSmallLnF>();     size = 33; break;
        case Look::keyLarge: lnf = std::make_unique<VeskButton6440LargeLnF>(); size = 72; break;
        case Look::keySmall: lnf = std::make_unique<VeskButton6440SmallLnF>(); size = 48; break;
    }

    // The legend kind is fixed at construction, while the LED flag and the state index are set
    // afterwards and must be in place before painting.
    VeskButton button ("Sw", c.legendKind);
    button.setSize (size, size);
    button.ledOn = c.ledOn;
    button.stateIndex = c.stateIndex;

    // the mouse state does not matter to the picture looks
    EXPECT_TRUE (samePixels (paintWith (*lnf, button, true, true), stackOf (c.expected, size, size)));
    EXPECT_TRUE (samePixels (paintWith (*lnf, button), stackOf (c.expected, size, size)));
}

// With ledOn false the unlit picture is expected whatever the index, as in the first row with
// index 3. When lit, 1 to 4 give red, blue, green and yellow, and the other tested indices, 0 and
// 7, fall back to unlit.
INSTANTIATE_TEST_SUITE_P (Leds, StatePictureTest, ::testing::Values (
    PictureCase { Look::ledLarge, false, 3, 0, { "led_unlit_large.png" } },
    PictureCase { Look::ledLarge, true,  0, 0, { "led_unlit_large.png" } },
    PictureCase { Look::ledLarge, true,  1, 0, { "led_red_large.png" } },
    PictureCase { Look::ledLarge, true,  2, 0, { "led_blue_large.png" } },
    PictureCase { Look::ledLarge, true,  3, 0, { "led_green_large.png" } },
    PictureCase { Look::ledLarge, true,  4, 0, { "led_yellow_large.png" } },
    PictureCase { Look::ledLarge, true,  7, 0, { "led_unlit_large.png" } },
    PictureCase { Look::ledSmall, false, 1, 0, { "led_unlit_small.png" } },
    PictureCase { Look::ledSmall, true,  4, 0, { "led_yellow_small.png" } },
    PictureCase { Look::ledSmall, true,  7, 0, { "led_unlit_small.png" } }));

// The state index picks the cap and the legend kind picks the picture above it: index 5 with kind
// 6 gives the red cap under the altspk legend. Index 0 is unlit, 3 yellow, 5 red and 6 the badge,
// while 1, 2, 4 and 7 are green. The small rows use only kinds that have a legend picture, because
// without one the small look writes the button's name, which a stack of pictures cannot match.
INSTANTIATE_TEST_SUITE_P (Caps, StatePictureTest, ::testing::Values (
    PictureCase { Look::capLarge, false, 0, 1, { "cap_unlit_large.png", "legend_2trmix_large.png" } },
    PictureCase { Look::capLarge, false, 3, 0, { "cap_yellow_large.png" } },     // ledOn is not read
    PictureCase { Look::capLarge, true,  5, 6, { "cap_red_large.png", "legend_altspk_large.png" } },
    PictureCase { Look::capLarge, true,  6, 0, { "cap_badge_large.png" } },
    PictureCase { Look::capLarge, true,  1, 2, { "cap_green_large.png", "legend_hpmon_large.png" } },
    PictureCase { Look::capLarge, true,  7, 0, { "cap_green_large.png" } },
    PictureCase { Look::capLarge, true,  2, 7, { "cap_green_large.png" } },      // no PRE in the large set
    PictureCase { Look::capSmall, true,  4, 7, { "cap_green_small.png", "legend_pre_small.png" } },
    PictureCase { Look::capSmall, true,  3, 8, { "cap_yellow_small.png", "legend_post_small.png" } },
    PictureCase { Look::capSmall, true,  0, 9, { "cap_unlit_small.png", "legend_m_small.png" } },
    PictureCase { Look::capSmall, true,  5, 5, { "cap_red_small.png", "legend_w_small.png" } },
    PictureCase { Look::capSmall, true,  6, 3, { "cap_badge_small.png", "legend_insmix_small.png" } },
    PictureCase { Look::capSmall, true,  0, 4, { "cap_unlit_small.png", "legend_ins_small.png" } }));

// Index 0 is white and 2 is yellow; the other tested values, 1, 3 and 7, give red. Red is
// therefore the fallback here, unlike the LEDs, which fall back to unlit.
INSTANTIATE_TEST_SUITE_P (Keys6440, StatePictureTest, ::testing::Values (
    PictureCase { Look::keyLarge, false, 0, 0, { "key6440_white_large.png" } },
    PictureCase { Look::keyLarge, false, 2, 0, { "key6440_yellow_large.png" } },
    PictureCase { Look::keyLarge, false, 1, 0, { "key6440_red_large.png" } },
    PictureCase { Look::keyLarge, false, 7, 0, { "key6440_red_large.png" } },
    PictureCase { Look::keySmall, true,  0, 0, { "key6440_white_small.png" } },
    PictureCase { Look::keySmall, true,  2, 0, { "key6440_yellow_small.png" } },
    PictureCase { Look::keySmall, true,  3, 0, { "key6440_red_small.png" } }));

TEST (SmallSwitchLook, AKindWithoutALegendCarriesTheButtonsName)
{
    VeskButtonSmallLnF lnf;

    // Kind 0 and the values on either side of the legend range, 10 and -1, must take the path that
    // writes the name.
    for (int kind : { 0, 10, -1 })
    {
        VeskButton button ("PFL", kind);
        button.setSize (33, 33);
        // Asserts only that something was added to the bare cap. The lettering depends on the
        // fonts of the machine, so its exact pixels are not compared.
        EXPECT_FALSE (samePixels (paintWith (lnf, button), stackOf ({ "cap_unlit_small.png" }, 33, 33))) << kind;
    }

    // the large set writes nothing for such a kind
    VeskButtonLargeLnF large;
    VeskButton button ("PFL", 0);
    button.setSize (49, 49);
    EXPECT_TRUE (samePixels (paintWith (large, button), stackOf ({ "cap_unlit_large.png" }, 49, 49)));
}

//==============================================================================
struct TileBackgroundCase
{
    bool toggled, down, highlighted;
    juce::uint32 fill;
    bool outline;
};

class TileBackgroundTest  : public ::testing::TestWithParam<TileBackgroundCase> {};

TEST_P (TileBackgroundTest, FillAndOutline)
{
    const auto& c = GetParam();
    VeskButtonRackPresent lnf;
    VeskButtonWithRack tile ("Rack", {});
    tile.setSize (234, 140);
    tile.setToggleState (c.toggled, juce::dontSendNotification);

    // paintWith takes highlighted before down, the reverse of the order in the case struct. Both
    // are bools, so swapping them would compile and silently test other rows.
    auto image = paintWith (lnf, tile, c.highlighted, c.down);
    // The sample at the top middle, row 2, is inside the outline and well above the model text,
    // which is centred near row 140 / 6 = 23. The two edge samples are the left column at half
    // height and the last pixel of the bottom right corner, so the outline has to reach the corner
    // as well.
    EXPECT_EQ (image.getPixelAt (117, 2).getARGB(), c.fill);
    EXPECT_EQ (image.getPixelAt (0, 70).getARGB(), c.outline ? 0xff000000 : c.fill);
    EXPECT_EQ (image.getPixelAt (233, 139).getARGB(), c.outline ? 0xff000000 : c.fill);
}

// The eight rows are the full set of combinations of three flags. Toggled fixes the fill at
// e1e1e1; otherwise down beats highlighted, which beats idle. The outline follows the mouse alone
// and appears when either down or highlighted is set.
INSTANTIATE_TEST_SUITE_P (Tiles, TileBackgroundTest, ::testing::Values (
    TileBackgroundCase { true,  true,  false, 0xffe1e1e1, true },
    TileBackgroundCase { true,  true,  true,  0xffe1e1e1, true },
    TileBackgroundCase { true,  false, true,  0xffe1e1e1, true },
    TileBackgroundCase { true,  false, false, 0xffe1e1e1, false },
    TileBackgroundCase { false, true,  true,  0xfff1f1f1, true },
    TileBackgroundCase { false, true,  false, 0xfff1f1f1, true },
    TileBackgroundCase { false, false, true,  0xfffefefe, true },
    TileBackgroundCase { false, false, false, 0xfff9f9f9, false }));

namespace
{
    /** Rows (of the tile) holding text: anything darker than the ground, in
        the horizontal band x0..x1. */
    bool darkPixelsNear (const juce::Image& image, float y, float x0, float x1)
    {
        // Scans nine rows around y, so 147.9 covers rows 143 to 151; x1 itself is excluded. A
        // transparent pixel has brightness 0 and counts as dark, so the band must lie inside the
        // image and on painted ground. The tile fills pass easily, the darkest being e1e1e1 at
        // about 0.88.
        for (int row = (int) y - 4; row <= (int) y + 4; ++row)
            for (int x = (int) x0; x < (int) x1; ++x)
                if (image.getPixelAt (x, row).getBrightness() < 0.5f)
                    return true;

        return false;
    }
}

// The name becomes part of the test's name, excluded is applied as the toggle state, and
// twoColumns is the expected layout.
struct TileTextCase
{
    const char* name;
    const char* model;
    const char* unitName;
    bool excluded;
    bool twoColumns;
};

class TileTextTest  : public ::testing::TestWithParam<TileTextCase> {};

TEST_P (TileTextTest, LowerLinesInOneOrTwoColumns)
{
    const auto& c = GetParam();
    VeskButtonRackPresent lnf;
    VeskButtonWithRack tile ("Rack", {});
    tile.setSize (351, 210);
    tile.fontHeight = 30.0f;
    tile.setRackModelText (c.model);
    tile.setRackNameText (c.unitName);
    // The role is emptied so that no role text can appear in the right half, which the two-column
    // check expects to be free of lettering.
    tile.setRackRoleText ("");
    tile.setToggleState (c.excluded, juce::dontSendNotification);

    // Painted without any mouse state, which keeps the black outline away. With it, column 0 would
    // be dark in each band and the checks for missing text would fail.
    auto image = paintWith (lnf, tile);
    const float w = 351.0f, h = 210.0f;

    // the second line: centred on H / 1.42 over the width, or on H / 1.17 in the left half
    if (c.twoColumns)
    {
        EXPECT_FALSE (darkPixelsNear (image, h / 1.42f, 0.0f, w));
        EXPECT_TRUE (darkPixelsNear (image, h / 1.17f, 0.0f, w / 2.0f));
        EXPECT_FALSE (darkPixelsNear (image, h / 1.17f, w / 2.0f + 20.0f, w));
    }
    else
    {
        EXPECT_TRUE (darkPixelsNear (image, h / 1.42f, 0.0f, w));
        EXPECT_FALSE (darkPixelsNear (image, h / 1.17f, 0.0f, w));
    }

    EXPECT_TRUE (darkPixelsNear (image, h / 6.0f, 0.0f, w));   // the model line
}

// A 3190 keeps one column whether excluded or not. A 6440 gets two when it has a name, and also
// when it is excluded without one. The lambda makes the test names from the rows, so these must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (Tiles, TileTextTest, ::testing::Values (
    TileTextCase { "plain3190",          "3190/R", "Comp",    false, false },
    TileTextCase { "excluded3190",       "3190/R", "Comp",    true,  false },
    TileTextCase { "named6440",          "6440",   "FaderA",  false, true },
    TileTextCase { "excludedUnnamed6440", "6440",  "",        true,  true }),
    [] (const auto& info) { return std::string (info.param.name); });

// The counterpart to the 6440 rows above: with neither a name nor the excluded state there is
// nothing to split, so the role takes the full width.
TEST (TileLook, UnnamedIncluded6440KeepsOneColumnForItsRole)
{
    VeskButtonRackPresent lnf;
    VeskButtonWithRack tile ("Rack", {});
    tile.setSize (351, 210);
    tile.fontHeight = 30.0f;
    tile.setRackModelText ("6440");
    tile.setRackRoleText ("(Primary)");

    auto image = paintWith (lnf, tile);
    // the role line is centred over the whole width: it reaches left of W / 2.4
    EXPECT_TRUE (darkPixelsNear (image, 210.0f / 1.17f, 100.0f, 146.0f));
}

TEST (TileLook, ExcludedTileDrawsItsPictureAtHalfOpacity)
{
    VeskButtonRackPresent lnf;

    for (bool excluded : { false, true })
    {
        // The picture is a small plain blue square. The sampled column 10 can be blue only if the
        // picture is stretched across the tile: kept square and centred in an area about 88 high,
        // it would span roughly columns 73 to 161.
        VeskButtonWithRack tile ("Rack", solid (juce::Colour (0xff0000ff)));
        tile.setSize (234, 140);
        tile.setToggleState (excluded, juce::dontSendNotification);

        // inside (0, 0.19 H, W, 0.63 H), away from the text lines
        const auto pixel = paintWith (lnf, tile).getPixelAt (10, 60);
        // Half of blue over the toggled fill e1e1e1 comes to about (112, 112, 240). The tolerance
        // of 3 below absorbs rounding in the blend.
        const auto expected = excluded ? juce::Colour (0xffe1e1e1).interpolatedWith (juce::Colour (0xff0000ff), 0.5f)
                                       : juce::Colour (0xff0000ff);
        expectNear (pixel, expected, 3, excluded ? "excluded" : "included");
    }
}

TEST (TileClick, RightButtonOrCtrlAsksForThePopup)
{
    struct Case { juce::ModifierKeys mods; bool popup; };

    for (auto c : { Case { juce::ModifierKeys::leftButtonModifier, false },
                    Case { juce::ModifierKeys::rightButtonModifier, true },
                    Case { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true },
                    Case { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier), false },
                    Case { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), false } })
    {
        // The using declaration makes clicked public in this local type, so the test can pass
        // modifier keys directly without building a mouse event.
        struct Tile  : public VeskButtonWithRack
        {
            Tile() : VeskButtonWithRack ("Rack", {}) {}
            using VeskButtonWithRack::clicked;
        };

        Tile tile;
        // Preset to the opposite of the expected value, so clicked has to write the flag both
        // ways. A plain left click must clear a request left by an earlier right click, not just
        // leave the flag alone.
        tile.popupRequested = ! c.popup;
        tile.clicked (c.mods);
        EXPECT_EQ (tile.popupRequested, c.popup) << c.mods.getRawFlags();
    }
}

//==============================================================================
struct ToolCase
{
    int toolState;
    bool down, highlighted, enabled;
    juce::uint32 fill;       // 0: nothing painted there
    bool outline;
    bool picture;            // the picture is drawn
};

class ToolBarTest  : public ::testing::TestWithParam<ToolCase> {};

TEST_P (ToolBarTest, BackgroundTextAndPicture)
{
    const auto& c = GetParam();
    VeskButtonToolBar lnf;
    juce::Component parent;
    VeskButtonWithImage button ("Rescan", solid (juce::Colour (0xff00ff00)));
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 120, 100);
    button.toolState = c.toolState;
    parent.setEnabled (c.enabled);   // a disabled parent counts as disabled

    // Highlighted goes first here too, although the struct lists down first.
    auto image = paintWith (lnf, button, c.highlighted, c.down);
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), c.fill);
    EXPECT_EQ (image.getPixelAt (0, 50).getARGB(), c.outline ? 0xff000000 : c.fill);

    // picture square (W/2 - W/12, H/5, W/6, W/6) = (50, 20, 20, 20)
    const auto centre = image.getPixelAt (60, 30).getARGB();
    // Only pure, unblended green counts as the picture. For the disabled rows it is enough that
    // the centre has some other colour.
    EXPECT_EQ (centre == 0xff00ff00, c.picture);
}

// State 0 follows the mouse: transparent when idle, white under the mouse, red when pressed. State
// 3 is red with an outline, and state 1 is black without one even under the mouse. Disabling
// leaves the background as it was, as the last two rows show, and changes only the picture.
INSTANTIATE_TEST_SUITE_P (Tools, ToolBarTest, ::testing::Values (
    ToolCase { 0, false, false, true,  0x00000000, false, true },
    ToolCase { 0, false, true,  true,  0xffffffff, true,  true },
    ToolCase { 0, true,  true,  true,  0xffc4141a, true,  true },
    ToolCase { 3, false, false, true,  0xffc4141a, true,  true },
    ToolCase { 1, false, true,  true,  0xff000000, false, true },
    ToolCase { 3, false, false, false, 0xffc4141a, true,  false },
    ToolCase { 0, false, true,  false, 0xffffffff, true,  false }));

//==============================================================================
struct BlockCase
{
    const char* name;
    int toolState;
    bool down, highlighted, fixedColour, lineMode;
    juce::uint32 fill;   // at (5, 5)
};

class ToolBar2Test  : public ::testing::TestWithParam<BlockCase> {};

TEST_P (ToolBar2Test, BlockFillsAndLines)
{
    const auto& c = GetParam();
    VeskButtonToolBar2 lnf;
    VeskButtonWithImage2 block ("EQ", {});
    block.setSize (100, 60);
    block.toolState = c.toolState;
    block.fixedColour = c.fixedColour;
    block.lineMode = c.lineMode;
    // Without the head the painted line is just the shaft. The vertical test further down leaves
    // this member at its default and does expect a head.
    block.arrowHead = false;

    auto image = paintWith (lnf, block, c.highlighted, c.down);
    expectNear (image.getPixelAt (5, 5), juce::Colour (c.fill), 3, c.name);   // half alpha rounds

    if (c.lineMode)
    {
        // (50, 30) is the centre of the 100 x 60 block, while the (5, 5) sample above lies off the
        // line and must stay transparent in this mode.
        EXPECT_EQ (image.getPixelAt (50, 30).getARGB(), 0xff000000);   // the line along h / 2
    }
}

// State 0 is blue, darker under the mouse and half-transparent white when pressed; fixedColour
// keeps the plain blue under the mouse. State 3 is red and state 2 black. In the last row lineMode
// wins over state, press and highlight together, so no block is filled.
INSTANTIATE_TEST_SUITE_P (Blocks, ToolBar2Test, ::testing::Values (
    BlockCase { "plain",            0, false, false, false, false, 0xff0f00f0 },
    BlockCase { "hover",            0, false, true,  false, false, 0xff0a00a0 },
    BlockCase { "pressed",          0, true,  true,  false, false, 0x80ffffff },
    BlockCase { "fixedHover",       0, false, true,  true,  false, 0xff0f00f0 },
    BlockCase { "active",           3, false, false, false, false, 0xffc4141a },
    BlockCase { "otherState",       2, false, false, false, false, 0xff000000 },
    BlockCase { "lineIgnoresState", 3, true,  true,  false, true,  0x00000000 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ToolBar2Look, VerticalArrowRunsUpTheMiddle)
{
    VeskButtonToolBar2 lnf;
    VeskButtonWithImage2 arrow ("", {});
    arrow.setSize (40, 100);
    arrow.lineMode = true;
    arrow.verticalLine = true;

    auto image = paintWith (lnf, arrow);
    // Column 20 is the middle of the 40-wide arrow and column 3 is far off the shaft. Column 17,
    // used next, lies just left of the shaft, so it is painted near the top, where the head
    // spreads, and empty near the bottom.
    EXPECT_EQ (image.getPixelAt (20, 60).getARGB(), 0xff000000);
    EXPECT_EQ (image.getPixelAt (3, 60).getARGB(), 0x00000000);
    // the head at the top end is wider than the shaft
    EXPECT_GT (image.getPixelAt (17, 8).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (17, 90).getAlpha(), 0);
}

//==============================================================================
struct TextButtonCase
{
    bool down, toggled, highlighted;
    juce::uint32 fill, outline;
};

class TextButtonLookTest  : public ::testing::TestWithParam<TextButtonCase> {};

TEST_P (TextButtonLookTest, FillAndOutline)
{
    const auto& c = GetParam();
    VeskTextButtonLNF lnf;
    VeskTextButton button ("");
    button.setSize (120, 30);
    button.setToggleState (c.toggled, juce::dontSendNotification);

    auto image = paintWith (lnf, button, c.highlighted, c.down);
    EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), c.fill);
    EXPECT_EQ (image.getPixelAt (0, 15).getARGB(), c.outline);
}

// Down decides the fill before toggled does, so the first two rows agree. The outline is black
// when pressed or under the mouse; otherwise it is 595959 for a toggled button and aaaaaa for a
// plain one.
INSTANTIATE_TEST_SUITE_P (TextButtons, TextButtonLookTest, ::testing::Values (
    TextButtonCase { true,  false, false, 0xffe2daa8, 0xff000000 },
    TextButtonCase { true,  true,  false, 0xffe2daa8, 0xff000000 },
    TextButtonCase { false, true,  true,  0xffffef81, 0xff000000 },
    TextButtonCase { false, true,  false, 0xffffef81, 0xff595959 },
    TextButtonCase { false, false, true,  0xfff3f3f3, 0xff000000 },
    TextButtonCase { false, false, false, 0xfff3f3f3, 0xffaaaaaa }));

TEST (TextButtonLook, ADisabledButtonIsGreyedTextAndFrameAlsoInADisabledParent)
{
    VeskTextButtonLNF lnf;

    for (bool toggled : { false, true })
        for (bool disableParent : { false, true })
        {
            SCOPED_TRACE (juce::String ("toggled ") + (toggled ? "yes" : "no") + (disableParent ? ", parent disabled" : ""));
            // Disabling this parent leaves the button's own flag set, but JUCE's isEnabled also
            // asks the parents. The look must therefore go by isEnabled to grey the button in both
            // variants.
            juce::Component parent;
            VeskTextButton button ("Copy Ch1 to Ch2");
            button.setButtonText (button.getName());
            button.setSize (140, 30);
            button.setToggleState (toggled, juce::dontSendNotification);
            parent.addAndMakeVisible (button);

            // Taken before anything is disabled, as the reference for the comparison below.
            const auto enabled = paintWith (lnf, button);
            (disableParent ? (juce::Component&) parent : button).setEnabled (false);
            const auto disabled = paintWith (lnf, button);

            EXPECT_FALSE (samePixels (enabled, disabled));
            EXPECT_EQ (disabled.getPixelAt (0, 15).getARGB(), VeskTextButtonLNF::disabledOutline);
            // A toggled button has its own disabled fill, so its state stays visible; an untoggled
            // one keeps its normal f3f3f3.
            EXPECT_EQ (disabled.getPixelAt (4, 4).getARGB(),
                       toggled ? VeskTextButtonLNF::disabledToggledFill : 0xfff3f3f3u);

            // black lettering becomes grey: nothing darker than the grey text is left
            EXPECT_LT (darkest (enabled), 0.2f);
            // The frame is measured along with the text. Enabled, it is 595959 at its darkest,
            // about 0.35, so the value under 0.2 above has to come from the lettering. Disabled,
            // text and frame must both stay above 0.5.
            EXPECT_GT (darkest (disabled), 0.5f);
        }
}

TEST (SimpleButtonLook, ADisabledButtonsFrameIsGreyedLikeItsText)
{
    buttonLookAndFeelSimple lnf;
    juce::TextButton button ("Go");
    button.setSize (100, 40);

    // Paints afresh on each call with the button's current enabled state. The background colour is
    // transparent, so the alpha at the left edge comes from the frame alone.
    const auto frameAlpha = [&]
    {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::transparentBlack, false, false);
        return image.getPixelAt (0, 20).getAlpha();
    };

    const auto enabledAlpha = frameAlpha();
    button.setEnabled (false);
    // The frame must lose more than a quarter of its alpha: from 255, for example, it has to fall
    // below 191.
    EXPECT_LT (frameAlpha(), enabledAlpha * 3 / 4);
}

//==============================================================================
TEST (SimpleButtonLook, RoundedBoxInTheButtonsColourWithAThickerOutlineUnderTheMouse)
{
    buttonLookAndFeelSimple lnf;
    juce::TextButton button ("Go");
    button.setSize (100, 40);

    for (bool highlighted : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colour (0xff00ff00), highlighted, false);

        EXPECT_EQ (image.getPixelAt (50, 20).getARGB(), 0xff00ff00u);
        // a 2-px stroke covers x = 1 on the left edge; a 4-px stroke also x = 1.5 .. 2
        EXPECT_EQ (image.getPixelAt (0, 20).getBrightness() < 0.3f, true);
        // Column 1 is the one that tells the two outlines apart. Under the mouse the dark stroke
        // reaches it; otherwise it shows mostly the green fill, whose brightness is 1.
        EXPECT_EQ (image.getPixelAt (1, 20).getBrightness() < 0.3f, highlighted);
    }

    EXPECT_TRUE (buttonLookAndFeelSimple::typefaceName().isNotEmpty());
    // Equal addresses show that the name is looked up once and returned by reference, not built
    // again for each call.
    EXPECT_EQ (&buttonLookAndFeelSimple::typefaceName(), &buttonLookAndFeelSimple::typefaceName());
}
