#pragma once

// The hidapi back-end's own code on a simulated rack: hidapi's calls are
// answered by the rack's units, so reads, writes and their bounds run as
// they do on real units. The reads go through hidapi unless the test hands
// the back-end a descriptor of its own.

#include "sim/SimulatedRack.h"
#include "units/HidApiBackend.h"

namespace hidapionrack
{
    /** What a fake hid_device* stands for: a connection to one of the rack's units. */
    struct FakeDevice
    {
        std::unique_ptr<hid::Connection> connection;
    };

    inline FakeDevice* fake (hid_device* d)     { return reinterpret_cast<FakeDevice*> (d); }

    /** hidapi's calls answered by the rack; no descriptor of the reads' own
        unless openReadDescriptor is given. */
    inline hid::HidApiCalls callsFor (std::shared_ptr<SimulatedRack> rack,
                                      std::function<int (const juce::String&)> openReadDescriptor = {})
    {
        auto units = std::shared_ptr<hid::Backend> (rack->createBackend());

        hid::HidApiCalls calls;
        calls.enumerate = [rack] { return rack->enumerate(); };

        calls.openPath = [units] (const char* path) -> hid_device*
        {
            auto connection = units->open (juce::String::fromUTF8 (path));

            if (connection == nullptr)
                return nullptr;

            return reinterpret_cast<hid_device*> (new FakeDevice { std::move (connection) });
        };

        calls.close = [] (hid_device* d) { delete fake (d); };
        calls.exit = [] { hid_exit(); };

        calls.readTimeout = [] (hid_device* d, unsigned char* data, size_t length, int timeoutMs)
        {
            return fake (d)->connection->read (data, length, timeoutMs);
        };

        calls.write = [] (hid_device* d, const unsigned char* data, size_t length)
        {
            // hid_write blocks until the device takes the report
            auto state = hid::WriteState::notSent;
            const auto n = fake (d)->connection->write (data, length, 60000, state);
            return n < 0 ? -1 : n;
        };

        calls.error = [] (hid_device*) -> const wchar_t* { return L"simulated unit error"; };
        calls.outputReportLength = [] (const juce::String&) { return (size_t) SimulatedUnit::outputReportLength; };
        calls.openReadDescriptor = openReadDescriptor != nullptr ? std::move (openReadDescriptor)
                                                                 : [] (const juce::String&) { return -1; };
        return calls;
    }
}
