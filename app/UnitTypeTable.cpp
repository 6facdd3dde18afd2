/*
 * Keeps one row per unit type in a fixed table and answers questions about a type by looking its
 * row up. The table is built on first use: typeOf adds to each handwritten row what the model and
 * simulator classes supply, as constants and plain function pointers. The find functions, the
 * factories and the reader makers then scan the rows, and a code or label that matches none gives
 * nullptr, which the factories pass on. The remaining functions decode an identity name, format
 * scan lines, put command bytes in a reader's buffer and explain a refused device node.
 */
#include "app/UnitTypeTable.h"

#include "app/VeskRecall.h"
#include "app/rack/RackControlTables.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6430.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/Readers.h"

#include <array>
#include <cerrno>
#include <limits>
#include <type_traits>
#include <unistd.h>

namespace
{
    using namespace unitprotocol;
    using namespace unittypes;

    // a 6430 may be renamed whatever its firmware
    constexpr int anyVersion = std::numeric_limits<int>::min();

    // Gives every reader class the same signature, so that a row can hold its constructor as a
    // plain MakeReader pointer.
    template <typename Reader>
    std::unique_ptr<PacketReader> make (const juce::String& path, const juce::Array<DeviceInfo>& devices,
                                        const juce::String& threadName)
    {
        return std::make_unique<Reader> (path, devices, threadName);
    }

    // Chosen when Model::potWindow does not exist; the specialisation below then drops out instead
    // of failing to compile. A model without the member leaves the row's potWindow at its default.
    template <typename Model, typename = void>
    struct HasPotWindow : std::false_type {};

    template <typename Model>
    struct HasPotWindow<Model, std::void_t<decltype (Model::potWindow)>> : std::true_type {};

    template <typename Model, typename = void>
    struct HasChannels : std::false_type {};

    template <typename Model>
    struct HasChannels<Model, std::void_t<decltype (Model::channelWrapperTag)>> : std::true_type {};

    // The row's part that the type's own classes state: the model, its
    // simulated unit and the simulated unit's rack page.
    template <typename Model, typename Sim>
    UnitTypeInfo typeOf (UnitTypeInfo row)
    {
        // productId() and number() read from facts, so the find functions can match a row only
        // once this is set.
        row.facts = Model::typeFacts;
        // The lambdas here capture nothing, which is what lets them convert to the plain function
        // pointers of the row.
        row.makeModel = [] () -> std::unique_ptr<Outboard> { return std::make_unique<Model>(); };

        if constexpr (HasPotWindow<Model>::value)
            row.potWindow = Model::potWindow;

        // The tag and the function that fills the wrapper are set together, so a row has both or
        // neither, and testing one for null is enough.
        if constexpr (HasChannels<Model>::value)
        {
            row.channelWrapperTag = Model::channelWrapperTag;
            row.addChannelElements = [] (const Outboard& model, juce::XmlElement& wrapper)
            {
                // the row is found by the model's own type, so the model is a Model
                for (auto& channel : static_cast<const Model&> (model).channels)
                    if (auto* element = Model::makeChannelXml (channel))
                        wrapper.addChildElement (element);
            };
        }

        row.makeSimUnit = [] () -> std::unique_ptr<SimulatedUnit> { return std::make_unique<Sim>(); };
        // The serial number comes by value and is moved on into the simulator, so the caller's
        // string is copied at most once.
        row.makeSimUnitWith = [] (juce::String serial, int firmware) -> std::unique_ptr<SimulatedUnit>
        {
            return std::make_unique<Sim> (std::move (serial), firmware);
        };
        // The cast is unchecked: the unit passed in must be one that this same row's makeSimUnit
        // or makeSimUnitWith made.
        row.rackControls = [] (SimulatedUnit& unit) { return controlsFor (static_cast<Sim&> (unit)); };
        return row;
    }

    // Each row: label, name and rename from which firmware version, whether a
    // space ends the name, picture; the probe, shared and role readers and the
    // role readers' places; where a store tries the type (snapshot, text
    // record); the editor's opener and refresh; then the flags left false
    // elsewhere (refreshed while stopped, labels an empty live model). Made
    // at its first use, so that no other file's start-up finds it empty.
    const std::array<UnitTypeInfo, 5>& unitTypes()
    {
        // The braces fill UnitTypeInfo by position, so a field added among the struct's first ones
        // shifts the values after it in every row. The two order numbers differ on purpose:
        // snapshots are tried as 6460, 6420, 6430, 6440, 3190, text records as 6460, 6420, 6440,
        // 6430. A refreshEditor entry goes straight through the editor pointer, so that editor
        // must have been opened before.
        static const std::array<UnitTypeInfo, 5> rows
        {
            typeOf<C6460, Sim6460> ({ "6460",   7, 7, false, "unit_6460.png", make<Reader6460D>, nullptr,          make<Reader6460>, make<Reader6460S>, primary6460Reader, secondary6460Reader,
                                      0, 0,
                                      [] (VeskRecall& r, bool primary) { r.openEditor6460 (primary); },
                                      [] (VeskRecall& r) { r.edit6460->handleUpdate6460(); } }),
            typeOf<C6440, Sim6440> ({ "6440",   3, 3, false, "unit_6440.png", make<Reader6440D>, nullptr,          make<Reader6440>, make<Reader6440S>, primary6440Reader, secondary6440Reader,
                                      3, 2,
                                      [] (VeskRecall& r, bool primary) { r.openEditor6440 (primary); },
                                      [] (VeskRecall& r) { r.edit6440->handleUpdate6440(); },
                                      true }),
            typeOf<C6430, Sim6430> ({ "6430",   0, anyVersion, true, "unit_6430.png", make<Reader6430>, make<Reader6430>, nullptr,      nullptr,           noRoleReader,      noRoleReader,
                                      2, 3,
                                      [] (VeskRecall& r, bool) { r.openEditor6430(); },
                                      [] (VeskRecall& r) { r.edit6430->handleUpdate6430(); },
                                      false, true }),
            typeOf<C6420, Sim6420> ({ "6420",   3, 4, false, "unit_6420.png", make<Reader6420>,  make<Reader6420>, nullptr,          nullptr,           noRoleReader,      noRoleReader,
                                      1, 1,
                                      [] (VeskRecall& r, bool) { r.openEditor6420(); },
                                      [] (VeskRecall& r) { r.edit6420->handleUpdate6420(); } }),
            typeOf<C3190, Sim3190> ({ "3190/R", 4, 4, false, "unit_3190.png", make<Reader3190>,  make<Reader3190>, nullptr,          nullptr,           noRoleReader,      noRoleReader,
                                      4, -1,   // the old text store has no 3190 record
                                      [] (VeskRecall& r, bool) { r.openEditor3190(); },
                                      [] (VeskRecall& r) { r.edit3190->handleUpdate3190(); },
                                      false, true }),
        };

        return rows;
    }

    // Built from the number, not the label, so a 3190 reader's thread is "Reader3190", without the
    // "/R".
    juce::String readerName (const UnitTypeInfo& type)   { return juce::String ("Reader") + type.number(); }

    bool isNameCharacter (juce::uint8 c, bool spaceEndsName)
    {
        return unitprotocol::isNameCharacter (c) && ! (c == ' ' && spaceEndsName);
    }
}

// Rows live in a function's static array, so the pointer returned stays good while the program
// runs and callers need not own or copy it.
const UnitTypeInfo* UnitTypeInfo::find (int productId) noexcept
{
    for (auto& t : unitTypes())
        if (t.productId() == productId)
            return &t;

    return nullptr;
}

// Takes both "3190/R" and "3190" for the same row; the comparison is exact, so case and stray
// spaces count.
const UnitTypeInfo* UnitTypeInfo::findByLabel (const juce::String& labelOrNumber) noexcept
{
    for (auto& t : unitTypes())
        if (labelOrNumber == t.modelLabel || labelOrNumber == t.number())
            return &t;

    return nullptr;
}

// Stricter than findByLabel: "3190/R" finds nothing here.
const UnitTypeInfo* UnitTypeInfo::findByNumber (const juce::String& number) noexcept
{
    for (auto& t : unitTypes())
        if (number == t.number())
            return &t;

    return nullptr;
}

const std::vector<const UnitTypeInfo*>& UnitTypeInfo::all()
{
    // Holds pointers into the static table, not copies, so a row reached through all() is the same
    // object that find() returns.
    static const std::vector<const UnitTypeInfo*> rows = []
    {
        std::vector<const UnitTypeInfo*> r;

        for (auto& t : unitTypes())
            r.push_back (&t);

        return r;
    }();

    return rows;
}

// Joins all but the last number with commas and puts the last after "or": five numbers give "6460,
// 6440, 6430, 6420 or 3190", two give "6460 or 6440". It counts on at least two types passing the
// filter, since with one the text would begin with " or ".
juce::String UnitTypeInfo::listOfNumbers (bool onlyThoseInRoles)
{
    juce::StringArray numbers;

    for (auto* t : all())
        if (! onlyThoseInRoles || t->comesInRoles())
            numbers.add (t->number());

    return numbers.joinIntoString (", ", 0, numbers.size() - 1) + " or " + numbers[numbers.size() - 1];
}

std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId)
{
    const auto* type = UnitTypeInfo::find (productId);
    return type != nullptr ? type->makeSimUnit() : nullptr;
}

std::unique_ptr<SimulatedUnit> createSimulatedUnit (juce::uint16 productId, juce::String serialNumber, int firmwareVersion)
{
    const auto* type = UnitTypeInfo::find (productId);
    return type != nullptr ? type->makeSimUnitWith (std::move (serialNumber), firmwareVersion) : nullptr;
}

// unitReader is null in the 6460 and 6440 rows, so those types get nullptr here and are read
// through createRoleReader.
std::unique_ptr<PacketReader> UnitTypeInfo::createUnitReader (const juce::String& path, const juce::Array<DeviceInfo>& devices) const
{
    return unitReader != nullptr ? unitReader (path, devices, readerName (*this)) : nullptr;
}

namespace unittypes
{

std::string readIdentityName (const UnitTypeInfo& type, const juce::uint8* report, int length)
{
    std::string name;
    const int offset = type.facts.identityNameOffset;

    // Two limits apply: the name field's width and the report's own length. A report that ends
    // inside the field gives a shortened name, one that ends before it an empty name.
    for (int i = offset; i < offset + unitNameLength && i < length; ++i)
    {
        // Stops at the first foreign byte instead of skipping it, so "AB-C" reads as "AB". A space
        // passes except where the row says it ends the name: "AB C" is kept whole for a 6460 but
        // becomes "AB" for a 6430.
        if (! isNameCharacter (report[i], type.spaceEndsName))
            break;

        name += (char) report[i];
    }

    // Only the whole name counts, so "RECOVER1" is kept.
    return name == "RECOVERY" ? std::string() : name;
}

juce::String scanInfoLine (int index, const DeviceInfo& device)
{
    // Pads with spaces and never cuts: index 3 and vendor 1234 give "[ 3]  1234", while a longer
    // number pushes the rest to the right.
    auto rightAligned = [] (int value, int width) { return juce::String (value).paddedLeft (' ', width); };

    juce::String line;
    line << "[" << rightAligned (index, 2) << "]" << rightAligned (device.vendorId, 6);

    if (device.vendorId == vendorId)
    {
        const auto* type = UnitTypeInfo::find (device.productId);
        const juce::String number (type != nullptr ? type->number() : "");
        // The firmware upgrade code is tested before the number, because a code without a row
        // would otherwise show as UNKNOWN. Product 1 comes out as " (1) 6460 ".
        line << " (" << (int) device.productId << ")"
             << (device.productId == typeFirmwareUpgrade ? " VESK_DFU_ " : number.isEmpty() ? " UNKNOWN " : " " + number + " ");
    }
    else
    {
        line << " " << (int) device.productId;
    }

    line << " " << device.manufacturer << " " << device.product;
    return line;
}

std::unique_ptr<Outboard> createModel (int productId)
{
    const auto* type = UnitTypeInfo::find (productId);
    return type != nullptr ? type->makeModel() : nullptr;
}

// probeReader is called without a null test because every row sets it; a new row must do so too.
std::unique_ptr<PacketReader> createProbeReader (int productId, const juce::String& path,
                                                 const juce::Array<DeviceInfo>& devices)
{
    const auto* type = UnitTypeInfo::find (productId);
    return type != nullptr ? type->probeReader (path, devices, readerName (*type)) : nullptr;
}

std::unique_ptr<PacketReader> createRoleReader (int productId, bool primary, const juce::String& path,
                                                const juce::Array<DeviceInfo>& devices)
{
    const auto* type = UnitTypeInfo::find (productId);
    // Null for an unknown code as well as for a type without role readers, so the one test below
    // covers both and the row is dereferenced only when it exists.
    const auto make = type == nullptr ? nullptr : primary ? type->primaryReader : type->secondaryReader;
    // The suffix keeps the two roles' threads apart: "Reader6460" for the primary, "Reader6460S"
    // for the secondary.
    return make != nullptr ? make (path, devices, readerName (*type) + (primary ? "" : "S")) : nullptr;
}

RoleReaderPlace roleReaderPlace (int productId, bool primary) noexcept
{
    const auto* type = UnitTypeInfo::find (productId);
    return type == nullptr ? noRoleReader : primary ? type->primaryPlace : type->secondaryPlace;
}

void queueCommand (PacketReader& reader, UnitCommand command, std::initializer_list<juce::uint8> arguments, int length)
{
    reader.startCommand (command);

    // Arguments start behind the command and sequence bytes: {5, 9} puts 5 in byte 3 and 9 in byte
    // 4. Those that don't fit in the buffer are dropped without a sign, and length is passed on as
    // given, not worked out from their count.
    int i = 3;

    for (auto a : arguments)
        if (i < PacketReader::commandBufferSize)
            reader.commandBuffer[i++] = a;

    reader.queuePacket (length, reader.commandBuffer);
}

void queueSetup (PacketReader& reader, SetupCode code, std::initializer_list<juce::uint8> arguments, int length)
{
    reader.startCommand (UnitCommand::unitSetup);
    reader.commandBuffer[3] = (juce::uint8) code;

    // The setup code takes byte 3, so the arguments begin one place later than in queueCommand and
    // one fewer fits.
    int i = 4;

    for (auto a : arguments)
        if (i < PacketReader::commandBufferSize)
            reader.commandBuffer[i++] = a;

    reader.queuePacket (length, reader.commandBuffer);
}

juce::String accessProblem (const juce::String& path)
{
    if (! path.startsWith ("/dev/"))
        return {};

    // errno is read only after access has failed, as a successful call need not reset it. Other
    // failures, such as a node that is gone after unplugging, give an empty text because the udev
    // advice would not help there.
    if (::access (path.toRawUTF8(), R_OK | W_OK) == 0 || errno != EACCES)
        return {};

    return "no permission to open " + path + ". Install the udev rule (see README), then re-plug the unit";
}

} // namespace unittypes
