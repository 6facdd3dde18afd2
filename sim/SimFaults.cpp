/*
 * Decides whether a configured fault applies to a given report or write, keeping a write count and
 * a one-shot picker between calls.
 */
#include "sim/SimFaults.h"

void SimFaults::setWriteDelay (int milliseconds, int everyNthWrite) noexcept
{
    writeDelayMs = milliseconds < 0 ? writeNeverEnds : milliseconds;
    writeDelayEvery = juce::jmax (1, everyNthWrite);
}

bool SimFaults::delaysNextWrite() noexcept
{
    // The count goes up only while a delay is set: with writeDelayEvery at 3, the writes counted
    // 3, 6 and 9 are delayed.
    return writeDelayMs != 0 && ++delayableWrites % writeDelayEvery == 0;
}

void SimFaults::truncate (std::vector<juce::uint8>& report) const
{
    if (truncation > 0 && (int) report.size() > truncation)
        report.resize ((size_t) truncation);
}

bool SimFaults::answersDataReport (int numDataReportsSoFar) const noexcept
{
    return answeredDataReportLimit < 0 || numDataReportsSoFar <= answeredDataReportLimit;
}

bool SimFaults::leavesInFlight (const juce::uint8* data, size_t length)
{
    if (writeLeftInFlight == nullptr || ! writeLeftInFlight (data, length))
        return false;

    writeLeftInFlight = nullptr;
    return true;
}
