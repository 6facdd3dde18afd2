/*
 * Turns four panel layouts into front-panel images at two window sizes and reports the legends
 * that found no room. Layouts go from the panel builders through panelLayouts() to the painter,
 * which enters all controls as obstacles first and then sets texts one by one, each becoming an
 * obstacle for those after it. As the result depends on that order, the painter redraws the whole
 * panel with the troublesome legends moved forward and keeps the best try. addPanels() has to run
 * before addPanelPreviews(), because the previews look up the finished panels by name among the
 * pictures passed to them.
 */
#include "Panels.h"
#include <iostream>

/*  The editors' front-panel legends. Each panel is drawn from the places of
    its displays in that window size: a scale printed around every knob, a
    seat under every switch and LED, and the legend texts set into the free
    space next to their controls.
*/
namespace artgen
{
    namespace
    {
        using Kind = PanelKind;
        using Element = PanelElement;

        // Eleven angles in degrees, from -150 to 150 in steps of 30. The sixth comes out as
        // exactly 0.0f (-150 + 30 * 5), which furniture() relies on when it compares a tick with 0
        // to draw it long.
        std::vector<float> sweepTicks()
        {
            std::vector<float> t;
            for (int i = 0; i <= 10; ++i)
                t.push_back (-150.0f + 30.0f * (float) i);
            return t;
        }

        // Places are given by their top left corner, so changing only the side also moves the
        // centre, around which scales, seats and legends are laid out.
        juce::Rectangle<int> sq (int x, int y, int side) { return { x, y, side, side }; }

        // The two corners are window coordinates for the small and the large window. The sides 58
        // and 88 belong to the whole display; the knob body and its scale are fractions of them,
        // worked out in bodyRadius() and tickRadius().
        Element pot (int sx, int sy, int lx, int ly, const juce::String& text, Side prefer = Side::any)
        {
            return { Kind::sweepKnob, sq (sx, sy, 58), sq (lx, ly, 88), text, sweepTicks(), prefer };
        }

        // Only the large side varies between panels: it is 50 by default, and the 6460 passes 49.
        // The small side is 33 throughout.
        Element cap (int sx, int sy, int lx, int ly, const juce::String& text, int largeSide = 50, Side prefer = Side::any)
        {
            return { Kind::switchCap, sq (sx, sy, 33), sq (lx, ly, largeSide), text, {}, prefer };
        }

        // Lets a caller name a side without giving the large size. A Side as sixth argument picks
        // this overload and an int picks the one above. prefer has no default here, because a call
        // with five arguments would then match both and fail to compile.
        Element cap (int sx, int sy, int lx, int ly, const juce::String& text, Side prefer)
        {
            return cap (sx, sy, lx, ly, text, 50, prefer);
        }

        // Without a text the LED still gets its seat and still blocks legends, but paint() sets no
        // legend for it. That is how rows of LEDs explained by one shared heading are entered.
        Element led (int sx, int sy, int lx, int ly, const juce::String& text = {}, Side prefer = Side::any)
        {
            return { Kind::led, sq (sx, sy, 14), sq (lx, ly, 20), text, {}, prefer };
        }

        // A heading belongs to no control. Its two rectangles are the room the text may use, which
        // placeHeading() reads; it has no ticks, and no preferred side is given because
        // placeHeading() does not look at one.
        Element heading (juce::Rectangle<int> small, juce::Rectangle<int> large, const juce::String& text)
        {
            return { Kind::heading, small, large, text, {} };
        }

        //==============================================================================
        PanelLayout panel3190()
        {
            // 109 and 163 are the panel's heights in the small and the large window. The painter
            // measures them up from the window's bottom edge, so changing one shifts the panel's
            // top edge against all the places below, which are window coordinates.
            PanelLayout p { "3190", 109, 163, {}, {} };
            // Base rows for the small and the large window. Most controls are given as an offset
            // from them, so the row can be moved by changing these two; a cap with a fixed y, such
            // as the one at 545, does not follow.
            const int Ls = 557, Ll = 836;
            // Takes only the two x places, as all large detent knobs share one row: y is 554 in
            // the small window and 830 in the large one.
            auto detent = [&] (int sx, int lx, const juce::String& text, std::vector<float> ticks)
            {
                p.elements.push_back ({ Kind::detentKnob, sq (sx, Ls - 3, 74), sq (lx, Ll - 6, 112), text, std::move (ticks) });
            };

            // Ticks are listed in the order the knob passes them, here from 240 through 0 to 120.
            // The order matters: furniture() draws the first, the last and an exact 0 as long
            // ticks, and the preview sets its ring or marker at the first.
            detent (242, 362, "LIMIT LEVEL dBu", { 240, 255, 270, 285, 300, 315, 330, 345, 0, 15, 30, 45, 60, 75, 90, 105, 120 });
            // This list has no 0, so only its ends, 315 and 45, are drawn long.
            detent (340, 510, "LIMIT RECOVERY", { 315, 345, 15, 45 });
            std::vector<float> attack;
            // Twelve positions all the way round, from 179 to 509 degrees. The angles are left to
            // run past 360 rather than wrapped; none equals 0, so just the first and the last tick
            // are long.
            for (int i = 0; i < 12; ++i)
                attack.push_back (179.0f + 30.0f * (float) i);
            p.elements.push_back ({ Kind::smallDetent, sq (446, Ls + 19, 58), sq (669, Ll + 28, 88), "ATTACK TIME", attack });
            detent (540, 810, "COMPRESS RATIO", { 300, 330, 0, 30, 60 });
            detent (638, 958, "COMPRESS THRESHOLD", { 240, 255, 270, 285, 300, 315, 330, 345, 0, 15, 30, 45, 60, 75, 90, 105 });
            detent (736, 1104, "GAIN MAKEUP", { 210, 240, 270, 300, 330, 0, 30, 60, 90, 120, 150 });
            detent (834, 1252, "COMPRESS RECOVERY", { 315, 345, 15, 45 });
            p.elements.push_back ({ Kind::smallDetent, sq (1004, Ls + 4, 58), sq (1506, Ll + 6, 88), "POT METER", { 330, 0, 30 } });

            p.elements.push_back (cap (435, Ls - 12, 651, Ll - 18, "FAST"));
            p.elements.push_back (cap (482, Ls - 12, 722, Ll - 18, "LIMIT IN"));
            p.elements.push_back (cap (915, Ls - 12, 1375, Ll - 18, "COMP IN"));
            // the meter caps stand in a column: their legends read beside them
            p.elements.push_back (cap (966, Ls + 17, 1449, Ll + 25, "METER IN", Side::left));
            p.elements.push_back (cap (966, Ls + 46, 1449, Ll + 69, "LINK", Side::left));
            p.elements.push_back (cap (966, 545, 1449, 818, {}));
            return p;
        }

        PanelLayout panel6420()
        {
            PanelLayout p { "6420", 109, 163, {}, {} };
            // Small x and y come first, then large x and y. The large places lie near one and a
            // half times the small ones but not exactly on them (376 goes with 563, 406 with 609),
            // so a control that moves needs both pairs changed.
            const struct { int sx, sy, lx, ly; const char* text; } pots[] = {
                { 296, 581, 444, 871, "I/P GAIN" }, { 376, 581, 563, 871, "HI PASS" }, { 406, 543, 609, 814, "LOW PASS" },
                { 467, 543, 701, 814, "GAIN MAKE-UP" }, { 529, 543, 793, 814, "THRESHOLD" }, { 590, 543, 885, 814, "RATIO" },
                { 652, 543, 977, 814, "RELEASE" }, { 437, 581, 655, 871, "HYSTERESIS" }, { 498, 581, 746, 871, "THRESHOLD" },
                { 560, 581, 839, 871, "RANGE" }, { 621, 581, 930, 871, "RELEASE" }, { 801, 581, 1202, 871, "LF" },
                { 832, 543, 1248, 814, "LF GAIN" }, { 862, 581, 1293, 871, "LMF" }, { 893, 543, 1339, 814, "LO MID GAIN" },
                { 924, 581, 1385, 871, "LO MID Q" }, { 985, 581, 1477, 871, "HMF HZ" }, { 1016, 543, 1524, 814, "HI MID GAIN" },
                { 955, 543, 1432, 814, "HI MID Q" }, { 1046, 581, 1571, 871, "HF HZ" }, { 1077, 543, 1616, 814, "HF GAIN" },
                { 1159, 581, 1738, 871, "O/P GAIN" } };

            // the upper row reads its legends above, even where that takes a smaller size
            for (auto& k : pots)
                p.elements.push_back (pot (k.sx, k.sy, k.lx, k.ly, k.text, k.sy < 560 ? Side::above : Side::any));

            // An empty text gives a switch that is seated and kept free of lettering but has no
            // legend of its own.
            const struct { int sx, sy, lx, ly; const char* text; } switches[] = {
                { 266, 545, 399, 818, "-20dB" }, { 266, 596, 399, 894, "48V" }, { 352, 545, 528, 818, "PHASE" }, { 352, 596, 528, 894, "FLT SC" },
                { 708, 549, 1062, 822, "DYN" }, { 742, 549, 1113, 822, "INS" }, { 742, 592, 1113, 890, "" }, { 776, 549, 1164, 822, "EQ" },
                { 776, 592, 1164, 890, "EQ SC" }, { 1141, 545, 1711, 818, "" }, { 1186, 545, 1779, 818, "" } };

            for (auto& s : switches)
                p.elements.push_back (cap (s.sx, s.sy, s.lx, s.ly, s.text));

            const char* inputs[] = { "LINE", "MIC", "DI", "DIG" };
            // The four LEDs stand 12 px apart (18 in the large window), too close for a legend
            // each, so they carry none and the inputs array is printed as one heading further
            // down.
            for (int i = 0; i < 4; ++i)
                p.elements.push_back (led (301 + 12 * i, 553, 452 + 18 * i, 832));
            p.elements.push_back (led (397, 553, 596, 832, "LPF"));
            const char* dyn1[] = { "HARD", "LINK", "FAST", "AUTO" };
            // The step of 61 follows the spacing of the knobs around it. In the large window it is
            // 92, where one and a half times 61 would be 91.5, so the two windows drift apart by
            // half a pixel per step.
            for (int n = 0; n < 4; ++n)
                p.elements.push_back (led (459 + 61 * n, 553, 689 + 92 * n, 832, dyn1[n]));
            p.elements.push_back (led (823, 553, 1234, 832, "SHELF"));
            p.elements.push_back (led (1068, 553, 1602, 832, "SHELF"));
            const char* dyn2[] = { "HPF", "EXP", "KEY", "FAST", "INV" };
            for (int n = 0; n < 5; ++n)
                p.elements.push_back (led (429 + 61 * n, 614, 643 + 92 * n, 922, dyn2[n]));
            // Steps of 11 px become 16 or 17 in the large window, so those places are listed
            // instead of computed. Both arrays must keep five entries, as the loop reads them by
            // the same index.
            const int grSmall[] = { 685, 696, 707, 718, 729 }, grLarge[] = { 1029, 1045, 1061, 1078, 1094 };
            for (int n = 0; n < 5; ++n)
            {
                // Each pass sets one LED in the lower row and one straight above it, at 597 in the
                // small window; the COMP / GR heading names both rows.
                p.elements.push_back (led (grSmall[n], 614, grLarge[n], 922));
                p.elements.push_back (led (grSmall[n], 597, grLarge[n], 896));
            }
            p.elements.push_back (led (856, 614, 1281, 922, "HI Q"));
            p.elements.push_back (led (1100, 614, 1650, 922, "HI Q"));
            p.elements.push_back (led (1172, 548, 1758, 824, "WCLK", Side::right));
            p.elements.push_back (led (1172, 563, 1758, 847, "AES", Side::right));
            const int digSmall[] = { 1128, 1139, 1150, 1161, 1172 }, digLarge[] = { 1693, 1710, 1725, 1742, 1758 };
            for (int n = 0; n < 5; ++n)
                p.elements.push_back (led (digSmall[n], 573, digLarge[n], 861));
            p.elements.push_back (led (1136, 601, 1706, 905));
            p.elements.push_back (led (1147, 601, 1722, 905));
            // The small places follow from a step of 11, while the large ones step by 16 or 17 and
            // have to be listed.
            const int meterLarge[] = { 1722, 1739, 1755, 1772, 1789, 1806, 1823 };
            for (int n = 0; n < 7; ++n)
                p.elements.push_back (led (1148 + 11 * n, 627, meterLarge[n], 944));

            // the input selector's LEDs are read as one row
            p.headings.push_back (heading ({ 296, 538, 60, 14 }, { 444, 810, 90, 20 }, juce::StringArray (inputs, 4).joinIntoString (" ")));
            p.headings.push_back (heading ({ 672, 630, 72, 14 }, { 1010, 944, 108, 20 }, "COMP / GR"));
            p.headings.push_back (heading ({ 1100, 630, 46, 14 }, { 1650, 944, 68, 20 }, "METER"));

            // the sample-rate row has no free edge of its own: its legend reads
            // beside the badge, in line with the row, under WCLK and AES
            p.headings.push_back (heading ({ 1221, 576, 80, 12 }, { 1832, 864, 120, 18 }, "44.1 48 96 192 DSD"));
            return p;
        }

        PanelLayout panel6430()
        {
            PanelLayout p { "6430", 109, 163, {}, {} };
            const int Ps = 557, Pl = 836;
            // Small and large x of the 26 knobs, the first 13 for channel 1 and the other 13 for
            // channel 2. The loop pairs the arrays by index, so an entry added to one needs its
            // partner in the other and a new count in the loop.
            const int xs[] = { 224, 263, 293, 339, 370, 401, 431, 462, 493, 523, 554, 584, 615, 714, 753, 783, 829, 860, 891, 921, 952, 983, 1013, 1043, 1074, 1105 };
            const int xl[] = { 336, 393, 440, 509, 554, 601, 647, 693, 739, 785, 831, 877, 923, 1070, 1128, 1173, 1243, 1289, 1335, 1381, 1427, 1473, 1519, 1566, 1611, 1657 };
            const char* legends[] = { "INPUT TRIM", "HI PASS", "LO PASS", "LF HZ", "LF GAIN", "LO MID HZ", "LO MID GAIN", "LO MID Q", "HI MID Q",
                                      "HI MID HZ", "HI MID GAIN", "HI KHZ", "HI GAIN" };

            // k % 13 is the knob's place within its channel, and the even places form the upper
            // row. Testing k alone would turn the rows over in channel 2, since 13 is odd: k = 13
            // must be upper like k = 0, and 13 % 13 = 0 makes it so.
            for (int k = 0; k < 26; ++k)
            {
                // the upper row reads its legends above, even where that takes a smaller size
                auto upper = (k % 13) % 2 == 0;
                p.elements.push_back (pot (xs[k], upper ? Ps - 15 : Ps + 23, xl[k], upper ? Pl - 22 : Pl + 34, legends[k % 13],
                                           upper ? Side::above : Side::any));
            }

            p.elements.push_back (cap (195, Ps + 35, 291, Pl + 50, "EQ"));
            p.elements.push_back (cap (686, Ps + 35, 1027, Pl + 50, "EQ"));
            p.elements.push_back (cap (1186, 545, 1779, 848, {}));

            // s1 and l1 are the small and large x in channel 1, s2 and l2 those in channel 2; the
            // row values are offsets from Ps and Pl, so a negative one means the top row. CLIP
            // stands in that row too but is exempted from reading above. Its text is wrapped in a
            // juce::String for that test because == on two char pointers would compare addresses.
            const struct { int s1, l1, s2, l2; int rowSmall, rowLarge; const char* text; } leds[] = {
                { 206, 309, 696, 1043, -3, -4, "CLIP" }, { 206, 309, 696, 1043, 9, 14, "SIG" },
                { 284, 428, 774, 1161, -3, -4, "LPF" }, { 315, 474, 805, 1208, 55, 80, "HPF" },
                { 361, 542, 851, 1275, -3, -4, "SHELF" }, { 392, 588, 882, 1323, 55, 80, "HI Q" },
                { 606, 909, 1096, 1644, -3, -4, "SHELF" }, { 637, 956, 1127, 1691, 55, 80, "HI Q" } };

            // the top row's LEDs read their legends above, as the knobs beside them
            for (int channel = 0; channel < 2; ++channel)
                for (auto& l : leds)
                    p.elements.push_back (led (channel == 0 ? l.s1 : l.s2, Ps + l.rowSmall, channel == 0 ? l.l1 : l.l2, Pl + l.rowLarge, l.text,
                                               l.rowSmall < 0 && juce::String (l.text) != "CLIP" ? Side::above : Side::any));

            p.headings.push_back (heading ({ 150, 545, 40, 16 }, { 225, 818, 60, 24 }, "CH 1"));
            p.headings.push_back (heading ({ 650, 615, 40, 16 }, { 975, 922, 60, 24 }, "CH 2"));
            return p;
        }

        PanelLayout panel6460()
        {
            // With 217 px in the small window this panel's top edge lies at 666 - 20 - 217 = 429,
            // which leaves the first row of switches at 434 just 5 px below the edge.
            PanelLayout p { "6460", 217, 326, {}, {} };

            for (int n = 0; n < 16; ++n)
            {
                // Channels are 44 px apart (67 in the large window). The knobs are 58 wide, so
                // neighbouring displays overlap and tickRadius() has to pull their scales in. They
                // have no text, as the row headings at the left name them.
                p.elements.push_back (pot (189 + 44 * n, 474, 278 + 67 * n, 710, {}));
                // Replaces the eleven ticks that pot() filled in with seven, of which -150, 0 and
                // 150 are drawn long.
                p.elements.back().ticks = { -150, -90, -30, 0, 30, 90, 150 };
            }
            for (int n = 0; n < 16; ++n)
                p.elements.push_back (pot (189 + 44 * n, 535, 277 + 67 * n, 802, {}));
            for (int n = 0; n < 16; ++n)
                p.elements.push_back (cap (202 + 44 * n, 434, 298 + 67 * n, 652, {}, 49));
            // The channel numbers 1 to 16 are the legends of this lowest row of switches, so they
            // go through the same search for room as other legends and can be reported missing.
            for (int n = 0; n < 16; ++n)
                p.elements.push_back (cap (202 + 44 * n, 595, 298 + 67 * n, 896, juce::String (n + 1), 49));

            // the master pots read their legends below, as their switches stand above;
            // CUE 1-14 leaves the room above it to the 2TR CUE switch's legend
            p.elements.push_back (pot (901, 474, 1350, 710, "CUE 1-14", Side::right));
            p.elements.push_back (pot (945, 582, 1416, 873, "HP", Side::below));
            p.elements.push_back (pot (989, 582, 1484, 873, "2TR", Side::below));
            p.elements.push_back (pot (1033, 582, 1551, 873, "IMR", Side::below));
            p.elements.push_back (pot (1089, 582, 1631, 873, "MIX", Side::below));
            p.elements.push_back (pot (1133, 582, 1699, 873, "WIDTH", Side::below));
            p.elements.push_back (pot (1177, 582, 1766, 873, "MON", Side::below));

            p.elements.push_back (cap (909, 434, 1369, 652, "2TR CUE", 49));
            p.elements.push_back (cap (911, 595, 1369, 896, "CUT/SOLO", 49));
            // Each pair is the small and the large x of one switch in the row above the master
            // pots. They carry no text; the pots below them print the names.
            for (auto [sx, lx] : { std::pair { 957, 1436 }, { 1001, 1503 }, { 1046, 1570 }, { 1099, 1649 }, { 1143, 1716 } })
                p.elements.push_back (cap (sx, 559, lx, 840, {}, 49));
            p.elements.push_back (cap (1072, 472, 1610, 724, {}, 49));
            p.elements.push_back (cap (1042, 434, 1560, 652, {}, 49));
            p.elements.push_back (cap (1186, 434, 1779, 652, {}, 49));

            // The small places step by 13 and 14 in turn and the large ones by 19 and 20, so a
            // single step would not reach them all.
            const int digSmall[] = { 945, 958, 972, 985, 999, 1012, 1026 }, digLarge[] = { 1420, 1439, 1459, 1478, 1498, 1517, 1537 };
            for (int n = 0; n < 7; ++n)
                p.elements.push_back (led (digSmall[n], 444, digLarge[n], 666));
            p.elements.push_back (led (1068, 436, 1603, 654, "WCK"));
            p.elements.push_back (led (1068, 452, 1603, 678, "AES"));
            const int monSmall[] = { 1182, 1193, 1204, 1215 }, monLarge[] = { 1771, 1789, 1807, 1825 };
            for (int n = 0; n < 4; ++n)
                p.elements.push_back (led (monSmall[n], 566, monLarge[n], 850));

            // row legends in the margin left of channel 1
            p.headings.push_back (heading ({ 124, 440, 62, 20 }, { 186, 660, 93, 30 }, "CUE"));
            p.headings.push_back (heading ({ 124, 493, 62, 20 }, { 186, 740, 93, 30 }, "PAN"));
            p.headings.push_back (heading ({ 124, 554, 62, 20 }, { 186, 831, 93, 30 }, "LEVEL"));
            p.headings.push_back (heading ({ 124, 601, 62, 20 }, { 186, 905, 93, 30 }, "CUT/SOLO"));
            p.headings.push_back (heading ({ 940, 456, 96, 14 }, { 1410, 684, 144, 21 }, "44.1 48 88 96 176 192 DSD"));
            p.headings.push_back (heading ({ 1176, 548, 56, 14 }, { 1764, 822, 84, 21 }, "MONITOR"));
            return p;
        }

        //==============================================================================
        class PanelPainter
        {
        public:
            // Works out size and position from the window size alone. For a panel 109 high in the
            // small window the origin is (120, 666 - 20 - 109) = (120, 537); for 163 in the large
            // one it is (180, 806). The layout is kept by reference, so it has to outlive the
            // painter.
            PanelPainter (const PanelLayout& panelToUse, bool largeToUse)
                : entry (panelToUse), large (largeToUse),
                  scale (large ? 1.5f : 1.0f),
                  width (large ? 1776 : 1184),
                  height (large ? entry.largeHeight : entry.smallHeight),
                  origin (large ? 180 : 120, (large ? 999 - 30 : 666 - 20) - height)
            {
            }

            PaintedPanel paint()
            {
                // Legends of knobs first, then switches, then LEDs. One that
                // finds no room is set first in the next try, so that the
                // others make way for it.
                std::vector<const Element*> order;

                // Elements without a text are left out here, and so are the headings, which are
                // set after all legends and take no part in the reordering. The pointers stay
                // valid because the layout is not changed while painting.
                for (auto kind : { Kind::detentKnob, Kind::smallDetent, Kind::sweepKnob, Kind::switchCap, Kind::led })
                    for (auto& e : entry.elements)
                        if (e.kind == kind && e.text.isNotEmpty())
                            order.push_back (&e);

                PaintedPanel best;
                juce::StringArray bestDisplaced;

                // A missing legend weighs more than any number of displaced ones: a try with none
                // missing and five displaced beats one with a single legend missing and none
                // displaced. On a tie it answers false, so the earlier try is kept.
                const auto worse = [] (const PaintedPanel& a, const juce::StringArray& aDisplaced,
                                       const PaintedPanel& b, const juce::StringArray& bDisplaced)
                {
                    if (a.missing.size() != b.missing.size())
                        return a.missing.size() > b.missing.size();

                    return aDisplaced.size() > bDisplaced.size();
                };

                // Eight tries bound the search, since moving one legend forward can push another
                // out and the order may never settle. The best try so far is kept, so a later and
                // worse one does no harm.
                for (int attempt = 0; attempt < 8; ++attempt)
                {
                    // paintInOrder() resets the obstacles and the result but not this list, so it
                    // is emptied here; otherwise legends displaced in an earlier try would still
                    // count in this one.
                    displaced.clear();
                    auto painted = paintInOrder (order);

                    if (attempt == 0 || worse (best, bestDisplaced, painted, displaced))
                    {
                        best = painted;
                        bestDisplaced = displaced;
                    }

                    if (painted.missing.isEmpty() && displaced.isEmpty())
                        break;

                    // a legend left out, or set away from its own side, goes first next time
                    std::stable_partition (order.begin(), order.end(), [&] (const Element* e)
                    {
                        // Matching is by text, so elements that share a text, such as the two
                        // THRESHOLD knobs of the 6420, move forward together. The stable partition
                        // keeps the rest in their present order, which carries the gains of
                        // earlier tries along.
                        return painted.missing.contains (e->text) || displaced.contains (e->text);
                    });
                }

                return best;
            }

            // Draws the panel once from scratch. All controls become obstacles before the first
            // legend is set; if they were added while drawing, a legend could land on a control
            // that comes later in the list. Headings follow the legends and take what room is
            // left.
            PaintedPanel paintInOrder (const std::vector<const Element*>& order)
            {
                obstacles.clear();
                result = {};

                result.image = draw (width, height, [this, &order] (juce::Graphics& g)
                {
                    plate (g);

                    // A switch blocks its whole rectangle, while knobs and LEDs are marked round
                    // so that isFree() lets text into the corners of their boxes.
                    for (auto& e : entry.elements)
                        obstacles.push_back ({ extent (e), e.kind != Kind::switchCap });

                    for (auto& e : entry.elements)
                        furniture (g, e);

                    for (auto* e : order)
                        placeLegend (g, *e);

                    for (auto& h : entry.headings)
                        placeHeading (g, h);

                    // Comes last, so that it cannot take room from a legend or a heading.
                    modelMark (g);
                });

                return result;
            }

        private:
            // The constructor's initialisers depend on the order of these members: scale and width
            // need large, height needs entry and large, and origin needs height. C++ initialises
            // in the order of declaration, so moving one here would make another read an unset
            // value.
            const PanelLayout& entry;
            const bool large;
            const float scale;
            const int width, height;
            const juce::Point<int> origin;
            // box is in panel coordinates. For a round obstacle its width is taken as the
            // diameter, so the box should be square and centred on the control.
            struct Obstacle { juce::Rectangle<float> box; bool round; };
            std::vector<Obstacle> obstacles;
            PaintedPanel result;
            juce::StringArray displaced;    // legends set away from the side they prefer
            bool clearOfRing = false;       // the places tried keep clear of the knob's ring

            // Legibility: the small window's lettering is never below 7 px,
            // the large window's never below 9 px.
            float minimumTextHeight() const    { return large ? 9.0f : 7.0f; }

            // Turns window coordinates into coordinates of the panel image. In the small 3190 a
            // knob at (242, 554) becomes (242 - 120, 554 - 537) = (122, 17). All later geometry is
            // in these coordinates.
            juce::Rectangle<float> local (const Element& e) const
            {
                return (large ? e.large : e.small).translated (-origin.x, -origin.y).toFloat();
            }

            // The radius of the knob itself, as a share of its display: a 58 px pot gives 18 and a
            // 74 px detent knob about 33. The scale and the space kept free are built outward from
            // it.
            float bodyRadius (const Element& e) const
            {
                auto r = local (e);
                switch (e.kind)
                {
                    case Kind::sweepKnob:
                    case Kind::smallDetent: return r.getWidth() * 18.0f / 58.0f;
                    case Kind::detentKnob:  return r.getWidth() * 0.445f;
                    case Kind::switchCap:
                    case Kind::led:
                    case Kind::heading:     return r.getWidth() * 0.5f;
                }
                return 0.0f;
            }

            // The outer radius of the scale, 23 for a 58 px pot standing alone. Near another pot
            // it is cut to half the distance between the centres less 1.5 px. In the 6460 channels
            // are 44 px apart, so it becomes 22 - 1.5 = 20.5 and adjacent scales stay 3 px apart.
            float tickRadius (const Element& e) const
            {
                auto r = local (e);
                // detent scales reach beyond the skirt, sweep scales sit just outside the body
                auto wanted = e.kind == Kind::detentKnob ? r.getWidth() * 0.56f : r.getWidth() * 23.0f / 58.0f;

                // keep the scale off the neighbouring knobs
                for (auto& other : entry.elements)
                    if (&other != &e && (other.kind == Kind::sweepKnob || other.kind == Kind::smallDetent))
                        wanted = juce::jmin (wanted, local (other).getCentre().getDistanceFrom (r.getCentre()) * 0.5f - 1.5f * scale);

                return wanted;
            }

            // The room a control takes from the lettering, which is smaller than its display. A
            // free-standing 58 px pot gives a radius of max(18 + 2, 23 + 0.5) = 23.5. Where the
            // scale was cut short, the body plus 2 px is the least that is kept.
            juce::Rectangle<float> extent (const Element& e) const
            {
                auto r = local (e);
                // Switches and LEDs have no scale, so their display less 4 per cent on each side
                // is used: a 33 px cap blocks about 30 px.
                if (e.kind == Kind::switchCap || e.kind == Kind::led)
                    return r.reduced (r.getWidth() * 0.04f);

                auto radius = juce::jmax (bodyRadius (e) + 2.0f * scale, tickRadius (e) + 0.5f);
                return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (r.getCentre());
            }

            void plate (juce::Graphics& g)
            {
                auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (1.0f);
                g.setGradientFill ({ palette::plate.brighter (0.06f), 0.0f, 0.0f, palette::plate.darker (0.07f), 0.0f, (float) height, false });
                g.fillRoundedRectangle (area, 6.0f * scale);
                g.setColour (palette::plateEdge);
                g.drawRoundedRectangle (area, 6.0f * scale, 1.5f * scale);
                g.setColour (juce::Colours::white.withAlpha (0.5f));
                // The highlight starts and ends 8 px in, beyond the 6 px corner radius, so it lies
                // on the straight part of the edge.
                g.drawLine (8.0f * scale, 2.5f * scale, (float) width - 8.0f * scale, 2.5f * scale, 1.0f * scale);
            }

            void furniture (juce::Graphics& g, const Element& e)
            {
                auto r = local (e);
                auto c = r.getCentre();

                if (e.kind == Kind::switchCap)
                {
                    // the cap's seat: a dark recess a little larger than the cap
                    g.setColour (juce::Colour (0xff3a3b3e));
                    g.fillRoundedRectangle (r.reduced (r.getWidth() * 0.02f), r.getWidth() * 0.18f);
                    g.setColour (juce::Colours::white.withAlpha (0.6f));
                    g.drawRoundedRectangle (r.reduced (r.getWidth() * 0.02f).expanded (0.8f), r.getWidth() * 0.2f, 0.8f);
                    return;
                }

                if (e.kind == Kind::led)
                {
                    g.setColour (juce::Colour (0xff55575b));
                    g.fillEllipse (r.reduced (r.getWidth() * 0.02f));
                    return;
                }

                auto inner = bodyRadius (e) + 1.5f * scale;
                auto outer = tickRadius (e);
                // A scale that was cut back for a neighbour could shrink to nothing, so its ticks
                // keep at least 2 px by reaching inward. With a body of 18 and an outer radius of
                // 20.5, inner would be 19.5 and leave 1 px; it is moved to 18.5.
                if (outer - inner < 2.0f * scale)
                    inner = outer - 2.0f * scale;

                g.setColour (palette::ink);
                for (size_t i = 0; i < e.ticks.size(); ++i)
                {
                    // Long ticks mark both ends of the scale and an exact 0. The others start
                    // about a third of the way out and are drawn thinner.
                    auto major = i == 0 || i + 1 == e.ticks.size() || e.ticks[i] == 0.0f;
                    auto from = major ? inner : inner + (outer - inner) * 0.35f;
                    g.drawLine ({ polar (c, from, e.ticks[i]), polar (c, outer, e.ticks[i]) }, (major ? 1.4f : 1.0f) * scale);
                }
            }

            // Answers whether text may stand here: inside the plate with a 2 px margin, and clear
            // of all controls and of the texts already set. The answer holds only for the moment
            // of asking, as each text drawn adds an obstacle.
            bool isFree (juce::Rectangle<float> box) const
            {
                if (! juce::Rectangle<float> ((float) width, (float) height).reduced (2.0f * scale).contains (box))
                    return false;

                for (auto& o : obstacles)
                {
                    if (! o.box.intersects (box))
                        continue;

                    if (! o.round)
                        return false;

                    // a knob's scale and an LED are round: only their circle counts
                    auto c = o.box.getCentre();
                    // The point of the text box closest to the circle's centre decides. With a
                    // radius of 23.5, a box whose nearest corner is 17 px right and 17 px down is
                    // about 24 px away and therefore free, although it overlaps the circle's
                    // square.
                    auto nearest = juce::Point<float> (juce::jlimit (box.getX(), box.getRight(), c.x), juce::jlimit (box.getY(), box.getBottom(), c.y));
                    if (nearest.getDistanceFrom (c) < o.box.getWidth() * 0.5f)
                        return false;
                }

                return true;
            }

            // Gives an empty string for a single word, which tryPlace() skips. "LO MID GAIN" can
            // break as 2 and 8 letters or as 6 and 4; the second differs less, so the lines are
            // "LO MID" and "GAIN". Length is counted in characters, not in drawn width.
            static juce::String splitInTwo (const juce::String& text)
            {
                auto words = juce::StringArray::fromTokens (text, " ", {});
                if (words.size() < 2)
                    return {};

                // break where the two lines come out most even
                int best = 1;
                float bestDifference = 1.0e9f;
                for (int i = 1; i < words.size(); ++i)
                {
                    auto a = words.joinIntoString (" ", 0, i).length(), b = words.joinIntoString (" ", i).length();
                    // Strictly less, so that of two equally even breaks the earlier one stays.
                    if ((float) std::abs (a - b) < bestDifference)
                    {
                        bestDifference = (float) std::abs (a - b);
                        best = i;
                    }
                }
                return words.joinIntoString (" ", 0, best) + "\n" + words.joinIntoString (" ", best);
            }

            // Draws the text and claims its place in one step. The line height is the box divided
            // by the number of lines, so the box must have been sized for the same line breaks.
            void drawLegendText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, const juce::Font& font)
            {
                g.setColour (palette::ink);
                g.setFont (font);
                auto lines = juce::StringArray::fromLines (text);
                auto lineHeight = box.getHeight() / (float) lines.size();
                for (int i = 0; i < lines.size(); ++i)
                    g.drawText (lines[i], box.withHeight (lineHeight).translated (0.0f, lineHeight * (float) i), juce::Justification::centred, false);
                // The claimed box is 1 px wider on each side than the drawn one, which keeps later
                // texts from touching this one.
                obstacles.push_back ({ box.expanded (1.0f * scale), false });
            }

            // Measures the widest line, so the same box sizing serves texts of one and of two
            // lines.
            static float textWidth (const juce::Font& font, const juce::String& text)
            {
                float w = 0.0f;
                for (auto& line : juce::StringArray::fromLines (text))
                    w = juce::jmax (w, font.getStringWidthFloat (line));
                return w;
            }

            /** The boxes a legend of this size may take about its control,
                nearest first, its preferred side leading. `reach` moves the
                box further out along that side (0: right at the control). */
            /** The yellow ring drawn about the pot to be turned now reaches
                past the scale: a legend clear of it stays readable then too. */
            juce::Rectangle<float> ringExtent (const Element& e) const
            {
                auto r = local (e);
                // For a 58 px pot the ring's radius is 27 + 0.5 = 27.5, against 23.5 for the scale
                // of a pot standing alone. The union guards the case where the scale's box is the
                // larger one.
                const auto ringRadius = r.getWidth() * 27.0f / 58.0f + 0.5f * scale;
                return juce::Rectangle<float> (ringRadius * 2.0f, ringRadius * 2.0f).withCentre (r.getCentre())
                           .getUnion (extent (e).withCentre (r.getCentre()));
            }

            // Detent knobs, switches and LEDs answer false, so their legends are measured from
            // extent() alone.
            bool hasRing (const Element& e) const
            {
                return e.kind == Kind::sweepKnob || e.kind == Kind::smallDetent;
            }

            // Returns candidates in order of preference without testing them; tryPlace() takes the
            // first free one. With preferredOnly, only the preferred side and boxes slid along it
            // are returned. The boxes are not clipped to the plate, as isFree() turns down those
            // that stick out.
            std::vector<juce::Rectangle<float>> placesAbout (const Element& e, float w, float h, float reach, bool preferredOnly) const
            {
                auto body = clearOfRing && hasRing (e) ? ringExtent (e) : extent (e);
                // The half pixel keeps the box from touching the control's own obstacle, which
                // would otherwise reject it.
                auto gap = 0.5f * scale + reach;

                const juce::Rectangle<float> above { body.getCentreX() - w * 0.5f, body.getY() - gap - h, w, h };
                const juce::Rectangle<float> below { body.getCentreX() - w * 0.5f, body.getBottom() + gap, w, h };
                const juce::Rectangle<float> right { body.getRight() + gap, body.getCentreY() - h * 0.5f, w, h };
                const juce::Rectangle<float> left  { body.getX() - gap - w, body.getCentreY() - h * 0.5f, w, h };

                std::vector<juce::Rectangle<float>> sides;

                switch (e.prefer)
                {
                    // Side::any shares the order of Side::above, but placeLegend() treats the two
                    // differently: without a stated side there is no first pass on one side, and
                    // no place counts as displaced.
                    case Side::any:
                    case Side::above: sides = { above, below, right, left }; break;
                    case Side::below: sides = { below, above, right, left }; break;
                    case Side::right: sides = { right, above, below, left }; break;
                    case Side::left:  sides = { left, above, below, right }; break;
                }

                if (preferredOnly)
                    sides.resize (1);

                // The test for exactly 0 works because the callers pass a literal 0 or start their
                // loop at it. Boxes further out are not slid, which keeps the number of candidates
                // down.
                if (reach == 0.0f)
                {
                    // slid along the edges, for a control in a crowded row or column
                    const auto first = sides.front();
                    const bool sideways = e.prefer == Side::left || e.prefer == Side::right;

                    // Moves left and right in turn, so smaller shifts are tried first. The limit
                    // of three quarters of the width keeps the text near its control: a legend 40
                    // px wide moves at most 30 px either way.
                    for (float slide = 1.0f; slide <= w * 0.75f; slide += 1.0f)
                        for (float dx : { -slide, slide })
                        {
                            if (preferredOnly)
                            {
                                if (! sideways)
                                    sides.push_back (first.translated (dx, 0.0f));

                                continue;
                            }

                            sides.push_back (above.translated (dx, 0.0f));
                            sides.push_back (below.translated (dx, 0.0f));
                        }

                    // The same search up and down for legends standing beside the control, limited
                    // to three quarters of the text's height.
                    for (float slide = 1.0f; slide <= h * 0.75f; slide += 1.0f)
                        for (float dy : { -slide, slide })
                        {
                            if (preferredOnly)
                            {
                                if (sideways)
                                    sides.push_back (first.translated (0.0f, dy));

                                continue;
                            }

                            sides.push_back (right.translated (0.0f, dy));
                            sides.push_back (left.translated (0.0f, dy));
                        }
                }

                return sides;
            }

            // Tries one line at all sizes before two lines, and within a size all places before
            // the next smaller size. So a small text on one line wins over a larger one on two. A
            // hit is drawn at once and claims its place; the caller only has to record the name.
            bool tryPlace (juce::Graphics& g, const Element& e, float reach, bool preferredOnly)
            {
                const float maxHeight = entry.maxTextHeight * scale;

                for (auto text : { e.text, splitInTwo (e.text) })
                {
                    if (text.isEmpty())
                        continue;

                    auto lines = (float) juce::StringArray::fromLines (text).size();

                    // The tolerance of 0.01 makes sure that the smallest permitted size is itself
                    // tried despite rounding in the repeated subtraction.
                    for (float h = maxHeight; h >= minimumTextHeight() - 0.01f; h -= 0.5f)
                    {
                        auto font = panelFont (h);
                        auto w = textWidth (font, text) + 2.0f * scale;

                        for (auto& box : placesAbout (e, w, h * 1.05f * lines, reach, preferredOnly))
                            if (isFree (box))
                            {
                                drawLegendText (g, text, box, font);
                                return true;
                            }
                    }
                }

                return false;
            }

            // Works through up to three passes, each looser than the last, and enters the text in
            // either placed or missing. Since tryPlace() runs through all sizes for one reach, a
            // smaller text close to the control is taken before a larger one further out.
            void placeLegend (juce::Graphics& g, const Element& e)
            {
                // On its own side at any size before another side; right at the
                // control if it can be, else a little further out (past a
                // neighbouring display in a crowded row); never dropped.
                // on its own side clear of the knob's ring, where there is room for that
                if (hasRing (e) && e.prefer != Side::any)
                {
                    // placesAbout() reads this flag, so it has to be cleared right after the try;
                    // left on, the following passes would go on keeping clear of the ring and lose
                    // the closer places.
                    clearOfRing = true;
                    const auto placed = tryPlace (g, e, 0.0f, true);
                    clearOfRing = false;

                    if (placed)
                    {
                        result.placed.add (e.text);
                        return;
                    }
                }

                if (e.prefer != Side::any)
                    for (float reach = 0.0f; reach <= 48.0f * scale; reach += 1.0f * scale)
                        if (tryPlace (g, e, reach, true))
                        {
                            result.placed.add (e.text);
                            return;
                        }

                for (float reach = 0.0f; reach <= 48.0f * scale; reach += 1.0f * scale)
                    if (tryPlace (g, e, reach, false))
                    {
                        result.placed.add (e.text);

                        // The preferred side was just searched in full against the same obstacles,
                        // so a hit in this pass is on another side. It counts as placed, but it
                        // also makes paint() try again with this legend further forward.
                        if (e.prefer != Side::any)
                            displaced.add (e.text);

                        return;
                    }

                result.missing.add (e.text);
            }

            // Starts at three quarters of the box height, 10.5 px for a box 14 high, and shrinks
            // until the text fits the width and a free spot turns up. Shifts of up to 12 px either
            // way are tried at each size, sideways ones first, so a heading can end up partly
            // outside its box.
            void placeHeading (juce::Graphics& g, const Element& h)
            {
                auto box = local (h);
                const float shifts[] = { 0.0f, -4.0f, 4.0f, -8.0f, 8.0f, -12.0f, 12.0f };

                for (float size = box.getHeight() * 0.75f; size >= minimumTextHeight() - 0.01f; size -= 0.5f)
                {
                    auto font = panelFont (size);
                    if (textWidth (font, h.text) > box.getWidth())
                        continue;

                    auto tight = juce::Rectangle<float> (textWidth (font, h.text) + 2.0f, size * 1.05f).withCentre (box.getCentre());

                    for (auto dy : shifts)
                        for (auto dx : shifts)
                        {
                            auto moved = tight.translated (dx * scale, dy * scale);
                            if (isFree (moved))
                            {
                                drawLegendText (g, h.text, moved, font);
                                result.placed.add (h.text);
                                return;
                            }
                        }
                }

                result.missing.add (h.text);
            }

            // The mark is optional: when its place is taken it is left out without an entry in
            // missing, so the panel still counts as complete.
            void modelMark (juce::Graphics& g)
            {
                // maker and model at the panel's left end, where no display sits
                auto font = panelFont (11.0f * scale);
                auto text = "VESK " + entry.name;
                auto w = textWidth (font, text) + 4.0f;
                auto box = juce::Rectangle<float> (6.0f * scale, (float) height - 16.0f * scale, w, 12.0f * scale);
                if (isFree (box))
                    drawLegendText (g, text, box, font);
            }
        };
    }

    // The one list that both addPanels() and addPanelPreviews() draw from, so a panel entered here
    // gets its resource pictures and its previews alike. Layouts are built anew on each call.
    std::vector<PanelLayout> panelLayouts()
    {
        return { panel3190(), panel6420(), panel6430(), panel6460() };
    }

    // Lists control legends first and headings after, keeping duplicates: THRESHOLD appears twice
    // for the 6420. The painter likewise records one entry per text set or missed, so the counts
    // can be compared.
    juce::StringArray legendTexts (const PanelLayout& layout)
    {
        juce::StringArray texts;

        for (auto* list : { &layout.elements, &layout.headings })
            for (auto& e : *list)
                if (e.text.isNotEmpty())
                    texts.add (e.text);

        return texts;
    }

    // The painter lives only for this call, so its reference to the layout cannot outlast the
    // argument. The result is returned by value.
    PaintedPanel paintPanel (const PanelLayout& layout, bool large)
    {
        return PanelPainter (layout, large).paint();
    }

    void addPanelPreviews (Pictures& out, const Pictures& drawn)
    {
        // An unknown name gives a null image, for which JUCE draws nothing. The names below are
        // put together from fixed parts, so a renamed picture leaves a gap in the preview instead
        // of an error.
        auto find = [&drawn] (const juce::String& name)
        {
            for (auto& p : drawn)
                if (p.name == name)
                    return p.image;
            return juce::Image();
        };

        // Turns the image about its own centre first and then moves it to topLeft; the other way
        // round the pivot would be wrong. pivotOffset shifts the pivot by the same amount right
        // and down, and only the shadow of the detent knob uses it.
        auto rotated = [] (juce::Graphics& g, const juce::Image& image, juce::Point<float> topLeft, float degrees, float pivotOffset = 0.0f)
        {
            auto pivot = juce::Point<float> ((float) image.getWidth() * 0.5f + pivotOffset, (float) image.getHeight() * 0.5f + pivotOffset);
            g.drawImageTransformed (image, juce::AffineTransform::rotation (juce::degreesToRadians (degrees), pivot.x, pivot.y)
                                              .translated (topLeft.x, topLeft.y));
        };

        for (auto& entry : panelLayouts())
            for (bool large : { false, true })
            {
                auto panel = find ("panel_" + entry.name + (large ? "_large.png" : "_small.png"));
                auto windowHeight = large ? 999 : 666;
                // The preview shows the bottom strip of the window, from 20 px above the panel
                // down to the window's edge. For the small 3190 top is 666 - 20 - 109 - 20 = 517,
                // so the image is 149 px high.
                auto top = windowHeight - (large ? 30 : 20) - panel.getHeight() - 20;
                auto suffix = juce::String (large ? "large" : "small");

                // The true at the end marks the picture as a preview, which main() leaves out of
                // the resources folder and writes only beside a contact sheet.
                out.push_back ({ "preview_" + entry.name + "_" + suffix + ".png", draw (large ? 2001 : 1334, windowHeight - top, [&] (juce::Graphics& g)
                {
                    g.fillAll (palette::page);
                    // Shifts the drawing up by top, so that the panel and all displays can be
                    // drawn at their window coordinates unchanged.
                    g.setOrigin (0, -top);
                    g.drawImageAt (panel, large ? 180 : 120, windowHeight - (large ? 30 : 20) - panel.getHeight());

                    int index = 0;
                    for (auto& e : entry.elements)
                    {
                        auto r = (large ? e.large : e.small).toFloat();
                        auto at = r.getTopLeft();
                        // Spreads the knobs over -45 to 44 degrees without random numbers, so each
                        // run gives the same preview: elements 0, 1 and 2 get -45, -8 and 29. The
                        // index is raised straight after, so the choices in the switch below work
                        // with a value one higher.
                        auto live = (float) ((index * 37) % 90) - 45.0f;
                        ++index;

                        switch (e.kind)
                        {
                            case Kind::sweepKnob:
                            case Kind::smallDetent:
                            {
                                const char* colours[] = { "red", "blue", "grey" };
                                auto colour = e.kind == Kind::smallDetent ? juce::String ("grey") : juce::String (colours[index % 3]);
                                rotated (g, find ("knob_" + colour + "_" + suffix + ".png"), at, live);
                                g.drawImage (find ("knob_lighting_" + suffix + ".png"), r);
                                rotated (g, find ((index % 5 == 0 ? "knob_ring_" : "knob_marker_") + suffix + ".png"), at, 0.0f);
                                break;
                            }
                            case Kind::detentKnob:
                            {
                                // A detent knob needs at least one tick: the remainder divides by
                                // their number, and ticks[0] is read below. Taking an angle from
                                // the list makes the pointer rest on a printed position.
                                auto angle = e.ticks[(size_t) index % e.ticks.size()];
                                g.drawImage (find ("switchknob_skirt_" + suffix + ".png"), r);
                                rotated (g, find ("switchknob_shadow_" + suffix + ".png"), at, angle, large ? 10.0f : 7.0f);
                                g.drawImage (find ("switchknob_cap_" + suffix + ".png"), r);
                                rotated (g, find ("switchknob_pointer_" + suffix + ".png"), at, angle);
                                rotated (g, find ((index % 3 == 0 ? "switchknob_ring_" : "switchknob_marker_") + suffix + ".png"), at, e.ticks[0]);
                                break;
                            }
                            case Kind::switchCap:
                                g.drawImage (find ((index % 3 == 0 ? "cap_yellow_" : "cap_unlit_") + suffix + ".png"), r);
                                break;
                            case Kind::led:
                                g.drawImage (find ((index % 4 == 0 ? "led_yellow_" : "led_unlit_") + suffix + ".png"), r);
                                break;
                            case Kind::heading:
                                break;
                        }
                    }
                }), true });
            }
    }

    // Draws each layout in both sizes and appends the picture even when a legend is missing, so
    // that it can still be looked at on the contact sheet. The return value is false as soon as
    // one text was missed anywhere, and each miss gets its own line in errors. An empty list of
    // layouts counts as complete.
    bool addPanels (Pictures& out, const std::vector<PanelLayout>& layouts, std::ostream& errors)
    {
        bool complete = true;

        for (auto& entry : layouts)
            for (bool large : { false, true })
            {
                auto painted = paintPanel (entry, large);

                for (auto& text : painted.missing)
                {
                    errors << "panel " << entry.name << (large ? " large" : " small") << ": no room for \"" << text << "\"\n";
                    complete = false;
                }

                out.push_back ({ "panel_" + entry.name + (large ? "_large.png" : "_small.png"), painted.image });
            }

        return complete;
    }

    // The form main() calls: all built-in layouts, with misses reported on the error stream. Its
    // result decides whether any resource is written.
    bool addPanels (Pictures& out)
    {
        return addPanels (out, panelLayouts(), std::cerr);
    }
}
