// Pairing a loaded recall store with the attached units: member functions of VeskRecall.

#include "app/VeskRecall.h"

#include "app/Pairing.h"
#include "app/UnitsAndSnapshots.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "units/Outboard.h"
#include "widgets/NameDialog.h"
#include "widgets/ProgramDialogWindow.h"

namespace
{
    // The same call goes to the unit list of all five editors, so their items and selection stay
    // alike whichever editor is showing. The editor pointers are dereferenced unchecked and must
    // all exist before this runs.
    template <typename Fn>
    void forEachUnitCombo (VeskRecall& main, Fn&& fn)
    {
        fn (main.edit3190->UnitCombo);
        fn (main.edit6420->UnitCombo);
        fn (main.edit6430->UnitCombo);
        fn (main.edit6440->UnitCombo);
        fn (main.edit6460->UnitCombo);
    }
}

//==============================================================================
void VeskRecall::applyLoadedStore()
{
    // False means that no unit takes part in the recall or that the pairing dialog was not
    // accepted; neither gets a warning here.
    if (! matchStoreToUnits())
        return;

    // Matching resets selectedUnit to -1 and only a successful fillStoreLists raises it, so a
    // negative value means no pair was made.
    if (selectedUnit < 0)
    {
        showWarning ("No unit matches that recall store");
        return;
    }

    selectUnit (edit6460->UnitCombo.getSelectedId());
}

bool VeskRecall::matchStoreToUnits()
{
    // The lists are emptied before any early return, so a failed or cancelled match leaves no
    // items from the previous store.
    forEachUnitCombo (*this, [] (juce::ComboBox& c) { c.clear (juce::sendNotificationAsync); });

    if (! Pairing::anyIncluded (unitList))
        return false;

    if (! Pairing::needsDialog (unitList, storeUnits))
    {
        selectedUnit = -1;
        int firstItemId = 0;

        for (size_t k = 0; k < unitList.size(); ++k)
        {
            auto& entry = unitList[k];
            entry.storeModel = nullptr;

            if (entry.excludedFromRecall)
                continue;

            // Candidates are tried in order until fillStoreLists takes one, so a unit gets at most
            // one store and one list item.
            for (auto s : Pairing::automaticCandidates (entry, storeUnits))
                if (fillStoreLists ((int) k, s, firstItemId))
                    break;
        }

        return true;
    }

    pairingDialog = std::make_unique<UnitsAndSnapshots>();
    pairingDialog->pairStoreWithUnits (*this);

    if (const auto unlisted = pairingDialog->getNumUnlistedStores(); unlisted > 0)
        showWarning ("The recall store holds " + juce::String ((int) storeUnits.size())
                     + " units; " + juce::String (unlisted) + " of them cannot be listed for pairing");

    juce::DialogWindow::LaunchOptions options;
    // The member keeps ownership of the dialog content, so it survives the closing of the window.
    options.content.setNonOwned (pairingDialog.get());
    options.dialogTitle = "Units And Recall Stores";
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = juce::Colour (0xFF7F7F7F);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    const auto result = ProgramDialogWindow::runModal (options);
    redrawAfterModal();

    if (result != pairingAccepted)
        return false;

    selectedUnit = -1;
    int firstItemId = 0;

    // Indices need no check here, because fillStoreLists rejects a pair that is out of range,
    // empty or unsuitable.
    for (auto [k, l] : Pairing::acceptedPairs (unitList, storeUnits, pairedUnits, pairedStores))
        fillStoreLists (k, l, firstItemId);

    return true;
}

bool VeskRecall::fillStoreLists (int entryIndex, int storeIndex, int& firstItemId)
{
    if (! juce::isPositiveAndBelow (entryIndex, (int) unitList.size())
         || ! juce::isPositiveAndBelow (storeIndex, (int) storeUnits.size())
         || storeUnits[(size_t) storeIndex] == nullptr)
        return false;

    auto& entry = unitList[(size_t) entryIndex];
    const auto& stored = storeUnits[(size_t) storeIndex];

    if (! Pairing::canPair (entry, *stored))
        return false;

    entry.storeModel = stored;

    // A ComboBox reserves id 0 for "nothing selected", so ids are the entry index plus one: entry
    // 0 gets id 1, entry 3 gets id 4.
    const auto itemId = entryIndex + 1;
    const auto text = Pairing::itemText (*entry.unitModel);
    forEachUnitCombo (*this, [&] (juce::ComboBox& c) { c.addItem (text, itemId); });

    // Only the first pair made is selected. firstItemId is then nonzero, so later pairs add their
    // item and leave the selection alone.
    if (firstItemId == 0)
    {
        forEachUnitCombo (*this, [&] (juce::ComboBox& c) { c.setSelectedId (itemId, juce::sendNotificationAsync); });
        firstItemId = edit6460->UnitCombo.getSelectedId();
        selectedUnit = entryIndex;
    }

    return true;
}
