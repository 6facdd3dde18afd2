#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    One row of either column of the "Units And Recall Stores" dialog, and one
    element of the main component's pairedUnits and pairedStores.

    A matched unit row and the store row beside it carry the same matchIndex
    (their row number); -1 means unmatched. sourceIndex says which attached unit
    (index into unitList) or which stored model (index into storeUnits) the row
    stands for, so that pairing after the dialog never has to tell two rows of
    the same text apart.
*/
struct StoreEntry
{
    juce::String model;      // modelLabel of an attached unit, modelText of a stored one
    bool primary = false;    // isPrimary, or the stored role is not 0
    juce::String label;      // "Primary"/"Secondary" for a 6460 or 6440, else the name
    juce::String unitName;
    int matchIndex = -1;
    int sourceIndex = -1;
};
