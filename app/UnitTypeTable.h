#pragma once

#include "app/rack/RackControl.h"
#include "units/DeviceInfo.h"
#include "units/Outboard.h"
#include "units/UnitProtocol.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class PacketReader;
class SimulatedUnit;
class VeskRecall;

namespace unittypes
{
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
}

//==============================================================================
/**
    One unit type's row: everything the program asks of a type. What the
    protocol and the store fix (its code, number, store tag, name offset,
    roles, two state reports, pot window) the row reads from the type's model
    class; how its model, readers, editor, simulated unit and rack page are
    made, and the labels and limits of the main view, stand here.

    A model knows its type by its productId, which find() answers for. A new
    type is its model, its editor, its simulated unit and one row.
*/
struct UnitTypeInfo
{
    using MakeReader = std::unique_ptr<PacketReader> (*) (const juce::String& path, const juce::Array<DeviceInfo>& devices,
                                                          const juce::String& threadName);

    const char* modelLabel;       // on the tile and matched against stored units
    int nameFromVersion;          // the name is read from this firmware version on
    int renameFromVersion;        // the unit may be renamed from this firmware version on
    bool spaceEndsName;           // the 6430 keeps letters and digits only
    const char* pictureName;      // the tile's picture
    MakeReader probeReader;       // discovery's, on the shared slot
    MakeReader unitReader;        // the shown unit's, the save's and the popup's on the shared slot;
                                  // none for a type in roles: its role readers serve
    MakeReader primaryReader, secondaryReader;   // a type in roles: the role readers, each on its role's slot
    unittypes::RoleReaderPlace primaryPlace, secondaryPlace;   // and their places in VeskRecall::roleReaders

    /** A store's snapshot tries the types in this order (0 first); a text
        store's record too, where the type has one (-1: none). */
    int snapshotOrder;
    int textRecordOrder;

    /** Opens the type's editor for the unit at VeskRecall::selectedUnit
        (primary: the unit's isPrimary), and refreshes it once. */
    void (*openEditor) (VeskRecall&, bool primary);
    void (*refreshEditor) (VeskRecall&);
    bool refreshedWhileStopped = false;    // the 6440 screen follows its faders running or not

    /** Pairing gives a live model of the type whose model text is empty the
        type's label before it compares (the 3190 and 6430). */
    bool labelsEmptyLiveModel = false;

    //==============================================================================
    // From the type's own classes (see typeOf in UnitTypeTable.cpp)
    unitprotocol::TypeFacts facts {};
    Outboard::PotWindow potWindow {};      // none (0, 0) for the 3190, whose pots are steps
    std::unique_ptr<Outboard> (*makeModel)() = nullptr;
    /** A type with channels: the wrapper its store snapshot adds after the unit
        element, and the channel elements it fills it with. */
    const char* channelWrapperTag = nullptr;
    void (*addChannelElements) (const Outboard&, juce::XmlElement& wrapper) = nullptr;
    std::unique_ptr<SimulatedUnit> (*makeSimUnit)() = nullptr;
    std::unique_ptr<SimulatedUnit> (*makeSimUnitWith) (juce::String serialNumber, int firmwareVersion) = nullptr;
    RackControls (*rackControls) (SimulatedUnit&) = nullptr;

    //==============================================================================
    /** The type's row, or nullptr for a code that is not a unit. */
    static const UnitTypeInfo* find (int productId) noexcept;

    /** The row of a model label ("3190/R") or a type number ("6460"), or nullptr. */
    static const UnitTypeInfo* findByLabel (const juce::String& labelOrNumber) noexcept;

    /** The row of a type number exactly as number() gives it ("6460"), or nullptr. */
    static const UnitTypeInfo* findByNumber (const juce::String& number) noexcept;

    /** Every row, in the order the messages list the types: 6460, 6440, 6430, 6420, 3190. */
    static const std::vector<const UnitTypeInfo*>& all();

    /** Whether a code names a unit type. */
    static bool isUnit (int productId) noexcept     { return find (productId) != nullptr; }

    bool mayRename (int firmwareVersion) const noexcept     { return firmwareVersion >= renameFromVersion; }

    /** The shared-slot reader of a 3190, 6420 or 6430, thread not started;
        nullptr for a type in roles. */
    std::unique_ptr<PacketReader> createUnitReader (const juce::String& path, const juce::Array<DeviceInfo>& devices) const;

    juce::uint16 productId() const noexcept     { return facts.productId; }
    bool comesInRoles() const noexcept          { return facts.comesInRoles; }
    bool hasTwoStateReports() const noexcept    { return facts.twoStateReports; }
    const char* storeTag() const noexcept       { return facts.elementTag; }

    /** As the messages name the unit. */
    const char* number() const noexcept { return facts.number; }

    /** "6460, 6440, 6430, 6420 or 3190"; of the types that come in roles
        only, "6460 or 6440". */
    static juce::String listOfNumbers (bool onlyThoseInRoles = false);
};

/** The simulated unit of a type code with the type's own serial number and
    firmware version, or with the caller's; null for a code that is no unit. */
std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId);
std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId, juce::String serialNumber, int firmwareVersion);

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

    /** Why a unit that is listed cannot be opened, when the system refuses
        access to its device node; empty otherwise (also for paths that are
        not device nodes, such as the simulated rack's). */
    juce::String accessProblem (const juce::String& path);
}
