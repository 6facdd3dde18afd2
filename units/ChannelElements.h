#pragma once

#include "units/Outboard.h"

#include <memory>

//==============================================================================
/**
    The channel elements of the 6440's and the 6460's store entries. Each
    type lists its channel attributes once, in the order they are written;
    the same list writes an element, reads one back, and the sixteen records
    are filled from their wrapper element by one loop.
*/
namespace channelelements
{
    enum class Kind
    {
        number,         // written and read as a number
        onOff,          // written as a number, read as a switch (1 or 0)
        writtenOnly     // written, not read back (the record sets it itself)
    };

    template <typename Record>
    struct Attribute
    {
        const char* name;
        juce::uint8 Record::* field;
        Kind kind;
    };

    /** A new element tagged tag with the record's attributes in list order;
        the caller owns it. */
    template <typename Record, size_t numAttributes>
    juce::XmlElement* make (const char* tag, const Record& record, const Attribute<Record> (&attributes)[numAttributes])
    {
        auto element = std::make_unique<juce::XmlElement> (tag);

        for (auto& a : attributes)
            Outboard::writeNumber (*element, a.name, record.*a.field);

        return element.release();
    }

    /** Reads the listed attributes of one element into a record. */
    template <typename Record, size_t numAttributes>
    void read (Record& record, const juce::XmlElement& element, const Attribute<Record> (&attributes)[numAttributes])
    {
        for (auto& a : attributes)
        {
            if (a.kind == Kind::onOff)
                record.*a.field = Outboard::readSwitch (element, a.name) ? 1 : 0;
            else if (a.kind == Kind::number)
                record.*a.field = Outboard::readNumber (element, a.name);
        }
    }

    /** Fills the records in document order from the wrapper's elements
        tagged channelTag (any letter case); a store never holds more than
        there are records, and any further elements are ignored. */
    template <typename Records, typename ReadOne>
    void readAll (Records& records, const juce::XmlElement& wrapper, const char* channelTag, ReadOne&& readOne)
    {
        size_t next = 0;

        for (auto* element : wrapper.getChildIterator())
            if (element->getTagName().equalsIgnoreCase (channelTag) && next < records.size())
                readOne (records[next++], *element);
    }
}
