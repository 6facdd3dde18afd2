#pragma once

#include <juce_core/juce_core.h>

#include <string>

//==============================================================================
/*
    The USB HID protocol between the program and the units.

    Output report (command packet), as built in a reader's commandBuffer:
        byte 0      report number 0
        byte 1      command (UnitCommand)
        byte 2      sequence number, incremented by the sender before each
                    command (wrapping from 255 to 0)
        byte 3 on   the command's arguments

    Input report (the report number already removed by the HID layer):
        byte 0      report type (ReportType)
        byte 1      not used
        byte 2 on   payload

    The units give no acknowledgements: a command either has a visible effect
    (a report arrives, later reports change) or none.
*/

/** Command codes, byte 1 of a command packet. */
enum class UnitCommand : juce::uint8
{
    setSwitches       = 1,   // the model's switch settings in the unit's layout
    requestState      = 3,   // args 1, 0: send one state report (type 3)
    requestStatePart2 = 4,   // args 1, 0: a 6460 sends its second state report (type 4)
    requestIdentity   = 5,   // send the identity report (type 5)
    startStreaming    = 7,   // keep sending state reports until stopStreaming
    stopStreaming     = 8,
    dfuControl        = 11,  // firmware-upgrade reports, written directly on the shared slot
    dfuWriteRecord    = 12,
    dfuFinish         = 14,
    unitSetup         = 15   // byte 3 a SetupCode, then its arguments
};

/** Sub-codes of UnitCommand::unitSetup, byte 3 of the packet. */
enum class SetupCode : juce::uint8
{
    prepareRequest = 1,   // byte 4 = 1; queued right before each requestState
    directOutputs  = 3,   // 6440 only: bytes 4..7 routing masks, 8..13 0xCD
    unitRename     = 4,   // bytes 4..11 the new name, 0 past its end
    identify       = 5    // byte 4 = 0: the unit makes itself known
};

/** Input report types, byte 0 of an input report. */
enum class ReportType : juce::uint8
{
    stateReport      = 3,
    stateReportPart2 = 4,   // the 6460's second state report
    identityReport   = 5
};

namespace unitprotocol
{
    /** Every unit enumerates under this USB vendor ID. */
    constexpr juce::uint16 vendorId = 0x04D8;

    /** Unit type codes: the unit's USB product ID. */
    constexpr juce::uint16 typeFirmwareUpgrade = 0;
    constexpr juce::uint16 type6460 = 1;
    constexpr juce::uint16 type3190 = 2;
    constexpr juce::uint16 type6440 = 3;
    constexpr juce::uint16 type6420 = 4;
    constexpr juce::uint16 type6430 = 5;

    /** Queued packet lengths. */
    constexpr int commandPacketLength  = 19;   // most commands
    constexpr int settingsPacketLength = 18;   // settings of the 3190, 6420, 6440 and the 6440 direct outputs
    constexpr int renamePacketLength   = 16;

    /** Bytes a reader writes of each packet. */
    constexpr int bytesWrittenPerPacket     = 15;
    constexpr int bytesWrittenPerPacket6460 = 19;

    /** Input reports: at most this many bytes after the report number. */
    constexpr int inputReportSize = 62;
    /** Payload bytes of one state report (report bytes 2 to 61). */
    constexpr int statePayloadSize = 60;

    /** A whole state as the readers keep it and the models decode it: both
        halves of a two-report state (one-report units use the first). */
    constexpr int replyDataSize = 2 * statePayloadSize;

    /** A unit name in the identity report and the rename packet. */
    constexpr int unitNameLength = 8;

    /** The identity report lengths discovery accepts. */
    inline bool isAcceptedIdentityLength (int length) noexcept
    {
        return length == 23 || length == 50 || length == 59 || length == 62;
    }

    /** Byte 2 of the identity report: firmware version; byte 4: role of a
        6440 or 6460 (0 primary, any other value secondary). */
    constexpr int identityFirmwareByte = 2;
    constexpr int identityRoleByte     = 4;

    //==============================================================================
    /** What the protocol and the recall store fix for one unit type. Each
        model class states its own type's (C6460::typeFacts and so on); the
        rest of the program asks the application's unit-type table, whose
        row for the type reads them there. */
    struct TypeFacts
    {
        juce::uint16 productId;
        const char* number;          // as its panel and every message name it: "6460"
        const char* elementTag;      // its recall-store element: "Vesk6460"
        int identityNameOffset;      // first of the 8 name bytes of its identity report
        bool comesInRoles;           // a primary and a secondary unit (identity byte 4)
        bool twoStateReports;        // its state comes as report types 3 and 4
    };

    //==============================================================================
    /** What a unit name may hold: ASCII letters, digits and spaces. */
    constexpr bool isNameCharacter (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    }

    /** The characters of the text a unit name may hold, in order. Every one
        of them is ASCII, so the text's bytes are looked at one by one up to
        its end: a String made unchecked of bytes that are not UTF-8 is
        walked by the lengths its lead bytes claim, past its end. */
    inline juce::String keepNameCharacters (const juce::String& text)
    {
        std::string kept;

        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
            if (isNameCharacter ((juce::juce_wchar) (unsigned char) *p))
                kept += *p;

        return juce::String (kept);
    }

    /** At most unitNameLength characters, each one a name may hold. */
    inline bool isValidName (const juce::String& name)
    {
        // byte by byte, as keepNameCharacters: JUCE's comparison reads such a
        // lone lead byte as the end of the text, so "Vox" + 0xE0 would pass
        int length = 0;

        for (auto* p = name.toRawUTF8(); *p != 0; ++p)
            if (! isNameCharacter ((juce::juce_wchar) (unsigned char) *p) || ++length > unitNameLength)
                return false;

        return true;
    }

    /** The rule isValidName checks, as the messages state it. */
    inline juce::String nameRule()
    {
        return "at most " + juce::String (unitNameLength) + " letters, digits or spaces";
    }

    //==============================================================================
    /** The program's wait after the user asks a unit to identify itself, step
        by step: the time the unit is given to show that it is the one asked,
        while the program's windows stay frozen. */
    namespace identifywait
    {
        constexpr int beforeStateRequestMs = 300;
        constexpr int beforeIdentifyMs     = 300;
        constexpr int afterIdentifyMs      = 5000;

        /** Then at most this long for the reader's queue to empty. */
        constexpr int queueEmptyMs = 2000;

        /** The whole wait: by its end the queue is empty (a reader writes a
            packet per cycle of at most about 200 ms), so the queue's wait ends at once. */
        constexpr int totalMs = beforeStateRequestMs + beforeIdentifyMs + afterIdentifyMs;
    }

    /** How long a scan waits for a probed unit's answers, each wait counted
        from the request: when the unit is asked again, and when it is given up. */
    namespace scanwait
    {
        /** stopStreaming, then requestIdentity this long after it. */
        constexpr int identityAfterStopMs = 20;

        /** The identity is asked for again (stopStreaming, requestIdentity)
            when none came this long after the request, and the unit is given
            up when none came this long after the second request. */
        constexpr int identityResendMs = 300;
        constexpr int identityGiveUpMs = 710;

        /** The state is asked for again when no state reply came this long
            after the request, and the unit is given up when none came this
            long after the second request. */
        constexpr int stateResendMs = 1250;
        constexpr int stateGiveUpMs = 1225;

        /** How long a 6460 goes on reporting after its first state reply
            before the scan reads its state. */
        constexpr int after6460ReplyMs = 250;
    }
}
