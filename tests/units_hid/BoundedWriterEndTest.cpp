// A writer with no transfer in flight lets its transfer go as it is
// destroyed: the device the transfer writes to is closed then, not at some
// later time when the writer's thread gets round to it (at the program's
// exit, the leak detector would find the device still open).

#include "units/BoundedWriter.h"

#include <gtest/gtest.h>

#include <memory>

TEST (BoundedWriter, WithNothingInFlightItLetsItsTransferGoAsItIsDestroyed)
{
    struct Case { const char* what; int writes; };

    const Case cases[] = { { "never written", 0 }, { "after two writes", 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = std::make_shared<int> (0);     // what the transfer holds

        {
            hid::BoundedWriter writer ([device] (const juce::uint8*, size_t n) { ++*device; return (int) n; });
            const juce::uint8 packet[] = { 0, 1, 2 };

            for (int i = 0; i < c.writes; ++i)
            {
                auto outcome = hid::BoundedWriter::Outcome::withdrawn;
                EXPECT_EQ (writer.write (packet, sizeof (packet), 60000, outcome), 3);
                EXPECT_EQ (outcome, hid::BoundedWriter::Outcome::ended);
            }
        }

        EXPECT_EQ (*device, c.writes);
        EXPECT_EQ (device.use_count(), 1) << "the writer's thread still holds the transfer";
    }
}
