#include "app/SimulatedRackWindow.h"

#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6430.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "sim/SimUnitFactory.h"
#include "sim/SimulatedRack.h"
#include "units/C3190.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace
{
    using namespace unitprotocol;

    //==============================================================================
    /** One control of a simulated unit's front panel, reached through the unit's
        own thread-safe setters. */
    struct PanelControl
    {
        enum class Kind { pot, toggle, choice };

        Kind kind;
        juce::String name;
        std::function<int()> get;
        std::function<void (int)> set;
        int minimum = 0, maximum = 255;
        juce::StringArray choices;      // Kind::choice: item i has the value i
        bool stepped = false;           // Kind::pot: the value is a step number
        bool endsRow = false;           // the next control of its kind starts a new row
    };

    using Controls = std::vector<PanelControl>;

    PanelControl pot (juce::String name, std::function<int()> get, std::function<void (int)> set, int lo = 0, int hi = 255)
    {
        return { PanelControl::Kind::pot, std::move (name), std::move (get), std::move (set), lo, hi, {} };
    }

    PanelControl toggle (juce::String name, std::function<int()> get, std::function<void (int)> set)
    {
        return { PanelControl::Kind::toggle, std::move (name), std::move (get), std::move (set), 0, 1, {} };
    }

    PanelControl choice (juce::String name, juce::StringArray items, std::function<int()> get, std::function<void (int)> set)
    {
        return { PanelControl::Kind::choice, std::move (name), std::move (get), std::move (set), 0, items.size() - 1, items };
    }

    // The panels of the 6440 and 6460 are read and written whole.
    template <typename Unit, typename Field>
    PanelControl panelPot (Unit& u, juce::String name, Field field, int lo = 0, int hi = 255)
    {
        return pot (std::move (name),
                    [&u, field] { auto p = u.getPanel(); return (int) field (p); },
                    [&u, field] (int v) { auto p = u.getPanel(); field (p) = (juce::uint8) v; u.setPanel (p); },
                    lo, hi);
    }

    template <typename Unit, typename Field>
    PanelControl panelToggle (Unit& u, juce::String name, Field field)
    {
        return toggle (std::move (name),
                       [&u, field] { auto p = u.getPanel(); return field (p) ? 1 : 0; },
                       [&u, field] (int v) { auto p = u.getPanel(); field (p) = v != 0; u.setPanel (p); });
    }

    //==============================================================================
    /** The step of a 3190 knob whose resting reading lies nearest this reading. */
    int nearestStep (int pot, int reading)
    {
        int best = 0;

        for (int step = 1; step <= C3190::topStepOf (pot); ++step)
            if (std::abs (C3190::restingReading (pot, step) - reading) < std::abs (C3190::restingReading (pot, best) - reading))
                best = step;

        return best;
    }

    Controls controlsFor (Sim3190& u)
    {
        // as the switch caps read on the panel
        static const char* const switchNames[] = { "FAST", "LIMIT IN", "COMP IN", "METER IN", "LINK" };
        Controls c;

        for (int i = 0; i < Sim3190::numPots; ++i)
        {
            const auto name = Vesk3190Edit::potLegendText (i);

            // A stepped knob rests only on its steps, as the real switch does:
            // a reading between two of them would be no position at all.
            if (C3190::restingReading (i, 0) >= 0)
            {
                c.push_back (pot (name, [&u, i] { return nearestStep (i, u.getPotReading (i)); },
                                  [&u, i] (int step)
                                  {
                                      if (const int reading = C3190::restingReading (i, step); reading >= 0)
                                          u.setPotReading (i, (juce::uint8) reading);
                                  },
                                  0, C3190::topStepOf (i)));
                c.back().stepped = true;
            }
            else
            {
                c.push_back (pot (name, [&u, i] { return (int) u.getPotReading (i); },
                                  [&u, i] (int v) { u.setPotReading (i, (juce::uint8) v); }));
            }
        }

        for (int i = 0; i < Sim3190::numSwitches; ++i)
            c.push_back (toggle (switchNames[i], [&u, i] { return u.getSwitch (i) ? 1 : 0; },
                                 [&u, i] (int v) { u.setSwitch (i, v != 0); }));
        return c;
    }

    Controls controlsFor (Sim6420& u)
    {
        Controls c;

        // The dynamics section has a THRESHOLD and a RELEASE in each of its
        // two rows: the row tells them apart, as on the panel the editor shows.
        auto nameOf = [] (int i)
        {
            const auto legend = Vesk6420Edit::potLegendText (i);

            for (int other = 0; other < Sim6420::numPots; ++other)
                if (other != i && Vesk6420Edit::potLegendText (other) == legend)
                    return legend + (i < other ? " (upper)" : " (lower)");

            return legend;
        };

        for (int i = 0; i < Sim6420::numPots; ++i)
            c.push_back (pot (nameOf (i), [&u, i] { return (int) u.getPot (i); },
                              [&u, i] (int v) { u.setPot (i, (juce::uint8) v); }));

        // The switches by byte and bit, as the panel's caps and LEDs read;
        // the two FASTs by the knob each sits beside, SHELF and HI Q by band.
        static const char* const switchNames[3][8] =
        {
            { "-20dB", "48V", nullptr, "PHASE", "FLT SC", "HPF", "LPF", "EXP" },
            { "HARD", "KEY", "LINK", "FAST (RANGE)", "FAST (RATIO)", "INV", "AUTO", "DYN" },
            { "EQ", "EQ SC", nullptr, "HI Q (LF)", "SHELF (LF)", "HI Q (HF)", "SHELF (HF)", "INS" }
        };

        for (int which = 0; which < 3; ++which)
        {
            for (int bit = 0; bit < 8; ++bit)
            {
                if (switchNames[which][bit] == nullptr)
                    continue;   // carries no switch

                const auto mask = (juce::uint8) (1 << bit);
                c.push_back (toggle (switchNames[which][bit],
                                     [&u, which, mask] { return (u.getSwitchByte (which) & mask) != 0 ? 1 : 0; },
                                     [&u, which, mask] (int v)
                                     {
                                         auto bits = u.getSwitchByte (which);
                                         u.setSwitchByte (which, (juce::uint8) (v != 0 ? (bits | mask) : (bits & ~mask)));
                                     }));
            }
        }

        c.push_back (toggle ("INPUT TO METER", [&u] { return u.getInputToMeter() ? 1 : 0; },
                             [&u] (int v) { u.setInputToMeter (v != 0); }));
        c.push_back (choice ("INPUT", { "LINE", "MIC", "DI", "DIG" }, [&u] { return u.getInput(); },
                             [&u] (int v) { u.setInput (v); }));

        // The six orders of dynamics (3), equaliser (4) and insert (5).
        static const juce::uint8 orders[6][3] = { { 3, 4, 5 }, { 3, 5, 4 }, { 4, 3, 5 }, { 4, 5, 3 }, { 5, 3, 4 }, { 5, 4, 3 } };
        c.push_back (choice ("ORDER", { "Dyn EQ Ins", "Dyn Ins EQ", "EQ Dyn Ins", "EQ Ins Dyn", "Ins Dyn EQ", "Ins EQ Dyn" },
                             [&u]
                             {
                                 auto o = u.getProcessingOrder();

                                 for (int i = 0; i < 6; ++i)
                                     if (o[0] == orders[i][0] && o[1] == orders[i][1] && o[2] == orders[i][2])
                                         return i;

                                 return -1;
                             },
                             [&u] (int v)
                             {
                                 if (juce::isPositiveAndBelow (v, 6))
                                     u.setProcessingOrder (orders[v][0], orders[v][1], orders[v][2]);
                             }));
        return c;
    }

    Controls controlsFor (Sim6430& u)
    {
        Controls c;

        for (int i = 0; i < Sim6430::numPots; ++i)
            c.push_back (pot (Vesk6430Edit::potLegendText (i),
                              [&u, i] { return (int) u.getPot (i); },
                              [&u, i] (int v) { u.setPot (i, (juce::uint8) v); }));

        // each channel's EQ cap and LEDs, the band's SHELF and HI Q by band
        static const char* const switchNames[] = { "EQ", "HPF", "LPF", "LF HI Q", "LF SHELF", "HF HI Q", "HF SHELF" };
        constexpr int perChannel = (int) std::size (switchNames);
        static_assert (perChannel * 2 == Sim6430::numSwitches);

        for (int i = 0; i < Sim6430::numSwitches; ++i)
            c.push_back (toggle ("CH" + juce::String (i / perChannel + 1) + " " + switchNames[i % perChannel],
                                 [&u, i] { return u.getSwitch (i) ? 1 : 0; },
                                 [&u, i] (int v) { u.setSwitch (i, v != 0); }));
        return c;
    }

    Controls controlsFor (Sim6440& u)
    {
        using P = Sim6440::Panel;
        Controls c;

        for (size_t ch = 0; ch < (size_t) Sim6440::numChannels; ++ch)
            c.push_back (panelPot (u, "Fader " + juce::String ((int) ch + 1), [ch] (auto& p) -> auto& { return p.channels[ch].fader; }, 22, 236));

        c.push_back (panelPot (u, "Main Mix L", [] (auto& p) -> auto& { return p.mainMixL; }, 22, 236));
        c.push_back (panelPot (u, "Main Mix R", [] (auto& p) -> auto& { return p.mainMixR; }, 22, 236));

        for (size_t ch = 0; ch < (size_t) Sim6440::numChannels; ++ch)
        {
            c.push_back (panelToggle (u, "Cut " + juce::String ((int) ch + 1), [ch] (P& p) -> bool& { return p.channels[ch].cut; }));
            c.push_back (panelToggle (u, "Solo " + juce::String ((int) ch + 1), [ch] (P& p) -> bool& { return p.channels[ch].solo; }));
            c.back().endsRow = true;    // one channel a row, read down the page
        }

        c.push_back (panelToggle (u, "Cut/Solo In", [] (P& p) -> bool& { return p.cutSoloIn; }));
        return c;
    }

    Controls controlsFor (Sim6460& u)
    {
        using P = Sim6460::Panel;
        Controls c;

        // the editor's pots: the pans first, then the levels, then the master section
        constexpr int pans = 0, levels = Sim6460::numChannels, masters = 2 * Sim6460::numChannels;

        for (size_t ch = 0; ch < (size_t) Sim6460::numChannels; ++ch)
        {
            c.push_back (panelPot (u, Vesk6460Edit::potLegendText (levels + (int) ch), [ch] (auto& p) -> auto& { return p.channels[ch].level; }));
            c.push_back (panelPot (u, Vesk6460Edit::potLegendText (pans + (int) ch), [ch] (auto& p) -> auto& { return p.channels[ch].pan; }));
        }

        for (size_t i = 0; i < (size_t) Sim6460::numMasterPots; ++i)
            c.push_back (panelPot (u, Vesk6460Edit::potLegendText (masters + (int) i), [i] (auto& p) -> auto& { return p.masterPots[i]; }));

        for (size_t ch = 0; ch < (size_t) Sim6460::numChannels; ++ch)
        {
            const auto n = juce::String ((int) ch + 1);
            c.push_back (panelToggle (u, "Cue " + n, [ch] (P& p) -> bool& { return p.channels[ch].cue; }));
            c.push_back (panelToggle (u, "Cut " + n, [ch] (P& p) -> bool& { return p.channels[ch].cut; }));
            c.push_back (panelToggle (u, "Solo " + n, [ch] (P& p) -> bool& { return p.channels[ch].solo; }));
        }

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

        c.push_back (choice ("Monitor", { "Main Mix", "2TR", "1-2", "iMon" },
                             [&u] { return (int) u.getPanel().monitor; },
                             [&u] (int v) { auto p = u.getPanel(); p.monitor = (Sim6460::MonitorSource) v; u.setPanel (p); }));
        return c;
    }

    Controls controlsFor (SimulatedUnit& unit)
    {
        if (auto* u = dynamic_cast<Sim3190*> (&unit)) return controlsFor (*u);
        if (auto* u = dynamic_cast<Sim6420*> (&unit)) return controlsFor (*u);
        if (auto* u = dynamic_cast<Sim6430*> (&unit)) return controlsFor (*u);
        if (auto* u = dynamic_cast<Sim6440*> (&unit)) return controlsFor (*u);
        if (auto* u = dynamic_cast<Sim6460*> (&unit)) return controlsFor (*u);
        return {};
    }

    /** The value typed into a pot's box: a whole number in the control's
        range, for a stepped knob also written with its last step ("8/15"). */
    std::optional<int> typedValue (const juce::String& text, const PanelControl& control)
    {
        auto number = text.trim();

        if (control.stepped && number.endsWith ("/" + juce::String (control.maximum)))
            number = number.upToLastOccurrenceOf ("/", false, false).trim();

        // more digits than any range here needs would overflow getIntValue
        if (number.isEmpty() || number.length() > 4 || ! number.containsOnly ("0123456789"))
            return std::nullopt;

        const int value = number.getIntValue();

        if (value < control.minimum || value > control.maximum)
            return std::nullopt;

        return value;
    }

    juce::String typeNumber (juce::uint16 productId)
    {
        switch (productId)
        {
            case type6460: return "6460";
            case type3190: return "3190";
            case type6440: return "6440";
            case type6420: return "6420";
            case type6430: return "6430";
            default:       return "?";
        }
    }

    juce::String tabName (const SimulatedUnit& unit)
    {
        auto text = typeNumber (unit.getProductId());

        if (unit.getProductId() == type6460 || unit.getProductId() == type6440)
            text << (unit.isPrimary() ? " P" : " S");

        if (unit.getName().isNotEmpty())
            text << " " << unit.getName();

        return text;
    }

    //==============================================================================
    /** The controls of one unit, laid out in a flow: pots, then switches, then choices. */
    class UnitPanel  : public juce::Component,
                       private juce::Timer
    {
    public:
        explicit UnitPanel (SimulatedUnit& unitToShow)
            : controls (controlsFor (unitToShow))
        {
            for (size_t i = 0; i < controls.size(); ++i)
            {
                auto& control = controls[i];
                std::unique_ptr<juce::Component> widget;

                switch (control.kind)
                {
                    case PanelControl::Kind::pot:
                    {
                        auto slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                                      juce::Slider::TextBoxBelow);
                        slider->setRange (control.minimum, control.maximum, 1.0);
                        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 16);

                        // a step number shows with the last step: "8/15"
                        if (control.stepped)
                            slider->textFromValueFunction = [top = control.maximum] (double v)
                                { return juce::String (juce::roundToInt (v)) + "/" + juce::String (top); };

                        // What is not a whole number in range leaves the control
                        // as it is, and the box shows its value again.
                        slider->valueFromTextFunction = [s = slider.get(), &control] (const juce::String& text)
                        {
                            const auto typed = typedValue (text, control);
                            return typed ? (double) *typed : s->getValue();
                        };
                        slider->updateText();
                        slider->onValueChange = [this, i, s = slider.get()] { controls[i].set ((int) s->getValue()); };
                        widget = std::move (slider);
                        break;
                    }

                    case PanelControl::Kind::toggle:
                    {
                        auto button = std::make_unique<juce::ToggleButton> (control.name);
                        button->onClick = [this, i, b = button.get()] { controls[i].set (b->getToggleState() ? 1 : 0); };
                        widget = std::move (button);
                        break;
                    }

                    case PanelControl::Kind::choice:
                    {
                        auto box = std::make_unique<juce::ComboBox> (control.name);

                        for (int item = 0; item < control.choices.size(); ++item)
                            box->addItem (control.choices[item], item + 1);

                        box->onChange = [this, i, b = box.get()]
                        {
                            if (b->getSelectedId() > 0)
                                controls[i].set (b->getSelectedId() - 1);
                        };
                        widget = std::move (box);
                        break;
                    }
                }

                widget->setName (control.name);
                addAndMakeVisible (*widget);
                widgets.push_back (std::move (widget));

                auto label = std::make_unique<juce::Label> (juce::String(), control.name);
                label->setFont (juce::Font (12.0f));
                label->setJustificationType (juce::Justification::centred);
                label->setVisible (control.kind != PanelControl::Kind::toggle);
                addChildComponent (*label);
                labels.push_back (std::move (label));
            }

            refresh();
            setSize (preferredWidth, layOut (preferredWidth, false));
            startTimer (150);
        }

        ~UnitPanel() override
        {
            stopTimer();
        }

        void resized() override
        {
            layOut (getWidth(), true);
        }

        /** Lays the controls out again for this width, down to two toggles a row. */
        void fitWidth (int width)
        {
            width = juce::jmax (narrowestWidth, width);

            if (width != getWidth())
                setSize (width, layOut (width, false));
        }

        static constexpr int preferredWidth = 440, narrowestWidth = 296;

    private:
        // The unit changes on its own too (settings packets set its switches).
        void timerCallback() override
        {
            refresh();
        }

        void refresh()
        {
            for (size_t i = 0; i < controls.size(); ++i)
            {
                const int value = controls[i].get();

                if (auto* slider = dynamic_cast<juce::Slider*> (widgets[i].get()))
                {
                    if (! slider->isMouseButtonDown())
                        slider->setValue (value, juce::dontSendNotification);
                }
                else if (auto* button = dynamic_cast<juce::ToggleButton*> (widgets[i].get()))
                {
                    button->setToggleState (value != 0, juce::dontSendNotification);
                }
                else if (auto* box = dynamic_cast<juce::ComboBox*> (widgets[i].get()))
                {
                    box->setSelectedId (value + 1, juce::dontSendNotification);
                }
            }
        }

        // Places the widgets across this width and returns the height they need.
        int layOut (int width, bool apply)
        {
            constexpr int margin = 6, potWidth = 105, potHeight = 92, toggleWidth = 142, rowHeight = 26;
            int y = margin;

            auto flow = [&] (PanelControl::Kind kind, int cellWidth, int cellHeight)
            {
                const int perRow = juce::jmax (1, (width - 2 * margin) / cellWidth);
                int column = 0;
                bool any = false;

                for (size_t i = 0; i < controls.size(); ++i)
                {
                    if (controls[i].kind != kind)
                        continue;

                    any = true;
                    juce::Rectangle<int> cell (margin + column * cellWidth, y, cellWidth, cellHeight);

                    if (apply)
                    {
                        if (kind == PanelControl::Kind::pot)
                        {
                            labels[i]->setBounds (cell.removeFromTop (16));
                            widgets[i]->setBounds (cell.reduced (8, 0));
                        }
                        else if (kind == PanelControl::Kind::choice)
                        {
                            labels[i]->setBounds (cell.removeFromLeft (90));
                            widgets[i]->setBounds (cell.withWidth (180).reduced (0, 2));
                        }
                        else
                        {
                            widgets[i]->setBounds (cell);
                        }
                    }

                    if (++column == perRow || controls[i].endsRow)
                    {
                        column = 0;
                        y += cellHeight;
                    }
                }

                if (any && column != 0)
                    y += cellHeight;

                if (any)
                    y += margin;
            };

            flow (PanelControl::Kind::pot, potWidth, potHeight);
            flow (PanelControl::Kind::toggle, toggleWidth, rowHeight);
            flow (PanelControl::Kind::choice, width - 2 * margin, rowHeight + 4);
            return y + margin;
        }

        Controls controls;
        std::vector<std::unique_ptr<juce::Component>> widgets;
        std::vector<std::unique_ptr<juce::Label>> labels;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitPanel)
    };

    /** A unit panel that scrolls. */
    class UnitPage  : public juce::Viewport
    {
    public:
        explicit UnitPage (SimulatedUnit& unit)
        {
            setViewedComponent (panel = new UnitPanel (unit), true);
            setScrollBarsShown (true, true);
        }

        // A narrower window lays the controls out in fewer columns; below the
        // narrowest layout the page scrolls sideways.
        void resized() override
        {
            juce::Viewport::resized();
            panel->fitWidth (getWidth() - getScrollBarThickness());
        }

    private:
        UnitPanel* panel = nullptr;
    };

    /** One tab per unit, in a column beside the pages so that every unit is
        in sight however many there are (a row of tabs would hide some in an
        overflow menu); the chosen tab is lit. A tab follows its unit: it
        shows the name the unit holds now, and flashes while the unit
        identifies itself. */
    class RackContent  : public juce::Component,
                         private juce::Timer
    {
    public:
        explicit RackContent (SimulatedRack& rack)
        {
            for (int i = 0; i < rack.getNumUnits(); ++i)
            {
                auto* unit = rack.getUnit (i);

                if (unit == nullptr)
                    continue;

                const auto name = tabName (*unit);
                const int index = (int) tabs.size();

                auto tab = std::make_unique<juce::TextButton> (name);
                tab->setName (name);
                tab->setRadioGroupId (1);
                tab->setClickingTogglesState (true);
                setTabColours (*tab, false);
                tab->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
                // the tab turned off by the radio group is told of a click too
                tab->onClick = [this, index, t = tab.get()] { if (t->getToggleState()) show (index); };
                tabColumn.addAndMakeVisible (*tab);
                tabs.push_back (std::move (tab));

                auto page = std::make_unique<UnitPage> (*unit);
                page->setName (name);
                addChildComponent (*page);
                pages.push_back (std::move (page));
                units.push_back (unit);
            }

            tabColumn.setName ("unit tabs");
            tabView.setViewedComponent (&tabColumn, false);
            tabView.setScrollBarsShown (true, false);
            addAndMakeVisible (tabView);

            if (! tabs.empty())
                show (0);

            tabWidth = widestTab();
            setSize (tabWidth + UnitPanel::preferredWidth + 24, 620);
            startTimer (flashIntervalMs);
        }

        ~RackContent() override
        {
            stopTimer();
        }

        /** The narrowest the window may be with every control in sight (the
            pages' scroll bar is as thick as the tab column's). */
        int getNarrowestWidth() const
        {
            return tabWidth + UnitPanel::narrowestWidth + tabView.getScrollBarThickness();
        }

        void resized() override
        {
            auto area = getLocalBounds();
            tabView.setBounds (area.removeFromLeft (tabWidth));
            tabColumn.setSize (tabWidth - (tabHeight * (int) tabs.size() > tabView.getHeight() ? tabView.getScrollBarThickness() : 0),
                               juce::jmax (tabView.getHeight(), tabHeight * (int) tabs.size()));

            for (size_t i = 0; i < tabs.size(); ++i)
                tabs[i]->setBounds (0, (int) i * tabHeight, tabColumn.getWidth(), tabHeight - 2);

            for (auto& page : pages)
                page->setBounds (area);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF262626));
        }

        static constexpr int flashIntervalMs = 250;

    private:
        void show (int index)
        {
            tabs[(size_t) index]->setToggleState (true, juce::dontSendNotification);

            for (size_t i = 0; i < pages.size(); ++i)
                pages[i]->setVisible ((int) i == index);
        }

        static void setTabColours (juce::TextButton& tab, bool flashing)
        {
            tab.setColour (juce::TextButton::buttonColourId, flashing ? flashColour : juce::Colour (0xFF3A3A3A));
            tab.setColour (juce::TextButton::buttonOnColourId, flashing ? flashColour : juce::Colour (0xFFE8A33D));
            tab.setColour (juce::TextButton::textColourOffId, flashing ? juce::Colours::black : juce::Colour (0xFFD8D8D8));
        }

        int widestTab() const
        {
            const juce::Font tabFont (tabFontHeight);
            int widest = minimumTabWidth;

            for (auto& tab : tabs)
                widest = juce::jmax (widest, (int) std::ceil (tabFont.getStringWidthFloat (tab->getButtonText())) + 2 * tabPadding);

            return widest;
        }

        // A unit is renamed through the program, and told to identify itself.
        void timerCallback() override
        {
            ++flashPhase;
            bool renamed = false;

            for (size_t i = 0; i < units.size(); ++i)
            {
                auto& tab = *tabs[i];

                if (const auto name = tabName (*units[i]); name != tab.getButtonText())
                {
                    tab.setButtonText (name);
                    tab.setName (name);
                    pages[i]->setName (name);
                    renamed = true;
                }

                const bool flashing = units[i]->isIdentifying() && (flashPhase % 2) == 0;

                if (flashing != (tab.findColour (juce::TextButton::buttonColourId) == flashColour))
                    setTabColours (tab, flashing);
            }

            if (renamed && widestTab() > tabWidth)
            {
                tabWidth = widestTab();
                resized();
            }
        }

        static constexpr float tabFontHeight = 16.0f;     // what a 28-pixel text button draws with
        static constexpr int tabHeight = 30, tabPadding = 14, minimumTabWidth = 120;
        static inline const juce::Colour flashColour { 0xFF4FC3F7 };

        int tabWidth = minimumTabWidth;
        int flashPhase = 0;
        juce::Component tabColumn;
        juce::Viewport tabView;
        std::vector<std::unique_ptr<juce::TextButton>> tabs;
        std::vector<std::unique_ptr<UnitPage>> pages;
        std::vector<SimulatedUnit*> units;
    };
}

//==============================================================================
SimulatedRackWindow::SimulatedRackWindow (std::shared_ptr<SimulatedRack> rackToShow)
    : juce::DocumentWindow ("Simulated rack", juce::Colours::darkgrey, juce::DocumentWindow::minimiseButton),
      rack (std::move (rackToShow))
{
    setUsingNativeTitleBar (true);
    setContentOwned (new RackContent (*rack), true);
    setResizable (true, false);
    setVisible (true);
}

SimulatedRackWindow::~SimulatedRackWindow() = default;

void SimulatedRackWindow::closeButtonPressed()
{
    // The rack stays as long as the program runs; closing only puts it away.
    setMinimised (true);
}

void SimulatedRackWindow::placeBeside (juce::Component& mainWindow)
{
    const auto mainBounds = mainWindow.getScreenBounds();
    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (mainBounds);
    const auto where = placement (display != nullptr ? display->userArea : mainBounds, mainBounds,
                                  { getWidth(), getHeight() }, getNarrowestWidth());

    if (where.main != mainBounds)
        mainWindow.setTopLeftPosition (where.main.getPosition());

    setBounds (where.rack);
}

int SimulatedRackWindow::getNarrowestWidth() const
{
    auto* content = dynamic_cast<RackContent*> (getContentComponent());
    return content != nullptr ? content->getNarrowestWidth() : getWidth();
}

SimulatedRackWindow::Placement SimulatedRackWindow::placement (juce::Rectangle<int> area, juce::Rectangle<int> main,
                                                               juce::Point<int> rackSize, int narrowest)
{
    constexpr int gap = 8;
    juce::Rectangle<int> rack (rackSize.x, rackSize.y);

    auto fitsRight = [&] { return main.getRight() + gap + rack.getWidth() <= area.getRight(); };
    auto fitsLeft  = [&] { return main.getX() - gap - rack.getWidth() >= area.getX(); };

    if (! fitsRight() && ! fitsLeft())
    {
        if (main.getWidth() + gap + rack.getWidth() <= area.getWidth())
        {
            main.setX (area.getX() + (area.getWidth() - main.getWidth() - gap - rack.getWidth()) / 2);
        }
        else if (main.getWidth() + gap + narrowest <= area.getWidth())
        {
            // Side by side only when the rack narrows: the main window goes
            // against the screen's left edge, the rack takes what is left.
            main.setX (area.getX());
            rack.setWidth (area.getWidth() - main.getWidth() - gap);
        }
    }

    if (fitsRight())
        return { main, rack.withPosition (main.getRight() + gap, main.getY()).constrainedWithin (area) };

    if (fitsLeft())
        return { main, rack.withPosition (main.getX() - gap - rack.getWidth(), main.getY()).constrainedWithin (area) };

    // The main view's tool column (Rescan to Exit) is its left 120 of 1334
    // pixels and its bottom row starts 623 of 666 pixels down, in both sizes.
    // The boxes and file choosers open in the middle of the screen or of the
    // main window, the widest (a chooser) 600 pixels wide.
    constexpr int widestDialog = 600;
    const int clearOfTools = main.getX() + main.getWidth() * 120 / 1334 + gap;
    const int clearOfDialogs = juce::jmax (area.getCentreX(), main.getCentreX()) + widestDialog / 2 + gap;
    const int clearBottom = juce::jmin (area.getBottom(), main.getY() + main.getHeight() * 623 / 666 - gap);

    int x = juce::jmax (area.getRight() - rack.getWidth(), clearOfTools, area.getX());

    if (x < clearOfDialogs && area.getRight() - clearOfDialogs >= narrowest)
        x = clearOfDialogs;

    const int y = juce::jmax (area.getY(), juce::jmin (main.getY(), clearBottom - rack.getHeight()));

    return { main, { x, y, juce::jmin (rack.getWidth(), area.getRight() - x),
                     juce::jmax (0, juce::jmin (rack.getHeight(), clearBottom - y)) } };
}

//==============================================================================
std::shared_ptr<SimulatedRack> SimulatedRackWindow::buildRack (const juce::String& units, juce::String& error)
{
    auto rack = std::make_shared<SimulatedRack>();
    int serial = 1;

    for (auto item : juce::StringArray::fromTokens (units, ",", {}))
    {
        item = item.trim();

        if (item.isEmpty())
            continue;

        int firmware = -1;

        if (item.containsChar ('@'))
        {
            auto version = item.fromLastOccurrenceOf ("@", false, false);
            item = item.upToLastOccurrenceOf ("@", false, false);

            if (version.isEmpty() || ! version.containsOnly ("0123456789") || version.length() > 3 || version.getIntValue() > 255)
            {
                error = "bad firmware version in \"" + item + "@" + version + "\"";
                return {};
            }

            firmware = version.getIntValue();
        }

        auto typeText = item.upToFirstOccurrenceOf (":", false, false).trim();
        auto name = item.containsChar (':') ? item.fromFirstOccurrenceOf (":", false, false) : juce::String();

        bool primary = true;
        juce::String role;

        if (typeText.endsWithIgnoreCase ("P") || typeText.endsWithIgnoreCase ("S"))
        {
            role = typeText.getLastCharacters (1);
            primary = role.equalsIgnoreCase ("P");
            typeText = typeText.dropLastCharacters (1);
        }

        static const std::pair<const char*, juce::uint16> types[] =
            { { "6460", type6460 }, { "3190", type3190 }, { "6440", type6440 }, { "6420", type6420 }, { "6430", type6430 } };

        juce::uint16 productId = 0;

        for (auto& [number, code] : types)
            if (typeText == number)
                productId = code;

        if (productId == 0)
        {
            error = "unknown unit type \"" + typeText + "\" (use 6460, 6440, 6430, 6420 or 3190)";
            return {};
        }

        // Only the 6460 and the 6440 come as a primary and a secondary unit.
        if (role.isNotEmpty() && productId != type6460 && productId != type6440)
        {
            error = "role \"" + role + "\" given to a " + typeText + " (only a 6460 or 6440 is primary or secondary)";
            return {};
        }

        if (name.length() > unitNameLength || ! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "))
        {
            error = "bad unit name \"" + name + "\" (at most 8 letters, digits or spaces)";
            return {};
        }

        if (firmware < 0)
            firmware = createSimulatedUnit (productId)->getFirmwareVersion();

        auto unit = createSimulatedUnit (productId, "SIM" + typeText + "-" + juce::String (serial++), firmware);
        unit->setPrimary (primary);
        unit->setName (name);
        rack->addUnit (std::move (unit));
    }

    if (rack->getNumUnits() == 0)
    {
        error = "no units given";
        return {};
    }

    return rack;
}
