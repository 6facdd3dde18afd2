/*
 * Turns the command-line arguments into Options and builds the texts for help and refusals. parse
 * goes through the arguments from left to right and returns at the first it cannot use, so that
 * one is the problem reported. checkArgumentBytes works on the raw bytes, before they become
 * Strings. refusal puts a problem line from either above the same usage text that help prints.
 */
#include "app/CommandLine.h"
#include "app/UnitTypeTable.h"

#include "app/rack/RackList.h"
#include "units/Utf8Text.h"

#include <cstring>

namespace commandline
{
namespace
{
    // an argument as a refusal quotes it: on one line, nothing in it a terminal acts on
    juce::String shown (const juce::String& arg)
    {
        return "\"" + utf8text::escaped (arg) + "\"";
    }
}

Options parse (const juce::StringArray& arguments)
{
    Options options;

    // Returns a copy of the options, so the loop can leave with it directly. Fields set by earlier
    // arguments, such as simulate, keep their values in it.
    auto refuse = [&options] (const juce::String& problem)
    {
        options.action = Options::Action::refuse;
        options.problem = problem;
        return options;
    };

    // Acted on after the loop, so a bad argument behind --help is still refused: "--help --x"
    // gives refuse, not showHelp.
    bool help = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];

        if (arg == "--help")
        {
            help = true;
        }
        else if (arg == "--simulate" || arg.startsWith ("--simulate="))
        {
            if (options.simulate)
                return refuse ("--simulate given twice");

            options.simulate = true;

            // With "=" the list is all that follows the first one. Without it the next argument is
            // the list unless it starts with a dash, and ++i keeps the loop from reading it again:
            // in "--simulate --help" the second stays an option.
            if (arg.containsChar ('='))
                options.simulatedUnits = arg.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size() && ! arguments[i + 1].startsWith ("-"))
                options.simulatedUnits = arguments[++i];

            // Reached with an empty list by "--simulate" alone and by "--simulate=".
            if (options.simulatedUnits.isEmpty())
                options.simulatedUnits = RackList::defaultUnits;
        }
        else if (arg.startsWith ("-"))
        {
            return refuse ("unknown option " + shown (arg));
        }
        else
        {
            return refuse ("unexpected argument " + shown (arg));
        }
    }

    if (help)
        options.action = Options::Action::showHelp;

    return options;
}

juce::String checkArgumentBytes (int argc, const char* const* argv)
{
    // Starts at 1 to pass over the program's name. A null argv or a null entry ends the scan as if
    // the arguments were through.
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
        if (! utf8text::fromCString (argv[i]))
            return "argument \"" + utf8text::escaped (argv[i], std::strlen (argv[i])) + "\" is not valid UTF-8";

    return {};
}

juce::String refusal (const juce::String& problem)
{
    return "VeskRecall: " + problem + "\n\n" + usage();
}

juce::String usage()
{
    return juce::String ("Usage: VeskRecall [--simulate [LIST]]\n"
           "       VeskRecall --help\n"
           "\n"
           "Recalls the settings of the attached 3190, 6420, 6430, 6440 and 6460 units.\n"
           "\n"
           "Options:\n"
           "  --simulate [LIST], --simulate=LIST\n"
           "              run on a simulated rack instead of the attached units, with a\n"
           "              window of its own in which the units' controls can be set\n"
           "  --help      print this help and exit\n"
           "\n"
           "LIST is a comma-separated list of units, each TYPE[P|S][:NAME][@FIRMWARE]:\n"
           "  TYPE       " + UnitTypeInfo::listOfNumbers() + "\n"
           "  P or S     the role of a " + UnitTypeInfo::listOfNumbers (true) + ": primary (the default) or secondary\n"
           "  NAME       " + unitprotocol::nameRule() + "\n"
           "  FIRMWARE   the firmware version the unit reports, 0 to 255; a firmware\n"
           "             update makes it one more, whatever file was written\n"
           "Without a LIST the rack holds\n"
           "  ") + RackList::defaultUnits + "\n"
           "Example: VeskRecall --simulate 6460P:Mix,6440P:Faders,3190:Comp@4\n"
           "\n"
           "Only the LIST sets a unit's role: after \"Multiple Primary or Secondary units\"\n"
           "start again with another LIST. After a firmware update, Rescan stands for\n"
           "disconnecting and reconnecting the unit.\n";
}

}
