/*
 * Gives the editor screens access to the selected unit, its models and the packet readers. Lookups
 * of the selected unit go through one range-checked helper, so a stale index yields null or false.
 * The pointers handed out stay owned by the unit list and the reader slots, so callers must not
 * delete them or keep them past a rescan.
 */
#include "app/VeskRecall.h"

#include "app/UnitTypeTable.h"
#include "units/PacketReader.h"

// The editor screens' view of this component: each call tolerates a stale
// selectedUnit (after a Rescan), as the screens do.

namespace
{
    const UnitEntry* entryAt (const std::vector<UnitEntry>& list, int index) noexcept
    {
        return juce::isPositiveAndBelow (index, (int) list.size()) ? &list[(size_t) index] : nullptr;
    }
}

int VeskRecall::getAppMode() const              { return appMode; }
void VeskRecall::setAppMode (int mode)          { appMode = mode; }
int VeskRecall::getSelectedUnit() const         { return selectedUnit; }

Outboard* VeskRecall::selectedUnitModel() const
{
    auto* entry = entryAt (unitList, selectedUnit);
    return entry != nullptr ? entry->unitModel.get() : nullptr;
}

Outboard* VeskRecall::selectedStoreModel() const
{
    auto* entry = entryAt (unitList, selectedUnit);
    return entry != nullptr ? entry->storeModel.get() : nullptr;
}

bool VeskRecall::isSelectedUnitPrimary() const
{
    auto* entry = entryAt (unitList, selectedUnit);
    return entry != nullptr && entry->isPrimary;
}

PacketReader* VeskRecall::getCurrentReader() const
{
    return currentReader.get();
}

// Null means either that the type has no role reader or that none exists at the moment.
PacketReader* VeskRecall::getRoleReader (int productId, bool primary)
{
    if (unittypes::roleReaderPlace (productId, primary) == unittypes::noRoleReader)
        return nullptr;

    return readerFor (productId, primary).get();
}

// Empties the slot but keeps it for a later reader. Unlike getRoleReader, it does not ask
// roleReaderPlace first.
void VeskRecall::deleteReader (int productId, bool primary)
{
    readerFor (productId, primary).reset();
}

void VeskRecall::startEditorRefresh (int intervalMs)   { startTimer (editorRefreshTimerId, intervalMs); }
void VeskRecall::stopEditorRefresh()                   { stopTimer (editorRefreshTimerId); }
int VeskRecall::getHostWidth() const                   { return getWidth(); }
void VeskRecall::setPendingWarning (const juce::String& text)  { pendingWarning = text; }
