// Text from outside that the program quotes (arguments, the --simulate list,
// HOME, DISPLAY, a file's path) is shown on one line with nothing in it that a
// terminal acts on: control characters are escaped as bytes that are not
// UTF-8 are. Through the real program.

#include "ProgramProcess.h"

#include "app/UnitTypeTable.h"
#include "units/Utf8Text.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
    juce::String endOf (int waitStatus)
    {
        return WIFSIGNALED (waitStatus) ? "signal " + juce::String (WTERMSIG (waitStatus))
                                        : "status " + juce::String (WEXITSTATUS (waitStatus));
    }

    // every byte a terminal or a log would take as more than a character
    juce::String controlBytesIn (const juce::MemoryBlock& bytes)
    {
        juce::String found;

        for (size_t i = 0; i < bytes.getSize(); ++i)
        {
            const auto b = (unsigned char) bytes[i];

            if ((b < 0x20 && b != '\n') || b == 0x7f)
                found << juce::String::toHexString ((int) b) << " at " << (int) i << " ";
        }

        return found;
    }
}

TEST (EscapedText, ControlCharactersInQuotedTextAreShownEscapedOnOneLine)
{
    harness::ScratchFolder scratch;
    const auto base = scratch.folder.getFullPathName();

    // a home whose path holds a newline, with a settings file that is set aside
    const auto newlineHome = scratch.folder.getChildFile ("home\nline");
    ASSERT_TRUE (newlineHome.getChildFile (".config/VeskRecall").createDirectory());
    std::ofstream (newlineHome.getChildFile (".config/VeskRecall/VeskRecall.settings").getFullPathName().toStdString()) << "not XML";

    const juce::String display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    const juce::String usageFollows = "\n\n";

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        juce::String home, display;     // empty: the scratch folder, the test's own
        juce::String said;              // the first line of stderr, whole
        int status;                     // -1: it runs on; stopped once it has said it
    };

    const Case cases[] =
    {
        { "an escape sequence in an option",      { "--x\x1b[31mRED" },            {}, {},
          "VeskRecall: unknown option \"--x\\x1B[31mRED\"", 2 },
        { "DEL as an argument",                   { "\x7f" },                      {}, {},
          "VeskRecall: unexpected argument \"\\x7F\"", 2 },
        { "a newline in a --simulate name",       { "--simulate", "3190:Kit\n2" }, {}, {},
          "VeskRecall: --simulate: bad unit name \"Kit\\x0A2\" (" + unitprotocol::nameRule() + ")", 2 },
        { "DEL in a --simulate name",             { "--simulate=6420:Vox\x7f" },   {}, {},
          "VeskRecall: --simulate: bad unit name \"Vox\\x7F\" (" + unitprotocol::nameRule() + ")", 2 },
        { "a carriage return in a unit type",     { "--simulate=31\r90" },         {}, {},
          "VeskRecall: --simulate: unknown unit type \"31\\x0D90\" (use " + UnitTypeInfo::listOfNumbers() + ")", 2 },
        { "an escape sequence in a firmware version", { "--simulate=3190@4\x1b[0m" }, {}, {},
          "VeskRecall: --simulate: bad firmware version in \"3190@4\\x1B[0m\"", 2 },
        { "an escape sequence in HOME",           {},                              "rel\x1b[2J", {},
          "VeskRecall: HOME \"rel\\x1B[2J\" is not an absolute path: set HOME to the full path of a folder", 1 },
        { "a newline in DISPLAY",                 {},                              {}, ":0\nX",
          "VeskRecall: cannot open the display \":0\\x0AX\"", 1 },
        { "a newline in the settings file's path", {},                             newlineHome.getFullPathName(), {},
          "VeskRecall: the settings file \"" + base + "/home\\x0Aline/.config/VeskRecall/VeskRecall.settings\" cannot be used"
          " (not well-formed XML within the program's bounds): it is kept as \"VeskRecall.settings.bad\" and the program starts on its defaults", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        juce::StringArray argv { VESK_PROGRAM };
        argv.addArray (c.arguments);

        juce::StringArray environment { "HOME=" + (c.home.isNotEmpty() ? c.home : base),
                                        "PATH=" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };

        if (c.display.isNotEmpty() || display.isNotEmpty())
            environment.add ("DISPLAY=" + (c.display.isNotEmpty() ? c.display : display));

        for (auto* keep : { "XAUTHORITY", "ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
            if (auto value = juce::SystemStats::getEnvironmentVariable (keep, {}); value.isNotEmpty())
                environment.add (juce::String (keep) + "=" + value);

        const auto errors = scratch.folder.getChildFile ("stderr.txt");
        errors.deleteFile();
        const auto pid = ProgramProcess::spawn (argv, environment, errors, scratch.folder.getChildFile ("stdout.txt"));
        ASSERT_GT (pid, 0);

        int status = 0;
        bool ended = false;

        // one that runs on is waited for until it has said its line
        const bool settled = messageloop::pumpUntil ([&]
        {
            ended = ended || children::reapIfEnded (pid, status);
            return ended || (c.status < 0 && errors.loadFileAsString().containsChar ('\n'));
        }, 60000);

        if (! ended)
            children::stop (pid);

        ASSERT_TRUE (settled) << "neither an end nor a line after 60 s";

        if (c.status >= 0)
        {
            EXPECT_TRUE (ended && WIFEXITED (status) && WEXITSTATUS (status) == c.status) << endOf (status);
        }

        juce::MemoryBlock said;
        errors.loadFileAsData (said);
        const auto text = said.toString();

        EXPECT_EQ (text.upToFirstOccurrenceOf ("\n", false, false), c.said);
        EXPECT_EQ (controlBytesIn (said), "") << utf8text::escaped (text);
    }
}
