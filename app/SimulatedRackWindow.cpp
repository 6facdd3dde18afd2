#include "app/SimulatedRackWindow.h"

#include "app/rack/RackContent.h"
#include "app/rack/RackPlacement.h"
#include "sim/SimulatedRack.h"

SimulatedRackWindow::SimulatedRackWindow (std::shared_ptr<SimulatedRack> rackToShow)
    : juce::DocumentWindow ("Simulated rack", juce::Colours::darkgrey, juce::DocumentWindow::minimiseButton),
      rack (std::move (rackToShow))
{
    setUsingNativeTitleBar (true);
    setContentOwned (new RackContent (*rack), true);
    setResizable (true, false);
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
