/*
 * Paints knobs in two forms: stacks of separate PNG layers, and complete miniature knobs drawn
 * straight into a caller's Graphics. Parts that turn are kept apart from light and shadow that
 * must stay put. drawSweepBody and drawSweepLighting serve both forms: addSweepKnobs writes them
 * to separate pictures, drawMiniKnob paints one over the other. The tables sweepSizes and
 * switchSizes drive the layers, so those of one size share side and centre and can be stacked.
 * Lambdas capture locals by reference, so draw has to finish with them before the iteration ends.
 */
#include "Art.h"

/*  The editor knobs. Sweep knobs (58 and 88 px) are a body with pointer line
    that turns, a lighting layer that does not, and the stored-position
    marker or the yellow ring. Detent-switch knobs (74 and 112 px) are a
    skirt, the bar's shadow, a centre cap and the two bar ends.
*/
namespace artgen
{
    // Paints from the back forwards: a dark disc, the ridges on its outer band, the face over the
    // inner 80%, the outlines and last the pointer line. The measures are shares of r with a lower
    // limit in pixels, so thin lines survive on small knobs. The pointer stands at 0 degrees,
    // straight up; callers turn it with a transform.
    void drawSweepBody (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour body, bool pointerLine)
    {
        auto disc = [c] (float radius) { return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c); };

        // knurled skirt: the ridges make the turn visible
        g.setColour (body.darker (0.55f));
        g.fillEllipse (disc (r));

        // Both counts are even, so light and dark ridges still alternate where the circle closes.
        // With 36 ridges they stand 10 degrees apart; the editor's radii of 18 and 27 both get
        // that count.
        const int ridges = r > 40.0f ? 60 : 36;
        for (int i = 0; i < ridges; ++i)
        {
            auto a = 360.0f * (float) i / (float) ridges;
            g.setColour ((i & 1) ? body.darker (0.25f) : body.darker (0.8f));
            // The ridges begin at 0.84 r, just outside the face's edge at 0.8 r, and stop short of
            // the rim.
            g.drawLine ({ polar (c, r * 0.84f, a), polar (c, r * 0.985f, a) }, juce::jmax (0.8f, r * 0.045f));
        }

        // dished face, shaded concentrically so it looks the same at every angle
        juce::ColourGradient face (body.brighter (0.22f), c.x, c.y, body.darker (0.12f), c.x + r * 0.8f, c.y, true);
        g.setGradientFill (face);
        g.fillEllipse (disc (r * 0.8f));
        g.setColour (body.darker (0.9f).withAlpha (0.8f));
        g.drawEllipse (disc (r * 0.8f), juce::jmax (0.6f, r * 0.03f));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // Drawing the outline 0.4 px inside r keeps most of its width within the disc.
        g.drawEllipse (disc (r - 0.4f), juce::jmax (0.7f, r * 0.03f));

        if (pointerLine)
        {
            g.setColour (palette::pointer);
            // The line runs from 0.22 r to 0.94 r, across the face and onto the ridges. It is 2.07
            // px wide at r 18; the limit of 1.6 px takes over below about r 13.9.
            g.drawLine ({ polar (c, r * 0.22f, 0.0f), polar (c, r * 0.94f, 0.0f) }, juce::jmax (1.6f, r * 0.115f));
        }
    }

    // Paints everything that must not turn with the body: the shadow on the panel, a highlight and
    // shading over the disc, and the two rim arcs. It goes over the finished body and is
    // translucent, so the body's colour shows through.
    void drawSweepLighting (juce::Graphics& g, juce::Point<float> c, float r)
    {
        auto disc = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);
        juce::Path body;
        body.addEllipse (disc);

        // contact shadow on the panel, outside the body only
        {
            // This state is confined to its own block. If the clip to the outside were still in
            // force below, clipping to the body would leave nothing to paint on.
            juce::Graphics::ScopedSaveState save (g);
            juce::Path outside;
            outside.addRectangle (disc.expanded (r));
            outside.addEllipse (disc);
            // Under the even-odd rule the ellipse inside the rectangle becomes a hole, so the clip
            // is the surroundings without the disc. The rectangle reaches 2 r from the centre.
            outside.setUsingNonZeroWinding (false);
            g.reduceClipRegion (outside);
            softShadow (g, body, juce::Colours::black.withAlpha (0.42f), juce::roundToInt (r * 0.22f),
                        { juce::roundToInt (r * 0.08f), juce::roundToInt (r * 0.12f) });
        }

        juce::Graphics::ScopedSaveState save (g);
        // The highlight and shading ellipses would fit the disc anyway; the clip also holds the
        // rim strokes inside it.
        g.reduceClipRegion (body);

        // key light from the upper left, falling off towards the lower right
        juce::ColourGradient key (juce::Colours::white.withAlpha (0.5f), c.x - r * 0.45f, c.y - r * 0.55f,
                                  juce::Colours::white.withAlpha (0.0f), c.x + r * 0.35f, c.y + r * 0.35f, true);
        g.setGradientFill (key);
        g.fillEllipse (disc);

        // A linear ramp, where the highlight is radial: the darkening grows along the diagonal
        // from just above the centre to the lower right.
        juce::ColourGradient shade (juce::Colours::black.withAlpha (0.0f), c.x - r * 0.2f, c.y - r * 0.2f,
                                    juce::Colours::black.withAlpha (0.45f), c.x + r * 0.95f, c.y + r * 0.95f, false);
        g.setGradientFill (shade);
        g.fillEllipse (disc);

        // rim catching the light, and the rim in shadow
        juce::Path litRim, darkRim;
        // Angles run clockwise from the top. The light arc is centred on -50 degrees and the dark
        // one on 130, exactly opposite each other.
        litRim.addCentredArc (c.x, c.y, r * 0.93f, r * 0.93f, 0.0f, juce::degreesToRadians (-110.0f), juce::degreesToRadians (10.0f), true);
        darkRim.addCentredArc (c.x, c.y, r * 0.93f, r * 0.93f, 0.0f, juce::degreesToRadians (70.0f), juce::degreesToRadians (190.0f), true);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // A stroke of 0.1 r on a radius of 0.93 r covers 0.88 r to 0.98 r, the ridged band just
        // inside the rim.
        g.strokePath (litRim, juce::PathStrokeType (r * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.strokePath (darkRim, juce::PathStrokeType (r * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Draws a whole sweep knob in one go, turned clockwise by degrees about its own centre.
    void drawMiniKnob (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour body, float degrees)
    {
        {
            // The rotation must end with this block: lighting drawn under it would swing round
            // with the pointer.
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), c.x, c.y));
            drawSweepBody (g, c, r, body);
        }
        drawSweepLighting (g, c, r);
    }

    // Draws a simplified bar knob. The disc is painted before the rotation since it looks the same
    // at every angle; the bar, the centre cap and the pointer line follow under it.
    void drawMiniBarKnob (juce::Graphics& g, juce::Point<float> c, float r, float degrees)
    {
        auto disc = [c] (float radius) { return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c); };
        g.setColour (palette::metal.darker (0.2f));
        g.fillEllipse (disc (r));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawEllipse (disc (r), juce::jmax (0.6f, r * 0.05f));

        juce::Graphics::ScopedSaveState save (g);
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), c.x, c.y));
        g.setColour (palette::barKnob);
        // The bar is 1.9 r long about the centre, so it stops 0.05 r short of the rim at both
        // ends.
        g.fillRoundedRectangle (juce::Rectangle<float> (r * 0.42f, r * 1.9f).withCentre (c), r * 0.12f);
        g.setColour (palette::capDark);
        g.fillEllipse (disc (r * 0.58f));
        g.setColour (palette::pointer);
        // The line spans 0.9 r to 0.6 r, just clear of the cap's edge at 0.58 r, and so marks one
        // end of the bar only.
        g.drawLine (c.x, c.y - r * 0.9f, c.x, c.y - r * 0.6f, juce::jmax (0.8f, r * 0.1f));
    }

    namespace
    {
        // Sweep knob geometry: body 36 of 58 px, 54 of 88 px; marker 2 x 6 or
        // 3 x 9 just above the rim.
        struct SweepSize
        {
            // Goes into the file name, as in knob_blue_small.png.
            const char* suffix;
            int side;
            float bodyRadius;
            // The marker's top is counted from the picture's upper edge. Small: it fills rows 4 to
            // 10 and the body's rim starts at 29 - 18 = 11. Large: rows 6 to 15, with the rim at
            // 17.
            float markerWidth, markerHeight, markerTop;
            // Radii from the centre. The ring has to start outside bodyRadius and end within half
            // the side: 18 < 20.5 and 27 < 29 in the small size.
            float ringInner, ringOuter;
        };

        const SweepSize sweepSizes[] = { { "small", 58, 18.0f, 2.0f, 6.0f, 4.0f, 20.5f, 27.0f },
                                         { "large", 88, 27.0f, 3.0f, 9.0f, 6.0f, 31.0f, 41.0f } };

        // The marker is whole pixels wide; an odd width on an even side
        // cannot sit exactly on the centre, so the pointer line follows it.
        float axisX (const SweepSize& s)
        {
            // Rounds the marker's left edge to a whole pixel, then returns the middle. Small: 29 -
            // 1 = 28, middle 29. Large: 44 - 1.5 = 42.5 rounds up to 43, middle 44.5, half a pixel
            // right of the centre.
            auto left = std::floor ((float) s.side * 0.5f - s.markerWidth * 0.5f + 0.5f);
            return left + s.markerWidth * 0.5f;
        }

        void paintSweepMarker (juce::Graphics& g, const SweepSize& s)
        {
            auto bar = juce::Rectangle<float> (axisX (s) - s.markerWidth * 0.5f, s.markerTop, s.markerWidth, s.markerHeight);
            g.setColour (palette::marker);
            g.fillRect (bar);
        }

        // Paints a band between two radii as a circle stroked along its middle, with inner and
        // outer as the stroke's edges; outer must be greater than inner.
        void paintRing (juce::Graphics& g, juce::Point<float> c, float inner, float outer)
        {
            auto mid = (inner + outer) * 0.5f;
            auto width = outer - inner;
            auto circle = juce::Rectangle<float> (mid * 2.0f, mid * 2.0f).withCentre (c);

            g.setColour (palette::ring.withAlpha (0.72f));
            g.drawEllipse (circle, width);
            // brighter inner and outer edges so it reads as a ring, not a blur
            g.setColour (palette::ring.brighter (0.4f).withAlpha (0.85f));
            // Moving the circle by half the width less half a pixel puts the 1 px line just inside
            // the band. For 20.5 to 27 the lines cover 20.5 to 21.5 and 26 to 27.
            g.drawEllipse (circle.reduced (width * 0.5f - 0.5f), 1.0f);
            g.setColour (palette::ring.darker (0.3f).withAlpha (0.8f));
            g.drawEllipse (circle.expanded (width * 0.5f - 0.5f), 1.0f);
        }

        void addSweepKnobs (Pictures& out)
        {
            for (auto& s : sweepSizes)
            {
                auto c = juce::Point<float> ((float) s.side * 0.5f, (float) s.side * 0.5f);
                juce::String suffix (s.suffix);

                for (auto [colour, name] : { std::pair { SweepColour::blue, "blue" }, std::pair { SweepColour::grey, "grey" },
                                             std::pair { SweepColour::red, "red" } })
                {
                    auto body = sweepColour (colour);
                    out.push_back ({ "knob_" + juce::String (name) + "_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                    {
                        // The built-in pointer line is turned off because it would stand on c.x;
                        // the lines below draw it on axisX with the same proportions, so it meets
                        // the marker in the large size too.
                        drawSweepBody (g, c, s.bodyRadius, body, false);
                        g.setColour (palette::pointer);
                        g.drawLine (axisX (s), c.y - s.bodyRadius * 0.22f, axisX (s), c.y - s.bodyRadius * 0.94f, juce::jmax (1.6f, s.bodyRadius * 0.115f));
                    }) });
                }

                out.push_back ({ "knob_lighting_" + suffix + ".png",
                                 draw (s.side, s.side, [&] (juce::Graphics& g) { drawSweepLighting (g, c, s.bodyRadius); }) });

                out.push_back ({ "knob_marker_" + suffix + ".png",
                                 draw (s.side, s.side, [&] (juce::Graphics& g) { paintSweepMarker (g, s); }) });

                out.push_back ({ "knob_ring_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                {
                    paintRing (g, c, s.ringInner, s.ringOuter);
                    // The marker overlaps the ring's band, so it is painted after the ring to stay
                    // whole.
                    paintSweepMarker (g, s);
                }) });
            }
        }

        // Detent-switch knob geometry, small and large.
        struct SwitchSize
        {
            const char* suffix;
            int side;
            float capDiameter;
            // The rows mirror each other about the centre: 6 + 68 and 20 + 54 both give the side
            // of 74. The inner ends reach 3 px (small) or 5 px (large) inside the cap's edge.
            float upperTop, upperBottom, lowerTop, lowerBottom;   // bar end rows (bottom exclusive)
            float barWidth;
            float markerWidth, markerHeight;
            // Equal to markerHeight in both rows, so the marker exactly crosses the ring, which
            // ends at the picture's edge.
            float ringWidth;
            // How far the shadow's own centre lies right of and below the knob's centre, in
            // pixels.
            float pivotOffset;
        };

        const SwitchSize switchSizes[] = { { "small", 74, 40.0f, 6.0f, 20.0f, 54.0f, 68.0f, 12.0f, 4.0f, 6.0f, 6.0f, 7.0f },
                                           { "large", 112, 60.0f, 9.0f, 31.0f, 81.0f, 103.0f, 18.0f, 6.0f, 9.0f, 9.0f, 10.0f } };

        // One unbroken bar from the top of the upper end to the bottom of the lower one, used for
        // the shadow; the visible bar is painted as two ends.
        juce::Path barShape (const SwitchSize& s, float cx)
        {
            juce::Path p;
            p.addRoundedRectangle (cx - s.barWidth * 0.5f, s.upperTop, s.barWidth, s.lowerBottom - s.upperTop, s.barWidth * 0.3f);
            return p;
        }

        void paintSwitchMarker (juce::Graphics& g, const SwitchSize& s)
        {
            auto cx = (float) s.side * 0.5f;
            g.setColour (palette::marker);
            // Marker widths and sides are both even here, so the edges fall on whole pixels
            // without the rounding axisX needs: 37 - 2 = 35 in the small size.
            g.fillRect (juce::Rectangle<float> (cx - s.markerWidth * 0.5f, 0.0f, s.markerWidth, s.markerHeight));
        }

        void addSwitchKnobs (Pictures& out)
        {
            for (auto& s : switchSizes)
            {
                auto side = (float) s.side;
                auto c = juce::Point<float> (side * 0.5f, side * 0.5f);
                auto capRadius = s.capDiameter * 0.5f;
                auto skirtRadius = side * 0.445f;
                juce::String suffix (s.suffix);

                out.push_back ({ "switchknob_skirt_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                {
                    auto outer = juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (c);
                    // The hole's radius is the cap's less 1 px (20 - 1 = 19 when small), so the
                    // skirt runs slightly under the cap and no gap opens between the layers.
                    auto inner = outer.reduced (skirtRadius - capRadius + 1.0f);
                    juce::Path ring;
                    ring.addEllipse (outer);
                    ring.addEllipse (inner);
                    // Even-odd filling turns the inner ellipse into the hole, for the shadow as
                    // well as the fill.
                    ring.setUsingNonZeroWinding (false);

                    {
                        // the drop shadow falls on the panel only, so the ring keeps its own opacity
                        juce::Graphics::ScopedSaveState save (g);
                        juce::Path outside;
                        outside.addRectangle (0.0f, 0.0f, side, side);
                        outside.addEllipse (outer);
                        outside.setUsingNonZeroWinding (false);
                        g.reduceClipRegion (outside);
                        softShadow (g, ring, juce::Colours::black.withAlpha (0.35f), juce::roundToInt (side * 0.05f),
                                    { juce::roundToInt (side * 0.02f), juce::roundToInt (side * 0.03f) });
                    }

                    juce::ColourGradient metal (palette::metal.brighter (0.35f).withAlpha (0.74f), outer.getX(), outer.getY(),
                                                palette::metal.darker (0.45f).withAlpha (0.74f), outer.getRight(), outer.getBottom(), false);
                    metal.addColour (0.5, palette::metal.withAlpha (0.7f));
                    g.setGradientFill (metal);
                    g.fillPath (ring);

                    // turned grooves in the skirt
                    for (float rr = capRadius + 3.0f; rr < skirtRadius - 1.5f; rr += side * 0.035f)
                    {
                        // The grooves start 3 px outside the cap and step by 3.5% of the side:
                        // radii 23, 25.59, 28.18 and 30.77 when small. The large size also gets
                        // four.
                        g.setColour (juce::Colours::black.withAlpha (0.1f));
                        g.drawEllipse (juce::Rectangle<float> (rr * 2.0f, rr * 2.0f).withCentre (c), 0.7f);
                    }

                    g.setColour (juce::Colours::black.withAlpha (0.12f));
                    g.drawEllipse (outer.reduced (0.5f), 1.0f);
                }) });

                out.push_back ({ "switchknob_shadow_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                {
                    // the bar's shadow, centred on the pivot below and right of the knob's centre
                    auto shape = barShape (s, c.x).createPathWithRoundedCorners (2.0f);
                    // The small bar ends up centred on (44, 44). Turning the picture about that
                    // point turns the shadow with the bar while its distance from the knob's
                    // centre stays the same.
                    shape.applyTransform (juce::AffineTransform::translation (s.pivotOffset, s.pivotOffset));
                    softShadow (g, shape, juce::Colours::black.withAlpha (0.4f), juce::roundToInt (side * 0.06f), {});
                }) });

                out.push_back ({ "switchknob_cap_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                {
                    auto disc = juce::Rectangle<float> (s.capDiameter, s.capDiameter).withCentre (c);
                    juce::Path cap;
                    cap.addEllipse (disc);
                    // The shadow goes down first so that the disc then covers the part beneath it.
                    softShadow (g, cap, juce::Colours::black.withAlpha (0.5f), juce::roundToInt (side * 0.05f),
                                { juce::roundToInt (side * 0.04f), juce::roundToInt (side * 0.04f) });

                    // The radial gradient starts off centre, at a quarter of the width and a fifth
                    // of the height, so the cap is brightest at its upper left.
                    g.setGradientFill ({ palette::capDark.brighter (0.55f), disc.getX() + disc.getWidth() * 0.25f, disc.getY() + disc.getHeight() * 0.2f,
                                         palette::capDark.darker (0.4f), disc.getRight(), disc.getBottom(), true });
                    g.fillEllipse (disc);
                    g.setColour (juce::Colours::white.withAlpha (0.25f));
                    g.drawEllipse (disc.reduced (disc.getWidth() * 0.12f), 0.8f);
                    g.setColour (juce::Colours::black);
                    g.drawEllipse (disc.reduced (0.4f), 0.8f);
                }) });

                out.push_back ({ "switchknob_pointer_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                {
                    auto x = c.x - s.barWidth * 0.5f;
                    auto corner = s.barWidth * 0.3f;
                    juce::Path upper, lower;
                    // The four flags choose the rounded corners: the upper end is rounded at the
                    // top and the lower one at the bottom, which leaves the edges facing the cap
                    // straight.
                    upper.addRoundedRectangle (x, s.upperTop, s.barWidth, s.upperBottom - s.upperTop, corner, corner, true, true, false, false);
                    lower.addRoundedRectangle (x, s.lowerTop, s.barWidth, s.lowerBottom - s.lowerTop, corner, corner, false, false, true, true);

                    for (auto* end : { &upper, &lower })
                    {
                        // The gradient runs across the bar's width only, so both ends are shaded
                        // alike from light on the left to dark on the right.
                        juce::ColourGradient face (palette::barKnob.brighter (0.45f), x, 0.0f, palette::barKnob.darker (0.5f), x + s.barWidth, 0.0f, false);
                        face.addColour (0.35, palette::barKnob.brighter (0.15f));
                        g.setGradientFill (face);
                        g.fillPath (*end);
                        g.setColour (juce::Colours::black.withAlpha (0.9f));
                        g.strokePath (*end, juce::PathStrokeType (0.8f));
                    }

                    auto lineWidth = s.barWidth * 0.2f;
                    g.setColour (palette::pointer);
                    // The line keeps 1.5 px from the outer end and 1 px from the inner one: rows
                    // 7.5 to 19 when small. The lower line mirrors it in black, so colour tells
                    // the pointing end from the other.
                    g.fillRect (juce::Rectangle<float> (c.x - lineWidth * 0.5f, s.upperTop + 1.5f, lineWidth, s.upperBottom - s.upperTop - 2.5f));
                    g.setColour (juce::Colours::black);
                    g.fillRect (juce::Rectangle<float> (c.x - lineWidth * 0.5f, s.lowerTop + 1.0f, lineWidth, s.lowerBottom - s.lowerTop - 2.5f));
                }) });

                out.push_back ({ "switchknob_marker_" + suffix + ".png",
                                 draw (s.side, s.side, [&] (juce::Graphics& g) { paintSwitchMarker (g, s); }) });

                out.push_back ({ "switchknob_ring_" + suffix + ".png", draw (s.side, s.side, [&] (juce::Graphics& g)
                {
                    // The outer radius is half the side, so the ring touches the picture's edges.
                    paintRing (g, c, side * 0.5f - s.ringWidth, side * 0.5f);
                    paintSwitchMarker (g, s);
                }) });
            }
        }
    }

    void addKnobs (Pictures& out)
    {
        addSweepKnobs (out);
        addSwitchKnobs (out);
    }
}
