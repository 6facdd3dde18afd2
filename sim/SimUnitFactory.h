#pragma once

#include "sim/SimulatedUnit.h"

#include <memory>

/** Creates the simulated unit of a unit type code (unitprotocol::type6460,
    type3190, type6440, type6420 or type6430) with the type's default serial
    number and firmware version; null for any other code. */
std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId);

/** The same with a serial number and firmware version of the caller's. */
std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId, juce::String serialNumber, int firmwareVersion);
