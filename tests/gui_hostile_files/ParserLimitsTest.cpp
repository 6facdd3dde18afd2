// Stores no recall store can be: nested past any store's depth, larger than
// any store, holding more elements, snapshots, longer values, text or text
// lines than any store, a reference cut short or to no character, a document
// type or its entities, or shaped to get past a checker in front of a lenient
// parser. The reader refuses each as a whole; stores within the limits still read.
#include "app/RecallStoreFile.h"
#include "app/XmlReader.h"
#include "units/SafeFile.h"
#include "units/Outboard.h"
#include "HostileStores.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::string nested (int depth, const std::string& inner = {})
    {
        std::string open, close;

        for (int i = 0; i < depth; ++i)
        {
            open += "<V>";
            close += "</V>";
        }

        return open + inner + close;
    }

    // a store whose one snapshot holds `extra` levels of nesting before its unit
    std::string storeWithUnitAt (int extra)
    {
        return "<VeskRecallData><VeskSnapshot>" + nested (extra) + "<Vesk6420 Name=\"Deep\"/></VeskSnapshot></VeskRecallData>";
    }

    // an element with `count` attributes, named from `first` on
    std::string withAttributes (int count, int first = 0)
    {
        std::string e = "<a";

        for (int i = first; i < first + count; ++i)
            e += " n" + std::to_string (i) + "=\"\"";

        return e + "/>";
    }

    std::string storeOf (const std::string& inner)
    {
        return "<VeskRecallData>" + inner + "<VeskSnapshot><Vesk6420 Name=\"U\"/></VeskSnapshot></VeskRecallData>";
    }

    // a store of this many different names, spread over elements of 200 attributes
    std::string storeWithNames (int total)
    {
        std::string inner;
        int n = 5;   // the four tags and "Name"

        for (; n + 200 <= total; n += 200)
            inner += withAttributes (200, n);

        return storeOf (inner + withAttributes (total - n, n));
    }

    const std::string oneUnit = "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"NAME\"/></VeskSnapshot></VeskRecallData>";

    std::string withName (const std::string& name)
    {
        auto s = oneUnit;
        return s.replace (s.find ("NAME"), 4, name);
    }

    struct TempFolder
    {
        TempFolder()   { folder.createDirectory(); }
        ~TempFolder()  { folder.deleteRecursively(); }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("vesk-hostile", "") };
    };
}

TEST (HostileStoreFiles, RefusedByTheParser)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool isStore;
        const char* name;     // of the one unit read, when it is a store
    };

    const Case cases[] =
    {
        { "100,000 nested elements",              nested (100000),                               false, nullptr },
        { "one level past the limit in a store",  storeWithUnitAt (RecallStoreFile::maxNesting - 1), false, nullptr },
        { "the deepest level allowed",            storeWithUnitAt (RecallStoreFile::maxNesting - 2), true, "Deep" },
        { "closed elements do not add up",        "<VeskRecallData>" + std::string (200000, ' ') + [] { std::string s; for (int i = 0; i < 1000; ++i) s += "<a><b/></a>"; return s; }()
                                                      + "</VeskRecallData>", true, nullptr },
        { "hex reference cut off after one element",   "<V>&#x",                      false, nullptr },
        { "hex reference cut off after the root",      "<VeskRecallData>&#x",         false, nullptr },
        { "decimal reference cut off",                 "<VeskRecallData>&#12",        false, nullptr },
        { "reference without a number",                withName ("&#;"),              false, nullptr },
        { "hex reference with leading zeros",          withName ("&#x000000041;"),    true,  "A" },
        { "reference to no character",                 withName ("&#x110000;"),       false, nullptr },
        { "reference to a surrogate",                  withName ("&#xD800;"),         false, nullptr },
        { "reference cut off in an attribute",         "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"&#x", false, nullptr },
        { "named entity of a document type",
          "<!DOCTYPE d [<!ENTITY e \"<VeskSnapshot><Vesk6420/></VeskSnapshot>\">]><VeskRecallData>&e;</VeskRecallData>", false, nullptr },
        { "bare ampersand",                            withName ("A&B"),              false, nullptr },
        { "named entity nothing declares",             withName ("&foo;"),            false, nullptr },
        { "predefined names and whole references",     withName ("&lt;&amp;&gt;&quot;&apos;&#65;&#x42;"), true, "<&>\"'AB" },
        { "predefined name in capitals",               withName ("&AMP;"),            false, nullptr },
        { "ampersands in a comment and a CDATA section",
          "<VeskRecallData><!-- &#x --><VeskSnapshot><![CDATA[&]]><Vesk6420 Name=\"C\"/></VeskSnapshot></VeskRecallData>", true, "C" },
        { "comment that never ends hides nothing",     "<VeskRecallData><!-- <V>&#x", false, nullptr },
        // the tree is made in time that grows with the file, no faster
        { "as many attributes as an element may have", storeOf (withAttributes ((int) xmlreader::maxAttributes)), true, "U" },
        { "one attribute more",                        storeOf (withAttributes ((int) xmlreader::maxAttributes + 1)), false, nullptr },
        { "as many names as a store may use",          storeWithNames ((int) xmlreader::maxNames),     true,  "U" },
        { "one name more",                             storeWithNames ((int) xmlreader::maxNames + 1), false, nullptr },
        { "many elements of the same names",           storeOf (hostilestores::repeated (withAttributes (50), 2000)), true, "U" },
        // the unit's one attribute and elements of the most attributes
        { "as many attributes in all as a store may have",
          storeOf (hostilestores::repeated (withAttributes ((int) xmlreader::maxAttributes), (int) (xmlreader::maxAttributesInAll / xmlreader::maxAttributes) - 1)
                   + withAttributes ((int) xmlreader::maxAttributes - 1)), true, "U" },
        { "one attribute more in all",
          storeOf (hostilestores::repeated (withAttributes ((int) xmlreader::maxAttributes), (int) (xmlreader::maxAttributesInAll / xmlreader::maxAttributes))), false, nullptr },
        // a text element is a node of the tree like any element
        { "text element as the last node allowed",
          hostilestores::oneUnitXml ("x" + hostilestores::repeated ("<a/>", (int) RecallStoreFile::maxElements - 4)), true, "Vox" },
        { "text element one node past the bound",
          hostilestores::oneUnitXml ("x" + hostilestores::repeated ("<a/>", (int) RecallStoreFile::maxElements - 3)), false, nullptr },
        // the bounds count UTF-8 bytes; white space that makes no text element is not held to one
        { "name of two-byte letters at the bound",
          withName (hostilestores::repeated ("\xc3\xa9", (int) RecallStoreFile::maxValueBytes / 2)), true, nullptr },
        { "name of two-byte letters past the bound",
          withName (hostilestores::repeated ("\xc3\xa9", (int) RecallStoreFile::maxValueBytes / 2) + "e"), false, nullptr },
        { "white space past the text bound",
          hostilestores::oneUnitXml (std::string (RecallStoreFile::maxTextBytes * 4, ' ')), true, "Vox" },
        { "text after white space past the bound",
          hostilestores::oneUnitXml (std::string (RecallStoreFile::maxTextBytes * 4, ' ') + "x"), false, nullptr },
        { "text before white space past the bound",
          hostilestores::oneUnitXml ("x" + std::string (RecallStoreFile::maxTextBytes * 4, ' ')), false, nullptr },
        { "CDATA section at the text bound",
          hostilestores::oneUnitXml ("<![CDATA[" + std::string (RecallStoreFile::maxTextBytes, ' ') + "]]>"), true, "Vox" },
        { "CDATA section of white space past the bound",
          hostilestores::oneUnitXml ("<![CDATA[" + std::string (RecallStoreFile::maxTextBytes + 1, ' ') + "]]>"), false, nullptr },
    };

    for (auto& c : cases)
    {
        std::vector<std::unique_ptr<Outboard>> models;

        EXPECT_EQ (RecallStoreFile::parseXml (c.text.data(), c.text.size()) != nullptr, c.isStore) << c.what;
        EXPECT_EQ (RecallStoreFile::readXmlStore (c.text.data(), c.text.size(), models), c.isStore) << c.what;

        if (c.name != nullptr)
        {
            ASSERT_EQ (models.size(), 1u) << c.what;
            EXPECT_EQ (models[0]->unitName, c.name) << c.what;
        }
    }

    // one byte past the bound, though the store itself is whole
    const auto oversized = oneUnit + std::string (RecallStoreFile::maxStoreBytes + 1 - oneUnit.size(), ' ');
    std::vector<std::unique_ptr<Outboard>> models;
    EXPECT_FALSE (RecallStoreFile::readXmlStore (oversized.data(), oversized.size(), models));
    EXPECT_TRUE (RecallStoreFile::readXmlStore (oversized.data(), oversized.size() - 1, models));
}

// Each bound of what a store may hold: a store at it reads as any store, one
// past it is refused whole, having given no model.
TEST (HostileStoreFiles, EachBoundHoldsAtItsValueAndRefusesOnePast)
{
    for (auto& bound : hostilestores::bounds())
    {
        const bool isText = juce::String (bound.fileName).endsWith (".txt");

        for (const bool past : { false, true })
        {
            const auto& text = past ? bound.pastBound : bound.atBound;
            const auto what = std::string (bound.what) + (past ? ", one past the bound" : ", at the bound");
            std::vector<std::unique_ptr<Outboard>> models;

            if (isText)
            {
                juce::MemoryInputStream in (text.data(), text.size(), false);
                const auto result = RecallStoreFile::readTextStore (in, models);
                EXPECT_TRUE (result.headerOk) << what;
                EXPECT_EQ (result.pastBounds, past) << what;
                EXPECT_EQ (result.lastRecordAccepted, ! past) << what;
                EXPECT_TRUE (result.refusedLines.isEmpty()) << what;
            }
            else
            {
                EXPECT_EQ (RecallStoreFile::readXmlStore (text.data(), text.size(), models), ! past) << what;
            }

            EXPECT_EQ (models.size(), past ? 0u : 1u) << what;

            if (! past && models.size() == 1)
            {
                EXPECT_EQ (models[0]->unitName, bound.name) << what;
            }
        }
    }
}

// An empty file is no store; it has no bytes to point at.
TEST (HostileStoreFiles, AnEmptyStoreIsRefused)
{
    std::vector<std::unique_ptr<Outboard>> models;
    EXPECT_EQ (RecallStoreFile::parseXml (nullptr, 0), nullptr);
    EXPECT_FALSE (RecallStoreFile::readXmlStore (nullptr, 0, models));
    EXPECT_FALSE (RecallStoreFile::readXmlStore (juce::String(), models));
    EXPECT_TRUE (models.empty());
}

// Shapes that got past the checker the parser once stood behind; run under
// AddressSanitizer as well, each must end in a refusal, not a crash.
TEST (HostileStoreFiles, ShapesMadeToPassACheckerAreRefused)
{
    for (auto& shape : hostilestores::shapes())
    {
        std::vector<std::unique_ptr<Outboard>> models;
        EXPECT_EQ (RecallStoreFile::parseXml (shape.text.data(), shape.text.size()), nullptr) << shape.what;
        EXPECT_FALSE (RecallStoreFile::readXmlStore (shape.text.data(), shape.text.size(), models)) << shape.what;
        EXPECT_TRUE (models.empty()) << shape.what;
    }
}

TEST (HostileStoreFiles, OnlyRegularFilesOfAStoresSizeAreRead)
{
    TempFolder temp;
    const size_t limit = 1000;

    const auto small = temp.folder.getChildFile ("small.xml");
    small.replaceWithText (juce::String::repeatedString ("x", (int) limit));

    const auto large = temp.folder.getChildFile ("large.txt");
    large.replaceWithText (juce::String::repeatedString ("x", (int) limit + 1));

    const auto fifo = temp.folder.getChildFile ("fifo.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // every open the reader makes is recorded; an open of the FIFO would
    // wait for a writer that never comes
    static juce::StringArray opened;
    static decltype (safefile::Calls::open) systemOpen;
    opened.clear();
    safefile::ScopedCalls restore;
    systemOpen = restore.saved.open;
    safefile::calls().open = [] (const char* path, int flags, mode_t mode)
    {
        opened.add (path);
        return systemOpen (path, flags, mode);
    };

    struct Case
    {
        const char* what;
        juce::File file;
        safefile::ReadResult::Outcome outcome;
        const char* reason;
    };

    const Case cases[] =
    {
        { "at the limit",      small,                                    safefile::ReadResult::ok,         "" },
        { "over the limit",    large,                                    safefile::ReadResult::tooLarge,   "" },
        { "a FIFO",            fifo,                                     safefile::ReadResult::unreadable, "not a regular file" },
        { "a folder",          temp.folder,                              safefile::ReadResult::unreadable, "not a regular file" },
        { "no such file",      temp.folder.getChildFile ("gone.xml"),    safefile::ReadResult::unreadable, "No such file or directory" },
    };

    for (auto& c : cases)
    {
        const auto result = safefile::readRegularFile (c.file, limit);
        EXPECT_EQ (result.outcome, c.outcome) << c.what;
        EXPECT_EQ (result.reason, c.reason) << c.what;
        EXPECT_EQ (result.data.getSize(), c.outcome == safefile::ReadResult::ok ? limit : 0) << c.what;
    }

    EXPECT_FALSE (opened.contains (fifo.getFullPathName()));
    EXPECT_FALSE (opened.contains (temp.folder.getFullPathName()));

    // A file the system will not let us read says so (the tests may run as
    // root, who reads anything, so the refusal is made below the reader).
    safefile::calls().open = [] (const char*, int, mode_t) { errno = EACCES; return -1; };
    const auto refused = safefile::readRegularFile (small, limit);
    EXPECT_EQ (refused.outcome, safefile::ReadResult::unreadable);
    EXPECT_EQ (refused.reason, "Permission denied");

    safefile::calls().open = restore.saved.open;
    safefile::calls().read = [] (int, void*, size_t) -> ssize_t { errno = EIO; return -1; };
    EXPECT_EQ (safefile::readRegularFile (small, limit).reason, "Input/output error");
    safefile::calls().read = restore.saved.read;

    // Only a path that is not there, or is a folder, is known not to be a
    // file; one we may not even look at is for the reader to explain.
    EXPECT_TRUE (safefile::mayBeAFile (small));
    EXPECT_TRUE (safefile::mayBeAFile (fifo));
    EXPECT_FALSE (safefile::mayBeAFile (temp.folder));
    EXPECT_FALSE (safefile::mayBeAFile (temp.folder.getChildFile ("gone.xml")));
    EXPECT_FALSE (safefile::mayBeAFile (small.getChildFile ("below-a-file.xml")));

    safefile::calls().stat = [] (const char*, struct stat*) { errno = EACCES; return -1; };
    EXPECT_TRUE (safefile::mayBeAFile (small));
    EXPECT_EQ (safefile::readRegularFile (small, limit).reason, "Permission denied");
    safefile::calls().stat = restore.saved.stat;

    // A file that grew after it was looked at is judged by what was opened,
    // before any of it is read.
    static int reads;
    reads = 0;
    safefile::calls().stat = [] (const char* path, struct stat* info)
    {
        const int r = ::stat (path, info);
        info->st_size = 1;
        return r;
    };
    safefile::calls().read = [] (int fd, void* data, size_t size) { ++reads; return ::read (fd, data, size); };
    EXPECT_EQ (safefile::readRegularFile (large, limit).outcome, safefile::ReadResult::tooLarge);
    EXPECT_EQ (reads, 0);
}
