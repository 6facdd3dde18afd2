/*
 * Lists the knob look-and-feel classes in one table, so that tests can loop over them or pick one
 * by name without knowing its C++ type. An entry pairs the class name with its family, its picture
 * size and a function that creates an instance. The table is built on first use and lives until
 * the program ends, so references to its entries and their name pointers stay valid.
 */
#pragma once

#include "controls/CompressorPotKnobs.h"
#include "controls/DetentSwitchKnobs.h"
#include "controls/SweepKnobs.h"
#include <functional>
#include <memory>

namespace knobtest
{
    /* Tests use the family to choose the control type and the expected number of layers: sweep
       knobs go on a VeskRotary, the other two on a VeskKnob, and detent switches have five layers
       instead of three. */
    enum class Family { sweep, compressorPot, detentSwitch };

    /** Every knob look-and-feel class, for table-driven tests. */
    struct KnobClass
    {
        const char* name;
        Family family;
        /* Side of the square pictures in pixels. It also tells the window sizes apart: 58 and 74
           belong to the small one, 88 and 112 to the large one. */
        int pictureSize;
        /* Returns a new instance with each call, owned by the caller. */
        std::function<std::unique_ptr<KnobLookAndFeel>()> make;
    };

    /* Hides the concrete type behind the creating function. The name is passed separately and has
       to be spelt like the class, because tests look entries up by it and derive the kind of knob
       from parts of it. */
    template <typename LnF>
    KnobClass knobClass (const char* name, Family family, int size)
    {
        return { name, family, size, [] { return std::make_unique<LnF>(); } };
    }

    inline const std::vector<KnobClass>& allKnobClasses()
    {
        /* Holds 22 entries, 11 for each window size. The knob page shows its rows in this order
           and expects that count, so a new class needs both sizes here and a new number there. */
        static const std::vector<KnobClass> classes {
            knobClass<BlueKnobSmallLnF> ("BlueKnobSmallLnF", Family::sweep, 58),
            knobClass<BlueKnobLargeLnF> ("BlueKnobLargeLnF", Family::sweep, 88),
            knobClass<GreyKnobSmallLnF> ("GreyKnobSmallLnF", Family::sweep, 58),
            knobClass<GreyKnobLargeLnF> ("GreyKnobLargeLnF", Family::sweep, 88),
            knobClass<RedKnobSmallLnF> ("RedKnobSmallLnF", Family::sweep, 58),
            knobClass<RedKnobLargeLnF> ("RedKnobLargeLnF", Family::sweep, 88),
            knobClass<VeskKnobPotMeter_S_LnF> ("VeskKnobPotMeter_S_LnF", Family::compressorPot, 58),
            knobClass<VeskKnobPotMeter_L_LnF> ("VeskKnobPotMeter_L_LnF", Family::compressorPot, 88),
            knobClass<VeskKnobFastAttack_S_LnF> ("VeskKnobFastAttack_S_LnF", Family::compressorPot, 58),
            knobClass<VeskKnobFastAttack_L_LnF> ("VeskKnobFastAttack_L_LnF", Family::compressorPot, 88),
            knobClass<VeskKnobLimitLevel_S_LnF> ("VeskKnobLimitLevel_S_LnF", Family::detentSwitch, 74),
            knobClass<VeskKnobLimitLevel_L_LnF> ("VeskKnobLimitLevel_L_LnF", Family::detentSwitch, 112),
            knobClass<VeskKnobLimitRecovery_S_LnF> ("VeskKnobLimitRecovery_S_LnF", Family::detentSwitch, 74),
            knobClass<VeskKnobLimitRecovery_L_LnF> ("VeskKnobLimitRecovery_L_LnF", Family::detentSwitch, 112),
            knobClass<VeskKnobCompressRatio_S_LnF> ("VeskKnobCompressRatio_S_LnF", Family::detentSwitch, 74),
            knobClass<VeskKnobCompressRatio_L_LnF> ("VeskKnobCompressRatio_L_LnF", Family::detentSwitch, 112),
            knobClass<VeskKnobCompressThreshold_S_LnF> ("VeskKnobCompressThreshold_S_LnF", Family::detentSwitch, 74),
            knobClass<VeskKnobCompressThreshold_L_LnF> ("VeskKnobCompressThreshold_L_LnF", Family::detentSwitch, 112),
            knobClass<VeskKnobGainMakeup_S_LnF> ("VeskKnobGainMakeup_S_LnF", Family::detentSwitch, 74),
            knobClass<VeskKnobGainMakeup_L_LnF> ("VeskKnobGainMakeup_L_LnF", Family::detentSwitch, 112),
            knobClass<VeskKnobCompressRecovery_S_LnF> ("VeskKnobCompressRecovery_S_LnF", Family::detentSwitch, 74),
            knobClass<VeskKnobCompressRecovery_L_LnF> ("VeskKnobCompressRecovery_L_LnF", Family::detentSwitch, 112) };

        return classes;
    }

    inline const KnobClass& knobClassNamed (const juce::String& name)
    {
        for (auto& c : allKnobClasses())
            if (name == c.name)
                return c;

        /* An unknown name stops a debug build here. Where JUCE assertions are off, the caller gets
           the first entry, so names in test tables must match exactly. */
        jassertfalse;
        return allKnobClasses().front();
    }
}
