// Switching between the editor screens: member functions of VeskRecall.

#include "app/VeskRecall.h"
#include "app/UnitTypeTable.h"

#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "units/PacketReader.h"
#include "units/UnitProtocol.h"

namespace
{
    // setup request, state request and start reporting, as every opener but
    // the 6460's sends them
    void queueOpeningRequests (PacketReader* reader)
    {
        // A missing reader is tolerated: nothing is sent, and the opener still goes on to show its
        // screen.
        if (reader == nullptr)
            return;

        reader->queuePrepareRequest();
        reader->queueStateRequest();
        reader->queueCommand (UnitCommand::startStreaming);
    }
}

//==============================================================================
void VeskRecall::selectUnit (int itemId)
{
    // An id that names no unit (an emptied list reports 0) changes nothing:
    // the unit shown so far stays shown and running.
    const auto index = itemId - 1;

    // Combo ids start at 1 and list indices at 0, so id 1 is unit 0, while id 0 becomes -1 and is
    // turned away here.
    if (! juce::isPositiveAndBelow (index, (int) unitList.size()))
        return;

    // The five combos are kept on the same unit. Notification is asynchronous, so their listeners
    // run after this method has finished and not in the middle of the switch.
    for (auto* combo : { &edit3190->UnitCombo, &edit6420->UnitCombo, &edit6430->UnitCombo,
                         &edit6440->UnitCombo, &edit6460->UnitCombo })
        combo->setSelectedId (itemId, juce::sendNotificationAsync);

    // The index may date from before a rescan that shortened the list, hence the range check.
    if (juce::isPositiveAndBelow (shownUnitIndex, (int) unitList.size()))
    {
        const auto& shown = unitList[(size_t) shownUnitIndex];

        // Has to be a reference: the address comparison below tells the shared reader from a role
        // reader, and a copy would never match.
        if (auto& reader = readerFor (shown))
        {
            reader->queueCommand (UnitCommand::stopStreaming);

            // a role reader stays; the shared one writes what is queued before it ends
            if (&reader == &currentReader)
                currentReader.reset();
        }
    }

    // Set before the editor is opened, because the openers look up their entry through
    // selectedUnit without checking it again.
    selectedUnit = index;
    shownUnitIndex = index;

    const auto& entry = unitList[(size_t) index];

    if (const auto* type = UnitTypeInfo::find (entry.productId))
    {
        // the shared slot's reader gives way to the new unit's own
        if (! type->comesInRoles())
            currentReader.reset();

        type->openEditor (*this, entry.isPrimary);
    }

    giveEditorsSizeMode (largeWindow ? sizeModeLarge : sizeModeSmall);
}

//==============================================================================
void VeskRecall::openEditor3190()
{
    const auto& entry = unitList[(size_t) selectedUnit];

    hideMainView();
    showEditor (*edit3190, entry.productId);

    // Creates the reader that the next line takes from currentReader, so the two must not be
    // swapped. The 6430 and 6420 openers follow the same order.
    createUnitReader (selectedUnit);
    queueOpeningRequests (currentReader.get());

    edit3190->openForUnit();
}

void VeskRecall::openEditor6430()
{
    const auto& entry = unitList[(size_t) selectedUnit];

    showEditor (*edit6430, entry.productId);

    createUnitReader (selectedUnit);
    queueOpeningRequests (currentReader.get());

    edit6430->openForUnit();
}

void VeskRecall::openEditor6420()
{
    const auto& entry = unitList[(size_t) selectedUnit];

    showEditor (*edit6420, entry.productId);

    createUnitReader (selectedUnit);
    queueOpeningRequests (currentReader.get());

    edit6420->openForUnit();
}

void VeskRecall::openEditor6440 (bool primary)
{
    const auto& entry = unitList[(size_t) selectedUnit];

    showEditor (*edit6440, entry.productId);
    // No reader is created here: the 6440 uses the role reader that the scan started for this
    // role, and so does the 6460.
    queueOpeningRequests (readerFor (unitprotocol::type6440, primary).get());

    // Set before openForUnit, so the screen knows its role when it opens.
    edit6440->primaryUnit = primary;
    edit6440->openForUnit();
}

void VeskRecall::openEditor6460 (bool primary)
{
    const auto& entry = unitList[(size_t) selectedUnit];

    hideMainView();
    // Both timers are stopped before the screen is shown and the mixer gets its requests.
    stopTimer (editorRefreshTimerId);
    stopTimer (scanTimerId);
    showEditor (*edit6460, entry.productId);

    // The mixer is asked to report first, then for its state.
    if (auto* reader = readerFor (unitprotocol::type6460, primary).get())
    {
        reader->queueCommand (UnitCommand::startStreaming);
        reader->queuePrepareRequest();
        reader->queueStateRequest();
    }

    edit6460->primaryUnit = primary ? 1 : 0;
    edit6460->openForUnit();
}

void VeskRecall::showEditor (juce::Component& screen, int unitType)
{
    // Compares addresses to spare the wanted screen, so it is not hidden and shown again when it
    // is already up.
    forEachEditor ([&screen] (juce::Component& editor, auto&)
    {
        if (&editor != &screen)
            editor.setVisible (false);
    });

    screen.setBounds (getLocalBounds());
    screen.setVisible (true);
    shownUnitType = unitType;
}

//==============================================================================
void VeskRecall::markUnitReset (int itemId)
{
    // The 3190 combo supplies the text for all five, so an entry worded differently elsewhere is
    // overwritten with this wording.
    auto& reference = edit3190->UnitCombo;
    const auto index = reference.indexOfItemId (itemId);
    auto text = index >= 0 ? reference.getItemText (index) : juce::String();

    // Keeps repeated resets from piling up: "Desk" becomes "Desk(Reset)" and stays so on the next
    // call.
    if (! text.contains ("(Reset)"))
        text << "(Reset)";

    for (auto* combo : { &edit3190->UnitCombo, &edit6460->UnitCombo, &edit6440->UnitCombo,
                         &edit6430->UnitCombo, &edit6420->UnitCombo })
        if (combo->indexOfItemId (itemId) >= 0)
            combo->changeItemText (itemId, text);
}
