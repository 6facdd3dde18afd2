// Tile actions and the unit popup: excluding a unit from recall, and the
// popup's identify, rename, firmware version and the two unit dialogs.

#include "app/ButtonPopupHandler.h"
#include "app/UnitTypeTable.h"
#include "app/VeskRecall.h"
#include "editors/Order6420.h"
#include "editors/PrePost6440.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"
#include "units/Readers.h"
#include "widgets/NameDialog.h"
#include "widgets/ProgramDialogWindow.h"

namespace
{
    using namespace unitprotocol;

    // Bounds of the waits for a reader's queue to empty. A reader writes one
    // packet per cycle of at most about 200 ms, so two seconds cover the
    // handful of packets these actions queue with room to spare.
    constexpr int renameStopWaitMs = 2000;
    constexpr int renameWaitMs = 2000;

    // Takes ownership of content, which is deleted with the window. The call returns only after
    // the dialog has closed, so callers can release what the dialog used straight afterwards.
    void runUnitDialog (const juce::String& title, juce::Component* content)
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = TRANS (title);
        options.dialogBackgroundColour = juce::Colour (0xFFF3F3F3);
        options.content.setOwned (content);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        ProgramDialogWindow::runModal (options);
        redrawAfterModal();
    }
}

//==============================================================================
ButtonPopupHandler::ButtonPopupHandler (VeskRecall& mainComponent)
    : owner (&mainComponent)
{
}

void ButtonPopupHandler::modalStateFinished (int result)
{
    // A menu dismissed without a choice reports 0. That is passed on too, because runPopupAction
    // also ends the popup mode.
    if (owner != nullptr)
        owner->runPopupAction (result);
}

//==============================================================================
juce::String VeskRecall::filterUnitName (const juce::String& typed)
{
    return unitprotocol::keepNameCharacters (typed);
}

juce::PopupMenu VeskRecall::buildUnitMenu (const UnitEntry& unit)
{
    const auto* type = UnitTypeInfo::find (unit.productId);
    // A product id missing from the type table gets no rename item, nor does firmware that the
    // type's mayRename rejects.
    const bool canRename = type != nullptr && type->mayRename (unit.firmwareVersion);

    juce::PopupMenu menu;

    if (unit.productId != type6440)    menu.addItem (popupIdentify, "Identify Unit");
    if (canRename)                     menu.addItem (popupRename, "Rename Unit");
    if (unit.productId == type6440)    menu.addItem (popupDirectOut, "Direct Out Ctrls");
    if (unit.productId == type6420)    menu.addItem (popupAudioRouter, "Audio Router");

    menu.addItem (popupFirmwareVersion, "Unit Firmware Version");
    menu.addItem (popupBack, "Back...");
    return menu;
}

//==============================================================================
bool VeskRecall::selectUnitButton (int tile, bool toggleExclusion)
{
    if (! juce::isPositiveAndBelow (tile, numTiles))
        return false;

    // The result tells whether the unit on the tile is among the attached devices, matched by
    // path. selectedUnit is set even when it is not, so a false return can still have moved the
    // selection.
    bool found = false;

    for (size_t i = 0; i < unitList.size(); ++i)
    {
        auto& e = unitList[i];

        if (e.buttonSlot != tile)
            continue;

        selectedUnit = (int) i;
        // Reset for each entry on this tile, so that if several share the slot, the result and
        // selectedUnit both describe the last one.
        found = false;

        for (auto& d : hidDevices)
            if (d.path == e.path)
                found = true;

        if (found && toggleExclusion)
        {
            e.excludedFromRecall = ! e.excludedFromRecall;
            // No notification is sent, so setting the state here does not trigger the button's own
            // click handling. The flag is then read back from the button, which keeps it equal to
            // what the tile shows.
            unitButtons[(size_t) tile]->setToggleState (e.excludedFromRecall, juce::dontSendNotification);
            e.excludedFromRecall = unitButtons[(size_t) tile]->getToggleState();
        }
    }

    return found;
}

void VeskRecall::showUnitMenu (VeskButtonWithRack& tile)
{
    // The flag answers one click only.
    tile.popupRequested = false;

    // The call also sets selectedUnit, so it must come before the range check. The popup actions
    // later work on that index.
    if (! selectUnitButton (clickedTile, false) || ! juce::isPositiveAndBelow (selectedUnit, (int) unitList.size()))
        return;

    appMode = appModePopupOpen;
    stopTimer (scanTimerId);
    currentReader.reset();

    // The look-and-feel is a member because showMenuAsync returns while the menu is still open,
    // and the menu does not own it. A local object would be gone before the menu was drawn.
    popupLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    popupLookAndFeel->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFFFFFFFF));
    popupLookAndFeel->setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF000000));

    auto menu = buildUnitMenu (unitList[(size_t) selectedUnit]);
    menu.setLookAndFeel (popupLookAndFeel.get());

    auto area = juce::Rectangle<int> (tile.getScreenX() + 10, tile.getScreenY(), 60, 40);
    // The menu takes ownership of the callback object. The chosen item arrives later through
    // modalStateFinished, so nothing after this call may rely on a result.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area),
                        new ButtonPopupHandler (*this));
}

void VeskRecall::runPopupAction (int result)
{
    // The index is tested again because time has passed since the menu opened. An unusable index
    // skips the action but still reaches the mode reset below.
    if (juce::isPositiveAndBelow (selectedUnit, (int) unitList.size()))
    {
        auto& unit = unitList[(size_t) selectedUnit];

        switch (result)
        {
            case popupIdentify:
                identifyUnit();
                break;

            case popupRename:
                renameUnit();
                break;

            case popupFirmwareVersion:
                showMessageBox ("VeskRecall Unit Firmware", "Firmware version is " + juce::String (unit.firmwareVersion), {});
                break;

            case popupDirectOut:
                showDirectOutputControls();
                break;

            case popupAudioRouter:
                showAudioRouter();
                break;

            default:
                break;
        }
    }

    repaint();
    // Reached for every result, including a dismissed menu; otherwise the program would stay in
    // the popup mode set by showUnitMenu.
    appMode = appModeMainView;
}

//==============================================================================
void VeskRecall::createUnitReader (int unitIndex)
{
    // The shared slot serves one reader at a time.
    currentReader.reset();

    // A bad index leaves the shared slot empty, as does an unknown product type below, so callers
    // test currentReader for null instead of a return value.
    if (! juce::isPositiveAndBelow (unitIndex, (int) unitList.size()))
        return;

    auto& e = unitList[(size_t) unitIndex];
    const auto* type = UnitTypeInfo::find (e.productId);
    currentReader = type != nullptr ? type->createUnitReader (e.path, hidDevices) : nullptr;

    if (currentReader != nullptr)
        currentReader->startThread();
}

// Finds the reader for a single action. A unit type with a role place uses its role reader and
// gets null if there is none, with no fallback. Other units get a new reader in currentReader, and
// isTemporary tells the caller to release it when done.
PacketReader* VeskRecall::readerForAction (int unitIndex, bool& isTemporary)
{
    isTemporary = false;

    if (! juce::isPositiveAndBelow (unitIndex, (int) unitList.size()))
        return nullptr;

    auto& e = unitList[(size_t) unitIndex];

    if (unittypes::roleReaderPlace (e.productId, e.isPrimary) != unittypes::noRoleReader)
        return readerFor (e).get();

    createUnitReader (unitIndex);
    isTemporary = currentReader != nullptr;
    return currentReader.get();
}

void VeskRecall::identifyUnit()
{
    int unitIndex = -1;

    // The unit is looked up by the clicked tile, not by selectedUnit. With no match the index
    // stays -1, which readerForAction answers with null.
    for (size_t i = 0; i < unitList.size(); ++i)
        if (unitList[i].buttonSlot == clickedTile)
            unitIndex = (int) i;

    bool isTemporary = false;
    auto* reader = readerForAction (unitIndex, isTemporary);

    if (reader == nullptr)
        return;

    juce::Thread::sleep (identifywait::beforeStateRequestMs);
    reader->queueStateRequest();
    juce::Thread::sleep (identifywait::beforeIdentifyMs);
    unittypes::queueSetup (*reader, SetupCode::identify, { 0 });
    juce::Thread::sleep (identifywait::afterIdentifyMs);

    // The wait comes before the release below, so that a temporary reader has time to write the
    // identify packet before it is destroyed.
    reader->waitForEmptyQueue (identifywait::queueEmptyMs);

    if (isTemporary)
        currentReader.reset();
}

// Nothing is written unless the name dialog returns a positive result. The name is filtered before
// writeUnitName cuts it to length, so dropped characters do not use up any of the permitted
// length.
void VeskRecall::renameUnit()
{
    juce::String typed;

    // A unit that did not take the packet keeps its old name: so does
    // everything here, and the user is told.
    if (enterUnitName ("Unit Rename", typed) > 0 && ! writeUnitName (filterUnitName (typed)))
        showWarning ("The unit was not renamed: the new name did not reach it");
}

// Sends the new name to the selected unit and changes the program's own copies only once the
// packet has gone out. Units with roles use their running role reader, with streaming stopped
// meanwhile; the others use a temporary reader in the shared slot. A false return means that the
// stored name and the tile are unchanged.
bool VeskRecall::writeUnitName (juce::String newName)
{
    if (! juce::isPositiveAndBelow (selectedUnit, (int) unitList.size()))
        return false;

    newName = newName.substring (0, unitNameLength);

    auto& e = unitList[(size_t) selectedUnit];
    auto* type = UnitTypeInfo::find (e.productId);

    if (type == nullptr)
        return false;

    PacketReader* reader = nullptr;

    if (type->comesInRoles())
    {
        reader = readerFor (e).get();

        if (reader == nullptr)
            return false;

        // The queue is drained before the rename is added, so the later wait mainly measures the
        // rename packet. A timeout here is not fatal, since delivery is checked separately below.
        unittypes::queueCommand (*reader, UnitCommand::stopStreaming);
        reader->waitForEmptyQueue (renameStopWaitMs);
    }
    else
    {
        createUnitReader (selectedUnit);
        reader = currentReader.get();

        if (reader == nullptr)
            return false;

        juce::Thread::sleep (200);
        reader->queueStateRequest();
        juce::Thread::sleep (200);
    }

    reader->startCommand (UnitCommand::unitSetup);
    reader->commandBuffer[3] = (juce::uint8) SetupCode::unitRename;

    // The name occupies unitNameLength bytes from byte 4. Every byte is written, with zeros after
    // the text, so nothing of an earlier command remains: "AB" gives 0x41, 0x42, then zeros. A
    // name of full length has no terminating zero within the field.
    for (int i = 0; i < unitNameLength; ++i)
        reader->commandBuffer[4 + i] = i < newName.length() ? (juce::uint8) (newName[i] & 0xFF) : 0;

    // Read before queuing, because the reader's thread may write the packet at once. If the count
    // is 3 here and 4 after the wait, a write failed and the rename counts as undelivered.
    const auto failedBefore = reader->getFailedWriteCount();
    reader->queuePacket (renamePacketLength, reader->commandBuffer);

    // A unit that cannot take the packet keeps its old name, so neither do we
    // show the new one: the packet must have left the queue, and its write
    // must not have failed on the way.
    const bool delivered = reader->waitForEmptyQueue (renameWaitMs)
                            && reader->getFailedWriteCount() == failedBefore;

    if (delivered)
    {
        juce::Thread::sleep (50);
        // The list entry, the unit's model and the tile each hold the name, so they are changed
        // together.
        e.name = newName.toStdString();

        if (e.unitModel != nullptr)
            e.unitModel->unitName = e.name;

        if (juce::isPositiveAndBelow (e.buttonSlot, numTiles))
        {
            unitButtons[(size_t) e.buttonSlot]->setRackNameText (newName);
            unitButtons[(size_t) e.buttonSlot]->repaint();
        }
    }

    // Done on failure as well, so streaming resumes or the temporary reader is released before the
    // function returns.
    if (type->comesInRoles())
        unittypes::queueCommand (*reader, UnitCommand::startStreaming);
    else
        currentReader.reset();

    if (! delivered)
        return false;

    if (! type->comesInRoles())
    {
        const juce::String label (type->modelLabel);

        // The entry already carries its new name, so the twin tests judge the state after the
        // rename. A shared name takes precedence over a missing one, and the text is left in
        // pendingWarning rather than shown here.
        if (hasSameNameTwin (unitList, e))
            pendingWarning = "Multiple " + label + " racks with the same name, advise rename";
        else if (hasUnnamedTwin (unitList, e))
            pendingWarning = "Multiple " + (e.productId == type3190 ? juce::String ("3190r") : label)
                               + " racks with no name, advise naming";
    }

    return true;
}

//==============================================================================
void VeskRecall::showAudioRouter()
{
    if (! juce::isPositiveAndBelow (selectedUnit, (int) unitList.size())
         || unitList[(size_t) selectedUnit].productId != type6420)
        return;

    createUnitReader (selectedUnit);

    if (currentReader == nullptr)
        return;

    juce::Thread::sleep (200);
    currentReader->queueStateRequest();
    juce::Thread::sleep (200);
    // The unit streams for as long as the dialog is open; the matching stop command follows once
    // it closes.
    unittypes::queueCommand (*currentReader, UnitCommand::startStreaming);

    runUnitDialog ("Audio Router", new Order6420 (this));

    // Other events are handled while the dialog is open and the reader slot is shared, so it is
    // tested again before use.
    if (currentReader != nullptr)
    {
        unittypes::queueCommand (*currentReader, UnitCommand::stopStreaming);
        currentReader.reset();
    }
}

void VeskRecall::showDirectOutputControls()
{
    if (! juce::isPositiveAndBelow (selectedUnit, (int) unitList.size()))
        return;

    auto& e = unitList[(size_t) selectedUnit];

    // The dialog sends through the unit's role reader.
    if (e.productId != type6440 || readerFor (e) == nullptr)
        return;

    // The role reader belongs to the main component and outlasts the dialog, so unlike the audio
    // router nothing is created before or released after.
    runUnitDialog ("Direct Output Controls", new PrePost6440 (this));
}
