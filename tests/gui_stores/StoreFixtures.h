/*
 * Builds unit models, rack entries and stored units for the tests from short lists of type, name
 * and role. makeUnit and makeStores both get the class from makeModel and the label from labelOf,
 * so an attached unit and a stored one of the same type agree in both. They differ in the role:
 * makeUnit works it out from the primary flag, while makeStores takes it as given.
 */
#pragma once

#include "app/Pairing.h"
#include "app/UnitEntry.h"
#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/UnitProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace storetest
{
    // The label is the model text, not just the number: a 3190 is called 3190/R.
    inline const char* labelOf (int type)
    {
        switch (type)
        {
            case unitprotocol::type6460: return "6460";
            case unitprotocol::type3190: return "3190/R";
            case unitprotocol::type6440: return "6440";
            case unitprotocol::type6420: return "6420";
            case unitprotocol::type6430: return "6430";
            default: return "";
        }
    }

    // An unknown type gives null. makeUnit and makeStores use the result at once, so their lists
    // may hold only the five types named here.
    inline std::unique_ptr<Outboard> makeModel (int type)
    {
        switch (type)
        {
            case unitprotocol::type6460: return std::make_unique<C6460>();
            case unitprotocol::type3190: return std::make_unique<C3190>();
            case unitprotocol::type6440: return std::make_unique<C6440>();
            case unitprotocol::type6420: return std::make_unique<C6420>();
            case unitprotocol::type6430: return std::make_unique<C6430>();
            default: return {};
        }
    }

    /** An attached unit as discovery leaves it. */
    struct Attached
    {
        int type;
        std::string name;
        bool primary = false;
        bool excluded = false;
    };

    // Path, vendor id and button slot are left for the caller to fill in, as they depend on the
    // rack the unit is plugged into.
    inline UnitEntry makeUnit (const Attached& a)
    {
        UnitEntry e;
        e.productId = (juce::uint16) a.type;
        e.modelLabel = labelOf (a.type);
        e.name = a.name;
        e.isPrimary = a.primary;
        e.excludedFromRecall = a.excluded;
        e.unitModel = std::shared_ptr<Outboard> (makeModel (a.type).release());
        e.unitModel->setModelText (e.modelLabel);
        e.unitModel->unitName = a.name;

        // Only these two types come as primary and secondary. A 6440 gets role 1 or 0 from the
        // flag; a 6420 gets roleSingle whatever the flag says.
        const bool paired = a.type == unitprotocol::type6460 || a.type == unitprotocol::type6440;
        e.unitModel->role = paired ? (a.primary ? 1 : 0) : Outboard::roleSingle;
        return e;
    }

    inline std::vector<UnitEntry> makeUnits (const std::vector<Attached>& list)
    {
        std::vector<UnitEntry> units;

        for (auto& a : list)
            units.push_back (makeUnit (a));

        return units;
    }

    /** A unit as a recall store holds it. */
    struct Stored
    {
        int type;
        std::string name;
        int role = 0;   // 1 primary, 0 secondary (the paired types only)
    };

    // Keeps the order of the list, so stores[i] comes from list[i]. The role is copied for every
    // type: a 6420 listed without one gets 0, where makeUnit would give it roleSingle.
    inline Pairing::StoreList makeStores (const std::vector<Stored>& list)
    {
        Pairing::StoreList stores;

        for (auto& s : list)
        {
            auto m = makeModel (s.type);
            m->setModelText (labelOf (s.type));
            m->unitName = s.name;
            m->role = s.role;
            stores.push_back (std::move (m));
        }

        return stores;
    }

    constexpr int t6460 = unitprotocol::type6460;
    constexpr int t3190 = unitprotocol::type3190;
    constexpr int t6440 = unitprotocol::type6440;
    constexpr int t6420 = unitprotocol::type6420;
    constexpr int t6430 = unitprotocol::type6430;
}
