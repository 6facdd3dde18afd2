#pragma once

#include "app/NameDialog.h"
#include "app/SimulatedRackWindow.h"
#include "app/VeskRecall.h"
#include "editors/PrePost6440.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "sim/SimulatedRack.h"
#include "units/C6440.h"
#include "units/HidBackend.h"
#include "units/PacketReader.h"
#include "MessageLoop.h"
#include "SimPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace test6440
{
    using messageloop::pump;
    using messageloop::pumpUntil;

    using simpackets::packetsWith;

    /** The fader as the unit reports it for a model level. */
    inline juce::uint8 rawFader (int level)      { return (juce::uint8) (level + C6440::faderLow); }

    /** Answers every modal dialog that opens with `answer`, remembering its
        title and text. */
    class DialogWatcher  : private juce::Timer
    {
    public:
        DialogWatcher()            { startTimer (10); }
        ~DialogWatcher() override  { stopTimer(); }

        juce::StringArray texts;
        int answer = 1;

    private:
        void timerCallback() override
        {
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = modal.getNumModalComponents(); --i >= 0;)
            {
                auto* window = dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i));

                if (window == nullptr)
                    continue;

                if (auto* dialog = dynamic_cast<NameDialog*> (window->getContentComponent()))
                {
                    texts.add (dialog->titleLabel.getText());
                    window->exitModalState (answer);
                    return;
                }
            }
        }
    };
}

//==============================================================================
/** A main component on a simulated rack, scanned, with the 6440 units paired
    by hand with stored models the test fills. */
class Fixture6440  : public ::testing::Test
{
protected:
    void TearDown() override
    {
        main.reset();
        hid::setBackend (hid::createHidApiBackend());
    }

    /** Builds the rack ("6440P:Fad", "6460P:Mix,6440P:Fad" ...), lets the
        test set the simulated panels first, and scans. */
    void useRack (const juce::String& units, const std::function<void()>& beforeScan = {})
    {
        juce::String error;
        rack = SimulatedRackWindow::buildRack (units, error);
        ASSERT_NE (rack, nullptr) << error;

        if (beforeScan)
            beforeScan();

        hid::setBackend (rack->createBackend());
        main = std::make_unique<VeskRecall> (nullptr);
        main->onQuit = [this] { ++quitCount; };
        main->stopTimer (VeskRecall::scanTimerId);
        main->scanForUnits();
        main->scanCount = 1;
    }

    Sim6440& faders (int index = -1)
    {
        for (int i = 0; i < rack->getNumUnits(); ++i)
            if (auto* u = dynamic_cast<Sim6440*> (rack->getUnit (i)); u != nullptr && (index < 0 || i == index))
                return *u;

        throw std::runtime_error ("no 6440 in the rack");
    }

    /** The unit-list index of the first unit of this type. */
    int entryOf (juce::uint16 productId) const
    {
        for (size_t i = 0; i < main->unitList.size(); ++i)
            if (main->unitList[i].productId == productId)
                return (int) i;

        return -1;
    }

    /** Pairs the unit-list entry with a new stored model, filled by `fill`,
        and lists it in every editor's unit list. Returns the stored model. */
    template <typename Model>
    Model& pair (int entryIndex, const std::function<void (Model&)>& fill, const juce::String& itemText)
    {
        auto model = std::make_unique<Model>();
        auto& result = *model;

        if (fill)
            fill (result);

        main->unitList[(size_t) entryIndex].storeModel = model.get();
        main->storeUnits.push_back (std::move (model));

        for (auto* combo : allCombos())
            combo->addItem (itemText, entryIndex + 1);

        return result;
    }

    /** Gives a model everything the simulated 6440 shows now. */
    void copyUnit (C6440& m)
    {
        const auto panel = faders().getPanel();

        for (int c = 0; c < C6440::numChannels; ++c)
        {
            m.channels[(size_t) c].Channel = (juce::uint8) (c + 1);
            m.channels[(size_t) c].Level = (juce::uint8) (panel.channels[(size_t) c].fader - C6440::faderLow);
            m.channels[(size_t) c].Cut = panel.channels[(size_t) c].cut;
            m.channels[(size_t) c].Solo = panel.channels[(size_t) c].solo;
            m.channels[(size_t) c].Pfl = panel.channels[(size_t) c].postFader;
            m.channels[(size_t) c].DO = panel.channels[(size_t) c].postCut;
        }

        m.MainMixL = (juce::uint8) (panel.mainMixL - C6440::faderLow);
        m.MainMixR = (juce::uint8) (panel.mainMixR - C6440::faderLow);
        m.CutSoloIn = panel.cutSoloIn;
    }

    void setFader (int fader, int level)
    {
        auto panel = faders().getPanel();

        if (fader < 16)
            panel.channels[(size_t) fader].fader = test6440::rawFader (level);
        else if (fader == 16)
            panel.mainMixL = test6440::rawFader (level);
        else
            panel.mainMixR = test6440::rawFader (level);

        faders().setPanel (panel);
    }

    /** Opens the editor of the entry through the unit list and lets the unit report. */
    void open (int entryIndex)
    {
        main->selectUnit (entryIndex + 1);
        ASSERT_TRUE (editor().isVisible());
        auto* reader = main->roleReaders[(size_t) editor().roleReaderSlot()].get();
        ASSERT_NE (reader, nullptr);
        const auto counter = reader->getReplyCounter();
        ASSERT_TRUE (test6440::pumpUntil ([=] { return reader->getReplyCounter() > counter; }));
        test6440::pump (60);
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        test6440::pump (30);
    }

    Vesk6440Edit& editor()          { return *main->edit6440; }
    EditorFramework& frame()        { return main->edit6440->framework; }
    OpenGLComponent& strip()        { return main->edit6440->framework.glView; }

    std::vector<int> shownCaps()
    {
        std::vector<int> shown;

        for (int i = 0; i < Vesk6440Edit::numFaders; ++i)
            if (strip().faderCapVisible[(size_t) i])
                shown.push_back (i);

        return shown;
    }

    std::vector<juce::ComboBox*> allCombos()
    {
        return { &main->edit3190->UnitCombo, &main->edit6420->UnitCombo, &main->edit6430->UnitCombo,
                 &main->edit6440->UnitCombo, &main->edit6460->UnitCombo };
    }

    std::shared_ptr<SimulatedRack> rack;
    std::unique_ptr<VeskRecall> main;
    test6440::DialogWatcher dialogs;
    int quitCount = 0;
};
