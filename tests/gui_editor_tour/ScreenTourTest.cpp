// A tour of every screen for looking at by eye: the program's own window on
// the default simulated rack, a store saved and loaded again after a few
// controls moved, then each editor stopped and mid-recall at both window
// sizes, and the two unit dialogs at both sizes. scripts/screenshots.sh
// runs it with VESK_SCREENSHOT_DIR set (it needs ImageMagick's import, which
// also catches the OpenGL view); without the variable it is skipped.

#include "app/SimulatedRackWindow.h"
#include "editors/Order6420.h"
#include "editors/PrePost6440.h"
#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6430.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "units/PacketReader.h"
#include "RackTest.h"

namespace
{
    juce::File screenshotFolder()
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("VESK_SCREENSHOT_DIR", {});
        return folder.isEmpty() ? juce::File() : juce::File (folder);
    }

    /** The screen under the component, as the display shows it. */
    bool shoot (const juce::Component& c, const juce::String& name)
    {
        messageloop::pump (400);   // a few frames of the OpenGL view
        const auto b = c.getScreenBounds();
        const auto crop = juce::String (b.getWidth()) + "x" + juce::String (b.getHeight())
                        + "+" + juce::String (b.getX()) + "+" + juce::String (b.getY());
        const auto file = screenshotFolder().getChildFile (name + ".png");

        juce::ChildProcess import;

        return import.start (juce::StringArray { "import", "-window", "root", "-crop", crop, file.getFullPathName() })
            && import.waitForProcessToFinish (20000)
            && file.existsAsFile();
    }

    /** A component drawn by itself (no OpenGL inside, so nothing is missed). */
    bool snapshot (juce::Component& c, const juce::String& name)
    {
        const auto file = screenshotFolder().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
    }

    const char* typeName (juce::uint16 productId)
    {
        switch (productId)
        {
            case unitprotocol::type6460: return "6460";
            case unitprotocol::type3190: return "3190";
            case unitprotocol::type6440: return "6440";
            case unitprotocol::type6420: return "6420";
            case unitprotocol::type6430: return "6430";
            default:                     return "unknown";
        }
    }
}

class ScreenTour  : public RackTest
{
protected:
    juce::Component& editorFor (juce::uint16 productId)
    {
        auto& p = program();

        switch (productId)
        {
            case unitprotocol::type6460: return *p.edit6460;
            case unitprotocol::type3190: return *p.edit3190;
            case unitprotocol::type6440: return *p.edit6440;
            case unitprotocol::type6420: return *p.edit6420;
            default:                     return *p.edit6430;
        }
    }

    EditorFramework& frameworkFor (juce::uint16 productId)
    {
        auto& p = program();

        switch (productId)
        {
            case unitprotocol::type6460: return p.edit6460->framework;
            case unitprotocol::type3190: return p.edit3190->framework;
            case unitprotocol::type6440: return p.edit6440->framework;
            case unitprotocol::type6420: return p.edit6420->framework;
            default:                     return p.edit6430->framework;
        }
    }

    void useSize (bool large)
    {
        auto& p = program();

        if ((p.getWidth() > 1334) != large)
            p.toggleWindowSize();

        ASSERT_TRUE (pumpUntil ([&] { return p.getWidth() == (large ? 2001 : 1334); }));
    }

    /** Moves a few controls of every unit away from what the store holds. */
    void moveSomeControls()
    {
        if (auto* u = findSimUnit<Sim3190>())
        {
            u->setPotReading (2, 30);
            u->setSwitch (2, true);
        }

        if (auto* u = findSimUnit<Sim6420>())
        {
            u->setPot (4, 200);
            u->setPot (14, 60);
        }

        if (auto* u = findSimUnit<Sim6430>())
        {
            u->setPot (2, 200);
            u->setPot (25, 40);
            u->setSwitch (0, true);
        }

        if (auto* u = findSimUnit<Sim6440>())
        {
            faderPanelAsStored = u->getPanel();
            auto panel = u->getPanel();
            panel.channels[2].fader = 180;
            panel.channels[9].fader = 120;
            u->setPanel (panel);
        }

        if (auto* u = findSimUnit<Sim6460>())
        {
            auto panel = u->getPanel();
            panel.channels[3].pan = 200;
            panel.channels[6].level = 180;
            panel.channels[1].cue = true;
            u->setPanel (panel);
        }
    }

    /** Cuts channel 5 of the fader unit. Done just before its editor is
        shown: the 6460 of its role is toured first, and that recall sends the
        6460's stored cut switches, which the link copies into the 6440. */
    void cutChannelFiveOfTheFaderUnit()
    {
        if (auto* u = findSimUnit<Sim6440>())
        {
            auto panel = u->getPanel();
            panel.channels[4].cut = true;
            u->setPanel (panel);
        }
    }

    template <typename Dialog>
    void shootDialog (const juce::String& title, const juce::String& name)
    {
        auto* content = new Dialog (&program());
        juce::DialogWindow window (title, juce::Colour (0xFFF3F3F3), true, false);
        window.setUsingNativeTitleBar (true);
        window.setContentOwned (content, true);
        window.centreWithSize (window.getWidth(), window.getHeight());
        window.setVisible (true);
        window.enterModalState (true);
        pump (500);   // the direct-output dialog reads the routing after 200 ms
        content->repaint();
        pump (100);
        EXPECT_TRUE (snapshot (*content, name)) << name;
        window.exitModalState (0);
        pump (50);
    }

    harness::ModalAnswerer answerer;
    Sim6440::Panel faderPanelAsStored;
};

TEST_F (ScreenTour, EveryEditorAtBothSizesAndBothDialogs)
{
    if (! screenshotFolder().isDirectory())
        GTEST_SKIP() << "set VESK_SCREENSHOT_DIR to an existing folder to take the pictures";

    answerer.onPairing = [] (UnitsAndSnapshots& pairing) { pairing.acceptPairing(); };
    buildRack (RackList::defaultUnits);
    openWindow();
    auto& main = program();

    const auto storeFile = home.folder.getChildFile ("Tour.xml");
    main.storeFileChooser = [&storeFile] (bool) { return storeFile; };

    ASSERT_TRUE (pumpUntil ([&] { return main.unitList.size() == 7 && ! main.scanInProgress; }, 20000));
    EXPECT_TRUE (shoot (*window, "main-view"));

    main.saveButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return storeFile.existsAsFile() && main.currentReader == nullptr; }, 20000));

    moveSomeControls();
    main.loadButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return main.appMode == appModeStopped || main.shownUnitIndex >= 0; }, 10000));
    pump (300);

    for (size_t i = 0; i < main.unitList.size(); ++i)
    {
        const auto entry = main.unitList[i];
        const auto productId = entry.productId;
        const auto twoRoles = productId == unitprotocol::type6440 || productId == unitprotocol::type6460;

        if (entry.storeModel == nullptr || (twoRoles && ! entry.isPrimary))
            continue;

        for (bool large : { false, true })
        {
            const juce::String name = "editor-" + juce::String (typeName (productId)) + (large ? "-large" : "-small");
            SCOPED_TRACE (name);
            useSize (large);

            if (productId == unitprotocol::type6440)
                cutChannelFiveOfTheFaderUnit();

            main.selectUnit ((int) i + 1);
            auto& editor = editorFor (productId);
            auto& frame = frameworkFor (productId);
            ASSERT_TRUE (pumpUntil ([&] { return editor.isVisible() && frame.reader() != nullptr
                                                  && frame.reader()->getReplyCounter() > 0; }));

            if (productId == unitprotocol::type6440)   // the cut shows as channel 5's red lamp
            {
                EXPECT_TRUE (pumpUntil ([&] { return frame.glView.buttonStates[4] == 2; }));
            }

            pump (300);
            EXPECT_TRUE (shoot (*window, name + "-stopped"));

            frame.startButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return main.appMode == appModeRunning; }));
            pump (300);
            EXPECT_TRUE (shoot (*window, name + "-running"));

            if (productId == unitprotocol::type6440)
            {
                // the faders back where the store has them: "UNIT RESET" beside the recall toggles
                auto* faders = findSimUnit<Sim6440>();
                const auto moved = faders->getPanel();
                faders->setPanel (faderPanelAsStored);
                ASSERT_TRUE (pumpUntil ([&] { return frame.giantLegend.isVisible(); }));
                EXPECT_TRUE (shoot (*window, name + "-reset"));
                faders->setPanel (moved);
                ASSERT_TRUE (pumpUntil ([&] { return ! frame.giantLegend.isVisible(); }));
            }

            frame.startButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return main.appMode != appModeRunning; }));
        }
    }

    for (bool large : { false, true })
    {
        useSize (large);
        const juce::String size (large ? "-large" : "-small");

        // the audio router works on the 6420's reader, which its editor made
        const auto strip = entryOf (unitprotocol::type6420);
        ASSERT_GE (strip, 0);
        main.selectUnit (strip + 1);
        ASSERT_TRUE (pumpUntil ([&] { return main.currentReader != nullptr && main.currentReader->getReplyCounter() > 0; }));
        shootDialog<Order6420> ("Audio Router", "dialog-audio-router" + size);

        // the direct-output dialog works on the selected 6440's role reader
        for (size_t i = 0; i < main.unitList.size(); ++i)
            if (main.unitList[i].productId == unitprotocol::type6440 && main.unitList[i].isPrimary)
                main.selectedUnit = (int) i;

        shootDialog<PrePost6440> ("Direct Output Controls", "dialog-direct-outputs" + size);
    }
}
