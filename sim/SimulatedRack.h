#pragma once

#include "sim/SimulatedUnit.h"
#include "units/HidBackend.h"

//==============================================================================
/**
    A rack of simulated units that stands in for the attached devices.

    Install it behind the HID layer with

        auto rack = std::make_shared<SimulatedRack>();
        rack->addUnit (std::make_unique<Sim3190> (...));
        hid::setBackend (rack->createBackend());

    after which enumeration lists the rack's plugged-in units (and any other
    devices added), and opening a path connects to its unit. The rack lives as
    long as the back-end or anyone else holds it; tests and the GUI keep the
    shared pointer to set pots and inject faults. Thread-safe.
*/
class SimulatedRack : public std::enable_shared_from_this<SimulatedRack>
{
public:
    SimulatedRack();
    ~SimulatedRack();

    /** Adds a unit, listed under the path "sim:hidrawN" (N counts up from 0
        over the units and the other devices added without a path). */
    SimulatedUnit& addUnit (std::unique_ptr<SimulatedUnit> unit);

    /** Adds a device that is listed but is not one of the rack's units (a
        keyboard, another maker's device, or a unit waiting in firmware-upgrade
        mode); it can't be opened. An empty path gets the next "sim:hidrawN". */
    void addOtherDevice (DeviceInfo info);

    int getNumUnits() const;
    SimulatedUnit* getUnit (int index) const;
    SimulatedUnit* findUnit (const juce::String& path) const;

    /** Every device listed now: plugged-in units and other devices, in the
        order they were added. */
    juce::Array<DeviceInfo> enumerate() const;

    /** Creates a back-end that goes to this rack. */
    std::unique_ptr<hid::Backend> createBackend();

private:
    class Backend;      // opens connections to the units, as only the rack may

    juce::String nextPath();

    mutable juce::CriticalSection lock;
    /** One line of the listing: a unit of the rack, or another device. */
    struct Listed
    {
        SimulatedUnit* unit = nullptr;
        DeviceInfo other;
    };

    std::vector<std::unique_ptr<SimulatedUnit>> units;
    std::vector<Listed> listing;    // in the order added
    int pathCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedRack)
};
