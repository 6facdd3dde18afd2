#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/buttons/VeskTextButton.h"
#include "widgets/buttons/VeskTextButtonLNF.h"

#include <memory>

/** The five kinds of NameDialog. */
constexpr int nameDialogMessage     = 0;   // a text and a second text, OK
constexpr int nameDialogOkCancel    = 1;   // a question, OK and Cancel
constexpr int nameDialogTextEntry   = 2;   // the unit-name entry, OK and Cancel
constexpr int nameDialogScanInfo    = 3;   // a read-only text view, OK
constexpr int nameDialogRackConfirm = 4;   // a question under a unit picture, Yes and No

//==============================================================================
/**
    The content of every message box, question, unit-name entry and text view
    of the program, in one of five modes. It ends the modal loop of the dialog
    window around it with 1 (OK, "Yes") or -1 (Cancel, "No"); the window's
    close button and Escape end it with 0.

    text and message are not owned and must outlive the dialog: the
    launchers below see to that. When the dialog is destroyed, *text receives
    what was typed into the name editor (empty unless something was typed).
*/
class NameDialog  : public juce::Component,
                    public juce::Timer,
                    public juce::Button::Listener
{
public:
    NameDialog (juce::String* text, juce::String* message, int mode, int pictureKind);
    ~NameDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    /** The unit picture of a picture kind (1 6460, 2 3190, 3 6440, 4 6420,
        5 6430; anything else the picture of a unit without a known type). */
    static juce::String pictureNameForKind (int pictureKind);

    /** The dialog's size in each mode. */
    static juce::Rectangle<int> sizeForMode (int mode);

    juce::String* text = nullptr;
    juce::String* message = nullptr;
    int mode = nameDialogMessage;
    std::unique_ptr<juce::Drawable> rackPicture;
    VeskTextButtonLNF textButtonLookAndFeel;      // before the buttons that use it
    VeskTextButton cancelButton { "Cancel" };
    juce::TextEditor nameEditor { "NewName" };
    juce::Label titleLabel { "new label" };
    juce::Label messageLabel { "new label" };
    VeskTextButton okButton { "OK" };
    juce::TextEditor infoEditor { "Debug" };

private:
    void setUpLabel (juce::Label&);
    void applyLayout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameDialog)
};

//==============================================================================
/** Shows a NameDialog of the given mode in a modal dialog window titled title
    and returns when the user has closed it: 1 for OK or "Yes", -1 for Cancel
    or "No", 0 for Escape or the close button. The window and the dialog are
    gone when it returns. typedText, when given, receives the name editor's text. */
/** Draws every window of the program again, content included. Called when a
    modal box or dialog has closed: on a display without a compositing window
    manager its picture stays on the windows under it until they are drawn. */
void redrawAfterModal();

int runNameDialog (const juce::String& title, juce::String text, juce::String message,
                   int mode, int pictureKind = -1, juce::String* typedText = nullptr);

/** A message box: the text, the message under it, and OK. */
void showMessageBox (juce::String title, juce::String text, juce::String message);

/** A question with OK and Cancel; true only for OK. */
bool askOkCancel (juce::String title, juce::String text, juce::String message);

/** A read-only, scrollable text view with OK. */
void showScanInfo (juce::String title, juce::String text);

/** A question under the picture of the unit type, with "Yes" and "No"; true only for "Yes". */
bool confirmRackType (juce::String title, juce::String text, juce::String message, int unitType);

/** The unit-name entry: returns the dialog's result (above); typedName
    receives the text as typed, unfiltered. */
int enterUnitName (juce::String title, juce::String& typedName);
