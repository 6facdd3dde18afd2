#pragma once

#include "RackTest.h"

#include <functional>

//==============================================================================
using messageloop::pump;
using messageloop::pumpUntil;

/** The innermost modal component, if any. */
inline juce::Component* topModal()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

//==============================================================================
/** Acts once on the first modal component that appears, from inside the
    nested loop that shows it. */
class ModalAction  : public harness::ModalAnswerer
{
public:
    explicit ModalAction (std::function<void (juce::Component&)> actionToRun)
        : harness::ModalAnswerer (5)
    {
        handle = [this, action = std::move (actionToRun)] (juce::Component& modal)
        {
            if (! done)
            {
                done = true;
                action (modal);
            }
        };
    }

    bool done = false;
};

inline NameDialog* nameDialogIn (juce::Component& modal)
{
    if (auto* window = dynamic_cast<juce::DialogWindow*> (&modal))
        return dynamic_cast<NameDialog*> (window->getContentComponent());

    return nullptr;
}

//==============================================================================
/** A home of its own (the settings file lives under it) and an empty
    simulated rack, so that no test reaches real devices or the user's files. */
class ShellEnvironment
{
public:
    ShellEnvironment()      { hid::setBackend (rack->createBackend()); }
    ~ShellEnvironment()     { hid::setBackend (hid::createHidApiBackend()); }

    harness::ScratchHome scratch;
    const juce::File home { scratch.folder };
    std::shared_ptr<SimulatedRack> rack = std::make_shared<SimulatedRack>();
};

//==============================================================================
/** A main component as the window makes it, with a quit counter instead of
    the application's quit. */
class ShellFixture  : public RackTest
{
protected:
    void SetUp() override
    {
        startProgram (false);
    }

    /** Keeps the first scan from running (it would show "No Racks Found"). */
    void holdBackScan()
    {
        main->stopTimer (VeskRecall::scanTimerId);
    }
};
