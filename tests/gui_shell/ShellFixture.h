#pragma once

#include "app/NameDialog.h"
#include "app/VeskRecall.h"
#include "sim/SimulatedRack.h"
#include "units/HidBackend.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
class ModalAction  : private juce::Timer
{
public:
    explicit ModalAction (std::function<void (juce::Component&)> actionToRun)
        : action (std::move (actionToRun))
    {
        startTimer (5);
    }

    ~ModalAction() override { stopTimer(); }

    bool done = false;

private:
    void timerCallback() override
    {
        if (auto* modal = topModal())
        {
            stopTimer();
            done = true;
            action (*modal);
        }
    }

    std::function<void (juce::Component&)> action;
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
    ShellEnvironment()
    {
        oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        home = juce::File::createTempFile ("vesk-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        rack = std::make_shared<SimulatedRack>();
        hid::setBackend (rack->createBackend());
    }

    ~ShellEnvironment()
    {
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File home;
    std::shared_ptr<SimulatedRack> rack;

private:
    juce::String oldHome;
};

//==============================================================================
/** A main component as the window makes it, with a quit counter instead of
    the application's quit. */
class ShellFixture  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<VeskRecall> (&closeRequested);
        main->onQuit = [this] { ++quitCount; };
    }

    void TearDown() override
    {
        main.reset();
    }

    /** Keeps the first scan from running (it would show "No Racks Found"). */
    void holdBackScan()
    {
        main->stopTimer (VeskRecall::scanTimerId);
    }

    ShellEnvironment environment;
    bool closeRequested = false;
    int quitCount = 0;
    std::unique_ptr<VeskRecall> main;
};
