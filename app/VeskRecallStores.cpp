// Recall-store files, saving and loading: member functions of VeskRecall.

#include "app/VeskRecall.h"

#include "app/NameDialog.h"
#include "app/RecallStoreFile.h"
#include "app/UnitTypeTable.h"
#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/PacketReader.h"
#include "units/Reader3190.h"
#include "units/Reader6420.h"
#include "units/Reader6430.h"
#include "units/SafeFile.h"
#include "units/Utf8Text.h"

namespace
{
    constexpr int saveWaitStepMs = 50;
    constexpr int saveWaitSteps  = 21;

    using unittypes::queueCommand;   // argument bytes a command does not write keep what earlier ones left

    // Sleeps in steps while the condition holds; false when it still held
    // after the last step.
    template <typename Condition>
    bool waitWhile (Condition&& stillWaiting)
    {
        for (int step = 0; stillWaiting(); )
        {
            juce::Thread::sleep (saveWaitStepMs);

            if (++step == saveWaitSteps)
                return false;
        }

        return true;
    }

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
    if (! refuseStoreButton() && chooseSaveFile())
        saveRecallStore();
}

void VeskRecall::handleLoadButton()
{
    if (! refuseStoreButton() && loadRecallStore())
        applyLoadedStore();
}

juce::File VeskRecall::chooserStartFolder (const juce::File& wanted)
{
    // A folder that is not there would reach the chooser as a file name to
    // type over (a new user's first save, with no Documents folder).
    for (auto folder : { wanted, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory) })
        if (folder.isDirectory())
            return folder;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File VeskRecall::storeChooserFolder() const
{
    return chooserStartFolder (storeFolder);
}

juce::File VeskRecall::browseForStoreFile (bool forSaving)
{
    juce::File chosen;

    if (storeFileChooser != nullptr)
    {
        chosen = storeFileChooser (forSaving);
    }
    else if (forSaving)
    {
        juce::FileChooser chooser ("Save - select a name and location for the file", storeChooserFolder(), "*.xml");

        if (chooser.browseForFileToSave (true))
            chosen = chooser.getResult();
    }
    else
    {
        juce::FileChooser chooser ("Load - browse to load a file (.xml or old .txt format)", storeChooserFolder(), "*.xml; *.txt");

        if (chooser.browseForFileToOpen())
            chosen = chooser.getResult();
    }

    redrawAfterModal();   // where the chooser was

    // The chooser lists what the system names, in any bytes; a path that is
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

    if (auto* props = settings.getUserSettings())
        props->setValue ("Path", storeFolder.getFullPathName());
}

bool VeskRecall::chooseSaveFile()
{
    auto chosen = browseForStoreFile (true);

    if (chosen == juce::File())
        return false;

    // The chooser asked before replacing the file the user typed; a name
    // typed without an extension becomes another file, so ask for that one.
    const auto target = RecallStoreFile::withXmlExtension (chosen);

    if (target != chosen && target.exists()
         && ! askOkCancel ("Warning", target.getFileName() + " already exists.", "Replace it?"))
        return false;

    savePath = target.getFullPathName();
    rememberStoreFolder (target);
    return true;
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
    auto& live = *entry.unitModel;

    // the role reader discovery placed for this entry, whatever role its
    // model says
    if (unittypes::roleReaderPlace (entry.productId, entry.isPrimary) != unittypes::noRoleReader)
        return readerFor (entry).get();

    currentReader.reset();

    if (dynamic_cast<C3190*> (&live) != nullptr)
        currentReader = std::make_unique<Reader3190> (entry.path, hidDevices, "Reader3190");
    else if (dynamic_cast<C6420*> (&live) != nullptr)
        currentReader = std::make_unique<Reader6420> (entry.path, hidDevices, "Reader6420");
    else if (dynamic_cast<C6430*> (&live) != nullptr)
        currentReader = std::make_unique<Reader6430> (entry.path, hidDevices, "Reader6430");
    else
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

            if (dynamic_cast<C6460*> (&live) != nullptr)
                queueCommand (*reader, UnitCommand::requestStatePart2, { 1, 0 });

            answered = waitWhile ([reader, request] { return reader->getAnsweredRequest() < request; });
        }

        if (answered)
        {
            queueCommand (*reader, UnitCommand::stopStreaming);

            const auto reply = reader->getReplyData();
            live.decodeReply (reply.data());   // out-of-window pots are saved as the model holds them

            answered = waitWhile ([reader] { return reader->getQueuedPacketCount() != 0; });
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
        showWarning (RecallStoreFile::fileNameOf (loadPath) + " could not be read: " + read.reason);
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

    // Unit entries and the editors' lists may still point at the old models
    // until the new store is paired, so they are kept, not destroyed.
    for (auto& model : storeUnits)
        earlierStoreUnits.push_back (std::move (model));

    storeUnits.clear();

    for (auto& model : models)
        storeUnits.push_back (std::move (model));

    storeFileName = RecallStoreFile::fileNameOf (loadPath);
    setWindowTitle (*this, appTitle + " - " + storeFileName);
    return result;
}
