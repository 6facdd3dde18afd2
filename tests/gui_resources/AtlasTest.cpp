#include <gtest/gtest.h>
#include "PictureTestHelpers.h"

using namespace picturetest;

// The OpenGL view reads the atlas only through fixed texture coordinates
// (u from the left, v from the bottom). These tests look at the pixels
// those coordinates reach.

namespace
{
    constexpr int atlasSide = 2048;

    const juce::Image& atlas()
    {
        static const juce::Image image = load ("gl_atlas.png");
        return image;
    }

    juce::Point<double> texel (double u, double v) { return { u * atlasSide, (1.0 - v) * atlasSide }; }

    /** Pixels of the texture rectangle u0..u1, v0..v1. */
    juce::Rectangle<int> texels (double u0, double u1, double v0, double v1)
    {
        auto a = texel (u0, v1), b = texel (u1, v0);
        return juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (a.x), juce::roundToInt (a.y), juce::roundToInt (b.x), juce::roundToInt (b.y));
    }

    /** The 256-px cell in column c, row r (rows from the top), as the knob quads sample it. */
    juce::Rectangle<int> cell (int c, int r) { return texels (c * 0.125, c * 0.125 + 0.125, 0.875 - r * 0.125, 1.0 - r * 0.125); }

    double faderOffset (int i) { return i < 4 ? 0.0 : i < 8 ? 0.011 : i < 12 ? 0.024 : i < 16 ? 0.036 : i == 16 ? 0.187 : 0.238; }

    /** Panel rows (atlas y) where the stored-level marker's middle lands for a level. */
    double markerMiddleY (int level)
    {
        auto top = level * 0.00535 - 0.54 - 0.132;
        auto middle = top - 0.0115;
        // the panel quad spans y 1..-1 and v 0.3667..0
        auto v = (middle + 1.0) * 0.5 * 0.36669921875;
        return texel (0, v).y;
    }

    /** Atlas x of the middle of fader i's marker: where its slot must run. */
    double markerMiddleX (int i)
    {
        auto left = i * 0.0829 + faderOffset (i) - 0.8475;
        return texel ((left + 0.0375 + 1.0) * 0.5, 0).x;
    }

    enum class Look { disc, shading, pointerAtTop, markerAtTop, pointerLines };

    struct CellCase { int column, row; Look look; const char* what; };

    const CellCase knobCells[] = {
        { 0, 0, Look::disc, "black knob disc in a grey rim" },   { 1, 0, Look::pointerAtTop, "short pointer line" },
        { 2, 0, Look::shading, "ring highlight" },       { 3, 0, Look::disc, "small grey knob" },
        { 4, 0, Look::shading, "crescent shading" },
        { 0, 1, Look::disc, "silver skirt" },                    { 1, 1, Look::shading, "bar shadow" },
        { 2, 1, Look::disc, "bar-shaped knob" },                 { 3, 1, Look::pointerLines, "pointer lines" },
        { 4, 1, Look::shading, "crescent lighting" },    { 5, 1, Look::markerAtTop, "marker tick" },
        { 0, 2, Look::disc, "blue knob" },                       { 1, 2, Look::disc, "red knob" },
        { 2, 2, Look::disc, "grey knob" },                       { 3, 2, Look::shading, "crescent lighting" },
        { 4, 2, Look::markerAtTop, "marker tick" },              { 5, 2, Look::shading, "circular shadow" },
    };
}

TEST (Atlas, KnobCellsAreUprightAndCentredInTheirCells)
{
    for (auto& k : knobCells)
    {
        SCOPED_TRACE (juce::String (k.column) + "," + juce::String (k.row) + " " + k.what);
        auto area = cell (k.column, k.row);
        auto centre = area.toDouble().getCentre();
        auto upperHalf = area.withHeight (area.getHeight() / 2);
        auto lowerHalf = upperHalf.translated (0, area.getHeight() / 2);
        auto content = alphaBounds (atlas(), area);
        ASSERT_FALSE (content.isEmpty());

        // clear of the cell's edges, so filtering never pulls in a neighbour
        EXPECT_TRUE (area.reduced (2).contains (content));

        switch (k.look)
        {
            case Look::disc:
            {
                auto middle = alphaCentroid (atlas(), area);
                EXPECT_NEAR (middle.x, centre.x, 3.0);
                EXPECT_NEAR (middle.y, centre.y, 3.0);
                EXPECT_EQ (maxAlpha (atlas(), area), 255);
                break;
            }
            case Look::shading:
            {
                // lighting and shadows lie over the knob and let it show through
                EXPECT_LT (maxAlpha (atlas(), area), 255);
                EXPECT_TRUE (juce::Rectangle<int> (244, 244).withCentre (area.getCentre()).contains (content));
                break;
            }
            case Look::pointerAtTop:
            case Look::markerAtTop:
                EXPECT_EQ (maxAlpha (atlas(), lowerHalf), 0);
                EXPECT_NEAR (content.toDouble().getCentreX(), centre.x, 0.6);
                if (k.look == Look::markerAtTop)
                {
                    EXPECT_LT (content.getBottom(), area.getY() + 40);
                    EXPECT_GT (share (atlas(), content.reduced (2), isMagenta), 0.8);
                }
                break;
            case Look::pointerLines:
                EXPECT_GT (share (atlas(), juce::Rectangle<int> (4, 30).withCentre ({ (int) centre.x, area.getY() + 48 }), isLight), 0.9);
                EXPECT_GT (share (atlas(), juce::Rectangle<int> (4, 30).withCentre ({ (int) centre.x, area.getBottom() - 48 }), isDark), 0.9);
                break;
        }
    }
}

TEST (Atlas, SweepKnobsCarryTheirColourAndALightPointerAtTheTop)
{
    struct { int column; std::function<bool (juce::Colour)> tint; } knobs[] = {
        { 0, [] (juce::Colour c) { return c.getBlue() > c.getRed() + 40; } },
        { 1, [] (juce::Colour c) { return c.getRed() > c.getBlue() + 40; } },
        { 2, [] (juce::Colour c) { return c.getSaturation() < 0.15f; } } };

    for (auto& k : knobs)
    {
        SCOPED_TRACE (k.column);
        auto area = cell (k.column, 2);
        auto centre = area.getCentre();
        EXPECT_TRUE (k.tint (atlas().getPixelAt (centre.x + 30, centre.y + 30)));
        EXPECT_GT (share (atlas(), juce::Rectangle<int> (4, 40).withCentre ({ centre.x, centre.y - 55 }), isLight), 0.9);
        EXPECT_EQ (share (atlas(), juce::Rectangle<int> (4, 40).withCentre ({ centre.x, centre.y + 55 }), isLight), 0.0);
    }
}

TEST (Atlas, LampsFillTheTopLeftOfTheirSampledSquare)
{
    // a lamp quad samples u L..L+0.1 and v 0.4..0.5; the lamp fills about 120 px of it
    struct { double u; std::function<bool (juce::Colour)> colour; const char* what; } lamps[] = {
        { 0.0, [] (juce::Colour c) { return isLight (c); }, "white" },
        { 0.125, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 140; }, "yellow" },
        { 0.25, [] (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 130; }, "red" } };

    for (auto& l : lamps)
    {
        SCOPED_TRACE (l.what);
        auto sampled = texels (l.u, l.u + 0.1, 0.4, 0.5);
        auto lamp = alphaBounds (atlas(), sampled, 128);
        EXPECT_EQ (lamp.getPosition(), sampled.getPosition() + juce::Point<int> (lamp.getX() - sampled.getX(), lamp.getY() - sampled.getY()));
        EXPECT_LE (lamp.getRight() - sampled.getX(), 124);
        EXPECT_LE (lamp.getBottom() - sampled.getY(), 124);
        EXPECT_GE (lamp.getWidth(), 100);
        EXPECT_GE (lamp.getHeight(), 100);
        EXPECT_TRUE (l.colour (atlas().getPixelAt (lamp.getCentreX(), lamp.getCentreY())));
        EXPECT_EQ (maxAlpha (atlas(), sampled.withTrimmedLeft (128)), 0);
        EXPECT_EQ (maxAlpha (atlas(), sampled.withTrimmedTop (128)), 0);
    }
}

TEST (Atlas, FaderCapLineMeetsTheMarkerAtEqualLevels)
{
    // A cap quad is 0.15 wide from its left edge and 0.39 tall from the live
    // level down; the marker quad is 0.075 wide from 0.0135 right of it and
    // lies 0.132..0.155 below the stored level. With both levels equal the
    // marker's middle falls on this point of the cap's cell:
    auto markerX = (0.0135 + 0.0375) / 0.15;     // of the cell's width
    auto markerY = (0.132 + 0.0115) / 0.39;      // of its height, from the top

    struct { int column; std::function<bool (juce::Colour)> line; const char* what; } caps[] = {
        { 3, [] (juce::Colour c) { return isLight (c); }, "white-line cap" },
        { 4, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 100; }, "red-line cap" } };

    for (auto& c : caps)
    {
        SCOPED_TRACE (c.what);
        auto area = texels (c.column * 0.125, c.column * 0.125 + 0.125, 0.375, 0.5);
        auto x = area.getX() + juce::roundToInt (markerX * area.getWidth());
        auto y = area.getY() + juce::roundToInt (markerY * area.getHeight());
        EXPECT_TRUE (c.line (atlas().getPixelAt (x, y)));
        EXPECT_TRUE (isDark (atlas().getPixelAt (x, y - 16)));
        EXPECT_TRUE (isDark (atlas().getPixelAt (x, y + 16)));
        // the cap body is centred on the marker's middle
        auto body = alphaBounds (atlas(), area, 250);
        EXPECT_NEAR (body.toDouble().getCentreX(), x, 2.0);
    }
}

TEST (Atlas, MarkerStripIsMagentaThroughout)
{
    auto strip = texels (0.63330078125, 0.70361328125, 0.451171875, 0.45654296875);
    ASSERT_EQ (strip.getWidth(), 144);
    ASSERT_EQ (strip.getHeight(), 11);
    EXPECT_EQ (share (atlas(), strip, isMagenta), 1.0);
}

TEST (Atlas, PanelFillsTheBottomRowsWithSlotsUnderEveryFader)
{
    auto panel = texels (0.0, 1.0, 0.0, 0.36669921875);
    ASSERT_EQ (panel.getHeight(), 751);
    EXPECT_EQ (share (atlas(), panel, [] (juce::Colour c) { return c.getAlpha() == 255; }), 1.0);

    // the whole travel, level 0 to 214, runs inside each fader's slot
    auto top = juce::roundToInt (markerMiddleY (214)), bottom = juce::roundToInt (markerMiddleY (0));
    ASSERT_LT (top, bottom);

    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE (i);
        auto x = juce::roundToInt (markerMiddleX (i));
        EXPECT_GT (share (atlas(), { x - 2, top, 5, bottom - top }, isDark), 0.95);

        if (i < 15)
        {
            // and between neighbouring slots there is panel, not slot
            auto between = juce::roundToInt ((markerMiddleX (i) + markerMiddleX (i + 1)) * 0.5);
            EXPECT_LT (share (atlas(), { between - 1, top, 3, bottom - top }, isDark), 0.1);
        }
    }
}
