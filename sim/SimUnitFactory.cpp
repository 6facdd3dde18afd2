/*
 * Turns a unit type code into the matching simulated unit, with both public functions going
 * through one switch so that they know the same types.
 */
#include "sim/SimUnitFactory.h"

#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6430.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"

namespace
{
    template <typename UnitType, typename... Args>
    std::unique_ptr<SimulatedUnit> make (Args&&... args)
    {
        return std::make_unique<UnitType> (std::forward<Args> (args)...);
    }

    // The arguments go on untouched to the constructor of the chosen type. With none, that
    // constructor's own defaults apply, so a type listed here must be constructible both with no
    // arguments and with a serial number and version.
    template <typename... Args>
    std::unique_ptr<SimulatedUnit> makeByType (juce::uint16 productId, Args&&... args)
    {
        switch (productId)
        {
            case unitprotocol::type6460: return make<Sim6460> (std::forward<Args> (args)...);
            case unitprotocol::type3190: return make<Sim3190> (std::forward<Args> (args)...);
            case unitprotocol::type6440: return make<Sim6440> (std::forward<Args> (args)...);
            case unitprotocol::type6420: return make<Sim6420> (std::forward<Args> (args)...);
            case unitprotocol::type6430: return make<Sim6430> (std::forward<Args> (args)...);
            default: return {};
        }
    }
}

std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId)
{
    return makeByType (productId);
}

std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId, juce::String serialNumber, int firmwareVersion)
{
    return makeByType (productId, std::move (serialNumber), firmwareVersion);
}
