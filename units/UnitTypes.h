#pragma once

#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"

//==============================================================================
/**
    The facts of every unit type, as its model class states them, for the
    folders below the application that must name a type by its code (the
    editors, the widgets). The application asks its unit-type table, whose
    rows read the same facts.
*/
namespace unittypefacts
{
    inline constexpr const unitprotocol::TypeFacts* all[] =
        { &C6460::typeFacts, &C3190::typeFacts, &C6440::typeFacts, &C6420::typeFacts, &C6430::typeFacts };

    /** The facts of a type code, or nullptr for a code that is not a unit. */
    constexpr const unitprotocol::TypeFacts* find (int productId) noexcept
    {
        for (auto* facts : all)
            if (facts->productId == productId)
                return facts;

        return nullptr;
    }
}
