#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CommandLine.h"
#include "app/DisplayConnection.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/VeskRecall.h"
#include "app/SimulatedRackWindow.h"
#include "app/StartFiles.h"
#include "app/rack/RackList.h"
#include "sim/SimulatedRack.h"
#include "units/HidBackend.h"
#include "units/Utf8Text.h"

#include <cstdlib>
#include <algorithm>
#include <iostream>

//==============================================================================
class VeskRecallApplication  : public juce::JUCEApplication
{
public:
    VeskRecallApplication() = default;

    const juce::String getApplicationName() override    { return "VeskRecall"; }
    const juce::String getApplicationVersion() override { return VESK_VERSION; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        // Nothing is opened before the command line is read: --help and a bad
        // argument end here, with no window and no unit touched.
        const auto options = commandline::parse (getCommandLineParameterArray());

        if (options.action == commandline::Options::Action::showHelp)
        {
            std::cout << commandline::usage() << std::flush;
            setApplicationReturnValue (0);
            quit();
            return;
        }

        if (options.action == commandline::Options::Action::refuse)
        {
            std::cerr << commandline::refusal (options.problem) << std::flush;
            setApplicationReturnValue (2);
            quit();
            return;
        }

        // HOME's bytes are looked at before anything makes a path of them (the
        // font scan does, and overflows on bytes that are not UTF-8).
        const auto home = SettingsFile::checkHome();

        if (home.outcome == SettingsFile::HomeCheck::unusable)
        {
            std::cerr << "VeskRecall: " << home.problem << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        if (home.outcome == SettingsFile::HomeCheck::withoutSettings)
            std::cerr << "VeskRecall: " << home.problem << std::endl;

        // --simulate runs the program on a simulated rack instead of the
        // attached units; the back-end must be in place before the main
        // component starts the HID layer.
        if (options.simulate)
        {
            juce::String error;
            simulatedRack = RackList::buildRack (options.simulatedUnits, error);

            if (simulatedRack == nullptr)
            {
                std::cerr << "VeskRecall: --simulate: " << error << std::endl;
                setApplicationReturnValue (2);
                quit();
                return;
            }

            hid::setBackend (simulatedRack->createBackend());
        }

        // Files of the user's that the X library and the font scan open
        // without looking at them first, looked at before the display opens
        // and before any text is drawn.
        if (const auto line = startfiles::checkXAuthority(); line.isNotEmpty())
            std::cerr << "VeskRecall: " << line << std::endl;

        for (auto& line : startfiles::limitFontScan())
            std::cerr << "VeskRecall: " << line << std::endl;

        // Without an X server JUCE has no display at all, and the first
        // window would be placed on a screen that is not there. A display
        // name is plain ASCII (host:number.screen); the framework takes the
        // variable as such, so one that is not is never handed to it.
        const auto* named = std::getenv ("DISPLAY");
        const std::string display = named != nullptr ? named : "";
        const bool plainName = std::all_of (display.begin(), display.end(),
                                            [] (char c) { return c > 0x1f && c < 0x7f; });

        if (! plainName || ! displayconnection::open())
        {
            std::cerr << "VeskRecall: cannot open the display "
                      << (display.empty() ? juce::String ("(DISPLAY is not set)") : utf8text::escaped (display).quoted()) << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        mainWindow.reset (new MainWindow (getApplicationName()));

        // Without the display there is nothing left to do: end, but with the
        // readers stopped and the settings written.
        displayconnection::endProgramWhenLost ([this]
        {
            if (! juce::MessageManager::existsAndIsCurrentThread() || mainWindow == nullptr)
                return;

            if (auto* main = mainWindow->getMainComponent())
                main->settings.saveIfChanged();
        });

        if (simulatedRack != nullptr)
        {
            rackWindow = std::make_unique<SimulatedRackWindow> (simulatedRack, mainWindow.get());
        }
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        rackWindow = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::shared_ptr<SimulatedRack> simulatedRack;      // outlives both windows
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<SimulatedRackWindow> rackWindow;
};

JUCE_CREATE_APPLICATION_DEFINE (VeskRecallApplication)

// JUCE's own start, with the arguments' bytes checked first: JUCE makes
// Strings of them without looking, and walks one that is not UTF-8 past its
// end. A refusal comes before JUCE or any window starts.
extern "C" int main (int argc, char* argv[])
{
    if (const auto problem = commandline::checkArgumentBytes (argc, argv); problem.isNotEmpty())
    {
        std::cerr << commandline::refusal (problem) << std::flush;
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
