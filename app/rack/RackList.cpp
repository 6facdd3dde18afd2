#include "app/rack/RackList.h"

#include "app/UnitTypeTable.h"
#include "units/Utf8Text.h"

namespace
{
    using namespace unitprotocol;

    // a part of the list as an error quotes it: on one line, nothing in it a terminal acts on
    juce::String shown (const juce::String& text)
    {
        return "\"" + utf8text::escaped (text) + "\"";
    }

    /** One unit of the list, as read from its item. */
    struct Item
    {
        juce::uint16 productId = 0;
        juce::String typeText;      // the type's number, the role left out
        bool primary = true;
        juce::String name;
        int firmware = -1;          // -1: the type's own
    };

    /** Reads one TYPE[P|S][:NAME][@FIRMWARE]; sets error and returns false for
        one it cannot read. */
    bool readItem (juce::String item, Item& unit, juce::String& error)
    {
        if (item.containsChar ('@'))
        {
            auto version = item.fromLastOccurrenceOf ("@", false, false);
            item = item.upToLastOccurrenceOf ("@", false, false);

            if (version.isEmpty() || ! version.containsOnly ("0123456789") || version.length() > 3 || version.getIntValue() > 255)
            {
                error = "bad firmware version in " + shown (item + "@" + version);
                return false;
            }

            unit.firmware = version.getIntValue();
        }

        const auto typed = item.upToFirstOccurrenceOf (":", false, false).trim();
        unit.name = item.containsChar (':') ? item.fromFirstOccurrenceOf (":", false, false) : juce::String();
        unit.typeText = typed;
        juce::String role;

        // the type as typed first: a trailing P or S is a role only after a type
        const auto* type = UnitTypeInfo::findByNumber (typed);

        if (type == nullptr && (typed.endsWithIgnoreCase ("P") || typed.endsWithIgnoreCase ("S")))
        {
            if (const auto* withoutRole = UnitTypeInfo::findByNumber (typed.dropLastCharacters (1)))
            {
                type = withoutRole;
                role = typed.getLastCharacters (1);
                unit.primary = role.equalsIgnoreCase ("P");
                unit.typeText = typed.dropLastCharacters (1);
            }
        }

        if (type == nullptr)
        {
            error = "unknown unit type " + shown (typed) + " (use " + UnitTypeInfo::listOfNumbers() + ")";
            return false;
        }

        unit.productId = type->productId();

        if (role.isNotEmpty() && ! type->comesInRoles())
        {
            error = "role " + shown (role) + " given to a " + unit.typeText + " (only a " + UnitTypeInfo::listOfNumbers (true) + " is primary or secondary)";
            return false;
        }

        if (! isValidName (unit.name))
        {
            error = "bad unit name " + shown (unit.name) + " (" + nameRule() + ")";
            return false;
        }

        return true;
    }
}

std::shared_ptr<SimulatedRack> RackList::buildRack (const juce::String& units, juce::String& error)
{
    auto rack = std::make_shared<SimulatedRack>();
    return addUnits (*rack, units, error) ? rack : nullptr;
}

bool RackList::addUnits (SimulatedRack& rack, const juce::String& units, juce::String& error)
{
    // Nothing walks a list whose bytes are not text: JUCE would walk them
    // past their end.
    if (! utf8text::holdsValidText (units))
    {
        error = "the list is not valid UTF-8: \"" + utf8text::escaped (units) + "\"";
        return false;
    }

    int serial = 1, added = 0;

    for (auto text : juce::StringArray::fromTokens (units, ",", {}))
    {
        text = text.trim();

        if (text.isEmpty())
            continue;

        Item item;

        if (! readItem (text, item, error))
            return false;

        if (item.firmware < 0)
            item.firmware = createSimulatedUnit (item.productId)->getFirmwareVersion();

        auto unit = createSimulatedUnit (item.productId, "SIM" + item.typeText + "-" + juce::String (serial++), item.firmware);
        unit->setPrimary (item.primary);
        unit->setName (item.name);
        rack.addUnit (std::move (unit));
        ++added;
    }

    if (added == 0)
    {
        error = "no units given";
        return false;
    }

    return true;
}
