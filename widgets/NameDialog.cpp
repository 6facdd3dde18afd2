/*
 * Shows the program's modal dialogs as one component laid out in five ways. A launcher such as
 * askOkCancel calls runNameDialog, which puts a NameDialog into a ProgramDialogWindow and blocks
 * in its modal loop; buttonClicked finds that window and ends the loop with 1 or -1. Text travels
 * both ways through one pointer: applyLayout shows *text, and the destructor overwrites it with
 * the name editor's content. So the dialog has to be destroyed before runNameDialog reads the
 * string, which its inner block sees to.
 */
#include "widgets/NameDialog.h"
#include "units/UnitTypes.h"
#include "widgets/ProgramDialogWindow.h"
#include "widgets/buttons/ButtonPictures.h"

namespace
{
    // Shared by the background, the labels and the name editor, so that they merge into one
    // surface.
    const juce::Colour dialogGround { 0xfff3f3f3 };
}

NameDialog::NameDialog (juce::String* textToShow, juce::String* messageToShow, int dialogMode, int pictureKind)
    : text (textToShow), message (messageToShow), mode (dialogMode)
{
    // Loaded in this one mode; a picture that can't be loaded leaves rackPicture null, and paint
    // then draws the plain ground.
    if (mode == nameDialogRackConfirm)
        rackPicture = buttonpictures::loadDrawable (pictureNameForKind (pictureKind));

    addChildComponent (infoEditor);

    addAndMakeVisible (cancelButton);
    cancelButton.setExplicitFocusOrder (3);
    cancelButton.addListener (this);
    cancelButton.setLookAndFeel (&textButtonLookAndFeel);

    addAndMakeVisible (okButton);
    okButton.setExplicitFocusOrder (2);
    okButton.addListener (this);
    okButton.setLookAndFeel (&textButtonLookAndFeel);

    addAndMakeVisible (nameEditor);
    nameEditor.setExplicitFocusOrder (1);
    nameEditor.setMultiLine (false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setReadOnly (false);
    nameEditor.setScrollbarsShown (true);
    nameEditor.setCaretVisible (true);
    nameEditor.setPopupMenuEnabled (true);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, dialogGround);
    nameEditor.setText (juce::String());
    // Escape goes on to the window, which closes the dialog with 0; nothing
    // there acts on Return, which still starts no new line
    nameEditor.setEscapeAndReturnKeysConsumed (false);
    nameEditor.setBounds (40, 40, 120, 24);

    for (auto* label : { &titleLabel, &messageLabel })
    {
        addAndMakeVisible (*label);
        setUpLabel (*label);
        label->setBounds (24, 8, 150, 24);
    }

    // The two labels start with the same text and the same bounds, so a message label without a
    // message is kept out of the title's way. applyLayout doesn't show it again.
    if (message == nullptr || message->isEmpty())
        messageLabel.setVisible (false);

    applyLayout();
    // The editor isn't on screen while the constructor runs and can't take the focus yet;
    // timerCallback looks again every 3 ms until it can.
    startTimer (3);
}

NameDialog::~NameDialog()
{
    stopTimer();

    // Written in every mode and whatever ended the dialog, so a question shown through *text is
    // replaced by an empty string when nothing was typed.
    if (text != nullptr)
        *text = nameEditor.getText();

    // A component doesn't own its look-and-feel, so the buttons let go of it before the members
    // are destroyed.
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

juce::String NameDialog::pictureNameForKind (int pictureKind)
{
    // the kinds are the unit type codes; the tiles show the same pictures,
    // each named for its type's number
    const auto* type = unittypefacts::find (pictureKind);
    return type == nullptr ? "unit_unknown.png" : "unit_" + juce::String (type->number) + ".png";
}

// Static because runNameDialog asks for the size before a dialog exists; applyLayout asks here
// too, so window and content agree. Message mode takes the default, 350 by 180.
juce::Rectangle<int> NameDialog::sizeForMode (int mode)
{
    switch (mode)
    {
        case nameDialogOkCancel:    return { 450, 180 };
        case nameDialogTextEntry:   return { 200, 128 };
        case nameDialogScanInfo:    return { 400, 650 };
        case nameDialogRackConfirm: return { 450, 320 };
        default:                    return { 350, 180 };
    }
}

void NameDialog::setUpLabel (juce::Label& label)
{
    label.setText (TRANS ("Unit Name"), juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setColour (juce::Label::backgroundColourId, dialogGround);
}

void NameDialog::applyLayout()
{
    auto hide = [] (juce::Component& c, bool disable)
    {
        c.setVisible (false);

        if (disable)
            c.setEnabled (false);
    };

    const auto textOrEmpty    = text != nullptr ? *text : juce::String();
    const auto messageOrEmpty = message != nullptr ? *message : juce::String();

    // the dialog keeps its position and takes the mode's size
    setSize (sizeForMode (mode).getWidth(), sizeForMode (mode).getHeight());
    const int w = getWidth();
    const int h = getHeight();

    switch (mode)
    {
        case nameDialogMessage:
        {
            titleLabel.setBounds (5, 8, 330, 72);
            titleLabel.setText (textOrEmpty, juce::dontSendNotification);
            messageLabel.setBounds (5, 80, 330, 48);
            messageLabel.setText (messageOrEmpty, juce::dontSendNotification);
            hide (nameEditor, false);
            hide (infoEditor, true);
            // With a width of 350 this is 147, so the 56 wide button spans 147 to 203 and sits in
            // the middle.
            okButton.setBounds (w / 2 - 28, 144, 56, 24);
            hide (cancelButton, true);
            break;
        }

        case nameDialogOkCancel:
        {
            titleLabel.setBounds (24, 8, 400, 24);
            titleLabel.setText (textOrEmpty, juce::dontSendNotification);
            messageLabel.setBounds (24, 30, 400, 96);
            messageLabel.setText (messageOrEmpty, juce::dontSendNotification);
            hide (nameEditor, false);
            hide (infoEditor, true);
            okButton.setBounds (w / 2 - 72, 144, 56, 24);
            cancelButton.setBounds (w / 2 + 24, 144, 56, 24);
            break;
        }

        // Both labels keep the text from setUpLabel here: *text and *message are not shown in this
        // mode.
        case nameDialogTextEntry:
        {
            titleLabel.setBounds (24, 8, 150, 24);
            messageLabel.setBounds (24, 8, 150, 24);
            nameEditor.setBounds (40, 40, 120, 24);
            hide (infoEditor, true);
            okButton.setBounds (w / 2 - 84, 96, 56, 24);
            cancelButton.setBounds (w / 2 + 28, 96, 56, 24);
            break;
        }

        case nameDialogScanInfo:
        {
            hide (titleLabel, false);
            messageLabel.setBounds (24, 8, 150, 24);
            hide (nameEditor, false);
            // Colour and font go in before setText, since a TextEditor applies them to text
            // inserted afterwards and leaves existing text as it was.
            infoEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
            infoEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
            infoEditor.setFont (juce::Font (12.0f).withTypefaceStyle ("Regular"));
            infoEditor.setMultiLine (true, false);
            infoEditor.setReadOnly (true);
            infoEditor.setScrollbarsShown (true);
            infoEditor.setText (textOrEmpty, false);
            infoEditor.setBounds (10, 10, 380, 550);
            infoEditor.setVisible (true);
            okButton.setBounds (w / 2 - 28, h - 35, 56, 24);
            hide (cancelButton, true);
            break;
        }

        case nameDialogRackConfirm:
        {
            titleLabel.setBounds (24, 8, 400, 24);
            titleLabel.setText (textOrEmpty, juce::dontSendNotification);
            messageLabel.setBounds (24, 30, 400, 48);
            messageLabel.setText (messageOrEmpty, juce::dontSendNotification);
            hide (nameEditor, false);
            hide (infoEditor, true);
            // The captions change but the results don't: buttonClicked compares addresses, so
            // "Yes" still gives 1 and "No" -1.
            okButton.setButtonText ("Yes");
            okButton.setBounds (w / 2 - 72, 256, 56, 24);
            cancelButton.setButtonText ("No");
            cancelButton.setBounds (w / 2 + 24, 256, 56, 24);
            break;
        }

        default:
            break;
    }
}

void NameDialog::paint (juce::Graphics& g)
{
    g.fillAll (dialogGround);

    // The picture is stretched over the full width from y 60 to 260. Child components are drawn
    // after their parent, so the buttons at y 256 lie on top of its lower edge.
    if (mode == nameDialogRackConfirm && rackPicture != nullptr)
        rackPicture->drawWithin (g, { 0.0f, 60.0f, 450.0f, 200.0f },
                                 juce::RectanglePlacement::stretchToFit, 1.0f);
}

void NameDialog::resized() {}

void NameDialog::timerCallback()
{
    // isShowing is false until the editor and its parents are visible on the desktop, so this
    // waits for the window. The first success stops the timer, so the focus isn't pulled back when
    // the user moves on.
    if (nameEditor.isShowing())
    {
        stopTimer();
        nameEditor.grabKeyboardFocus();
    }
}

void NameDialog::buttonClicked (juce::Button* button)
{
    // The dialog keeps no pointer to its window but searches upwards for it; without a
    // DialogWindow around it a click ends nothing.
    auto* window = findParentComponentOfClass<juce::DialogWindow>();

    if (window == nullptr)
        return;

    if (button == &okButton)
        window->exitModalState (1);
    else if (button == &cancelButton)
        window->exitModalState (-1);
}

//==============================================================================
void redrawAfterModal()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        window->repaint();

        // a content drawn through a cached picture is drawn afresh only when told
        if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
            if (auto* content = resizable->getContentComponent())
                content->repaint();
    }
}

int runNameDialog (const juce::String& title, juce::String text, juce::String message,
                   int mode, int pictureKind, juce::String* typedText)
{
    // The strings live here, and the window is deleted here, before they go:
    // the dialog writes the typed text back when it is destroyed.
    int result = 0;
    const auto size = NameDialog::sizeForMode (mode);

    {
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = title;
        options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
        // The window takes the dialog over from options and deletes it along with itself, which
        // triggers the write to text.
        options.content.setOwned (new NameDialog (&text, &message, mode, pictureKind));
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;

        std::unique_ptr<juce::DialogWindow> window (std::make_unique<ProgramDialogWindow> (options));

        // switching to the native title bar stretches the content over the
        // frame JUCE's own title bar had: give the dialog its own size back
        window->setContentComponentSize (size.getWidth(), size.getHeight());
        window->centreWithSize (window->getWidth(), window->getHeight());

        // A window manager may focus the window only after the focus timer
        // has given up on it, and the window would then take the focus for
        // itself; one that doesn't want it hands it to its first control in
        // focus order, the name editor, or back to the control that had it
        if (mode == nameDialogTextEntry)
            window->setWantsKeyboardFocus (false);

        // The last argument is false because the unique_ptr owns the window; with true JUCE would
        // delete it as well.
        window->enterModalState (true, nullptr, false);
        result = window->runModalLoop();
    }

    redrawAfterModal();

    // The block above has ended, so text now holds what was typed, also after Cancel or Escape.
    if (typedText != nullptr)
        *typedText = text;

    return result;
}

void showMessageBox (juce::String title, juce::String text, juce::String message)
{
    runNameDialog (title, text, message, nameDialogMessage);
}

// Cancel (-1) and Escape or the close button (0) both count as a no.
bool askOkCancel (juce::String title, juce::String text, juce::String message)
{
    return runNameDialog (title, text, message, nameDialogOkCancel) == 1;
}

void showScanInfo (juce::String title, juce::String text)
{
    runNameDialog (title, text, {}, nameDialogScanInfo);
}

bool confirmRackType (juce::String title, juce::String text, juce::String message, int unitType)
{
    return runNameDialog (title, text, message, nameDialogRackConfirm, unitType) == 1;
}

// typedName is overwritten whatever the result, so a caller has to test for 1 before taking it as
// a confirmed name.
int enterUnitName (juce::String title, juce::String& typedName)
{
    return runNameDialog (title, {}, {}, nameDialogTextEntry, -1, &typedName);
}
