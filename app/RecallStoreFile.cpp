#include "RecallStoreFile.h"

#include "app/UnitTypeTable.h"
#include "app/XmlReader.h"
#include "units/SafeFile.h"
#include "units/Utf8Text.h"

#include <algorithm>

namespace RecallStoreFile
{
namespace
{
    int lastSeparator (const juce::String& path)
    {
        return juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    }

    // An old text store may hold bytes that are not UTF-8 (written in a
    // Windows code page, or damaged), and JUCE walks a string's UTF-8
    // without checking, past the end of the line; so such a line is taken as
    // Latin-1, which keeps every ASCII field exactly as it was.
    juce::String asValidText (const std::string& line)
    {
        // strict UTF-8: a looser check would let a code-page line through
        // as something it never said, an overlong NUL among them
        if (auto text = utf8text::toString (line))
            return *text;

        const auto* bytes = reinterpret_cast<const unsigned char*> (line.c_str());
        std::string utf8;

        for (auto* p = bytes; *p != 0; ++p)
        {
            if (*p < 0x80)
            {
                utf8 += (char) *p;
            }
            else
            {
                utf8 += (char) (0xc0 | (*p >> 6));
                utf8 += (char) (0x80 | (*p & 0x3f));
            }
        }

        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    // One line of a text store: it ends at a line feed, a carriage return,
    // both, a zero byte or the end of the stream. False, with the stream
    // left mid-line, once the line is longer than maxBytes: nothing past the
    // bound is read or kept.
    bool readLine (juce::InputStream& in, std::string& line, int maxBytes)
    {
        line.clear();

        for (;;)
        {
            const auto c = in.readByte();

            if (c == 0 || c == '\n')
                return true;

            if (c == '\r')
            {
                const auto afterReturn = in.getPosition();

                if (in.readByte() != '\n')
                    in.setPosition (afterReturn);

                return true;
            }

            if ((int) line.size() == maxBytes)
                return false;

            line += c;
        }
    }

    // The unit types in the order the given store form tries them: the
    // first whose model reads the snapshot or the record wins.
    std::vector<const UnitTypeInfo*> typesInOrder (int UnitTypeInfo::* order)
    {
        std::vector<const UnitTypeInfo*> types;

        for (auto* t : UnitTypeInfo::all())
            if (t->*order >= 0)
                types.push_back (t);

        std::sort (types.begin(), types.end(), [order] (auto* a, auto* b) { return a->*order < b->*order; });
        return types;
    }

    const std::vector<const UnitTypeInfo*>& snapshotTypes()
    {
        static const auto types = typesInOrder (&UnitTypeInfo::snapshotOrder);
        return types;
    }

    const std::vector<const UnitTypeInfo*>& textRecordTypes()
    {
        static const auto types = typesInOrder (&UnitTypeInfo::textRecordOrder);
        return types;
    }

    bool hasChildTagged (const juce::XmlElement& snapshot, const char* tag)
    {
        for (auto* child : snapshot.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return true;

        return false;
    }

    std::unique_ptr<Outboard> readSnapshot (const juce::XmlElement& snapshot)
    {
        for (auto* type : snapshotTypes())
        {
            if (! hasChildTagged (snapshot, type->storeTag()))
                continue;

            auto model = type->makeModel();

            if (model->loadFromXml (snapshot))
                return model;
        }

        return {};
    }

    std::unique_ptr<Outboard> readRecord (const juce::String& line)
    {
        for (auto* type : textRecordTypes())
            if (auto model = type->makeModel(); model->parseTextLine (line))
                return model;

        return {};
    }
}

//==============================================================================
juce::String fileNameOf (const juce::String& path)
{
    return path.substring (lastSeparator (path) + 1);
}

juce::String extensionOf (const juce::String& path)
{
    const auto dot = path.lastIndexOfChar ('.');
    return dot > lastSeparator (path) ? path.substring (dot) : juce::String();
}

juce::File withXmlExtension (const juce::File& chosen)
{
    return extensionOf (chosen.getFileName()) == ".xml" ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".xml");
}

const char* elementTagFor (const Outboard& model)
{
    const auto* type = UnitTypeInfo::find (model.productId);
    return type != nullptr ? type->storeTag() : nullptr;
}

juce::String notRespondingText (const Outboard& model)
{
    const auto* type = UnitTypeInfo::find (model.productId);
    return juce::String (type != nullptr ? type->number() : "") + " not responding to file save!";
}

std::unique_ptr<juce::XmlElement> makeSnapshot (int unitIndex, const Outboard& live)
{
    auto snapshot = std::make_unique<juce::XmlElement> (snapshotTag);
    snapshot->setAttribute (indexAttr, unitIndex);

    const auto* type = UnitTypeInfo::find (live.productId);

    if (type == nullptr)
        return snapshot;

    live.saveToXml (*snapshot->createNewChildElement (type->storeTag()));

    if (type->addChannelElements != nullptr)
        type->addChannelElements (live, *snapshot->createNewChildElement (type->channelWrapperTag));

    return snapshot;
}

juce::String toText (const juce::XmlElement& root)
{
    return root.toString (juce::XmlElement::TextFormat());
}

juce::Result writeReplacing (const juce::XmlElement& root, const juce::File& target)
{
    if (target.isDirectory())
        return juce::Result::fail (utf8text::escaped (target.getFullPathName()).quoted() + " is a folder");

    const auto text = toText (root);
    return safefile::writeWhole (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t size)
{
    return xmlreader::parse (data, size, { maxStoreBytes, maxNesting, maxElements, maxSnapshots, maxValueBytes, maxTextBytes });
}

bool readXmlStore (const void* data, size_t size, std::vector<std::unique_ptr<Outboard>>& models)
{
    auto root = parseXml (data, size);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return false;

    for (auto* snapshot : root->getChildIterator())
        if (auto model = readSnapshot (*snapshot))
            models.push_back (std::move (model));

    return true;
}

bool readXmlStore (const juce::String& text, std::vector<std::unique_ptr<Outboard>>& models)
{
    return readXmlStore (text.toRawUTF8(), text.getNumBytesAsUTF8(), models);
}

TextStoreResult readTextStore (juce::InputStream& in, std::vector<std::unique_ptr<Outboard>>& models)
{
    TextStoreResult result;
    std::string bytes;

    if (in.isExhausted() || ! readLine (in, bytes, maxTextLineBytes) || asValidText (bytes) != textHeader)
        return result;

    result.headerOk = true;

    // Every line is looked at before any model sees one, so a store past a
    // bound is refused whole, having cost little more than its reading.
    std::vector<juce::String> lines;

    while (! in.isExhausted())
    {
        if ((int) lines.size() == maxTextLines || ! readLine (in, bytes, maxTextLineBytes)
             || std::count (bytes.begin(), bytes.end(), ',') > maxTextFields)
        {
            result.pastBounds = true;
            return result;
        }

        lines.push_back (asValidText (bytes));
    }

    for (int lineNumber = 2; lineNumber < (int) lines.size() + 2; ++lineNumber)
    {
        const auto& line = lines[(size_t) lineNumber - 2];

        // A blank line (often one left at the end by an editor) is no record.
        if (line.trim().isEmpty())
            continue;

        if (auto model = readRecord (line))
        {
            models.push_back (std::move (model));
            result.lastRecordAccepted = true;
        }
        else
        {
            result.refusedLines.add (lineNumber);
            result.lastRecordAccepted = false;
        }
    }

    return result;
}
}
