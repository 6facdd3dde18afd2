// Switching between the editor screens: member functions of VeskRecall.

#include "app/VeskRecall.h"

#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "units/PacketReader.h"
#include "units/Reader3190.h"
#include "units/Reader6420.h"
#include "units/Reader6430.h"
#include "units/UnitProtocol.h"

namespace
{
    // setup request, state request and start reporting, as every opener but
    // the 6460's sends them
    void queueOpeningRequests (PacketReader* reader)
    {
        if (reader == nullptr)
            return;

        reader->queuePrepareRequest();
        reader->queueStateRequest();
        reader->queueCommand (UnitCommand::startStreaming);
    }

    int roleReaderIndex (const UnitEntry& entry)
    {
        if (entry.productId == unitprotocol::type6460)  return entry.isPrimary ? 0 : 1;
        if (entry.productId == unitprotocol::type6440)  return entry.isPrimary ? 2 : 3;
        return -1;
    }
}

//==============================================================================
void VeskRecall::selectUnit (int itemId)
{
    // An id that names no unit (an emptied list reports 0) changes nothing:
    // the unit shown so far stays shown and running.
    const auto index = itemId - 1;

    if (! juce::isPositiveAndBelow (index, (int) unitList.size()))
        return;

    edit3190->UnitCombo.setSelectedId (itemId, juce::sendNotificationAsync);
    edit6420->UnitCombo.setSelectedId (itemId, juce::sendNotificationAsync);
    edit6430->UnitCombo.setSelectedId (itemId, juce::sendNotificationAsync);
    edit6440->UnitCombo.setSelectedId (itemId, juce::sendNotificationAsync);
    edit6460->UnitCombo.setSelectedId (itemId, juce::sendNotificationAsync);

    if (juce::isPositiveAndBelow (shownUnitIndex, (int) unitList.size()))
    {
        const auto& shown = unitList[(size_t) shownUnitIndex];

        if (const auto role = roleReaderIndex (shown); role >= 0)
        {
            if (auto& reader = roleReaders[(size_t) role])
                reader->queueCommand (UnitCommand::stopStreaming);
        }
        else if (currentReader != nullptr)
        {
            currentReader->queueCommand (UnitCommand::stopStreaming);
            currentReader.reset();   // the reader writes what is queued before it ends
        }
    }

    selectedUnit = index;
    shownUnitIndex = index;

    const auto& entry = unitList[(size_t) index];

    switch (entry.productId)
    {
        case unitprotocol::type6460:  openEditor6460 (entry.isPrimary); break;
        case unitprotocol::type3190:  currentReader.reset(); openEditor3190(); break;
        case unitprotocol::type6440:  openEditor6440 (entry.isPrimary); break;
        case unitprotocol::type6420:  currentReader.reset(); openEditor6420(); break;
        case unitprotocol::type6430:  currentReader.reset(); openEditor6430(); break;
        default: break;
    }

    const auto mode = largeWindow ? sizeModeLarge : sizeModeSmall;
    edit6460->setSizeMode (mode);
    edit6420->setSizeMode (mode);
    edit6430->setSizeMode (mode);
    edit6440->setSizeMode (mode);
    edit3190->setSizeMode (mode);
}

//==============================================================================
void VeskRecall::openEditor3190()
{
    const auto& entry = unitList[(size_t) selectedUnit];

    hideMainView();
    edit6420->setVisible (false);
    edit6430->setVisible (false);
    edit6440->setVisible (false);
    edit6460->setVisible (false);
    edit3190->setVisible (true);
    shownUnitType = entry.productId;

    currentReader.reset();
    currentReader = std::make_unique<Reader3190> (entry.path, hidDevices, "Reader3190");
    currentReader->startThread();
    queueOpeningRequests (currentReader.get());

    edit3190->setBounds (getLocalBounds());
    edit3190->openForUnit();
}

void VeskRecall::openEditor6430()
{
    const auto& entry = unitList[(size_t) selectedUnit];

    edit3190->setVisible (false);
    edit6420->setVisible (false);
    edit6440->setVisible (false);
    edit6460->setVisible (false);
    edit6430->setVisible (true);
    shownUnitType = entry.productId;

    currentReader.reset();
    currentReader = std::make_unique<Reader6430> (entry.path, hidDevices, "Reader6430");
    currentReader->startThread();
    queueOpeningRequests (currentReader.get());

    edit6430->setBounds (getLocalBounds());
    edit6430->openForUnit();
}

void VeskRecall::openEditor6420()
{
    const auto& entry = unitList[(size_t) selectedUnit];

    edit3190->setVisible (false);
    edit6430->setVisible (false);
    edit6440->setVisible (false);
    edit6460->setVisible (false);
    edit6420->setBounds (getLocalBounds());
    shownUnitType = entry.productId;

    currentReader.reset();
    currentReader = std::make_unique<Reader6420> (entry.path, hidDevices, "Reader6420");
    currentReader->startThread();
    queueOpeningRequests (currentReader.get());

    edit6420->setVisible (true);
    edit6420->openForUnit();
}

void VeskRecall::openEditor6440 (bool primary)
{
    const auto& entry = unitList[(size_t) selectedUnit];

    edit3190->setVisible (false);
    edit6420->setVisible (false);
    edit6430->setVisible (false);
    edit6460->setVisible (false);
    shownUnitType = entry.productId;

    queueOpeningRequests (roleReaders[primary ? 2 : 3].get());

    edit6440->setBounds (getLocalBounds());
    edit6440->setVisible (true);
    edit6440->primaryUnit = primary;
    edit6440->openForUnit();
}

void VeskRecall::openEditor6460 (bool primary)
{
    const auto& entry = unitList[(size_t) selectedUnit];

    hideMainView();
    stopTimer (editorRefreshTimerId);
    stopTimer (scanTimerId);

    edit3190->setVisible (false);
    edit6420->setVisible (false);
    edit6430->setVisible (false);
    edit6440->setVisible (false);
    edit6460->setBounds (getLocalBounds());
    shownUnitType = entry.productId;

    // The mixer is asked to report first, then for its state.
    if (auto* reader = roleReaders[primary ? 0 : 1].get())
    {
        reader->queueCommand (UnitCommand::startStreaming);
        reader->queuePrepareRequest();
        reader->queueStateRequest();
    }

    edit6460->setVisible (true);
    edit6460->primaryUnit = primary ? 1 : 0;
    edit6460->openForUnit();
}

//==============================================================================
void VeskRecall::markUnitReset (int itemId)
{
    auto& reference = edit3190->UnitCombo;
    const auto index = reference.indexOfItemId (itemId);
    auto text = index >= 0 ? reference.getItemText (index) : juce::String();

    if (! text.contains ("(Reset)"))
        text << "(Reset)";

    for (auto* combo : { &edit3190->UnitCombo, &edit6460->UnitCombo, &edit6440->UnitCombo,
                         &edit6430->UnitCombo, &edit6420->UnitCombo })
        if (combo->indexOfItemId (itemId) >= 0)
            combo->changeItemText (itemId, text);
}
