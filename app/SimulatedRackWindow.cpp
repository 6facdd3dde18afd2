#include "app/SimulatedRackWindow.h"

#include "app/DisplayConnection.h"
#include "app/rack/RackContent.h"
#include "app/rack/RackPlacement.h"
#include "sim/SimulatedRack.h"
#include "widgets/ProgramDialogWindow.h"

SimulatedRackWindow::SimulatedRackWindow (std::shared_ptr<SimulatedRack> rackToShow, juce::Component* mainWindow)
    : juce::DocumentWindow ("Simulated rack", juce::Colours::darkgrey, juce::DocumentWindow::minimiseButton, false),
      rack (std::move (rackToShow))
{
    // Set up wholly off the desktop: a title bar or resizing changed there
    // makes the framework put a new window in place of the one shown, and
    // whatever had taken that window would lose it.
    setUsingNativeTitleBar (true);
    setContentOwned (new RackContent (*rack), true);
    setResizable (true, false);

    if (mainWindow != nullptr)
        placeBeside (*mainWindow);

    // A dialog that follows its unit is tried by changing the unit here
    // while the dialog is open.
    modalpassage::letThrough (*this);

    addToDesktop();

    // where it overlaps the main window, a click there would bury it
    if (mainWindow != nullptr)
        displayconnection::keepAboveOwner (*this, *mainWindow);

    setVisible (true);
}

SimulatedRackWindow::~SimulatedRackWindow()
{
    // The content listens to the rack's units: it goes while they are
    // still there, before this window lets go of the rack.
    clearContentComponent();
}

void SimulatedRackWindow::closeButtonPressed()
{
    // The rack stays as long as the program runs; closing only puts it away.
    setMinimised (true);
}

void SimulatedRackWindow::placeBeside (juce::Component& mainWindow)
{
    const auto mainBounds = mainWindow.getScreenBounds();
    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (mainBounds);
    const auto where = RackPlacement::place (display != nullptr ? display->userArea : mainBounds, mainBounds,
                                             { getWidth(), getHeight() }, getNarrowestWidth());

    if (where.main != mainBounds)
        mainWindow.setTopLeftPosition (where.main.getPosition());

    setBounds (where.rack);
}

int SimulatedRackWindow::getNarrowestWidth() const
{
    auto* content = dynamic_cast<RackContent*> (getContentComponent());
    return content != nullptr ? content->getNarrowestWidth() : getWidth();
}
