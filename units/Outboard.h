#pragma once

#include <juce_core/juce_core.h>

#include "units/UnitProtocol.h"

#include <string>

//==============================================================================
/**
    The model of one analogue unit: its name, model text and role, and in each
    concrete model the positions of the unit's pots and switches.

    A model is either the live model of an attached unit (filled from its state
    reports by decodeReply) or a stored model (filled from a recall store by
    loadFromXml or parseTextLine). The editor screens compare the two field by
    field and send stored settings through each model's packet encoder.

    Every concrete model also has a public `smoothingOn` flag as its last field;
    the editor screens set it before each decode.

    Models live on the message thread only.
*/
class Outboard
{
public:
    /** Size of a reader's receive area. decodeReply and isPowered read only
        inside these many bytes. */
    static constexpr int replyDataSize = unitprotocol::replyDataSize;

    /** role values */
    static constexpr int roleSecondary = 0;
    static constexpr int rolePrimary   = 1;
    static constexpr int roleSingle    = 2;

    /** The window a decoded pot is held in; a value outside it is clamped. */
    struct PotWindow
    {
        int low, high;
    };

    /** The window of the 6420's, 6430's and 6440's pots and faders. */
    static constexpr PotWindow standardPotWindow { 22, 236 };

    /** productId: the unit type code (unitprotocol::type6460 ...) that the
        application's unit-type table answers for. */
    explicit Outboard (juce::uint16 productId) noexcept : productId (productId) {}
    virtual ~Outboard() = default;

    /** Reads the model's own element (and, where it has them, its channel
        elements) from one "VeskSnapshot" element of a recall store. */
    virtual bool loadFromXml (const juce::XmlElement& snapshot) = 0;

    /** Reads one record of the old comma-separated store, without its line end.
        Returns false when the record is not one of this model's; the caller
        then deletes the object. */
    virtual bool parseTextLine (juce::String line) = 0;

    /** Writes the model's attributes into an element the store writer has
        created with the model's tag. */
    virtual void saveToXml (juce::XmlElement& element) const = 0;

    /** Decodes a reader's receive area (replyDataSize bytes; byte k is byte
        k + 2 of the unit's latest state report). Returns false when a pot value
        lay outside its window; the fields are updated either way. */
    virtual bool decodeReply (const juce::uint8* replyData) = 0;

    /** True when the report shows a powered unit. */
    virtual bool isPowered (const juce::uint8* replyData) const = 0;

    /** Converts a pot field of the old text store: the number's high byte
        (bits 8 to 15 of atol (text)). */
    virtual juce::uint8 textToByte (const std::string& text) const;

    /** True only for the one-character text "1". */
    virtual bool textToBool (const std::string& text) const;

    void setModelText (std::string text);

    //==============================================================================
    int role = 0;               // rolePrimary / roleSecondary for the paired types, roleSingle otherwise
    std::string unitName;
    std::string modelText;
    int echoByte = 0;           // state payload byte 0 as the 6460 keeps it
    int replyTag = 0;           // high four bits of state payload byte 1

    /** The model's unit type, fixed by its class. */
    const juce::uint16 productId;

    //==============================================================================
    // Shared rules of the models, public so that tests and tools can use them.

    /** Reads a decimal integer the way the C library's atoi/atol do: leading
        white space, an optional sign, then digits up to the first non-digit;
        no digits give 0. Values beyond the 64-bit range saturate instead of
        being undefined. */
    static juce::int64 parseInteger (const char* text) noexcept;
    static juce::int64 parseInteger (const juce::String& text) noexcept;

    /** Pot window: clamps raw into [low, high], then smooths toward it when
        smoothing is on (field := floor ((5 * v + old) / 6)). Returns true when
        raw lay inside the window. */
    static bool applyPotWindow (juce::uint8& field, int raw, int low, int high, bool smoothing) noexcept;

    /** Cuts an old text record into its fields: each field is the text before
        a comma, untrimmed; text after the last comma is not a field. */
    static juce::StringArray splitTextRecord (const juce::String& line);

    /** The first field of a unit that comes in roles: the model's four
        characters, then 'M' for the primary role. Sets modelText and role;
        true when the record has fieldsNeeded fields and is of this model. */
    bool readRoleRecordHeader (const juce::StringArray& fields, int fieldsNeeded, const char* model);

    /** The last child of the snapshot whose tag equals tagName without regard
        to case, or nullptr. Reading only the last match equals reading every
        match in order, as every attribute read sets its field. */
    static const juce::XmlElement* findLastChild (const juce::XmlElement& snapshot, const char* tagName);

    /** Attribute readers (attribute names match with case). A missing
        attribute gives the empty text, false or 0. */
    static std::string readText (const juce::XmlElement& element, const char* name);
    static bool readSwitch (const juce::XmlElement& element, const char* name);
    static juce::uint8 readNumber (const juce::XmlElement& element, const char* name);
    static int readMaster (const juce::XmlElement& element, const char* name = "Master");

    /** Attribute writers: text as is, bytes and numbers as decimal text. */
    static void writeText (juce::XmlElement& element, const char* name, const std::string& value);
    static void writeNumber (juce::XmlElement& element, const char* name, int value);

private:
    JUCE_DECLARE_NON_COPYABLE (Outboard)
};
