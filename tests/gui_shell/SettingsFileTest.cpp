// The settings file and HOME as a user's system may hand them over: a file
// the program cannot use is set aside and the program starts on its
// defaults; a HOME it cannot use is said in one line, never crashed on.
// Read directly, and through the real program started with a scratch HOME.

#include "ProgramProcess.h"
#include "ProgramStart.h"
#include "XWindows.h"

#include "app/SettingsFile.h"
#include "app/VeskRecall.h"
#include "units/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{
    // Builds a path and touches nothing on disk: for a home of /x it gives
    // /x/.config/VeskRecall/VeskRecall.settings. The tests use it both to plant a file and to find
    // what the settings code left there, so it has to match the place the program derives from
    // HOME.
    juce::File settingsFileIn (const juce::File& home)
    {
        return home.getChildFile (".config/VeskRecall/VeskRecall.settings");
    }

    // A failed ASSERT returns from this helper alone, not from the test that called it, so the
    // test goes on after the failure is recorded. ASSERT also needs a function returning void.
    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // An ofstream creates a file but no folders, and a fresh scratch home has no .config yet.
        file.getParentDirectory().createDirectory();

        // (replaceWithData removes the file when given no bytes)
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        // With an empty block this writes nothing, yet opening the stream has already created the
        // file with length 0, which the "empty" case needs.
        out.write (static_cast<const char*> (bytes.getData()), (std::streamsize) bytes.getSize());
        // Closed before the check, since buffered bytes may fail to reach the disk only at the
        // close, and good() would not know of it earlier.
        out.close();
        ASSERT_TRUE (out.good()) << file.getFullPathName();
    }

    // (MemoryBlock's own == hands memcmp a null pointer when both are empty)
    bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        // Sizes are compared first, so memcmp gets a length that holds for both blocks, and two
        // empty blocks are equal without it being called.
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    // The count leaves out the terminating null, so the file gets the text's own bytes and nothing
    // after them. The block copies them, so a temporary string may be passed.
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // ~50,000 nested elements inside what looks like a settings file
    juce::MemoryBlock deepFile()
    {
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"Path\">";
        // Opening and closing tags come to 50,000 x 3 + 50,000 x 4 = 350,000 bytes, well below the
        // size bound. The file therefore gets as far as the parser, and the nesting is what is put
        // to the test. Making it much deeper could trip the size bound instead and change the
        // reason given.
        for (int i = 0; i < 50000; ++i) out << "<a>";
        for (int i = 0; i < 50000; ++i) out << "</a>";
        out << "</VALUE></PROPERTIES>\n";
        return out.getMemoryBlock();
    }

    // the framework's compressed binary form: a few hundred KB that inflate
    // to one value of 256 MB
    juce::MemoryBlock compressedBomb()
    {
        juce::MemoryOutputStream out;
        // The four letters stay outside the compressed part and land in the file in reading order,
        // as makeInt and writeInt both put the lowest byte first.
        out.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

        {
            // The inner scope matters: the compressor writes its last block when it is destroyed,
            // so taking the memory block before that would give a cut stream.
            juce::GZIPCompressorOutputStream zipped (out, 9);
            // Inside the stream come the number of entries, the key, then the value as text up to
            // a zero byte.
            zipped.writeInt (1);
            zipped.writeString ("Path");
            // The value is written in pieces so that the test itself never holds it whole: 4096
            // pieces of 65,536 bytes make 268,435,456 bytes from one 64 KiB string.
            const juce::String chunk = juce::String::repeatedString ("x", 65536);

            for (int i = 0; i < 4096; ++i)
                zipped.write (chunk.toRawUTF8(), 65536);

            // Ends the value. The pieces above were written raw, without the terminator that
            // writeString would add.
            zipped.writeByte (0);
        }

        return out.getMemoryBlock();
    }

    juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
    {
        // The same seed fills the block with the same bytes on each run, so a failure can be
        // repeated.
        juce::MemoryBlock bytes (size);
        juce::Random random (seed);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        return bytes;
    }

    juce::MemoryBlock tooLargeFile()
    {
        // The padding alone is as long as the bound, so the tags around it push the file over. The
        // spaces leave the XML well-formed with a proper root, so size is the one ground for
        // refusing it.
        auto text = "<PROPERTIES><VALUE name=\"Path\" val=\"/tmp\"/>" + juce::String::repeatedString (" ", (int) SettingsFile::maxFileBytes) + "</PROPERTIES>";
        return bytesOf (text);
    }

    // what the properties file itself writes, with a value held as XML
    juce::MemoryBlock fileTheFrameworkWrote (const juce::File& where)
    {
        // Default options store the values as XML, and the default form is what the reading test
        // compares against.
        juce::PropertiesFile::Options options;
        juce::PropertiesFile props (where, options);
        props.setValue ("Path", juce::String::fromUTF8 ("/home/someone/Stores \xc3\xa9"));
        // Text that parses as XML is stored as a child element of its VALUE, not as an attribute,
        // so the two values cover both ways a reader has to take a value back.
        props.setValue ("Layout", "<LAYOUT width=\"3\"><ROW/></LAYOUT>");
        // Saving here leaves nothing pending, so the destructor of props does not write the file
        // again after it has been deleted below.
        props.saveIfNeeded();
        juce::MemoryBlock bytes;
        where.loadFileAsData (bytes);
        where.deleteFile();
        return bytes;
    }

    // The contents come from a function, so that a large one is built when its case runs and not
    // when the table is made.
    struct BadFile
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
        const char* reason;         // a part of the line said
    };

    // A case added here runs in three tests: read directly, set aside by the settings object, and
    // met by the real program at its start. The reason must therefore fit both the direct result
    // and the line on stderr.
    const std::vector<BadFile>& badFiles()
    {
        static const std::vector<BadFile> files
        {
            { "deep",                 deepFile,                              "not well-formed XML" },
            { "compressed bomb",      compressedBomb,                        "not well-formed XML" },
            { "random bytes",         [] { return randomBytes (4096, 46); }, "not well-formed XML" },
            { "empty",                [] { return juce::MemoryBlock(); },   "empty" },
        };

        return files;
    }

    // The program on that display with HOME as these bytes (unset when
    // nullptr): a shell sets it, as no text could carry bytes that are not UTF-8.
    pid_t startWithHome (const char* home, const juce::String& display, const juce::File& errors, bool asAUser = false)
    {
        // HOME is left out on purpose: the shell line below exports it when one is wanted, and
        // otherwise it stays unset.
        juce::StringArray environment { "DISPLAY=" + display,
                                        "PATH=" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };

        keepSanitizerOptions (environment);

        // Each byte goes over as an octal escape, plain letters too, so nothing in the path needs
        // quoting: 'a' becomes \0141 and the byte 0xE9 becomes \0351. With a null home the loop
        // has nothing to do and the text stays empty.
        juce::String escaped;

        for (auto* p = reinterpret_cast<const unsigned char*> (home != nullptr ? home : ""); *p != 0; ++p)
        {
            char octal[8];
            // The byte is read as unsigned, since a negative char would print as a long octal
            // number. An escape is five characters and a null, which fits the buffer.
            std::snprintf (octal, sizeof octal, "\\0%03o", (unsigned) *p);
            escaped << octal;
        }

        // The first word after the script is its $0, so the escaped home travels there and "$@"
        // holds just the command to run. The exec replaces the shell, so the pid returned is that
        // of the program itself; the tests reap it, look for its window and measure its memory by
        // that pid.
        juce::StringArray argv { "sh", "-c", home != nullptr ? "HOME=\"$(printf '%b' \"$0\")\"; export HOME; exec \"$@\""
                                                             : "exec \"$@\"",
                                 escaped };

        // root writes anywhere: without the override a read-only folder is one to it too
        if (asAUser && ::geteuid() == 0)
            argv.addArray ({ "setpriv", "--inh-caps=-dac_override", "--bounding-set=-dac_override" });

        // The program comes last, after setpriv and its options when those are there. setpriv also
        // replaces itself with the command it is given, so the pid still holds.
        argv.add (VESK_PROGRAM);
        return ProgramProcess::spawn (argv, environment, errors, errors.getSiblingFile ("stdout.txt"));
    }

    // What is left is what the program itself said, so that a test can count lines. The loop runs
    // from the end because a removal shifts the lines after it.
    juce::StringArray linesOf (const juce::File& file)
    {
        auto lines = juce::StringArray::fromLines (file.loadFileAsString());
        lines.removeEmptyStrings();

        // a Debug build of the framework traces the X errors of a display
        // with no window manager; that is not the program saying anything
        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith ("ERROR: X returned "))
                lines.remove (i);

        return lines;
    }
}

//==============================================================================
TEST (SettingsRead, TheProgramsOwnFormReadsBackValueForValue)
{
    harness::ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("VeskRecall.settings");
    // The framework writes under another name and that file is deleted again, so the one under
    // test is made from plain bytes like the files in the other cases.
    writeBytes (file, fileTheFrameworkWrote (scratch.folder.getChildFile ("written.settings")));

    const auto got = SettingsFile::read (file);
    ASSERT_EQ (got.outcome, SettingsFile::ReadResult::read) << got.problem;

    juce::PropertiesFile::Options options;
    // The framework's own reading of the same file is the measure. Keys and values are compared as
    // two lists in order, which checks each pair, and the literal values below would catch both
    // readers being wrong alike.
    juce::PropertiesFile reference (file, options);
    EXPECT_EQ (got.values.getAllKeys(), reference.getAllProperties().getAllKeys());
    EXPECT_EQ (got.values.getAllValues(), reference.getAllProperties().getAllValues());
    EXPECT_EQ (got.values["Path"], juce::String::fromUTF8 ("/home/someone/Stores \xc3\xa9"));
    EXPECT_EQ (got.values["Layout"], "<LAYOUT width=\"3\"><ROW/></LAYOUT>");
}

TEST (SettingsRead, WhatIsNotASettingsFileIsRefusedWithItsReason)
{
    struct Case { const char* what; std::function<juce::MemoryBlock()> make; const char* reason; };

    std::vector<Case> cases;

    for (auto& bad : badFiles())
        cases.push_back ({ bad.what, bad.make, bad.reason });

    // The cases from here on are for the direct read alone; the shared ones above also go through
    // a real start.
    cases.push_back ({ "larger than the bound", tooLargeFile, "larger than 1024 KiB" });
    // Well-formed and with a proper VALUE inside: the root's name is the one thing wrong, hence a
    // reason of its own.
    cases.push_back ({ "another document", [] { return bytesOf ("<STORE><VALUE name=\"Path\" val=\"/tmp\"/></STORE>"); }, "not a settings file" });
    cases.push_back ({ "cut off", [] { return bytesOf ("<PROPERTIES><VALUE name=\"Path\" val=\"/tm"); }, "not well-formed XML" });
    cases.push_back ({ "not UTF-8 in a value", []
    {
        // A char array, as the lone 0xE0 lead byte is followed by a quote and not by the bytes it
        // announces. The size less one leaves out the literal's null.
        const char text[] = "<PROPERTIES><VALUE name=\"Path\" val=\"/tmp/\xe0\"/></PROPERTIES>";
        return juce::MemoryBlock (text, sizeof text - 1);
    }, "not well-formed XML" });
    cases.push_back ({ "the binary form", []
    {
        juce::MemoryOutputStream out;
        // The uncompressed binary form with one complete entry. It is refused all the same: what
        // counts as a settings file here is XML only.
        out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
        out.writeInt (1);
        out.writeString ("Path");
        out.writeString ("/tmp");
        return out.getMemoryBlock();
    }, "not well-formed XML" });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        harness::ScratchFolder scratch;
        const auto file = scratch.folder.getChildFile ("VeskRecall.settings");
        writeBytes (file, c.make());

        const auto got = SettingsFile::read (file);
        EXPECT_EQ (got.outcome, SettingsFile::ReadResult::unusable);
        EXPECT_TRUE (got.problem.contains (c.reason)) << got.problem;
        // A refused file hands over no values, not even those before the point where it went
        // wrong.
        EXPECT_EQ (got.values.size(), 0);
    }
}

TEST (SettingsRead, NoFileIsTheDefaultsAndAFolderIsNotAFile)
{
    harness::ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("VeskRecall.settings");
    // A missing file is an outcome of its own, apart from unusable, because a first start is
    // nothing to complain about.
    EXPECT_EQ (SettingsFile::read (file).outcome, SettingsFile::ReadResult::none);

    // The same path now names a folder, so the difference in outcome comes from what stands there.
    ASSERT_TRUE (file.createDirectory());
    const auto got = SettingsFile::read (file);
    EXPECT_EQ (got.outcome, SettingsFile::ReadResult::unusable);
    EXPECT_EQ (got.problem, "not a file");
}

//==============================================================================
// A settings file that cannot be written, for reasons that hold for root too,
// is said in one line naming it, the first time only: not at every change,
// not again when the settings go.
TEST (SettingsWrite, AFileThatCannotBeWrittenIsSaidOnceARun)
{
    struct Case
    {
        const char* what;
        // Puts the obstacle in the way. It takes the home folder because the two cases block at
        // different depths of the path.
        std::function<void (const juce::File& home)> block;
        const char* reason;
    };

    const Case cases[] =
    {
        { "a file where its folder's folder should be", [] (const juce::File& home)
          {
              ASSERT_TRUE (home.getChildFile (".config").replaceWithText ("not a folder"));
          }, "its folder cannot be made: " },
        { "a folder where the file should be", [] (const juce::File& home)
          {
              ASSERT_TRUE (settingsFileIn (home).createDirectory());
          }, "Is a directory" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        harness::ScratchHome home;
        const auto file = settingsFileIn (home.folder);

        ::testing::internal::CaptureStderr();
        {
            SettingsFile settings (VeskRecall::makeSettingsOptions());
            // Blocked only after the settings object exists, so its start meets an empty home and
            // the first trouble comes from a save.
            c.block (home.folder);

            for (auto* path : { "/one", "/two", "/three" })
            {
                // A new value each time, so that each save has a change to write and must fail
                // anew; three failures may still give one line.
                settings.getUserSettings()->setValue ("Path", path);
                EXPECT_TRUE (settings.saveIfChanged().failed()) << path;
            }

            // Left unsaved on purpose: the object goes out of scope with a change pending, while
            // stderr is still being captured, so a second line from its end would be counted.
            settings.getUserSettings()->setValue ("Path", "/at the end");
        }
        const juce::String said (::testing::internal::GetCapturedStderr());

        auto lines = juce::StringArray::fromLines (said);
        lines.removeEmptyStrings();
        ASSERT_EQ (lines.size(), 1) << said;
        EXPECT_TRUE (lines[0].startsWith ("VeskRecall: the settings file " + file.getFullPathName().quoted() + " cannot be written (")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.reason)) << lines[0];
    }
}

//==============================================================================
// What the main component's settings make of each file: it is set aside with
// its bytes, never over an earlier one, and the next save writes a new file.
TEST (SettingsFileAtStart, AnUnusableFileIsSetAsideBesideTheEarlierOnesAndTheDefaultsRun)
{
    // One home serves all the cases, so the files set aside pile up and each round has to find a
    // free name.
    harness::ScratchHome home;
    const auto file = settingsFileIn (home.folder);
    const auto folder = file.getParentDirectory();
    std::vector<juce::MemoryBlock> asideBefore;

    for (size_t i = 0; i < badFiles().size(); ++i)
    {
        const auto& bad = badFiles()[i];
        SCOPED_TRACE (bad.what);
        const auto bytes = bad.make();
        // Overwrites the good file saved by the round before, so each round starts with a bad file
        // in the usual place.
        writeBytes (file, bytes);
        asideBefore.push_back (bytes);

        {
            // The scope ends the first object before the folder is looked at and before a second
            // one opens the same file.
            SettingsFile settings (VeskRecall::makeSettingsOptions());
            EXPECT_EQ (settings.getUserSettings()->getAllProperties().size(), 0);
            EXPECT_FALSE (file.exists()) << "still in the way";

            settings.getUserSettings()->setValue ("Path", "/tmp/after");
            EXPECT_TRUE (settings.saveIfChanged().wasOk());
        }

        // every file set aside so far, each with its own bytes
        for (size_t k = 0; k < asideBefore.size(); ++k)
        {
            // The first file has no number and the count then starts at 2: k = 0 gives .bad, k = 1
            // gives .bad-2, k = 2 gives .bad-3.
            const auto aside = folder.getChildFile ("VeskRecall.settings.bad" + (k > 0 ? "-" + juce::String ((int) k + 1) : juce::String()));
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.existsAsFile()) << aside.getFileName();
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_TRUE (sameBytes (kept, asideBefore[k])) << aside.getFileName();
        }

        // A second start reads what the first one saved, which shows that the new file is usable
        // and not just present.
        SettingsFile again (VeskRecall::makeSettingsOptions());
        EXPECT_EQ (again.getUserSettings()->getValue ("Path"), "/tmp/after");
        // The files set aside plus the new one, so 2 entries after the first round and 5 after the
        // fourth. A leftover temporary file, or one more set aside by the second start, would
        // break the count.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), (int) asideBefore.size() + 1);
    }
}

// A file that cannot be read now is not the user's loss either: it is left
// where it is and not written over.
TEST (SettingsFileAtStart, AFileThatCannotBeReadIsLeftAndNotWrittenOver)
{
    harness::ScratchHome home;
    const auto file = settingsFileIn (home.folder);
    const auto bytes = bytesOf ("<PROPERTIES><VALUE name=\"Path\" val=\"/tmp/kept\"/></PROPERTIES>");
    writeBytes (file, bytes);

    {
        safefile::ScopedCalls restore;
        // The file is there and well-formed, but opening it fails with an I/O error, as on a
        // failing disk. The lambda captures nothing, so it can stand in for the system call.
        safefile::calls().open = [] (const char*, int, mode_t) { errno = EIO; return -1; };
        SettingsFile settings (VeskRecall::makeSettingsOptions());
        // The real calls are back before the save is tried. The save's failure below therefore
        // comes from the object remembering that it could not read the file, not from the replaced
        // open.
        safefile::calls() = restore.saved;

        EXPECT_EQ (settings.getUserSettings()->getAllProperties().size(), 0);
        settings.getUserSettings()->setValue ("Path", "/tmp/other");
        EXPECT_TRUE (settings.saveIfChanged().failed());
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (sameBytes (after, bytes));
    // One entry means the file was not set aside either: a .bad copy or a new file would make two.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

//==============================================================================
TEST (SettingsHome, EachHomeIsJudgedByItsBytes)
{
    harness::ScratchFolder scratch;
    const auto aFile = scratch.folder.getChildFile ("plain");
    ASSERT_TRUE (aFile.create());
    const auto accented = scratch.folder.getChildFile (juce::String::fromUTF8 ("h\xc3\xb6me"));
    ASSERT_TRUE (accented.createDirectory());

    // The flag is apart from the text because an unset HOME and an empty one are different states
    // that must give the same answer.
    struct Case { const char* what; std::string home; bool unset; SettingsFile::HomeCheck::Outcome outcome; const char* said; };
    const auto base = scratch.folder.getFullPathName().toStdString();
    using O = SettingsFile::HomeCheck::Outcome;

    // The outcomes part by what can still be done: withoutSettings for a HOME that is absent,
    // empty, or a clean path to no folder, and unusable for bytes that are no valid UTF-8 or a
    // path that is not absolute. The cut sequence is two bytes of a three-byte character; C0 AF is
    // a slash in an overlong form; ED A0 80 encodes the surrogate U+D800.
    const Case cases[] =
    {
        { "usable",             base,                        false, O::usable,          "" },
        { "usable, not ASCII",  accented.getFullPathName().toStdString(), false, O::usable, "" },
        { "unset",              "",                          true,  O::withoutSettings, "HOME is not set" },
        { "empty",              "",                          false, O::withoutSettings, "HOME is not set" },
        { "lone lead byte",     base + "/ab\xe0",            false, O::unusable,        "is not valid UTF-8" },
        { "cut sequence",       base + "/\xe2\x82",          false, O::unusable,        "is not valid UTF-8" },
        { "0xFF",               base + "/\xff" "x",          false, O::unusable,        "\\xFF" },
        { "overlong slash",     base + "/\xc0\xaf",          false, O::unusable,        "is not valid UTF-8" },
        { "surrogate",          base + "/\xed\xa0\x80",      false, O::unusable,        "is not valid UTF-8" },
        { "relative",           "home/user",                 false, O::unusable,        "is not an absolute path" },
        { "missing",            base + "/gone",              false, O::withoutSettings, "cannot be used (No such file or directory)" },
        { "a file",             aFile.getFullPathName().toStdString(), false, O::withoutSettings, "is not a folder" },
    };

    // HOME belongs to the whole test process, so it is put back after the loop. The loop uses
    // EXPECT and no ASSERT, so a failed case cannot return before that.
    const auto saved = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.unset)
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", c.home.c_str(), 1);

        const auto check = SettingsFile::checkHome();
        EXPECT_EQ (check.outcome, c.outcome);
        EXPECT_TRUE (check.problem.contains (c.said)) << check.problem;
        EXPECT_FALSE (check.problem.containsChar ('\n'));
        // The message may quote the bad HOME, so it must itself be valid UTF-8 for every case,
        // with the bad bytes written out as text such as \xFF. The number is the most bytes the
        // check may read.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (check.problem.toRawUTF8(), 1 << 20));
    }

    ::setenv ("HOME", saved.toRawUTF8(), 1);
}

// A HOME that names no folder: nothing is read, and a change is not saved
// anywhere (no folder is made for it).
TEST (SettingsHome, AMissingHomeRunsWithoutSettings)
{
    harness::ScratchHome home;
    const auto missing = home.folder.getChildFile ("gone");
    ::setenv ("HOME", missing.getFullPathName().toRawUTF8(), 1);

    {
        SettingsFile settings (VeskRecall::makeSettingsOptions());
        // An empty File stands for no place to save, so the change below has nowhere to go and the
        // save has to report failure.
        EXPECT_EQ (settings.getFile(), juce::File());
        settings.getUserSettings()->setValue ("Path", "/tmp/elsewhere");
        EXPECT_TRUE (settings.saveIfChanged().failed());
    }

    EXPECT_FALSE (missing.exists());
    // Nothing was written one level up either, where a fallback might have put it.
    EXPECT_EQ (home.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

//==============================================================================
// The real program, started as a user would on a screen of its own: each
// unusable settings file ends with the main window up, one line said, the
// file's bytes kept beside it, and memory as on any start.
TEST (SettingsProgram, StartsOnItsDefaultsPastEachUnusableFile)
{
    OwnDisplay display ("1920x1080");
    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

    for (auto& bad : badFiles())
    {
        SCOPED_TRACE (bad.what);
        // A new home for each file, so the name set aside is always the plain .bad without a
        // number.
        harness::ScratchFolder home;
        const auto bytes = bad.make();
        const auto file = settingsFileIn (home.folder);
        writeBytes (file, bytes);

        const auto errors = home.folder.getChildFile ("stderr.txt");
        const auto pid = startWithHome (home.folder.getFullPathName().toRawUTF8(), display.name, errors);
        ASSERT_GT (pid, 0);
        int status = 0;
        bool ended = false;

        // Waits for whichever comes first, the window or the program's end, so that a crash is
        // told at once and not after the full minute.
        const bool shown = messageloop::pumpUntil ([&]
        {
            // Once true, ended stays true and the reaping is not tried again: a process can be
            // reaped once, and the status must keep the value from that time.
            ended = ended || children::reapIfEnded (pid, status);
            return ended || mainWindowShows (pid, display.name);
        }, 60000);

        // Read while the program still runs, as its memory figures go with it. After an early end
        // the -1 passes the bound, which leaves the failure to the check on the window.
        const auto peak = ended ? -1 : peakMiB (pid);
        if (! ended) children::stop (pid);

        EXPECT_TRUE (shown && ! ended) << (ended ? "ended with " + endOf (status) : juce::String ("no main window after 60 s"))
                                       << "\n" << errors.loadFileAsString();
        EXPECT_LT (peak, peakBoundMiB) << "MiB at the peak";

        const auto said = linesOf (errors);
        EXPECT_EQ (said.size(), 1) << errors.loadFileAsString();
        // Indexing an empty StringArray gives an empty string, so when nothing was said these
        // checks fail without crashing the test.
        EXPECT_TRUE (said[0].startsWith ("VeskRecall: the settings file ")) << said[0];
        EXPECT_TRUE (said[0].contains (bad.reason)) << said[0];
        EXPECT_TRUE (said[0].contains ("\"VeskRecall.settings.bad\"")) << said[0];

        juce::MemoryBlock kept;
        EXPECT_TRUE (file.getSiblingFile ("VeskRecall.settings.bad").loadFileAsData (kept) && sameBytes (kept, bytes))
            << "the file's bytes are not kept beside it";
    }
}

// HOME as the program may find it: not UTF-8, unset, missing, not writable.
TEST (SettingsProgram, AHomeItCannotUseIsSaidInOneLineNeverASignal)
{
    OwnDisplay display ("1920x1080");
    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

    harness::ScratchFolder scratch;
    const auto readOnly = scratch.folder.getChildFile ("read-only");
    ASSERT_TRUE (readOnly.createDirectory());
    // Mode 0555 lets the folder be listed and entered but not written to. The start below asks for
    // asAUser, since root would otherwise write there regardless.
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);

    struct Case
    {
        const char* what;
        std::string home;       // empty: HOME unset
        bool windowShows;       // else it ends with status 1
        const char* said;
    };

    const auto base = scratch.folder.getFullPathName().toStdString();
    // A HOME that is not valid text ends the program with status 1, while one that is merely
    // unset, missing or read-only still brings the window up. Either way one line is said.
    const Case cases[] =
    {
        { "not UTF-8",    base + "/caf\xe9",   false, "VeskRecall: HOME \"" },
        { "cut sequence", base + "/\xe2\x82",  false, "VeskRecall: HOME \"" },
        { "unset",        "",                  true,  "VeskRecall: HOME is not set: the program runs without settings" },
        { "missing",      base + "/gone",      true,  "VeskRecall: the home folder \"" },
        { "not writable", readOnly.getFullPathName().toStdString(), true, "VeskRecall: the home folder \"" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Kept in the scratch folder and not in the home under test, which may be missing or
        // closed to writing.
        const auto errors = scratch.folder.getChildFile ("stderr.txt");
        const auto pid = startWithHome (c.home.empty() ? nullptr : c.home.c_str(), display.name, errors, true);
        ASSERT_GT (pid, 0);

        int status = 0;
        bool ended = false;
        const bool settled = messageloop::pumpUntil ([&]
        {
            ended = ended || children::reapIfEnded (pid, status);
            return ended || mainWindowShows (pid, display.name);
        }, 60000);

        // Stopped before the ASSERT, which would return from the test and leave the program
        // running.
        if (! ended) children::stop (pid);
        ASSERT_TRUE (settled) << "neither a window nor an end after 60 s";

        // The end has to be a normal exit with status 1; a death by signal fails WIFEXITED even
        // though the program has ended.
        if (c.windowShows)
            EXPECT_FALSE (ended) << "ended with " << endOf (status) << "\n" << errors.loadFileAsString();
        else
            EXPECT_TRUE (ended && WIFEXITED (status) && WEXITSTATUS (status) == 1) << (ended ? "ended with " + endOf (status) : juce::String ("its window shows"));

        const auto said = linesOf (errors);
        EXPECT_EQ (said.size(), 1) << errors.loadFileAsString();
        EXPECT_TRUE (said[0].startsWith (c.said)) << said[0];

        // (the graphics and font libraries may keep caches there; the settings are not)
        EXPECT_FALSE (scratch.folder.getChildFile ("gone/.config/VeskRecall").exists());
        EXPECT_FALSE (readOnly.getChildFile (".config").exists());
    }

    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0755);
}
