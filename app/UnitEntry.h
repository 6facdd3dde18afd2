#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

class Outboard;

//==============================================================================
/**
    One attached unit in the main component's unit list: what discovery learnt
    about it, its live model and, once a recall store is paired, the stored
    model it is to be brought back to.

    A plain value: copies share the live model.
*/
struct UnitEntry
{
    std::shared_ptr<Outboard> unitModel;   // live model, decoded from the unit's reports
    juce::String path;                     // HID device path: the unit's identity while the program runs
    juce::uint16 vendorId = 0;
    juce::uint16 productId = 0;            // unit type: 1 6460, 2 3190, 3 6440, 4 6420, 5 6430
    juce::String manufacturer;
    juce::String product;
    std::shared_ptr<Outboard> storeModel;  // the paired stored model, shared with the main component's storeUnits
    std::string name;                      // at most 8 characters, empty when the unit has none
    std::string modelLabel;                // "6460", "3190/R", "6440", "6420" or "6430"
    juce::int32 firmwareVersion = 0;
    bool isPrimary = false;                // 6460 and 6440 only
    juce::int32 buttonSlot = -1;           // tile index, equal to the entry's place in the list
    bool excludedFromRecall = false;
};
