/*
 * Paints the texture layers of the OpenGL view into one transparent image, then samples such an
 * image back into two preview pictures. addAtlas runs the cell painters and faderPanel over a
 * single Graphics; the cell painters go through inCell, so each layer is drawn in coordinates
 * local to its cell. Parts of a knob that turn, stand still or mark a position sit in separate
 * cells, and they line up because they share the cell centre and matching radii. addAtlasPreviews
 * maps pieces of the atlas with QuadPlayer. Its texture coordinates are written as plain numbers,
 * so moving a cell or the panel means changing them too.
 */
#include "Art.h"
#include "AtlasLayout.h"

/*  The big-knob and fader-unit atlas of the OpenGL view: a grid of 256-px
    cells for the knob layers, lamps and fader caps, and under it the fader
    unit's front panel. Every place here is where the view's texture
    coordinates look (see AtlasLayout.h).
*/
namespace artgen
{
    namespace
    {
        using namespace atlas;

        juce::Point<float> cellCentre() { return { cellSize * 0.5f, cellSize * 0.5f }; }

        // draws into one cell with the cell's top-left as origin
        void inCell (juce::Graphics& g, int column, int row, const std::function<void (juce::Graphics&)>& paint)
        {
            juce::Graphics::ScopedSaveState save (g);
            // The clip has to come before the origin moves, because both calls take positions
            // relative to the current origin. For column 2, row 1 and 256-px cells, both get (512,
            // 256); in the other order the clip would land at twice that offset. The clip also
            // stops blurs and strokes from running into neighbouring cells, which would show up as
            // stray edges in another layer.
            g.reduceClipRegion (column * cellSize, row * cellSize, cellSize, cellSize);
            g.setOrigin (column * cellSize, row * cellSize);
            paint (g);
        }

        // Draws the shading of a disc of radius r as translucent layers to lay over a knob. With
        // lighting off, there is just a stronger shadow crescent at the lower right; with it on, a
        // lit crescent at the upper left and a soft sheen are added.
        void crescent (juce::Graphics& g, float r, bool lighting)
        {
            auto c = cellCentre();
            auto disc = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);
            juce::Path body;
            body.addEllipse (disc);
            juce::Graphics::ScopedSaveState save (g);
            // The shifted copies below stick out past the disc on one side. Clipping to the disc
            // removes that part, which the even-odd fill would otherwise paint as a second
            // crescent outside the knob.
            g.reduceClipRegion (body);

            // the part of the disc not covered by a slightly shifted copy
            juce::Path shadowSide;
            shadowSide.addEllipse (disc);
            // For r = 100 the copy has radius 104 and moves by (-16, -20), about 25.6 px. Its edge
            // then lies 78.4 px from the centre towards the lower right, leaving a crescent up to
            // about 21.6 px thick there and none at the upper left.
            shadowSide.addEllipse (disc.translated (-r * 0.16f, -r * 0.2f).expanded (r * 0.04f));
            // Even-odd filling leaves out the area where the two ellipses overlap. With non-zero
            // winding the whole disc would be darkened.
            shadowSide.setUsingNonZeroWinding (false);
            g.setColour (juce::Colours::black.withAlpha (lighting ? 0.35f : 0.5f));
            g.fillPath (shadowSide);

            if (lighting)
            {
                juce::Path litSide;
                litSide.addEllipse (disc);
                litSide.addEllipse (disc.translated (r * 0.12f, r * 0.15f).expanded (r * 0.03f));
                litSide.setUsingNonZeroWinding (false);
                g.setColour (juce::Colours::white.withAlpha (0.35f));
                g.fillPath (litSide);

                juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.28f), c.x - r * 0.4f, c.y - r * 0.5f,
                                            juce::Colours::white.withAlpha (0.0f), c.x + r * 0.2f, c.y + r * 0.2f, true);
                g.setGradientFill (sheen);
                g.fillEllipse (disc);
            }
        }

        // Draws an upright tick centred across the cell, with a darker edge 1.5 px wide on each
        // side. The edge is a larger rectangle under the fill, so it has to be drawn first.
        void markerTick (juce::Graphics& g, float top, float bottom, float width)
        {
            auto x = cellSize * 0.5f - width * 0.5f;
            g.setColour (palette::markerEdge);
            g.fillRoundedRectangle (x - 1.5f, top - 1.5f, width + 3.0f, bottom - top + 3.0f, 3.0f);
            g.setColour (palette::marker);
            g.fillRoundedRectangle (x, top, width, bottom - top, 2.0f);
        }

        // Fills row 0 with the layers of the plain knob. The radii fit together: the rim runs from
        // 86 to 100, the highlight arc of 92 with its 10 px stroke stays on that rim, and the line
        // in column 1 runs from 58, the radius of the body in column 3, out to 84.
        void plainKnobCells (juce::Graphics& g)
        {
            auto c = cellCentre();
            inCell (g, 0, 0, [c] (juce::Graphics& g)
            {
                auto disc = juce::Rectangle<float> (200.0f, 200.0f).withCentre (c);
                g.setGradientFill ({ juce::Colour (0xffe0e0e0), disc.getX(), disc.getY(), juce::Colour (0xff909090), disc.getRight(), disc.getBottom(), false });
                g.fillEllipse (disc);
                g.setColour (juce::Colour (0xff101012));
                g.fillEllipse (disc.reduced (14.0f));
            });
            inCell (g, 1, 0, [c] (juce::Graphics& g)
            {
                g.setColour (juce::Colours::black);
                g.drawLine (c.x, c.y - 84.0f, c.x, c.y - 58.0f, 8.0f);
            });
            inCell (g, 2, 0, [c] (juce::Graphics& g)
            {
                juce::Path arc;
                // Arc angles run clockwise from straight up, so the highlight goes from the lower
                // left over the top to 20 degrees right of it, centred towards the upper left
                // where the light comes from.
                arc.addCentredArc (c.x, c.y, 92.0f, 92.0f, 0.0f, juce::degreesToRadians (-120.0f), juce::degreesToRadians (20.0f), true);
                g.setColour (juce::Colours::white.withAlpha (0.45f));
                g.strokePath (arc, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                g.setColour (juce::Colours::white.withAlpha (0.2f));
                g.drawEllipse (juce::Rectangle<float> (184.0f, 184.0f).withCentre (c), 3.0f);
            });
            inCell (g, 3, 0, [c] (juce::Graphics& g) { drawSweepBody (g, c, 58.0f, palette::knobGrey); });
            inCell (g, 4, 0, [] (juce::Graphics& g) { crescent (g, 100.0f, false); });
        }

        // Fills row 1 with the layers of the detent-switch knob: base disc, bar shadow, bar with
        // hub, pointer marks, lighting and stored-position tick. The base and the lighting share a
        // radius of 116, and the bar, its shadow and the marks share the bar measurements below,
        // so a change to one of these has to reach its partners.
        void switchKnobCells (juce::Graphics& g)
        {
            auto c = cellCentre();
            const float barWidth = 56.0f, barTop = 16.0f, barBottom = 240.0f;

            inCell (g, 0, 1, [c] (juce::Graphics& g)
            {
                auto disc = juce::Rectangle<float> (232.0f, 232.0f).withCentre (c);
                juce::ColourGradient metal (palette::metal.brighter (0.5f), disc.getX(), disc.getY(), palette::metal.darker (0.5f), disc.getRight(), disc.getBottom(), false);
                metal.addColour (0.5, palette::metal);
                g.setGradientFill (metal);
                g.fillEllipse (disc);

                // Eight faint rings, at radii 70 to 112, give the metal a turned look. They start
                // just outside the hub, whose radius is 62, and end inside the disc edge at 116.
                for (float r = 70.0f; r < 114.0f; r += 6.0f)
                {
                    g.setColour (juce::Colours::black.withAlpha (0.1f));
                    g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), 1.2f);
                }

                g.setColour (juce::Colours::black.withAlpha (0.5f));
                g.drawEllipse (disc.reduced (1.0f), 2.0f);
            });
            inCell (g, 1, 1, [c, barWidth, barTop, barBottom] (juce::Graphics& g)
            {
                juce::Path bar;
                // The shadow shape is 6 px shorter than the bar at each end, which leaves more
                // room for the 14 px blur before the cell edge cuts it off.
                bar.addRoundedRectangle (c.x - barWidth * 0.5f, barTop + 6.0f, barWidth, barBottom - barTop - 12.0f, 14.0f);
                bar.addEllipse (juce::Rectangle<float> (124.0f, 124.0f).withCentre (c));
                // The shadow has no offset here because this layer turns with the bar, and an
                // offset drawn in would turn with it. The preview moves the whole quad instead.
                softShadow (g, bar, juce::Colours::black.withAlpha (0.55f), 14, {});
            });
            inCell (g, 2, 1, [c, barWidth, barTop, barBottom] (juce::Graphics& g)
            {
                juce::ColourGradient face (palette::barKnob.brighter (0.4f), c.x - barWidth * 0.5f, 0.0f, palette::barKnob.darker (0.45f), c.x + barWidth * 0.5f, 0.0f, false);
                g.setGradientFill (face);
                g.fillRoundedRectangle (c.x - barWidth * 0.5f, barTop, barWidth, barBottom - barTop, 14.0f);
                g.setColour (juce::Colours::black.withAlpha (0.8f));
                g.drawRoundedRectangle (c.x - barWidth * 0.5f, barTop, barWidth, barBottom - barTop, 14.0f, 2.0f);

                auto hub = juce::Rectangle<float> (124.0f, 124.0f).withCentre (c);
                juce::ColourGradient hubFace (palette::capDark.brighter (0.4f), c.x, c.y, palette::capDark.darker (0.3f), c.x + 62.0f, c.y, true);
                g.setGradientFill (hubFace);
                g.fillEllipse (hub);
                g.setColour (juce::Colours::black);
                g.drawEllipse (hub, 2.0f);
            });
            inCell (g, 3, 1, [c, barTop, barBottom] (juce::Graphics& g)
            {
                g.setColour (palette::pointer);
                // A light mark at the top end and a black one at the other tell the two ends of an
                // otherwise symmetrical bar apart. Each is 52 px long and starts 6 px in from its
                // end of the bar.
                g.fillRect (juce::Rectangle<float> (8.0f, 52.0f).withCentre ({ c.x, barTop + 32.0f }));
                g.setColour (juce::Colours::black);
                g.fillRect (juce::Rectangle<float> (8.0f, 52.0f).withCentre ({ c.x, barBottom - 32.0f }));
            });
            inCell (g, 4, 1, [] (juce::Graphics& g) { crescent (g, 116.0f, true); });
            inCell (g, 5, 1, [] (juce::Graphics& g) { markerTick (g, 6.0f, 28.0f, 12.0f); });
        }

        // Fills row 2 with the sweep knob: three body colours in columns 0 to 2, then lighting,
        // marker and shadow, all built on the same radius. The order of the colour list decides
        // the column of each body.
        void sweepKnobCells (juce::Graphics& g)
        {
            auto c = cellCentre();
            const float r = 92.0f;
            int column = 0;

            for (auto colour : { SweepColour::blue, SweepColour::red, SweepColour::grey })
                inCell (g, column++, 2, [c, r, colour] (juce::Graphics& g) { drawSweepBody (g, c, r, sweepColour (colour)); });

            inCell (g, 3, 2, [r] (juce::Graphics& g) { crescent (g, r, true); });
            // The tick runs from 4 to 26 px outside the knob's edge, so the body does not cover it
            // whichever way the knob points.
            inCell (g, 4, 2, [c, r] (juce::Graphics& g) { markerTick (g, c.y - r - 26.0f, c.y - r - 4.0f, 10.0f); });
            inCell (g, 5, 2, [c, r] (juce::Graphics& g)
            {
                juce::Path disc;
                disc.addEllipse (juce::Rectangle<float> ((r + 2.0f) * 2.0f, (r + 2.0f) * 2.0f).withCentre (c));
                // Unlike the bar's shadow, this one has its offset drawn in, so the layer has to
                // be shown unturned. In a 256-px cell the disc of radius 94, moved down by 8 and
                // blurred by 16, reaches about 246 and stays inside.
                softShadow (g, disc, juce::Colours::black.withAlpha (0.6f), 16, { 5, 8 });
            });
        }

        void lampAndCapCells (juce::Graphics& g)
        {
            const juce::Colour lamps[] = { juce::Colour (0xfff2f0ea), juce::Colour (0xffffcc22), juce::Colour (0xffd92a1c) };

            for (int i = 0; i < 3; ++i)
                inCell (g, i, lampRow, [&] (juce::Graphics& g)
                {
                    // The key leaves 6 px free at the left and top and 8 px at the right and
                    // bottom, where its shadow falls. The first lamp is drawn unlit, the other two
                    // lit.
                    drawKeyCap (g, { 6.0f, 6.0f, (float) lampSize - 14.0f, (float) lampSize - 14.0f }, lamps[i], i != 0);
                });

            for (int i = 0; i < 2; ++i)
                inCell (g, i == 0 ? whiteCapColumn : redCapColumn, lampRow, [i] (juce::Graphics& g)
                {
                    auto body = juce::Rectangle<float> (capWidth, capBottom - capTop).withCentre ({ capCentreX, (capTop + capBottom) * 0.5f });
                    juce::Path p;
                    p.addRoundedRectangle (body, 10.0f);
                    softShadow (g, p, juce::Colours::black.withAlpha (0.55f), 12, { 4, 8 });

                    // ribbed black cap: two grip bevels either side of the level line
                    g.setGradientFill ({ juce::Colour (0xff3a3c40), body.getX(), body.getY(), juce::Colour (0xff0c0c0e), body.getX(), body.getBottom(), false });
                    g.fillPath (p);
                    // Each grip starts 10 px from the level line and is then inset by 6 more,
                    // leaving 16 px between it and the middle of the line. The upper gradient
                    // darkens downwards and the lower one lightens, so the cap looks hollowed
                    // towards the line.
                    auto upper = body.withBottom (capLineY - 10.0f).reduced (8.0f, 6.0f);
                    auto lower = body.withTop (capLineY + 10.0f).reduced (8.0f, 6.0f);
                    g.setGradientFill ({ juce::Colour (0xff55585e), upper.getX(), upper.getY(), juce::Colour (0xff1a1b1e), upper.getX(), upper.getBottom(), false });
                    g.fillRoundedRectangle (upper, 6.0f);
                    g.setGradientFill ({ juce::Colour (0xff141518), lower.getX(), lower.getY(), juce::Colour (0xff45474c), lower.getX(), lower.getBottom(), false });
                    g.fillRoundedRectangle (lower, 6.0f);

                    g.setColour (i == 0 ? juce::Colours::white : juce::Colour (0xffff3b30));
                    g.fillRect (juce::Rectangle<float> (capWidth - 6.0f, 7.0f).withCentre ({ capCentreX, capLineY }));
                    g.setColour (juce::Colours::black);
                    g.drawRoundedRectangle (body, 10.0f, 2.0f);
                });

            inCell (g, markerColumn, lampRow, [] (juce::Graphics& g)
            {
                // The marker is a flat fill without the edge that markerTick draws. The bounds are
                // shared layout values, and the preview quad samples a strip of 144 by 11 texels
                // in this cell.
                auto bar = juce::Rectangle<float> (markerBarLeft, markerBarTop, markerBarRight - markerBarLeft, markerBarBottom - markerBarTop);
                g.setColour (palette::marker);
                g.fillRect (bar);
            });
        }

        juce::String dbText (int dB) { return dB > 0 ? "+" + juce::String (dB) : juce::String (dB); }

        // Paints the panel across the full atlas width, from the background up: plate, group
        // bands, then numbers, ticks and slots, then legends and lamp wells. Unlike the cell
        // painters it works in atlas coordinates, with no clip or moved origin.
        void faderPanel (juce::Graphics& g)
        {
            auto area = juce::Rectangle<float> (0.0f, (float) panelTop, (float) atlasSize, (float) panelRows);
            // The layout gives rows counted from the top of the panel; this turns them into atlas
            // rows. A row used without it would land among the knob cells.
            auto rowY = [&] (float panelRow) { return (float) panelTop + panelRow; };

            g.setGradientFill ({ palette::plate.brighter (0.05f), 0.0f, area.getY(), palette::plate.darker (0.06f), 0.0f, area.getBottom(), false });
            g.fillRect (area);
            g.setColour (palette::plateEdge);
            g.drawRect (area, 3.0f);

            auto font = panelFont (30.0f);
            auto small = panelFont (22.0f);

            // group bands behind channels 1-4, 5-8, 9-12, 13-16 and the main mix
            for (int group = 0; group < 5; ++group)
            {
                // Slots count from 0, so group 2 covers slots 8 to 11, lettered 9 to 12. The last
                // group holds just slots 16 and 17, lettered L and R.
                auto first = group * 4, last = group == 4 ? 17 : group * 4 + 3;
                auto left = slotCentreX (first) - 38.0f, right = slotCentreX (last) + 38.0f;
                g.setColour (group == 4 ? juce::Colour (0x1a000000) : juce::Colour (0x0d000000));
                g.fillRoundedRectangle (left, rowY (8.0f), right - left, (float) panelRows - 16.0f, 10.0f);
            }

            for (int i = 0; i < 18; ++i)
            {
                auto x = slotCentreX (i);
                g.setColour (palette::ink);
                g.setFont (font);
                auto text = i < 16 ? juce::String (i + 1) : juce::String (i == 16 ? "L" : "R");
                g.drawText (text, juce::Rectangle<float> (80.0f, 44.0f).withCentre ({ x, rowY (numberRow) }), juce::Justification::centred);

                // scale ticks either side of the slot
                for (auto& mark : faderScale)
                {
                    // Ticks, and the legend further down, take their height from the same
                    // levelLineRow call, so each number stays level with its tick.
                    auto y = rowY (levelLineRow ((float) mark.level));
                    auto major = mark.dB == 0 || mark.dB == -100;
                    g.setColour (palette::ink.withAlpha (major ? 0.9f : 0.6f));
                    // Ticks start 12 px from the slot's centre. The slot is 14 px wide, so 5 px of
                    // plate stays clear on each side.
                    g.drawLine (x - 30.0f, y, x - 12.0f, y, major ? 3.0f : 2.0f);
                    g.drawLine (x + 12.0f, y, x + 30.0f, y, major ? 3.0f : 2.0f);
                }

                drawFaderSlot (g, x, rowY (slotTopRow), rowY (slotBottomRow), 14.0f);
            }

            // dB legend in the margin left of channel 1 and between 16 and the main mix
            g.setFont (small);
            for (auto& mark : faderScale)
            {
                auto y = rowY (levelLineRow ((float) mark.level));
                // The lowest mark, -100, gets its own text in place of a number. That text is not
                // plain ASCII, so it goes through CharPointer_UTF8; juce::String expects ASCII
                // from a bare char pointer.
                auto text = mark.dB == -100 ? juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")) : dbText (mark.dB);
                g.setColour (palette::ink);
                // Right-justified text ends 40 px left of the centre of slot 0, clear of the
                // ticks, which reach out to 30. The second column ends 52 px left of slot 16,
                // outside the band of the main mix.
                g.drawText (text, juce::Rectangle<float> (80.0f, 26.0f).withCentre ({ slotCentreX (0) - 80.0f, y }), juce::Justification::centredRight);
                g.drawText (text, juce::Rectangle<float> (80.0f, 26.0f).withCentre ({ slotCentreX (16) - 92.0f, y }), juce::Justification::centredRight);
            }

            // lamp wells under the cut/solo lamps
            for (int j = 0; j < 17; ++j)
            {
                // lampRect counts its rows from the panel top, hence the shift. Growing it by 5 px
                // leaves a dark rim visible around a lamp laid over the well.
                auto well = lampRect (j).translated (0.0f, (float) panelTop).expanded (5.0f);
                g.setColour (juce::Colour (0xff2a2b2e));
                g.fillRoundedRectangle (well, 8.0f);
                g.setColour (juce::Colours::white.withAlpha (0.6f));
                g.drawRoundedRectangle (well.expanded (1.5f), 9.0f, 1.5f);
            }

            g.setColour (palette::ink);
            g.setFont (small);
            g.drawFittedText ("CUT\nSOLO", juce::Rectangle<float> (110.0f, 70.0f).withCentre ({ slotCentreX (0) - 100.0f, rowY (lampCentreRow) }).toNearestInt(),
                              juce::Justification::centred, 2);
            g.drawText ("CUT/SOLO IN", juce::Rectangle<float> (190.0f, 30.0f).withCentre ({ lampRect (16).getCentreX(), rowY (numberRow) }), juce::Justification::centred);
            g.drawText ("MAIN MIX", juce::Rectangle<float> (260.0f, 30.0f).withCentre ({ (slotCentreX (16) + slotCentreX (17)) * 0.5f, rowY (legendRow) }), juce::Justification::centred);

            g.setFont (panelFont (34.0f));
            g.drawText ("VESK 6440", juce::Rectangle<float> (300.0f, 40.0f).withCentre ({ 200.0f, rowY (legendRow) }), juce::Justification::centredLeft);
            g.setFont (small);
            g.setColour (palette::inkSoft);
            g.drawText ("16 CHANNEL FADER UNIT", juce::Rectangle<float> (400.0f, 30.0f).withCentre ({ 560.0f, rowY (legendRow) }), juce::Justification::centredLeft);
        }
    }

    namespace
    {
        // Replays the view's quads: texture (u, v) with v from the bottom,
        // positions in normalised device coordinates with y upwards.
        struct QuadPlayer
        {
            juce::Graphics& g;
            const juce::Image& atlas;
            float width, height;

            // Maps -1 to 1 onto the canvas with y turned over: (-1, 1) is the top-left pixel
            // corner and (1, -1) the bottom-right.
            juce::Point<float> screen (float x, float y) const { return { (x + 1.0f) * 0.5f * width, (1.0f - y) * 0.5f * height }; }
            static juce::Point<float> texel (float u, float v) { return { u * atlasSize, (1.0f - v) * atlasSize }; }

            void quad (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p3,
                       juce::Point<float> t0, juce::Point<float> t1, juce::Point<float> t3) const
            {
                // p0 top-left, p1 top-right, p3 bottom-left of the texture rectangle
                auto source = juce::Rectangle<float> (t0, t1.withY (t3.y));
                auto clip = source.getSmallestIntegerContainer();
                // Cutting the piece out first keeps the rest of the atlas from being drawn along
                // with it. The cut is widened to whole pixels, so a source 204.8 texels wide
                // becomes at least 205, and the corners are then taken relative to the cut to keep
                // the mapping exact.
                auto sub = atlas.getClippedImage (clip);
                auto a = t0 - clip.getPosition().toFloat(), b = t1 - clip.getPosition().toFloat(), c = t3 - clip.getPosition().toFloat();
                auto transform = juce::AffineTransform::fromTargetPoints (a.x, a.y, p0.x, p0.y, b.x, b.y, p1.x, p1.y, c.x, c.y, p3.x, p3.y);
                g.drawImageTransformed (sub, transform);
            }

            void rect (float left, float right, float top, float bottom, float u0, float u1, float vTop, float vBottom) const
            {
                quad (screen (left, top), screen (right, top), screen (left, bottom), texel (u0, vTop), texel (u1, vTop), texel (u0, vBottom));
            }

            // Draws one cell as a square turned clockwise by the given degrees. du slides the
            // sampled square sideways in the texture, while cx and cy move the quad on screen,
            // with y upwards.
            void knobLayer (int column, int row, float degrees, float du = 0.0f, float cx = 0.0f, float cy = 0.0f) const
            {
                // The corners of a square lie on its diagonals, hence the extra 45 degrees. At 0
                // degrees sine and cosine are both about 0.707, so the corners fall at 0.99 and
                // the cell nearly fills the view.
                auto theta = juce::degreesToRadians (degrees + 45.0f);
                auto c = std::cos (theta), s = std::sin (theta);
                // The factor width / height makes up for a view that is not square, so that a knob
                // stays round.
                auto sx = 1.4f, sy = 1.4f * width / height;
                auto centre = juce::Point<float> (sx * cx, sy * cy);
                // v counts from the bottom, so v0 is the lower edge of the cell. Row 1 gives 0.75,
                // with its upper edge at 0.875.
                auto u0 = (float) column * 0.125f + du, v0 = 0.875f - (float) row * 0.125f;
                quad (screen (centre.x - c * sx, centre.y + s * sy), screen (centre.x + s * sx, centre.y + c * sy), screen (centre.x - s * sx, centre.y - c * sy),
                      texel (u0, v0 + 0.125f), texel (u0 + 0.125f, v0 + 0.125f), texel (u0, v0));
            }
        };

        // Gives the top edge of a cap's quad for a level: level 0 lands at -0.54 and level 214 at
        // about 0.605.
        float faderLevelY (int level) { return (float) level * 0.00535f - 0.54f; }
    }

    void addAtlasPreviews (Pictures& out, const juce::Image& atlasImage)
    {
        out.push_back ({ "preview_gl_fader.png", drawOpaque (1184, 434, [&] (juce::Graphics& g)
        {
            g.fillAll (palette::page);
            QuadPlayer view { g, atlasImage, 1184.0f, 434.0f };
            view.rect (-1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 0.36669921875f, 0.0f);

            auto live = [] (int i) { return (i * 47) % 215; };
            // Each third fader has its stored level equal to the live one, so the picture shows
            // both cases. Elsewhere the stored level is 60 higher and wraps at 215: fader 4 has
            // live 188 and stored 33.
            auto stored = [&] (int i) { return i % 3 == 0 ? live (i) : (live (i) + 60) % 215; };

            // Stored markers are drawn before the caps, so a cap resting at its stored level
            // covers its marker.
            for (int i = 0; i < 18; ++i)
            {
                auto left = (float) (i * 0.0829 + faderOffset (i) - 0.8475);
                auto top = faderLevelY (stored (i)) - 0.132f;
                view.rect (left, left + 0.075f, top, top - 0.023f, 0.63330078125f, 0.70361328125f, 0.45654296875f, 0.451171875f);
            }

            for (int i = 0; i < 18; ++i)
            {
                auto left = (float) (i * 0.0829 + faderOffset (i) - 0.861);
                auto top = faderLevelY (live (i));
                // Channel caps come from the cell at column 3, and the two main mix caps from
                // column 4.
                auto u = i < 16 ? 0.375f : 0.5f;
                view.rect (left, left + 0.15f, top, top - 0.39f, u, u + 0.125f, 0.5f, 0.375f);
            }

            for (int j = 0; j < 17; ++j)
            {
                auto left = (float) (j * 0.0829 + lampOffset (j) - 0.84);
                // Cycles through the three lamp pictures. The quad takes 0.1 of the texture width
                // out of a cell of 0.125, leaving out the unused right and lower parts.
                auto u = 0.125f * (float) (j % 3);
                view.rect (left, left + 0.105f, 0.8f, 0.51f, u, u + 0.1f, 0.5f, 0.4f);
            }
        }), true });

        out.push_back ({ "preview_gl_knobs.png", drawOpaque (1200, 600, [&] (juce::Graphics& g)
        {
            g.fillAll (palette::page);
            {
                // detent-switch knob, live 30 degrees right, stored 15 left
                juce::Graphics::ScopedSaveState save (g);
                // Turned quads reach past the edges of the view, up to 1.4 at the corners, so the
                // clip keeps this knob out of the other half of the picture.
                g.reduceClipRegion (0, 0, 600, 600);
                QuadPlayer view { g, atlasImage, 600.0f, 600.0f };
                // Layers go from back to front. The base and the lighting stay at 0 degrees while
                // shadow, bar and pointer turn, so the light keeps coming from the upper left. The
                // pointer is drawn after the lighting and is not dimmed by it.
                view.knobLayer (0, 1, 0.0f);
                view.knobLayer (1, 1, 30.0f, 0.01f, 0.05f, -0.05f);
                view.knobLayer (2, 1, 30.0f);
                view.knobLayer (4, 1, 0.0f);
                view.knobLayer (3, 1, 30.0f);
                view.knobLayer (5, 1, -15.0f);
            }
            {
                juce::Graphics::ScopedSaveState save (g);
                g.reduceClipRegion (600, 0, 600, 600);
                g.setOrigin (600, 0);
                QuadPlayer view { g, atlasImage, 600.0f, 600.0f };
                // The shadow lies under the body here and stays unturned, as does the lighting.
                // The stored marker at 40 degrees is independent of the live position at -60.
                view.knobLayer (5, 2, 0.0f);
                view.knobLayer (0, 2, -60.0f);
                view.knobLayer (3, 2, 0.0f);
                view.knobLayer (4, 2, 40.0f);
            }
        }), true });
    }

    void addAtlas (Pictures& out)
    {
        // The canvas starts transparent, which lets the view stack the cells as layers. The
        // picture is not marked as preview only, unlike the two made in addAtlasPreviews.
        out.push_back ({ "gl_atlas.png", draw (atlasSize, atlasSize, [] (juce::Graphics& g)
        {
            plainKnobCells (g);
            switchKnobCells (g);
            sweepKnobCells (g);
            lampAndCapCells (g);
            faderPanel (g);
        }) });
    }
}
