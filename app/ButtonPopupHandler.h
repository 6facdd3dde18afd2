#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VeskRecall;

//==============================================================================
/**
    Receives the unit popup's result and runs the chosen action on the main
    component. The menu owns it and deletes it once the result is handled.
    It holds the main component by a safe pointer: a menu that outlives the
    window then does nothing.
*/
class ButtonPopupHandler  : public juce::ModalComponentManager::Callback
{
public:
    explicit ButtonPopupHandler (VeskRecall& mainComponent);

    void modalStateFinished (int result) override;

private:
    juce::Component::SafePointer<VeskRecall> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonPopupHandler)
};
