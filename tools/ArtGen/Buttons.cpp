/*
 * Paints the LED, cap, legend and key pictures and appends each to the caller's list under its PNG
 * file name. addButtons runs the four adders in turn; each walks its own small and large side
 * lengths, builds a name from prefix, variant and size, and hands draw a lambda that does the
 * painting. Caps and legends share the sides 33 and 49, so a legend picture fits over a cap
 * picture pixel for pixel. The lambdas hold loop variables by reference, so draw has to be done
 * with them before the iteration ends.
 */
#include "Art.h"

/*  Switch caps, their legend overlays, the LEDs and the fader unit's keys,
    each in the small and the large window's size.
*/
namespace artgen
{
    namespace
    {
        struct Size { const char* suffix; int side; };

        const juce::Colour capUnlit  { 0xff9fa2a6 };
        const juce::Colour capYellow { 0xfff6e68a };
        const juce::Colour capRed    { 0xfff08a78 };
        const juce::Colour capGreen  { 0xffa8e6a0 };

        void addCaps (Pictures& out)
        {
            for (auto size : { Size { "small", 33 }, Size { "large", 49 } })
            {
                auto side = (float) size.side;
                // The insets scale with the side: at 33 px the area keeps 1.98 px clear on the
                // left and top, 2.97 px on the right and 3.30 px below, so the cap sits slightly
                // up and left of the picture's centre.
                auto area = juce::Rectangle<float> (side, side).reduced (side * 0.06f).withTrimmedRight (side * 0.03f).withTrimmedBottom (side * 0.04f);
                juce::String suffix (size.suffix);

                for (auto [name, colour, lit] : { std::tuple { "unlit", capUnlit, false }, std::tuple { "yellow", capYellow, true },
                                                  std::tuple { "red", capRed, true }, std::tuple { "green", capGreen, true } })
                    out.push_back ({ "cap_" + juce::String (name) + "_" + suffix + ".png",
                                     draw (size.side, size.side, [&] (juce::Graphics& g) { drawKeyCap (g, area, colour, lit); }) });

                out.push_back ({ "cap_badge_" + suffix + ".png", draw (size.side, size.side, [&] (juce::Graphics& g)
                {
                    drawKeyCap (g, area, capUnlit, false);
                    // The emblem is inset by 16% of the area's width on each side, about 4.5 px at
                    // the small size.
                    drawEmblem (g, area.reduced (area.getWidth() * 0.16f), palette::accent);
                }) });
            }
        }

        // Entries with smallOnly set are painted at 33 px alone, which gives nine small legends
        // and six large ones. Empty text selects the W drawing in drawLegend.
        struct Legend { const char* name; const char* text; bool smallOnly; };

        const Legend legends[] = { { "2trmix", "2TR\nMIX", false }, { "hpmon", "HP\nMON", false }, { "insmix", "INS\nMIX", false },
                                   { "ins", "INS", false }, { "w", "", false }, { "altspk", "ALT\nSPK", false },
                                   { "pre", "PRE", true }, { "post", "POST", true }, { "m", "M", true } };

        void drawLegend (juce::Graphics& g, const Legend& legend, float side)
        {
            g.setColour (juce::Colours::black);
            // Trimming another 3% off the bottom lifts the face's centre by half that amount,
            // about 0.5 px at side 33.
            auto face = juce::Rectangle<float> (side, side).reduced (side * 0.12f).withTrimmedBottom (side * 0.03f);
            juce::String text (legend.text);

            if (text.isEmpty())
            {
                // the W between angle marks
                g.setFont (panelFont (side * 0.42f));
                g.drawText ("W", face, juce::Justification::centred);
                // Each mark is an open angle with its tip pointing outwards, 1 px inside the
                // face's edge; at side 33 its arms reach 5.28 px above and below the middle.
                auto h = side * 0.16f, w = side * 0.1f, cy = face.getCentreY();
                auto stroke = juce::PathStrokeType (juce::jmax (1.1f, side * 0.055f));
                juce::Path left, right;
                left.startNewSubPath (face.getX() + w + 1.0f, cy - h);
                left.lineTo (face.getX() + 1.0f, cy);
                left.lineTo (face.getX() + w + 1.0f, cy + h);
                right.startNewSubPath (face.getRight() - w - 1.0f, cy - h);
                right.lineTo (face.getRight() - 1.0f, cy);
                right.lineTo (face.getRight() - w - 1.0f, cy + h);
                g.strokePath (left, stroke);
                g.strokePath (right, stroke);
                return;
            }

            auto lines = juce::StringArray::fromLines (text);
            // Two-line texts and single lines of more than three characters get the smaller
            // height: at side 33, INS is set at 10.89 px, POST and the two-line HP MON at 8.91 px.
            auto height = lines.size() > 1 ? side * 0.27f : side * (text.length() > 3 ? 0.27f : 0.33f);
            g.setFont (panelFont (height));
            // The line limit is the text's own line count, so fitting may squeeze the letters to
            // 80% of their width but cannot add a line.
            g.drawFittedText (text, face.toNearestInt(), juce::Justification::centred, lines.size(), 0.8f);
        }

        void addLegends (Pictures& out)
        {
            for (auto size : { Size { "small", 33 }, Size { "large", 49 } })
                for (auto& legend : legends)
                {
                    // The small size is recognised by its side, so this 33 has to change together
                    // with the entry in the loop above.
                    if (legend.smallOnly && size.side != 33)
                        continue;

                    out.push_back ({ "legend_" + juce::String (legend.name) + "_" + size.suffix + ".png",
                                     draw (size.side, size.side, [&] (juce::Graphics& g) { drawLegend (g, legend, (float) size.side); }) });
                }
        }

        void addLeds (Pictures& out)
        {
            const std::pair<const char*, juce::Colour> leds[] = { { "unlit", juce::Colour (0xff4a4c50) }, { "red", juce::Colour (0xffff3022) },
                                                                   { "blue", juce::Colour (0xff3a8dff) }, { "green", juce::Colour (0xff35e04a) },
                                                                   { "yellow", juce::Colour (0xffffd21a) } };

            for (auto size : { Size { "small", 14 }, Size { "large", 20 } })
                for (auto& [name, colour] : leds)
                {
                    // Wrapping the name in juce::String compares characters; two raw pointers
                    // would compare addresses. The name alone decides the lit state.
                    auto lit = juce::String (name) != "unlit";
                    auto side = (float) size.side;
                    out.push_back ({ "led_" + juce::String (name) + "_" + size.suffix + ".png", draw (size.side, size.side, [&] (juce::Graphics& g)
                    {
                        drawLed (g, { side * 0.5f, side * 0.5f }, side - 1.0f, lit ? colour : juce::Colour (0xff46484c), lit);
                    }) });
                }
        }

        void addKeys (Pictures& out)
        {
            const std::tuple<const char*, juce::Colour, bool> keys[] = { { "white", juce::Colour (0xfff1efe8), false },
                                                                         { "yellow", juce::Colour (0xffffcc22), true },
                                                                         { "red", juce::Colour (0xffd92a1c), true } };

            for (auto size : { Size { "small", 48 }, Size { "large", 72 } })
                for (auto& [name, colour, lit] : keys)
                {
                    auto side = (float) size.side;
                    out.push_back ({ "key6440_" + juce::String (name) + "_" + size.suffix + ".png", draw (size.side, size.side, [&] (juce::Graphics& g)
                    {
                        // At 48 px the margins come to 3.36 px left and top, 4.32 px right and
                        // 4.80 px below.
                        drawKeyCap (g, juce::Rectangle<float> (side, side).reduced (side * 0.07f).withTrimmedRight (side * 0.02f).withTrimmedBottom (side * 0.03f),
                                    colour, lit);
                    }) });
                }
        }
    }

    void addButtons (Pictures& out)
    {
        // The adders share nothing but the list, so their order only sets the order of the
        // pictures in it.
        addLeds (out);
        addCaps (out);
        addLegends (out);
        addKeys (out);
    }
}
