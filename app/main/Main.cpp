#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainWindow.h"

//==============================================================================
class VeskRecallApplication  : public juce::JUCEApplication
{
public:
    VeskRecallApplication() = default;

    const juce::String getApplicationName() override    { return "VeskRecall"; }
    const juce::String getApplicationVersion() override { return "1.14"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        mainWindow.reset (new MainWindow (getApplicationName()));
    }

    void shutdown() override
    {
        mainWindow = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (VeskRecallApplication)
