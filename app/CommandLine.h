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

    /** What --help prints: the options and the --simulate list format. */
    juce::String usage();
}
