#include "app/UnitTypeTable.h"

#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/Readers.h"

#include <cerrno>
#include <limits>
#include <unistd.h>

namespace
{
    using namespace unitprotocol;

    // a 6430 may be renamed whatever its firmware
    constexpr int anyVersion = std::numeric_limits<int>::min();

    template <typename Reader>
    std::unique_ptr<PacketReader> make (const juce::String& path, const juce::Array<DeviceInfo>& devices,
                                        const juce::String& threadName)
    {
        return std::make_unique<Reader> (path, devices, threadName);
    }

    const UnitTypeInfo unitTypes[] =
    {
        //                 names from  renames from                      probe               shared             roles
        { type6460, "6460",   7, 7, false, "unit_6460.png", make<Reader6460D>, nullptr,          make<Reader6460>, make<Reader6460S> },
        { type3190, "3190/R", 4, 4, false, "unit_3190.png", make<Reader3190>,  make<Reader3190>, nullptr,          nullptr },
        { type6440, "6440",   3, 3, false, "unit_6440.png", make<Reader6440D>, nullptr,          make<Reader6440>, make<Reader6440S> },
        { type6420, "6420",   3, 4, false, "unit_6420.png", make<Reader6420>,  make<Reader6420>, nullptr,          nullptr },
        { type6430, "6430",   0, anyVersion, true, "unit_6430.png", make<Reader6430>,  make<Reader6430>, nullptr,          nullptr },
    };

    juce::String readerName (const UnitTypeInfo& type)   { return juce::String ("Reader") + type.number(); }

    bool isNameCharacter (juce::uint8 c, bool spaceEndsName)
    {
        return unitprotocol::isNameCharacter (c) && ! (c == ' ' && spaceEndsName);
    }
}

const UnitTypeInfo* UnitTypeInfo::find (int productId) noexcept
{
    for (auto& t : unitTypes)
        if (t.productId == productId)
            return &t;

    return nullptr;
}

std::unique_ptr<PacketReader> UnitTypeInfo::createUnitReader (const juce::String& path, const juce::Array<DeviceInfo>& devices) const
{
    return unitReader != nullptr ? unitReader (path, devices, readerName (*this)) : nullptr;
}

namespace unittypes
{

std::string readIdentityName (const UnitTypeInfo& type, const juce::uint8* report, int length)
{
    std::string name;
    const int offset = identityNameOffset (type.productId);

    for (int i = offset; i < offset + unitNameLength && i < length; ++i)
    {
        if (! isNameCharacter (report[i], type.spaceEndsName))
            break;

        name += (char) report[i];
    }

    return name == "RECOVERY" ? std::string() : name;
}

juce::String scanInfoLine (int index, const DeviceInfo& device)
{
    auto rightAligned = [] (int value, int width) { return juce::String (value).paddedLeft (' ', width); };

    juce::String line;
    line << "[" << rightAligned (index, 2) << "]" << rightAligned (device.vendorId, 6);

    if (device.vendorId == vendorId)
    {
        const juce::String number (typeNumber (device.productId));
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
    switch (productId)
    {
        case type6460: return std::make_unique<C6460>();
        case type3190: return std::make_unique<C3190>();
        case type6440: return std::make_unique<C6440>();
        case type6420: return std::make_unique<C6420>();
        case type6430: return std::make_unique<C6430>();
        default:       return {};
    }
}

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
    const auto make = type == nullptr ? nullptr : primary ? type->primaryReader : type->secondaryReader;
    return make != nullptr ? make (path, devices, readerName (*type) + (primary ? "" : "S")) : nullptr;
}

RoleReaderPlace roleReaderPlace (int productId, bool primary) noexcept
{
    if (productId == type6460) return primary ? primary6460Reader : secondary6460Reader;
    if (productId == type6440) return primary ? primary6440Reader : secondary6440Reader;
    return noRoleReader;
}

void queueCommand (PacketReader& reader, UnitCommand command, std::initializer_list<juce::uint8> arguments, int length)
{
    reader.startCommand (command);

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

    int i = 4;

    for (auto a : arguments)
        if (i < PacketReader::commandBufferSize)
            reader.commandBuffer[i++] = a;

    reader.queuePacket (length, reader.commandBuffer);
}

bool waitForEmptyQueue (PacketReader& reader, int sleepMs, int maxLooks)
{
    return reader.waitForEmptyQueue (sleepMs * maxLooks);
}

juce::String accessProblem (const juce::String& path)
{
    if (! path.startsWith ("/dev/"))
        return {};

    if (::access (path.toRawUTF8(), R_OK | W_OK) == 0 || errno != EACCES)
        return {};

    return "no permission to open " + path + ". Install the udev rule (see README), then re-plug the unit";
}

} // namespace unittypes
