#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/OpenGLComponent.h"
#include "editors/EditorHost.h"
#include "editors/UnitListLookAndFeel.h"
#include "units/UnitProtocol.h"
#include "widgets/buttons/VeskButtonToolBar.h"
#include "widgets/WindowSizes.h"
#include "widgets/buttons/VeskButtonWithImage.h"

#include <functional>
#include <memory>
#include <utility>

class PacketReader;
class Outboard;

//==============================================================================
/**
    The part of an editor screen that all five editors share: the toolbar
    (Start/Stop, Home, Size, Exit), the look of the unit list, the large-knob
    view and its legend, the recall state, and the recall cycle around them
    (start, the reset report, the 2 s auto-stop, stop, Home, Exit, switching
    units, painting the page). The editor keeps everything that is its own:
    its displays and their look-and-feels, its models, its update tick, its
    layouts and its settings packet.

    Each editor owns one, declared after its `owner` and `UnitCombo`:

        EditorHost* owner = nullptr;
        juce::ComboBox UnitCombo;
        ...
        EditorFramework framework { *this };

    Construction (children are added in the order called; later ones lie on
    top):

        framework.addGlView (OpenGLComponent::switchKnob);
        ... the editor's switch displays ...
        framework.addGiantLegend ("giantLegend", "UNIT RESET");
        ... the editor's pot displays ...
        framework.addSizeButton();
        framework.addUnitCombo();
        framework.addToolbarButtons();     // start, home, exit

    The editor's operations then mostly hand over:

        setSizeMode (m)     framework.applySizeMode (m, [this] (bool large) { layout (large); });
        layoutSmall/Large   framework.layoutToolbar (large); then its own displays
        startRecall         framework.startRecall ([this] { storeUnit = ...; send the stored settings; });
        stopRecall          framework.stopRecall(); openForUnit();
        goHome              framework.goHome (keepReader);
        exitApplication     framework.exitApplication();
        comboBoxChanged     framework.unitComboChanged (box);
        timerCallback       framework.timerCallback (id);
        paint               framework.paintPage (g);   (after setPanelPicture ("panel_3190"))
        buttonClicked       framework.toolbarClicked (button), then its own buttons

    (the framework calls back the editor's startRecall and stopRecall), and
    in the update tick: framework.isRunning(), framework.reader(), and at
    its end framework.finishTick (potDisplays, { ... the editor's rules }).

    Readers: by default the framework talks to the main component's
    currentReader (3190, 6420, 6430). The 6440 and 6460 editors call
    useRoleReader (type, primary) whenever their role is known (in
    openForUnit); the owner (the main component, as the EditorHost it is)
    gives the role reader of that type and role.

    Every operation tolerates what should not happen but may: no owner yet, no
    reader, a unit index past the end of the unit list (after a Rescan). Then
    nothing is sent and nothing crashes; selectedLiveModel and
    selectedStoreModel give null, and the editor shows nothing of a unit.

    Message thread only.
*/
class EditorFramework
{
public:
    /** The editor is the component, the MultiTimer (for autoStopTimerId) and
        the listener of the toolbar and the unit list. */
    template <typename Editor>
    explicit EditorFramework (Editor& editor)
        : EditorFramework (editor, editor, editor, editor, editor.owner, editor.UnitCombo)
    {
        // the toolbar, the auto-stop, Home and Exit run the editor's own start and stop
        editorStart = [&editor] { editor.startRecall(); };
        editorStop = [&editor] { editor.stopRecall(); };
        editorHome = [&editor] { editor.goHome(); };
        editorExit = [&editor] { editor.exitApplication(); };
    }

    EditorFramework (juce::Component& page, juce::MultiTimer& pageTimers,
                     juce::Button::Listener& buttonListener, juce::ComboBox::Listener& comboListener,
                     EditorHost*& ownerPointer, juce::ComboBox& unitCombo);

    ~EditorFramework();

    //==============================================================================
    /** The editor's own MultiTimer id: stops the recall 2 s after "UNIT RESET". */
    static constexpr int autoStopTimerId = 0;
    static constexpr int autoStopDelayMs = 2000;

    /** The refresh period the main component's editorRefreshTimerId runs at. */
    static constexpr int refreshIntervalMs = 20;

    /** The bound of a wait for a reader's send queue to empty. */
    static constexpr int sendQueueWaitMs = 275;

    /** The glView stands outside the window while no recall is shown. */
    static juce::Rectangle<int> hiddenGlViewBounds() noexcept    { return { 820, 1300, 40, 40 }; }

    /** Where glView stands while shown: 780, 0, 600, 600 in a page at least
        1400 wide, else 520, 0, 400, 400. */
    static juce::Rectangle<int> shownGlViewBounds (int pageWidth) noexcept;

    static constexpr juce::uint32 pageColour = 0xFFF3F3F3;
    static constexpr const char* unitResetText = "UNIT RESET";
    static constexpr const char* resetSuffix = "(Reset)";

    //==============================================================================
    // Shared members, under the names the editors use.
    VeskButtonToolBar toolBarLookAndFeel;
    UnitListLookAndFeel comboLookAndFeel;

    juce::Image startPicture, stopPicture, zoomInPicture, zoomOutPicture;
    std::unique_ptr<juce::Drawable> logoPicture;
    juce::String panelPicture;
    std::unique_ptr<juce::Drawable> panelSmall, panelLarge;   // decoded when first drawn

    VeskButtonWithImage startButton, homeButton, sizeButton, exitButton;

    OpenGLComponent glView;
    juce::Label giantLegend;

    /** The recall state of one editor. */
    bool isFirstTick = true;        // the next decode runs unsmoothed and every display is rewritten
    int highlightedPot = -1;        // pot on the large knob; -1 none
    int firstMismatch = -1;         // lowest differing pot of the current tick; -1 all match
    bool resetReported = false;     // "(Reset)" already given in this run

    //==============================================================================
    // Construction

    /** Adds glView at its hidden bounds with this knob kind. isBigKnob
        false: the view is the fader strip (6440), which keeps the bounds and
        the values its editor gives it; start and stop then leave it and
        giantLegend alone. */
    void addGlView (int knobKind, bool isBigKnob = true);

    /** Sets up giantLegend (Regular, 32, centred, black on transparent, not
        editable) and adds it, visible. */
    void addGiantLegend (const juce::String& componentName, const juce::String& text);

    /** A pot display: rotary, no text box, the unit's range in whole steps,
        drawn by its knob look-and-feel (which the editor clears again before
        the look-and-feel goes). */
    static void setUpPotDisplay (juce::Slider& display, int low, int high, juce::LookAndFeel& look);

    /** Adds sizeButton at 40, 66, 150, 24 until the first layout. */
    void addSizeButton();

    /** Gives UnitCombo its colours, look-and-feel, texts and listener and adds it. */
    void addUnitCombo();

    /** Adds startButton, homeButton and exitButton. */
    void addToolbarButtons();

    //==============================================================================
    // Size and layout

    /** sizeModeLarge: 2001 x 999, sizeModeSmall: 1334 x 666, keeping the page's
        position, and sizeButton's text "Size". False (and nothing changed) for
        any other mode. The editor then runs its layout and repaints. */
    bool resizeForSizeMode (int mode);

    /** resizeForSizeMode, then the editor's layout for the new size; the page
        is repainted either way. */
    void applySizeMode (int mode, const std::function<void (bool large)>& layout);

    /** The large knob's range and sweep: set once by the 6420, 6430 and
        6460, whose pots all turn alike, and per pot by the 3190. */
    void setBigKnobSweep (int minValue, int maxValue, int startAngle, int endAngle) noexcept;

    /** Parks glView, places the toolbar (with its text height) and UnitCombo,
        and gives sizeButton the picture for the size. */
    void layoutToolbar (bool large);

    void parkGlView();
    void showGlView();

    /** Size button: the main component toggles the window size (laying out
        every editor), then glView is placed at its shown bounds. */
    void toggleWindowSize();

    //==============================================================================
    // What the editor reads of the main component

    bool isRunning() const noexcept;

    /** The start/stop toggle: true while startButton reads "Stop". */
    bool isStopShown() const;

    /** The selected entry's models cast to the editor's model class, or null. */
    template <typename Model>
    Model* selectedLiveModel() const        { return dynamic_cast<Model*> (liveOutboard()); }

    template <typename Model>
    Model* selectedStoreModel() const       { return dynamic_cast<Model*> (storeOutboard()); }

    /** The reader this editor talks to, or null. */
    PacketReader* reader() const noexcept;

    /** Whether the main component holds the role reader of a 6460 or 6440
        of that role. */
    bool hasRoleReader (int productId, bool primary) const noexcept;

    /** Shows a warning through the main component's deferred warning. */
    void warn (const juce::String& text) const;

    /** Starts the main component's editorRefreshTimerId at 20 ms. */
    void startRefreshTimer() const;

    //==============================================================================
    // What the unit dialogs read of the main component that opened them; each
    // tolerates a null owner and a stale selected unit.

    /** The owner, or while there is none a host that answers as no host would. */
    static EditorHost& hostOf (EditorHost* owner) noexcept;

    /** The live model of the owner's selected unit, or null. */
    static Outboard* selectedUnitModelOf (EditorHost* owner) noexcept;

    /** The owner's currentReader, or null. */
    static PacketReader* currentReaderOf (EditorHost* owner) noexcept;

    /** The owner's role reader of a 6460 or 6440 of that role, or null
        (also for the other types, which have none). */
    static PacketReader* roleReaderOf (EditorHost* owner, int productId, bool primary) noexcept;

    /** The role reader of the owner's selected unit, a unit of that type in
        roles, or null (no owner, stale index). */
    static PacketReader* selectedRoleReaderOf (EditorHost* owner, int productId) noexcept;

    /** The owner's width, 0 without one. */
    static int widthOf (const EditorHost* owner) noexcept;

    /** The owner's deferred warning. */
    static void warn (EditorHost* owner, const juce::String& text);

    /** Talk to the role reader of a 6460 or 6440 of that role instead of
        currentReader. */
    void useRoleReader (int productId, bool primary) noexcept;
    void useCurrentReader() noexcept;

    //==============================================================================
    // Commands

    /** A command without arguments (startStreaming, stopStreaming) on the
        reader, 19 bytes; nothing without a reader. */
    void queueCommand (UnitCommand command);

    /** Sleeps 25 ms while the reader still has packets queued, at most 11 times. */
    static void waitForSendQueue (const PacketReader* reader);

    /** stopStreaming, then the bounded wait. */
    void stopStreamingAndWait();

    //==============================================================================
    // The recall cycle

    /** Start: startStreaming; isFirstTick, no highlight, UnitCombo disabled;
        appMode running; sendStoredSettings (the editor retakes its stored
        model and queues its settings); glView shown without values;
        giantLegend shown; "Stop" with stopPicture; editorRefreshTimerId at 20 ms.
        Does nothing without a reader or without both models of the unit. */
    void startRecall (const std::function<void()>& sendStoredSettings);

    /** Stop: editorRefreshTimerId and the auto-stop stopped; stopStreaming with the
        bounded wait; afterStopCommand (editors that send their settings
        again); appMode stopped; "Start" with startPicture; glView without
        values, giantLegend hidden, UnitCombo enabled. The editor then calls
        its openForUnit. */
    void stopRecall (const std::function<void()>& afterStopCommand = {});

    /** Home: stopRecall through the editor while "Stop" shows; editorRefreshTimerId
        stopped; stopStreaming with the bounded wait; the reader deleted
        (kept when keepReader: the role readers); appMode main view; "Start";
        giantLegend hidden, UnitCombo enabled, glView parked; the main
        component's returnToMainView. */
    void goHome (const std::function<void()>& editorStopRecall, bool keepReader = false);

    /** Exit: stopRecall through the editor while "Stop" shows; stopStreaming
        with the bounded wait; the reader deleted and its slot cleared;
        editorRefreshTimerId stopped; appMode main view; "Start"; the main component's
        stopAllAndQuit. */
    void exitApplication (const std::function<void()>& editorStopRecall);

    /** The unit list: for the editor's own UnitCombo, while the page is shown
        and no recall runs: appMode changing unit (when setChangingMode),
        stopStreaming (when sendStop), then the main component's selectUnit
        with the chosen item id. */
    void unitComboChanged (juce::ComboBox* box, bool setChangingMode = true, bool sendStop = true);

    /** The auto-stop: for autoStopTimerId only: stop it, enable UnitCombo,
        editorStopRecall, repaint the page. */
    void autoStopExpired (int timerId, const std::function<void()>& editorStopRecall);

    /** The editor's timerCallback: the auto-stop runs the editor's stopRecall. */
    void timerCallback (int timerId)            { autoStopExpired (timerId, editorStop); }

    /** The toolbar in the editor's buttonClicked: Size toggles the window
        size, Start/Stop, Home and Exit run the editor's startRecall or
        stopRecall, goHome and exitApplication. False for any other button,
        which is the editor's own. */
    bool toolbarClicked (juce::Button* button);

    /** Home and Exit with the editor's own stopRecall first while "Stop" shows. */
    void goHome (bool keepReader)               { goHome (editorStop, keepReader); }
    void exitApplication()                      { exitApplication (editorStop); }

    /** Every pot (and switch) matches: "UNIT RESET" on giantLegend, glView
        without values, the unit marked "(Reset)" once per run, and the
        auto-stop started unless it runs. */
    void reportUnitReset();

    /** Once per run: the running unit's item gets "(Reset)" in every editor's
        unit list, and this editor's UnitCombo shows the new text. */
    void markUnitResetOnce();

    void startAutoStop();
    void cancelAutoStop();

    /** Moves the highlight to newPot (-1 none) when it differs from
        highlightedPot: the old display loses it, the new one gets it, each
        repainted. True when it moved; the editor then configures the large
        knob and sets giantLegend's text. Works for VeskKnob and VeskRotary. */
    template <typename Display>
    bool moveHighlight (juce::OwnedArray<Display>& displays, int newPot)
    {
        if (newPot == highlightedPot)
            return false;

        if (auto* old = displays[highlightedPot])
        {
            old->highlighted = false;
            old->repaint();
        }

        highlightedPot = newPot;

        if (auto* now = displays[highlightedPot])
        {
            now->highlighted = true;
            now->repaint();
        }

        return true;
    }

    /** One pass of a knob editor's tick over its pot displays, the stored
        model's pots against the live one's (a page that shows the stored
        settings only passes the stored model as live too). Running, a pot
        within one step of its stored value is hidden and the others shown;
        stopped, every pot is shown. The editor's rule
        redraw (display, stored, live, shown), asked before the visibility
        changes, says which displays are written (both values, and the
        highlight: highlightedPot's while running, none while stopped) and
        repainted; the others keep what they show. Returns the lowest
        differing pot while running, else -1. */
    template <typename Display, typename Model, typename RedrawRule>
    int comparePots (juce::OwnedArray<Display>& displays, const Model& stored, const Model& live,
                     bool running, RedrawRule&& redraw)
    {
        int lowestDiffering = -1;

        for (int k = 0; k < displays.size(); ++k)
        {
            auto& d = *displays.getUnchecked (k);
            const auto s = stored.potAt (k);
            const auto l = live.potAt (k);
            const bool shown = ! running || std::abs ((int) l - (int) s) > 1;

            if (running && shown && lowestDiffering < 0)
                lowestDiffering = k;

            const bool rewrite = redraw (std::as_const (d), (int) s, (int) l, shown);

            if (rewrite)
            {
                d.storedValue = s;
                d.liveValue = l;
                d.highlighted = running && k == highlightedPot;
            }

            d.setVisible (shown);

            if (rewrite)
                d.repaint();
        }

        return lowestDiffering;
    }

    /** How one editor ends its tick: what it shows for a pot, and its own
        order and redraw rule. */
    struct TickEnd
    {
        int firstMismatch = -1;         // lowest differing pot of this tick; -1 all match
        bool switchesEqual = true;      // false: "SWITCHES CHANGED" when every pot matches
        std::function<juce::String (int pot)> legendOf;
        std::function<void (int pot)> configureBigKnob;
        std::function<std::pair<int, int> (int pot)> storedAndLive;
        bool legendBeforeKnob = true;   // set giantLegend's text before configuring the large knob
        int bigKnobStep = 1;            // a live move of at most this many steps is not written there
    };

    /** The usual TickEnd of a knob editor: its potLegendText and
        configureBigKnob, and the pots of its stored and live model. */
    template <typename Editor, typename Model>
    static TickEnd tickEndOf (Editor& editor, const Model& stored, const Model& live, int firstMismatch)
    {
        TickEnd end;
        end.firstMismatch = firstMismatch;
        end.legendOf = [] (int pot) { return Editor::potLegendText (pot); };
        end.configureBigKnob = [&editor] (int pot) { editor.configureBigKnob (pot); };
        end.storedAndLive = [&stored, &live] (int pot) { return std::pair<int, int> (stored.potAt (pot), live.potAt (pot)); };
        return end;
    }

    /** The end of every knob editor's running tick: the highlight moves to
        the first differing pot (legend text and large-knob kind with it);
        with every pot matching, "UNIT RESET" (the mark, the auto-stop) or,
        while switches differ, "SWITCHES CHANGED"; else the large knob shows
        the highlighted pot, written when its stored value changed or its live
        value moved by more than bigKnobStep (the view draws a frame when its
        values change). The auto-stop is cancelled unless the unit is reset;
        isFirstTick is cleared. */
    template <typename Display>
    void finishTick (juce::OwnedArray<Display>& displays, const TickEnd& end)
    {
        firstMismatch = end.firstMismatch;

        if (moveHighlight (displays, end.firstMismatch))
            showHighlightedPot (end);

        finishTickAfterHighlight (end);
    }

    /** Sets giantLegend's text without a change notification. */
    void setLegendText (const juce::String& text);

    //==============================================================================
    /** Names the page's legend pictures: baseName + "_small.png" and
        "_large.png" from resources/. The 6440 has none. */
    void setPanelPicture (const juce::String& baseName);

    /** Fills the page, draws the legend picture for the width (small: x 120,
        bottom 20 above the page's bottom; large: x 180, 30 above) and the
        logo. Each size's picture is decoded the first time it is drawn: a
        window that never goes large never decodes the large ones. */
    void paintPage (juce::Graphics& g);

    /** The page this framework belongs to. */
    juce::Component& getPage() const noexcept       { return page; }

private:
    void showHighlightedPot (const TickEnd&);
    void finishTickAfterHighlight (const TickEnd&);

    Outboard* liveOutboard() const noexcept;
    Outboard* storeOutboard() const noexcept;
    void showStartButton (bool running);
    void deleteReader();    // and null its slot in the main component

    juce::Component& page;
    juce::MultiTimer& timers;
    juce::Button::Listener& buttonListener;
    juce::ComboBox::Listener& comboListener;
    EditorHost*& owner;
    juce::ComboBox& combo;

    // The unit whose role reader this editor talks to; with no role reader
    // (roleProductId 0) it talks to currentReader.
    int roleProductId = 0;
    bool rolePrimary = false;
    bool glViewIsBigKnob = true;
    std::function<void()> editorStart, editorStop, editorHome, editorExit;

    JUCE_DECLARE_NON_COPYABLE (EditorFramework)
};
