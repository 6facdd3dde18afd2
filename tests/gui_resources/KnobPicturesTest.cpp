/*
 * Loads the sweep-knob and switch-knob layer pictures at both sizes and measures where their
 * visible pixels lie, so that layers stacked and turned about the picture's centre line up. Each
 * test walks a table of cases, builds a file name from a stem and a size, and compares alpha
 * bounds, centroids and colour shares with the numbers in that table. The tables are therefore the
 * single statement of the geometry, and a redrawn picture needs its row changed along with it. The
 * tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>
#include "PictureTestHelpers.h"

using namespace picturetest;

// The knob look-and-feels turn their layers about the picture's centre, so
// every pointer and marker must stand straight up on the vertical axis and
// the layers of one size must share one centre.

namespace
{
    // One row per picture size, in pixels. The rows depend on each other: the marker must end
    // above the body, so for "small" its 6 rows have to fit above row 58 / 2 - 36 / 2 = 11.
    struct SweepCase
    {
        const char* size;
        int side;
        int markerWidth, markerHeight;
        int bodyDiameter;
    };

    const SweepCase sweepCases[] = { { "small", 58, 2, 6, 36 }, { "large", 88, 3, 9, 54 } };

    // Stem and size are joined with an underscore, so "knob_blue" and "small" give
    // "knob_blue_small.png".
    juce::String pic (const char* stem, const char* size) { return juce::String (stem) + "_" + size + ".png"; }
}

TEST (SweepKnobPictures, BodiesAreCentredWithThePointerStraightUp)
{
    for (auto& c : sweepCases)
        for (auto* colour : { "knob_blue", "knob_grey", "knob_red" })
        {
            SCOPED_TRACE (pic (colour, c.size).toStdString());
            auto image = load (pic (colour, c.size));
            ASSERT_TRUE (image.isValid());

            // Threshold 128 measures the body at its half-covered edge, so faint antialiased
            // pixels outside it don't widen the result.
            auto body = alphaBounds (image, 128);
            EXPECT_NEAR (body.getWidth(), c.bodyDiameter, 2);
            EXPECT_NEAR (body.toDouble().getCentreX(), c.side * 0.5, 0.6);
            EXPECT_NEAR (body.toDouble().getCentreY(), c.side * 0.5, 0.6);

            // the pointer line: the light pixels lie on the vertical axis, above the centre
            auto half = c.side / 2;
            // A strip 6 px wide around the axis, from the body's top edge to 2 px above the
            // centre. For "small" (half 29, diameter 36) it covers columns 26 to 31 and rows 11 to
            // 26.
            auto upper = juce::Rectangle<int> (half - 3, half - c.bodyDiameter / 2, 6, c.bodyDiameter / 2 - 2);
            // The same strip mirrored below the centre, rows 31 to 46 for "small". Any light pixel
            // here would mean the pointer runs past the centre or the picture is upside down.
            auto lower = upper.withY (half + 2);
            EXPECT_GT (share (image, upper, isLight), 0.25);
            EXPECT_EQ (share (image, lower, isLight), 0.0);
            // Moved a quarter of the diameter sideways (9 px for "small"), the strip must hold no
            // light pixel. This keeps a light patch on the body from passing as the pointer line.
            EXPECT_EQ (share (image, upper.translated (c.bodyDiameter / 4, 0), isLight), 0.0);
        }
}

TEST (SweepKnobPictures, MarkerAndRingCarryTheBarAboveTheRim)
{
    for (auto& c : sweepCases)
    {
        SCOPED_TRACE (c.size);
        auto marker = load (pic ("knob_marker", c.size));
        auto ring = load (pic ("knob_ring", c.size));
        ASSERT_TRUE (marker.isValid() && ring.isValid());

        auto bar = alphaBounds (marker, 128);
        EXPECT_NEAR (bar.toDouble().getCentreX(), c.side * 0.5, 0.5);
        EXPECT_EQ (bar.getWidth(), c.markerWidth);
        EXPECT_EQ (bar.getHeight(), c.markerHeight);
        EXPECT_LT (bar.getBottom(), c.side / 2 - c.bodyDiameter / 2);   // above the knob's rim
        EXPECT_GT (share (marker, bar, isMagenta), 0.6);
        // Bounds at a very low and a medium threshold are equal only if no faint halo or stray
        // pixel lies outside the bar.
        EXPECT_EQ (alphaBounds (marker, 8), alphaBounds (marker, 128)) << "nothing else on the marker picture";

        // the knob's pointer line runs on the marker's axis, so equal values line up
        for (auto* colour : { "knob_blue", "knob_grey", "knob_red" })
        {
            auto knob = load (pic (colour, c.size));
            // Only the left and right ends of this rectangle are used: they limit the search below
            // to the nearly opaque columns of the body. The rows start 3 px inside the rim, 14 to
            // 25 for "small".
            auto line = alphaBounds (knob, { 0, c.side / 2 - c.bodyDiameter / 2 + 3, c.side, c.bodyDiameter / 2 - 6 }, 250);
            juce::Rectangle<int> lightPixels;
            for (int y = c.side / 2 - c.bodyDiameter / 3; y < c.side / 2 - 4; ++y)
                for (int x = line.getX(); x < line.getRight(); ++x)
                    if (isLight (knob.getPixelAt (x, y)))
                        lightPixels = lightPixels.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : lightPixels.getUnion ({ x, y, 1, 1 });
            // If no light pixel was found the rectangle is still empty and its centre is 0, far
            // from the bar's centre near 29 or 44, so a knob without a pointer fails here too.
            EXPECT_NEAR (lightPixels.toDouble().getCentreX(), bar.toDouble().getCentreX(), 0.5) << colour;
        }

        // the ring shows the same bar in the same place, and yellow all round
        EXPECT_GT (share (ring, bar, isMagenta), 0.6);
        auto ringBounds = alphaBounds (ring, 8);
        EXPECT_NEAR (ringBounds.toDouble().getCentreX(), c.side * 0.5, 0.6);
        EXPECT_NEAR (ringBounds.toDouble().getCentreY(), c.side * 0.5, 0.6);
        EXPECT_GT (ringBounds.getWidth(), c.bodyDiameter);
        auto yellowAt = [&] (int x, int y) { auto p = ring.getPixelAt (x, y); return p.getAlpha() > 60 && p.getRed() > 200 && p.getBlue() < 120; };
        // Three pixels in from the ring's outer edge, so the samples fall within the band and not
        // on its soft border. Only bottom, left and right are sampled, because the top carries the
        // magenta bar, whose high blue would fail yellowAt.
        auto r = (int) (ringBounds.getWidth() * 0.5) - 3;
        EXPECT_TRUE (yellowAt (c.side / 2, c.side / 2 + r));
        EXPECT_TRUE (yellowAt (c.side / 2 - r, c.side / 2));
        EXPECT_TRUE (yellowAt (c.side / 2 + r, c.side / 2));
        EXPECT_LT (ring.getPixelAt (c.side / 2, c.side / 2).getAlpha(), 8);   // the knob shows through
    }
}

TEST (SweepKnobPictures, LightingIsTranslucentEverywhere)
{
    for (auto& c : sweepCases)
    {
        SCOPED_TRACE (c.size);
        auto lighting = load (pic ("knob_lighting", c.size));
        ASSERT_TRUE (lighting.isValid());
        EXPECT_LT (maxAlpha (lighting, lighting.getBounds()), 255);
        EXPECT_GT (maxAlpha (lighting, lighting.getBounds()), 40);   // and not empty
    }
}

namespace
{
    // Geometry of one detent-knob size in pixels. The pointer rows mirror each other about the
    // centre: for "small", 6 + 67 and 19 + 54 both give 73, which is side - 1. Change one end and
    // the other has to follow.
    struct SwitchCase
    {
        const char* size;
        int side;
        int capDiameter;
        int upperTop, upperBottom, lowerTop, lowerBottom;   // inclusive rows
        int markerWidth, markerHeight, ringWidth, pivotOffset;
    };

    const SwitchCase switchCases[] = { { "small", 74, 40, 6, 19, 54, 67, 4, 6, 6, 7 },
                                       { "large", 112, 60, 9, 30, 81, 102, 6, 9, 9, 10 } };
}

TEST (SwitchKnobPictures, PointerEndsLieOnTheirRows)
{
    for (auto& c : switchCases)
    {
        SCOPED_TRACE (c.size);
        auto pointer = load (pic ("switchknob_pointer", c.size));
        ASSERT_TRUE (pointer.isValid());

        auto upper = alphaBounds (pointer, { 0, 0, c.side, c.side / 2 }, 128);
        auto lower = alphaBounds (pointer, { 0, c.side / 2, c.side, c.side - c.side / 2 }, 128);
        // Rows in the table are inclusive while a rectangle's bottom is exclusive, hence the - 1
        // on the bottom edges.
        EXPECT_EQ (upper.getY(), c.upperTop);
        EXPECT_EQ (upper.getBottom() - 1, c.upperBottom);
        EXPECT_EQ (lower.getY(), c.lowerTop);
        EXPECT_EQ (lower.getBottom() - 1, c.lowerBottom);
        // Bounds fall on whole pixels, so their centre moves in half-pixel steps and 0.01 in
        // effect demands exact centring, which takes an even pointer width.
        EXPECT_NEAR (upper.toDouble().getCentreX(), c.side * 0.5, 0.01);
        EXPECT_NEAR (lower.toDouble().getCentreX(), c.side * 0.5, 0.01);
        // The gap between both ends must be fully transparent, leaving one row beside each end for
        // antialiasing. For "small" that checks rows 21 to 52 between the ends at 19 and 54.
        EXPECT_EQ (maxAlpha (pointer, { 0, c.upperBottom + 2, c.side, c.lowerTop - c.upperBottom - 3 }), 0);

        // light line on the pointing end, dark line on the tail
        auto axis = [&] (int top, int bottom) { return juce::Rectangle<int> (c.side / 2 - 1, top + 2, 2, bottom - top - 3); };
        // The sampled strip is the two columns either side of the centre line, trimmed by two rows
        // at each end: rows 8 to 17 for the small upper end.
        EXPECT_GT (share (pointer, axis (c.upperTop, c.upperBottom), isLight), 0.6);
        EXPECT_GT (share (pointer, axis (c.lowerTop, c.lowerBottom), isDark), 0.6);
    }
}

TEST (SwitchKnobPictures, CapSkirtShadowMarkerAndRingKeepTheirPlaces)
{
    for (auto& c : switchCases)
    {
        SCOPED_TRACE (c.size);
        auto centre = c.side * 0.5;

        auto cap = load (pic ("switchknob_cap", c.size));
        auto disc = alphaBounds (cap, 250);
        EXPECT_NEAR (disc.getWidth(), c.capDiameter, 1);
        EXPECT_NEAR (disc.toDouble().getCentreX(), centre, 0.6);
        EXPECT_NEAR (disc.toDouble().getCentreY(), centre, 0.6);

        auto skirt = load (pic ("switchknob_skirt", c.size));
        EXPECT_LE (maxAlpha (skirt, skirt.getBounds()), 204);   // translucent, about 77 % at most
        EXPECT_EQ (maxAlpha (skirt, juce::Rectangle<int> (6, 6).withCentre ({ c.side / 2, c.side / 2 })), 0);

        // the shadow's middle sits right of and below the centre, on the pivot
        auto shadow = load (pic ("switchknob_shadow", c.size));
        EXPECT_LE (maxAlpha (shadow, shadow.getBounds()), 103);
        auto middle = alphaCentroid (shadow, shadow.getBounds());
        // The small shadow's centroid has to lie near 37 + 7 = 44 on both axes.
        EXPECT_NEAR (middle.x, centre + c.pivotOffset, 1.0);
        EXPECT_NEAR (middle.y, centre + c.pivotOffset, 1.0);

        auto marker = load (pic ("switchknob_marker", c.size));
        auto mark = alphaBounds (marker, 128);
        // The marker starts at row 0, touching the picture's top edge; for "small" it is columns
        // 35 to 38, rows 0 to 5.
        EXPECT_EQ (mark, juce::Rectangle<int> (c.side / 2 - c.markerWidth / 2, 0, c.markerWidth, c.markerHeight));
        EXPECT_GT (share (marker, mark, isMagenta), 0.9);

        auto ring = load (pic ("switchknob_ring", c.size));
        // Measured over the marker picture's own bounds, so the ring must carry its bar in exactly
        // the same place.
        EXPECT_GT (share (ring, mark, isMagenta), 0.9);
        // The middle of the band at the bottom of the picture: row 74 - 3 - 1 = 70 for "small",
        // where a 6 px band fills rows 68 to 73. Row 65, just inside the band, must be fully
        // transparent.
        auto band = ring.getPixelAt (c.side / 2, c.side - c.ringWidth / 2 - 1);
        EXPECT_GT (band.getAlpha(), 60);
        EXPECT_LT (band.getAlpha(), 255);
        EXPECT_EQ (ring.getPixelAt (c.side / 2, c.side - c.ringWidth - 3).getAlpha(), 0);
    }
}
