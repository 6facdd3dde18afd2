#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include "app/SettingsFile.h"
#include "app/StoreEntry.h"
#include "app/UnitEntry.h"
#include "editors/EditorHost.h"
#include "units/DeviceInfo.h"
#include "units/HexFile.h"
#include "widgets/buttons/VeskButtonRackPresent.h"
#include "widgets/buttons/VeskButtonToolBar.h"
#include "widgets/buttons/VeskButtonWithImage.h"
#include "widgets/buttons/VeskButtonWithRack.h"
#include "widgets/buttons/VeskTextButton.h"
#include "widgets/buttons/VeskTextButtonLNF.h"
#include "widgets/WindowSizes.h"
#include "widgets/buttons/buttonLookAndFeelSimple.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Outboard;
class PacketReader;
class HexFile;
class VeskProgressBar;
class UnitsAndSnapshots;
class Vesk3190Edit;
class Vesk6420Edit;
class Vesk6430Edit;
class Vesk6440Edit;
class Vesk6460Edit;

//==============================================================================
/** The message VeskRecall::scanTimerId posts to start discovery ("Scan"). */
class RecallMessage  : public juce::Message
{
public:
    explicit RecallMessage (const juce::String& text) : messageText (text) {}

    juce::String messageText;
};

//==============================================================================
/**
    The main window's only content and the hub of the program: it owns the unit
    list, the readers of the attached units, the five editor screens, the main
    view's tiles and tool buttons, the timers and the settings file.

    The editor screens and their dialogs reach it as their EditorHost; the
    other dialogs and the popup actions keep a pointer to it and use its
    members directly; everything here lives on the message thread, except the
    firmware members that the upload's own thread is handed while it runs
    (see "Firmware update" below).

    The member functions are spread over several files by concern:
      VeskRecall.cpp            construction, shutdown, buttons, timers, layout
      VeskRecallDiscovery.cpp   unit discovery and the unit list
      VeskRecallLink.cpp        the 6460/6440 cut/solo link
      VeskRecallPopup.cpp       tile actions and the unit popup
      VeskRecallStores.cpp      recall-store files
      VeskRecallPairing.cpp     pairing a store with the attached units
      VeskRecallEditors.cpp     switching editor screens
      VeskRecallEditorHost.cpp  what the editor screens ask of it
      VeskRecallFirmware.cpp    the firmware update
*/
class VeskRecall  : public juce::Component,
                    public juce::MultiTimer,
                    public juce::MessageListener,
                    public juce::Button::Listener,
                    public EditorHost
{
public:
    /** closeRequested is the main window's close flag, polled by quitPollTimerId
        (may be null when no window owns this component). */
    explicit VeskRecall (bool* closeRequested);
    ~VeskRecall() override;

    static constexpr int numTiles = 16;

    /** How far the main view's tool column (Rescan to Exit; an editor's Start
        and Home sit there too) reaches from its left edge, and how far down
        its bottom row of buttons starts, in a main component of this size. */
    static juce::Point<int> toolColumnAndBottomRow (juce::Point<int> size) noexcept;

    //==============================================================================
    // Timers (one multi-timer, numbered ids)
    static constexpr int scanTimerId          = 10401;  // 300 ms: posts "Scan"
    static constexpr int editorRefreshTimerId = 10402;  // 20 ms: refreshes the shown editor
    static constexpr int messageTimerId       = 10403;  // 200 ms: shows pendingWarning
    static constexpr int linkTimerId          = 10404;  // 100 ms: 6460/6440 cut/solo link
    static constexpr int quitPollTimerId      = 10405;  // 100 ms: acts on the close flag
    static constexpr int holdOffTimerId       = 10406;  // 300 ms after a scan: link sends nothing

    void timerCallback (int timerId) override;

    /** How often each timer above has fired (index: id - scanTimerId), each
        time counted before it acts: a caller that waits for a count to grow
        knows the timer has seen what it held before. */
    std::array<int, 6> timerFirings {};

    /** Number of "Scan" messages posted; the link does nothing while it is 0. */
    int scanCount = 0;

    /** A "Scan" message has been posted and not yet handled. */
    bool scanMessagePosted = false;

    /** From the moment a scan is asked for (scanTimerId started) until it
        has run: the unit list is not yet what the scan will make it. */
    bool isScanComing() const;

    //==============================================================================
    // Component, buttons and the main view (VeskRecall.cpp)
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void layoutMainSmall();
    void layoutMainLarge();
    void toggleWindowSize() override;
    void hideMainView();
    void returnToMainView() override;

    /** Stops timers and readers in order and asks the application to quit.
        While a modal loop runs (a dialog, a progress window, the popup) or a
        scan is under way, the quit waits until it has ended. */
    void stopAllAndQuit() override;

    /** Rescan: stops every reader, clears the tiles and the unit list and
        requests a new discovery. */
    void rescan();

    /** Queues the stop command on each reader that exists (currentReader, then
        roleReaders 0 to 3), waits 50 ms and deletes it. */
    void stopAllReaders();

    /** Queues the stop command on one reader, waits 50 ms and deletes it. */
    static void stopAndDeleteReader (std::unique_ptr<PacketReader>& reader);

    /** Opens the user manual with the desktop's viewer, or warns that it is missing. */
    void openUserManual();

    /** The same for any file: opens it with the desktop's opener, or says why
        it could not be opened. */
    void openUserManualFile (const juce::File& manual);

    /** What a scan says, in place of "No Racks Found", when the HID library
        did not start (the library's failure follows it). */
    static constexpr const char* couldNotLookText = "Could not look for racks: the USB HID library did not start";

    /** The program that hands the manual to the desktop's viewer. */
    static constexpr const char* manualOpenerName = "xdg-open";

    /** The opener on the PATH, or an empty File. */
    static juce::File findManualOpener();

    /** The folder the program's data files are installed in (the manual, the
        firmware files), followed by the given separator. */
    static juce::String installFolderPath (const juce::String& separator);

    /** The manual's full path. */
    static juce::File userManualFile();

    /** Empties pendingWarning, then shows text in a modal "Warning" box. */
    void showWarning (const juce::String& text);

    /** Diagnostic hook of the editors and the firmware update; does nothing. */
    void debugDumpSend (const juce::uint8* bytes, int length);

    /** The options of the settings file (~/.config/VeskRecall/VeskRecall.settings). */
    static juce::PropertiesFile::Options makeSettingsOptions();

    /** Called by stopAllAndQuit to end the program; by default the running
        application's systemRequestedQuit. Tests replace it. */
    std::function<void()> onQuit;

    //==============================================================================
    // The members by concern. Their order is the teardown, last to first:
    // the readers stop their threads and close their slots before the HID
    // library ends; the screens, dialogs and controls go before the unit
    // lists and models they show and before the look-and-feels they are
    // drawn with; the settings go last, writing a pending change.

    // Settings, and the store files they and the choosers remember
    SettingsFile settings { makeSettingsOptions() };   // read bounded, written whole
    juce::File storeFolder;                       // where the store choosers open ("Path")
    juce::String savePath, loadPath;              // last chosen store files
    juce::String storeFileName;                   // the store loaded or saved last

    // Look-and-feels, before every control that is drawn with one
    std::unique_ptr<VeskTextButtonLNF> textButtonLnF;
    std::unique_ptr<buttonLookAndFeelSimple> buttonLookAndFeel;   // installed on no control
    std::unique_ptr<VeskButtonToolBar> toolBarLnF;
    std::unique_ptr<VeskButtonRackPresent> rackLnF;
    std::unique_ptr<juce::LookAndFeel> popupLookAndFeel;          // the unit popup's, made anew for each

    // Pictures of the main view
    std::unique_ptr<juce::Image> logoImage;
    std::unique_ptr<juce::Drawable> emblemDrawable;
    int logoHeight = 0, logoWidth = 0;

    // The shared mode and the window's state
    int appMode = 0;                              // appModePopupOpen ... appModeStopped
    bool largeWindow = false;                     // the window is 2001 x 999
    bool mainViewHidden = false;
    bool* closeFlag = nullptr;

    // Attached units, what discovery found, and the stores paired with them
    /** The last HID enumeration; readers get a copy. */
    juce::Array<hid::DeviceInfo> hidDevices;
    /** The attached units in tile order (entry i is shown by tile i). */
    std::vector<UnitEntry> unitList;
    /** Discovery's scratch list, in probe order. */
    std::vector<UnitEntry> scanList;
    bool scanInProgress = false;
    juce::String scanInfoText;                    // "Show USB Scan Info"

    /** Models of the last loaded recall store, in file order. Unit entries
        share them: a model of an earlier store lives on while an entry is
        still paired with it, and goes with its last holder. */
    std::vector<std::shared_ptr<Outboard>> storeUnits;
    /** The pairing the "Units And Recall Stores" dialog accepted. */
    std::vector<StoreEntry> pairedUnits, pairedStores;

    int selectedUnit = 0;                         // unit being shown or acted on
    int shownUnitIndex = -1;                      // unit whose editor was opened last
    int shownUnitType = 0;                        // its type; editorRefreshTimerId dispatches on it
    int clickedTile = 0;                          // last clicked tile
    juce::String pendingWarning;                  // shown by messageTimerId

    // Firmware update (VeskRecallFirmware.cpp)
    //
    // The upload runs on a VeskProgressBar thread. Of this component that
    // thread uses dfuWrite and dfuRead (and so lastHidError,
    // lastWriteStillInFlight and the shared device slot), dfuPacket, uploadOk
    // and the HexFile that hexFile holds (its record cursor). It is safe
    // without a lock because they are handed over whole, never shared:
    //  - the message thread sets them up before runProgress starts the
    //    thread, and the thread's start orders those writes before its reads;
    //  - while it runs, the message thread only turns the progress window's
    //    modal loop, whose timers use none of them (the scan and refresh
    //    timers are stopped, the readers are gone, a quit waits while a modal
    //    window is up, and every button is behind the modal window), and
    //    hexFile is neither replaced nor deleted;
    //  - the message thread reads them again (uploadOk) only after runThread
    //    has returned, which the window's stopThread makes wait for the
    //    thread's end, ordering the thread's writes before those reads.
    // Nothing else may call dfuWrite or dfuRead, or touch these members,
    // while progressWindow runs an upload.
    std::unique_ptr<HexFile> hexFile;             // the last update's file
    juce::String lastHidError;
    std::array<juce::uint8, HexFile::reportSize> dfuPacket {};
    bool uploadOk = false;
    bool lastWriteStillInFlight = false;          // dfuWrite's report may still reach the unit

    // Controls, screens and dialogs: children of this component
    std::array<std::unique_ptr<VeskButtonWithRack>, numTiles> unitButtons;
    std::unique_ptr<VeskButtonWithImage> rescanButton, loadButton, saveButton, sizeButton, exitButton;
    std::unique_ptr<VeskTextButton> scanInfoButton, userManualButton, firmwareUpdateButton;
    std::unique_ptr<juce::Label> versionLabel;

    std::unique_ptr<Vesk6420Edit> edit6420;
    std::unique_ptr<Vesk6430Edit> edit6430;
    std::unique_ptr<Vesk6440Edit> edit6440;
    std::unique_ptr<Vesk3190Edit> edit3190;
    std::unique_ptr<Vesk6460Edit> edit6460;

    std::unique_ptr<UnitsAndSnapshots> pairingDialog;   // the last "Units And Recall Stores" dialog
    std::unique_ptr<VeskProgressBar> progressWindow;    // the firmware step running, null between steps

    /** The HID library, started for this component's life; when it goes, the
        shared slot is closed (a firmware update may leave it open) and the
        library ended. */
    struct HidLibrary
    {
        HidLibrary();
        ~HidLibrary();

        /** Starts the library again when its last start failed; ok once it
            runs, else the failure and the library's reason. */
        juce::Result ensureStarted();

        juce::Result started { juce::Result::ok() };
    };

    HidLibrary hidLibrary;

    // Readers: the shown or probed 3190/6420/6430 unit on the shared slot, and
    // the persistent role readers in their places (unittypes::RoleReaderPlace:
    // 6460 primary, 6460 secondary, 6440 primary, 6440 secondary; null when
    // the unit is absent). Last, so gone first: each stops its thread and
    // closes its slot.
    std::unique_ptr<PacketReader> currentReader;
    std::array<std::unique_ptr<PacketReader>, 4> roleReaders;

    /** The reader an entry's unit is read through: the role reader of a 6460
        or 6440 in the place its role gives it (null when absent), else
        currentReader, which serves one 3190, 6420 or 6430 at a time. The one
        map from a unit to its reader. */
    std::unique_ptr<PacketReader>& readerFor (const UnitEntry& entry);
    std::unique_ptr<PacketReader>& readerFor (int productId, bool primary);

    //==============================================================================
    // Unit discovery and the unit list (VeskRecallDiscovery.cpp)
    void handleMessage (const juce::Message&) override;
    void scanForUnits();
    static bool isValidUnitType (int type);
    static bool compareUnitNames (const juce::String& candidate, const juce::String& best);
    void placeScannedUnit (int scanIndex, int& nextSlot, bool taken[numTiles]);
    static bool hasRoleClash (const std::vector<UnitEntry>& list, const UnitEntry& unit);
    static bool hasSameNameTwin (const std::vector<UnitEntry>& list, const UnitEntry& unit);
    static bool hasUnnamedTwin (const std::vector<UnitEntry>& list, const UnitEntry& unit);
    void checkScanResults();
    void pruneVanishedUnits();

    /** Probes one unit of a valid type and, when it answers, appends it to
        scanList. False when the scan was aborted on a role clash. */
    bool probeUnit (const hid::DeviceInfo& device, int& acceptedCount);
    void abortScanOnRoleClash();

    /** Rescan back in the look of a button that starts a scan: none runs. */
    void showRescanReady();

    /** Deletes each role reader whose unit the end-of-scan checks removed. */
    void dropOrphanedRoleReaders();

    //==============================================================================
    // The 6460/6440 cut/solo link (VeskRecallLink.cpp), run by linkTimerId
    void linkCutSoloSwitches();

    /** Last reply counter per polling position: primary 6460 in the pair,
        primary 6440 in the pair, primary 6440 alone, then the same three for
        the secondary role. */
    std::array<int, 6> linkReplyCounters {};
    /** Per role (0 primary, 1 secondary): packed cut 1-8, cut 9-16, solo 1-8,
        solo 9-16 and the cut/solo mode byte, as last copied; -1 = none yet. */
    int lastLinkedSwitches[2][5] = { { -1, -1, -1, -1, -1 }, { -1, -1, -1, -1, -1 } };

    //==============================================================================
    // Tile actions and the unit popup (VeskRecallPopup.cpp)
    bool selectUnitButton (int tile, bool toggleExclusion);
    void showUnitMenu (VeskButtonWithRack& tile);
    void runPopupAction (int result);             // what the popup's handler calls
    void identifyUnit();
    void renameUnit();
    bool writeUnitName (juce::String newName);
    void showAudioRouter();
    void showDirectOutputControls();
    void createUnitReader (int unitIndex);

    /** The popup's item ids (the menu's results). */
    enum PopupItem { popupIdentify = 1, popupRename = 2, popupFirmwareVersion = 3,
                     popupDirectOut = 4, popupBack = 5, popupAudioRouter = 6 };

    /** The popup's items for the unit's type and firmware version, in menu order. */
    static juce::PopupMenu buildUnitMenu (const UnitEntry& unit);

    /** Keeps the characters a unit name may hold (letters, digits, space). */
    static juce::String filterUnitName (const juce::String& typed);

    /** The reader a popup action uses: the role reader of a 6460 or 6440, or a
        new temporary currentReader (isTemporary) for the other types. */
    PacketReader* readerForAction (int unitIndex, bool& isTemporary);

    //==============================================================================
    // Recall-store files (VeskRecallStores.cpp)
    void handleSaveButton();                      // the refusals, then choose and save
    void handleLoadButton();                      // the refusals, then load and pair
    bool chooseSaveFile();
    bool chooseLoadFile (bool& isTextStore);
    void saveRecallStore();

    /** Reads the chosen store into storeUnits and names it in the title.
        A file that is no store, or a store of which no unit could be read,
        is "Bad file format!" with nothing changed. True when the store is
        to be paired. */
    bool loadRecallStore();

    /** A "Bad file format!" box for each of the first maxBadLineBoxes lines of
        a text store that no unit read, then one that says how many more there were. */
    void showBadTextLines (int count);
    static constexpr int maxBadLineBoxes = 3;

    /** When set, the store choosers ask this instead of showing the native
        chooser (tests): the chosen file, or an empty File for a cancel. */
    std::function<juce::File (bool forSaving)> storeFileChooser;

    bool refuseStoreButton();                     // "No Racks Found", "All Racks Excluded ..."

    /** Save or Load clicked while a scan is coming waits for the scan, and
        is then done on the units it found; when it found none, what the
        scan said answers the click. The last such click counts. */
    enum class StoreClick { none, save, load };
    StoreClick clickAfterScan = StoreClick::none;
    void actOnClickAfterScan();                   // at the end of each "Scan"

    /** Runs the save or the load chooser; the save chooser offers again the
        name typed when given one (after the user would not replace its file). */
    juce::File browseForStoreFile (bool forSaving, const juce::File& offered = {});

    /** Where a file chooser opens: wanted when it is a folder on the disk,
        else the documents folder when there is one, else home. Always a
        folder, so the chooser's file name starts empty. */
    static juce::File chooserStartFolder (const juce::File& wanted);

    /** Where the store choosers open: storeFolder, or chooserStartFolder's fallback. */
    juce::File storeChooserFolder() const;
    void rememberStoreFolder (const juce::File& chosen);
    PacketReader* startSaveReader (const UnitEntry& entry);

    //==============================================================================
    // Pairing a recall store with the attached units (VeskRecallPairing.cpp)
    void applyLoadedStore();
    bool matchStoreToUnits();
    bool fillStoreLists (int entryIndex, int storeIndex, int& firstItemId);

    //==============================================================================
    // Editor switching (VeskRecallEditors.cpp)
    void selectUnit (int itemId) override;
    void openEditor3190();
    void openEditor6420();
    void openEditor6430();
    void openEditor6440 (bool primary);
    void openEditor6460 (bool primary);
    void markUnitReset (int itemId) override;

    //==============================================================================
    // What the editor screens ask of this component (VeskRecallEditorHost.cpp)
    int getAppMode() const override;
    void setAppMode (int mode) override;
    int getSelectedUnit() const override;
    Outboard* selectedUnitModel() const override;
    Outboard* selectedStoreModel() const override;
    bool isSelectedUnitPrimary() const override;
    PacketReader* getCurrentReader() const override;
    PacketReader* getRoleReader (int productId, bool primary) override;
    void deleteReader (int productId, bool primary) override;
    void startEditorRefresh (int intervalMs) override;
    void stopEditorRefresh() override;
    int getHostWidth() const override;
    void setPendingWarning (const juce::String& text) override;

    //==============================================================================
    // Firmware update (VeskRecallFirmware.cpp)
    void updateFirmware();
    int countAttachedRacks (int& count, juce::uint16& productId);
    bool waitForDevice (int deviceIndex);
    void runProgress (const juce::String& title, bool fakeProgress);
    bool dfuWrite (const juce::uint8* report);
    int dfuRead (juce::uint8* buffer);

    /** When set, the firmware update asks this instead of showing the native
        chooser (tests): the chosen file, or an empty File for a cancel. */
    std::function<juce::File()> firmwareFileChooser;

    /** The update after the readers were stopped; false when it ended before
        the upload (updateFirmware then puts the unit list back in order). */
    bool runFirmwareUpdate();
    juce::File browseForFirmwareFile();

    /** Where the firmware chooser opens: the install folder (the firmware
        files ship there), or chooserStartFolder's fallback when the program
        runs from elsewhere (its build tree). */
    static juce::File firmwareChooserFolder();

private:
    //==============================================================================
    void addTextButton (std::unique_ptr<VeskTextButton>& button, const juce::String& name,
                        const juce::String& text);
    void addToolButton (std::unique_ptr<VeskButtonWithImage>& button, const juce::String& name,
                        const juce::String& pictureName);
    void layoutMain (bool large);
    /** Calls fn (screen as a component, screen) for each editor screen, in
        the order every size change uses: 6460, 6420, 6430, 6440, 3190. */
    template <typename Fn>
    void forEachEditor (Fn&& fn)
    {
        fn (*edit6460, *edit6460);
        fn (*edit6420, *edit6420);
        fn (*edit6430, *edit6430);
        fn (*edit6440, *edit6440);
        fn (*edit3190, *edit3190);
    }

    /** Hides the other editor screens and shows this one over the whole
        component, noting the type of its unit for the refresh. */
    void showEditor (juce::Component& screen, int unitType);
    void giveEditorsSizeMode (int mode);
    bool isQuitBlocked() const;
    void keepWindowOnScreen();
    std::array<juce::Component*, 6> mainViewControls() const;

    int modalsOpen = 0;             // as quitPollTimerId last counted them

    /** Set when a quit was asked for while it had to wait (see stopAllAndQuit). */
    bool quitPending = false;
    juce::uint32 lastOutsideResizeMs = 0;

    std::unique_ptr<juce::ChildProcess> manualViewer;
    void checkManualViewer();       // messageTimerId: did the opener fail?

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskRecall)
};
