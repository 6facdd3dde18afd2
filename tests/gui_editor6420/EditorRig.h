#pragma once

// A main component on a simulated rack with one attached unit paired with a
// stored model of its own, for the editor and dialog tests.

#include "app/VeskRecall.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/SimUnitFactory.h"
#include "sim/SimulatedRack.h"
#include "units/HidBackend.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"
#include "MessageLoop.h"
#include "SimPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
    using messageloop::pump;

    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 4000)
    {
        return messageloop::pumpUntil (condition, timeoutMs);
    }

    using simpackets::packetsWith;

    /** Answers every modal dialog window with the given result, remembering
        how many it saw (askOkCancel, the main component's warnings). */
    class ModalAnswerer  : private juce::Timer
    {
    public:
        ModalAnswerer()             { startTimer (10); }
        ~ModalAnswerer() override   { stopTimer(); }

        int answer = 1;
        int seen = 0;
        std::function<bool (juce::Component&)> skip;    // leave this modal to the test

    private:
        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();

            if (modal == nullptr || (skip && skip (*modal)))
                return;

            ++seen;
            modal->exitModalState (answer);
        }
    };

    //==============================================================================
    /** unitType's simulated unit, listed as discovery would list it, with
        storeModel as its paired stored model and the editor lists filled. */
    class EditorRig  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            rack = std::make_shared<SimulatedRack>();
            hid::setBackend (rack->createBackend());

            main = std::make_unique<VeskRecall> (nullptr);
            main->onQuit = [] {};
            main->stopTimer (VeskRecall::scanTimerId);
            main->setSize (1334, 666);
        }

        void TearDown() override
        {
            main.reset();
            hid::setBackend (hid::createHidApiBackend());
        }

        /** Plugs in the unit and lists it; live is the entry's live model,
            stored its paired store model. */
        SimulatedUnit& attach (int unitType, std::unique_ptr<Outboard> liveModel, std::unique_ptr<Outboard> storedModel)
        {
            auto& unit = rack->addUnit (createSimulatedUnit ((juce::uint16) unitType));
            main->hidDevices = rack->enumerate();

            UnitEntry entry;
            entry.productId = (juce::uint16) unitType;
            entry.vendorId = unitprotocol::vendorId;
            entry.path = unit.getPath();
            entry.modelLabel = juce::String (unitType == unitprotocol::type6420 ? "6420" : "6430").toStdString();
            entry.unitModel = std::shared_ptr<Outboard> (liveModel.release());
            entry.unitModel->setModelText (entry.modelLabel);
            entry.buttonSlot = (int) main->unitList.size();

            main->storeUnits.push_back (std::move (storedModel));
            entry.storeModel = main->storeUnits.back().get();
            main->unitList.push_back (entry);
            return unit;
        }

        /** Every editor's unit list as the pairing fills it: one item, id 1. */
        void fillLists (const juce::String& text)
        {
            for (auto* combo : { &main->edit3190->UnitCombo, &main->edit6420->UnitCombo, &main->edit6430->UnitCombo,
                                 &main->edit6440->UnitCombo, &main->edit6460->UnitCombo })
            {
                combo->clear (juce::dontSendNotification);
                combo->addItem (text, 1);
                combo->setSelectedId (1, juce::dontSendNotification);
            }
        }

        std::shared_ptr<SimulatedRack> rack;
        std::unique_ptr<VeskRecall> main;
    };
}

namespace editortest
{
    /** Writes a picture of the component to $VESK_SCREENSHOT_DIR/name.png, for
        looking at by eye; false when the variable is not set. */
    inline bool saveScreenshot (juce::Component& c, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {});

        if (folder.isEmpty())
            return false;

        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
    }
}
