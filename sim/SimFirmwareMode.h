#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

//==============================================================================
/**
    The boot loader of a simulated unit in firmware-upgrade mode: it takes the
    erase and data reports, keeps what they write in a 64K program memory,
    and notes every report a careful boot loader would object to, so that a
    test can compare the written image with the file and see that the
    protocol was kept.

    A plain value with no lock of its own: the simulated unit calls it with
    its own lock held and hands out copies.
*/
class SimFirmwareMode
{
public:
    /** Forgets the session: nothing erased, nothing written, no errors. */
    void reset();

    /** Takes one output report (byte 0 the report number, byte 1 the
        command); returns the reply the unit sends, empty for none. */
    std::vector<juce::uint8> handleReport (const juce::uint8* report, int length);

    /** True once the finish report has come. */
    bool isFinished() const noexcept                    { return finished; }

    /** True when at least one record was written and nothing was objected to. */
    bool isImageGood() const noexcept                   { return numDataReports > 0 && errors.isEmpty(); }

    /** Every byte written since the last erase, by address. */
    const std::map<juce::uint16, juce::uint8>& getWrittenImage() const noexcept    { return written; }

    /** The erased range, end exclusive; both 0 before an erase. */
    juce::uint32 getErasedStart() const noexcept        { return erasedStart; }
    juce::uint32 getErasedEnd() const noexcept          { return erasedEnd; }

    int getNumEraseRequests() const noexcept            { return numEraseRequests; }
    int getNumDataReports() const noexcept              { return numDataReports; }

    /** What the boot loader objected to, in order. */
    const juce::StringArray& getErrors() const noexcept { return errors; }

    /** The boot area below this address is never erased or written. */
    static constexpr juce::uint32 bootAreaEnd = 0x1100;

private:
    void erase (const juce::uint8* report);
    void writeRecord (const juce::uint8* report);

    std::map<juce::uint16, juce::uint8> written;
    juce::uint32 erasedStart = 0, erasedEnd = 0;
    juce::uint8 nextCounterA = 0x00, nextCounterB = 0x80;
    int numEraseRequests = 0, numDataReports = 0;
    bool finished = false;
    juce::StringArray errors;
};
