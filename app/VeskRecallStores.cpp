// Recall-store files, saving and loading: member functions of VeskRecall.

#include "app/VeskRecall.h"

#include "app/DocumentsFolder.h"
#include "app/RecallStoreFile.h"
#include "app/StoreChooser.h"
#include "app/UnitTypeTable.h"
#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/PacketReader.h"
#include "units/Readers.h"
#include "units/SafeFile.h"
#include "units/Utf8Text.h"
#include "widgets/NameDialog.h"

namespace
{
    // each wait of a save, for a reply or for the queue to empty
    constexpr int saveWaitMs = 1050;

    using unittypes::queueCommand;   // argument bytes a command does not write keep what earlier ones left

    void setWindowTitle (juce::Component& c, const juce::String& title)
    {
        if (auto* top = c.getTopLevelComponent())
            top->setName (title);
    }

    const juce::String appTitle ("VeskRecall");
}

//==============================================================================
bool VeskRecall::refuseStoreButton()
{
    if (unitList.empty())
    {
        showMessageBox ("Warning", "No Racks Found", {});
        return true;
    }

    if (std::all_of (unitList.begin(), unitList.end(), [] (const UnitEntry& u) { return u.excludedFromRecall; }))
    {
        showMessageBox ("Warning", "All Racks Excluded From Recall", {});
        return true;
    }

    return false;
}

void VeskRecall::handleSaveButton()
{
    if (isScanComing())
        clickAfterScan = StoreClick::save;
    else if (! refuseStoreButton() && chooseSaveFile())
        saveRecallStore();
}

void VeskRecall::handleLoadButton()
{
    if (isScanComing())
        clickAfterScan = StoreClick::load;
    else if (! refuseStoreButton() && loadRecallStore())
        applyLoadedStore();
}

void VeskRecall::actOnClickAfterScan()
{
    const auto click = std::exchange (clickAfterScan, StoreClick::none);

    if (click == StoreClick::none || unitList.empty())
        return;

    // from the loop, once what the scan left to draw and say has had its turn
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VeskRecall> (this), click]
    {
        if (safe == nullptr || safe->quitPending)
            return;

        if (click == StoreClick::save)
            safe->handleSaveButton();
        else
            safe->handleLoadButton();
    });
}

juce::File VeskRecall::chooserStartFolder (const juce::File& wanted)
{
    // A folder that is not there would reach the chooser as a file name to
    // type over (a new user's first save, with no Documents folder).
    for (auto folder : { wanted, documentsfolder::find() })
        if (folder.isDirectory())
            return folder;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File VeskRecall::storeChooserFolder() const
{
    return chooserStartFolder (storeFolder);
}

juce::File VeskRecall::browseForStoreFile (bool forSaving, const juce::File& offered)
{
    juce::File chosen;

    if (storeFileChooser != nullptr)
    {
        chosen = storeFileChooser (forSaving);
    }
    else
    {
        // the program's own chooser: the framework's takes names that are not
        // UTF-8 for others and reads user-dirs.dirs unbounded
        const auto warn = [this] (const juce::String& text) { showWarning (text); };

        if (forSaving)
            chosen = StoreChooser::run ("Save - select a name and location for the file", StoreChooser::Mode::save,
                                        offered != juce::File() ? offered.getParentDirectory() : storeChooserFolder(), "*.xml",
                                        offered != juce::File() ? offered.getFileName() : juce::String(), warn);
        else
            chosen = StoreChooser::run ("Load - browse to load a file (.xml or old .txt format)", StoreChooser::Mode::open,
                                        storeChooserFolder(), "*.xml; *.txt", {}, warn);
    }

    redrawAfterModal();   // where the chooser was

    // The chooser hands back text only; a path from anywhere else that is
    // not text is refused before anything takes it as text.
    if (! utf8text::holdsValidText (chosen.getFullPathName()))
    {
        const auto path = utf8text::escaped (chosen.getFullPathName());
        showWarning (forSaving ? "The recall store was not saved: " + path.quoted() + " is not valid UTF-8"
                               : path.fromLastOccurrenceOf ("/", false, false) + " could not be read: its path is not valid UTF-8");
        return {};
    }

    return chosen;
}

void VeskRecall::rememberStoreFolder (const juce::File& chosen)
{
    storeFolder = chosen.getParentDirectory();

    // A folder the settings file cannot carry is not remembered: the next
    // start opens where a first start does.
    if (auto* props = settings.getUserSettings())
    {
        if (SettingsFile::xmlCanCarry (storeFolder.getFullPathName()))
            props->setValue ("Path", storeFolder.getFullPathName());
        else
            props->removeValue ("Path");
    }
}

bool VeskRecall::chooseSaveFile()
{
    for (juce::File offered;;)
    {
        const auto chosen = browseForStoreFile (true, offered);

        if (chosen == juce::File())
            return false;

        // What Load would not take as an XML store gets ".xml", so that what
        // is saved loads back; the question is about the file written.
        const auto target = RecallStoreFile::withXmlExtension (chosen);

        if (! target.existsAsFile() || askOkCancel ("Warning", utf8text::escaped (target.getFileName()) + " already exists.", "Replace it?"))
        {
            savePath = target.getFullPathName();
            rememberStoreFolder (target);
            return true;
        }

        // not to be replaced: back to choosing, as the chooser's own question does
        offered = chosen;
    }
}

bool VeskRecall::chooseLoadFile (bool& isTextStore)
{
    auto chosen = browseForStoreFile (false);

    if (chosen == juce::File())
        return false;

    loadPath = chosen.getFullPathName();
    const auto extension = RecallStoreFile::extensionOf (loadPath);
    isTextStore = extension == ".txt";
    rememberStoreFolder (chosen);

    // A file in a folder we may not look into is not missing: reading it
    // tells the user why it can't be had.
    return (extension == ".xml" || extension == ".txt") && safefile::mayBeAFile (chosen);
}

//==============================================================================
PacketReader* VeskRecall::startSaveReader (const UnitEntry& entry)
{
    // the role reader discovery placed for this entry, whatever role its
    // model says
    if (unittypes::roleReaderPlace (entry.productId, entry.isPrimary) != unittypes::noRoleReader)
        return readerFor (entry).get();

    currentReader.reset();
    const auto* type = UnitTypeInfo::find (entry.productId);
    currentReader = type != nullptr ? type->createUnitReader (entry.path, hidDevices) : nullptr;

    if (currentReader == nullptr)
        return nullptr;

    currentReader->startThread();
    return currentReader.get();
}

void VeskRecall::saveRecallStore()
{
    if (savePath.isEmpty())
        savePath = loadPath;

    if (savePath.isEmpty())
        return;

    const auto target = savePath;

    // A store that could not land where it is headed (a link into a folder
    // that can't be written to, say) is refused before any unit is asked.
    if (const auto writable = safefile::checkWritable (juce::File (target)); writable.failed())
    {
        showWarning ("The recall store was not saved: " + writable.getErrorMessage());
        return;
    }

    juce::XmlElement root (RecallStoreFile::rootTag);
    int stored = 0;

    for (size_t i = 0; i < unitList.size(); ++i)
    {
        const auto& entry = unitList[i];

        if (entry.excludedFromRecall || entry.unitModel == nullptr)
            continue;

        auto& live = *entry.unitModel;

        if (RecallStoreFile::elementTagFor (live) == nullptr)
            continue;

        ++stored;
        auto* reader = startSaveReader (entry);

        // A 6460 or 6440 without its role reader can't be read: it is as
        // good as silent.
        bool answered = reader != nullptr;

        if (answered)
        {
            // A streaming unit's reports, and those the device buffered while
            // nobody read, tell an older state: only a reply read after the
            // request went out tells the unit's state now.
            queueCommand (*reader, UnitCommand::unitSetup, { (juce::uint8) SetupCode::prepareRequest, 1 });
            reader->startCommand (UnitCommand::requestState);
            const auto request = reader->queueFreshRequest (unitprotocol::commandPacketLength, reader->commandBuffer);

            if (reader->hasTwoStateReports())
                queueCommand (*reader, UnitCommand::requestStatePart2, { 1, 0 });

            answered = reader->waitForAnswer (request, saveWaitMs);
        }

        if (answered)
        {
            queueCommand (*reader, UnitCommand::stopStreaming);

            const auto reply = reader->getReplyData();
            live.decodeReply (reply.data());   // out-of-window pots are saved as the model holds them

            answered = reader->waitForEmptyQueue (saveWaitMs);
        }

        if (! answered)
        {
            showWarning (RecallStoreFile::notRespondingText (live));
            return;
        }

        if (reader == currentReader.get())
            currentReader.reset();

        root.addChildElement (RecallStoreFile::makeSnapshot ((int) i, live).release());
    }

    if (stored == 0)
        return;

    const auto result = RecallStoreFile::writeReplacing (root, juce::File (target));

    if (result.failed())
    {
        showWarning ("The recall store was not saved: " + result.getErrorMessage());
        return;
    }

    storeFileName = RecallStoreFile::fileNameOf (target);
    setWindowTitle (*this, appTitle + " - " + storeFileName);
}

//==============================================================================
void VeskRecall::showBadTextLines (int count)
{
    // Each line no unit reads is told, but a damaged file of thousands of
    // lines must not hold the user at one box per line.
    const int shown = juce::jmin (count, maxBadLineBoxes);

    for (int i = 0; i < shown; ++i)
        showWarning ("Bad file format!");

    if (const int more = count - shown; more > 0)
    {
        pendingWarning = {};
        showMessageBox ("Warning", "Bad file format!",
                        juce::String (more) + (more == 1 ? " more line of the store was bad too"
                                                         : " more lines of the store were bad too"));
    }
}

bool VeskRecall::loadRecallStore()
{
    bool isTextStore = false;

    if (! chooseLoadFile (isTextStore))
    {
        storeFileName = {};
        setWindowTitle (*this, appTitle);
        return false;
    }

    // Everything that refuses the file comes before anything changes.
    const auto read = safefile::readRegularFile (juce::File (loadPath), RecallStoreFile::maxStoreBytes);

    if (read.outcome == safefile::ReadResult::unreadable)
    {
        showWarning (utf8text::escaped (RecallStoreFile::fileNameOf (loadPath)) + " could not be read: " + read.reason);
        return false;
    }

    if (read.outcome == safefile::ReadResult::tooLarge)
    {
        showWarning ("Bad file format!");
        return false;
    }

    std::vector<std::unique_ptr<Outboard>> models;
    bool isStore = false, result = false;
    int refusedRecords = 0;

    if (isTextStore)
    {
        juce::MemoryInputStream in (read.data, false);
        const auto textStore = RecallStoreFile::readTextStore (in, models);

        isStore = textStore.headerOk && ! textStore.pastBounds;
        refusedRecords = textStore.refusedLines.size();
        result = textStore.lastRecordAccepted;
    }
    else
    {
        isStore = RecallStoreFile::readXmlStore (read.data.getData(), read.data.getSize(), models);
        result = ! models.empty();
    }

    // A file that is no recall store at all (a text store with a wrong
    // header, XML of another root) is refused, not passed off as loaded; and
    // so is a store of which no unit could be read, however well-formed.
    if (! isStore || models.empty())
    {
        showWarning ("Bad file format!");
        return false;
    }

    showBadTextLines (refusedRecords);

    // an old model an entry is still paired with lives on in that entry
    storeUnits.clear();

    for (auto& model : models)
        storeUnits.push_back (std::move (model));

    storeFileName = RecallStoreFile::fileNameOf (loadPath);
    setWindowTitle (*this, appTitle + " - " + storeFileName);
    return result;
}
