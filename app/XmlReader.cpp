#include "app/XmlReader.h"

#include "units/Utf8Text.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace xmlreader
{
namespace
{
    class TreeBuilder
    {
    public:
        TreeBuilder (XML_Parser p, const Limits& l) : parser (p), limits (l)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characters);
            XML_SetCdataSectionHandler (parser, startCdata, endCdata);

            // Everything else (comments, processing instructions, the XML
            // declaration, white space outside the root) only shows how far
            // the parser has got.
            XML_SetDefaultHandlerExpand (parser, otherMarkup);

            // A store has no document type; entities beyond the predefined
            // ones could only come from one.
            XML_SetStartDoctypeDeclHandler (parser, doctype);
            XML_SetEntityDeclHandler (parser, entityDeclaration);
            XML_SetSkippedEntityHandler (parser, skippedEntity);
            XML_SetExternalEntityRefHandler (parser, externalEntity);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        }

        std::unique_ptr<juce::XmlElement> takeRoot()      { return refused ? nullptr : std::move (root); }

        /** The bytes of input up to the end of the last piece the handlers were given. */
        size_t bytesHandled() const                       { return handled; }

    private:
        // Every handler comes through here, noting how far the parser got.
        static TreeBuilder& of (void* userData)
        {
            auto& b = *static_cast<TreeBuilder*> (userData);
            const auto end = XML_GetCurrentByteIndex (b.parser) + XML_GetCurrentByteCount (b.parser);

            if (end > 0)
                b.handled = std::max (b.handled, (size_t) end);

            return b;
        }

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        // JUCE's parser makes one text element of the text between two tags
        // (comments and entities included) when it holds more than white
        // space, and one of every CDATA section.
        void flushText()
        {
            if (! open.empty() && ! text.empty())
            {
                const auto content = checkedText (text.data(), text.size());

                if (content.containsNonWhitespaceChars())
                    addText (content);
            }

            text.clear();
            textOverflowed = false;
        }

        // expat hands over UTF-8 it has checked; should it ever not, the
        // document is refused rather than made into text JUCE would walk
        // past its end.
        juce::String checkedText (const char* s, size_t length)
        {
            auto checked = utf8text::toString (s, length);

            if (! checked)
                refuse();

            return checked.value_or (juce::String());
        }

        void addChild (std::unique_ptr<juce::XmlElement> child)
        {
            open.back().children.push_back (std::move (child));
        }

        void addText (const juce::String& content)
        {
            if (countNode())
                addChild (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
        }

        // Every element and text element of the tree, counted as the parser meets it.
        bool countNode()
        {
            if (++nodes > limits.maxNodes)
                refuse();

            return ! refused;
        }

        static bool isWhiteSpace (const char* s, size_t length)
        {
            for (size_t i = 0; i < length; ++i)
                if (s[i] != ' ' && s[i] != '\n' && s[i] != '\r' && s[i] != '\t')
                    return ! utf8text::toString (s, length).value_or ("x").containsNonWhitespaceChars();

            return true;
        }

        // Text past its bound is refused unless all of it is white space,
        // which makes no text element; then it need not be kept at all.
        void overflowText (const XML_Char* s, size_t length)
        {
            if (inCdata || ! isWhiteSpace (text.data(), text.size()) || ! isWhiteSpace (s, length))
            {
                refuse();
                return;
            }

            text.clear();
            textOverflowed = true;
        }

        // Every name becomes an identifier in JUCE's one pool, which looks
        // through the names before it each time one is asked for; so each is
        // asked for once, and is bounded in length and number.
        const juce::Identifier* identifierFor (const XML_Char* name)
        {
            const auto length = std::strlen (name);

            if (length > maxNameBytes)
                return nullptr;

            nameBytes.assign (name, length);
            auto known = names.find (nameBytes);

            if (known != names.end())
                return &known->second;

            if (names.size() == maxNames)
                return nullptr;

            const auto text = utf8text::toString (name, length);

            if (! text)
                return nullptr;

            return &names.emplace (nameBytes, *text).first->second;
        }

        static void startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& b = of (userData);

            if (b.refused)
                return;

            // counted here, as the parser meets each element, so that no
            // element past a limit is ever made
            if ((int) b.open.size() >= b.limits.maxDepth)
            {
                b.refuse();
                return;
            }

            b.flushText();

            if (! b.countNode())
                return;

            if (b.open.size() == 1 && ++b.rootChildren > b.limits.maxRootChildren)
            {
                b.refuse();
                return;
            }

            const auto* tag = b.identifierFor (name);

            if (tag == nullptr)
            {
                b.refuse();
                return;
            }

            auto element = std::make_unique<juce::XmlElement> (*tag);
            size_t count = 0;

            for (auto** a = attributes; a[0] != nullptr; a += 2)
            {
                // each attribute set looks through those before it
                const auto* attribute = ++count > maxAttributes || ++b.attributes > maxAttributesInAll
                                     || std::strlen (a[1]) > b.limits.maxValueBytes ? nullptr : b.identifierFor (a[0]);

                if (attribute == nullptr)
                {
                    b.refuse();
                    return;
                }

                const auto value = utf8text::fromCString (a[1]);

                if (! value)
                {
                    b.refuse();
                    return;
                }

                element->setAttribute (*attribute, *value);
            }

            auto* raw = element.get();

            if (b.open.empty())
                b.root = std::move (element);
            else
                b.addChild (std::move (element));

            b.open.push_back ({ raw, {} });
        }

        static void endElement (void* userData, const XML_Char*)
        {
            auto& b = of (userData);

            if (b.refused)
                return;

            b.flushText();

            if (b.refused || b.open.empty())
                return;

            // Adding a child walks past those before it; putting each in
            // front of the others, last first, takes no such walk.
            auto& closing = b.open.back();

            for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                closing.element->insertChildElement (child->release(), 0);

            b.open.pop_back();
        }

        static void characters (void* userData, const XML_Char* s, int length)
        {
            auto& b = of (userData);

            if (b.refused)
                return;

            if (b.textOverflowed || b.text.size() + (size_t) length > b.limits.maxTextBytes)
                b.overflowText (s, (size_t) length);
            else
                b.text.append (s, (size_t) length);
        }

        static void startCdata (void* userData)
        {
            auto& b = of (userData);

            if (b.refused)
                return;

            b.flushText();
            b.inCdata = true;
        }

        static void endCdata (void* userData)
        {
            auto& b = of (userData);

            if (b.refused)
                return;

            if (! b.open.empty())
            {
                const auto content = b.checkedText (b.text.data(), b.text.size());

                if (! b.refused)
                    b.addText (content);
            }

            b.text.clear();
            b.inCdata = false;
        }

        static void doctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            of (userData).refuse();
        }

        static void entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                       const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            of (userData).refuse();
        }

        static void skippedEntity (void* userData, const XML_Char*, int)
        {
            of (userData).refuse();
        }

        static void otherMarkup (void* userData, const XML_Char*, int)
        {
            of (userData);
        }

        static int externalEntity (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            return XML_STATUS_ERROR;
        }

        struct OpenElement
        {
            juce::XmlElement* element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;    // given to it when it closes
        };

        XML_Parser parser;
        const Limits limits;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<OpenElement> open;          // from the root down to the element being read
        std::unordered_map<std::string, juce::Identifier> names;
        std::string nameBytes;                  // the name being looked up
        std::string text;                       // UTF-8 since the last tag
        size_t nodes = 0, rootChildren = 0, attributes = 0;
        size_t handled = 0;
        bool textOverflowed = false;            // text went past its bound, all of it white space
        bool inCdata = false;
        bool refused = false;
    };

    bool startsWith (const void* data, size_t size, std::initializer_list<unsigned char> bytes)
    {
        return size >= bytes.size() && std::memcmp (data, bytes.begin(), bytes.size()) == 0;
    }

    struct ParserDeleter
    {
        void operator() (XML_ParserStruct* p) const      { XML_ParserFree (p); }
    };
}

//==============================================================================
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits)
{
    // An empty file (which has no data to point at) is no document.
    if (data == nullptr || size == 0 || size > limits.maxBytes || size > (size_t) std::numeric_limits<int>::max())
        return {};

    // The encoding comes from the byte-order mark alone, as the stores of
    // old were read: a UTF-16 file an editor saved keeps its "UTF-8"
    // declaration. Without a mark it is UTF-8, in which no XML holds a zero
    // byte (expat would take one early on for unmarked UTF-16).
    const bool utf16 = startsWith (data, size, { 0xFF, 0xFE }) || startsWith (data, size, { 0xFE, 0xFF });

    if (! utf16 && std::memchr (data, 0, size) != nullptr)
        return {};

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate (utf16 ? "UTF-16" : "UTF-8"));

    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get(), limits);

    // Fed in pieces that reach maxMarkupBytes past the end of what the
    // handlers last saw: a piece of markup that long and still not whole is
    // refused before expat gathers the rest of it. (A piece of markup cut at
    // a piece's end is scanned again from its start with the next one, so
    // the pieces are no shorter than the bound allows.)
    const auto* bytes = static_cast<const char*> (data);

    for (size_t fed = 0; fed < size;)
    {
        const auto pending = fed - std::min (fed, builder.bytesHandled());

        if (pending >= maxMarkupBytes)
            return {};

        const auto piece = std::min (size - fed, maxMarkupBytes - pending);
        const bool isFinal = fed + piece == size;

        if (XML_Parse (parser.get(), bytes + fed, (int) piece, isFinal ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return {};

        fed += piece;
    }

    return builder.takeRoot();
}
}
