// Stores the XML parser cannot take safely: nested past its stack, larger
// than any store, or holding a reference cut short (JUCE's entity reader reads
// past the end of the text on "&#x" at the end). They are refused before the
// parser sees them; stores that stay within the limits still read.
#include "app/RecallStoreFile.h"
#include "app/SafeFile.h"
#include "units/Outboard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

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

    // a store whose one unit sits `extra` levels below its snapshot
    std::string storeWithUnitAt (int extra)
    {
        return "<VeskRecallData><VeskSnapshot>" + nested (extra) + "<Vesk6420 Name=\"Deep\"/></VeskSnapshot></VeskRecallData>";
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

TEST (HostileStoreFiles, RefusedBeforeTheParserSeesThem)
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
        { "nested past the limit inside a store", storeWithUnitAt (RecallStoreFile::maxNesting), false, nullptr },
        { "unit at the deepest level allowed",    storeWithUnitAt (RecallStoreFile::maxNesting - 3), true, nullptr },
        { "closed elements do not add up",        "<VeskRecallData>" + std::string (200000, ' ') + [] { std::string s; for (int i = 0; i < 1000; ++i) s += "<a><b/></a>"; return s; }()
                                                      + "</VeskRecallData>", true, nullptr },
        { "hex reference cut off after one element",   "<V>&#x",                      false, nullptr },
        { "hex reference cut off after the root",      "<VeskRecallData>&#x",         false, nullptr },
        { "decimal reference cut off",                 "<VeskRecallData>&#12",        false, nullptr },
        { "reference without a number",                withName ("&#;"),              false, nullptr },
        { "hex reference with too many digits",        withName ("&#x000000041;"),    false, nullptr },
        { "reference to no character",                 withName ("&#x110000;"),       false, nullptr },
        { "reference to a surrogate",                  withName ("&#xD800;"),         false, nullptr },
        { "reference cut off in an attribute",         "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"&#x", false, nullptr },
        { "named entity of a document type",
          "<!DOCTYPE d [<!ENTITY e \"<VeskSnapshot><Vesk6420/></VeskSnapshot>\">]><VeskRecallData>&e;</VeskRecallData>", false, nullptr },
        { "bare ampersand",                            withName ("A&B"),              false, nullptr },
        { "predefined names and whole references",     withName ("&lt;&amp;&gt;&quot;&apos;&#65;&#x42;"), true, "<&>\"'AB" },
        { "predefined name in capitals",               withName ("&AMP;"),            true, "&" },
        { "ampersands in a comment and a CDATA section",
          "<VeskRecallData><!-- &#x --><VeskSnapshot><![CDATA[&]]><Vesk6420 Name=\"C\"/></VeskSnapshot></VeskRecallData>", true, "C" },
        { "comment that never ends hides nothing",     "<VeskRecallData><!-- <V>&#x", false, nullptr },
    };

    for (auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        std::vector<std::unique_ptr<Outboard>> models;

        EXPECT_EQ (RecallStoreFile::isSafeToParse (text), c.isStore) << c.what;
        EXPECT_EQ (RecallStoreFile::readXmlStore (text, models), c.isStore) << c.what;

        if (c.name != nullptr)
        {
            ASSERT_EQ (models.size(), 1u) << c.what;
            EXPECT_EQ (models[0]->unitName, c.name) << c.what;
        }
    }

    const juce::String oversized = juce::String (oneUnit) + juce::String::repeatedString (" ", (int) RecallStoreFile::maxStoreBytes);
    EXPECT_FALSE (RecallStoreFile::isSafeToParse (oversized));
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
}
