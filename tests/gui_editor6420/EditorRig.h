#pragma once

// A main component on a simulated rack with one attached unit paired with a
// stored model of its own, for the editor and dialog tests.

#include "app/UnitTypeTable.h"
#include "units/PacketReader.h"
#include "RackTest.h"
#include "SimPackets.h"

#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
    using messageloop::pump;
    using messageloop::pumpUntil;

    using simpackets::packetsWith;

    using ModalAnswerer = harness::ModalAnswerer;

    //==============================================================================
    /** unitType's simulated unit, listed as discovery would list it, with
        storeModel as its paired stored model and the editor lists filled. */
    class EditorRig  : public RackTest
    {
    protected:
        void SetUp() override
        {
            startProgram();
            main->setSize (1334, 666);
        }

        /** Plugs in the unit and lists it; live is the entry's live model,
            stored its paired store model. */
        SimulatedUnit& attach (int unitType, std::unique_ptr<Outboard> liveModel, std::unique_ptr<Outboard> storedModel)
        {
            auto& unit = rack->addUnit (createSimulatedUnit ((juce::uint16) unitType));
            auto& entry = listUnit (unit, unitType, std::shared_ptr<Outboard> (liveModel.release()),
                                    unitType == unitprotocol::type6420 ? "6420" : "6430");

            main->storeUnits.push_back (std::move (storedModel));
            entry.storeModel = main->storeUnits.back();
            return unit;
        }

        /** Every editor's unit list as the pairing fills it: one item, id 1. */
        void fillLists (const juce::String& text)
        {
            for (auto* combo : allCombos())
            {
                combo->clear (juce::dontSendNotification);
                combo->addItem (text, 1);
                combo->setSelectedId (1, juce::dontSendNotification);
            }
        }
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
