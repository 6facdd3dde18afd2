#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class Outboard;

//==============================================================================
/**
    The recall-store files: the XML document the program writes and reads, and
    the old comma-separated text store it still reads. Pure functions over
    models, texts and streams; the main component does the choosing, waiting
    and messages.
*/
namespace RecallStoreFile
{
    constexpr const char* rootTag      = "VeskRecallData";
    constexpr const char* snapshotTag  = "VeskSnapshot";
    constexpr const char* indexAttr    = "VeskSnapshotIndex";
    constexpr const char* textHeader   = "Vesk Recall Data";

    /** Far more than a store of 16 units can be (about 60 KB), XML or text. */
    constexpr size_t maxStoreBytes = 16 * 1024 * 1024;

    /** A store is four levels deep; the parser refuses anything deeper than this. */
    constexpr int maxNesting = 64;

    /** What a store may hold, far above what one of 16 units holds (305
        elements, 16 snapshots, names of 8 characters, small decimal numbers,
        no text) and far below what would keep the window from painting for
        a second: the elements and text elements of the whole document, the
        snapshots (children of the root; any store read this way writes back
        within maxElements), the UTF-8 bytes of one attribute value and of one
        text element. */
    constexpr size_t maxElements = 65536;
    constexpr size_t maxSnapshots = 2048;
    constexpr size_t maxValueBytes = 1024;
    constexpr size_t maxTextBytes = 1024;

    /** The same for the old text store: the lines after its header (blank
        ones included), the bytes of one line and the fields of one record
        (a record has at most 257 fields, each of at most 6 bytes). */
    constexpr int maxTextLines = 256;
    constexpr int maxTextLineBytes = 8192;
    constexpr int maxTextFields = 1024;

    /** The name of a store file as the title bar shows it: the path after its
        last separator (either slash), or the whole path when there is none. */
    juce::String fileNameOf (const juce::String& path);

    /** The path from its last "." on, when that "." lies in the file name;
        otherwise empty. */
    juce::String extensionOf (const juce::String& path);

    /** A save target whose name the load would not take as an XML store (its
        extension not exactly ".xml": none, ".XML", ".txt") gets ".xml" added. */
    juce::File withXmlExtension (const juce::File& chosen);

    /** "Vesk6460", "Vesk6440", "Vesk6430", "Vesk6420" or "Vesk3190" by the
        model's type; nullptr for anything else. */
    const char* elementTagFor (const Outboard& model);

    /** "6460 not responding to file save!" and its kin, by the model's type. */
    juce::String notRespondingText (const Outboard& model);

    /** One "VeskSnapshot" with the unit's index, its element and, for a 6440
        or 6460, the channel wrapper with the 16 channel elements. */
    std::unique_ptr<juce::XmlElement> makeSnapshot (int unitIndex, const Outboard& live);

    /** The document text exactly as it goes into the file. */
    juce::String toText (const juce::XmlElement& root);

    /** Writes the document next to the target and moves it over the target
        only once all of it is on the disk, so a failed write leaves the old
        file as it was; the result says why it failed. */
    juce::Result writeReplacing (const juce::XmlElement& root, const juce::File& target);

    /** The store's XML tree as the parser gives it, or nullptr when the
        bytes are refused: more than maxStoreBytes, elements nested more than
        maxNesting deep, a document type, an entity other than the five
        predefined ones and character references, or anything that is not
        well-formed XML. */
    std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t size);

    /** Reads an XML store from the file's bytes. Returns false when they are
        not a recall store at all (refused by parseXml, or another root);
        otherwise appends one model per snapshot that some unit type could
        read, in document order. */
    bool readXmlStore (const void* data, size_t size, std::vector<std::unique_ptr<Outboard>>& models);

    /** The same, from a text taken as UTF-8. */
    bool readXmlStore (const juce::String& text, std::vector<std::unique_ptr<Outboard>>& models);

    /** What reading an old text store gave. */
    struct TextStoreResult
    {
        bool headerOk = false;          // first line was "Vesk Recall Data"
        bool pastBounds = false;        // more lines, a longer line or more fields than a store may hold: no model was read
        bool lastRecordAccepted = false;
        juce::Array<int> refusedLines;  // 1-based line numbers no model read
    };

    /** Reads an old text store, offering each record line to the 6460, 6420,
        6440 and 6430 models in turn. Blank lines are not records. A store
        with more than maxTextLines lines after its header, a line longer
        than maxTextLineBytes or a record of more than maxTextFields fields
        is past the bounds, and no line of it goes to a model. */
    TextStoreResult readTextStore (juce::InputStream& in, std::vector<std::unique_ptr<Outboard>>& models);
}
