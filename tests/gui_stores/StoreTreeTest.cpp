// The store reader gives the tree JUCE's own parser gave before it, element
// by element: for every store the program writes, in each encoding and line
// end a store may reach us in, and for the stores kept with the tests.
#include "app/RecallStoreFile.h"
#include "app/XmlReader.h"
#include "StoreFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace storetest;

namespace
{
    /** Where two trees first differ ("" when they don't), as a path of tags. */
    std::string firstDifference (const juce::XmlElement& a, const juce::XmlElement& b, const std::string& path = {})
    {
        const auto here = path + "/" + (a.isTextElement() ? std::string ("#text") : a.getTagName().toStdString());

        if (a.getTagName() != b.getTagName() || a.isTextElement() != b.isTextElement())
            return here + ": tag " + a.getTagName().toStdString() + " against " + b.getTagName().toStdString();

        if (a.isTextElement() && a.getText() != b.getText())
            return here + ": text \"" + a.getText().toStdString() + "\" against \"" + b.getText().toStdString() + "\"";

        if (a.getNumAttributes() != b.getNumAttributes())
            return here + ": " + std::to_string (a.getNumAttributes()) + " attributes against " + std::to_string (b.getNumAttributes());

        for (int i = 0; i < a.getNumAttributes(); ++i)
            if (a.getAttributeName (i) != b.getAttributeName (i) || a.getAttributeValue (i) != b.getAttributeValue (i))
                return here + ": attribute " + a.getAttributeName (i).toStdString() + "=\"" + a.getAttributeValue (i).toStdString()
                         + "\" against " + b.getAttributeName (i).toStdString() + "=\"" + b.getAttributeValue (i).toStdString() + "\"";

        if (a.getNumChildElements() != b.getNumChildElements())
            return here + ": " + std::to_string (a.getNumChildElements()) + " children against " + std::to_string (b.getNumChildElements());

        for (int i = 0; i < a.getNumChildElements(); ++i)
            if (auto d = firstDifference (*a.getChildElement (i), *b.getChildElement (i), here); ! d.empty())
                return d;

        return {};
    }

    /** The tree JUCE's parser makes of a file's bytes, as stores were read before. */
    std::unique_ptr<juce::XmlElement> juceTree (const std::string& bytes)
    {
        return juce::XmlDocument::parse (juce::String::createStringFromData (bytes.data(), (int) bytes.size()));
    }

    std::unique_ptr<juce::XmlElement> storeTree (const std::string& bytes)
    {
        return RecallStoreFile::parseXml (bytes.data(), bytes.size());
    }

    std::string utf16 (const juce::String& text, bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";

        for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
        {
            const auto unit = (juce::uint16) *p.getAddress();
            const char hi = (char) (unit >> 8), lo = (char) (unit & 0xFF);
            bytes += bigEndian ? hi : lo;
            bytes += bigEndian ? lo : hi;
        }

        return bytes;
    }

    juce::String savedXml (const Outboard& model)
    {
        juce::XmlElement e ("M");
        model.saveToXml (e);
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

TEST (StoreTree, EveryStoreTheProgramWritesReadsBackToTheSameTreeInEveryEncoding)
{
    // one unit of each type, each named with what must be escaped or is not
    // ASCII (a 6440 keeps no name in its element)
    const std::pair<int, const char*> units[] =
    {
        { t6460, "A&B<C>" },
        { t6440, "" },
        { t6420, "\"Q\" 'A'" },
        { t6430, "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5" },
        { t3190, "&amp;" },
    };

    juce::XmlElement root (RecallStoreFile::rootTag);
    std::vector<std::unique_ptr<Outboard>> written;

    for (auto& [type, name] : units)
    {
        auto model = makeModel (type);
        model->setModelText (labelOf (type));
        model->unitName = name;
        model->role = 1;
        root.addChildElement (RecallStoreFile::makeSnapshot ((int) written.size(), *model).release());
        written.push_back (std::move (model));
    }

    const auto text = RecallStoreFile::toText (root);
    const std::string asWritten (text.toRawUTF8());

    // what the writer does that a reader must take: CR LF, and attributes
    // carried on to a new line past 60 columns
    const auto lines = juce::StringArray::fromTokens (text, "\n", "");
    ASSERT_TRUE (std::all_of (lines.begin(), lines.end() - 1, [] (const juce::String& l) { return l.endsWithChar ('\r'); }));
    ASSERT_TRUE (std::any_of (lines.begin(), lines.end(), [] (const juce::String& l)
                              { return l.trim().isNotEmpty() && ! l.trim().startsWithChar ('<'); }));

    struct Variant { const char* what; std::string bytes; };

    std::vector<Variant> variants =
    {
        { "UTF-8 as written",           asWritten },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + asWritten },
        { "LF line ends",               text.replace ("\r\n", "\n").toStdString() },
        { "UTF-16 little-endian",       utf16 (text, false) },
        { "UTF-16 big-endian",          utf16 (text, true) },
    };

    // The reader hands expat the bytes in pieces, the first as long as a
    // piece of markup may be (xmlreader::maxMarkupBytes): a comment after the
    // declaration moves the first piece's end into a character, a reference
    // and a tag, in the store as written and with its names' characters
    // written out in UTF-8.
    const auto literal = text.replace ("&#252;", "\xc3\xbc").replace ("&#223;", "\xc3\x9f")
                             .replace ("&#26085;", "\xe6\x97\xa5").toStdString();
    const auto afterDeclaration = asWritten.find ("\r\n") + 2;

    struct Split { const char* what; const std::string& store; std::string at; };

    const Split splits[] =
    {
        { "a piece ending in a character reference", asWritten, "26085;" },
        { "a piece ending in an entity reference", asWritten, "mp;amp;" },
        { "a piece ending in a tag name", asWritten, "6430" },
        { "a piece ending after a character's first byte", literal, "\x97\xa5" },
        { "a piece ending after a character's second byte", literal, "\xa5" },
        { "a piece ending in a two-byte character", literal, "\xbc" },
    };

    for (auto& split : splits)
    {
        const auto at = split.store.find (split.at);
        ASSERT_NE (at, std::string::npos) << split.what;
        const auto comment = "<!--" + std::string (xmlreader::maxMarkupBytes - at - 7, 'c') + "-->";
        variants.push_back ({ split.what, split.store.substr (0, afterDeclaration) + comment + split.store.substr (afterDeclaration) });
    }

    for (auto& v : variants)
    {
        const auto before = juceTree (v.bytes);
        const auto now = storeTree (v.bytes);
        ASSERT_NE (before, nullptr) << v.what;
        ASSERT_NE (now, nullptr) << v.what;
        EXPECT_EQ (firstDifference (*before, *now), "") << v.what;

        std::vector<std::unique_ptr<Outboard>> models;
        ASSERT_TRUE (RecallStoreFile::readXmlStore (v.bytes.data(), v.bytes.size(), models)) << v.what;
        ASSERT_EQ (models.size(), written.size()) << v.what;

        for (size_t i = 0; i < models.size(); ++i)
        {
            EXPECT_EQ (savedXml (*models[i]), savedXml (*written[i])) << v.what << ", unit " << i;
            EXPECT_EQ (models[i]->unitName, written[i]->unitName) << v.what << ", unit " << i;
        }
    }

    // without its byte-order mark UTF-16 is not read as anything
    const auto unmarked = utf16 (text, false).substr (2);
    std::vector<std::unique_ptr<Outboard>> models;
    EXPECT_EQ (storeTree (unmarked), nullptr);
    EXPECT_FALSE (RecallStoreFile::readXmlStore (unmarked.data(), unmarked.size(), models));
}

TEST (StoreTree, TheStoresKeptWithTheTestsGiveTheTreesJucesParserGave)
{
    const auto source = juce::File (VESK_SOURCE_DIR);
    const juce::File files[] =
    {
        source.getChildFile ("tests/gui_stores/SavedRack.xml"),
        source.getChildFile ("tests/fuzz/corpus/xml_store/rack.xml"),
        source.getChildFile ("tests/fuzz/corpus/xml_store/entities.xml"),
        source.getChildFile ("tests/fuzz/corpus/xml_store/empty.xml"),
        source.getChildFile ("tests/fuzz/corpus/xml_store/nested_at_limit.xml"),
    };

    for (auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        const std::string bytes (static_cast<const char*> (data.getData()), data.getSize());

        const auto before = juceTree (bytes);
        const auto now = storeTree (bytes);
        ASSERT_NE (before, nullptr) << file.getFileName();
        ASSERT_NE (now, nullptr) << file.getFileName();
        EXPECT_EQ (firstDifference (*before, *now), "") << file.getFileName();
    }
}

// Text between elements becomes text elements where JUCE's parser made them:
// not of white space, always of a CDATA section, with comments and
// references inside the text taken as its parts.
TEST (StoreTree, TextBetweenElementsIsKeptAsJucesParserKeptIt)
{
    const std::string texts[] =
    {
        "<VeskRecallData>\r\n  <VeskSnapshot>  \r\n  </VeskSnapshot>\r\n</VeskRecallData>",
        "<VeskRecallData> a <!-- c --> b &amp; &#65; <VeskSnapshot/> tail </VeskRecallData>",
        "<VeskRecallData>x<![CDATA[ <not an element> ]]>y<![CDATA[]]><VeskSnapshot/></VeskRecallData>",
        "<VeskRecallData>line\r\nnext\rlast</VeskRecallData>",
    };

    for (auto& t : texts)
    {
        const auto before = juceTree (t);
        const auto now = storeTree (t);
        ASSERT_NE (before, nullptr) << t;
        ASSERT_NE (now, nullptr) << t;
        EXPECT_EQ (firstDifference (*before, *now), "") << t;
    }
}

// Each distinct name is pooled once, found again by all of its bytes: names
// alike for a long way stay two names, however far into them they first differ.
TEST (StoreTree, NamesAlikeForALongWayStayApart)
{
    const auto alike = [] (size_t prefix, char last) { return std::string (prefix, 'p') + last; };
    const auto inUnit = [] (const std::string& element)
    {
        return "<VeskRecallData><VeskSnapshot>" + element + "<Vesk6420 Model=\"6420\" Name=\"Vox\"/></VeskSnapshot></VeskRecallData>";
    };

    struct Case
    {
        const char* what;
        std::string store;
        std::vector<std::string> names;     // each read back as a name of its own
    };

    const Case cases[] =
    {
        { "two element names sharing their first 100 bytes",
          inUnit ("<" + alike (100, 'a') + "/><" + alike (100, 'b') + "/>"), { alike (100, 'a'), alike (100, 'b') } },
        { "two attribute names sharing their first 100 bytes",
          inUnit ("<e " + alike (100, 'a') + "=\"1\" " + alike (100, 'b') + "=\"2\"/>"), { alike (100, 'a'), alike (100, 'b') } },
        { "element and attribute names sharing their first 100 bytes, each used twice",
          inUnit ("<" + alike (100, 'a') + " " + alike (100, 'c') + "=\"1\" " + alike (100, 'd') + "=\"2\"/>"
                  + "<" + alike (100, 'b') + " " + alike (100, 'd') + "=\"3\" " + alike (100, 'c') + "=\"4\"/>"),
          { alike (100, 'a'), alike (100, 'b'), alike (100, 'c'), alike (100, 'd') } },
        { "two names of the longest a store may use, differing in their last byte",
          inUnit ("<" + alike (xmlreader::maxNameBytes - 1, 'a') + " " + alike (xmlreader::maxNameBytes - 1, 'a') + "=\"1\" "
                  + alike (xmlreader::maxNameBytes - 1, 'b') + "=\"2\"/><" + alike (xmlreader::maxNameBytes - 1, 'b') + "/>"),
          { alike (xmlreader::maxNameBytes - 1, 'a'), alike (xmlreader::maxNameBytes - 1, 'b') } },
        { "a name and one a byte longer",
          inUnit ("<" + alike (100, 'a') + " " + alike (100, 'a') + "=\"1\" " + alike (100, 'a') + "a=\"2\"/><"
                  + alike (100, 'a') + "a/>"),
          { alike (100, 'a'), alike (100, 'a') + "a" } },
    };

    for (auto& c : cases)
    {
        const auto before = juceTree (c.store);
        const auto now = storeTree (c.store);
        ASSERT_NE (before, nullptr) << c.what;
        ASSERT_NE (now, nullptr) << c.what;
        EXPECT_EQ (firstDifference (*before, *now), "") << c.what;

        // every name of the tree, tags and attributes
        std::set<std::string> names;
        std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& e)
        {
            names.insert (e.getTagName().toStdString());

            for (int i = 0; i < e.getNumAttributes(); ++i)
                names.insert (e.getAttributeName (i).toStdString());

            for (auto* child : e.getChildIterator())
                collect (*child);
        };

        collect (*now);

        for (auto& name : c.names)
            EXPECT_EQ (names.count (name), 1u) << c.what << ": " << name.size() << " bytes ending in " << name.back();

        // and the unit beside them is read as ever
        std::vector<std::unique_ptr<Outboard>> models;
        ASSERT_TRUE (RecallStoreFile::readXmlStore (c.store.data(), c.store.size(), models)) << c.what;
        ASSERT_EQ (models.size(), 1u) << c.what;
        EXPECT_EQ (models[0]->unitName, "Vox") << c.what;
    }
}
