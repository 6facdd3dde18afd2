#pragma once

#include "units/DeviceInfo.h"
#include "units/UnitProtocol.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>
#include <string>

class Outboard;
class PacketReader;

//==============================================================================
/**
    What discovery, the link and the tile actions need to know per unit type:
    labels, reader classes, where the identity report keeps the name, and the
    texts of the messages that name the type.
*/
struct UnitTypeInfo
{
    using MakeReader = std::unique_ptr<PacketReader> (*) (const juce::String& path, const juce::Array<DeviceInfo>& devices,
                                                          const juce::String& threadName);

    juce::uint16 productId;
    const char* modelLabel;       // on the tile and matched against stored units
    int nameFromVersion;          // the name is read from this firmware version on
    int renameFromVersion;        // the unit may be renamed from this firmware version on
    bool spaceEndsName;           // the 6430 keeps letters and digits only
    const char* pictureName;      // the tile's picture
    MakeReader probeReader;       // discovery's, on the shared slot
    MakeReader unitReader;        // the shown unit's, the save's and the popup's on the shared slot;
                                  // none for a type in roles: its role readers serve
    MakeReader primaryReader, secondaryReader;   // a type in roles: the role readers, each on its role's slot

    /** The type's row, or nullptr for a code that is not a unit. */
    static const UnitTypeInfo* find (int productId) noexcept;

    /** Whether a code names a unit type. */
    static bool isUnit (int productId) noexcept     { return find (productId) != nullptr; }

    bool mayRename (int firmwareVersion) const noexcept     { return firmwareVersion >= renameFromVersion; }

    /** The shared-slot reader of a 3190, 6420 or 6430, thread not started;
        nullptr for a type in roles. */
    std::unique_ptr<PacketReader> createUnitReader (const juce::String& path, const juce::Array<DeviceInfo>& devices) const;

    bool isRoleUnit() const noexcept    { return unitprotocol::comesInRoles (productId); }

    /** As the messages name the unit. */
    const char* number() const noexcept { return unitprotocol::typeNumber (productId); }
};

//==============================================================================
namespace unittypes
{
    /** The name an identity report carries for this type: up to 8 bytes from
        the type's offset, ending before the first byte that is not an ASCII
        letter, digit or (but for the 6430) a space. "RECOVERY" reads as no name.
        Reads nothing beyond length. */
    std::string readIdentityName (const UnitTypeInfo& type, const juce::uint8* report, int length);

    /** One line of the "Show USB Scan Info" text, before it is cut to 100 characters. */
    juce::String scanInfoLine (int index, const DeviceInfo& device);

    /** A fresh live model of the type; nullptr for another code. */
    std::unique_ptr<Outboard> createModel (int productId);

    /** The discovery probe reader of the type on the shared slot, thread not started. */
    std::unique_ptr<PacketReader> createProbeReader (int productId, const juce::String& path,
                                                     const juce::Array<DeviceInfo>& devices);

    /** The persistent reader of a 6460 or 6440 in its role's slot, not started. */
    std::unique_ptr<PacketReader> createRoleReader (int productId, bool primary, const juce::String& path,
                                                    const juce::Array<DeviceInfo>& devices);

    /** The places of VeskRecall::roleReaders, named like the device slots
        their readers use. */
    enum RoleReaderPlace
    {
        noRoleReader = -1,      // a 3190, 6420 or 6430: read through currentReader
        primary6460Reader,      // Reader6460 on primary6460Slot
        secondary6460Reader,    // Reader6460S on secondary6460Slot
        primary6440Reader,      // Reader6440 on primary6440Slot
        secondary6440Reader,    // Reader6440S on secondary6440Slot
        numRoleReaders
    };

    /** The place of a unit's role reader in VeskRecall::roleReaders, or
        noRoleReader for the other types. */
    RoleReaderPlace roleReaderPlace (int productId, bool primary) noexcept;

    /** Builds a command in the reader's commandBuffer (byte 1 the command,
        byte 2 the next sequence number, then the arguments) and queues it. */
    void queueCommand (PacketReader& reader, UnitCommand command,
                       std::initializer_list<juce::uint8> arguments = {},
                       int length = unitprotocol::commandPacketLength);

    void queueSetup (PacketReader& reader, SetupCode code, std::initializer_list<juce::uint8> arguments,
                     int length = unitprotocol::commandPacketLength);

    /** Waits until the reader's send queue is empty, for at most as long as
        maxLooks looks sleepMs apart would take. True when it emptied. */
    bool waitForEmptyQueue (PacketReader& reader, int sleepMs, int maxLooks);

    /** Why a unit that is listed cannot be opened, when the system refuses
        access to its device node; empty otherwise (also for paths that are
        not device nodes, such as the simulated rack's). */
    juce::String accessProblem (const juce::String& path);
}
