#pragma once

#include <juce_core/juce_core.h>

#include <memory>

//==============================================================================
/**
    Reads XML from outside the program (a recall store anyone may have made)
    with expat, into the juce::XmlElement tree the rest of the program uses.
    expat is the only reader of the text; what it refuses, or what a store
    never holds, gives no tree at all.
*/
namespace xmlreader
{
    /** What no store comes near (a store of all five unit types uses 148
        names, 53 attributes on its largest element) and what JUCE's tree
        takes in time that grows faster than the file: every new name goes
        into one shared pool, and each attribute set looks through those before it. */
    constexpr size_t maxNames = 1024;
    constexpr size_t maxAttributes = 256;

    /** The UTF-8 bytes of one element or attribute name (the longest a
        store holds is 20). Each distinct name is pooled once, but hashing and
        comparing it is paid at every use. */
    constexpr size_t maxNameBytes = 128;

    /** What expat may take in of one piece of markup (a start tag, a
        comment, a processing instruction, a reference) before any handler
        sees it: expat reads, stores and hashes a whole start tag before its
        handler can count what it holds. The largest start tag the other
        bounds allow, written plainly, is about 296 KB (maxAttributes names
        of maxNameBytes with values of 1,024 bytes). Text is handed over as
        it comes and is not held to this. */
    constexpr size_t maxMarkupBytes = 1024 * 1024;

    /** Attributes of the whole document (a store of 16 units holds well
        under 3,000): an element of maxAttributes costs maxAttributes² / 2 looks,
        so this bounds the looks of the whole tree to some 17 million. */
    constexpr size_t maxAttributesInAll = 131072;

    struct Limits
    {
        size_t maxBytes;        // larger input is not parsed at all
        int maxDepth;           // elements nested deeper are refused
        size_t maxNodes;        // elements and text elements in the whole tree
        size_t maxRootChildren; // elements directly below the document element
        size_t maxValueBytes;   // of one attribute value, in UTF-8
        size_t maxTextBytes;    // of one text element, in UTF-8
    };

    /** The document element with everything below it, or nullptr when the
        input is empty or refused: larger than the limit, nested deeper, with
        more nodes or more children of the root than the limits, an attribute
        value or a text element longer than they allow (white space that
        makes no text element is not counted), holding a document type
        declaration or an entity other than the five predefined ones and
        character references, more than maxNames different names, a name
        longer than maxNameBytes, an element with more than maxAttributes or
        more than maxAttributesInAll in all, a piece of markup longer than
        maxMarkupBytes, or anything expat reports as an error. Each limit is
        checked as the parser meets what it bounds, so a refused input costs
        no more than reading up to that point.

        The bytes are UTF-8, with or without a byte-order mark, or UTF-16 with
        one; an encoding the declaration names is not looked at. Text between
        elements becomes text elements as JUCE's own parser makes them: only
        where it holds more than white space, a CDATA section always. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits);
}
