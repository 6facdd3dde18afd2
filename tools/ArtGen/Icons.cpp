/*
 * Paints the toolbar icons, the emblem and logo, and the routing block pictures from fixed
 * coordinates, and appends them to the caller's list. Tool icons are laid out on a 512 px square
 * and choose their own colours, dark ink for the object and mostly the accent for the action.
 * Block painters set no colour and rely on addBlocks to select black first. Both groups are tables
 * of file name and paint function, so a new picture needs a painter and a table row. arrowHead and
 * bold are the shared helpers; arrowHead fills with whatever colour is current.
 */
#include "Art.h"

/*  Tool-column pictures (shown as small as 20 px, so bold and simple), the
    maker's logo and emblem, and the line pictures of the routing blocks.
*/
namespace artgen
{
    namespace
    {
        const juce::Colour iconInk { 0xff2a2c30 };
        constexpr int iconSide = 512;
        // Out of 512 units, 58 come out as about 2.3 px when the icon is shown at 20 px and 3.4 px
        // at 30 px.
        constexpr float stroke = 58.0f;   // the toolbar shows these at 20 to 30 px

        // Curved joints and rounded ends make a stroke reach half its width beyond its end points,
        // 29 units at the default width; coordinates near the edge have to allow for that.
        juce::PathStrokeType bold (float width = stroke)
        {
            return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
        }

        // The tip is the exact point given and the two other corners lie size away from it, 28
        // degrees either side of straight back. Degrees run clockwise from up, so 0 points up and
        // 90 right. The head is size * cos 28 deep: size 140 gives about 124 units of depth and
        // 131 of width.
        void arrowHead (juce::Graphics& g, juce::Point<float> tip, float degrees, float size)
        {
            juce::Path p;
            p.addTriangle (tip, polar (tip, size, degrees + 180.0f - 28.0f), polar (tip, size, degrees + 180.0f + 28.0f));
            g.fillPath (p);
        }

        void rescan (juce::Graphics& g)
        {
            juce::Point<float> c (256.0f, 256.0f);
            g.setColour (iconInk);
            // Two arcs of 130 degrees, half a turn apart, run from 20 to 150 and from 200 to 330
            // degrees.
            for (float start : { 20.0f, 200.0f })
            {
                juce::Path arc;
                arc.addCentredArc (c.x, c.y, 160.0f, 160.0f, 0.0f, juce::degreesToRadians (start), juce::degreesToRadians (start + 130.0f), true);
                g.strokePath (arc, bold());
                // The tip lies on the circle 25 degrees past the arc's end, and adding 90 turns
                // the head along the clockwise tangent. Its depth of about 132 units reaches back
                // over the arc's rounded end, and the tip stops 25 degrees short of where the
                // other arc starts.
                arrowHead (g, polar (c, 160.0f, start + 155.0f), start + 155.0f + 90.0f, 150.0f);
            }
            g.setColour (palette::accent);
            g.fillEllipse (juce::Rectangle<float> (70.0f, 70.0f).withCentre (c));
        }

        void folder (juce::Graphics& g)
        {
            juce::Path f;
            f.startNewSubPath (60.0f, 130.0f);
            f.lineTo (190.0f, 130.0f);
            f.lineTo (225.0f, 170.0f);
            f.lineTo (452.0f, 170.0f);
            f.lineTo (452.0f, 410.0f);
            f.lineTo (60.0f, 410.0f);
            f.closeSubPath();
            g.setColour (iconInk);
            g.strokePath (f, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void load (juce::Graphics& g)
        {
            folder (g);
            g.setColour (palette::accent);
            // The shaft ends at y 260, inside the head that spans y 190 to about 314. The head is
            // already wider than the shaft there, so the blunt end does not show.
            g.drawLine (256.0f, 380.0f, 256.0f, 260.0f, stroke);
            arrowHead (g, { 256.0f, 190.0f }, 0.0f, 140.0f);
        }

        void save (juce::Graphics& g)
        {
            juce::Path disk;
            disk.startNewSubPath (80.0f, 80.0f);
            disk.lineTo (370.0f, 80.0f);
            // The cut from (370, 80) to (432, 142) is the disk's bevelled corner.
            disk.lineTo (432.0f, 142.0f);
            disk.lineTo (432.0f, 432.0f);
            disk.lineTo (80.0f, 432.0f);
            disk.closeSubPath();
            g.setColour (iconInk);
            g.strokePath (disk, bold());
            g.fillRoundedRectangle (150.0f, 80.0f, 180.0f, 110.0f, 10.0f);
            g.setColour (palette::accent);
            g.fillRoundedRectangle (150.0f, 270.0f, 212.0f, 130.0f, 16.0f);
        }

        void exitIcon (juce::Graphics& g)
        {
            // a door frame with an arrow leaving it
            juce::Path frame;
            // The path stays open between y 150 and 362 on the right side, which leaves the gap
            // the arrow passes through at y 256.
            frame.startNewSubPath (300.0f, 150.0f);
            frame.lineTo (300.0f, 80.0f);
            frame.lineTo (90.0f, 80.0f);
            frame.lineTo (90.0f, 432.0f);
            frame.lineTo (300.0f, 432.0f);
            frame.lineTo (300.0f, 362.0f);
            g.setColour (iconInk);
            g.strokePath (frame, bold());
            g.setColour (palette::accent);
            g.drawLine (180.0f, 256.0f, 380.0f, 256.0f, stroke);
            arrowHead (g, { 460.0f, 256.0f }, 90.0f, 130.0f);
        }

        void magnifier (juce::Graphics& g, bool plus)
        {
            juce::Point<float> c (215.0f, 215.0f);
            g.setColour (iconInk);
            g.drawEllipse (juce::Rectangle<float> (270.0f, 270.0f).withCentre (c), stroke);
            // The handle starts about 146 units from the lens centre, within the ring's stroke of
            // 106 to 164 units, so the two join without a gap and the handle stays out of the
            // glass.
            g.drawLine (318.0f, 318.0f, 440.0f, 440.0f, stroke * 1.6f);
            g.setColour (palette::accent);
            g.drawLine (c.x - 75.0f, c.y, c.x + 75.0f, c.y, stroke * 0.9f);
            // Both icons share the horizontal bar; the vertical one turns minus into plus.
            if (plus)
                g.drawLine (c.x, c.y - 75.0f, c.x, c.y + 75.0f, stroke * 0.9f);
        }

        void start (juce::Graphics& g)
        {
            juce::Path p;
            p.addTriangle (150.0f, 90.0f, 150.0f, 422.0f, 432.0f, 256.0f);
            g.setColour (juce::Colour (0xff1f8a3a));
            g.fillPath (p.createPathWithRoundedCorners (30.0f));
        }

        void stop (juce::Graphics& g)
        {
            g.setColour (palette::accent);
            g.fillRoundedRectangle (110.0f, 110.0f, 292.0f, 292.0f, 36.0f);
        }

        void home (juce::Graphics& g)
        {
            juce::Path roof;
            roof.startNewSubPath (60.0f, 260.0f);
            roof.lineTo (256.0f, 80.0f);
            roof.lineTo (452.0f, 260.0f);
            juce::Path walls;
            // The walls start at y 230, underneath the roof's stroke. At x 120 the roof's centre
            // line is at y 205 and its stroke reaches down to about 244, so the wall tops are
            // hidden.
            walls.startNewSubPath (120.0f, 230.0f);
            walls.lineTo (120.0f, 432.0f);
            walls.lineTo (392.0f, 432.0f);
            walls.lineTo (392.0f, 230.0f);
            g.setColour (iconInk);
            g.strokePath (roof, bold());
            g.strokePath (walls, bold());
            g.setColour (palette::accent);
            g.fillRoundedRectangle (216.0f, 300.0f, 80.0f, 132.0f, 8.0f);
        }

        void addToolIcons (Pictures& out)
        {
            // std::function lets plain functions and the lambdas that fix magnifier's flag sit in
            // one table.
            const std::pair<const char*, std::function<void (juce::Graphics&)>> icons[] = {
                { "tool_rescan.png", rescan }, { "tool_load.png", load }, { "tool_save.png", save }, { "tool_exit.png", exitIcon },
                { "tool_zoom_in.png", [] (juce::Graphics& g) { magnifier (g, true); } },
                { "tool_zoom_out.png", [] (juce::Graphics& g) { magnifier (g, false); } },
                { "tool_start.png", start }, { "tool_stop.png", stop }, { "tool_home.png", home } };

            for (auto& [name, paint] : icons)
                out.push_back ({ name, draw (iconSide, iconSide, paint) });
        }

        void addLogoAndEmblem (Pictures& out)
        {
            out.push_back ({ "emblem.png", draw (200, 200, [] (juce::Graphics& g)
            {
                drawEmblem (g, { 0.0f, 0.0f, 200.0f, 200.0f }, palette::accent);
            }) });

            out.push_back ({ "logo.png", draw (200, 48, [] (juce::Graphics& g)
            {
                // A 44 px emblem with a 2 px margin fills the logo's height of 48 px; the text
                // boxes start to its right and end at the picture's right edge, 54 + 146 = 200.
                drawEmblem (g, { 2.0f, 2.0f, 44.0f, 44.0f }, palette::accent);
                g.setColour (iconInk);
                g.setFont (plainFont (34.0f).withExtraKerningFactor (0.08f));
                g.drawText ("VESK", juce::Rectangle<float> (54.0f, 0.0f, 146.0f, 34.0f), juce::Justification::centredLeft);
                g.setFont (panelFont (12.0f, false).withExtraKerningFactor (0.25f));
                g.setColour (palette::inkSoft);
                g.drawText ("ANALOGUE RECALL", juce::Rectangle<float> (55.0f, 32.0f, 145.0f, 14.0f), juce::Justification::centredLeft);
            }) });
        }

        // Routing block pictures: black lines, drawn over the block's colour.
        constexpr int blockWidth = 255, blockHeight = 140;

        void amplifier (juce::Graphics& g)
        {
            juce::Path p;
            // The triangle's middle is at y 70, half of blockHeight, and the leads meet it at its
            // back edge and its tip. Mitred joints keep the corners pointed.
            p.addTriangle (80.0f, 18.0f, 80.0f, 122.0f, 185.0f, 70.0f);
            g.strokePath (p, juce::PathStrokeType (8.0f, juce::PathStrokeType::mitered));
            g.drawLine (20.0f, 70.0f, 80.0f, 70.0f, 8.0f);
            g.drawLine (185.0f, 70.0f, 235.0f, 70.0f, 8.0f);
        }

        void filterCurve (juce::Graphics& g, bool lowPass)
        {
            juce::Path p;
            // y grows downwards, so the flat part at 45 is the passed band and the end at 125 the
            // cut one. The low-pass falls to the right; the high-pass rises from the left.
            if (lowPass)
            {
                p.startNewSubPath (20.0f, 45.0f);
                p.lineTo (140.0f, 45.0f);
                p.quadraticTo (175.0f, 45.0f, 230.0f, 125.0f);
            }
            else
            {
                p.startNewSubPath (25.0f, 125.0f);
                p.quadraticTo (80.0f, 45.0f, 115.0f, 45.0f);
                p.lineTo (235.0f, 45.0f);
            }
            g.strokePath (p, bold (8.0f));
        }

        void bell (juce::Graphics& g)
        {
            juce::Path p;
            p.startNewSubPath (20.0f, 105.0f);
            p.lineTo (70.0f, 105.0f);
            // The control points lie level with the curve's ends, at y 105 and y 22, so the bell
            // leaves the baseline and rounds its peak without a kink.
            p.cubicTo (105.0f, 105.0f, 105.0f, 22.0f, 127.0f, 22.0f);
            p.cubicTo (150.0f, 22.0f, 150.0f, 105.0f, 185.0f, 105.0f);
            p.lineTo (235.0f, 105.0f);
            g.strokePath (p, bold (8.0f));
        }

        void sendReturn (juce::Graphics& g)
        {
            g.drawLine (30.0f, 45.0f, 190.0f, 45.0f, 8.0f);
            arrowHead (g, { 230.0f, 45.0f }, 90.0f, 44.0f);
            g.drawLine (225.0f, 100.0f, 65.0f, 100.0f, 8.0f);
            arrowHead (g, { 25.0f, 100.0f }, 270.0f, 44.0f);
        }

        void sideChainCorner (juce::Graphics& g)
        {
            juce::Path p;
            p.startNewSubPath (20.0f, 110.0f);
            p.lineTo (127.0f, 110.0f);
            p.lineTo (127.0f, 40.0f);
            // The square end adds 4 units, taking the line up to y 36, well inside the arrow head
            // that starts at y 10.
            g.strokePath (p, juce::PathStrokeType (8.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
            arrowHead (g, { 127.0f, 10.0f }, 0.0f, 40.0f);
        }

        void addBlocks (Pictures& out)
        {
            const std::pair<const char*, std::function<void (juce::Graphics&)>> blocks[] = {
                { "block_amp.png", amplifier }, { "block_lpf.png", [] (juce::Graphics& g) { filterCurve (g, true); } },
                { "block_hpf.png", [] (juce::Graphics& g) { filterCurve (g, false); } }, { "block_eq.png", bell },
                { "block_ins.png", sendReturn }, { "block_sc.png", sideChainCorner } };

            for (auto& [name, paint] : blocks)
                out.push_back ({ name, draw (blockWidth, blockHeight, [&] (juce::Graphics& g)
                {
                    // This has to come before paint, since none of the block painters or arrowHead
                    // sets a colour.
                    g.setColour (juce::Colours::black);
                    paint (g);
                }) });
        }
    }

    void addIcons (Pictures& out)
    {
        addToolIcons (out);
        addLogoAndEmblem (out);
        addBlocks (out);
    }
}
