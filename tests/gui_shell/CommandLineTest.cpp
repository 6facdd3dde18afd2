// What the command line answers: --help and a bad argument, through the real
// program, end before a window opens or a unit is touched; and how the
// arguments are read.

#include "ProgramProcess.h"

#include "app/CommandLine.h"
#include "app/rack/RackList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Turns a wait status into text for failure messages. The signal is tested first because
    // WEXITSTATUS has a meaning only for a process that exited normally.
    juce::String endOf (const ProgramProcess& p)
    {
        return WIFSIGNALED (p.waitStatus) ? "signal " + juce::String (WTERMSIG (p.waitStatus))
                                          : "status " + juce::String (WEXITSTATUS (p.waitStatus));
    }

    // What the program left in its scratch HOME besides the two files its
    // output went to: a settings folder would mean the main component ran.
    juce::StringArray leftInHome (const ProgramProcess& p)
    {
        juce::StringArray left;

        // Searches recursively and counts directories as well as files, so even an empty settings
        // folder is reported.
        for (auto& f : p.home.folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            if (f != p.errorFile() && f != p.outputFile())
                left.add (f.getRelativePathFrom (p.home.folder));

        return left;
    }
}

TEST (CommandLine, HelpAndBadArgumentsEndBeforeAnyWindowOrUnit)
{
    // One run of the program: its arguments, the exit status and what must stand on stderr. The
    // status is 0 for help and 2 for a refusal.
    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        int status;
        const char* firstErrorLine;     // nullptr: stderr stays empty
        bool usageFollows = true;       // false: that one line is all of stderr
    };

    // Errors in the options are followed by the usage, while errors inside the unit list are a
    // single line. The list rows also fix what is quoted: "bogus" must be named whole, without its
    // last letter being taken for the role S, and the role in "3190p@4" is echoed in the case it
    // was typed. In "3190,7000" the valid first unit must not hide the second. "6460" after
    // "--simulate 3190" is a stray argument because the option takes one list only.
    const Case cases[] =
    {
        { "help",                         { "--help" },                            0, nullptr },
        { "help beside the simulated rack", { "--simulate", "3190", "--help" },    0, nullptr },
        { "unknown option",               { "--bogus" },                           2, "VeskRecall: unknown option \"--bogus\"" },
        { "unknown option after --simulate", { "--simulate", "--verbose" },        2, "VeskRecall: unknown option \"--verbose\"" },
        { "unknown short option",         { "-h" },                                2, "VeskRecall: unknown option \"-h\"" },
        { "stray argument",               { "--simulate", "3190", "6460" },        2, "VeskRecall: unexpected argument \"6460\"" },
        { "unknown unit type in the list", { "--simulate", "3190,7000" },          2,
          "VeskRecall: --simulate: unknown unit type \"7000\" (use 6460, 6440, 6430, 6420 or 3190)", false },
        { "unknown unit type ending in S", { "--simulate=bogus" },                 2,
          "VeskRecall: --simulate: unknown unit type \"bogus\" (use 6460, 6440, 6430, 6420 or 3190)", false },
        { "role on a 6430",               { "--simulate", "6460P,6430P" },         2,
          "VeskRecall: --simulate: role \"P\" given to a 6430 (only a 6460 or 6440 is primary or secondary)", false },
        { "role on a 6420",               { "--simulate=6420S:Strip" },            2,
          "VeskRecall: --simulate: role \"S\" given to a 6420 (only a 6460 or 6440 is primary or secondary)", false },
        { "role on a 3190",               { "--simulate", "3190p@4" },             2,
          "VeskRecall: --simulate: role \"p\" given to a 3190 (only a 6460 or 6440 is primary or secondary)", false },
    };

    // With the test's display the program could open a window; without any,
    // a program that tried would end saying it cannot open the display.
    juce::StringArray displays { juce::String() };

    // The first entry is empty and stands for a run without a display, so that run happens on any
    // machine. The run with a display is added only where the test itself has one.
    if (auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}); display.isNotEmpty())
        displays.add (display);

    for (const auto& display : displays)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (display.isEmpty() ? ", no display" : ", display " + display));
            ProgramProcess program (c.arguments, display, true);
            // Without a process there is nothing to wait for, so this ends the whole test and the
            // remaining cases are not run. The wait below does the same after 30000 ms, as the
            // checks on status and output need a finished program.
            ASSERT_GT (program.pid, 0);

            // a program that went on to its window and its scan would not end by itself
            ASSERT_TRUE (program.waitForEnd (30000)) << "still running 30 s after the start";
            EXPECT_TRUE (WIFEXITED (program.waitStatus) && WEXITSTATUS (program.waitStatus) == c.status) << endOf (program);

            const auto out = program.outputFile().loadFileAsString();
            const auto err = program.errorFile().loadFileAsString();
            // Taken from the function linked into the test, so the program's output is compared
            // with the exact text and the wording is not repeated here.
            const auto usage = commandline::usage();

            if (c.firstErrorLine == nullptr)
            {
                // Help that was asked for is a result and goes to stdout; a refusal goes to stderr
                // and leaves stdout empty, so the two never mix in a pipe.
                EXPECT_EQ (out, usage);
                EXPECT_EQ (err, "");
            }
            else
            {
                EXPECT_EQ (out, "");
                EXPECT_EQ (juce::StringArray::fromLines (err)[0], c.firstErrorLine) << err;

                if (c.usageFollows)
                    EXPECT_TRUE (err.endsWith (usage)) << err;
                else
                    EXPECT_EQ (err, c.firstErrorLine + juce::String ("\n"));
            }

            EXPECT_TRUE (leftInHome (program).isEmpty()) << leftInHome (program).joinIntoString (", ");
        }
    }
}

TEST (CommandLine, UsageTellsTheOptionsAndTheListFormat)
{
    const auto usage = commandline::usage();

    for (auto* part : { "--help", "--simulate [LIST]", "--simulate=LIST", "TYPE[P|S][:NAME][@FIRMWARE]",
                        "6460, 6440, 6430, 6420 or 3190", "at most 8 letters, digits or spaces" })
        EXPECT_TRUE (usage.contains (part)) << part;

    // The usage must quote the same default list that the program uses when --simulate comes
    // without one.
    EXPECT_TRUE (usage.contains (RackList::defaultUnits));

    // the example must be a list the rack takes
    juce::String error;
    // Takes the text after the last "--simulate " up to the end of its line. The example must
    // therefore remain the last place in the usage where the option is followed by a space, or
    // some other text would be handed to buildRack.
    const auto example = usage.fromLastOccurrenceOf ("--simulate ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_NE (RackList::buildRack (example, error), nullptr) << example << ": " << error;
}

TEST (CommandLine, ReadsTheSimulateOption)
{
    using Action = commandline::Options::Action;

    // Expected result of parsing alone, with no process started. The problem text has no program
    // name in front; refusal adds that.
    struct Case
    {
        juce::StringArray arguments;
        Action action;
        bool simulate;
        juce::String units;
        juce::String problem;
    };

    const juce::String defaults = RackList::defaultUnits;

    // The argument after --simulate is its list unless it looks like an option: "--simulate
    // --other" takes the default units and then refuses "--other". An empty list after the equals
    // sign means the defaults too. Blanks in a name are kept, as the arguments arrive already
    // split. Help wins over a valid --simulate, but a bad argument wins over help.
    const Case cases[] =
    {
        { {},                                     Action::run,      false, {},                {} },
        { { "--simulate" },                       Action::run,      true,  defaults,          {} },
        { { "--simulate", "6460P:Mix,3190" },     Action::run,      true,  "6460P:Mix,3190",  {} },
        { { "--simulate=6440S:Fad" },             Action::run,      true,  "6440S:Fad",       {} },
        { { "--simulate=" },                      Action::run,      true,  defaults,          {} },
        { { "--simulate=3190:Kit 2" },            Action::run,      true,  "3190:Kit 2",      {} },
        { { "--simulate", "3190:Kit 2" },         Action::run,      true,  "3190:Kit 2",      {} },
        { { "--help", "--simulate" },             Action::showHelp, true,  defaults,          {} },
        { { "--real" },                           Action::refuse,   false, {},                "unknown option \"--real\"" },
        { { "--simulate", "--other" },            Action::refuse,   true,  defaults,          "unknown option \"--other\"" },
        { { "--simulate", "3190", "--simulate" }, Action::refuse,   true,  "3190",            "--simulate given twice" },
        { { "--help", "--bogus" },                Action::refuse,   false, {},                "unknown option \"--bogus\"" },
        { { "3190" },                             Action::refuse,   false, {},                "unexpected argument \"3190\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto options = commandline::parse (c.arguments);
        EXPECT_EQ (options.action, c.action);
        EXPECT_EQ (options.problem, c.problem);

        // After a refusal only the action and the problem matter, so what was gathered before the
        // bad argument is not compared. The simulate and units columns of those rows are not
        // checked.
        if (c.action != Action::refuse)
        {
            EXPECT_EQ (options.simulate, c.simulate);
            EXPECT_EQ (options.simulatedUnits, c.units);
        }
    }
}

// Arguments that are not UTF-8 are refused by the program before the
// framework or a window starts (the framework makes Strings of them
// unchecked, and walks one past its end): one line naming the argument with
// its bad bytes escaped, then the usage. Text that is UTF-8 goes on to the
// usual checks.
TEST (CommandLine, ArgumentsThatAreNotUtf8AreRefusedBeforeAnythingStarts)
{
    // The arguments are std::string so that their bytes reach the program exactly as written, with
    // no conversion through juce::String.
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string firstErrorLine;
    };

    // E0 opens a three-byte sequence and E2 82 is one with its last byte missing, while FF cannot
    // occur in UTF-8 at all. The check comes before --help is honoured, and with two bad arguments
    // the first is named. Once an argument is refused, its control bytes are escaped too, so 1B
    // appears as \x1B. The last row is valid UTF-8 and gets past this check, to be refused as an
    // unknown option with its bytes unchanged.
    const Case cases[] =
    {
        { "lone lead byte in a unit name", { "--simulate=6420:Vox\xe0" },
          "VeskRecall: argument \"--simulate=6420:Vox\\xE0\" is not valid UTF-8" },
        { "cut sequence in the list",      { "--simulate", "3190:Kit\xe2\x82" },
          "VeskRecall: argument \"3190:Kit\\xE2\\x82\" is not valid UTF-8" },
        { "0xFF in an option",             { "--\xff" },
          "VeskRecall: argument \"--\\xFF\" is not valid UTF-8" },
        { "beside --help",                 { "--help", "\xff" },
          "VeskRecall: argument \"\\xFF\" is not valid UTF-8" },
        { "the first of two",              { "--simulate=\xc3", "\xe0" },
          "VeskRecall: argument \"--simulate=\\xC3\" is not valid UTF-8" },
        { "control bytes kept off the terminal", { "--x\x1b[2J\xe0" },
          "VeskRecall: argument \"--x\\x1B[2J\\xE0\" is not valid UTF-8" },
        { "UTF-8 that is no option",       { "--caf\xc3\xa9" },
          "VeskRecall: unknown option \"--caf\xc3\xa9\"" },
    };

    // Holds ready-made environment entries such as "DISPLAY=:0", not bare display names as in the
    // test above. The empty string again means a run without a display.
    std::vector<std::string> displays { {} };

    if (auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}); display.isNotEmpty())
        displays.push_back (("DISPLAY=" + display).toStdString());

    for (const auto& display : displays)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (display.empty() ? ", no display" : ", " + display));
            ProgramProcess program (c.arguments, display.empty() ? std::vector<std::string>() : std::vector<std::string> { display }, true);
            ASSERT_GT (program.pid, 0);

            ASSERT_TRUE (program.waitForEnd (30000)) << "still running 30 s after the start";
            EXPECT_TRUE (WIFEXITED (program.waitStatus) && WEXITSTATUS (program.waitStatus) == 2) << endOf (program);

            // Read as raw bytes, because the check is about exact bytes and loading them as a
            // String would already interpret them.
            juce::MemoryBlock err;
            program.errorFile().loadFileAsData (err);
            const auto errBytes = err.getSize() == 0 ? std::string() : std::string ((const char*) err.getData(), err.getSize());

            EXPECT_EQ (program.outputFile().getSize(), 0);
            // Compares the complete stderr: the error line, an empty line, then the usage.
            EXPECT_EQ (errBytes, c.firstErrorLine + "\n\n" + commandline::usage().toStdString());
            EXPECT_TRUE (leftInHome (program).isEmpty()) << leftInHome (program).joinIntoString (", ");
        }
    }
}

TEST (CommandLine, ChecksTheBytesOfEveryArgument)
{
    // An empty problem means the arguments are accepted.
    struct Case { std::vector<const char*> argv; const char* problem; };

    // The third row has a bad byte only in argv[0], which must be skipped. ED A0 80 has the shape
    // of a three-byte sequence but encodes the surrogate U+D800, which UTF-8 does not allow, so
    // checking lead and continuation bytes alone is not enough.
    const Case cases[] =
    {
        { { "VeskRecall" },                                       "" },
        { { "VeskRecall", "--simulate=6420:Caf\xc3\xa9" },        "" },
        // the program's own name is not an argument
        { { "Vesk\xff", "--help" },                               "" },
        { { "VeskRecall", "--simulate", "6420:Vox\xe0" },         "argument \"6420:Vox\\xE0\" is not valid UTF-8" },
        { { "VeskRecall", "--help", "A\xe2\x82" },                "argument \"A\\xE2\\x82\" is not valid UTF-8" },
        { { "VeskRecall", "\xff", "\xe0" },                       "argument \"\\xFF\" is not valid UTF-8" },
        { { "VeskRecall", "\xed\xa0\x80" },                       "argument \"\\xED\\xA0\\x80\" is not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        // each argument on the heap in exactly its bytes and its zero
        std::vector<std::unique_ptr<char[]>> copies;
        std::vector<const char*> argv;

        for (auto* a : c.argv)
        {
            // The size counts the terminating zero and nothing more. For a cut sequence such as
            // "A\xe2\x82" a decoder expects a third byte where the zero stands; reading on from
            // there would leave the allocation, which a memory checker can report.
            const auto size = std::strlen (a) + 1;
            copies.emplace_back (new char[size]);
            std::memcpy (copies.back().get(), a, size);
            // copies owns the bytes and argv only points at them. The pointers stay valid while
            // copies grows, because only the unique_ptrs move, not the arrays.
            argv.push_back (copies.back().get());
        }

        // Ends the array with a null pointer as main receives it. The count passed below comes
        // from c.argv and so leaves this entry out.
        argv.push_back (nullptr);
        EXPECT_EQ (commandline::checkArgumentBytes ((int) c.argv.size(), argv.data()).toStdString(), c.problem);
    }

    // The same layout that the program's stderr is compared with above: program name, problem,
    // empty line, usage.
    EXPECT_EQ (commandline::refusal ("a problem"), "VeskRecall: a problem\n\n" + commandline::usage());
}
