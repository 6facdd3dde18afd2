#pragma once

#include "app/NameDialog.h"
#include "app/SimulatedRackWindow.h"
#include "app/VeskRecall.h"
#include "sim/SimulatedRack.h"
#include "units/HidBackend.h"
#include "units/PacketReader.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

//==============================================================================
/** Answers every modal dialog that opens (nested loops keep timers running),
    remembering its title and main text; a name entry gets nameToType first. */
class DialogWatcher  : private juce::Timer
{
public:
    struct Seen
    {
        juce::String title, text;
    };

    DialogWatcher()            { startTimer (10); }
    ~DialogWatcher() override  { stopTimer(); }

    std::vector<Seen> seen;
    juce::String nameToType;
    int answer = 1;

    juce::StringArray texts() const
    {
        juce::StringArray result;

        for (auto& d : seen)
            result.add (d.text);

        return result;
    }

private:
    void timerCallback() override
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
        {
            if (auto* window = dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i)))
            {
                Seen d { window->getName(), {} };

                if (auto* dialog = dynamic_cast<NameDialog*> (window->getContentComponent()))
                {
                    d.text = dialog->mode == nameDialogTextEntry ? juce::String() : dialog->titleLabel.getText();

                    if (dialog->mode == nameDialogTextEntry)
                        dialog->nameEditor.setText (nameToType);
                }

                seen.push_back (d);
                window->exitModalState (answer);
                return;
            }
        }
    }
};

//==============================================================================
/** A main component on a simulated rack, with the automatic first scan held
    back so that each test runs its scan itself. */
class RackFixture  : public ::testing::Test
{
protected:
    void TearDown() override
    {
        main.reset();
    }

    void useRack (const juce::String& units)
    {
        juce::String error;
        rack = SimulatedRackWindow::buildRack (units, error);
        ASSERT_NE (rack, nullptr) << error;
        start();
    }

    void useRack (std::shared_ptr<SimulatedRack> r)
    {
        rack = std::move (r);
        start();
    }

    void start()
    {
        hid::setBackend (rack->createBackend());
        main = std::make_unique<VeskRecall> (nullptr);
        main->onQuit = [] {};
        main->stopTimer (VeskRecall::scanTimerId);
    }

    void scan()
    {
        main->scanForUnits();
    }

    static void pump (int ms)    { messageloop::pump (ms); }

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        return messageloop::pumpUntil (condition, timeoutMs);
    }

    template <typename Unit>
    Unit& unit (int index)
    {
        auto* u = dynamic_cast<Unit*> (rack->getUnit (index));
        EXPECT_NE (u, nullptr);
        return *u;
    }

    /** Model, name and role text of each visible tile, as "model|name|role". */
    juce::StringArray visibleTiles() const
    {
        juce::StringArray result;

        for (auto& tile : main->unitButtons)
            if (tile->isVisible())
                result.add (tile->rackModelText + "|" + tile->rackNameText + "|" + tile->rackRoleText);

        return result;
    }

    juce::StringArray tileNames() const
    {
        juce::StringArray result;

        for (auto& e : main->unitList)
            result.add (e.name);

        return result;
    }

    /** Packets a unit took whose command byte is command. */
    static std::vector<std::vector<juce::uint8>> packetsWith (const SimulatedUnit& u, UnitCommand command)
    {
        std::vector<std::vector<juce::uint8>> result;

        for (auto& p : u.getReceivedPackets())
            if (p.size() > 1 && p[1] == (juce::uint8) command)
                result.push_back (p);

        return result;
    }

    std::shared_ptr<SimulatedRack> rack;
    std::unique_ptr<VeskRecall> main;
    DialogWatcher dialogs;
};
