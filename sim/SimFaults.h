#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    The faults a simulated unit has been given, and what each one does to a
    report or a write. No lock of its own: the unit holds its lock around
    every call.
*/
class SimFaults
{
public:
    /** A silent unit takes commands but sends no report at all. */
    void setSilent (bool shouldBeSilent) noexcept           { silent = shouldBeSilent; }
    bool isSilent() const noexcept                          { return silent; }

    /** A stalled unit takes no output report. */
    void setStalled (bool shouldBeStalled) noexcept         { stalled = shouldBeStalled; }
    bool isStalled() const noexcept                         { return stalled; }

    void setPluggedIn (bool shouldBePluggedIn) noexcept     { pluggedIn = shouldBePluggedIn; }
    bool isPluggedIn() const noexcept                       { return pluggedIn; }

    /** Whether a report the unit sends goes anywhere. */
    bool letsReportsOut() const noexcept                    { return ! silent && pluggedIn; }

    /** Every everyNthWrite-th write takes this long (0: off, writeNeverEnds). */
    static constexpr int writeNeverEnds = -1;
    void setWriteDelay (int milliseconds, int everyNthWrite) noexcept;
    int getWriteDelay() const noexcept                      { return writeDelayMs; }

    /** Counts a write that may be delayed; true when this one is. */
    bool delaysNextWrite() noexcept;

    /** The next write whose packet which picks is left in flight at once
        (one write; set again for another). */
    using PacketPicker = std::function<bool (const juce::uint8* packet, size_t length)>;
    void leaveWriteInFlight (PacketPicker which)            { writeLeftInFlight = std::move (which); }

    /** True for the write to be left in flight, once. */
    bool leavesInFlight (const juce::uint8* data, size_t length);

    void setDeclaredOutputReportLength (int length) noexcept    { declaredOutputLength = juce::jmax (0, length); }
    int getDeclaredOutputReportLength() const noexcept          { return declaredOutputLength; }

    void setReplyLatency (int milliseconds) noexcept        { replyLatencyMs = juce::jmax (0, milliseconds); }
    int getReplyLatency() const noexcept                    { return replyLatencyMs; }

    /** Cuts a report to the truncation length, if one is set (0: off). */
    void setReportTruncation (int maxBytes) noexcept        { truncation = juce::jmax (0, maxBytes); }
    void truncate (std::vector<juce::uint8>& report) const;

    void setIdentityReportLength (int length) noexcept      { identityLength = juce::jlimit (1, 64, length); }
    int getIdentityReportLength() const noexcept            { return identityLength; }

    /** The boot loader answers only this many data reports (-1: all). */
    void stopAnsweringAfterDataReports (int count) noexcept { answeredDataReportLimit = count; }
    bool answersDataReport (int numDataReportsSoFar) const noexcept;

    /** The output report length a unit declares by default (report number included). */
    static constexpr int defaultOutputReportLength = 65;

private:
    bool silent = false, stalled = false, pluggedIn = true;
    int writeDelayMs = 0, writeDelayEvery = 1, delayableWrites = 0;
    PacketPicker writeLeftInFlight;
    int declaredOutputLength = defaultOutputReportLength;
    int truncation = 0;
    int replyLatencyMs = 0;
    int identityLength = 23;
    int answeredDataReportLimit = -1;
};
