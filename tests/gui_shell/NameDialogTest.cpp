/*
 * Checks the NameDialog, first built directly and measured, then opened through the functions that
 * show it modally. Such a call returns only after the dialog has been answered, so each modal test
 * sets up a ModalAction first; its callback receives the modal window, finds the dialog inside it
 * and presses a button. What the callback sees is copied into locals of the test and judged after
 * the call. The last two tests cover the main window's pending warning and when a dialog window
 * stays on top.
 */
#include "ShellFixture.h"

#include "widgets/ProgramDialogWindow.h"
#include "widgets/buttons/ButtonPictures.h"

//==============================================================================
struct LayoutCase
{
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters and digits.
    const char* name;
    // Selects the layout and also which of the text checks in the test body apply.
    int mode;
    const char* text;
    const char* message;
    juce::Rectangle<int> size;
    // bounds of the visible children; empty = hidden
    juce::Rectangle<int> label1, label2, nameEditor, infoEditor, ok, cancel;
    const char* okText;
    // Compared only where cancel has bounds; in the other cases the "" is a filler.
    const char* cancelText;
};

class NameDialogLayoutTest  : public ::testing::TestWithParam<LayoutCase> {};

namespace
{
    // Uses EXPECT throughout, so one misplaced child does not keep the others from being reported.
    // For a hidden child the bounds are not looked at.
    void expectPlaced (juce::Component& c, juce::Rectangle<int> expected, const char* what)
    {
        if (expected.isEmpty())
        {
            EXPECT_FALSE (c.isVisible()) << what;
        }
        else
        {
            EXPECT_TRUE (c.isVisible()) << what;
            EXPECT_EQ (c.getBounds(), expected) << what;
        }
    }
}

TEST_P (NameDialogLayoutTest, SizeChildrenAndTexts)
{
    const auto& c = GetParam();
    // The dialog takes pointers to these strings. Declared before it, they are destroyed after it.
    juce::String text (c.text), message (c.message);
    NameDialog dialog (&text, &message, c.mode, -1);

    // Local bounds start at (0, 0), which is why each size in the table does too.
    EXPECT_EQ (dialog.getLocalBounds(), c.size);
    expectPlaced (dialog.titleLabel, c.label1, "label 1");
    expectPlaced (dialog.messageLabel, c.label2, "label 2");
    expectPlaced (dialog.nameEditor, c.nameEditor, "name editor");
    expectPlaced (dialog.infoEditor, c.infoEditor, "info editor");
    expectPlaced (dialog.okButton, c.ok, "OK");
    expectPlaced (dialog.cancelButton, c.cancel, "Cancel");

    EXPECT_EQ (dialog.okButton.getButtonText(), juce::String (c.okText));

    if (! c.cancel.isEmpty())
    {
        EXPECT_EQ (dialog.cancelButton.getButtonText(), juce::String (c.cancelText));
    }
    else
    {
        // Being hidden is not enough here: a Cancel button that the mode does not offer must be
        // disabled as well.
        EXPECT_FALSE (dialog.cancelButton.isEnabled());
    }

    // In these three modes the first label carries the caller's text.
    if (c.mode == nameDialogMessage || c.mode == nameDialogOkCancel || c.mode == nameDialogRackConfirm)
    {
        EXPECT_EQ (dialog.titleLabel.getText(), juce::String (c.text));

        if (! c.label2.isEmpty())
        {
            EXPECT_EQ (dialog.messageLabel.getText(), juce::String (c.message));
        }
    }

    // The case passes "" as its text, so this caption has to come from the dialog itself.
    if (c.mode == nameDialogTextEntry)
    {
        EXPECT_EQ (dialog.titleLabel.getText(), "Unit Name");
    }

    if (c.mode == nameDialogScanInfo)
    {
        EXPECT_EQ (dialog.infoEditor.getText(), juce::String (c.text));
        EXPECT_TRUE (dialog.infoEditor.isReadOnly());
        EXPECT_TRUE (dialog.infoEditor.isMultiLine());
        EXPECT_TRUE (dialog.infoEditor.isEnabled());
    }
    else
    {
        EXPECT_FALSE (dialog.infoEditor.isEnabled());
    }
}

// Rectangles are x, y, width, height. In the message mode, label 1 ends at 8 + 72 = 80, where
// label 2 begins, and OK is centred: 147 + 56 / 2 = 175, half of 350.
INSTANTIATE_TEST_SUITE_P (Modes, NameDialogLayoutTest, ::testing::Values (
    LayoutCase { "message", nameDialogMessage, "Firmware version is 12", "second line", { 0, 0, 350, 180 },
                 { 5, 8, 330, 72 }, { 5, 80, 330, 48 }, {}, {}, { 147, 144, 56, 24 }, {}, "OK", "" },
    LayoutCase { "messageWithoutSecondText", nameDialogMessage, "No Racks Found", "", { 0, 0, 350, 180 },
                 { 5, 8, 330, 72 }, {}, {}, {}, { 147, 144, 56, 24 }, {}, "OK", "" },
    LayoutCase { "okCancel", nameDialogOkCancel, "Firmware Update", "Connect a rack", { 0, 0, 450, 180 },
                 { 24, 8, 400, 24 }, { 24, 30, 400, 96 }, {}, {}, { 153, 144, 56, 24 }, { 249, 144, 56, 24 }, "OK", "Cancel" },
    LayoutCase { "textEntry", nameDialogTextEntry, "", "", { 0, 0, 200, 128 },
                 { 24, 8, 150, 24 }, {}, { 40, 40, 120, 24 }, {}, { 16, 96, 56, 24 }, { 128, 96, 56, 24 }, "OK", "Cancel" },
    LayoutCase { "scanInfo", nameDialogScanInfo, "[ 0]  1240 (1) 6460  M P\n[ 1]  1118 7 K B", "", { 0, 0, 400, 650 },
                 {}, {}, {}, { 10, 10, 380, 550 }, { 172, 615, 56, 24 }, {}, "OK", "" },
    LayoutCase { "rackConfirm", nameDialogRackConfirm, "Filename Indicates 6460 Version 7 Firmware Selected",
                 "IS THE ATTACHED RACK AN 6460?", { 0, 0, 450, 320 },
                 { 24, 8, 400, 24 }, { 24, 30, 400, 48 }, {}, {}, { 153, 256, 56, 24 }, { 249, 256, 56, 24 }, "Yes", "No" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (NameDialogPictures, RackConfirmShowsTheUnitTypesPicture)
{
    struct Case { int kind; const char* picture; };

    // Kinds 1 to 5 have a picture each; 0, 9 and -1 stand for values outside that range and must
    // all fall back to the unknown unit.
    for (auto c : { Case { 1, "unit_6460.png" }, Case { 2, "unit_3190.png" }, Case { 3, "unit_6440.png" },
                    Case { 4, "unit_6420.png" }, Case { 5, "unit_6430.png" }, Case { 0, "unit_unknown.png" },
                    Case { 9, "unit_unknown.png" }, Case { -1, "unit_unknown.png" } })
    {
        EXPECT_EQ (NameDialog::pictureNameForKind (c.kind), c.picture) << c.kind;
        // A correct name is of no use if no image can be loaded under it.
        EXPECT_TRUE (buttonpictures::loadImage (c.picture).isValid()) << c.picture;
    }

    // the picture is drawn into (0, 60, 450, 200) and nowhere else
    juce::String text ("t"), message ("m");
    NameDialog dialog (&text, &message, nameDialogRackConfirm, 3);
    // At scale 1.0 a pixel of the snapshot has the same coordinates as in the dialog.
    auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), false, 1.0f);
    bool pictureDrawn = false;

    // Samples every fourth pixel and stops at the first that differs from the background. The rows
    // run from 62 to 254, just above the buttons that begin at 256, so a button cannot pass for
    // the picture.
    for (int y = 62; y < 258 && ! pictureDrawn; y += 4)
        for (int x = 2; x < 448 && ! pictureDrawn; x += 4)
            pictureDrawn = image.getPixelAt (x, y).getARGB() != 0xfff3f3f3;

    EXPECT_TRUE (pictureDrawn);
    // This point lies below the picture's end at 260 and to the right of Cancel, which ends at
    // 305.
    EXPECT_EQ (image.getPixelAt (440, 300).getARGB(), 0xfff3f3f3);
}

//==============================================================================
struct AnswerCase
{
    const char* name;
    // Gets both the window and the dialog, because Escape and the close button act on the window
    // while OK and Cancel belong to the dialog.
    std::function<void (juce::DialogWindow&, NameDialog&)> answer;
    // 1 for OK, -1 for Cancel, 0 when the window is dismissed without a button.
    int expected;
};

class NameDialogAnswerTest  : public ::testing::TestWithParam<AnswerCase> {};

TEST_P (NameDialogAnswerTest, ResultOfTheModalLoop)
{
    const auto& c = GetParam();

    ModalAction act ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        // A failed ASSERT leaves only this lambda, not the test around it.
        ASSERT_NE (window, nullptr);
        c.answer (*window, *nameDialogIn (modal));
    });

    EXPECT_EQ (runNameDialog ("VeskRecall Info", "There are changes that have not been set, exit anyway ?", {},
                              nameDialogOkCancel),
               c.expected);
    EXPECT_EQ (topModal(), nullptr);
}

// Cancel gives -1 and dismissal 0, so a caller that wants consent has to compare with 1; a test
// for non-zero would take Cancel as a yes.
INSTANTIATE_TEST_SUITE_P (Answers, NameDialogAnswerTest, ::testing::Values (
    AnswerCase { "ok",     [] (juce::DialogWindow&, NameDialog& d) { d.okButton.triggerClick(); }, 1 },
    AnswerCase { "cancel", [] (juce::DialogWindow&, NameDialog& d) { d.cancelButton.triggerClick(); }, -1 },
    AnswerCase { "escape", [] (juce::DialogWindow& w, NameDialog&) { static_cast<juce::Component&> (w).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, 0 },
    AnswerCase { "closeButton", [] (juce::DialogWindow& w, NameDialog&) { w.closeButtonPressed(); }, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (NameDialogLaunchers, BooleanAnswersAreTrueOnlyForOkOrYes)
{
    struct Case { bool clickOk; bool rackConfirm; bool expected; };

    for (auto c : { Case { true, false, true }, Case { false, false, false },
                    Case { true, true, true }, Case { false, true, false } })
    {
        // Filled while the dialog is up and compared after the launching call has returned.
        juce::String seenTitle, seenOkText;

        ModalAction act ([&] (juce::Component& modal)
        {
            auto* dialog = nameDialogIn (modal);
            ASSERT_NE (dialog, nullptr);
            seenTitle = modal.getName();
            seenOkText = dialog->okButton.getButtonText();
            (c.clickOk ? dialog->okButton : dialog->cancelButton).triggerClick();
        });

        const bool result = c.rackConfirm ? confirmRackType ("Firmware Update", "text", "IS THE ATTACHED RACK AN 6440?", 3)
                                          : askOkCancel ("Firmware Update", "Are you sure?", "message");
        EXPECT_EQ (result, c.expected);
        EXPECT_EQ (seenTitle, "Firmware Update");
        EXPECT_EQ (seenOkText, c.rackConfirm ? "Yes" : "OK");
    }
}

TEST (NameDialogLaunchers, ScanInfoShowsTheTextReadOnly)
{
    juce::String shown;
    bool readOnly = false;

    ModalAction act ([&] (juce::Component& modal)
    {
        auto* dialog = nameDialogIn (modal);
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->mode, nameDialogScanInfo);
        shown = dialog->infoEditor.getText();
        readOnly = dialog->infoEditor.isReadOnly();
        dialog->okButton.triggerClick();
    });

    // Eighty lines in an editor 550 high would leave under 7 pixels a line; the editor must hold
    // the whole text even when it cannot show it at once.
    juce::String many;

    for (int i = 0; i < 80; ++i)
        many << "[" << i << "]  1240 (2) 3190  Maker Product\n";

    showScanInfo ("USB HID Scan Info", many);
    EXPECT_EQ (shown, many);
    EXPECT_TRUE (readOnly);
}

TEST (NameDialogLaunchers, NameEntryStartsEmptyWithFocusAndReturnsTheTypedText)
{
    bool startedEmpty = false;
    bool hadFocus = false;
    bool windowFocused = true;   // from the dialog's showing to the judgement

    // Polls from the message loop. The focus arrives only after the callback has returned, so
    // waiting inside the callback would hold up the very event it waits for. Probe lives in the
    // test's scope to outlast the callback.
    struct Probe  : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override   { tick(); }
    } probe;

    ModalAction act ([&] (juce::Component& modal)
    {
        auto* dialog = nameDialogIn (modal);
        ASSERT_NE (dialog, nullptr);
        startedEmpty = dialog->nameEditor.isEmpty();

        // Turns null if the dialog is deleted, which lets a late tick notice it and stop.
        juce::Component::SafePointer<NameDialog> safe (dialog);

        // the dialog's focus timer gives the editor the keyboard focus once
        // it shows; a loaded machine may take a while to deliver it
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 2000;

        // safe and giveUpAt are copied because they are locals of the callback, which has ended by
        // the first tick; the captures by reference belong to the test and live on.
        probe.tick = [&, safe, giveUpAt]
        {
            if (safe == nullptr)
            {
                probe.stopTimer();
                return;
            }

            // tests in other processes share the display and can take its
            // focus; the editor can only be judged while its window kept it
            auto* peer = safe->getPeer();
            // Once false it stays false, so even a brief loss of the window's focus is remembered.
            windowFocused = windowFocused && peer != nullptr && peer->isFocused();
            hadFocus = safe->nameEditor.hasKeyboardFocus (false);

            // After the 2000 ms the code below runs even without focus; otherwise the dialog would
            // stay unanswered and enterUnitName would not return.
            if (! hadFocus && juce::Time::getMillisecondCounter() < giveUpAt)
                return;

            // Stopped before the click, so that no further tick types and clicks again.
            probe.stopTimer();
            safe->nameEditor.setText ("Mix-Bus #1 Left");
            safe->okButton.triggerClick();
        };

        probe.startTimer (20);
    });

    // Starts non-empty to show two things: the old value is not offered in the editor, and it is
    // replaced by the typed text.
    juce::String typed ("left over");
    EXPECT_EQ (enterUnitName ("Unit Rename", typed), 1);
    EXPECT_TRUE (startedEmpty);
    if (windowFocused)
    {
        EXPECT_TRUE (hadFocus);
    }
    EXPECT_EQ (typed, "Mix-Bus #1 Left");   // unfiltered: the caller filters
}

// The dialog works through pointers to strings, and name entry does write to its caller's string;
// a message box must not.
TEST (NameDialogLaunchers, CallersStringsAreNotChanged)
{
    juce::String text ("the caller's text");

    ModalAction act ([] (juce::Component& modal) { nameDialogIn (modal)->okButton.triggerClick(); });
    showMessageBox ("Warning", text, {});
    EXPECT_EQ (text, "the caller's text");
}

//==============================================================================
TEST_F (ShellFixture, ShowWarningEmptiesThePendingWarningBeforeTheBoxOpens)
{
    holdBackScan();
    // Keeps this timer from firing while the test sets and reads pendingWarning.
    main->stopTimer (VeskRecall::messageTimerId);
    main->pendingWarning = "an older warning";
    // Starts non-empty, so the check for emptiness below also fails if the callback never ran.
    juce::String pendingWhileShown ("unset");
    juce::Rectangle<int> size;

    ModalAction act ([&] (juce::Component& modal)
    {
        auto* dialog = nameDialogIn (modal);
        ASSERT_NE (dialog, nullptr);
        pendingWhileShown = main->pendingWarning;
        size = dialog->getLocalBounds();
        EXPECT_EQ (modal.getName(), "Warning");
        EXPECT_EQ (dialog->titleLabel.getText(), "Multiple Primary or Secondary units.\nCorrect before continuing");
        EXPECT_FALSE (dialog->messageLabel.isVisible());
        EXPECT_FALSE (dialog->cancelButton.isVisible());
        dialog->okButton.triggerClick();
    });

    main->showWarning ("Multiple Primary or Secondary units.\nCorrect before continuing");
    EXPECT_TRUE (pendingWhileShown.isEmpty());
    EXPECT_EQ (size, juce::Rectangle<int> (0, 0, 350, 180));
}

// As the framework's own dialogs: always on top when a window on the desktop
// is, so that a box never opens behind it; otherwise not.
TEST (ProgramDialogs, AreAlwaysOnTopExactlyWhenAnotherWindowIs)
{
    auto launch = []
    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Warning";
        auto* content = new juce::Component();
        content->setSize (200, 100);
        // Hands the content over to the options, so the lambda does not delete it.
        options.content.setOwned (content);
        return std::make_unique<ProgramDialogWindow> (options);
    };

    // The window is a temporary, gone at the end of this statement, and cannot influence the
    // second launch.
    EXPECT_FALSE (launch()->isAlwaysOnTop());

    juce::Component onTop;
    onTop.setSize (50, 50);
    // Being on the desktop with this flag is enough; the component is never made visible.
    onTop.setAlwaysOnTop (true);
    onTop.addToDesktop (0);

    // Needs a newly built window, launched while onTop is on the desktop.
    EXPECT_TRUE (launch()->isAlwaysOnTop());
}
