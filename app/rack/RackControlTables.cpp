/*
 * Builds the list of controls that stands for a simulated unit's front panel. The overload for a
 * SimulatedUnit finds the unit's row by product id and lets it produce the list; the overloads per
 * type fill it in the order the controls are to appear. A control stores no value: its getter and
 * setter hold the unit by reference and the index or mask by value, and ask the unit at every
 * call. Names are matched to the unit's pots and switches by position, so a name table and the
 * unit's numbering have to change together.
 */
#include "app/rack/RackControlTables.h"
#include "app/UnitTypeTable.h"

#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6430.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/C3190.h"
#include "units/C6440.h"
#include "units/C6460.h"

#include <cstdlib>
#include <iterator>

namespace
{
    /** How many of a 6420 switch byte's bits carry a switch. */
    constexpr size_t carriedSwitches (int which)
    {
        // Evaluated at compile time, so that the static_asserts on the 6420 name tables can
        // compare against it.
        size_t n = 0;

        for (int bit = 0; bit < 8; ++bit)
            n += Sim6420::carriesSwitch (which, bit) ? 1 : 0;

        return n;
    }

    // The panels of the 6440 and 6460 are changed in one step, so that a
    // settings packet the unit takes meanwhile keeps what it set.
    template <typename Unit, typename Field>
    RackControl panelPot (Unit& u, juce::String name, Field field, int lo = 0, int hi = 255)
    {
        // One accessor serves both ways: the getter applies it to a copy of the panel, the setter
        // to the live panel inside updatePanel. The setter narrows to a byte, so lo and hi have to
        // stay within 0 to 255; 256 would be stored as 0.
        return RackControl::pot (std::move (name),
                                 [&u, field] { auto p = u.getPanel(); return (int) field (p); },
                                 [&u, field] (int v) { u.updatePanel ([&] (auto& p) { field (p) = (juce::uint8) v; }); },
                                 lo, hi);
    }

    // The same scheme for a bool field: it reads as 0 or 1, and any value but 0 switches it on.
    template <typename Unit, typename Field>
    RackControl panelToggle (Unit& u, juce::String name, Field field)
    {
        return RackControl::toggle (std::move (name),
                                    [&u, field] { auto p = u.getPanel(); return field (p) ? 1 : 0; },
                                    [&u, field] (int v) { u.updatePanel ([&] (auto& p) { field (p) = v != 0; }); });
    }

    //==============================================================================
    /** The step of a 3190 knob whose resting reading lies nearest this reading. */
    int nearestStep (int pot, int reading)
    {
        // Step 0 is the first candidate and a later step replaces it only when strictly nearer, so
        // a tie goes to the lower step. With resting readings of 0, 100 and 200, a reading of 140
        // gives step 1 (40 away against 60), and so does 150.
        int best = 0;

        for (int step = 1; step <= C3190::topStepOf (pot); ++step)
            if (std::abs (C3190::restingReading (pot, step) - reading) < std::abs (C3190::restingReading (pot, best) - reading))
                best = step;

        return best;
    }
}

//==============================================================================
RackControls controlsFor (Sim3190& u)
{
    // as the switch caps read on the panel
    static const char* const switchNames[] = { "FAST", "LIMIT IN", "COMP IN", "METER IN", "LINK" };
    RackControls c;

    for (int i = 0; i < Sim3190::numPots; ++i)
    {
        // The editor's legends and the unit's pots are counted alike, so one index serves both.
        const auto name = Vesk3190Edit::potLegendText (i);

        // A stepped knob rests only on its steps, as the real switch does:
        // a reading between two of them would be no position at all.
        if (C3190::restingReading (i, 0) >= 0)
        {
            // This control's value is the step, not the reading: the getter turns the reading into
            // the nearest step, and the setter turns the step back into its resting reading.
            c.push_back (RackControl::pot (name, [&u, i] { return nearestStep (i, u.getPotReading (i)); },
                                           [&u, i] (int step)
                                           {
                                               // A step without a resting reading comes back
                                               // negative and leaves the knob where it is; cast to
                                               // a byte it would become a large reading.
                                               if (const int reading = C3190::restingReading (i, step); reading >= 0)
                                                   u.setPotReading (i, (juce::uint8) reading);
                                           },
                                           0, C3190::topStepOf (i)));
            // Set on the entry just added, as the factory has no parameter for it.
            c.back().stepped = true;
        }
        else
        {
            // The value here is the raw reading, over the default range of 0 to 255, which is just
            // what the byte cast can hold.
            c.push_back (RackControl::pot (name, [&u, i] { return (int) u.getPotReading (i); },
                                           [&u, i] (int v) { u.setPotReading (i, (juce::uint8) v); }));
        }
    }

    // The switch number picks the name, so switchNames needs an entry for each of numSwitches, in
    // the unit's order.
    for (int i = 0; i < Sim3190::numSwitches; ++i)
        c.push_back (RackControl::toggle (switchNames[i], [&u, i] { return u.getSwitch (i) ? 1 : 0; },
                                          [&u, i] (int v) { u.setSwitch (i, v != 0); }));
    return c;
}

RackControls controlsFor (Sim6420& u)
{
    RackControls c;

    // The dynamics section has a THRESHOLD and a RELEASE in each of its
    // two rows: the row tells them apart, as on the panel the editor shows.
    auto nameOf = [] (int i)
    {
        // Looks for another pot with the same legend and calls the one with the lower index upper.
        // If pots 2 and 5 both read THRESHOLD, they become "THRESHOLD (upper)" and "THRESHOLD
        // (lower)". This needs the upper row to be numbered first and no legend to occur more than
        // twice.
        const auto legend = Vesk6420Edit::potLegendText (i);

        for (int other = 0; other < Sim6420::numPots; ++other)
            if (other != i && Vesk6420Edit::potLegendText (other) == legend)
                return legend + (i < other ? " (upper)" : " (lower)");

        return legend;
    };

    for (int i = 0; i < Sim6420::numPots; ++i)
        c.push_back (RackControl::pot (nameOf (i), [&u, i] { return (int) u.getPot (i); },
                                       [&u, i] (int v) { u.setPot (i, (juce::uint8) v); }));

    // The switches of bytes A, B and C in bit order, as the panel's caps
    // and LEDs read; the two FASTs by the knob each sits beside, SHELF and
    // HI Q by band. Which bits carry them is the unit's to say.
    static constexpr const char* switchesA[] = { "-20dB", "48V", "PHASE", "FLT SC", "HPF", "LPF", "EXP" };
    static constexpr const char* switchesB[] = { "HARD", "KEY", "LINK", "FAST (RANGE)", "FAST (RATIO)", "INV", "AUTO", "DYN" };
    static constexpr const char* switchesC[] = { "EQ", "EQ SC", "HI Q (LF)", "SHELF (LF)", "HI Q (HF)", "SHELF (HF)", "INS" };
    // Indexed by switch byte: 0 is A, 1 is B and 2 is C.
    static constexpr const char* const* switchNames[3] = { switchesA, switchesB, switchesC };

    // a name for every bit that carries a switch, and no more
    static_assert (std::size (switchesA) == carriedSwitches (0));
    // Eight names, so every bit of B carries a switch, while A and C with seven each leave one bit
    // out. The asserts compare counts only; the order of the names has to be kept by hand.
    static_assert (std::size (switchesB) == carriedSwitches (1));
    static_assert (std::size (switchesC) == carriedSwitches (2));

    for (int which = 0; which < 3; ++which)
    {
        // Counts names, not bits: it moves on only when a switch is added. Were bit 3 to carry
        // none, bit 4 would take name 3, with a mask of 0x10.
        size_t next = 0;

        for (int bit = 0; bit < 8; ++bit)
        {
            if (! Sim6420::carriesSwitch (which, bit))
                continue;

            const auto mask = (juce::uint8) (1 << bit);
            c.push_back (RackControl::toggle (switchNames[which][next++],
                                              [&u, which, mask] { return (u.getSwitchByte (which) & mask) != 0 ? 1 : 0; },
                                              [&u, which, mask] (int v) { u.setSwitchBits (which, mask, v != 0); }));
        }
    }

    c.push_back (RackControl::toggle ("INPUT TO METER", [&u] { return u.getInputToMeter() ? 1 : 0; },
                                      [&u] (int v) { u.setInputToMeter (v != 0); }));
    // The item's position is passed to the unit as it is, so LINE to DIG have to stand in the
    // order of the unit's input numbers 0 to 3.
    c.push_back (RackControl::choice ("INPUT", { "LINE", "MIC", "DI", "DIG" }, [&u] { return u.getInput(); },
                                      [&u] (int v) { u.setInput (v); }));

    // The six orders of the three blocks, as the labels read.
    constexpr auto dyn = Sim6420::dynamicsBlock, eq = Sim6420::equaliserBlock, ins = Sim6420::insertBlock;
    // Static, because the two lambdas below use the table without capturing it, long after this
    // function has returned. Its rows have to match the labels one for one: { eq, ins, dyn } is
    // row 3, "EQ Ins Dyn".
    static const juce::uint8 orders[6][3] = { { dyn, eq, ins }, { dyn, ins, eq }, { eq, dyn, ins }, { eq, ins, dyn }, { ins, dyn, eq }, { ins, eq, dyn } };
    c.push_back (RackControl::choice ("ORDER", { "Dyn EQ Ins", "Dyn Ins EQ", "EQ Dyn Ins", "EQ Ins Dyn", "Ins Dyn EQ", "Ins EQ Dyn" },
                                      [&u]
                                      {
                                          auto o = u.getProcessingOrder();

                                          for (int i = 0; i < 6; ++i)
                                              if (o[0] == orders[i][0] && o[1] == orders[i][1] && o[2] == orders[i][2])
                                                  return i;

                                          // An order that is none of the six has no item to show;
                                          // -1 lies below the control's minimum of 0.
                                          return -1;
                                      },
                                      [&u] (int v)
                                      {
                                          // Keeps -1 or any other value outside 0 to 5 from
                                          // indexing the table.
                                          if (juce::isPositiveAndBelow (v, 6))
                                              u.setProcessingOrder (orders[v][0], orders[v][1], orders[v][2]);
                                      }));
    return c;
}

RackControls controlsFor (Sim6430& u)
{
    RackControls c;

    for (int i = 0; i < Sim6430::numPots; ++i)
        c.push_back (RackControl::pot (Vesk6430Edit::potLegendText (i),
                                       [&u, i] { return (int) u.getPot (i); },
                                       [&u, i] (int v) { u.setPot (i, (juce::uint8) v); }));

    // each channel's EQ cap and LEDs, the band's SHELF and HI Q by band
    static const char* const switchNames[] = { "EQ", "HPF", "LPF", "LF HI Q", "LF SHELF", "HF HI Q", "HF SHELF" };
    constexpr int perChannel = (int) std::size (switchNames);
    static_assert (perChannel * 2 == Sim6430::numSwitches);

    // The switches run through all of channel 1 and then all of channel 2. With seven to a
    // channel, switch 9 gives 9 / 7 + 1 = 2 and 9 % 7 = 2, hence "CH2 LPF".
    for (int i = 0; i < Sim6430::numSwitches; ++i)
        c.push_back (RackControl::toggle ("CH" + juce::String (i / perChannel + 1) + " " + switchNames[i % perChannel],
                                          [&u, i] { return u.getSwitch (i) ? 1 : 0; },
                                          [&u, i] (int v) { u.setSwitch (i, v != 0); }));
    return c;
}

RackControls controlsFor (Sim6440& u)
{
    using P = Sim6440::Panel;
    RackControls c;

    // The accessor has to return a reference, since panelPot's setter assigns through it. The
    // range is the model's pot window instead of the full byte.
    for (size_t ch = 0; ch < (size_t) Sim6440::numChannels; ++ch)
        c.push_back (panelPot (u, "Fader " + juce::String ((int) ch + 1), [ch] (auto& p) -> auto& { return p.channels[ch].fader; }, C6440::potWindow.low, C6440::potWindow.high));

    c.push_back (panelPot (u, "Main Mix L", [] (auto& p) -> auto& { return p.mainMixL; }, C6440::potWindow.low, C6440::potWindow.high));
    c.push_back (panelPot (u, "Main Mix R", [] (auto& p) -> auto& { return p.mainMixR; }, C6440::potWindow.low, C6440::potWindow.high));

    // one channel a row, read down the page: its cut and solo, then
    // where its direct output is taken (what the Direct Output dialog sets)
    for (size_t ch = 0; ch < (size_t) Sim6440::numChannels; ++ch)
    {
        const auto n = juce::String ((int) ch + 1);
        c.push_back (panelToggle (u, "Cut " + n, [ch] (P& p) -> bool& { return p.channels[ch].cut; }));
        c.push_back (panelToggle (u, "Solo " + n, [ch] (P& p) -> bool& { return p.channels[ch].solo; }));
        c.push_back (panelToggle (u, "Post Fader " + n, [ch] (P& p) -> bool& { return p.channels[ch].postFader; }));
        c.push_back (panelToggle (u, "Post Cut " + n, [ch] (P& p) -> bool& { return p.channels[ch].postCut; }));

        // Marks the four controls just added; the 4 has to follow the number of pushes above. With
        // 10 controls already in the list they are entries 10 to 13. Rows count from 1, because
        // row 0 means the control is not in a row.
        for (auto i = c.size() - 4; i < c.size(); ++i)
            c[i].row = (int) ch + 1;
    }

    // Belongs to no channel, so it keeps row 0 and is laid out with the flows.
    c.push_back (panelToggle (u, "Cut/Solo In", [] (P& p) -> bool& { return p.cutSoloIn; }));
    return c;
}

RackControls controlsFor (Sim6460& u)
{
    using P = Sim6460::Panel;
    RackControls c;

    // the editor's pots in the model's order
    constexpr int pans = C6460::firstPanPot, levels = C6460::firstLevelPot, masters = C6460::firstMasterPot;

    // a channel a row, as its strip reads on the panel
    for (size_t ch = 0; ch < (size_t) Sim6460::numChannels; ++ch)
    {
        const auto n = juce::String ((int) ch + 1);
        // The legends are counted across all the pots, the panel's fields by channel: the group's
        // first index is added for the legend only.
        c.push_back (panelPot (u, Vesk6460Edit::potLegendText (levels + (int) ch), [ch] (auto& p) -> auto& { return p.channels[ch].level; }));
        c.push_back (panelPot (u, Vesk6460Edit::potLegendText (pans + (int) ch), [ch] (auto& p) -> auto& { return p.channels[ch].pan; }));
        c.push_back (panelToggle (u, "Cue " + n, [ch] (P& p) -> bool& { return p.channels[ch].cue; }));
        c.push_back (panelToggle (u, "Cut " + n, [ch] (P& p) -> bool& { return p.channels[ch].cut; }));
        c.push_back (panelToggle (u, "Solo " + n, [ch] (P& p) -> bool& { return p.channels[ch].solo; }));

        // Five this time, two pots and three toggles, so a row may mix kinds.
        for (auto i = c.size() - 5; i < c.size(); ++i)
            c[i].row = (int) ch + 1;
    }

    // The master pots and the switches after them keep row 0.
    for (size_t i = 0; i < (size_t) Sim6460::numMasterPots; ++i)
        c.push_back (panelPot (u, Vesk6460Edit::potLegendText (masters + (int) i), [i] (auto& p) -> auto& { return p.masterPots[i]; }));

    c.push_back (panelToggle (u, "Alt Spk",        [] (P& p) -> bool& { return p.altSpeaker; }));
    c.push_back (panelToggle (u, "2TR Mix",        [] (P& p) -> bool& { return p.twoTrackMix; }));
    c.push_back (panelToggle (u, "Cut/Solo",       [] (P& p) -> bool& { return p.cutSolo; }));
    c.push_back (panelToggle (u, "HP Mon",         [] (P& p) -> bool& { return p.headphoneMonitor; }));
    c.push_back (panelToggle (u, "Ins Mix",        [] (P& p) -> bool& { return p.insertMix; }));
    c.push_back (panelToggle (u, "Width",          [] (P& p) -> bool& { return p.width; }));
    c.push_back (panelToggle (u, "2TR to Cue",     [] (P& p) -> bool& { return p.twoTrackToCue; }));
    c.push_back (panelToggle (u, "Summing",        [] (P& p) -> bool& { return p.summing; }));
    c.push_back (panelToggle (u, "Ins",            [] (P& p) -> bool& { return p.insert; }));
    c.push_back (panelToggle (u, "Ins Sum & Diff", [] (P& p) -> bool& { return p.insertSumAndDifference; }));

    // The item number is cast straight to a MonitorSource and back, so the items have to stand in
    // the order of that enum's values, from 0 for "Main Mix" to 3 for "iMon".
    c.push_back (RackControl::choice ("Monitor", { "Main Mix", "2TR", "1-2", "iMon" },
                                      [&u] { return (int) u.getPanel().monitor; },
                                      [&u] (int v) { u.updatePanel ([v] (P& p) { p.monitor = (Sim6460::MonitorSource) v; }); }));
    return c;
}

// The product id alone decides which page is built, so the row found has to be the one for the
// unit's actual class. An id without a row gives an empty list, not an error.
RackControls controlsFor (SimulatedUnit& unit)
{
    const auto* type = UnitTypeInfo::find (unit.getProductId());
    return type != nullptr ? type->rackControls (unit) : RackControls {};
}
