#pragma once

#include "sim/SimulatedRack.h"

#include <memory>

//==============================================================================
/**
    The list of units the --simulate option takes, and the rack it builds.
*/
struct RackList
{
    /** The rack the --simulate option builds when it names no units: one of
        each type, with a primary and a secondary 6460 and 6440, all named. */
    static constexpr const char* defaultUnits = "6460P:MixA,6460S:MixB,6440P:FaderA,6440S:FaderB,"
                                                "6430:EQ1,6420:Strip1,3190:Comp1";

    /** Builds a rack from a comma-separated list of units, each
        TYPE[P|S][:NAME][@FIRMWARE], e.g. "6460P:Mix,6440S,3190:Comp@4". TYPE
        is the number of a unit type (UnitTypeInfo::number); P and S give the role of a 6460
        or 6440 (primary when left out); NAME is as unitprotocol::isValidName
        takes it. Returns null and sets error for a list it cannot read. */
    static std::shared_ptr<SimulatedRack> buildRack (const juce::String& units, juce::String& error);

    /** Adds the units of such a list to a rack; false, with error set, for a
        list it cannot read (the units before the fault are added). */
    static bool addUnits (SimulatedRack& rack, const juce::String& units, juce::String& error);
};
