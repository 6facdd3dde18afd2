/*
 * Builds the window around a VeskRecall and passes a close click on to it through a shared flag.
 */
#include "app/MainWindow.h"
#include "app/VeskRecall.h"

MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name,
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons)
{
    closeRequested = false;
    setUsingNativeTitleBar (true);
    // The window owns the component and, with true, takes its size from it, so this must precede
    // the centring, which reads that size.
    setContentOwned (new VeskRecall (&closeRequested), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    closeRequested = true;
}

VeskRecall* MainWindow::getMainComponent() const
{
    return dynamic_cast<VeskRecall*> (getContentComponent());
}
