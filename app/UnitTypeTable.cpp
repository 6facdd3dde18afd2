#include "app/UnitTypeTable.h"

#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/Reader3190.h"
#include "units/Reader6420.h"
#include "units/Reader6430.h"
#include "units/Reader6440.h"
#include "units/Reader6440D.h"
#include "units/Reader6440S.h"
#include "units/Reader6460.h"
#include "units/Reader6460D.h"
#include "units/Reader6460S.h"

#include <cerrno>
#include <unistd.h>

namespace
{
    using namespace unitprotocol;

    const UnitTypeInfo unitTypes[] =
    {
        { type6460, "6460",   7, false, "unit_6460.png" },
        { type3190, "3190/R", 4, false, "unit_3190.png" },
        { type6440, "6440",   3, false, "unit_6440.png" },
        { type6420, "6420",   3, false, "unit_6420.png" },
        { type6430, "6430",   0, true,  "unit_6430.png" },
    };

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
    switch (productId)
    {
        case type6460: return std::make_unique<Reader6460D> (path, devices, "Reader6460");
        case type3190: return std::make_unique<Reader3190>  (path, devices, "Reader3190");
        case type6440: return std::make_unique<Reader6440D> (path, devices, "Reader6440");
        case type6420: return std::make_unique<Reader6420>  (path, devices, "Reader6420");
        case type6430: return std::make_unique<Reader6430>  (path, devices, "Reader6430");
        default:       return {};
    }
}

std::unique_ptr<PacketReader> createRoleReader (int productId, bool primary, const juce::String& path,
                                                const juce::Array<DeviceInfo>& devices)
{
    if (productId == type6460)
        return primary ? std::unique_ptr<PacketReader> (std::make_unique<Reader6460>  (path, devices, "Reader6460"))
                       : std::unique_ptr<PacketReader> (std::make_unique<Reader6460S> (path, devices, "Reader6460S"));

    if (productId == type6440)
        return primary ? std::unique_ptr<PacketReader> (std::make_unique<Reader6440>  (path, devices, "Reader6440"))
                       : std::unique_ptr<PacketReader> (std::make_unique<Reader6440S> (path, devices, "Reader6440S"));

    return {};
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
