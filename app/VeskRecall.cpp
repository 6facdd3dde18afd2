/*
 * Builds the main window's controls and runs the program around them: clicks arrive in
 * buttonClicked, and timers told apart by their ids drive the rest from timerCallback. A scan
 * passes through stages, first a timer, then a posted message, then scanInProgress, and
 * rescanning, quitting and the link timer test that flag before they act. The main view and the
 * editor screens share one area; hideMainView and returnToMainView switch the controls, while
 * appMode steers the editor refresh. Sizes pass through resized, toggleWindowSize and layoutMain,
 * which know a small and a large layout. Text left in pendingWarning is shown by the message
 * timer.
 */
#include "app/VeskRecall.h"
#include "app/DisplayConnection.h"
#include "app/DocumentsFolder.h"
#include "app/UnitTypeTable.h"
#include "app/UnitsAndSnapshots.h"
#include "app/VeskProgressBar.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "units/HexFile.h"
#include "units/HidDevice.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"
#include "units/Utf8Text.h"
#include "widgets/NameDialog.h"
#include "widgets/ProgramDialogWindow.h"
#include "widgets/buttons/ButtonPictures.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    const juce::Colour mainGround { 0xfff3f3f3 };

    using windowsizes::smallWidth, windowsizes::smallHeight, windowsizes::largeWidth, windowsizes::largeHeight;

    // the tool column's width and the bottom row's top, in each size
    constexpr int smallToolWidth = 120, smallBottomRowY = 623;
    // The large layout is the small one times 1.5 throughout: 120 becomes 180, and 623 becomes
    // 934.5, cut to 934. A changed number in one needs its partner changed as well.
    constexpr int largeToolWidth = 180, largeBottomRowY = 934;

    // Two answers to an oversized window this close together mean the window
    // manager insists on its own size: keep the large layout and stop answering.
    constexpr juce::uint32 outsideResizeQuietMs = 500;
}

//==============================================================================
VeskRecall::VeskRecall (bool* closeRequested)
    : closeFlag (closeRequested)
{
    setBufferedToImage (true);

    const auto documents = documentsfolder::find();
    const auto storedPath = settings.getUserSettings()->getValue ("Path", documents.getFullPathName());
    // A stored path that is not absolute cannot be turned into a juce::File reliably, so the
    // documents folder takes its place.
    storeFolder = juce::File::isAbsolutePath (storedPath) ? juce::File (storedPath) : documents;

    // Components do not own their look-and-feel, and the helpers below pass on plain pointers to
    // these objects, so each has to exist before the first control that uses it.
    textButtonLnF = std::make_unique<VeskTextButtonLNF>();
    buttonLookAndFeel = std::make_unique<buttonLookAndFeelSimple>();

    addTextButton (scanInfoButton, "Show USB Scan Info", TRANS ("Show USB Scan Info"));
    addTextButton (userManualButton, "User Manual", "User Manual");
    addTextButton (firmwareUpdateButton, "FirmwareUpdate", "Firmware Update");

    toolBarLnF = std::make_unique<VeskButtonToolBar>();
    rackLnF = std::make_unique<VeskButtonRackPresent>();

    scanInProgress = false;
    // The link timer starts this early without harm: its tick does nothing until scanCount shows
    // that a scan has been asked for.
    startTimer (linkTimerId, 100);
    startTimer (quitPollTimerId, 100);
    shownUnitIndex = -1;
    pendingWarning = {};
    startTimer (messageTimerId, 200);

    emblemDrawable = buttonpictures::loadDrawable ("emblem.png");
    logoImage = std::make_unique<juce::Image> (buttonpictures::loadImage ("logo.png"));
    logoWidth = logoImage->getWidth();
    logoHeight = logoImage->getHeight();

    versionLabel = std::make_unique<juce::Label> ("Version", "v" VESK_VERSION " ");
    versionLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*versionLabel);

    // Loaded once, outside the loop, and handed to all the tiles.
    const auto rackPicture = buttonpictures::loadImage ("rack_default.png");

    for (auto& tile : unitButtons)
    {
        tile = std::make_unique<VeskButtonWithRack> ("Rack", rackPicture);
        addAndMakeVisible (*tile);
        tile->setLookAndFeel (rackLnF.get());
        tile->addListener (this);
        // A tile stays hidden until it has a unit to show; returnToMainView judges that by its
        // rack model text.
        tile->setVisible (false);
    }

    addToolButton (exitButton, "Exit", "tool_exit.png");
    addToolButton (loadButton, "Load", "tool_load.png");
    addToolButton (saveButton, "Save", "tool_save.png");
    addToolButton (rescanButton, "Rescan", "tool_rescan.png");

    // The editors become children after Load and Save and so lie in front of them, which
    // hideMainView relies on when it leaves those two visible. The Size button is added later than
    // this first editor and has to be hidden by hand.
    edit6460 = std::make_unique<Vesk6460Edit>();
    addChildComponent (*edit6460);
    addToolButton (sizeButton, "Size", "tool_zoom_in.png");
    edit6420 = std::make_unique<Vesk6420Edit>();
    addChildComponent (*edit6420);
    edit6430 = std::make_unique<Vesk6430Edit>();
    addChildComponent (*edit6430);
    edit3190 = std::make_unique<Vesk3190Edit>();
    addChildComponent (*edit3190);
    edit6440 = std::make_unique<Vesk6440Edit>();
    addChildComponent (*edit6440);

    // The editors are handed over both as a plain component and under their own type, because
    // owner belongs to the screen classes and not to juce::Component.
    forEachEditor ([this] (juce::Component& editor, auto& screen)
    {
        editor.setVisible (false);
        screen.owner = this;
    });

    rescanButton->toolState = 3;

    // Setting the size calls resized, which lays out the tiles, the tool column, the text buttons
    // and the version label. All of them must have been made by now.
    setSize (smallWidth, smallHeight);

    mainViewHidden = false;
    largeWindow = false;
    selectedUnit = 0;

    layoutMainSmall();

    // The first scan is requested by the timer, 300 ms from now, and so does not run inside the
    // constructor.
    startTimer (scanTimerId, 300);
    appMode = appModeMainView;
}

// The members' order does the teardown (see the header): readers, then the
// HID library, then the screens and controls, the lists and models, the
// look-and-feels and last the settings.
VeskRecall::~VeskRecall() = default;

VeskRecall::HidLibrary::HidLibrary()
{
    // a failure is told by the scan, which tries again first
    started = hid::initHidApi();
}

// Tries the start again on each call while it has failed so far; once it has succeeded, the stored
// result is returned with no further attempt.
juce::Result VeskRecall::HidLibrary::ensureStarted()
{
    if (started.failed())
        started = hid::initHidApi();

    return started;
}

VeskRecall::HidLibrary::~HidLibrary()
{
    // An open device belongs to the library, so the shared slot is closed before the library
    // itself is shut down.
    if (hid::isDeviceSlotOpen (hid::sharedSlot))
        hid::closeDeviceSlot (hid::sharedSlot);

    hid::exitHidApi();
}

//==============================================================================
juce::PropertiesFile::Options VeskRecall::makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VeskRecall";
    options.filenameSuffix = ".settings";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = ".config/VeskRecall";   // ~/.config/VeskRecall/VeskRecall.settings
   #else
    options.folderName = "VeskRecall";
   #endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes made within three seconds of one another end in a single write, since each one
    // starts the wait afresh.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// Steps from the program to its folder, across to the neighbouring share folder and down:
// /usr/bin/VeskRecall leads to /usr/share/VeskRecall. The separator is added at the end so that a
// file name can be joined on directly.
juce::String VeskRecall::installFolderPath (const juce::String& separator)
{
    // <prefix>/bin/VeskRecall keeps its data in <prefix>/share/VeskRecall
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getSiblingFile ("share")
                            .getChildFile ("VeskRecall");

    return folder.getFullPathName() + separator;
}

juce::File VeskRecall::userManualFile()
{
    return juce::File (installFolderPath (juce::File::getSeparatorString()) + "Vesk Recall User Manual.pdf");
}

void VeskRecall::openUserManual()
{
    openUserManualFile (userManualFile());
}

// Three failures are told at once: no manual, no opener and an opener that does not start. A
// fourth, an opener that starts and then gives up, shows later and is left to checkManualViewer.
void VeskRecall::openUserManualFile (const juce::File& manual)
{
    if (! manual.existsAsFile())
    {
        ProgramAlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Warning",
                                           "User Manual Document does not exist!", "OK");
        redrawAfterModal();
        return;
    }

    // The framework cannot tell a program that is not there from one that
    // started, so the opener is looked for first.
    const auto opener = findManualOpener();

    if (opener == juce::File())
    {
        showWarning ("The user manual could not be opened: " + juce::String (manualOpenerName) + " was not found");
        return;
    }

    // the path goes to the opener as one argument, with no shell in between
    manualViewer = std::make_unique<juce::ChildProcess>();

    // With 0 as the stream flags the child's output is not collected, so nothing has to be read
    // from it. A later call replaces this object without ending the viewer it started; just the
    // exit status is no longer followed.
    if (! manualViewer->start (juce::StringArray { opener.getFullPathName(), manual.getFullPathName() }, 0))
    {
        // Leaves nothing behind for checkManualViewer to report a second time.
        manualViewer.reset();
        showWarning ("The user manual could not be opened: " + juce::String (manualOpenerName) + " could not be started");
    }
}

// Searches the PATH folders in their order and returns the first match, as a shell would. An empty
// File means that none was found.
juce::File VeskRecall::findManualOpener()
{
    // split as bytes: a folder on the PATH whose name is not text is passed over
    const auto* named = std::getenv ("PATH");
    const std::string path = named != nullptr ? named : "";
    // Starts with one empty piece so that back() is valid from the first character on. "/a::/b"
    // gives "/a", an empty piece and "/b"; the empty one is not an absolute path and is passed
    // over.
    std::vector<std::string> folders (1);

    for (auto c : path)
    {
        if (c == ':')
            folders.emplace_back();
        else
            folders.back() += c;
    }

    for (auto& bytes : folders)
    {
        const auto folder = utf8text::toString (bytes).value_or (juce::String());
        const auto candidate = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (manualOpenerName)
                                                                    : juce::File();

        // Being there is not enough: the file must also be one this user may execute. Skipped
        // folders arrive here as an empty File and fail the first test.
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

void VeskRecall::checkManualViewer()
{
    // The opener ends at once with an error when nothing on the desktop opens
    // the file; one that keeps running, or ends well, has done its job.
    if (manualViewer == nullptr || manualViewer->isRunning())
        return;

    const auto status = manualViewer->getExitCode();
    // Let go of before the status is judged, so that one run of the opener is reported once and
    // later ticks find nothing to check.
    manualViewer.reset();

    if (status != 0)
        pendingWarning = "The user manual could not be opened: " + juce::String (manualOpenerName)
                           + " ended with status " + juce::String ((int) status);
}

void VeskRecall::debugDumpSend (const juce::uint8*, int) {}

void VeskRecall::showWarning (const juce::String& text)
{
    // Cleared before the box opens, so that a message timer tick while it is up does not find the
    // same text and show it again.
    pendingWarning = {};
    showMessageBox ("Warning", text, {});
}

//==============================================================================
void VeskRecall::addTextButton (std::unique_ptr<VeskTextButton>& button, const juce::String& name,
                                const juce::String& text)
{
    button = std::make_unique<VeskTextButton> (name);
    addAndMakeVisible (*button);
    button->setLookAndFeel (textButtonLnF.get());
    button->setButtonText (text);
    button->addListener (this);
}

void VeskRecall::addToolButton (std::unique_ptr<VeskButtonWithImage>& button, const juce::String& name,
                                const juce::String& pictureName)
{
    button = std::make_unique<VeskButtonWithImage> (name, buttonpictures::loadImage (pictureName));
    addAndMakeVisible (*button);
    button->setLookAndFeel (toolBarLnF.get());
    button->addListener (this);
}

// Hidden editors are told as well, so one that is opened later already has the right size.
void VeskRecall::giveEditorsSizeMode (int mode)
{
    forEachEditor ([mode] (juce::Component&, auto& screen) { screen.setSizeMode (mode); });
}

//==============================================================================
void VeskRecall::buttonClicked (juce::Button* button)
{
    if (button == scanInfoButton.get())
    {
        showScanInfo ("USB HID Scan Info", scanInfoText);
    }
    else if (button == userManualButton.get())
    {
        openUserManual();
    }
    else if (button == saveButton.get())
    {
        handleSaveButton();
    }
    else if (button == loadButton.get())
    {
        handleLoadButton();
    }
    else if (button == exitButton.get())
    {
        stopAllAndQuit();
    }
    else if (button == rescanButton.get())
    {
        rescan();
    }
    else if (button == firmwareUpdateButton.get())
    {
        clickAfterScan = StoreClick::none;   // the scan it waited for is called off
        // With both timers stopped, no tick can post a scan or refresh an editor while the update
        // is at work.
        stopTimer (scanTimerId);
        stopTimer (editorRefreshTimerId);
        updateFirmware();
        appMode = appModeMainView;
    }
    else if (button == sizeButton.get())
    {
        toggleWindowSize();
    }
    else
    {
        for (int i = 0; i < numTiles; ++i)
        {
            auto& tile = *unitButtons[(size_t) i];

            if (button != &tile)
                continue;

            clickedTile = i;

            // the flag belongs to this one click
            const bool popup = tile.popupRequested;
            tile.popupRequested = false;

            if (popup)
                showUnitMenu (tile);
            else
                selectUnitButton (i, true);

            break;
        }
    }
}

// Takes the owning pointer by reference and leaves it null. An empty place is passed over, so
// callers can hand in all places without testing them.
void VeskRecall::stopAndDeleteReader (std::unique_ptr<PacketReader>& reader)
{
    if (reader == nullptr)
        return;

    reader->queueCommand (UnitCommand::stopStreaming, unitprotocol::commandPacketLength);
    // The stop command has merely been queued; this pause gives it time to go out before the
    // reader is deleted. The calling thread waits with it, about 150 ms when three readers are
    // open.
    juce::Thread::sleep (50);
    reader.reset();
}

// Returns the place itself, not the reader in it, so the caller can fill or empty it. Units
// without a place of their own share currentReader, which therefore serves one of them at a time.
std::unique_ptr<PacketReader>& VeskRecall::readerFor (int productId, bool primary)
{
    const auto place = unittypes::roleReaderPlace (productId, primary);
    return place == unittypes::noRoleReader ? currentReader : roleReaders[(size_t) place];
}

std::unique_ptr<PacketReader>& VeskRecall::readerFor (const UnitEntry& entry)
{
    return readerFor (entry.productId, entry.isPrimary);
}

void VeskRecall::stopAllReaders()
{
    stopAndDeleteReader (currentReader);

    for (auto& reader : roleReaders)
        stopAndDeleteReader (reader);
}

void VeskRecall::rescan()
{
    rescanButton->toolState = 3;
    rescanButton->repaint();

    if (scanInProgress)
        return;   // the running scan puts the button back when it ends

    // The readers go before the list is emptied, so none is still streaming for a unit that is no
    // longer listed.
    stopAllReaders();

    // Both limits are needed: the list may be shorter than the row of tiles or longer.
    for (size_t i = 0; i < unitList.size() && i < (size_t) numTiles; ++i)
    {
        auto& tile = *unitButtons[i];
        tile.setVisible (false);
        unitList[i].excludedFromRecall = false;
        tile.setToggleState (false, juce::dontSendNotification);
        tile.repaint();
    }

    unitList.clear();
    startTimer (scanTimerId, 300);
}

// Covers the three stages in turn, the timer still waiting, the message under way and the scan
// running, so there is no gap in which a requested scan goes unnoticed.
bool VeskRecall::isScanComing() const
{
    return scanInProgress || scanMessagePosted || isTimerRunning (scanTimerId);
}

bool VeskRecall::isQuitBlocked() const
{
    // a nested loop (dialog, progress window, popup) or a scan may still be
    // using a reader or a dialog that the quit would delete
    return scanInProgress || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

void VeskRecall::stopAllAndQuit()
{
    if (isQuitBlocked())
    {
        quitPending = true;   // quitPollTimerId comes back to it
        return;
    }

    quitPending = false;

    // Once the readers are gone, no later tick may start a scan, refresh an editor or link units.
    // The quit poll and message timers are not stopped here.
    stopTimer (editorRefreshTimerId);
    stopTimer (scanTimerId);
    stopTimer (linkTimerId);
    stopTimer (holdOffTimerId);

    stopAllReaders();

    forEachEditor ([] (juce::Component& editor, auto&) { editor.setVisible (false); });

    // A callback, if one is set, takes the place of the application's own quit request.
    if (onQuit != nullptr)
        onQuit();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void VeskRecall::returnToMainView()
{
    forEachEditor ([] (juce::Component& editor, auto&) { editor.setVisible (false); });

    mainViewHidden = false;

    for (auto* control : mainViewControls())
        control->setVisible (true);

    // Tiles without a model text have no unit behind them and stay hidden, unlike the fixed
    // controls above, which all come back.
    for (auto& tile : unitButtons)
        tile->setVisible (tile->getRackModelText().isNotEmpty());

    appMode = appModeMainView;
    stopTimer (editorRefreshTimerId);
    repaint();
}

std::array<juce::Component*, 6> VeskRecall::mainViewControls() const
{
    // Load and Save stay: the editor screen in front covers them
    return { scanInfoButton.get(), userManualButton.get(), firmwareUpdateButton.get(),
             sizeButton.get(), rescanButton.get(), exitButton.get() };
}

void VeskRecall::hideMainView()
{
    // This also makes paint stop after filling the background, so logo and emblem do not show
    // around an editor.
    mainViewHidden = true;

    for (auto* control : mainViewControls())
        control->setVisible (false);

    for (auto& tile : unitButtons)
        tile->setVisible (false);

    repaint();
}

//==============================================================================
void VeskRecall::timerCallback (int timerId)
{
    // Counts the ticks by distance from the first id: scanTimerId + 2 goes into place 2. Ids
    // outside the array are not counted.
    if (timerId >= scanTimerId && timerId < scanTimerId + (int) timerFirings.size())
        ++timerFirings[(size_t) (timerId - scanTimerId)];

    switch (timerId)
    {
        case scanTimerId:
            // Returning here leaves the timer running, so the request is held until the present
            // scan ends. Otherwise the timer stops after posting one message.
            if (scanInProgress)
                return;   // try again at the next tick

            postMessage (new RecallMessage ("Scan"));
            scanMessagePosted = true;
            stopTimer (scanTimerId);
            ++scanCount;
            break;

        case editorRefreshTimerId:
            // An unknown type gives null, and the tick then passes without effect.
            if (const auto* type = UnitTypeInfo::find (shownUnitType))
            {
                // the 6440 screen follows its faders while shown, running or not
                if ((appMode == appModeRunning && shownUnitIndex >= 0)
                     || (appMode != appModeRunning && type->refreshedWhileStopped))
                    type->refreshEditor (*this);
            }
            break;

        case messageTimerId:
            // Comes before the test below, so a failure it finds is shown in this same tick.
            checkManualViewer();

            if (pendingWarning.isNotEmpty())
            {
                // The copy is needed because showWarning takes a reference and empties
                // pendingWarning first; given the member itself, it would show an empty text.
                const auto warning = pendingWarning;
                showWarning (warning);
                pendingWarning = {};
            }
            break;

        case linkTimerId:
            // Linking keeps away from the units while a scan is going on, and has nothing to do
            // before the first.
            if (! scanInProgress && scanCount > 0)
                linkCutSoloSwitches();
            break;

        case quitPollTimerId:
        {
            // a close request Xlib read while a scan or a save held this
            // thread reaches the window only this way
            displayconnection::deliverQueuedEvents();

            // A box or dialog that closed leaves its picture on a display
            // without a compositing window manager until this is drawn again.
            const int modals = juce::ModalComponentManager::getInstance()->getNumModalComponents();

            // Fewer modal components than at the last tick means that one has closed: going from 1
            // to 0 repaints, going from 0 to 1 does not.
            if (modals < modalsOpen)
                repaint();

            modalsOpen = modals;

            const bool closeAsked = closeFlag != nullptr && *closeFlag;

            // A request that comes at a bad moment is not lost: both flags stay set while quitting
            // is blocked, and a later tick acts on them.
            if ((closeAsked || quitPending) && ! isQuitBlocked())
            {
                if (closeFlag != nullptr)
                    *closeFlag = false;

                stopAllAndQuit();
            }
            break;
        }

        // A one-shot timer: its first tick ends it.
        case holdOffTimerId:
            stopTimer (holdOffTimerId);
            break;

        default:
            break;
    }
}

//==============================================================================
void VeskRecall::paint (juce::Graphics& g)
{
    g.fillAll (mainGround);

    if (mainViewHidden)
        return;

    const int w = getWidth();
    const int h = getHeight();
    // The logo is drawn at full size in windows wider than 1400 pixels and divided by 1.5
    // otherwise, so one 300 pixels wide takes up 200.
    const double scale = w <= 1400 ? 1.5 : 1.0;

    if (logoImage != nullptr && logoImage->isValid())
        g.drawImage (*logoImage, w - w / 9, h - h / 17,
                     (int) (logoWidth / scale), (int) (logoHeight / scale),
                     0, 0, logoWidth, logoHeight);

    if (emblemDrawable != nullptr)
        emblemDrawable->drawWithin (g, juce::Rectangle<int> (w / 50, h - h / 7, w / 20, w / 20).toFloat(),
                                    juce::RectanglePlacement::centred, 1.0f);
}

// Acts on exactly the small size and on anything beyond the large one. Sizes in between, and the
// large size itself, change nothing here; toggleWindowSize does its own layout for the latter.
void VeskRecall::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (w == smallWidth && h == smallHeight)
    {
        sizeButton->setButtonText ("Size");
        largeWindow = false;
        giveEditorsSizeMode (sizeModeSmall);
        layoutMainSmall();
    }
    else if (w > largeWidth || h > largeHeight)
    {
        // made bigger from outside (maximised): take the large size. A window
        // manager that keeps forcing its own size is not answered again at once.
        const auto now = juce::Time::getMillisecondCounter();

        // Both times are unsigned, so the difference stays right when the counter wraps round. A
        // second oversize 200 ms after the first is left alone, one after 600 ms is answered.
        if (largeWindow && now - lastOutsideResizeMs < outsideResizeQuietMs)
            return;

        lastOutsideResizeMs = now;
        // Makes toggleWindowSize take its enlarging branch, whatever the size was before.
        largeWindow = false;
        toggleWindowSize();
        giveEditorsSizeMode (sizeModeLarge);
    }
}

void VeskRecall::toggleWindowSize()
{
    if (largeWindow)
    {
        sizeButton->setButtonText ("Size");
        setSize (smallWidth, smallHeight);
        giveEditorsSizeMode (sizeModeSmall);
        largeWindow = false;
        layoutMainSmall();
    }
    else
    {
        // Set ahead of setSize, because resized may run within that call and reads this flag to
        // decide whether an oversized window is to be answered.
        largeWindow = true;
        setSize (largeWidth, largeHeight);
        sizeButton->setButtonText ("Size");
        giveEditorsSizeMode (sizeModeLarge);
        // Needed here, since resized does no layout when the size is exactly the large one.
        layoutMainLarge();
    }

    keepWindowOnScreen();
}

void VeskRecall::keepWindowOnScreen()
{
    // A window bigger than the screen keeps its size; only its top-left corner
    // is kept on the screen, so that the title bar and the tool column stay
    // within reach and the window manager has nothing to correct.
    auto* window = getTopLevelComponent();

    // Without a parent the top-level component is this one, and there is no window to move.
    if (window == this || ! window->isOnDesktop())
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());

    if (display == nullptr)
        return;

    const auto area = display->userArea;
    auto bounds = window->getBounds();
    // The right edge is applied first and the left edge last, so the left one wins when both
    // cannot hold. On an area from 0 to 1920, a window 1500 wide at 600 moves to 420; one 2000
    // wide would get -80 and is put at 0.
    const int x = juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth()));
    const int y = juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight()));

    if (x != bounds.getX() || y != bounds.getY())
        window->setTopLeftPosition (x, y);
}

juce::Point<int> VeskRecall::toolColumnAndBottomRow (juce::Point<int> size) noexcept
{
    // a size between the two (a window manager's) scales the nearer layout
    const bool large = size.x > smallWidth;
    const int width = large ? largeWidth : smallWidth, height = large ? largeHeight : smallHeight;
    // Multiplied before dividing, because in whole numbers 120 divided by the window width would
    // already be 0. At exactly the small size the result is 120 and 623.
    return { size.x * (large ? largeToolWidth : smallToolWidth) / width,
             size.y * (large ? largeBottomRowY : smallBottomRowY) / height };
}

void VeskRecall::layoutMainSmall()  { layoutMain (false); }
void VeskRecall::layoutMainLarge()  { layoutMain (true); }

void VeskRecall::layoutMain (bool large)
{
    versionLabel->setFont (juce::Font (large ? 15.0f : 12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    versionLabel->setColour (juce::Label::textColourId, juce::Colour (0xff2f4f4f));

    if (large)
    {
        versionLabel->setBounds (7, 954, 150, 36);
        scanInfoButton->setBounds (300, largeBottomRowY, 175, 45);
        firmwareUpdateButton->setBounds (510, largeBottomRowY, 175, 45);
        userManualButton->setBounds (720, largeBottomRowY, 175, 45);
    }
    else
    {
        versionLabel->setBounds (7, 636, 100, 24);
        scanInfoButton->setBounds (200, smallBottomRowY, 120, 30);
        firmwareUpdateButton->setBounds (350, smallBottomRowY, 120, 30);
        userManualButton->setBounds (500, smallBottomRowY, 120, 30);
    }

    const float textHeight = large ? 18.0f : 12.0f;

    for (auto* button : { scanInfoButton.get(), firmwareUpdateButton.get(), userManualButton.get() })
    {
        // fontHeight is a plain member, and setting it draws nothing by itself, hence the repaint.
        button->fontHeight = textHeight;
        button->repaint();
    }

    // Tiles stand four to a row. Tile 5 falls in column 1 of row 1: at 432, 180 in the small
    // layout and at 648, 270 in the large one.
    for (int i = 0; i < numTiles; ++i)
    {
        auto& tile = *unitButtons[(size_t) i];

        if (large)
            tile.setBounds ((i % 4) * 363 + 285, (i / 4) * 225 + 45, 351, 210);
        else
            tile.setBounds ((i % 4) * 242 + 190, (i / 4) * 150 + 30, 234, 140);

        tile.fontHeight = large ? 30.0f : 20.0f;
        tile.repaint();
    }

    // The order here is the order on screen, from the top down: in the small layout Rescan stands
    // at 0 and Exit at 400. The loop below counts to 5, so a new button needs a change there too.
    VeskButtonWithImage* column[] = { rescanButton.get(), loadButton.get(), saveButton.get(),
                                      sizeButton.get(), exitButton.get() };

    for (int k = 0; k < 5; ++k)
    {
        auto* tool = column[k];

        if (large)
            tool->setBounds (0, k * 150, largeToolWidth, 150);
        else
            tool->setBounds (0, k * 100, smallToolWidth, 100);

        tool->fontHeight = large ? 27.0f : 18.0f;
        tool->repaint();
    }

    // The picture shows what the next click will do, not the present size: zooming out while
    // large, zooming in while small.
    setButtonImage (*sizeButton, buttonpictures::loadImage (large ? "tool_zoom_out.png" : "tool_zoom_in.png"));
    sizeButton->repaint();
}
