/*
 * Runs the recall cycle of an editor screen, looking up the host and the unit's packet reader
 * again at each use. A toolbar click goes through toolbarClicked to the editor's own functions,
 * which call back into the start, stop, Home and Exit steps here. While a recall runs, the
 * editor's tick ends in finishTickAfterHighlight, which feeds the large knob or reports the reset
 * and starts the auto-stop timer. highlightedPot and isFirstTick carry state between ticks, and
 * startButton's text doubles as the start/stop state. Commands are only queued, so a reader's
 * queue gets a bounded wait before the reader is deleted.
 */
#include "editors/EditorFramework.h"

#include "resources/Pictures.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"
#include "units/UnitTypes.h"
#include "widgets/buttons/ButtonPictures.h"

// The pictures are declared before the buttons in the class, so startPicture and zoomOutPicture
// exist when the buttons are built from them. owner refers to the editor's pointer itself, so an
// owner assigned after construction is seen here.
EditorFramework::EditorFramework (juce::Component& pageToUse, juce::MultiTimer& pageTimers,
                                  juce::Button::Listener& buttonListenerToUse,
                                  juce::ComboBox::Listener& comboListenerToUse,
                                  EditorHost*& ownerPointer, juce::ComboBox& unitCombo)
    : startPicture (vesk::pictures::get ("tool_start.png")),
      stopPicture (vesk::pictures::get ("tool_stop.png")),
      zoomInPicture (vesk::pictures::get ("tool_zoom_in.png")),
      zoomOutPicture (vesk::pictures::get ("tool_zoom_out.png")),
      logoPicture (buttonpictures::loadDrawable ("emblem.png")),
      startButton ("Start", startPicture),
      homeButton ("Home", vesk::pictures::get ("tool_home.png")),
      sizeButton ("Size", zoomOutPicture),
      exitButton ("Exit", vesk::pictures::get ("tool_exit.png")),
      page (pageToUse),
      timers (pageTimers),
      buttonListener (buttonListenerToUse),
      comboListener (comboListenerToUse),
      owner (ownerPointer),
      combo (unitCombo)
{
    homeButton.setButtonText (TRANS ("Home"));
    sizeButton.setButtonText (TRANS ("Size"));
    exitButton.setButtonText (TRANS ("Exit"));

    for (auto* button : { &startButton, &homeButton, &sizeButton, &exitButton })
    {
        button->setLookAndFeel (&toolBarLookAndFeel);
        button->addListener (&buttonListener);
    }
}

EditorFramework::~EditorFramework()
{
    // The timer belongs to the page, and its callback leads back into this object, so it must not
    // fire once the framework is gone.
    timers.stopTimer (autoStopTimerId);

    // the unit list is the editor's and outlives the look-and-feel held here
    combo.removeListener (&comboListener);
    combo.setLookAndFeel (nullptr);

    for (auto* button : { &startButton, &homeButton, &sizeButton, &exitButton })
    {
        button->removeListener (&buttonListener);
        button->setLookAndFeel (nullptr);
    }
}

juce::Rectangle<int> EditorFramework::shownGlViewBounds (int pageWidth) noexcept
{
    // The limit lies between the two page widths: 1334 gives the 400 square, 2001 the 600 square,
    // which is the small placement times 1.5.
    if (pageWidth >= 1400)
        return { 780, 0, 600, 600 };

    return { 520, 0, 400, 400 };
}

//==============================================================================
void EditorFramework::addGlView (int knobKind, bool isBigKnob)
{
    glViewIsBigKnob = isBigKnob;
    glView.knobKind = knobKind;
    // The hidden bounds start at y 1300, below even the 999 high large page, so the view can be a
    // visible child without being seen.
    glView.setBounds (hiddenGlViewBounds());
    page.addAndMakeVisible (glView);
}

void EditorFramework::addGiantLegend (const juce::String& componentName, const juce::String& text)
{
    giantLegend.setName (componentName);
    giantLegend.setText (text, juce::dontSendNotification);
    giantLegend.setFont (juce::Font (32.0f).withTypefaceStyle ("Regular"));
    giantLegend.setJustificationType (juce::Justification::centred);
    giantLegend.setEditable (false, false, false);
    giantLegend.setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
    giantLegend.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    page.addAndMakeVisible (giantLegend);
}

void EditorFramework::addSizeButton()
{
    sizeButton.setBounds (40, 66, 150, 24);
    page.addAndMakeVisible (sizeButton);
}

void EditorFramework::addUnitCombo()
{
    combo.setName ("UnitCombo");
    combo.setColour (juce::ComboBox::textColourId, juce::Colour (0xFF000000));
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFFFFFFFF));
    combo.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFFFFFFFF));
    combo.setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF000000));
    // JUCE's standard menu drawing looks its colours up in the look-and-feel and not in the combo
    // box, so they are set in both.
    comboLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFFFFFFFF));
    comboLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF000000));
    combo.setLookAndFeel (&comboLookAndFeel);
    combo.setJustificationType (juce::Justification::centredLeft);
    combo.setTextWhenNothingSelected ({});
    combo.setTextWhenNoChoicesAvailable ("(no choices)");
    combo.addListener (&comboListener);
    page.addAndMakeVisible (combo);
}

void EditorFramework::addToolbarButtons()
{
    page.addAndMakeVisible (startButton);
    page.addAndMakeVisible (homeButton);
    page.addAndMakeVisible (exitButton);
}

//==============================================================================
bool EditorFramework::resizeForSizeMode (int mode)
{
    if (mode != sizeModeLarge && mode != sizeModeSmall)
        return false;

    sizeButton.setButtonText (TRANS ("Size"));

    if (mode == sizeModeLarge)
        page.setSize (windowsizes::largeWidth, windowsizes::largeHeight);
    else
        page.setSize (windowsizes::smallWidth, windowsizes::smallHeight);

    return true;
}

void EditorFramework::setUpPotDisplay (juce::Slider& display, int low, int high, juce::LookAndFeel& look)
{
    display.setSliderStyle (juce::Slider::Rotary);
    display.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    display.setRange (low, high, 1.0);
    display.setLookAndFeel (&look);
}

void EditorFramework::applySizeMode (int mode, const std::function<void (bool large)>& layout)
{
    // The layout runs after the page has its new size, and not at all for an unknown mode.
    if (resizeForSizeMode (mode))
        layout (mode == sizeModeLarge);

    page.repaint();
}

void EditorFramework::setBigKnobSweep (int minValue, int maxValue, int startAngle, int endAngle) noexcept
{
    glView.minValue = minValue;
    glView.maxValue = maxValue;
    glView.startAngle = startAngle;
    glView.endAngle = endAngle;
}

void EditorFramework::layoutToolbar (bool large)
{
    parkGlView();

    // the large window is the small one scaled by 1.5
    const auto scaled = [large] (int x, int y, int w, int h)
    {
        const juce::Rectangle<int> r (x, y, w, h);
        return large ? (r.toFloat() * 1.5f).toNearestInt() : r;
    };

    // Positions are given for the small window. Large, the Size button's 0, 300, 120, 100 becomes
    // 0, 450, 180, 150, and the unit list's 120, 0, 170, 24 becomes 180, 0, 255, 36.
    startButton.setBounds (scaled (0, 0, 120, 100));
    homeButton.setBounds (scaled (0, 100, 120, 100));
    sizeButton.setBounds (scaled (0, 300, 120, 100));
    exitButton.setBounds (scaled (0, 400, 120, 100));

    for (auto* button : { &startButton, &homeButton, &sizeButton, &exitButton })
    {
        button->fontHeight = large ? 27.0f : 18.0f;
        button->repaint();
    }

    combo.setBounds (scaled (120, 0, 170, 24));

    // The picture shows what a click will do, not the present size: zoom out while large, zoom in
    // while small.
    setButtonImage (sizeButton, large ? zoomOutPicture : zoomInPicture);
    sizeButton.repaint();
}

void EditorFramework::parkGlView()
{
    if (glViewIsBigKnob)
        glView.setBounds (hiddenGlViewBounds());
}

void EditorFramework::showGlView()
{
    if (glViewIsBigKnob)
        glView.setBounds (shownGlViewBounds (page.getWidth()));
}

void EditorFramework::toggleWindowSize()
{
    hostOf (owner).toggleWindowSize();
    // This has to follow the toggle: layoutToolbar parks the view, and the bounds chosen here
    // depend on the new page width.
    showGlView();
}

//==============================================================================
bool EditorFramework::isRunning() const noexcept
{
    // This asks the host's mode, while isStopShown reads this editor's own button. The two change
    // at different moments within startRecall and stopRecall.
    return hostOf (owner).getAppMode() == appModeRunning;
}

bool EditorFramework::isStopShown() const
{
    return startButton.getButtonText() == "Stop";
}

Outboard* EditorFramework::liveOutboard() const noexcept
{
    return selectedUnitModelOf (owner);
}

Outboard* EditorFramework::storeOutboard() const noexcept
{
    return hostOf (owner).selectedStoreModel();
}

// The reader is fetched on each call and not kept, because goHome and exitApplication can delete
// it.
PacketReader* EditorFramework::reader() const noexcept
{
    // useRoleReader took only a type in roles: anything else is currentReader
    if (roleProductId == 0)
        return currentReaderOf (owner);

    return roleReaderOf (owner, roleProductId, rolePrimary);
}

void EditorFramework::deleteReader()
{
    hostOf (owner).deleteReader (roleProductId, rolePrimary);
}

bool EditorFramework::hasRoleReader (int productId, bool primary) const noexcept
{
    return roleReaderOf (owner, productId, primary) != nullptr;
}

void EditorFramework::warn (const juce::String& text) const
{
    warn (owner, text);
}

void EditorFramework::startRefreshTimer() const
{
    hostOf (owner).startEditorRefresh (refreshIntervalMs);
}

EditorHost& EditorFramework::hostOf (EditorHost* ownerToUse) noexcept
{
    // One shared host, built on first use, answers every call made without an owner, so callers
    // can chain on the returned reference without testing for null.
    static EditorHost none;
    return ownerToUse != nullptr ? *ownerToUse : none;
}

Outboard* EditorFramework::selectedUnitModelOf (EditorHost* ownerToUse) noexcept
{
    return hostOf (ownerToUse).selectedUnitModel();
}

PacketReader* EditorFramework::currentReaderOf (EditorHost* ownerToUse) noexcept
{
    return hostOf (ownerToUse).getCurrentReader();
}

PacketReader* EditorFramework::roleReaderOf (EditorHost* ownerToUse, int productId, bool primary) noexcept
{
    return hostOf (ownerToUse).getRoleReader (productId, primary);
}

PacketReader* EditorFramework::selectedRoleReaderOf (EditorHost* ownerToUse, int productId) noexcept
{
    // every unit in the list has its live model: without one the index is stale
    if (selectedUnitModelOf (ownerToUse) == nullptr)
        return nullptr;

    return roleReaderOf (ownerToUse, productId, hostOf (ownerToUse).isSelectedUnitPrimary());
}

int EditorFramework::widthOf (const EditorHost* ownerToUse) noexcept
{
    // hostOf needs a non-const pointer, so the null test is made here.
    return ownerToUse != nullptr ? ownerToUse->getHostWidth() : 0;
}

void EditorFramework::warn (EditorHost* ownerToUse, const juce::String& text)
{
    hostOf (ownerToUse).setPendingWarning (text);
}

void EditorFramework::useRoleReader (int productId, bool primary) noexcept
{
    const auto* type = unittypefacts::find (productId);
    const auto hasRole = type != nullptr && type->comesInRoles;
    // A type that is unknown or has no roles stops a debug build here. Otherwise the result is the
    // same as useCurrentReader: id 0 and primary false, never a half-set pair.
    jassert (hasRole);
    roleProductId = hasRole ? productId : 0;
    rolePrimary = hasRole && primary;
}

void EditorFramework::useCurrentReader() noexcept
{
    roleProductId = 0;
    rolePrimary = false;
}

//==============================================================================
void EditorFramework::queueCommand (UnitCommand command)
{
    if (auto* r = reader())
        r->queueCommand (command, unitprotocol::commandPacketLength);
}

void EditorFramework::waitForSendQueue (const PacketReader* r)
{
    // a stalled unit must not hold the message thread for longer than this
    if (r != nullptr)
        r->waitForEmptyQueue (sendQueueWaitMs);
}

void EditorFramework::stopStreamingAndWait()
{
    // Queueing does not send. The wait gives the command up to 275 ms to leave before a caller
    // deletes the reader or queues settings; after a timeout the caller goes on all the same.
    queueCommand (UnitCommand::stopStreaming);
    waitForSendQueue (reader());
}

//==============================================================================
void EditorFramework::showStartButton (bool running)
{
    // These two texts stay untranslated, unlike those of the other buttons: isStopShown compares
    // with the literal "Stop", so a translated text would break the toggle.
    startButton.setButtonText (running ? "Stop" : "Start");
    setButtonImage (startButton, running ? stopPicture : startPicture);
    startButton.repaint();
}

void EditorFramework::startRecall (const std::function<void()>& sendStoredSettings)
{
    // nothing to recall towards, or no unit to talk to
    if (reader() == nullptr || liveOutboard() == nullptr || storeOutboard() == nullptr)
        return;

    queueCommand (UnitCommand::startStreaming);

    isFirstTick = true;
    // With -1 the first differing pot counts as a move. If the last run ended on pot 3 and this
    // one starts there, keeping 3 would make moveHighlight return false, and neither legend nor
    // large knob would be set up.
    highlightedPot = -1;
    combo.setEnabled (false);

    owner->setAppMode (appModeRunning);

    if (sendStoredSettings)
        sendStoredSettings();

    // the fader strip keeps what it shows; only "UNIT RESET" brings its legend
    if (glViewIsBigKnob)
    {
        showGlView();
        // The knob stays without values until a tick finds a differing pot and
        // finishTickAfterHighlight writes them.
        glView.hasValues = false;
        giantLegend.setVisible (true);
    }

    showStartButton (true);

    // The refresh starts last, when the mode, the flags and the legend that the ticks work with
    // are in place.
    owner->startEditorRefresh (refreshIntervalMs);
}

void EditorFramework::stopRecall (const std::function<void()>& afterStopCommand)
{
    // Both timers stop first, so neither a tick nor the auto-stop follows on from a recall that is
    // being taken down.
    hostOf (owner).stopEditorRefresh();
    timers.stopTimer (autoStopTimerId);

    stopStreamingAndWait();

    // The editor's settings are queued behind the stop command and while the mode is still
    // running.
    if (afterStopCommand)
        afterStopCommand();

    hostOf (owner).setAppMode (appModeStopped);

    showStartButton (false);

    if (glViewIsBigKnob)
        glView.hasValues = false;

    // This stands outside the test above because reportUnitReset shows the legend for the fader
    // strip as well.
    giantLegend.setVisible (false);
    combo.setEnabled (true);
}

bool EditorFramework::toolbarClicked (juce::Button* button)
{
    // Start, Stop, Home and Exit call functions that the templated constructor fills in. Calling
    // an empty std::function throws, so those clicks need a framework built from an editor.
    if (button == &sizeButton)
        toggleWindowSize();
    else if (button == &startButton)
        (isStopShown() ? editorStop : editorStart)();
    else if (button == &homeButton)
        editorHome();
    else if (button == &exitButton)
        editorExit();
    else
        return false;

    return true;
}

void EditorFramework::goHome (const std::function<void()>& editorStopRecall, bool keepReader)
{
    if (isStopShown() && editorStopRecall)
        editorStopRecall();

    if (owner == nullptr)
        return;

    // stopRecall is skipped when "Stop" is not shown, so the refresh and the streaming are stopped
    // here too, before the reader they use goes.
    owner->stopEditorRefresh();
    stopStreamingAndWait();

    if (! keepReader)
        deleteReader();

    owner->setAppMode (appModeMainView);
    showStartButton (false);

    giantLegend.setVisible (false);
    combo.setEnabled (true);
    parkGlView();

    owner->returnToMainView();
}

void EditorFramework::exitApplication (const std::function<void()>& editorStopRecall)
{
    if (isStopShown() && editorStopRecall)
        editorStopRecall();

    if (owner == nullptr)
        return;

    stopStreamingAndWait();

    // Unlike goHome there is no choice to keep the reader: a role reader is deleted as well.
    deleteReader();

    owner->stopEditorRefresh();
    owner->setAppMode (appModeMainView);
    showStartButton (false);

    owner->stopAllAndQuit();
}

void EditorFramework::unitComboChanged (juce::ComboBox* box, bool setChangingMode, bool sendStop)
{
    // The running test also keeps markUnitResetOnce, which selects the item again during a recall,
    // from switching units.
    if (box != &combo || owner == nullptr || ! page.isVisible() || isRunning())
        return;

    // an emptied or cleared list names no unit
    const auto itemId = combo.getSelectedId();

    if (itemId <= 0)
        return;

    if (setChangingMode)
        owner->setAppMode (appModeChangingUnit);

    // The stop must be queued before selectUnit, since reader() may name another unit's reader
    // afterwards.
    if (sendStop)
        queueCommand (UnitCommand::stopStreaming);

    owner->selectUnit (itemId);
}

void EditorFramework::autoStopExpired (int timerId, const std::function<void()>& editorStopRecall)
{
    if (timerId != autoStopTimerId)
        return;

    // JUCE timers repeat until stopped, so this makes the auto-stop fire once.
    timers.stopTimer (autoStopTimerId);
    combo.setEnabled (true);

    if (editorStopRecall)
        editorStopRecall();

    page.repaint();
}

//==============================================================================
void EditorFramework::reportUnitReset()
{
    // This runs again on each tick while everything matches, so each step must bear repeating: the
    // mark returns early and the auto-stop leaves a running timer alone.
    glView.hasValues = false;
    setLegendText (unitResetText);
    giantLegend.setVisible (true);
    markUnitResetOnce();
    startAutoStop();
}

void EditorFramework::markUnitResetOnce()
{
    if (resetReported)
        return;

    resetReported = true;

    if (owner == nullptr)
        return;

    // The running unit's own item: its id is its unit-list index + 1. Looking
    // it up by id (not by the text shown) keeps two units of the same text apart.
    const auto itemId = owner->getSelectedUnit() + 1;

    if (combo.indexOfItemId (itemId) < 0)
        return;

    owner->markUnitReset (itemId);

    // The text is read after markUnitReset, which may already have changed this list too. The
    // suffix test then prevents "(Reset)(Reset)".
    const auto index = combo.indexOfItemId (itemId);
    auto text = combo.getItemText (index);

    if (! text.contains (resetSuffix))
        combo.changeItemText (itemId, text + resetSuffix);

    // the item's text changed under the shown text: show it again (the change
    // notification comes while the recall runs, so the list ignores it)
    combo.setSelectedId (itemId, juce::sendNotificationAsync);
}

void EditorFramework::startAutoStop()
{
    // Starting a running timer again would restart its countdown. With a tick every 20 ms the 2000
    // ms would never run out.
    if (! timers.isTimerRunning (autoStopTimerId))
        timers.startTimer (autoStopTimerId, autoStopDelayMs);
}

void EditorFramework::cancelAutoStop()
{
    if (timers.isTimerRunning (autoStopTimerId))
        timers.stopTimer (autoStopTimerId);
}

void EditorFramework::showHighlightedPot (const TickEnd& end)
{
    // highlightedPot already holds the new pot here and is -1 when the last difference has gone,
    // so legendOf and configureBigKnob must both accept -1.
    const auto legend = [&] { if (end.legendOf) setLegendText (end.legendOf (highlightedPot)); };
    const auto knob = [&] { if (end.configureBigKnob) end.configureBigKnob (highlightedPot); };

    // each editor keeps its own order of the two
    if (end.legendBeforeKnob)
    {
        legend();
        knob();
    }
    else
    {
        knob();
        legend();
    }
}

void EditorFramework::finishTickAfterHighlight (const TickEnd& end)
{
    if (end.firstMismatch < 0)
    {
        glView.hasValues = false;

        if (end.switchesEqual)
        {
            // The early return skips cancelAutoStop below, which would otherwise stop the timer
            // just started.
            reportUnitReset();
            isFirstTick = false;
            return;
        }

        // every pot is back, a switch is not: the recall goes on
        setLegendText (TRANS ("SWITCHES CHANGED"));
    }
    else if (end.storedAndLive)
    {
        // finishTick has just moved the highlight, so highlightedPot is the first differing pot
        // and a valid index.
        const auto [stored, live] = end.storedAndLive (highlightedPot);
        glView.hasValues = true;

        // the view draws a frame when its values change
        if (std::abs ((int) glView.liveValue - live) > end.bigKnobStep || (int) glView.storedValue != stored)
        {
            glView.storedValue = (juce::uint8) stored;
            glView.liveValue = (juce::uint8) live;
        }
    }

    // A pot or switch that moves away again within the two seconds ends the countdown, and the
    // recall goes on.
    cancelAutoStop();
    isFirstTick = false;
}

void EditorFramework::setLegendText (const juce::String& text)
{
    giantLegend.setText (text, juce::dontSendNotification);
}

//==============================================================================
void EditorFramework::setPanelPicture (const juce::String& baseName)
{
    panelPicture = baseName;
    // Dropping the decoded pictures makes the next paint load those of the new name.
    panelSmall.reset();
    panelLarge.reset();
}

void EditorFramework::paintPage (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pageColour));

    const auto width = page.getWidth();
    const auto height = page.getHeight();

    const auto drawLegend = [this, &g, height] (std::unique_ptr<juce::Drawable>& legend, const char* suffix,
                                                int x, int bottomGap)
    {
        if (panelPicture.isEmpty())
            return;

        // A picture that fails to load leaves the pointer null: nothing is drawn, and the next
        // paint tries again.
        if (legend == nullptr)
            legend = buttonpictures::loadDrawable (panelPicture + suffix);

        if (legend == nullptr)
            return;

        // The picture keeps its own size and is placed by its bottom edge. One 500 high on the 666
        // high page with a gap of 20 has its top at 146.
        const auto size = legend->getDrawableBounds();
        const juce::Rectangle<float> area ((float) x, (float) (height - bottomGap) - size.getHeight(),
                                           size.getWidth(), size.getHeight());
        legend->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    };

    // Widths from 1400 to 1700 get no legend; the two window sizes, 1334 and 2001, fall on either
    // side.
    if (width < 1400)
        drawLegend (panelSmall, "_small.png", 120, 20);
    else if (width > 1700)
        drawLegend (panelLarge, "_large.png", 180, 30);

    if (logoPicture != nullptr)
    {
        // Integer division places the logo in proportion to the page: a 66 square at 26, 571 in
        // the small window and a 100 square at 40, 857 in the large one.
        const auto side = width / 20;
        const juce::Rectangle<int> square (width / 50, height - height / 7, side, side);
        logoPicture->drawWithin (g, square.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
}
