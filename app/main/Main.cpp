#include <juce_gui_basics/juce_gui_basics.h>

class VeskRecallApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "VeskRecall"; }
    const juce::String getApplicationVersion() override { return "1.14"; }
    bool moreThanOneInstanceAllowed() override          { return true; }
    void initialise (const juce::String&) override      {}
    void shutdown() override                            {}
};

START_JUCE_APPLICATION (VeskRecallApplication)
