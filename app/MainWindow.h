#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VeskRecall;

//==============================================================================
/**
    The program's one window. Its only content is the main component, which
    it follows in size. The close button does not quit: it raises
    closeRequested, which the main component polls and answers with its
    orderly shutdown.
*/
class MainWindow  : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);

    void closeButtonPressed() override;

    /** The main component (owned by the window). */
    VeskRecall* getMainComponent() const;

    bool closeRequested = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
