#pragma once

#include "app/NameDialog.h"
#include "app/SimulatedRackWindow.h"
#include "app/VeskRecall.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "sim/SimulatedRack.h"
#include "units/C6460.h"
#include "units/HidBackend.h"
#include "units/PacketReader.h"
#include "MessageLoop.h"
#include "SimPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace test6460
{
    using messageloop::pump;
    using messageloop::pumpUntil;

    using simpackets::packetsWith;
    using simpackets::commandCodes;

    /** Answers every modal message box, remembering its text. */
    class DialogWatcher  : private juce::Timer
    {
    public:
        DialogWatcher()            { startTimer (10); }
        ~DialogWatcher() override  { stopTimer(); }

        juce::StringArray texts;

    private:
        void timerCallback() override
        {
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = modal.getNumModalComponents(); --i >= 0;)
                if (auto* window = dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i)))
                    if (auto* dialog = dynamic_cast<NameDialog*> (window->getContentComponent()))
                    {
                        texts.add (dialog->titleLabel.getText());
                        window->exitModalState (1);
                        return;
                    }
        }
    };
}

//==============================================================================
/** A main component on a scanned simulated rack whose 6460 is paired by hand
    with a stored model taken from the unit's own report, which each test
    then changes where it wants the unit to differ. */
class Fixture6460  : public ::testing::Test
{
protected:
    void TearDown() override
    {
        main.reset();
        hid::setBackend (hid::createHidApiBackend());
    }

    void useRack (const juce::String& units)
    {
        juce::String error;
        rack = SimulatedRackWindow::buildRack (units, error);
        ASSERT_NE (rack, nullptr) << error;

        hid::setBackend (rack->createBackend());
        main = std::make_unique<VeskRecall> (nullptr);
        main->onQuit = [this] { ++quitCount; };
        main->stopTimer (VeskRecall::scanTimerId);
        main->scanForUnits();
        main->scanCount = 1;
        entry = entryOf (unitprotocol::type6460);
        ASSERT_GE (entry, 0);
    }

    template <typename Unit>
    Unit& simUnit()
    {
        for (int i = 0; i < rack->getNumUnits(); ++i)
            if (auto* u = dynamic_cast<Unit*> (rack->getUnit (i)))
                return *u;

        throw std::runtime_error ("no such unit in the rack");
    }

    Sim6460& mixer()        { return simUnit<Sim6460>(); }
    Sim6440& faders()       { return simUnit<Sim6440>(); }

    int entryOf (juce::uint16 productId) const
    {
        for (size_t i = 0; i < main->unitList.size(); ++i)
            if (main->unitList[i].productId == productId)
                return (int) i;

        return -1;
    }

    /** Pairs the 6460 with a stored model of what it reports now, changed by
        `change`, and lists it in every editor's unit list. */
    C6460& pairLikeUnit (const std::function<void (C6460&)>& change = {})
    {
        auto* reader = main->roleReaders[0].get();
        EXPECT_NE (reader, nullptr);

        // a 6460 without a 6440 of its role is not polled by the link: ask it
        reader->queueCommand (UnitCommand::startStreaming);
        EXPECT_TRUE (test6460::pumpUntil ([reader] { return reader->getReplyCounter() > 0; }));

        auto model = std::make_unique<C6460>();
        model->decodeReply (reader->getReplyData().data());
        model->echoByte = 0;

        if (change)
            change (*model);

        auto& stored = *model;
        main->unitList[(size_t) entry].storeModel = model.get();
        main->storeUnits.push_back (std::move (model));

        for (auto* combo : { &main->edit3190->UnitCombo, &main->edit6420->UnitCombo, &main->edit6430->UnitCombo,
                             &main->edit6440->UnitCombo, &main->edit6460->UnitCombo })
            combo->addItem ("6460 [Mix] (Primary)", entry + 1);

        return stored;
    }

    void open()
    {
        main->selectUnit (entry + 1);
        ASSERT_TRUE (editor().isVisible());
        test6460::pump (100);
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        test6460::pump (30);
    }

    void changeMixer (const std::function<void (Sim6460::Panel&)>& change)
    {
        auto panel = mixer().getPanel();
        change (panel);
        mixer().setPanel (panel);
    }

    std::vector<int> shownPots()
    {
        std::vector<int> shown;

        for (int k = 0; k < Vesk6460Edit::numPots; ++k)
            if (editor().potDisplays[k]->isVisible())
                shown.push_back (k);

        return shown;
    }

    std::vector<int> shownSwitches()
    {
        std::vector<int> shown;

        for (int i = 0; i < Vesk6460Edit::numComparedSwitches; ++i)
            if (editor().switchDisplays[i]->isVisible())
                shown.push_back (i);

        return shown;
    }

    Vesk6460Edit& editor()          { return *main->edit6460; }
    EditorFramework& frame()        { return main->edit6460->framework; }

    std::shared_ptr<SimulatedRack> rack;
    std::unique_ptr<VeskRecall> main;
    test6460::DialogWatcher dialogs;
    int entry = -1;
    int quitCount = 0;
};
