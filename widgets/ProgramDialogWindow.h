#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The program's dialogs and message boxes are modal: while one is open the
    main window and the editors take no input. A window let through here
    still does (the simulated rack), so that a dialog that follows its unit
    can be tried from it: a change made there reaches the unit, and the
    dialog sees it as it sees a change on a real unit.
*/
namespace modalpassage
{
    /** The window (and everything in it) takes input while a dialog is open. */
    void letThrough (juce::Component& window);

    /** True when target lies in a window let through. */
    bool isLetThrough (const juce::Component* target);
}

//==============================================================================
/** A dialog window as DialogWindow::LaunchOptions makes one, which lets
    input through to the windows let through while it is modal. */
class ProgramDialogWindow  : public juce::DialogWindow
{
public:
    explicit ProgramDialogWindow (juce::DialogWindow::LaunchOptions& options);

    /** As LaunchOptions::runModal, in a window of this kind. */
    static int runModal (juce::DialogWindow::LaunchOptions& options);

    void closeButtonPressed() override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramDialogWindow)
};

//==============================================================================
/** The framework's one-button message box (AlertWindow::showMessageBox),
    letting input through as ProgramDialogWindow does. */
class ProgramAlertWindow  : public juce::AlertWindow
{
public:
    ProgramAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);

    /** Shows the box and returns when it has been closed. */
    static void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                const juce::String& message, const juce::String& buttonText);

    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramAlertWindow)
};
