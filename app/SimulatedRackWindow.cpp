#include "app/SimulatedRackWindow.h"

#include "app/rack/RackContent.h"
#include "app/rack/RackPlacement.h"
#include "sim/SimulatedRack.h"
#include "widgets/ProgramDialogWindow.h"

#include <optional>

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
    setVisible (true);

    if (placedBeside != nullptr)
        startTimer (50);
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

namespace
{
    /** The window manager's frame around a window on the desktop, once it has told it. */
    std::optional<juce::BorderSize<int>> frameOf (const juce::Component& window)
    {
        if (auto* peer = window.getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                return *frame;

        return std::nullopt;
    }
}

void SimulatedRackWindow::placeBeside (juce::Component& mainWindow)
{
    placeBeside (mainWindow, mainWindow.getScreenBounds());
}

void SimulatedRackWindow::placeBeside (juce::Component& mainWindow, juce::Rectangle<int> mainBefore)
{
    // the same window manager frames both alike
    const auto mainFrame = frameOf (mainWindow).value_or (juce::BorderSize<int>());
    const auto ownFrame = frameOf (*this);
    const auto rackFrame = ownFrame.value_or (mainFrame);

    const auto mainOuter = mainFrame.addedTo (mainBefore);
    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (mainOuter);
    const auto where = RackPlacement::place (display != nullptr ? display->userArea : mainOuter, mainOuter,
                                             { getWidth() + rackFrame.getLeftAndRight(), getHeight() + rackFrame.getTopAndBottom() },
                                             getNarrowestWidth() + rackFrame.getLeftAndRight(), mainFrame);

    if (where.main != mainFrame.addedTo (mainWindow.getScreenBounds()))
        mainWindow.setTopLeftPosition (mainFrame.subtractedFrom (where.main).getPosition());

    // A window not yet framed goes with its frame's corner where it asks to
    // be (the framework knows of no frame to allow for yet).
    const auto rackBounds = rackFrame.subtractedFrom (where.rack);
    setBounds (ownFrame ? rackBounds : rackBounds.withPosition (where.rack.getPosition()));

    placedBeside = &mainWindow;
    mainBeforePlacing = mainBefore;
    mainFrameTaken = mainFrame;
    rackFrameTaken = rackFrame;
    placedAt = juce::Time::getMillisecondCounter();
}

void SimulatedRackWindow::timerCallback()
{
    // The frames come as the window manager takes the windows on, well
    // before anyone could have moved them; after that they are left alone.
    auto* main = placedBeside.getComponent();

    if (main == nullptr || juce::Time::getMillisecondCounter() - placedAt > 3000)
    {
        stopTimer();
        return;
    }

    const auto mainFrame = frameOf (*main), rackFrame = frameOf (*this);

    if (! mainFrame || ! rackFrame)
        return;

    stopTimer();

    if (*mainFrame != mainFrameTaken || *rackFrame != rackFrameTaken)
        placeBeside (*main, mainBeforePlacing);
}

int SimulatedRackWindow::getNarrowestWidth() const
{
    auto* content = dynamic_cast<RackContent*> (getContentComponent());
    return content != nullptr ? content->getNarrowestWidth() : getWidth();
}
