/*
 * Paints each picture in code at a fixed size and appends it to the caller's list under its file
 * name. The five unit painters share one signature, so addUnits can run them from a table. Each of
 * them starts with faceplate, which lays down the background and hands back the rectangle that the
 * controls are then placed in. The rack blank and the upgrade picture draw their own bodies
 * instead. Positions mix fractions of the width with fixed pixel offsets, so a change of size in
 * addUnits means checking the offsets too. Knob angles, fader levels and lamp patterns follow from
 * loop indices or constants and show no device state.
 */
#include "Art.h"

/*  Front views of the five units for the main view's tiles and the model
    confirmation dialog, the blank rack panel the tiles start with, and the
    picture of a unit waiting in firmware-upgrade mode.
*/
namespace artgen
{
    namespace
    {
        constexpr int unitWidth = 500, unitHeight = 211;

        /** Draws rack ears, screws and the painted plate; returns the plate's working area. */
        juce::Rectangle<float> faceplate (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& model, const juce::String& title)
        {
            juce::Path outline;
            outline.addRoundedRectangle (area, 6.0f);
            // The shadow goes down before the plate is filled, so only the part that sticks out
            // past the outline stays visible.
            softShadow (g, outline, juce::Colours::black.withAlpha (0.45f), 6, { 2, 3 });

            g.setGradientFill ({ palette::plate.brighter (0.08f), 0.0f, area.getY(), palette::plate.darker (0.1f), 0.0f, area.getBottom(), false });
            g.fillPath (outline);

            // rack ears in brushed metal with two slotted holes each
            const float ear = 24.0f;
            // The ears lie over the finished plate and use its corner radius of 6, so their outer
            // corners coincide with those of the plate.
            for (auto earArea : { area.withWidth (ear), area.withLeft (area.getRight() - ear) })
            {
                g.setGradientFill ({ palette::metal.brighter (0.2f), earArea.getX(), 0.0f, palette::metal.darker (0.25f), earArea.getRight(), 0.0f, false });
                g.fillRoundedRectangle (earArea, 6.0f);
                for (auto y : { earArea.getY() + 22.0f, earArea.getBottom() - 22.0f })
                {
                    g.setColour (juce::Colour (0xff2a2b2e));
                    g.fillRoundedRectangle (juce::Rectangle<float> (9.0f, 16.0f).withCentre ({ earArea.getCentreX(), y }), 4.5f);
                }
            }

            g.setColour (juce::Colours::black.withAlpha (0.55f));
            // Drawn after the ears so that the edge runs round them as well; the inset of half a
            // pixel keeps the 1 px stroke inside the area.
            g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);

            // Leaves 8 px between ears and controls. For the 492 x 201 plate at (3, 4) this gives
            // x 35 to 463 and y 14 to 195.
            auto inner = area.reduced (ear + 8.0f, 10.0f);

            // model strip along the bottom
            auto strip = inner.removeFromBottom (22.0f);
            g.setColour (palette::ink);
            g.setFont (panelFont (17.0f));
            // removeFromLeft also shortens strip, so the model must be drawn before the title: the
            // title then starts 110 px in, whatever the width of the model text.
            g.drawText ("VESK " + model, strip.removeFromLeft (110.0f), juce::Justification::centredLeft);
            g.setColour (palette::inkSoft);
            g.setFont (panelFont (12.0f, false));
            g.drawText (title, strip, juce::Justification::centredLeft);
            // Sits over the right end of the title's box, so a title has to be short enough to
            // stop before it.
            drawEmblem (g, juce::Rectangle<float> (18.0f, 18.0f).withCentre ({ inner.getRight() - 10.0f, strip.getCentreY() }), palette::accent);

            // inner has already lost the 22 px strip; 4 px more keep controls off the lettering.
            // The unit painters thus get 428 x 155 px, from (35, 14) to (463, 169).
            return inner.withTrimmedBottom (4.0f);
        }

        // Centres a legend on a point in a box 60 px wide. Boxes of neighbouring controls may
        // overlap, as nothing but the text is painted; text wider than the box is cut off without
        // an ellipsis.
        void label (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height = 8.0f)
        {
            g.setColour (palette::ink);
            g.setFont (panelFont (height));
            g.drawText (text, juce::Rectangle<float> (60.0f, height + 2.0f).withCentre (centre), juce::Justification::centred, false);
        }

        void unit3190 (juce::Graphics& g, juce::Rectangle<float> area)
        {
            auto inner = faceplate (g, area, "3190", "COMPRESSOR / LIMITER");
            // The row sits 4 px below the middle to make room for the legends 30 px above the knob
            // centres.
            auto cy = inner.getCentreY() + 4.0f;
            // Centres as fractions of the working width, one for each entry in names. They stop at
            // 0.77 because the meter takes the right end: the last knob is centred near x 365 and
            // the meter starts at 400.
            const float xs[] = { 0.06f, 0.17f, 0.30f, 0.44f, 0.55f, 0.66f, 0.77f };
            const char* names[] = { "LIMIT", "RECOVERY", "ATTACK", "RATIO", "THRESH", "GAIN", "RECOVERY" };

            for (int i = 0; i < 7; ++i)
            {
                // For example, the first knob is at 35 + 428 * 0.06, about x 61. The closest
                // neighbours are 0.11 apart, about 47 px, which is the room a legend has before it
                // meets the next.
                auto c = juce::Point<float> (inner.getX() + inner.getWidth() * xs[i], cy);
                if (i == 2)
                    drawMiniKnob (g, c, 13.0f, palette::knobGrey, 40.0f);
                else
                    drawMiniBarKnob (g, c, 17.0f, -60.0f + 25.0f * (float) i);
                label (g, names[i], { c.x, c.y - 30.0f });
            }

            for (int i = 0; i < 3; ++i)
                drawKeyCap (g, juce::Rectangle<float> (16.0f, 16.0f).withCentre ({ inner.getX() + inner.getWidth() * (i < 2 ? 0.235f + 0.04f * (float) i : 0.845f), cy + 34.0f }),
                            juce::Colour (0xfff6e68a), i != 1);

            // meter window with a needle
            auto meter = juce::Rectangle<float> (58.0f, 40.0f).withCentre ({ inner.getRight() - 34.0f, cy - 8.0f });
            g.setColour (juce::Colour (0xfff3e7c4));
            g.fillRoundedRectangle (meter, 3.0f);
            g.setColour (palette::ink);
            g.drawRoundedRectangle (meter, 3.0f, 1.5f);
            // The needle rises from the bottom centre and leans 12 px to the right; both ends stay
            // inside the window's frame.
            g.drawLine (meter.getCentreX(), meter.getBottom() - 3.0f, meter.getCentreX() + 12.0f, meter.getY() + 8.0f, 1.2f);
            drawMiniKnob (g, { meter.getCentreX(), cy + 32.0f }, 10.0f, palette::knobGrey, -30.0f);
        }

        void unit6420 (juce::Graphics& g, juce::Rectangle<float> area)
        {
            auto inner = faceplate (g, area, "6420", "CHANNEL STRIP");
            const juce::Colour colours[] = { palette::knobRed, palette::knobBlue, palette::knobBlue, palette::knobRed, palette::knobRed, palette::knobBlue,
                                             palette::knobGrey, palette::knobGrey, palette::knobRed, palette::knobBlue, palette::knobGrey };
            // Eleven columns are spread over 12.5 steps, 34.24 px each here. The spare width takes
            // the 0.7 step margin on the left and the half-step shift of the lower row.
            auto step = inner.getWidth() / 12.5f;

            for (int i = 0; i < 11; ++i)
            {
                auto x = inner.getX() + step * (0.7f + (float) i);
                drawMiniKnob (g, { x, inner.getY() + 32.0f }, 11.0f, colours[i], -90.0f + 17.0f * (float) i);
                // The lower row reads the colour table backwards, so the table needs exactly as
                // many entries as there are columns, and a changed count must also be changed in
                // the index 10 - i.
                drawMiniKnob (g, { x + step * 0.5f, inner.getY() + 82.0f }, 11.0f, colours[10 - i], 60.0f - 13.0f * (float) i);
            }

            for (int i = 0; i < 6; ++i)
                drawKeyCap (g, juce::Rectangle<float> (13.0f, 13.0f).withCentre ({ inner.getX() + step * (0.7f + 2.0f * (float) i), inner.getY() + 120.0f }),
                            i % 2 ? juce::Colour (0xff9fa2a6) : juce::Colour (0xfff6e68a), i % 2 == 0);

            for (int i = 0; i < 10; ++i)
                drawLed (g, { inner.getX() + step * (1.45f + 2.0f * (float) (i / 2) + 0.5f * (float) (i % 2)), inner.getY() + 120.0f }, 6.0f,
                         i < 6 ? juce::Colour (0xff35e04a) : juce::Colour (0xffff3022), i % 3 == 0);
        }

        // Paints the same half panel twice; everything in the loop is measured from left, the
        // start of the channel's half, so both channels stay identical.
        void unit6430 (juce::Graphics& g, juce::Rectangle<float> area)
        {
            auto inner = faceplate (g, area, "6430", "DUAL EQUALISER");
            const juce::Colour colours[] = { palette::knobRed, palette::knobBlue, palette::knobBlue, palette::knobBlue, palette::knobRed, palette::knobBlue, palette::knobRed,
                                             palette::knobGrey, palette::knobGrey, palette::knobBlue, palette::knobRed, palette::knobBlue, palette::knobRed };
            auto half = inner.getWidth() * 0.5f;

            for (int channel = 0; channel < 2; ++channel)
            {
                auto left = inner.getX() + half * (float) channel;
                // The 20 px taken off keep the last knob clear of the other half: with half at 214
                // the step is about 27.7, and knob 12 is centred about 182 px from left.
                auto step = (half - 20.0f) / 7.0f;
                label (g, "CH " + juce::String (channel + 1), { left + 14.0f, inner.getY() + 6.0f }, 10.0f);

                for (int k = 0; k < 13; ++k)
                {
                    auto x = left + 16.0f + step * 0.5f * (float) k;
                    // Knobs advance by half a step and alternate between the rows, even ones above
                    // and odd ones below. That gives seven over six, with a full step between
                    // neighbours in a row.
                    auto y = inner.getY() + (k % 2 == 0 ? 45.0f : 92.0f);
                    drawMiniKnob (g, { x, y }, 10.5f, colours[k], -100.0f + 15.0f * (float) k);
                }

                drawKeyCap (g, juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ left + 20.0f, inner.getY() + 128.0f }), juce::Colour (0xfff6e68a), true);
                for (int i = 0; i < 6; ++i)
                    drawLed (g, { left + 50.0f + 26.0f * (float) i, inner.getY() + 128.0f }, 6.0f, juce::Colour (0xffffd21a), i % 3 == 0);
            }

            g.setColour (palette::plateEdge);
            // Moved 4 px left of the middle, since each half's controls begin close to its left
            // edge and end well short of its right.
            g.drawLine (inner.getCentreX() - 4.0f, inner.getY(), inner.getCentreX() - 4.0f, inner.getBottom(), 1.5f);
        }

        void unit6440 (juce::Graphics& g, juce::Rectangle<float> area)
        {
            auto inner = faceplate (g, area, "6440", "16 CHANNEL FADER UNIT");
            auto step = (inner.getWidth() - 30.0f) / 18.0f;

            for (int i = 0; i < 18; ++i)
            {
                // Faders 0 to 15 get 2 px extra after each group of four; the last two are shifted
                // by 30 px instead, the width held back from step. Fader 15 is shifted by 6 and
                // fader 16 by 30, which opens a 24 px gap.
                auto x = inner.getX() + step * (0.5f + (float) i) + (i >= 16 ? 30.0f : (float) (i / 4) * 2.0f);
                auto top = inner.getY() + 32.0f, bottom = inner.getBottom() - 6.0f;
                drawKeyCap (g, juce::Rectangle<float> (13.0f, 11.0f).withCentre ({ x, inner.getY() + 10.0f }),
                            i == 5 ? juce::Colour (0xffe8402f) : juce::Colour (0xfff1efe8), i == 5);
                drawFaderSlot (g, x, top, bottom, 4.0f);
                // A fixed sine pattern, so every run gives the same picture. Levels stay between
                // 0.2 and 0.8, which keeps the 20 px cap within the slot: fader 0 has level 0.2
                // and sits 23.4 px above the bottom of a 117 px slot.
                auto level = 0.2f + 0.6f * std::abs (std::sin ((float) i * 0.9f));
                auto capY = bottom - (bottom - top) * level;
                g.setColour (juce::Colour (0xff111113));
                g.fillRoundedRectangle (juce::Rectangle<float> (14.0f, 20.0f).withCentre ({ x, capY }), 2.0f);
                g.setColour (i >= 16 ? juce::Colour (0xffff3b30) : juce::Colours::white);
                g.fillRect (juce::Rectangle<float> (12.0f, 2.0f).withCentre ({ x, capY }));
            }
        }

        void unit6460 (juce::Graphics& g, juce::Rectangle<float> area)
        {
            auto inner = faceplate (g, area, "6460", "16 CHANNEL SUMMING MIXER");
            // Holds back 70 px for the master section. It uses the rightmost 62, so 8 px remain
            // between it and the sixteen strips.
            auto step = (inner.getWidth() - 70.0f) / 16.0f;

            for (int i = 0; i < 16; ++i)
            {
                auto x = inner.getX() + step * (0.5f + (float) i);
                drawKeyCap (g, juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ x, inner.getY() + 8.0f }),
                            i % 5 == 1 ? juce::Colour (0xfff6e68a) : juce::Colour (0xff9fa2a6), i % 5 == 1);
                drawMiniKnob (g, { x, inner.getY() + 38.0f }, 9.0f, palette::knobGrey, -40.0f + 9.0f * (float) i);
                drawMiniKnob (g, { x, inner.getY() + 80.0f }, 10.5f, palette::knobRed, 100.0f - 11.0f * (float) i);
                drawKeyCap (g, juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ x, inner.getY() + 116.0f }),
                            i % 7 == 3 ? juce::Colour (0xfff08a78) : juce::Colour (0xff9fa2a6), i % 7 == 3);
                // Strips are about 22 px apart, far less than a label box, so this spot only suits
                // very short texts such as these numbers.
                label (g, juce::String (i + 1), { x, inner.getY() + 136.0f }, 9.0f);
            }

            // Its knobs and lamps reuse the heights 38, 80 and 116 of the channel strips, so the
            // rows line up across the panel; move them together.
            auto master = inner.withLeft (inner.getRight() - 62.0f);
            drawMiniKnob (g, { master.getX() + 16.0f, master.getY() + 38.0f }, 10.0f, palette::knobBlue, 20.0f);
            drawMiniKnob (g, { master.getX() + 44.0f, master.getY() + 38.0f }, 10.0f, palette::knobRed, -20.0f);
            drawMiniKnob (g, { master.getX() + 16.0f, master.getY() + 80.0f }, 10.0f, palette::knobGrey, 60.0f);
            drawMiniKnob (g, { master.getX() + 44.0f, master.getY() + 80.0f }, 10.0f, palette::knobBlue, 0.0f);
            for (int i = 0; i < 4; ++i)
                drawLed (g, { master.getX() + 8.0f + 14.0f * (float) i, master.getY() + 116.0f }, 6.0f, juce::Colour (0xffff3022), i == 1);
        }

        void blankRack (juce::Graphics& g, juce::Rectangle<float> area)
        {
            juce::Path outline;
            outline.addRoundedRectangle (area, 6.0f);
            softShadow (g, outline, juce::Colours::black.withAlpha (0.4f), 6, { 2, 3 });
            g.setGradientFill ({ palette::metal.brighter (0.15f), 0.0f, area.getY(), palette::metal.darker (0.2f), 0.0f, area.getBottom(), false });
            g.fillPath (outline);

            for (auto x : { area.getX() + 14.0f, area.getRight() - 14.0f })
                for (auto y : { area.getY() + 22.0f, area.getBottom() - 22.0f })
                {
                    g.setColour (juce::Colour (0xff2a2b2e));
                    g.fillRoundedRectangle (juce::Rectangle<float> (9.0f, 16.0f).withCentre ({ x, y }), 4.5f);
                }

            // ventilation slots
            for (int i = 0; i < 14; ++i)
            {
                // Fourteen slots have thirteen gaps, hence the division by 13: the first and last
                // centres lie exactly 70 px from the edges. With a width of 504 the slots are 28
                // px apart.
                auto x = area.getX() + 70.0f + (area.getWidth() - 140.0f) * (float) i / 13.0f;
                g.setColour (juce::Colour (0xff3a3b3f));
                g.fillRoundedRectangle (juce::Rectangle<float> (8.0f, area.getHeight() * 0.5f).withCentre ({ x, area.getCentreY() }), 4.0f);
            }

            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
        }

        // Takes no area, as its coordinates are absolute and made for a canvas of 256 x 256 with
        // the arrow on the centre line x 128. The order matters: pins, then chip body, then arrow.
        void firmwareUnit (juce::Graphics& g)
        {
            // a chip receiving new code
            auto chip = juce::Rectangle<float> (120.0f, 120.0f).withCentre ({ 128.0f, 150.0f });
            g.setColour (palette::inkSoft);
            for (int i = 0; i < 6; ++i)
            {
                auto t = chip.getX() + 14.0f + (float) i * 18.5f;
                // One bar runs behind the whole chip and 14 px past it at top and bottom. The body
                // painted later hides the middle, leaving a pin at each end.
                g.fillRect (t, chip.getY() - 14.0f, 8.0f, chip.getHeight() + 28.0f);
                g.fillRect (chip.getX() - 14.0f, t, chip.getWidth() + 28.0f, 8.0f);
            }

            juce::Path body;
            body.addRoundedRectangle (chip, 10.0f);
            softShadow (g, body, juce::Colours::black.withAlpha (0.5f), 8, { 3, 4 });
            g.setGradientFill ({ juce::Colour (0xff3a3d44), chip.getX(), chip.getY(), juce::Colour (0xff16171a), chip.getRight(), chip.getBottom(), false });
            g.fillPath (body);
            drawEmblem (g, chip.reduced (30.0f), palette::plate);

            g.setColour (palette::accent);
            g.drawLine (128.0f, 10.0f, 128.0f, 58.0f, 18.0f);
            juce::Path head;
            // The head starts at y 52, 6 px above the end of the shaft, so no seam shows, and its
            // tip at 86 stops 4 px short of the chip body at 90.
            head.addTriangle (92.0f, 52.0f, 164.0f, 52.0f, 128.0f, 86.0f);
            g.fillPath (head);
        }
    }

    void addUnits (Pictures& out)
    {
        // Leaves 5 px free on the right and 6 at the bottom against 3 and 4 on the other sides,
        // because the shadow falls to the lower right.
        const auto plateArea = juce::Rectangle<float> (3.0f, 4.0f, (float) unitWidth - 8.0f, (float) unitHeight - 10.0f);
        const std::pair<const char*, void (*) (juce::Graphics&, juce::Rectangle<float>)> units[] = {
            { "unit_6460.png", unit6460 }, { "unit_3190.png", unit3190 }, { "unit_6440.png", unit6440 },
            { "unit_6420.png", unit6420 }, { "unit_6430.png", unit6430 } };

        // The lambda refers to paint and plateArea by reference, so draw has to run it while both
        // still exist.
        for (auto& [name, paint] : units)
            out.push_back ({ name, draw (unitWidth, unitHeight, [&] (juce::Graphics& g) { paint (g, plateArea); }) });

        out.push_back ({ "rack_default.png", draw (512, 248, [] (juce::Graphics& g) { blankRack (g, { 3.0f, 20.0f, 504.0f, 206.0f }); }) });
        out.push_back ({ "unit_unknown.png", draw (256, 256, firmwareUnit) });
    }
}
