// Unit discovery and the unit list: the scan that runs on "Scan", the order
// of the tiles, the role readers, and the checks at the end of a scan.

#include "app/UnitTypeTable.h"
#include "app/VeskRecall.h"
#include "widgets/NameDialog.h"

#include "resources/Pictures.h"
#include "units/HidDevice.h"
#include "units/HidPlatform.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"

namespace
{
    // JUCE reads these as alpha, red, green, blue. An empty tile is white at alpha 0x18, 24 of
    // 255, so barely tinted; a unit's tile is opaque green, or opaque red while its button is on.
    constexpr juce::uint32 emptyTileColour   = 0x18FFFFFF;
    constexpr juce::uint32 unitTileColour    = 0xFF008000;
    constexpr juce::uint32 unitTileOnColour  = 0xFFFF0000;

    void setTileColours (VeskButtonWithRack& tile, juce::uint32 colour, juce::uint32 onColour)
    {
        tile.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
        tile.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
    }

    // Emptying the model text matters beyond looks: scanForUnits ends by showing just the tiles
    // whose model text is not empty, so a tile cleared before that step is hidden.
    void clearTile (VeskButtonWithRack& tile)
    {
        tile.setRackModelText ({});
        tile.setRackRoleText ({});
        tile.setRackNameText ({});
        setTileColours (tile, emptyTileColour, emptyTileColour);
        tile.repaint();
    }

    // Devices are matched by path alone. The found entry is written on a match and left as it was
    // otherwise, so read it only after a true result.
    bool isListed (const juce::Array<DeviceInfo>& devices, const juce::String& path, DeviceInfo* found = nullptr)
    {
        for (auto& d : devices)
        {
            if (d.path == path)
            {
                if (found != nullptr)
                    *found = d;

                return true;
            }
        }

        return false;
    }

    juce::String digitsOf (const juce::String& s)
    {
        return s.retainCharacters ("0123456789");
    }

    // Adds up the character codes without regard to their order, so "AB" and "BA" both give 131
    // and count as equal in compareUnitNames.
    int characterCodeSum (const juce::String& s)
    {
        int sum = 0;

        for (auto c : s)
            sum += (int) c;

        return sum;
    }

    // The whole digit string read as one number; long strings must not overflow.
    juce::uint64 digitValue (const juce::String& digits)
    {
        juce::uint64 value = 0;

        for (auto c : digits)
        {
            auto next = value * 10 + (juce::uint64) (c - '0');
            value = next < value ? std::numeric_limits<juce::uint64>::max() : next;
        }

        return value;
    }
}

//==============================================================================
void VeskRecall::handleMessage (const juce::Message& message)
{
    if (auto* recallMessage = dynamic_cast<const RecallMessage*> (&message))
        if (recallMessage->messageText == "Scan")
        {
            // Cleared before the scan, not after it, so the flag is already false while
            // scanForUnits runs and whichever way it returns. actOnClickAfterScan follows even a
            // refused or aborted scan.
            scanMessagePosted = false;
            scanForUnits();
            actOnClickAfterScan();
        }
}

bool VeskRecall::isValidUnitType (int type)
{
    return UnitTypeInfo::isUnit (type);
}

// Tells whether candidate should take the place of the best name found so far in a round of
// scanForUnits. Names with digits come before names without, then the smaller number wins, then
// the lower first character, then the lower character sum; empty names come last. "Rack 2" beats
// "Rack 10" because 2 <= 10.
bool VeskRecall::compareUnitNames (const juce::String& candidate, const juce::String& best)
{
    if (candidate.isEmpty() && best.isEmpty())
        return true;

    // A round starts with an empty best, so this lets the first free unit in. It also means that a
    // named unit displaces an unnamed one chosen earlier in the round.
    if (best.isEmpty())
        return true;

    if (candidate.isEmpty())
        return false;

    auto candidateDigits = digitsOf (candidate);
    auto bestDigits = digitsOf (best);

    if (candidateDigits.isNotEmpty() != bestDigits.isNotEmpty())
        return candidateDigits.isNotEmpty();

    // The digits are joined before they are compared, so "A1-2" counts as 12. Equal numbers give
    // true, so of two such units the later one in scan order is placed first.
    if (candidateDigits.isNotEmpty())
        return digitValue (candidateDigits) <= digitValue (bestDigits);

    // Compares character codes, so capitals go before small letters: "Z" (90) precedes "a" (97).
    if (candidate[0] != best[0])
        return candidate[0] < best[0];

    // Strictly less, so on equal sums the unit found earlier in the round stays the choice.
    return characterCodeSum (candidate) < characterCodeSum (best);
}

// Does not leave out the unit's own path, unlike the two twin checks below, so it has to be asked
// before the unit is added to the list; afterwards the unit would clash with itself.
bool VeskRecall::hasRoleClash (const std::vector<UnitEntry>& list, const UnitEntry& unit)
{
    for (auto& e : list)
        if (e.productId == unit.productId && e.isPrimary == unit.isPrimary)
            return true;

    return false;
}

// Unnamed units are left to hasUnnamedTwin, so that probeUnit can advise naming rather than
// renaming.
bool VeskRecall::hasSameNameTwin (const std::vector<UnitEntry>& list, const UnitEntry& unit)
{
    for (auto& e : list)
        if (e.path != unit.path && e.productId == unit.productId && e.name == unit.name && ! unit.name.empty())
            return true;

    return false;
}

bool VeskRecall::hasUnnamedTwin (const std::vector<UnitEntry>& list, const UnitEntry& unit)
{
    for (auto& e : list)
        if (e.path != unit.path && e.productId == unit.productId && e.name.empty() && unit.name.empty())
            return true;

    return false;
}

// Gives a scanned unit its final tile and appends a copy to unitList. An index outside scanList or
// the tiles changes nothing, not even nextSlot. Slots count up from 0, so a unit's slot equals its
// index in unitList provided that list was empty when the scan began.
void VeskRecall::placeScannedUnit (int scanIndex, int& nextSlot, bool taken[numTiles])
{
    if (! juce::isPositiveAndBelow (scanIndex, (int) scanList.size()) || ! juce::isPositiveAndBelow (scanIndex, numTiles))
        return;

    scanList[(size_t) scanIndex].buttonSlot = nextSlot;
    taken[scanIndex] = true;
    ++nextSlot;
    unitList.push_back (scanList[(size_t) scanIndex]);
}

//==============================================================================
void VeskRecall::scanForUnits()
{
    using namespace unitprotocol;

    // The scan works in stages: probeUnit fills scanList in the order the system lists devices,
    // placeScannedUnit copies it into unitList in tile order, then tiles and role readers are set
    // up from unitList and checked.
    scanList.clear();

    for (auto& tile : unitButtons)
        tile->setRackModelText ({});

    stopTimer (holdOffTimerId);

    if (appMode != appModeMainView)
    {
        showRescanReady();      // refused: no scan runs, and a click starts one
        return;
    }

    // Each way out from here on has to clear this again: the normal end does it below, a role
    // clash does it in abortScanOnRoleClash.
    scanInProgress = true;

    // The link remembers counters and switches of the readers of the last
    // scan; the new role readers start from nothing.
    linkReplyCounters.fill (0);

    for (auto& role : lastLinkedSwitches)
        for (auto& value : role)
            value = -1;

    // A library that did not start lists nothing: that is no answer to
    // whether units are attached, and is told as such.
    const auto libraryStart = hidLibrary.ensureStarted();
    // With a failed start the empty array lets the remaining steps run as usual and find nothing;
    // the failure itself is reported at the end.
    hidDevices = libraryStart.wasOk() ? hid::enumerateHidDevices() : juce::Array<DeviceInfo>();
    scanInfoText = {};

    if (libraryStart.failed())
        scanInfoText << couldNotLookText << "\n" << libraryStart.getErrorMessage() << "\n";

    // Lists each HID device found, not just the racks, with its line cut to 100 characters.
    for (int i = 0; i < hidDevices.size(); ++i)
        scanInfoText << unittypes::scanInfoLine (i, hidDevices.getReference (i)).substring (0, 100) << "\n";

    int acceptedCount = 0;
    bool firmwareUpgradeSeen = false;

    for (auto& device : hidDevices)
    {
        if (! hid::platform::isUnitDevice (device))
            continue;

        // Tested before the type check so that a unit in this mode gets its own warning. It is not
        // listed, and the flag keeps "No Racks Found" from being shown on top.
        if (device.productId == typeFirmwareUpgrade)
        {
            showWarning ("Rack Reported In DFU Mode! Firmware Update Needed");
            firmwareUpgradeSeen = true;
            continue;
        }

        if (! isValidUnitType (device.productId))
        {
            showWarning ("Rack Reported With Invalid PID!");
            continue;
        }

        // A silent, unpowered or unreadable unit returns true, and the scan goes on to the next
        // device.
        if (! probeUnit (device, acceptedCount))
            return;   // role clash: the scan has been aborted
    }

    // Order the accepted units into the tiles.
    bool taken[numTiles] = {};
    int nextSlot = 0;
    // Capped at numTiles because taken has just that many entries.
    const int numScanned = juce::jmin ((int) scanList.size(), (int) numTiles);

    // Types with roles are placed first, by model and then primary before secondary, without
    // regard to names.
    for (auto [label, primary] : { std::pair { "6460", true }, { "6460", false }, { "6440", true }, { "6440", false } })
        for (int i = 0; i < numScanned; ++i)
            if (! taken[i] && scanList[(size_t) i].modelLabel == label && scanList[(size_t) i].isPrimary == primary)
                placeScannedUnit (i, nextSlot, taken);

    for (auto* label : { "6430", "6420", "3190/R" })
    {
        // A selection sort: each round places the best remaining name of this model. "Rack 10",
        // "Rack 2" and "Main" come out as Rack 2, Rack 10, Main. Once the model's units are used
        // up, the remaining rounds find no choice and do nothing.
        for (int round = 0; round < numScanned; ++round)
        {
            // The index, not the name, tells whether something was chosen, since the chosen unit
            // may have an empty name.
            int choice = -1;
            juce::String choiceName;

            for (int i = 0; i < numScanned; ++i)
            {
                auto& e = scanList[(size_t) i];

                if (! taken[i] && e.modelLabel == label && compareUnitNames (e.name, choiceName))
                {
                    choice = i;
                    choiceName = e.name;
                }
            }

            if (choice >= 0)
                placeScannedUnit (choice, nextSlot, taken);
        }
    }

    // Tiles and role readers.
    for (size_t m = 0; m < unitList.size() && m < (size_t) numTiles; ++m)
    {
        auto& e = unitList[m];
        auto& tile = *unitButtons[m];
        auto* type = UnitTypeInfo::find (e.productId);

        if (type != nullptr)
            setButtonImage (tile, vesk::pictures::get (type->pictureName));

        tile.setRackModelText (e.modelLabel);
        tile.setRackNameText (e.name);
        setTileColours (tile, unitTileColour, unitTileOnColour);

        auto role = e.unitModel != nullptr ? e.unitModel->role : Outboard::roleSingle;
        tile.setRackRoleText (role == Outboard::rolePrimary ? "(Primary)"
                                                            : role == Outboard::roleSecondary ? "(Secondary)" : "");

        if (unittypes::roleReaderPlace (e.productId, e.isPrimary) != unittypes::noRoleReader)
        {
            auto& reader = readerFor (e);
            // An assignment alone would create the new reader first and delete the old one
            // afterwards, so the two would exist side by side. The reset ends the old one
            // beforehand.
            reader.reset();
            reader = unittypes::createRoleReader (e.productId, e.isPrimary, e.path, hidDevices);
            reader->startThread();
            reader->unitIndex = (int) m;
        }

        tile.repaint();
    }

    // The order counts. The first two calls may take entries out of unitList, the third compares
    // the role readers with what is left, and the visibility loop then relies on the model texts
    // that clearTile has emptied.
    checkScanResults();
    pruneVanishedUnits();
    dropOrphanedRoleReaders();

    for (auto& tile : unitButtons)
        tile->setVisible (tile->getRackModelText().isNotEmpty());

    showRescanReady();
    scanInProgress = false;

    // A failed library start also leaves the list empty, so it is tested first; otherwise the user
    // would be told that no racks are there.
    if (libraryStart.failed())
        showMessageBox ("Warning", couldNotLookText, libraryStart.getErrorMessage());
    else if (unitList.empty() && ! firmwareUpgradeSeen)
        showMessageBox ("Warning", "No Racks Found", {});

    startTimer (holdOffTimerId, 300);
}

//==============================================================================
bool VeskRecall::probeUnit (const DeviceInfo& device, int& acceptedCount)
{
    using namespace unitprotocol;

    // The caller has already filtered by isValidUnitType. The jassert checks the lookup in debug
    // builds only, and type is used without a further test.
    auto* type = UnitTypeInfo::find (device.productId);
    jassert (type != nullptr);

    const juce::String number (type->number());

    // Several early returns below leave the probe reader in place. It is ended here before the
    // next unit is probed, or by pruneVanishedUnits after the last one.
    currentReader.reset();

    UnitEntry e;
    e.path = device.path;
    e.vendorId = device.vendorId;
    e.productId = device.productId;
    e.manufacturer = device.manufacturer;
    e.product = device.product;

    currentReader = unittypes::createProbeReader (device.productId, device.path, hidDevices);
    currentReader->startThread();
    auto& reader = *currentReader;

    // A unit whose device node the system will not open for us would only
    // look silent; say what is really wrong.
    if (! hid::isDeviceSlotOpen (hid::sharedSlot))
    {
        auto problem = unittypes::accessProblem (device.path);

        // With no problem to name, the probe carries on and the unit may still answer.
        if (problem.isNotEmpty())
        {
            pendingWarning = number + " present but cannot be opened: " + problem;
            return true;
        }
    }

    // Identity: asked for, and asked again once when it is slow to come
    auto requestIdentity = [&reader]
    {
        unittypes::queueCommand (reader, UnitCommand::stopStreaming);
        juce::Thread::sleep (scanwait::identityAfterStopMs);
        unittypes::queueCommand (reader, UnitCommand::requestIdentity);
    };

    juce::Thread::sleep (10);
    requestIdentity();

    if (! reader.waitForIdentityReply (scanwait::identityResendMs))
    {
        requestIdentity();
        // The result is not needed: the reply length tested next tells whether an answer came,
        // however late.
        reader.waitForIdentityReply (scanwait::identityGiveUpMs);
    }

    if (reader.getIdentityReplyLength() == 0)
    {
        pendingWarning = number + " present but unresponsive, re-power the unit";
        return true;
    }

    // A local copy that the identity pointer refers to, so it stays valid whatever the reader does
    // next. The length is clamped to the copy's size, which keeps later reads inside it.
    const auto identityReply = reader.getIdentityReply();
    const int identityLength = juce::jlimit (0, (int) identityReply.size(), reader.getIdentityReplyLength());
    const auto* identity = identityReply.data();

    // A unit that answers with another report or an unaccepted length is passed over without a
    // warning. The test has to come before the firmware and role bytes are read.
    if (identity[0] != (juce::uint8) ReportType::identityReport || ! isAcceptedIdentityLength (identityLength))
        return true;

    e.firmwareVersion = identity[identityFirmwareByte];

    // Shared ownership: the copies of this entry in scanList and unitList refer to the same model
    // object.
    std::shared_ptr<Outboard> model (unittypes::createModel (device.productId));
    e.unitModel = model;

    if (type->comesInRoles())
    {
        // Role byte 0 means primary; any other value is taken as secondary.
        e.isPrimary = identity[identityRoleByte] == 0;
        model->role = e.isPrimary ? Outboard::rolePrimary : Outboard::roleSecondary;
    }
    else
    {
        model->role = Outboard::roleSingle;
    }

    e.modelLabel = type->modelLabel;
    model->setModelText (type->modelLabel);

    // Older firmware leaves the name empty, so such a unit counts as unnamed in the sorting and in
    // hasUnnamedTwin.
    if (e.firmwareVersion >= type->nameFromVersion)
        e.name = unittypes::readIdentityName (*type, identity, identityLength);

    model->unitName = e.name;

    // First state reply
    const bool is6460 = device.productId == type6460;

    auto requestState = [&]
    {
        reader.queuePrepareRequest();
        reader.queueStateRequest();

        if (is6460)
            unittypes::queueCommand (reader, UnitCommand::requestStatePart2, { 1, 0 });
    };

    requestState();
    bool replied = reader.waitForStateReply (scanwait::stateResendMs);

    // Asked twice at most, like the identity, before the unit is left out with a warning.
    if (! replied)
    {
        requestState();
        replied = reader.waitForStateReply (scanwait::stateGiveUpMs);
    }

    if (! replied)
    {
        pendingWarning = number + " Unresponsive";
        return true;
    }

    // The pause comes before the reply is copied, so data that arrives during it is still
    // included.
    if (is6460)
        juce::Thread::sleep (scanwait::after6460ReplyMs);

    const auto reply = reader.getReplyData();
    model->decodeReply (reply.data());

    if (is6460 && ! model->isPowered (reply.data()))
    {
        pendingWarning = "6460 present but not powered";
        return true;
    }

    if (type->comesInRoles())
    {
        // A second unit of the same type and role ends the whole scan, whereas equal or absent
        // names further down lead just to a warning and the unit is still listed.
        if (hasRoleClash (scanList, e))
        {
            stopTimer (scanTimerId);
            abortScanOnRoleClash();
            return false;
        }

        currentReader.reset();
    }
    else
    {
        currentReader.reset();

        if (hasSameNameTwin (scanList, e))
            pendingWarning = "Multiple " + juce::String (type->modelLabel) + " racks with the same name, advise rename";
        else if (hasUnnamedTwin (scanList, e))
            pendingWarning = "Multiple " + juce::String (type->modelLabel) + " racks with no name, advise naming";
    }

    // Units beyond the last tile are probed but not listed. The slot given here is provisional;
    // placeScannedUnit overwrites it once the tile order is known.
    if (acceptedCount < numTiles)
    {
        e.buttonSlot = acceptedCount++;
        e.excludedFromRecall = false;
        scanList.push_back (e);
        // unitList is not filled until probing is over, so each accepted unit sets the same value:
        // 0, the first tile, when the list started empty.
        selectedUnit = (int) unitList.size();
    }

    return true;
}

// Undoes the scan so far. It has to reset scanInProgress and the rescan button itself, because
// scanForUnits returns at once and skips its own closing steps.
void VeskRecall::abortScanOnRoleClash()
{
    pendingWarning = "Multiple Primary or Secondary units.\nCorrect before continuing";

    for (auto& tile : unitButtons)
        clearTile (*tile);

    scanList.clear();
    currentReader.reset();
    scanInProgress = false;
    showRescanReady();      // aborted: no scan runs, and a click starts one
}

void VeskRecall::showRescanReady()
{
    rescanButton->toolState = 0;
    rescanButton->repaint();
}

//==============================================================================
void VeskRecall::checkScanResults()
{
    // All or nothing: one entry that does not match its device or tile empties the whole list and
    // every tile. It only sets a warning and starts no new scan. The tiles must already carry
    // their model texts.
    bool allPass = true;

    for (auto& e : unitList)
    {
        DeviceInfo device;
        const bool found = isListed (hidDevices, e.path, &device);

        // The order of the tests protects the later ones: device is filled only when found, and
        // the slot is range-checked before it indexes unitButtons.
        if (! found || device.vendorId != unitprotocol::vendorId || ! isValidUnitType (device.productId)
             || ! juce::isPositiveAndBelow (e.buttonSlot, numTiles)
             || unitButtons[(size_t) e.buttonSlot]->getRackModelText() != juce::String (e.modelLabel))
        {
            allPass = false;
            break;
        }
    }

    if (allPass)
        return;

    for (auto& tile : unitButtons)
        clearTile (*tile);

    unitList.clear();
    pendingWarning = "Problem with scan results - Rescan required";
}

// Entries that stay keep their buttonSlot, so slot and index can part: with the entry at index 0
// erased, the one with slot 1 moves to index 0. dropOrphanedRoleReaders looks for just this
// difference.
void VeskRecall::pruneVanishedUnits()
{
    for (auto it = unitList.begin(); it != unitList.end();)
    {
        if (isListed (hidDevices, it->path))
        {
            ++it;
            continue;
        }

        // The tile is cleared before the erase, as the slot is gone with the entry.
        if (juce::isPositiveAndBelow (it->buttonSlot, numTiles))
            clearTile (*unitButtons[(size_t) it->buttonSlot]);

        it = unitList.erase (it);
    }

    currentReader.reset();
}

void VeskRecall::dropOrphanedRoleReaders()
{
    // A role reader whose unit the checks took out of the list must go with
    // it: the link would otherwise pair it with whatever entry now sits at its
    // index.
    for (size_t place = 0; place < roleReaders.size(); ++place)
    {
        auto& reader = roleReaders[place];

        if (reader == nullptr)
            continue;

        // The index must exist, its entry must not have moved, and that entry's type and role must
        // lead back to this very reader. The last test compares addresses, so it depends on
        // readerFor returning a reference to the stored slot, not a copy.
        const bool stillListed = juce::isPositiveAndBelow (reader->unitIndex, (int) unitList.size())
                                  && unitList[(size_t) reader->unitIndex].buttonSlot == reader->unitIndex
                                  && &readerFor (unitList[(size_t) reader->unitIndex]) == &reader;

        if (! stillListed)
            stopAndDeleteReader (reader);
    }
}
