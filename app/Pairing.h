#pragma once

#include "StoreEntry.h"

#include <memory>
#include <utility>
#include <vector>

class Outboard;
struct UnitEntry;

//==============================================================================
/**
    The decisions of pairing a loaded recall store with the attached units,
    kept free of any window so that they can be tested on plain lists.

    "units" is the main component's unitList, "stores" its storeUnits.
*/
namespace Pairing
{
    using StoreList = std::vector<std::shared_ptr<Outboard>>;

    /** The dialog lists at most this many rows per column. */
    constexpr int maxDialogRows = 16;

    /** "6460" and "6440" come as primary and secondary and pair by role. */
    bool isRoleBearing (const juce::String& model);

    /** "Primary"/"Secondary" for a role-bearing model, else the name. */
    juce::String rowLabel (const juce::String& model, bool primary, const juce::String& name);

    /** The unit-list text of a paired unit: model text, " [name]" when it has
        one, and " (Primary)"/" (Secondary)" for a 6460 or 6440. */
    juce::String itemText (const Outboard& live);

    /** True when at least one unit is not excluded from recall. */
    bool anyIncluded (const std::vector<UnitEntry>& units);

    /** True when, for a 3190, 6430 or 6420, two or more included units meet at
        least one stored model of the type, or one or more meet two or more. */
    bool needsDialog (const std::vector<UnitEntry>& units, const StoreList& stores);

    /** The stored models the automatic path offers one included unit, in store
        order: same model text, and for a 6460 or 6440 the same role. */
    std::vector<int> automaticCandidates (const UnitEntry& unit, const StoreList& stores);

    /** The condition for pairing a unit with a stored model, by the stored
        model's type. A live 3190 or 6430 model without model text takes the
        unit's label first. */
    bool canPair (UnitEntry& unit, const Outboard& stored);

    /** The dialog's proposed rows. Stored units that would need a row past
        maxDialogRows are left out and counted. */
    struct Proposal
    {
        std::vector<StoreEntry> unitRows, storeRows;
        int unlistedStores = 0;
    };

    Proposal propose (const std::vector<UnitEntry>& units, const StoreList& stores);

    /** The pairs the user accepted in the dialog, as (unit index, store index),
        in unit-list order. Rows are joined by their match index and resolved to
        units and stores through their source index. */
    std::vector<std::pair<int, int>> acceptedPairs (const std::vector<UnitEntry>& units,
                                                    const StoreList& stores,
                                                    const std::vector<StoreEntry>& unitRows,
                                                    const std::vector<StoreEntry>& storeRows);

    /** Whether Match may join these two rows: same model and, for a 6460 or
        6440, the same role. */
    bool canMatch (const StoreEntry& unitRow, const StoreEntry& storeRow);
}
