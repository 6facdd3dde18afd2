#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The program's command line: --help, and --simulate with its optional list
    of units. Anything else is refused before a window opens or a unit is
    touched.
*/
namespace commandline
{
    struct Options
    {
        enum class Action { run, showHelp, refuse };

        Action action = Action::run;
        bool simulate = false;
        juce::String simulatedUnits;    // the --simulate list, or the default rack's
        juce::String problem;           // Action::refuse: one line naming the argument
    };

    /** Reads the arguments after the program's name. */
    Options parse (const juce::StringArray& arguments);

    /** The program's arguments as the system gave them (argv[1] on): the
        problem with the first that is not valid UTF-8, naming it with its
        bad bytes escaped, or empty when every one is text. JUCE makes
        Strings of them without looking, so this comes before JUCE starts. */
    juce::String checkArgumentBytes (int argc, const char* const* argv);

    /** What a refused command line writes to standard error: one line
        naming the problem, then the usage. */
    juce::String refusal (const juce::String& problem);

    /** What --help prints: the options and the --simulate list format. */
    juce::String usage();
}
