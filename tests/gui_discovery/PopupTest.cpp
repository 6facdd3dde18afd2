/*
 * Checks what clicking a unit's tile does and what the unit's popup menu offers and carries out:
 * exclusion from recall, the firmware box, renaming and identifying. A rack test builds simulated
 * units from a short description with useRack, fills the unit list with scan, and then calls the
 * program's click, menu or action methods directly instead of going through the mouse. Since no
 * real click comes first, the tests set clickedTile, selectedUnit or appMode themselves where an
 * action depends on them. Outcomes are read at both ends: the packets and state of the simulated
 * unit, and the program's list, model, tile and dialogs.
 */
#include "RackFixture.h"

#include "app/SimulatedRackWindow.h"
#include "app/rack/RackContent.h"
#include "units/Outboard.h"

#include <atomic>

namespace
{
    // Searches depth first and tests the root itself before its children, so the first match in
    // child order wins. Returns null when nothing below the root has the name, and callers must
    // check for that.
    juce::Component* findChildNamed (juce::Component& root, const juce::String& name)
    {
        if (root.getName() == name)
            return &root;

        for (auto* child : root.getChildren())
            if (auto* found = findChildNamed (*child, name))
                return found;

        return nullptr;
    }

    // Gives one "id text" string per item, so a comparison covers the result code, the wording and
    // the order together. The iterator stays on the top level and does not enter submenus.
    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

        return texts;
    }

    // Fills in just the two fields the menu cases vary; the rest of the entry keeps its defaults,
    // so no scan or device is needed.
    UnitEntry entry (int productId, int firmwareVersion)
    {
        UnitEntry e;
        e.productId = (juce::uint16) productId;
        e.firmwareVersion = firmwareVersion;
        return e;
    }

    // Shows the eight name bytes, 4 to 11, each followed by a dot, with a zero byte written as "0"
    // so that padding is visible: "Amp" gives "A.m.p.0.0.0.0.0.". A shorter packet gives a shorter
    // string instead of reading past its end.
    juce::String nameBytes (const std::vector<juce::uint8>& packet)
    {
        juce::String s;

        for (size_t i = 4; i < 12 && i < packet.size(); ++i)
            s << (packet[i] == 0 ? juce::String ("0") : juce::String::charToString ((juce::juce_wchar) packet[i])) << ".";

        return s;
    }
}

//==============================================================================
TEST (UnitPopup, ItemsByTypeAndFirmware)
{
    using namespace unitprotocol;

    struct Case { int type; int firmware; const char* items; };

    // Where a type has two rows, they sit on either side of the firmware at which "Rename Unit"
    // appears: 3 for the 6440, 4 for the 6420 and 3190, 7 for the 6460. The 6430 offers it even at
    // version 0, and the 6440 has no identify item.
    const Case cases[] = {
        { type6440, 2,  "4 Direct Out Ctrls|3 Unit Firmware Version|5 Back..." },
        { type6440, 3,  "2 Rename Unit|4 Direct Out Ctrls|3 Unit Firmware Version|5 Back..." },
        { type6420, 3,  "1 Identify Unit|6 Audio Router|3 Unit Firmware Version|5 Back..." },
        { type6420, 4,  "1 Identify Unit|2 Rename Unit|6 Audio Router|3 Unit Firmware Version|5 Back..." },
        { type6430, 0,  "1 Identify Unit|2 Rename Unit|3 Unit Firmware Version|5 Back..." },
        { type6460, 6,  "1 Identify Unit|3 Unit Firmware Version|5 Back..." },
        { type6460, 7,  "1 Identify Unit|2 Rename Unit|3 Unit Firmware Version|5 Back..." },
        { type3190, 3,  "1 Identify Unit|3 Unit Firmware Version|5 Back..." },
        { type3190, 4,  "1 Identify Unit|2 Rename Unit|3 Unit Firmware Version|5 Back..." },
    };

    for (auto& c : cases)
        EXPECT_EQ (itemTexts (VeskRecall::buildUnitMenu (entry (c.type, c.firmware))).joinIntoString ("|"),
                   juce::String (c.items)) << c.type << " v" << c.firmware;
}

TEST (UnitPopup, NameFilterKeepsLettersDigitsAndSpaces)
{
    // The filter does not shorten: these 13 characters come through whole, and the cut to eight
    // belongs to the rename itself.
    EXPECT_EQ (VeskRecall::filterUnitName ("Mix-Bus #1 Left"), "MixBus 1 Left");
    // The accented letter, the underscore and the tab all go; a tab does not count as a space.
    EXPECT_EQ (VeskRecall::filterUnitName (juce::String (juce::CharPointer_UTF8 ("K\xc3\xa9t_\t2"))), "Kt2");
    EXPECT_EQ (VeskRecall::filterUnitName ("-#!"), "");
}

//==============================================================================
TEST_F (RackFixture, PlainClickTogglesExclusion)
{
    useRack ("3190:Kit,6420:Strip");
    scan();

    auto& tile = *main->unitButtons[1];
    // Passing true makes the call act as a plain click, which flips the exclusion. The popup tests
    // pass false to select a unit ahead of an action.
    ASSERT_TRUE (main->selectUnitButton (1, true));
    EXPECT_TRUE (main->unitList[1].excludedFromRecall);
    EXPECT_TRUE (tile.getToggleState());
    EXPECT_EQ (main->selectedUnit, 1);

    ASSERT_TRUE (main->selectUnitButton (1, true));
    EXPECT_FALSE (main->unitList[1].excludedFromRecall);
    EXPECT_FALSE (tile.getToggleState());

    // Tiles without a unit, and indices past the tiles, change nothing.
    EXPECT_FALSE (main->selectUnitButton (5, true));
    EXPECT_FALSE (main->selectUnitButton (16, true));
    EXPECT_FALSE (main->selectUnitButton (-1, true));
    // Refused clicks must leave the earlier selection in place, not clear it.
    EXPECT_EQ (main->selectedUnit, 1);
}

TEST_F (RackFixture, UnitWhoseDeviceWentAwayGetsNoAction)
{
    useRack ("3190:Kit");
    scan();
    // The unit stays in the list while its device is gone, so the refusals below come from the
    // missing device and not from a bad index.
    main->hidDevices.clear();

    EXPECT_FALSE (main->selectUnitButton (0, true));
    EXPECT_FALSE (main->unitList[0].excludedFromRecall);

    main->clickedTile = 0;
    main->showUnitMenu (*main->unitButtons[0]);
    // The mode would be appModePopupOpen had the menu opened, as the next test shows.
    EXPECT_EQ (main->appMode, appModeMainView);
}

TEST_F (RackFixture, PopupOpensAndIsDismissed)
{
    useRack ("6430:EQ");
    scan();
    // Started by hand so that there is a running timer for the menu to stop.
    main->startTimer (VeskRecall::scanTimerId, 300);

    auto& tile = *main->unitButtons[0];
    tile.popupRequested = true;
    main->clickedTile = 0;
    main->showUnitMenu (tile);

    EXPECT_EQ (main->appMode, appModePopupOpen);
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));
    EXPECT_FALSE (tile.popupRequested);

    ASSERT_TRUE (delivered());
    juce::PopupMenu::dismissAllActiveMenus();

    // The menu reports its dismissal through the message loop, so the mode changes only after the
    // loop has run.
    EXPECT_TRUE (pumpUntil ([&] { return main->appMode == appModeMainView; }));
    // Closing the menu returns to the main view but does not start the scan timer again.
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));
}

TEST_F (RackFixture, FirmwareVersionBox)
{
    useRack ("3190:Kit@12");
    scan();
    main->selectUnitButton (0, false);
    // Stands in for the open menu, so that the return to the main view checked below is a real
    // change.
    main->appMode = appModePopupOpen;

    main->runPopupAction (VeskRecall::popupFirmwareVersion);

    ASSERT_EQ (dialogs.asked.size(), 1u);
    EXPECT_EQ (dialogs.asked[0].title, "VeskRecall Unit Firmware");
    EXPECT_EQ (dialogs.asked[0].text, "Firmware version is 12");
    EXPECT_EQ (main->appMode, appModeMainView);
}

TEST_F (RackFixture, ResultsForNoUnitOrNoItemDoNothing)
{
    useRack ("3190:Kit");
    scan();

    // 0 is what a JUCE menu returns when dismissed without a choice; 99 and -3 match no item.
    for (int result : { 0, (int) VeskRecall::popupBack, 99, -3 })
    {
        // Selection and mode are set anew each round, so every result starts from an open popup on
        // a valid unit.
        main->selectedUnit = 0;
        main->appMode = appModePopupOpen;
        main->runPopupAction (result);
        EXPECT_EQ (main->appMode, appModeMainView);
    }

    // Index 7 lies past the one-unit list, so even a valid action must open no box, yet still
    // leave popup mode.
    main->selectedUnit = 7;
    main->appMode = appModePopupOpen;
    main->runPopupAction (VeskRecall::popupFirmwareVersion);
    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_TRUE (dialogs.asked.empty());
    EXPECT_FALSE (main->writeUnitName ("Nope"));
}

//==============================================================================
TEST_F (RackFixture, RenameSendsTheFilteredNameCutToEightCharacters)
{
    struct Case { const char* typed; const char* sent; const char* bytes; };

    // Filtering comes before the cut. "Mix-Bus #1 Left" becomes "MixBus 1 Left" and then "MixBus
    // 1"; cutting first would leave "Mix-Bus " and send "MixBus ". The short name shows the zero
    // padding.
    const Case cases[] = {
        { "Mix-Bus #1 Left", "MixBus 1", "M.i.x.B.u.s. .1." },
        { "Amp",             "Amp",      "A.m.p.0.0.0.0.0." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        useRack ("6430:Old,3190:Kit");
        scan();
        // Confirms that list index 0 is the 6430, since the test pairs it with the rack's unit 0
        // from here on.
        ASSERT_EQ (main->unitList[0].modelLabel, "6430");

        main->selectUnitButton (0, false);
        dialogs.nameToType = c.typed;
        main->renameUnit();

        auto& eq = *rack->getUnit (0);
        auto renames = packetsWith (eq, UnitCommand::unitSetup);
        ASSERT_FALSE (renames.empty());
        // Byte 1 only says that this is a setup packet; byte 3 tells which kind, so both are
        // needed to recognise a rename.
        EXPECT_EQ (renames.back()[3], (juce::uint8) SetupCode::unitRename);
        EXPECT_EQ (nameBytes (renames.back()), juce::String (c.bytes));

        // The name lives in four places, the unit, the list entry, the model and the tile, and a
        // rename has to update them all.
        EXPECT_EQ (eq.getName(), juce::String (c.sent));
        EXPECT_EQ (main->unitList[0].name, std::string (c.sent));
        EXPECT_EQ (main->unitList[0].unitModel->unitName, std::string (c.sent));
        EXPECT_EQ (main->unitButtons[0]->rackNameText, juce::String (c.sent));
        EXPECT_EQ (main->currentReader, nullptr);

        dialogs.asked.clear();
        // The program goes before the next round builds another rack.
        main.reset();
    }
}

TEST_F (RackFixture, RenameToNoNameBesideAnUnnamedTwinWarns)
{
    // The second 3190 has no name, so clearing the first one's name leaves two that cannot be told
    // apart.
    useRack ("3190:Kit,3190");
    scan();
    ASSERT_EQ (main->unitList[0].name, "Kit");

    main->selectUnitButton (0, false);
    ASSERT_TRUE (main->writeUnitName (""));

    EXPECT_EQ (main->unitList[0].name, "");
    EXPECT_EQ (main->pendingWarning, "Multiple 3190r racks with no name, advise naming");
}

TEST_F (RackFixture, RenameOfARoleUnitStopsAndRestartsItsStream)
{
    useRack ("6460P:Mix@7");
    scan();
    auto& mixer = *rack->getUnit (0);
    // Drops what the scan sent, so that the commands collected below belong to the rename alone.
    mixer.clearReceivedPackets();

    main->selectUnitButton (0, false);
    ASSERT_TRUE (main->writeUnitName ("Bus"));
    // The role reader sends from a queue, so the packets are complete only once it is empty.
    ASSERT_TRUE (pumpUntil ([&] { return main->roleReaders[0]->getQueuedPacketCount() == 0; }));

    juce::StringArray commands;
    for (auto& p : mixer.getReceivedPackets())
        commands.add (juce::String (p[1]));

    // The joined string fixes both the number and the order of the commands: an extra, missing or
    // swapped packet fails.
    EXPECT_EQ (commands.joinIntoString (" "), "8 15 7");
    EXPECT_EQ (mixer.getName(), "Bus");

    // Without its role reader nothing is sent and nothing changes.
    main->roleReaders[0].reset();
    EXPECT_FALSE (main->writeUnitName ("Other"));
    EXPECT_EQ (main->unitList[0].name, "Bus");
}

// The rename packet's write outlives its bound and then lands: the unit has
// the new name, and so have the list, the model and the tile, with no
// warning. One that never lands leaves the old name, and says so.
TEST_F (RackFixture, ARenameWhoseWriteLandsLateIsARename)
{
    struct Case { const char* units; bool lands; };

    // The 6430 is renamed through a reader opened for the purpose, the two primary units through
    // their role readers, so a late write is tried on both paths.
    const Case cases[] = {
        { "6430:Old",    true  },
        { "6460P:Old@7", true  },
        { "6440P:Old@3", true  },
        { "6430:Old",    false },
    };

    const auto isRename = [] (const juce::uint8* p, size_t n)
    {
        // The length test comes first because byte 3 is read.
        return n > 3 && p[1] == (juce::uint8) UnitCommand::unitSetup && p[3] == (juce::uint8) SetupCode::unitRename;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.units) + (c.lands ? ", lands" : ", never ends"));
        useRack (c.units);
        scan();
        ASSERT_EQ (main->unitList.size(), 1u);
        auto& unit = *rack->getUnit (0);
        // The dialogs object outlives each round, so earlier texts would otherwise be counted
        // again.
        dialogs.clear();

        std::atomic<bool> leftInFlight { false };

        if (c.lands)
        {
            unit.leaveWriteInFlight ([&] (const juce::uint8* p, size_t n)
            {
                // The assignment is also the answer: the flag records whether the last packet
                // asked about was the rename, and only a rename is held in flight.
                return leftInFlight = isRename (p, n);
            });
        }
        else
        {
            // the rename is the second write of its reader, after the state request
            unit.setWriteDelay (SimulatedUnit::writeNeverEnds, 2);
        }

        main->clickedTile = 0;
        main->selectUnitButton (0, false);
        dialogs.nameToType = "New";
        main->renameUnit();

        const auto expected = juce::String (c.lands ? "New" : "Old");
        EXPECT_EQ (unit.getName(), expected);
        EXPECT_EQ (main->unitList[0].name, expected.toStdString());
        EXPECT_EQ (main->unitList[0].unitModel->unitName, expected.toStdString());
        EXPECT_EQ (main->unitButtons[0]->rackNameText, expected);
        // Empty in both outcomes: a failed rename is told in a dialog, not through the pending
        // warning.
        EXPECT_EQ (main->pendingWarning, "");

        if (c.lands)
        {
            EXPECT_TRUE (leftInFlight) << "the rename's write was never left in flight";
            EXPECT_EQ (dialogs.texts().joinIntoString (" / "), "");   // the name entry alone
        }
        else
        {
            // The name entry comes first and adds no text, hence the separator at the start.
            EXPECT_EQ (dialogs.texts().joinIntoString (" / "), " / The unit was not renamed: the new name did not reach it");
        }

        EXPECT_TRUE (releaseRack()) << "a write left hanging still holds the rack";
    }
}

TEST_F (RackFixture, IdentifyAsksForStateThenIdentifies)
{
    useRack ("3190:Kit");
    scan();
    auto& comp = *rack->getUnit (0);
    // With the scan's packets gone, index 0 is the state request and index 1 the identify command.
    comp.clearReceivedPackets();

    main->clickedTile = 0;
    main->selectUnitButton (0, false);
    main->identifyUnit();

    auto packets = comp.getReceivedPackets();
    ASSERT_EQ (packets.size(), 2u);
    EXPECT_EQ (packets[0][1], (juce::uint8) UnitCommand::requestState);
    EXPECT_EQ (packets[0][3], 1);
    EXPECT_EQ (packets[0][4], 0);
    EXPECT_EQ (packets[1][1], (juce::uint8) UnitCommand::unitSetup);
    EXPECT_EQ (packets[1][3], (juce::uint8) SetupCode::identify);
    EXPECT_EQ (packets[1][4], 0);
    // Byte 2 goes up by one from packet to packet. The cast keeps the comparison in one byte, so
    // 255 is followed by 0.
    EXPECT_EQ (packets[1][2], (juce::uint8) (packets[0][2] + 1));
    EXPECT_EQ (comp.getIdentifyCount(), 1);
    EXPECT_EQ (main->currentReader, nullptr);
}

//==============================================================================
// The rack window follows its units: a unit renamed through the popup shows
// its new name on its tab (and keeps it through a rescan), and the tab of a
// unit told to identify itself flashes while the unit does.
TEST_F (RackFixture, TheRackWindowsTabsFollowRenameAndIdentify)
{
    useRack ("6430:Old,3190:Kit");
    SimulatedRackWindow window (rack);
    scan();
    ASSERT_EQ (main->unitList[0].modelLabel, "6430");

    // Looks the tab up afresh by its present text, and gives null if the tab column or such a tab
    // is not there.
    auto tabNamed = [&window] (const juce::String& name) -> juce::TextButton*
    {
        if (auto* column = findChildNamed (window, "unit tabs"))
            for (auto* child : column->getChildren())
                if (auto* tab = dynamic_cast<juce::TextButton*> (child); tab != nullptr && tab->getButtonText() == name)
                    return tab;

        return nullptr;
    };

    ASSERT_NE (tabNamed ("6430 Old"), nullptr);
    // This pointer is kept across the rename and the rescan, so the checks also require the same
    // button to be relabelled, not replaced.
    auto* eqTab = tabNamed ("6430 Old");

    main->clickedTile = 0;
    main->selectUnitButton (0, false);
    main->appMode = appModePopupOpen;
    dialogs.nameToType = "New";
    main->runPopupAction (VeskRecall::popupRename);
    ASSERT_EQ (rack->getUnit (0)->getName(), "New");

    EXPECT_TRUE (pumpUntil ([&] { return eqTab->getButtonText() == "6430 New"; })) << eqTab->getButtonText();
    EXPECT_EQ (eqTab->getName(), "6430 New");
    EXPECT_EQ (tabNamed ("6430 Old"), nullptr);

    // the rescan reads the name back from the unit
    main->rescan();
    // Leaves the scan called next as the one that runs, not one started by the timer.
    main->stopTimer (VeskRecall::scanTimerId);
    scan();
    ASSERT_EQ (main->unitList.size(), 2u);
    EXPECT_EQ (main->unitList[0].name, "New");
    ASSERT_TRUE (delivered());    // told of everything the rescan did: it keeps the name
    EXPECT_EQ (eqTab->getButtonText(), "6430 New");

    // identify: the tab flashes, and stops once the unit is done
    auto& comp = *rack->getUnit (1);
    auto* compTab = tabNamed ("3190 Kit");
    ASSERT_NE (compTab, nullptr);
    // Taken before anything flashes; it is the reference for both tabs.
    const auto steady = compTab->findColour (juce::TextButton::buttonColourId);
    comp.setIdentifyDuration (600000);     // however long the program is held up

    main->clickedTile = 1;
    main->selectUnitButton (1, false);
    main->appMode = appModePopupOpen;
    main->runPopupAction (VeskRecall::popupIdentify);
    ASSERT_EQ (comp.getIdentifyCount(), 1);

    auto colour = [compTab] { return compTab->findColour (juce::TextButton::buttonColourId); };
    // Lit, steady and lit again: one change of colour would not tell a flash from a tab that stays
    // lit.
    EXPECT_TRUE (pumpUntil ([&] { return colour() != steady; }));
    EXPECT_TRUE (pumpUntil ([&] { return colour() == steady; }));
    EXPECT_TRUE (pumpUntil ([&] { return colour() != steady; })) << "it lit once and stayed";
    EXPECT_EQ (eqTab->findColour (juce::TextButton::buttonColourId), steady) << "the other unit did not identify";

    comp.setIdentifyDuration (0);
    EXPECT_TRUE (pumpUntil ([&] { return colour() == steady; }));
    // A steady colour may just be the dark half of a flash, so the test waits four intervals and
    // looks again.
    ASSERT_TRUE (outlast (4 * RackContent::flashIntervalMs, "four flashes' time"));
    EXPECT_EQ (colour(), steady);
}
