// Every control on a "Simulated rack" tab is named as the unit's editor and
// panel name it, so that a recall can be followed by the names alone: the
// legend the editor shows for a pot is the name of the rack knob that moves
// that pot in the unit's report. Which pot a knob moves is read back from the
// unit as the program reads it (a reader and the type's model), not taken
// from the rack window's own tables.

#include "app/UnitTypeTable.h"
#include "app/rack/RackList.h"
#include "sim/SimulatedRack.h"
#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "RackTest.h"
#include "RackWindowSearch.h"

#include <set>
#include <stdexcept>

using namespace unitprotocol;
using rackwindow::allOf;

namespace
{
    /** The unit's state as the program reads it: a reader of the type asks
        for a report and the type's model decodes it. */
    class UnitReading
    {
    public:
        UnitReading (SimulatedRack& rack, const SimulatedUnit& unit)
            : productId (unit.getProductId())
        {
            hid::setBackend (rack.createBackend());
            reader = unittypes::createProbeReader (productId, unit.getPath(), rack.enumerate());
            reader->startThread();
        }

        ~UnitReading()
        {
            reader.reset();
            hid::closeAllDeviceSlots();
            hid::setBackend (hid::createHidApiBackend());
        }

        /** A fresh decode of the unit's report; null when none comes. */
        std::unique_ptr<Outboard> read()
        {
            const int before = reader->getReplyCounter();
            reader->queueStateRequest();

            if (reader->hasTwoStateReports())
                unittypes::queueCommand (*reader, UnitCommand::requestStatePart2, { 1, 0 });

            if (! messageloop::pumpUntil ([&] { return reader->getReplyCounter() > before; }))
                return {};

            auto model = unittypes::createModel (productId);
            model->decodeReply (reader->getReplyData().data());
            return model;
        }

        /** Reads until the decode differs from `before` as `differs` tells. */
        std::unique_ptr<Outboard> readChangedFrom (const Outboard& before,
                                                   const std::function<bool (const Outboard&, const Outboard&)>& differs)
        {
            const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;

            while (juce::Time::getMillisecondCounter() < giveUpAt)
                if (auto now = read(); now != nullptr && differs (before, *now))
                    return now;

            return {};
        }

    private:
        const juce::uint16 productId;
        std::unique_ptr<PacketReader> reader;
    };

    /** A rack of the one unit a list names, its window, and the unit as the
        program reads it. */
    struct RackOfOneUnit
    {
        explicit RackOfOneUnit (const char* units)
            : rack (build (units)), window (rack), unit (*rack, *rack->getUnit (0)) {}

        static std::shared_ptr<SimulatedRack> build (const char* units)
        {
            juce::String error;

            if (auto built = RackList::buildRack (units, error))
                return built;

            throw std::invalid_argument (error.toStdString());
        }

        std::shared_ptr<SimulatedRack> rack;
        SimulatedRackWindow window;
        UnitReading unit;
    };

    /** What a type's model holds, pot by pot, and what its editor calls each. */
    struct TypeCase
    {
        const char* rack;
        juce::uint16 productId;
        int numPots;
        std::function<int (const Outboard&, int)> potAt;
        std::function<juce::String (int)> legend;
        std::function<int (int)> rowOf = nullptr;   // how far down its editor's panel pot k sits
    };

    template <typename Model>
    std::function<int (const Outboard&, int)> potsOf()
    {
        return [] (const Outboard& m, int k) { return (int) dynamic_cast<const Model&> (m).potAt (k); };
    }

    int fader6440 (const Outboard& m, int k)
    {
        auto& unit = dynamic_cast<const C6440&> (m);
        return k < C6440::numChannels ? unit.channels[(size_t) k].Level : (k == C6440::numChannels ? unit.MainMixL : unit.MainMixR);
    }

    juce::String fader6440Legend (int k)
    {
        return k < C6440::numChannels ? "Fader " + juce::String (k + 1) : (k == C6440::numChannels ? "Main Mix L" : "Main Mix R");
    }

    std::vector<int> changedPots (const TypeCase& type, const Outboard& before, const Outboard& after)
    {
        std::vector<int> changed;

        for (int k = 0; k < type.numPots; ++k)
            if (type.potAt (before, k) != type.potAt (after, k))
                changed.push_back (k);

        return changed;
    }

    /** The attributes a store of the model would hold, by name. */
    juce::StringPairArray storedAttributes (const Outboard& model)
    {
        juce::XmlElement element ("unit");
        model.saveToXml (element);
        juce::StringPairArray attributes;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            attributes.set (element.getAttributeName (i), element.getAttributeValue (i));

        return attributes;
    }

    juce::StringArray changedAttributes (const Outboard& before, const Outboard& after)
    {
        const auto a = storedAttributes (before), b = storedAttributes (after);
        juce::StringArray changed;

        for (auto& key : b.getAllKeys())
            if (a[key] != b[key])
                changed.add (key);

        return changed;
    }

    /** A value inside the pot's reporting window, away from where it is. */
    double anotherValue (const juce::Slider& knob)
    {
        const auto range = knob.getRange();
        const double middle = std::round ((range.getStart() + range.getEnd()) / 2.0);
        return std::abs (knob.getValue() - middle) < (range.getLength() / 8.0) ? middle + std::round (range.getLength() / 4.0) : middle;
    }
}

//==============================================================================
TEST (SimulatedRackNames, EachKnobIsNamedAsTheEditorsLegendForThePotItMoves)
{
    // the 6420's twin THRESHOLDs and RELEASEs are told apart by the panel's row
    Vesk6420Edit strip;
    strip.layoutSmall();
    auto rowOf6420 = [&strip] (int k) { return strip.potDisplays[k]->getY(); };

    const TypeCase types[] =
    {
        { "3190:Comp1",   type3190, C3190::numPots, potsOf<C3190>(), Vesk3190Edit::potLegendText },
        { "6420:Strip1",  type6420, C6420::numPots, potsOf<C6420>(), Vesk6420Edit::potLegendText, rowOf6420 },
        { "6430:EQ1",     type6430, C6430::numPots, potsOf<C6430>(), Vesk6430Edit::potLegendText },
        { "6460P:MixA",   type6460, C6460::numPots, potsOf<C6460>(), Vesk6460Edit::potLegendText },
        // the fader unit's editor shows no legend: its faders go by channel
        { "6440P:FaderA", type6440, C6440::numChannels + 2, fader6440, fader6440Legend },
    };

    for (const auto& type : types)
    {
        SCOPED_TRACE (type.rack);
        RackOfOneUnit one (type.rack);
        auto& window = one.window;
        auto& unit = one.unit;
        auto current = unit.read();
        ASSERT_NE (current, nullptr);

        std::set<int> named;
        juce::StringArray names;
        int toldByRow = 0;

        for (auto* knob : allOf<juce::Slider> (window))
        {
            SCOPED_TRACE (knob->getName());
            names.add (knob->getName());
            knob->setValue (anotherValue (*knob), juce::sendNotificationSync);

            auto after = unit.readChangedFrom (*current, [&] (auto& a, auto& b) { return ! changedPots (type, a, b).empty(); });
            ASSERT_NE (after, nullptr) << "the knob moves no pot";

            const auto moved = changedPots (type, *current, *after);
            ASSERT_EQ (moved.size(), 1u) << ::testing::PrintToString (moved);
            const int k = moved[0];
            named.insert (k);

            // where two pots share a legend the rack tells them apart after it
            const auto legend = type.legend (k);
            EXPECT_TRUE (knob->getName() == legend || knob->getName().startsWith (legend + " ("))
                << "pot " << k << " reads " << legend;

            // "(upper)" is the one of the two in the panel's upper row
            if (const bool upper = knob->getName() == legend + " (upper)"; upper || knob->getName() == legend + " (lower)")
            {
                ASSERT_NE (type.rowOf, nullptr);
                ++toldByRow;

                for (int twin = 0; twin < type.numPots; ++twin)
                {
                    if (twin != k && type.legend (twin) == legend)
                    {
                        EXPECT_EQ (type.rowOf (k) < type.rowOf (twin), upper) << "pot " << k << ", its twin " << twin;
                    }
                }
            }

            current = std::move (after);
        }

        // every pot that shares its legend is told apart by its row
        int sharing = 0;

        for (int k = 0; k < type.numPots; ++k)
            for (int other = 0; other < type.numPots; ++other)
                if (other != k && type.legend (other) == type.legend (k))
                {
                    ++sharing;
                    break;
                }

        EXPECT_EQ (toldByRow, sharing);

        // every pot has its knob, and no two knobs share a name
        EXPECT_EQ ((int) named.size(), type.numPots);
        auto unique = names;
        unique.removeDuplicates (false);
        EXPECT_EQ (unique.size(), names.size()) << names.joinIntoString (", ");
    }
}

// The switches are named by the legends of the panel's caps and LEDs; where
// two share one, the knob or band each belongs to tells them apart.
TEST (SimulatedRackNames, EachSwitchIsNamedAsThePanelNamesTheSwitchItSets)
{
    struct Case
    {
        const char* rack;
        std::vector<std::pair<const char*, const char*>> switches;     // stored attribute, rack name
    };

    const Case cases[] =
    {
        { "3190:Comp1", { { "Lim_Fast_Attack_In", "FAST" }, { "Limitor_In", "LIMIT IN" }, { "Compressor_In", "COMP IN" },
                          { "Meter_In_In", "METER IN" }, { "Meter_Link_In", "LINK" } } },
        { "6420:Strip1", { { "Pad-20dB_ON", "-20dB" }, { "v48_Volts_ON", "48V" }, { "Phase_ON", "PHASE" },
                           { "FilterToSideChain_ON", "FLT SC" }, { "HP_Filter_ON", "HPF" }, { "LP_Filter_ON", "LPF" },
                           { "Expander_ON", "EXP" }, { "HardKnee_ON", "HARD" }, { "Threshold_Key_ON", "KEY" },
                           { "Threshold_Link_ON", "LINK" }, { "Fast_Range_ON", "FAST (RANGE)" }, { "Fast_Ratio_ON", "FAST (RATIO)" },
                           { "Inv_Release_ON", "INV" }, { "Auto_Release_ON", "AUTO" }, { "Dynamics_ON", "DYN" },
                           { "EQ_ON", "EQ" }, { "EQ_To_SideChain_ON", "EQ SC" }, { "LF_HIQ_ON", "HI Q (LF)" },
                           { "LF_GainShelf_ON", "SHELF (LF)" }, { "HF_HIQ_ON", "HI Q (HF)" }, { "HF_GainShelf_ON", "SHELF (HF)" },
                           { "Insert_ON", "INS" }, { "Input_to_Meter_ON", "INPUT TO METER" } } },
        { "6430:EQ1", { { "CH1_EQ_On", "CH1 EQ" }, { "CH1_Hi_Pass_On", "CH1 HPF" }, { "CH1_Lo_Pass_On", "CH1 LPF" },
                        { "CH1_Lf_Q_On", "CH1 LF HI Q" }, { "CH1_LF_Shelf_On", "CH1 LF SHELF" }, { "CH1_Hf_Q_On", "CH1 HF HI Q" },
                        { "CH1_Hf_Shelf_On", "CH1 HF SHELF" }, { "CH2_EQ_On", "CH2 EQ" }, { "CH2_Hi_Pass_On", "CH2 HPF" },
                        { "CH2_Lo_Pass_On", "CH2 LPF" }, { "CH2_Lf_Q_On", "CH2 LF HI Q" }, { "CH2_LF_Shelf_On", "CH2 LF SHELF" },
                        { "CH2_Hf_Q_On", "CH2 HF HI Q" }, { "CH2_Hf_Shelf_On", "CH2 HF SHELF" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rack);
        RackOfOneUnit one (c.rack);
        auto& window = one.window;
        auto& unit = one.unit;
        auto current = unit.read();
        ASSERT_NE (current, nullptr);

        const auto toggles = allOf<juce::ToggleButton> (window);
        EXPECT_EQ (toggles.size(), c.switches.size());

        for (auto& [attribute, name] : c.switches)
        {
            SCOPED_TRACE (attribute);
            auto* toggle = [&, n = juce::String (name)]() -> juce::ToggleButton*
            {
                for (auto* t : toggles)
                    if (t->getName() == n)
                        return t;
                return nullptr;
            }();
            ASSERT_NE (toggle, nullptr) << "no switch named " << name;
            EXPECT_EQ (toggle->getButtonText(), juce::String (name));

            // a click as the mouse gives it, taken before the unit is read
            const bool wasOn = toggle->getToggleState();
            toggle->triggerClick();
            ASSERT_TRUE (messageloop::pumpUntil ([&] { return toggle->getToggleState() != wasOn; }));
            auto after = unit.readChangedFrom (*current, [] (auto& a, auto& b) { return ! changedAttributes (a, b).isEmpty(); });
            ASSERT_NE (after, nullptr) << "the switch sets nothing";
            EXPECT_EQ (changedAttributes (*current, *after), juce::StringArray (attribute));
            current = std::move (after);
        }
    }
}
