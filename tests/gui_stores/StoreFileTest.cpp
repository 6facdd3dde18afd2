/*
 * Checks how recall stores are read and written as files, without a rack or a window. Text and XML
 * content goes from strings straight into readTextStore and readXmlStore, which fill a caller's
 * list of models, and the tests look at the class, name and channel values that came out. The
 * writing half builds a document with makeSnapshot, turns it into text with toText and reads it
 * back, then has writeReplacing put it into a scratch folder, also while a DiskFault is in force.
 * Each test makes its own models and folder, so no state passes from one to the next.
 */
#include "app/RecallStoreFile.h"
#include "DiskFaults.h"
#include "RackHarness.h"
#include "StoreFixtures.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace storetest;

namespace
{
    // A 6430 record of the old text store: 257 fields, the name after the model number.
    std::string record6430 (const std::string& name, int numFields = 257)
    {
        // The model number and the name share the first field: for the name Eq the record begins
        // with 6430Eq and a comma.
        std::string line = "6430" + name + ",";

        // Counting starts at 1 because the first field is written already. For 257 the loop adds
        // 256 zeros, each with its own comma, so the record ends in a comma; 256 gives a record
        // one field short, which the reader refuses.
        for (int i = 1; i < numFields; ++i)
            line += "0,";

        return line;
    }

    // Accepted records land in models, while the result tells about the header, the refused lines
    // and the last record. Callers pass a new list each time, so its size afterwards is the count
    // from this content alone.
    RecallStoreFile::TextStoreResult readText (const std::string& content,
                                               std::vector<std::unique_ptr<Outboard>>& models)
    {
        // With false the stream reads content in place instead of copying it, which works because
        // content outlives the call. The size is passed along, so a zero byte inside the text
        // doesn't cut it short.
        juce::MemoryInputStream in (content.data(), content.size(), false);
        return RecallStoreFile::readTextStore (in, models);
    }

    // Gives two models a form that can be compared: whatever saveToXml writes, on one line and
    // without the XML header, so a failed comparison prints both in full.
    juce::String savedXml (const Outboard& model)
    {
        juce::XmlElement e ("M");
        model.saveToXml (e);
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    struct TempFolder  : harness::ScratchFolder
    {
        TempFolder() : harness::ScratchFolder ("vesk-stores") {}
    };
}

TEST (RecallStoreFile, NamesAndExtensionsComeFromTheLastPathPart)
{
    struct Case { const char* path; const char* name; const char* extension; };
    // The extension keeps its dot and its case, and is empty when the last part has none. A
    // backslash separates folders too, whatever system the test runs on.
    const Case cases[] =
    {
        { "/home/u/Session.xml",        "Session.xml",  ".xml" },
        { "C:\\Stores\\old.txt",        "old.txt",      ".txt" },
        { "/home/u.v/Session",          "Session",      "" },     // the dot is in a folder name
        { "/home/u/Session.XML",        "Session.XML",  ".XML" },
        { "plain",                      "plain",        "" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (RecallStoreFile::fileNameOf (c.path), juce::String (c.name)) << c.path;
        EXPECT_EQ (RecallStoreFile::extensionOf (c.path), juce::String (c.extension)) << c.path;
    }

    // a save target gets ".xml" unless the load would take it as an XML store already
    const std::pair<const char*, const char*> saved[] =
    {
        { "/tmp/a/Session",       "/tmp/a/Session.xml" },
        { "/tmp/a/Session.xml",   "/tmp/a/Session.xml" },
        { "/tmp/a/Session.txt",   "/tmp/a/Session.txt.xml" },
        { "/tmp/a/Caps.XML",      "/tmp/a/Caps.XML.xml" },
        { "/tmp/a.xml/Session",   "/tmp/a.xml/Session.xml" },
        { "/tmp/a/.xml",          "/tmp/a/.xml" },
    };

    // Only the last path part counts, and case matters: Caps.XML becomes Caps.XML.xml, and the
    // folder a.xml does not spare the Session inside it. A file named just .xml is left as it is.
    for (auto& [typed, written] : saved)
        EXPECT_EQ (RecallStoreFile::withXmlExtension (juce::File (typed)).getFullPathName(), juce::String (written)) << typed;
}

//==============================================================================
TEST (RecallStoreFile, TextStoreRecordsAndRefusals)
{
    const auto good = record6430 ("Eq");
    const auto shortRecord = record6430 ("Eq", 256);

    struct Case
    {
        const char* what;
        std::string content;
        // Blank lines are not records, so those after a good record leave lastAccepted true. With
        // no record at all it is false, even though nothing was refused.
        bool headerOk, lastAccepted;
        std::vector<int> refused;
        size_t models;
    };

    const Case cases[] =
    {
        { "empty file",               "",                                                        false, false, {}, 0 },
        { "header in other case",     "vesk recall data\r\n" + good,                             false, false, {}, 0 },
        { "header only",              "Vesk Recall Data\r\n",                                    true,  false, {}, 0 },
        { "one record, CR LF",        "Vesk Recall Data\r\n" + good + "\r\n",                    true,  true,  {}, 1 },
        { "trailing blank lines",     "Vesk Recall Data\r\n" + good + "\r\n\r\n  \r\n",          true,  true,  {}, 1 },
        { "short record",             "Vesk Recall Data\n" + shortRecord + "\n",                 true,  false, { 2 }, 0 },
        { "good, then short",         "Vesk Recall Data\n" + good + "\n" + shortRecord,          true,  false, { 3 }, 1 },
        { "short, then good",         "Vesk Recall Data\n" + shortRecord + "\n" + good,          true,  true,  { 2 }, 1 },
        { "lone CR line ends",        "Vesk Recall Data\r" + good + "\r" + good,                 true,  true,  {}, 2 },
        { "record without commas",    "Vesk Recall Data\nnonsense",                              true,  false, { 2 }, 0 },
    };

    for (auto& c : cases)
    {
        std::vector<std::unique_ptr<Outboard>> models;
        const auto r = readText (c.content, models);

        EXPECT_EQ (r.headerOk, c.headerOk) << c.what;
        EXPECT_EQ (r.lastRecordAccepted, c.lastAccepted) << c.what;
        EXPECT_EQ (std::vector<int> (r.refusedLines.begin(), r.refusedLines.end()), c.refused) << c.what;
        EXPECT_EQ (models.size(), c.models) << c.what;
    }

    // a zero byte also ends a line
    std::string withZero = "Vesk Recall Data";
    // The zero is added as a character of its own, since a string built from a literal would stop
    // at it and lose whatever follows.
    withZero += '\0';
    withZero += good;
    std::vector<std::unique_ptr<Outboard>> models;
    EXPECT_TRUE (readText (withZero, models).lastRecordAccepted);
    // An assertion that ends the test, because the next lines use models[0].
    ASSERT_EQ (models.size(), 1u);
    EXPECT_NE (dynamic_cast<C6430*> (models[0].get()), nullptr);
    EXPECT_EQ (models[0]->unitName, "Eq");
}

//==============================================================================
TEST (RecallStoreFile, XmlStoreIsReadLeniently)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool isStore;
        std::vector<const char*> names;   // unitName of each model that came out
    };

    // The root element alone decides whether the text is a store, and its case is ignored. What
    // lies below it only decides which models come out, so an empty root is still a store, with no
    // models.
    const Case cases[] =
    {
        { "not XML at all",         "just some text, no markup",                                   false, {} },
        { "truncated XML",          "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"A\"",         false, {} },
        { "another root",           "<Presets><VeskSnapshot><Vesk6420 Name=\"A\"/></VeskSnapshot></Presets>", false, {} },
        { "root and tags in other case",
          "<veskrecalldata><VESKSNAPSHOT><vesk6420 Name=\"A\"/></VESKSNAPSHOT></veskrecalldata>",  true, { "A" } },
        { "any child of the root is a snapshot",
          "<VeskRecallData><Whatever><Vesk3190 Name=\"C\"/></Whatever></VeskRecallData>",          true, { "C" } },
        { "unknown unit element is skipped",
          "<VeskRecallData><VeskSnapshot><Vesk9999 Name=\"X\"/></VeskSnapshot>"
          "<VeskSnapshot><Vesk6430 Name=\"E\"/></VeskSnapshot></VeskRecallData>",                 true, { "E" } },
        { "empty store",            "<VeskRecallData/>",                                           true, {} },
    };

    for (auto& c : cases)
    {
        std::vector<std::unique_ptr<Outboard>> models;
        EXPECT_EQ (RecallStoreFile::readXmlStore (c.text, models), c.isStore) << c.what;
        // The loop below indexes names by the number of models, so the test must stop here if the
        // two sizes differ.
        ASSERT_EQ (models.size(), c.names.size()) << c.what;

        for (size_t i = 0; i < models.size(); ++i)
            EXPECT_EQ (models[i]->unitName, c.names[i]) << c.what;
    }
}

// The strip stands first in the snapshot, so taking the first unit element would give a C6420
// named Strip. One snapshot yields one model, never two.
TEST (RecallStoreFile, SnapshotWithTwoUnitElementsPrefersTheMixer)
{
    std::vector<std::unique_ptr<Outboard>> models;
    ASSERT_TRUE (RecallStoreFile::readXmlStore ("<VeskRecallData><VeskSnapshot>"
                                                "<Vesk6420 Name=\"Strip\"/><Vesk6460 Name=\"Mix\" Master=\"1\"/>"
                                                "</VeskSnapshot></VeskRecallData>", models));
    ASSERT_EQ (models.size(), 1u);
    EXPECT_NE (dynamic_cast<C6460*> (models[0].get()), nullptr);
    EXPECT_EQ (models[0]->unitName, "Mix");
}

// Both units have 16 channels, and each is given 40 channel elements. The first 16 must fill the
// channels in order, and the other 24 must change nothing.
TEST (RecallStoreFile, ExtraChannelElementsDoNotOverrun)
{
    juce::String channels;

    // Each level tells which element it came from: element 1 has 101 and belongs in channels[0],
    // element 16 has 116 and belongs in channels[15]. The highest, 140, still fits in a byte.
    for (int i = 1; i <= 40; ++i)
        channels << "<Channel6440 Channel=\"" << i << "\" Level=\"" << (i + 100) << "\"/>";

    juce::String mixerChannels;

    // These elements carry no channel number, so only their order can place them: element 16 has
    // level 46 and belongs in channels[15].
    for (int i = 1; i <= 40; ++i)
        mixerChannels << "<Channel Level=\"" << (i + 30) << "\"/>";

    std::vector<std::unique_ptr<Outboard>> models;
    // The 6440's wrapper has the same tag as the channel elements inside it, while the 6460 uses
    // Channels around Channel.
    ASSERT_TRUE (RecallStoreFile::readXmlStore ("<VeskRecallData>"
                                                "<VeskSnapshot><Vesk6440 Model=\"6440\" Master=\"1\"/><Channel6440>" + channels + "</Channel6440></VeskSnapshot>"
                                                "<VeskSnapshot><Vesk6460 Model=\"6460\" Master=\"0\"/><Channels>" + mixerChannels + "</Channels></VeskSnapshot>"
                                                "</VeskRecallData>", models));
    ASSERT_EQ (models.size(), 2u);

    auto* fader = dynamic_cast<C6440*> (models[0].get());
    auto* mixer = dynamic_cast<C6460*> (models[1].get());
    ASSERT_NE (fader, nullptr);
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (fader->channels[0].Level, 101);
    EXPECT_EQ (fader->channels[15].Level, 116);
    // Had a later element been written over the last channel, this would be something other than
    // 46.
    EXPECT_EQ (mixer->channels[15].Level, 46);
}

//==============================================================================
TEST (RecallStoreFile, DocumentLayoutAndRoundTrip)
{
    C6440 fader;
    fader.setModelText ("6440");
    fader.role = 1;

    // The values differ from channel to channel, so a shifted or swapped channel shows up:
    // channels[0] gets number 1, level 40 and no cut, channels[15] gets number 16, level 55 and
    // cut.
    for (int c = 0; c < C6440::numChannels; ++c)
    {
        fader.channels[(size_t) c].Channel = (juce::uint8) (c + 1);
        fader.channels[(size_t) c].Level = (juce::uint8) (40 + c);
        fader.channels[(size_t) c].Cut = (juce::uint8) (c % 2);
    }

    C6430 eq;
    eq.setModelText ("6430");
    eq.unitName = "Eq<&>";   // must survive escaping

    juce::XmlElement root (RecallStoreFile::rootTag);
    // The root takes ownership of the released element and deletes it with itself. The indexes 3
    // and 5 are not the positions 0 and 1, so the text checks below prove that the number passed
    // in is the one written.
    root.addChildElement (RecallStoreFile::makeSnapshot (3, fader).release());
    root.addChildElement (RecallStoreFile::makeSnapshot (5, eq).release());

    const auto text = RecallStoreFile::toText (root);
    const auto lines = juce::StringArray::fromTokens (text, "\n", "");

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VeskRecallData>\r\n"
                                  "  <VeskSnapshot VeskSnapshotIndex=\"3\">\r\n    <Vesk6440 "));
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));   // every line ends in CR LF
    EXPECT_TRUE (text.contains ("\r\n    <Channel6440>\r\n      <Channel6440 Channel=\"1\" "));
    EXPECT_TRUE (text.contains ("\r\n  <VeskSnapshot VeskSnapshotIndex=\"5\">\r\n    <Vesk6430 "));
    // Channels is the mixer's wrapper, and this document holds no mixer.
    EXPECT_EQ (text.indexOf ("<Channels"), -1);

    // 16 channel elements inside the wrapper, and the 6430 has no second child
    auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    auto* first = parsed->getChildElement (0);
    // The unit element comes first and the channel wrapper second; the next check relies on that
    // order.
    ASSERT_EQ (first->getNumChildElements(), 2);
    EXPECT_EQ (first->getChildElement (1)->getNumChildElements(), 16);
    EXPECT_EQ (parsed->getChildElement (1)->getNumChildElements(), 1);

    std::vector<std::unique_ptr<Outboard>> models;
    ASSERT_TRUE (RecallStoreFile::readXmlStore (text, models));
    ASSERT_EQ (models.size(), 2u);

    auto* faderBack = dynamic_cast<C6440*> (models[0].get());
    ASSERT_NE (faderBack, nullptr);
    EXPECT_EQ (savedXml (*faderBack), savedXml (fader));

    // The channels are compared one by one as well, since in the document they sit beside the unit
    // element, not in it. The number printed on failure is the channel's index.
    for (int c = 0; c < C6440::numChannels; ++c)
        EXPECT_EQ (std::unique_ptr<juce::XmlElement> (C6440::makeChannelXml (faderBack->channels[(size_t) c]))->toString(),
                   std::unique_ptr<juce::XmlElement> (C6440::makeChannelXml (fader.channels[(size_t) c]))->toString()) << c;

    ASSERT_NE (dynamic_cast<C6430*> (models[1].get()), nullptr);
    EXPECT_EQ (savedXml (*models[1]), savedXml (eq));
    EXPECT_EQ (models[1]->unitName, "Eq<&>");
}

TEST (RecallStoreFile, WriteReplacesOnlyWhenComplete)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Session.xml");
    // With an old file in place the write has to replace something, not just create it.
    target.replaceWithText ("old store");

    juce::XmlElement root (RecallStoreFile::rootTag);
    ASSERT_TRUE (RecallStoreFile::writeReplacing (root, target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), RecallStoreFile::toText (root));
    // The first count leaves out hidden files and the second takes them in, so a temporary with a
    // leading dot would be caught too.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);   // no temporary left

    // A target that can't be written is reported, not passed off as saved.
    EXPECT_TRUE (RecallStoreFile::writeReplacing (root, temp.folder.getChildFile ("missing/Session.xml")).failed());

    // A folder already has the target's name here. The write must fail and leave the folder
    // standing.
    const auto folderTarget = temp.folder.getChildFile ("Taken.xml");
    folderTarget.createDirectory();
    EXPECT_TRUE (RecallStoreFile::writeReplacing (root, folderTarget).failed());
    EXPECT_TRUE (folderTarget.isDirectory());
}

// A save is whole or did not happen: whichever call fails, the old store is
// kept byte for byte and nothing of the new one is left beside it.
TEST (RecallStoreFile, FailedWriteKeepsTheOldStoreByteForByte)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Session.xml");
    // The last byte is not valid UTF-8 and the text has a CR LF in it, so the old content is
    // compared as raw bytes further down; reading it as text could alter it.
    const std::string oldStore = "old store \r\n\x01\xff";

    // more than 4096 bytes, so that a disk that fills up cuts it short
    juce::XmlElement root (RecallStoreFile::rootTag);

    // The model is a temporary that lives until the end of the statement, long enough for
    // makeSnapshot to read it.
    for (int i = 0; i < 16; ++i)
        root.addChildElement (RecallStoreFile::makeSnapshot (i, *makeModel (t6460)).release());

    // Guards the test itself: if the document ever shrank to 4096 bytes or less, the full disk
    // would no longer cut it short.
    ASSERT_GT (RecallStoreFile::toText (root).getNumBytesAsUTF8(), 4096u);

    for (auto kind : DiskFault::allKinds)
    {
        // Written anew for each kind of fault, so one round can't pass or fail through what the
        // round before left.
        target.replaceWithData (oldStore.data(), oldStore.size());

        // Declared outside the block because the fault must be gone before the checks read the
        // file, while the result is still needed.
        juce::Result result = juce::Result::ok();
        {
            DiskFault fault (kind);
            result = RecallStoreFile::writeReplacing (root, target);
        }

        ASSERT_TRUE (result.failed()) << DiskFault::reasonOf (kind);
        // Only the start of the message is fixed to the reason, so more may follow it.
        EXPECT_TRUE (result.getErrorMessage().startsWith (DiskFault::reasonOf (kind))) << result.getErrorMessage();

        juce::MemoryBlock kept;
        ASSERT_TRUE (target.loadFileAsData (kept));
        EXPECT_EQ (std::string ((const char*) kept.getData(), kept.getSize()), oldStore) << DiskFault::reasonOf (kind);
        // Hidden files are counted as well, so the old store must be the only thing in the folder.
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << DiskFault::reasonOf (kind);
    }

    // with the disk well again the same save goes through, keeping the
    // file's permissions
    ::chmod (target.getFullPathName().toRawUTF8(), 0640);
    ASSERT_TRUE (RecallStoreFile::writeReplacing (root, target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), RecallStoreFile::toText (root));

    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. A new file put in place of the
    // old would start with a mode of its own, so 0640 here means the old one was carried over.
    EXPECT_EQ (info.st_mode & 0777, 0640u);
}
