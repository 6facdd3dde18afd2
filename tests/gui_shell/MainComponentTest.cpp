/*
 * Drives a main window component that the fixture has already built and checks its state, its
 * layout at two fixed sizes, its painting, its timers and its settings. The tests set the
 * component's fields directly to stage a situation, then act through a method, a posted click or a
 * timer and look at the result. Most fixture tests call holdBackScan first, so that the scan asked
 * for at start does not interfere. Whatever is posted or timed needs the message loop, so those
 * tests pump it before they check. The settings tests build their own environment first and the
 * component after it, because the settings are read at construction.
 */
#include "ShellFixture.h"
#include "DiskFaults.h"

#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "units/C3190.h"

namespace
{
    // The pointers are borrowed: main keeps ownership, so the list may not be used after main is
    // gone. The order carries no meaning, as callers only loop over it.
    std::vector<juce::Component*> editorsOf (VeskRecall& main)
    {
        return { main.edit6460.get(), main.edit6420.get(), main.edit6430.get(),
                 main.edit6440.get(), main.edit3190.get() };
    }
}

//==============================================================================
TEST_F (ShellFixture, ConstructionEndState)
{
    // The small size. The large one is one and a half times as big both ways: 1334 x 1.5 = 2001
    // and 666 x 1.5 = 999.
    EXPECT_EQ (main->getWidth(), 1334);
    EXPECT_EQ (main->getHeight(), 666);
    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_FALSE (main->largeWindow);
    EXPECT_FALSE (main->mainViewHidden);
    EXPECT_FALSE (main->scanInProgress);
    EXPECT_EQ (main->selectedUnit, 0);
    EXPECT_EQ (main->shownUnitIndex, -1);
    EXPECT_TRUE (main->pendingWarning.isEmpty());
    EXPECT_EQ (main->closeFlag, &closeRequested);

    EXPECT_EQ (main->versionLabel->getText(), "v1.14 ");
    EXPECT_EQ (main->versionLabel->getName(), "Version");
    EXPECT_EQ (main->scanInfoButton->getButtonText(), "Show USB Scan Info");
    EXPECT_EQ (main->userManualButton->getButtonText(), "User Manual");
    EXPECT_EQ (main->firmwareUpdateButton->getName(), "FirmwareUpdate");
    EXPECT_EQ (main->firmwareUpdateButton->getButtonText(), "Firmware Update");

    for (auto* visible : std::initializer_list<juce::Component*> { main->scanInfoButton.get(), main->userManualButton.get(),
                                                                    main->firmwareUpdateButton.get(), main->rescanButton.get(),
                                                                    main->loadButton.get(), main->saveButton.get(),
                                                                    main->sizeButton.get(), main->exitButton.get(),
                                                                    main->versionLabel.get() })
        EXPECT_TRUE (visible->isVisible()) << visible->getName();

    // All the tiles exist from the start but stay hidden. The look and feel is compared by
    // address, so a tile with an equal but separate one would fail.
    for (auto& tile : main->unitButtons)
    {
        EXPECT_FALSE (tile->isVisible());
        EXPECT_EQ (tile->getName(), "Rack");
        EXPECT_EQ (&tile->getLookAndFeel(), main->rackLnF.get());
    }

    // The editors are hidden children from the start, which is why the size tests can check their
    // width without opening one.
    for (auto* editor : editorsOf (*main))
    {
        EXPECT_FALSE (editor->isVisible());
        EXPECT_EQ (editor->getParentComponent(), main.get());
    }

    EXPECT_EQ (main->edit3190->owner, main.get());
    EXPECT_EQ (main->edit6420->owner, main.get());
    EXPECT_EQ (main->edit6430->owner, main.get());
    EXPECT_EQ (main->edit6440->owner, main.get());
    EXPECT_EQ (main->edit6460->owner, main.get());

    // Rescan is drawn active until the first discovery ends
    EXPECT_EQ (main->rescanButton->toolState, 3);

    EXPECT_TRUE (main->isTimerRunning (VeskRecall::scanTimerId));
    // JUCE gives an interval of 0 for a timer that is not running, so each interval checked here
    // also proves that its timer runs.
    EXPECT_EQ (main->getTimerInterval (VeskRecall::scanTimerId), 300);
    EXPECT_EQ (main->getTimerInterval (VeskRecall::linkTimerId), 100);
    EXPECT_EQ (main->getTimerInterval (VeskRecall::quitPollTimerId), 100);
    EXPECT_EQ (main->getTimerInterval (VeskRecall::messageTimerId), 200);
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::holdOffTimerId));
    EXPECT_EQ (main->scanCount, 0);
}

TEST_F (ShellFixture, FirstScanIsRequestedAboutThreeHundredMillisecondsAfterStart)
{
    // leave discovery out: only the request is looked at here
    main->appMode = appModeChangingUnit;

    // The interval is what is checked, not the wall clock: the framework's
    // timer thread counts a new timer down from when it last woke (so it may
    // fire up to a few hundred milliseconds early), and a busy machine fires
    // it late. A construction slower than the interval leaves the scan
    // already asked for.
    if (main->scanCount == 0)
    {
        EXPECT_EQ (main->getTimerInterval (VeskRecall::scanTimerId), 300);
    }

    // The ten seconds are only an upper bound for a busy machine; the wait ends as soon as the
    // count moves. The two checks after it show that the request is made once and that the timer
    // then stops itself.
    ASSERT_TRUE (pumpUntil ([this] { return main->scanCount > 0; }, 10000));
    EXPECT_EQ (main->scanCount, 1);
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));
}

TEST_F (ShellFixture, ScanRequestWaitsWhileAScanRuns)
{
    main->appMode = appModeChangingUnit;
    // Set by hand, with no real scan behind it. The timer has to keep running while the flag is
    // set, since its later firings are what pick up the request once the flag is cleared below.
    main->scanInProgress = true;
    ASSERT_TRUE (timerFires (VeskRecall::scanTimerId));    // and found the scan running each time
    EXPECT_EQ (main->scanCount, 0);
    EXPECT_TRUE (main->isTimerRunning (VeskRecall::scanTimerId));

    main->scanInProgress = false;
    ASSERT_TRUE (pumpUntil ([this] { return main->scanCount == 1; }, 10000));
}

//==============================================================================
struct BoundsCase
{
    // A key for controlNamed, not the component's own name. The component does not exist yet when
    // the table of cases is built, so the table cannot hold a pointer to it.
    const char* control;
    juce::Rectangle<int> small, large;
    float smallFont, largeFont;   // 0: no font height to check
};

// Takes WithParamInterface rather than TestWithParam, because ShellFixture already brings in the
// gtest base class and a second one would make it ambiguous.
class MainLayoutTest  : public ShellFixture,
                        public ::testing::WithParamInterface<BoundsCase> {};

namespace
{
    // An unknown key gives nullptr, which the test asserts against before it uses the control. A
    // new row in the table of cases needs its key added here too.
    juce::Component* controlNamed (VeskRecall& main, const juce::String& name)
    {
        if (name == "version")       return main.versionLabel.get();
        if (name == "scanInfo")      return main.scanInfoButton.get();
        if (name == "firmware")      return main.firmwareUpdateButton.get();
        if (name == "manual")        return main.userManualButton.get();
        if (name == "rescan")        return main.rescanButton.get();
        if (name == "load")          return main.loadButton.get();
        if (name == "save")          return main.saveButton.get();
        if (name == "size")          return main.sizeButton.get();
        if (name == "exit")          return main.exitButton.get();
        return nullptr;
    }

    // Each cast gives nullptr for a component of another type, so the next one is tried. A
    // component that fits none ends at 0, which matches a case that has no font height to check.
    float fontHeightOf (juce::Component* c)
    {
        if (auto* t = dynamic_cast<VeskTextButton*> (c))       return t->fontHeight;
        if (auto* t = dynamic_cast<VeskButtonWithImage*> (c))  return t->fontHeight;
        if (auto* l = dynamic_cast<juce::Label*> (c))           return l->getFont().getHeight();
        return 0.0f;
    }
}

TEST_P (MainLayoutTest, BothSizesAndBack)
{
    holdBackScan();
    const auto& c = GetParam();
    auto* control = controlNamed (*main, c.control);
    ASSERT_NE (control, nullptr);

    EXPECT_EQ (control->getBounds(), c.small);
    EXPECT_FLOAT_EQ (fontHeightOf (control), c.smallFont);

    main->toggleWindowSize();
    EXPECT_EQ (control->getBounds(), c.large);
    EXPECT_FLOAT_EQ (fontHeightOf (control), c.largeFont);

    // The way back is checked as well, since a layout that scaled from the current bounds instead
    // of using fixed values could drift here.
    main->toggleWindowSize();
    EXPECT_EQ (control->getBounds(), c.small);
    EXPECT_FLOAT_EQ (fontHeightOf (control), c.smallFont);
}

// The large values are not all the small ones times 1.5, so both are written out. The scan info
// button goes from 120 to 175 wide, where the factor would give 180, and the version label stays
// at x 7 while its font grows from 12 to 15 only.
INSTANTIATE_TEST_SUITE_P (MainView, MainLayoutTest, ::testing::Values (
    BoundsCase { "version",  { 7, 636, 100, 24 },   { 7, 954, 150, 36 },    12.0f, 15.0f },
    BoundsCase { "scanInfo", { 200, 623, 120, 30 }, { 300, 934, 175, 45 },  12.0f, 18.0f },
    BoundsCase { "firmware", { 350, 623, 120, 30 }, { 510, 934, 175, 45 },  12.0f, 18.0f },
    BoundsCase { "manual",   { 500, 623, 120, 30 }, { 720, 934, 175, 45 },  12.0f, 18.0f },
    BoundsCase { "rescan",   { 0, 0, 120, 100 },    { 0, 0, 180, 150 },     18.0f, 27.0f },
    BoundsCase { "load",     { 0, 100, 120, 100 },  { 0, 150, 180, 150 },   18.0f, 27.0f },
    BoundsCase { "save",     { 0, 200, 120, 100 },  { 0, 300, 180, 150 },   18.0f, 27.0f },
    BoundsCase { "size",     { 0, 300, 120, 100 },  { 0, 450, 180, 150 },   18.0f, 27.0f },
    BoundsCase { "exit",     { 0, 400, 120, 100 },  { 0, 600, 180, 150 },   18.0f, 27.0f }));

TEST_F (ShellFixture, TilesFillFourRowsOfFourAtBothSizes)
{
    holdBackScan();

    // spot values from the two tables, then the whole grid
    EXPECT_EQ (main->unitButtons[0]->getBounds(), juce::Rectangle<int> (190, 30, 234, 140));
    // Tile 15 is in column 15 % 4 = 3 and row 15 / 4 = 3, so x is 3 * 242 + 190 = 916 and y is 3 *
    // 150 + 30 = 480. These spot values are written out so that a mistake in the loop's formula
    // would not go unseen.
    EXPECT_EQ (main->unitButtons[15]->getBounds(), juce::Rectangle<int> (916, 480, 234, 140));

    for (int i = 0; i < VeskRecall::numTiles; ++i)
    {
        EXPECT_EQ (main->unitButtons[(size_t) i]->getBounds(),
                   juce::Rectangle<int> ((i % 4) * 242 + 190, (i / 4) * 150 + 30, 234, 140)) << i;
        EXPECT_FLOAT_EQ (main->unitButtons[(size_t) i]->fontHeight, 20.0f);
    }

    main->toggleWindowSize();
    // The same tile with the large steps: 3 * 363 + 285 = 1374 and 3 * 225 + 45 = 720. The steps
    // leave gaps of 12 across and 15 down between tiles of 351 x 210.
    EXPECT_EQ (main->unitButtons[15]->getBounds(), juce::Rectangle<int> (1374, 720, 351, 210));

    for (int i = 0; i < VeskRecall::numTiles; ++i)
    {
        EXPECT_EQ (main->unitButtons[(size_t) i]->getBounds(),
                   juce::Rectangle<int> ((i % 4) * 363 + 285, (i / 4) * 225 + 45, 351, 210)) << i;
        EXPECT_FLOAT_EQ (main->unitButtons[(size_t) i]->fontHeight, 30.0f);
    }
}

TEST_F (ShellFixture, SizeRoundTripSizesEditorsAndSwapsTheSizePicture)
{
    holdBackScan();
    // Kept from the small size, so the test can tell that the picture changes and later comes back
    // without knowing what it shows.
    const auto plus = main->sizeButton->buttonPicture;

    main->toggleWindowSize();
    EXPECT_TRUE (main->largeWindow);
    EXPECT_EQ (main->getLocalBounds(), juce::Rectangle<int> (0, 0, 2001, 999));
    EXPECT_EQ (main->sizeButton->getButtonText(), "Size");
    EXPECT_NE (main->sizeButton->buttonPicture, plus);

    for (auto* editor : editorsOf (*main))
        EXPECT_EQ (editor->getWidth(), 2001);

    main->toggleWindowSize();
    EXPECT_FALSE (main->largeWindow);
    EXPECT_EQ (main->getLocalBounds(), juce::Rectangle<int> (0, 0, 1334, 666));
    EXPECT_EQ (main->sizeButton->getButtonText(), "Size");
    EXPECT_EQ (main->sizeButton->buttonPicture, plus);

    for (auto* editor : editorsOf (*main))
        EXPECT_EQ (editor->getBounds().getWidth(), 1334);
}

TEST_F (ShellFixture, SizeButtonTogglesTheSize)
{
    holdBackScan();
    main->sizeButton->triggerClick();
    // triggerClick only posts the click, so nothing has changed until the loop has run.
    ASSERT_TRUE (pumpUntil ([this] { return main->largeWindow; }));
    EXPECT_EQ (main->getWidth(), 2001);
}

TEST_F (ShellFixture, BeingMadeBiggerFromOutsideTakesTheLargeSize)
{
    holdBackScan();
    // Neither of the two sizes: the component takes the large layout and sets itself back to 2001
    // x 999 instead of stretching to what it was given.
    main->setSize (2400, 1200);
    EXPECT_TRUE (main->largeWindow);
    EXPECT_EQ (main->getLocalBounds(), juce::Rectangle<int> (0, 0, 2001, 999));
    EXPECT_EQ (main->unitButtons[0]->getBounds(), juce::Rectangle<int> (285, 45, 351, 210));
    EXPECT_EQ (main->edit6460->getWidth(), 2001);

    // exactly the small size from outside lays out small again
    main->setSize (1334, 666);
    EXPECT_FALSE (main->largeWindow);
    EXPECT_EQ (main->unitButtons[0]->getBounds(), juce::Rectangle<int> (190, 30, 234, 140));
}

TEST_F (ShellFixture, AWindowManagerThatKeepsForcingItsSizeIsNotFought)
{
    holdBackScan();
    int answers = 0;

    // each forced size right after the previous one
    for (int i = 0; i < 5; ++i)
    {
        // The first forced size is answered by going back to 2001 wide, which counts 1. The next
        // four are left as they are and count 0, so the sum is 1. Answering each time could go on
        // without end against a window manager that insists.
        main->setSize (2560, 1400);
        answers += main->getWidth() == 2001 ? 1 : 0;
    }

    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (main->largeWindow);
    // The component stays at the forced size, but its contents keep the large layout and are not
    // stretched to fill it.
    EXPECT_EQ (main->unitButtons[0]->getBounds(), juce::Rectangle<int> (285, 45, 351, 210));
}

//==============================================================================
TEST_F (ShellFixture, HideAndReturnToMainView)
{
    holdBackScan();
    // Tiles 0 and 1 get a model text and are shown, as if they had units. The others stay without
    // a text, and that split is what the last loop checks after the return.
    main->unitButtons[0]->setRackModelText ("6460");
    main->unitButtons[0]->setVisible (true);
    main->unitButtons[1]->setRackModelText ("3190/R");
    main->unitButtons[1]->setVisible (true);
    // The timer and the mode are put into the state that returnToMainView has to undo. Without
    // these two lines the checks on them further down would pass even if it did nothing.
    main->startTimer (VeskRecall::editorRefreshTimerId, 20);
    main->appMode = appModeStopped;

    main->hideMainView();
    EXPECT_TRUE (main->mainViewHidden);

    for (auto* hidden : std::initializer_list<juce::Component*> { main->scanInfoButton.get(), main->userManualButton.get(),
                                                                   main->firmwareUpdateButton.get(), main->sizeButton.get(),
                                                                   main->rescanButton.get(), main->exitButton.get() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

    // Load and save are not part of what is hidden: they stay in view next to an editor.
    EXPECT_TRUE (main->loadButton->isVisible());
    EXPECT_TRUE (main->saveButton->isVisible());

    for (auto& tile : main->unitButtons)
        EXPECT_FALSE (tile->isVisible());

    // Shown by hand, because hideMainView opens no editor itself. It gives returnToMainView one to
    // hide.
    main->edit3190->setVisible (true);
    main->returnToMainView();

    EXPECT_FALSE (main->mainViewHidden);
    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));
    EXPECT_FALSE (main->edit3190->isVisible());
    EXPECT_TRUE (main->sizeButton->isVisible());
    EXPECT_TRUE (main->exitButton->isVisible());

    // exactly the tiles that have a unit
    for (int i = 0; i < VeskRecall::numTiles; ++i)
        EXPECT_EQ (main->unitButtons[(size_t) i]->isVisible(), i < 2) << i;
}

TEST_F (ShellFixture, LargeSizeWhileAnEditorIsShownReachesTheMainView)
{
    holdBackScan();
    main->hideMainView();
    // The size changes while the tiles are hidden, so the layout has to reach hidden components
    // too. Tile 5 is in column 1 and row 1: 363 + 285 = 648 and 225 + 45 = 270.
    main->toggleWindowSize();
    main->returnToMainView();
    EXPECT_EQ (main->unitButtons[5]->getBounds(), juce::Rectangle<int> (648, 270, 351, 210));
    EXPECT_EQ (main->exitButton->getBounds(), juce::Rectangle<int> (0, 600, 180, 150));
}

//==============================================================================
namespace
{
    juce::Image snapshot (juce::Component& c)
    {
        // A scale of 1 makes one pixel of the image one unit of the component, so the rectangles
        // of the layout can be used on the image unchanged.
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
    }

    bool regionHasColourOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
    {
        // The right and bottom edges are not part of the area, and an empty area gives false. JUCE
        // returns transparent for a pixel outside the image, which differs from an opaque ground,
        // so an area must lie inside. The strip beside the small logo does: it starts at 1186 +
        // 133 + 1 = 1320 and ends before 1330, in a width of 1334.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != ground.getARGB())
                    return true;

        return false;
    }
}

struct PaintCase
{
    bool large;
    juce::Rectangle<int> logo, emblem;
};

class MainPaintTest  : public ShellFixture,
                       public ::testing::WithParamInterface<PaintCase> {};

TEST_P (MainPaintTest, LogoAndEmblemOnlyWhileTheMainViewShows)
{
    holdBackScan();
    const auto& c = GetParam();

    if (c.large)
        main->toggleWindowSize();

    const juce::Colour ground (0xfff3f3f3);
    auto shown = snapshot (*main);
    // A spot clear of the controls at both sizes: the left column of buttons ends at x 120 or 180,
    // and the tiles start at y 30 or 45. It shows that the ground colour is right before the
    // checks below rely on it.
    EXPECT_EQ (shown.getPixelAt (700, 10).getARGB(), ground.getARGB());
    EXPECT_TRUE (regionHasColourOtherThan (shown, c.logo, ground));
    EXPECT_TRUE (regionHasColourOtherThan (shown, c.emblem, ground));

    // nothing drawn just outside the logo's rectangle, to its right and below
    EXPECT_FALSE (regionHasColourOtherThan (shown, { c.logo.getRight() + 1, c.logo.getY(), 10, c.logo.getHeight() }, ground));

    // The two rectangles must now be plain ground, which also shows that the colours found before
    // came from the painting of the main view.
    main->hideMainView();
    auto hidden = snapshot (*main);
    EXPECT_FALSE (regionHasColourOtherThan (hidden, c.logo, ground));
    EXPECT_FALSE (regionHasColourOtherThan (hidden, c.emblem, ground));

    main->returnToMainView();
    EXPECT_TRUE (regionHasColourOtherThan (snapshot (*main), c.logo, ground));
}

INSTANTIATE_TEST_SUITE_P (MainView, MainPaintTest, ::testing::Values (
    PaintCase { false, { 1186, 627, 133, 32 }, { 26, 571, 66, 66 } },
    PaintCase { true,  { 1779, 941, 200, 48 }, { 40, 857, 100, 100 } }));

//==============================================================================
TEST_F (ShellFixture, RescanClearsTilesAndExclusionsAndRequestsAScan)
{
    holdBackScan();
    // Construction leaves the button at 3, so it is reset here; otherwise the later check for 3
    // would prove nothing.
    main->rescanButton->toolState = 0;

    for (int i = 0; i < 2; ++i)
    {
        UnitEntry e;
        e.productId = 2;
        e.modelLabel = "3190/R";
        // Ties the entry to the tile of the same index, so list and tiles agree as they would
        // after a scan.
        e.buttonSlot = i;
        e.excludedFromRecall = true;
        main->unitList.push_back (e);
        main->unitButtons[(size_t) i]->setRackModelText ("3190/R");
        main->unitButtons[(size_t) i]->setToggleState (true, juce::dontSendNotification);
        main->unitButtons[(size_t) i]->setVisible (true);
    }

    main->rescanButton->triggerClick();
    // The click is posted, so the emptied list is the sign that it was handled. The checks after
    // it need no wait of their own.
    ASSERT_TRUE (pumpUntil ([this] { return main->unitList.empty(); }));

    EXPECT_EQ (main->rescanButton->toolState, 3);
    EXPECT_TRUE (main->isTimerRunning (VeskRecall::scanTimerId));

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (main->unitButtons[(size_t) i]->isVisible());
        EXPECT_FALSE (main->unitButtons[(size_t) i]->getToggleState());
    }
}

TEST_F (ShellFixture, RescanDuringAScanOnlyMarksTheButton)
{
    holdBackScan();
    main->scanInProgress = true;
    main->unitList.push_back (UnitEntry {});
    // Called directly, so it has finished when it returns. The entry stays in the list and no
    // second request is started while the flag says that a scan runs.
    main->rescan();
    EXPECT_EQ (main->rescanButton->toolState, 3);
    EXPECT_EQ (main->unitList.size(), 1u);
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));
    // The flag was set by hand and no scan is there to clear it, so it is put back by hand.
    main->scanInProgress = false;
}

TEST_F (ShellFixture, RescanWithNoUnitsStartsDiscoveryAgain)
{
    holdBackScan();
    main->rescan();
    EXPECT_TRUE (main->isTimerRunning (VeskRecall::scanTimerId));
    EXPECT_EQ (main->getTimerInterval (VeskRecall::scanTimerId), 300);
}

//==============================================================================
TEST_F (ShellFixture, DeferredWarningIsShownOnceAndCleared)
{
    holdBackScan();
    juce::String seenTitle, seenText;
    bool pendingEmptyWhileShown = false;

    // Set up before the warning is, because the dialog runs modally and can only be answered from
    // inside the loop.
    ModalAction answer ([&] (juce::Component& modal)
    {
        auto* dialog = nameDialogIn (modal);
        // A failed ASSERT in a lambda leaves the lambda only. The test itself goes on to its wait
        // below.
        ASSERT_NE (dialog, nullptr);
        seenTitle = modal.getName();
        seenText = dialog->titleLabel.getText();
        // The text must be taken out before the dialog opens. The message timer can fire while the
        // dialog is up, and would find the same warning again if it were cleared only afterwards.
        pendingEmptyWhileShown = main->pendingWarning.isEmpty();
        EXPECT_EQ (dialog->mode, nameDialogMessage);
        EXPECT_FALSE (dialog->messageLabel.isVisible());
        dialog->okButton.triggerClick();
    });

    main->pendingWarning = "6420 Unresponsive";
    // Both conditions are needed: the OK click is only posted by the handler, so the dialog is
    // still open for a moment after the answer is done.
    ASSERT_TRUE (pumpUntil ([&] { return answer.done && topModal() == nullptr; }));

    EXPECT_EQ (seenTitle, "Warning");
    EXPECT_EQ (seenText, "6420 Unresponsive");
    EXPECT_TRUE (pendingEmptyWhileShown);
    EXPECT_TRUE (main->pendingWarning.isEmpty());

    ASSERT_TRUE (timerFires (VeskRecall::messageTimerId));
    EXPECT_EQ (topModal(), nullptr);   // not shown a second time
}

TEST_F (ShellFixture, MissingUserManualWarnsAndChangesNothing)
{
    holdBackScan();
    // A precondition: with a manual in place the click would have no reason to warn.
    ASSERT_FALSE (VeskRecall::userManualFile().existsAsFile());
    EXPECT_TRUE (VeskRecall::userManualFile().getFullPathName().endsWith ("share/VeskRecall/Vesk Recall User Manual.pdf"));

    juce::String title;
    ModalAction answer ([&] (juce::Component& modal)
    {
        title = modal.getName();
        EXPECT_NE (dynamic_cast<juce::AlertWindow*> (&modal), nullptr);
        modal.exitModalState (0);
    });

    main->userManualButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return answer.done && topModal() == nullptr; }));
    EXPECT_EQ (title, "Warning");
    EXPECT_EQ (main->appMode, appModeMainView);
    EXPECT_FALSE (main->mainViewHidden);
}

TEST_F (ShellFixture, FirmwareUpdateButtonLeavesTheMainViewModeAndTheTimersStopped)
{
    // No holdBackScan in this test: the scan timer is left as construction set it, and the editor
    // timer is started on top, so that the update flow has both to stop.
    main->startTimer (VeskRecall::editorRefreshTimerId, 20);
    main->appMode = appModeStopped;
    main->firmwareUpdateButton->triggerClick();

    // the flow itself may ask questions: decline them
    ModalAction decline ([] (juce::Component& modal) { modal.exitModalState (0); });

    // The mode was set to stopped above, so seeing the main view mode here means that the click
    // was handled and the flow has come to its end.
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeMainView; }));
    ASSERT_TRUE (delivered());
    ASSERT_TRUE (timerFires (VeskRecall::messageTimerId));    // nothing started them again meanwhile
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::scanTimerId));
    EXPECT_FALSE (main->isTimerRunning (VeskRecall::editorRefreshTimerId));
}

//==============================================================================
TEST (Settings, FileLivesInTheUsersConfigFolder)
{
    // Made first, because the expected path lies under its home folder.
    ShellEnvironment environment;
    const auto file = VeskRecall::makeSettingsOptions().getDefaultFile();
    EXPECT_EQ (file, environment.home.getChildFile (".config/VeskRecall/VeskRecall.settings"));

    const auto options = VeskRecall::makeSettingsOptions();
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.commonToAllUsers);
}

struct StoredPathCase
{
    const char* stored;       // nullptr: no settings file
    bool expectStored;        // storeFolder is the stored path, else the documents folder
};

// Not built on ShellFixture, which would have made the component already: here the settings file
// has to be written before the component reads it.
class StoreFolderTest  : public ::testing::TestWithParam<StoredPathCase> {};

TEST_P (StoreFolderTest, ReadFromTheSettingsAtStart)
{
    ShellEnvironment environment;
    const auto& c = GetParam();
    juce::String stored;

    if (c.stored != nullptr)
    {
        // The home folder is known only at run time, so the table writes HOME and it is replaced
        // here: "HOME/stores" becomes an absolute path. The test does not create that folder, so
        // the stored path is taken without it having to be there.
        stored = juce::String (c.stored).replace ("HOME", environment.home.getFullPathName());
        juce::PropertiesFile file (VeskRecall::makeSettingsOptions());
        file.setValue ("Path", stored);
        // Saved at once, as the options would otherwise hold the write back for 3000 ms, and the
        // component below reads the file right away.
        ASSERT_TRUE (file.saveIfNeeded());
    }

    VeskRecall main (nullptr);
    main.stopTimer (VeskRecall::scanTimerId);

    if (c.expectStored)
        EXPECT_EQ (main.storeFolder.getFullPathName(), stored);
    else
        EXPECT_EQ (main.storeFolder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

INSTANTIATE_TEST_SUITE_P (Settings, StoreFolderTest, ::testing::Values (
    StoredPathCase { nullptr, false },
    StoredPathCase { "HOME/stores", true },
    StoredPathCase { "not/an/absolute/path", false },
    StoredPathCase { "", false }));

TEST (Settings, PathWrittenDuringTheRunIsSavedWhenTheComponentGoes)
{
    ShellEnvironment environment;
    const auto folder = environment.home.getChildFile ("sessions").getFullPathName();

    {
        VeskRecall main (nullptr);
        main.stopTimer (VeskRecall::scanTimerId);
        // Starts the delay of 3000 ms before saving. No loop runs in this block, so the write has
        // to come from the component's destruction at its end.
        main.settings.getUserSettings()->setValue ("Path", folder);
    }

    // A new object, so the value comes from the disk and not from memory.
    juce::PropertiesFile file (VeskRecall::makeSettingsOptions());
    EXPECT_EQ (file.getValue ("Path"), folder);
}

//==============================================================================
// The settings are written whole like a store: a disk that fails under the
// write leaves the old file as it was, and a later save still goes through.
TEST (Settings, AFailedWriteKeepsTheOldFile)
{
    ShellEnvironment environment;
    const auto file = VeskRecall::makeSettingsOptions().getDefaultFile();
    const auto oldFolder = environment.home.getChildFile ("old").getFullPathName();

    {
        juce::PropertiesFile old (VeskRecall::makeSettingsOptions());
        old.setValue ("Path", oldFolder);
        ASSERT_TRUE (old.saveIfNeeded());
    }

    // The raw bytes are kept, not only the value: a file that was rewritten or cut short would
    // differ even if its path could still be read.
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    SettingsFile whole (VeskRecall::makeSettingsOptions());
    EXPECT_EQ (whole.getUserSettings()->getValue ("Path"), oldFolder);

    // long enough for the disk that fills up after 4096 bytes
    const auto newFolder = environment.home.getChildFile (juce::String::repeatedString ("n", 200))
                                           .getChildFile (juce::String::repeatedString ("m", 200)).getFullPathName();
    whole.getUserSettings()->setValue ("Path", newFolder);
    // The new path is little more than 400 characters, far from 4096, so this value of 5000 is
    // what takes the file past the point where the disk fills up.
    whole.getUserSettings()->setValue ("Recent", juce::String::repeatedString ("x", 5000));

    for (auto kind : DiskFault::allKinds)
    {
        {
            // The fault lasts for this inner block only, so the reading back below is not itself
            // under it.
            DiskFault fault (kind);
            EXPECT_TRUE (whole.saveIfChanged().failed()) << DiskFault::reasonOf (kind);
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_TRUE (after == before) << DiskFault::reasonOf (kind);
        // One file means that the failed write left no partial or temporary file next to the
        // settings.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << DiskFault::reasonOf (kind);
    }

    // No value is set again here. The changes must still count as unsaved after each failure, or
    // this call would report success without writing and the path read back would be the old one.
    ASSERT_TRUE (whole.saveIfChanged().wasOk());
    juce::PropertiesFile reread (VeskRecall::makeSettingsOptions());
    EXPECT_EQ (reread.getValue ("Path"), newFolder);
}

TEST_F (ShellFixture, PlainClickTogglesExclusionAndAPopupClickOpensTheMenuInstead)
{
    holdBackScan();

    UnitEntry entry;
    entry.unitModel = std::make_shared<C3190>();
    entry.path = "sim:hidraw0";
    entry.vendorId = 0x04d8;
    entry.productId = 2;
    entry.modelLabel = "3190/R";
    entry.firmwareVersion = 4;
    entry.buttonSlot = 0;
    main->unitList.push_back (entry);

    hid::DeviceInfo device;
    // The same path and ids as in the unit's entry, so the device list and the unit list describe
    // one and the same unit.
    device.path = entry.path;
    device.vendorId = entry.vendorId;
    device.productId = entry.productId;
    main->hidDevices.add (device);

    auto& tile = *main->unitButtons[0];
    tile.setRackModelText ("3190/R");
    tile.setVisible (true);

    // Called directly rather than posted, so its effect can be checked on the next line without
    // running the loop.
    main->buttonClicked (&tile);
    EXPECT_EQ (main->clickedTile, 0);
    EXPECT_TRUE (main->unitList[0].excludedFromRecall);
    EXPECT_TRUE (tile.getToggleState());

    main->buttonClicked (&tile);
    EXPECT_FALSE (main->unitList[0].excludedFromRecall);
    EXPECT_FALSE (tile.getToggleState());

    // Set by hand in place of a real popup click. The exclusion was just switched off again, so a
    // click that wrongly toggled it would show as true below.
    tile.popupRequested = true;
    main->buttonClicked (&tile);
    EXPECT_FALSE (main->unitList[0].excludedFromRecall);
    EXPECT_EQ (main->appMode, appModePopupOpen);
    EXPECT_FALSE (tile.popupRequested);   // the flag served this one click

    // The menu is open without blocking, since buttonClicked has already returned. Closing it is
    // reported through the loop, so the mode goes back only while the loop is pumped.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([this] { return main->appMode == appModeMainView; }));
}
