/*
 * Decides which stored unit goes with which attached one. propose builds two lists of rows in
 * which a shared matchIndex links a unit to a store, and acceptedPairs turns such rows back into
 * index pairs, checking them against the units and stores it is given. Both lists refer to their
 * origin by sourceIndex, so the order of units and stores must not change between the two calls.
 * Models and roles decide what may go together; names decide which candidate is preferred.
 */
#include "Pairing.h"

#include "UnitEntry.h"
#include "UnitTypeTable.h"
#include "units/Outboard.h"

#include <algorithm>
#include <map>

namespace Pairing
{
namespace
{
    juce::String toJuce (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }

    // A stored role other than 0 or 1 matches neither kind of unit here, while storeRow and
    // canPair treat any non-zero role alike.
    bool roleMatches (const UnitEntry& u, const Outboard& s)
    {
        return s.role == (u.isPrimary ? 1 : 0);
    }

    bool agree (const UnitEntry& u, const Outboard& s)
    {
        return s.modelText == u.modelLabel
                && (! isRoleBearing (toJuce (u.modelLabel)) || roleMatches (u, s));
    }

    // Twins share model, name and, for models with roles, the role.
    bool identical (const UnitEntry& u, const Outboard& s)
    {
        return agree (u, s) && s.unitName == u.name;
    }

    // The first stored unit, not yet taken, that is identical with u; otherwise
    // the first that agrees with u and that no unit of the claiming set would
    // take as its identical twin; otherwise -1.
    int searchStore (const UnitEntry& u,
                     const std::vector<UnitEntry>& units,
                     const std::vector<bool>& claiming,
                     const StoreList& stores,
                     const std::vector<bool>& taken)
    {
        // A twin anywhere in the list wins over an earlier store that merely agrees, hence two
        // separate passes.
        for (size_t s = 0; s < stores.size(); ++s)
            if (! taken[s] && identical (u, *stores[s]))
                return (int) s;

        auto isClaimed = [&] (const Outboard& s)
        {
            for (size_t k = 0; k < units.size(); ++k)
                if (claiming[k] && identical (units[k], s))
                    return true;

            return false;
        };

        // Example: units "Comp" and "Vox" of one model without roles, stores "Vox" and "Drums".
        // "Comp" has no twin and passes over "Vox", which the other unit claims, so it gets index
        // 1 and leaves index 0 for its twin.
        for (size_t s = 0; s < stores.size(); ++s)
            if (! taken[s] && agree (u, *stores[s]) && ! isClaimed (*stores[s]))
                return (int) s;

        return -1;
    }

    StoreEntry unitRow (const UnitEntry& u, int index)
    {
        StoreEntry e;
        e.model = toJuce (u.modelLabel);
        e.primary = u.isPrimary;
        e.unitName = toJuce (u.name);
        e.label = rowLabel (e.model, e.primary, e.unitName);
        e.sourceIndex = index;
        return e;
    }

    StoreEntry storeRow (const Outboard& s, int index)
    {
        StoreEntry e;
        e.model = toJuce (s.modelText);
        e.primary = s.role != 0;
        e.unitName = toJuce (s.unitName);
        e.label = rowLabel (e.model, e.primary, e.unitName);
        e.sourceIndex = index;
        return e;
    }
}

//==============================================================================
bool isRoleBearing (const juce::String& model)
{
    // A label that is not in the table counts as having no roles, so rowLabel then shows the name.
    const auto* type = UnitTypeInfo::findByLabel (model);
    return type != nullptr && type->comesInRoles();
}

juce::String rowLabel (const juce::String& model, bool primary, const juce::String& name)
{
    if (isRoleBearing (model))
        return primary ? "Primary" : "Secondary";

    return name;
}

juce::String itemText (const Outboard& live)
{
    auto text = toJuce (live.modelText);

    if (! live.unitName.empty())
        text << " [" << toJuce (live.unitName) << "]";

    // The role suffix depends on the product id, not on the model text, so it appears even when
    // that text is empty.
    if (const auto* type = UnitTypeInfo::find (live.productId); type != nullptr && type->comesInRoles())
        text << (live.role != 0 ? " (Primary)" : " (Secondary)");

    return text;
}

bool anyIncluded (const std::vector<UnitEntry>& units)
{
    return std::any_of (units.begin(), units.end(), [] (const UnitEntry& u) { return ! u.excludedFromRecall; });
}

bool needsDialog (const std::vector<UnitEntry>& units, const StoreList& stores)
{
    // Only the types that do not come in roles compete: the others pair by role.
    struct Count { int attached = 0, stored = 0; };
    // Keyed by product id. A type seen on one side only keeps 0 on the other and so cannot ask for
    // the dialog.
    std::map<int, Count> counts;

    auto competes = [] (int productId)
    {
        const auto* type = UnitTypeInfo::find (productId);
        return type != nullptr && ! type->comesInRoles();
    };

    for (auto& u : units)
        if (! u.excludedFromRecall && competes (u.productId))
            ++counts[u.productId].attached;

    for (auto& s : stores)
        if (s != nullptr && competes (s->productId))
            ++counts[s->productId].stored;

    // There is a choice once one side has two and the other at least one: 2 attached and 1 stored
    // gives true, 1 and 1 or 2 and 0 give false.
    return std::any_of (counts.begin(), counts.end(), [] (const auto& typeAndCount)
    {
        const auto& c = typeAndCount.second;
        return (c.attached >= 2 && c.stored >= 1) || (c.attached >= 1 && c.stored >= 2);
    });
}

// Names play no part here, so the result can hold several indices, in store order.
std::vector<int> automaticCandidates (const UnitEntry& unit, const StoreList& stores)
{
    std::vector<int> result;

    for (size_t s = 0; s < stores.size(); ++s)
        if (stores[s] != nullptr && agree (unit, *stores[s]))
            result.push_back ((int) s);

    return result;
}

// Can change the live unit, see the empty model text below. False when the entry has no live unit
// or the stored product id is unknown.
bool canPair (UnitEntry& unit, const Outboard& stored)
{
    auto* live = unit.unitModel.get();

    if (live == nullptr)
        return false;

    auto sameRole = [&] { return (live->role == 0) == (stored.role == 0); };
    auto bothContain = [&] (const char* model)
    {
        return live->modelText.find (model) != std::string::npos
                && stored.modelText.find (model) != std::string::npos;
    };

    const auto* type = UnitTypeInfo::find (stored.productId);

    if (type == nullptr)
        return false;

    // Models with roles need just the type number somewhere in both texts, so differing text
    // around it does not prevent a pair.
    if (type->comesInRoles())
        return bothContain (type->number()) && sameRole();

    // Must come before the comparison, which an empty live text would otherwise pass only against
    // an empty stored one. The label stays set even if the comparison then fails.
    if (type->labelsEmptyLiveModel && unit.productId == type->productId() && live->modelText.empty())
        live->setModelText (unit.modelLabel);

    return live->modelText == stored.modelText;
}

//==============================================================================
Proposal propose (const std::vector<UnitEntry>& units, const StoreList& stores)
{
    // The stores must hold no null pointer here, since searchStore and storeRow dereference them
    // without a test.
    const auto numUnits = units.size();
    std::vector<bool> taken (stores.size(), false), feasible (numUnits, false), claiming (numUnits, false);

    for (size_t k = 0; k < numUnits; ++k)
        claiming[k] = ! units[k].excludedFromRecall;

    // Feasibility: every unit, excluded ones too, may take a store a later unit would need.
    for (size_t k = 0; k < numUnits; ++k)
    {
        const auto s = searchStore (units[k], units, claiming, stores, taken);

        if (s >= 0)
        {
            taken[(size_t) s] = true;
            feasible[k] = true;
        }
    }

    // The first round served to find the feasible units; its choices are dropped and the stores
    // handed out afresh, now without the excluded units taking any.
    std::fill (taken.begin(), taken.end(), false);

    // A unit that got nothing in the first round no longer claims a twin, so it cannot hold a
    // store back from the others.
    for (size_t k = 0; k < numUnits; ++k)
        claiming[k] = ! units[k].excludedFromRecall && feasible[k];

    Proposal p;
    std::vector<bool> proposed (numUnits, false);

    for (size_t k = 0; k < numUnits; ++k)
    {
        if (! claiming[k])
            continue;

        const auto s = searchStore (units[k], units, claiming, stores, taken);

        if (s < 0)
            continue;   // shown as a leftover below

        taken[(size_t) s] = true;
        proposed[k] = true;

        // Both rows of a proposal are added together, so this index is the same in the two lists
        // and can serve as their common matchIndex.
        const auto row = (int) p.unitRows.size();
        auto u = unitRow (units[k], (int) k);
        auto t = storeRow (*stores[(size_t) s], s);

        // A unit without role or name has nothing to be recognised by, so it stays unlinked at -1,
        // though its row still faces the proposed store.
        u.matchIndex = (isRoleBearing (u.model) || u.unitName.isNotEmpty()) ? row : -1;

        // Without roles the labels are the names, so "Comp" opposite "Drums" is shown side by side
        // but unlinked; "Comp" opposite "Comp" is linked.
        if (t.label == u.label || isRoleBearing (t.model))
            t.matchIndex = u.matchIndex;
        else
            u.matchIndex = t.matchIndex = -1;

        p.unitRows.push_back (u);
        p.storeRows.push_back (t);
    }

    for (size_t k = 0; k < numUnits; ++k)
        if (! units[k].excludedFromRecall && ! proposed[k])
            p.unitRows.push_back (unitRow (units[k], (int) k));

    // Leftover stores follow the proposed ones up to maxDialogRows rows in total; beyond that they
    // are just counted. Unit rows have no such limit.
    for (size_t s = 0; s < stores.size(); ++s)
    {
        if (taken[s])
            continue;

        if (p.storeRows.size() < (size_t) maxDialogRows)
            p.storeRows.push_back (storeRow (*stores[s], (int) s));
        else
            ++p.unlistedStores;
    }

    return p;
}

std::vector<std::pair<int, int>> acceptedPairs (const std::vector<UnitEntry>& units,
                                                const StoreList& stores,
                                                const std::vector<StoreEntry>& unitRows,
                                                const std::vector<StoreEntry>& storeRows)
{
    std::vector<std::pair<int, int>> pairs;
    std::vector<bool> storeTaken (stores.size(), false);

    for (size_t k = 0; k < units.size(); ++k)
    {
        if (units[k].excludedFromRecall)
            continue;

        for (auto& u : unitRows)
        {
            // Unlinked rows all carry -1 and would otherwise match one another. Comparing model
            // and name drops a row that no longer describes the unit at its index.
            if (u.sourceIndex != (int) k || u.matchIndex == -1
                 || u.model != toJuce (units[k].modelLabel) || u.unitName != toJuce (units[k].name))
                continue;

            for (auto& t : storeRows)
            {
                const auto l = t.sourceIndex;

                // The range test must come before the index is used on storeTaken and stores. A
                // store already taken is passed over, so it ends up in at most one pair.
                if (t.matchIndex != u.matchIndex || ! juce::isPositiveAndBelow (l, (int) stores.size())
                     || storeTaken[(size_t) l] || stores[(size_t) l] == nullptr
                     || t.model != toJuce (stores[(size_t) l]->modelText)
                     || t.unitName != toJuce (stores[(size_t) l]->unitName))
                    continue;

                storeTaken[(size_t) l] = true;
                pairs.emplace_back ((int) k, l);
                break;
            }

            // The first linked row that fits the unit settles it: if no store row answers to it,
            // the unit gets no pair and later rows are not tried.
            break;
        }
    }

    return pairs;
}

// Works on the rows alone and needs equal model texts, where canPair accepts a shared type number
// for models with roles.
bool canMatch (const StoreEntry& unitRow, const StoreEntry& storeRow)
{
    const bool roleOk = ! isRoleBearing (unitRow.model) || unitRow.primary == storeRow.primary;
    return unitRow.model == storeRow.model && roleOk;
}
}
