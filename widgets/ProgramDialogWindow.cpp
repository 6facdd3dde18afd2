/*
 * Builds modal windows that still let chosen other windows take input. letThrough marks a window
 * with a property; while a dialog or alert box of these classes is modal, JUCE asks its
 * canModalEventBeSentToComponent about a target outside it, and both overrides answer through
 * isLetThrough, which looks for the mark. There is no shared list: the mark lives in the marked
 * window and goes with it.
 */
#include "widgets/ProgramDialogWindow.h"

namespace juce
{
    // the framework's own, not in its headers
    bool juce_areThereAnyAlwaysOnTopWindows();
}

namespace
{
    const juce::Identifier letThroughProperty ("takesInputWhileADialogIsOpen");
}

void modalpassage::letThrough (juce::Component& window)
{
    // Meant for a top-level window: isLetThrough reads the mark from the top of the target's tree,
    // so one set on a nested component would not be found.
    window.getProperties().set (letThroughProperty, true);
}

bool modalpassage::isLetThrough (const juce::Component* target)
{
    if (target == nullptr)
        return false;

    const auto* top = target->getTopLevelComponent();
    return top != nullptr && (bool) top->getProperties().getWithDefault (letThroughProperty, false);
}

//==============================================================================
ProgramDialogWindow::ProgramDialogWindow (juce::DialogWindow::LaunchOptions& options)
    : juce::DialogWindow (options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton, true,
                          options.componentToCentreAround != nullptr
                              ? juce::Component::getApproximateScaleFactorForComponent (options.componentToCentreAround)
                              : 1.0f)
{
    // release empties options.content, so one LaunchOptions serves for one window. The content
    // goes in first because true fits the window to it, and the centring below uses that size.
    if (options.content.willDeleteObject())
        setContentOwned (options.content.release(), true);
    else
        setContentNonOwned (options.content.release(), true);

    centreAroundComponent (options.componentToCentreAround, getWidth(), getHeight());
    setResizable (options.resizable, options.useBottomRightCornerResizer);
    setUsingNativeTitleBar (options.useNativeTitleBar);

    // the framework's rule for its own dialogs: above any window that is
    // always on top, so as not to open behind one
    setAlwaysOnTop (juce::juce_areThereAnyAlwaysOnTopWindows());
}

int ProgramDialogWindow::runModal (juce::DialogWindow::LaunchOptions& options)
{
    // deleted when its modal loop ends, as the framework's own
    auto* window = new ProgramDialogWindow (options);
    // The last argument has JUCE delete the window once it is dismissed, which is why it is made
    // with new and not touched after runModalLoop returns.
    window->enterModalState (true, nullptr, true);
    return window->runModalLoop();
}

void ProgramDialogWindow::closeButtonPressed()
{
    setVisible (false);     // ends the modal loop with 0
}

bool ProgramDialogWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    return modalpassage::isLetThrough (target);
}

//==============================================================================
ProgramAlertWindow::ProgramAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
    : juce::AlertWindow (title, message, icon)
{
}

void ProgramAlertWindow::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                         const juce::String& message, const juce::String& buttonText)
{
    ProgramAlertWindow box (title, message, icon);
    // Escape and Return both press the one button. addButton lays the box out again, so it has to
    // come before the bounds are changed by hand.
    box.addButton (buttonText, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));

    // the framework's own box is this much larger, its button lower
    box.setBounds (box.getBounds().withSizeKeepingCentre (box.getWidth() + 50, box.getHeight() + 50));

    // 25 is half the added width and keeps the button centred; a button at (100, 80) goes to (125,
    // 120).
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (25, 40));

    box.runModalLoop();
}

bool ProgramAlertWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    return modalpassage::isLetThrough (target);
}
