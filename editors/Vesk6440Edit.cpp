/*
 * Compares a fader unit's live state with its stored settings and shows both on a fader strip, a
 * row of cut/solo lamps and a routing grid. openForUnit picks the reader, arms the two recall
 * toggles, refreshes once and then starts the refresh timer. Each handleUpdate6440 fetches both
 * models, decodes the newest report into the live one and takes the running or the stopped path
 * for the faders; lamps and grid follow in both cases. The armed flags, fromStore and the
 * framework's isFirstTick carry state between clicks and refreshes. stopRecall ends by going
 * through openForUnit again, so the toggles are armed for the next run.
 */
#include "editors/Vesk6440Edit.h"

#include "editors/PrePost6440.h"
#include "units/C6440.h"
#include "units/PacketReader.h"

namespace
{
    using namespace directoutgrid;

    // lampState returns these values and refreshLamps puts them into the strip's buttonStates, so
    // the numbers must stay those the strip expects.
    constexpr int lampWhite = 0, lampYellow = 1, lampRed = 2;

    constexpr int numHeadings = 5;
    constexpr int preFaderLabel = numChannels, postFaderLabel = numChannels + 1, gridHeading = numChannels + 2,
                  cutActiveLabel = numChannels + 3, showSettingsLabel = numChannels + 4;

    // The order ties each text to its place: entry h uses headingPlaces[h] and the label at
    // numChannels + h.
    const char* const headings[numHeadings] =
    {
        "Pre Fader", "Post Fader", "Direct Output Settings", "Cut Active", "Show Settings"
    };

    /** Place and font of a heading in the small and in the large window. */
    struct Heading
    {
        // The large places are listed separately because they are no fixed multiple of the small
        // ones: the first heading goes from x 159 to 250, the last from 1020 to 1533. Moving a
        // heading means editing both.
        juce::Rectangle<int> small, large;
        float smallFont, largeFont;
    };

    const Heading headingPlaces[numHeadings] =
    {
        { { 159, 88, 60, 24 },  { 250, 139, 75, 30 },  15.0f, 18.0f },
        { { 157, 124, 60, 24 }, { 247, 199, 75, 30 },  15.0f, 18.0f },
        { { 549, 38, 128, 24 }, { 836, 60, 180, 30 },  17.0f, 22.0f },
        { { 145, 160, 70, 24 }, { 232, 259, 90, 30 },  15.0f, 18.0f },
        { { 1020, 62, 90, 24 }, { 1533, 103, 100, 30 }, 15.0f, 19.0f }
    };

    juce::Font labelFont (float height)
    {
        return juce::Font (height).withTypefaceStyle ("Regular");
    }

    // Reads one fader of whichever model is passed in. Indices below numChannels are channels,
    // numChannels itself is the left main mix, and any higher index falls through to the right
    // one, so callers must stay below numFaders.
    int storedOrLive (const C6440& model, int fader) noexcept
    {
        if (fader < numChannels)
            return model.channels[(size_t) fader].Level;

        return fader == numChannels ? model.MainMixL : model.MainMixR;
    }

    // Caps the level at 214 at the top only; there is no lower limit. A level of 230 is drawn and
    // compared as 214.
    int clampedLevel (const C6440& model, int fader) noexcept
    {
        return juce::jmin (storedOrLive (model, fader), (int) Vesk6440Edit::maxFaderLevel);
    }

    // dontSendNotification keeps this from coming back through buttonClicked, which itself calls
    // setToggle.
    void setToggle (VeskTextButton& button, bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        button.repaint();
    }
}

//==============================================================================
Vesk6440Edit::Vesk6440Edit()
{
    // the fader strip has no hidden place: the layouts give it its bounds
    framework.addGlView (OpenGLComponent::redKnob, false);
    auto& view = framework.glView;
    view.renderMode = 3;
    view.hasValues = true;
    view.setBounds (120, 210, 1184, 434);

    recallCutSoloButton.setButtonText ("Recall Cut/ Solo Settings");
    recallDirectOutputsButton.setButtonText ("Recall Direct Output Settings");
    fromStoreButton.setButtonText ("From Store");
    fromUnitButton.setButtonText ("From Unit");

    for (auto* button : { &recallCutSoloButton, &recallDirectOutputsButton, &fromStoreButton, &fromUnitButton })
    {
        // A click flips the toggle state before buttonClicked runs. The handlers then set the
        // state again from the member flags, so clicking "From Unit" while it is lit leaves it lit
        // instead of switching both view buttons off.
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFFDAA520));
        button->fontHeight = 12.0f;
        button->setLookAndFeel (&textButtonLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Agrees with fromStore, which starts out false.
    setToggle (fromUnitButton, true);

    // Buttons are added row by row, so the array position is 16 x row + channel, the order
    // buttonIndex is used for later. Position 20, for example, is row 1, channel index 4.
    for (int i = 0; i < numButtons; ++i)
    {
        // display only: the clicks come here and are ignored
        auto* button = directOutButtons.add (new VeskButton (rowName (i / numChannels), 10));
        button->stateIndex = unlit;
        button->setLookAndFeel (&gridLookAndFeel);
        button->addListener (this);
        button->setBounds (0, 0, 40, 40);
        addAndMakeVisible (button);
    }

    // Channel labels take the first numChannels positions and the headings follow; layout relies
    // on this order. The bounds given here are placeholders until a layout runs.
    for (int i = 0; i < numChannels + numHeadings; ++i)
    {
        const juce::String text (i < numChannels ? channelLabelText (i) : juce::String (headings[i - numChannels]));
        auto* label = gridLabels.add (new juce::Label (text, text));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label->setFont (labelFont (15.0f));
        label->setBounds (0, 0, 24, 24);
        addAndMakeVisible (label);
    }

    framework.addGiantLegend ("giantLegend", EditorFramework::unitResetText);
    framework.giantLegend.setVisible (false);

    // The legend's box reaches over the lower half of "Recall Direct Output
    // Settings": the buttons lie above it and take their own clicks.
    framework.giantLegend.setInterceptsMouseClicks (false, false);
    framework.giantLegend.toBehind (&recallCutSoloButton);
    framework.addSizeButton();
    framework.addUnitCombo();
    framework.addToolbarButtons();

    setSize (1184, 400);
}

Vesk6440Edit::~Vesk6440Edit()
{
    // JUCE expects a look-and-feel to have no users left when it is destroyed, so the timer is
    // stopped and the buttons are detached before the members go.
    stopTimer (EditorFramework::autoStopTimerId);

    for (auto* button : directOutButtons)
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }

    for (auto* button : { &recallCutSoloButton, &recallDirectOutputsButton, &fromStoreButton, &fromUnitButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

//==============================================================================
bool Vesk6440Edit::faderMatches (int stored, int live) noexcept
{
    // Both sides are capped before the comparison, so differences above 214 don't count. Stored
    // 213 against live 230 becomes 213 against 214 and matches, while stored 100 against live 102
    // does not.
    const auto s = juce::jmin (stored, (int) maxFaderLevel);
    const auto l = juce::jmin (live, (int) maxFaderLevel);
    return std::abs (s - l) <= 1;
}

int Vesk6440Edit::lampState (const C6440& model, int channel) noexcept
{
    const auto& c = model.channels[(size_t) channel];

    // Without CutSoloIn the Solo flags are ignored; with it the Cut flags are.
    if (model.CutSoloIn == 0)
        return c.Cut != 0 ? lampRed : lampWhite;

    // The channel's own solo is tested before the others, so two soloed channels both show yellow
    // and neither turns the other red.
    if (c.Solo != 0)
        return lampYellow;

    // This loop also passes over the channel itself, which is harmless because its Solo is known
    // to be zero here. If no channel is soloed, the lamp stays white.
    for (auto& other : model.channels)
        if (other.Solo != 0)
            return lampRed;

    return lampWhite;
}

//==============================================================================
void Vesk6440Edit::setSizeMode (int mode)
{
    framework.applySizeMode (mode, [this] (bool large) { layout (large); });
}

void Vesk6440Edit::layoutSmall()    { layout (false); }
void Vesk6440Edit::layoutLarge()    { layout (true); }

void Vesk6440Edit::layout (bool large)
{
    framework.layoutToolbar (large);

    // The strip's large bounds are exactly 1.5 times the small ones (1184 x 434 becomes 1776 x
    // 651). The legend below keeps its 230 x 80 box in both sizes and changes place and font
    // instead.
    if (large)
        framework.glView.setBounds (180, 315, 1776, 651);
    else
        framework.glView.setBounds (120, 210, 1184, 434);

    auto& legend = framework.giantLegend;

    if (large)
        legend.setBounds (1606, 235, 230, 80);
    else
        legend.setBounds (1046, 140, 230, 80);

    legend.setFont (labelFont (large ? 48.0f : 36.0f));

    if (large)
    {
        recallCutSoloButton.setBounds (1686, 136, 240, 36);
        recallDirectOutputsButton.setBounds (1686, 195, 240, 36);
        fromStoreButton.setBounds (1536, 136, 100, 36);
        fromUnitButton.setBounds (1536, 195, 100, 36);
    }
    else
    {
        recallCutSoloButton.setBounds (1126, 90, 160, 24);
        recallDirectOutputsButton.setBounds (1126, 131, 160, 24);
        fromStoreButton.setBounds (1026, 90, 75, 24);
        fromUnitButton.setBounds (1026, 131, 75, 24);
    }

    for (auto* button : { &recallCutSoloButton, &recallDirectOutputsButton, &fromStoreButton, &fromUnitButton })
    {
        button->fontHeight = large ? 18.0f : 12.0f;
        button->repaint();
    }

    // In the small window the rows are 36 pixels apart with buttons 40 high, so neighbouring rows
    // overlap by 4. In the large one they are 60 apart with a height of 55, which leaves a gap of
    // 5.
    const int rowY[3] = { large ? 125 : 82, large ? 185 : 118, large ? 245 : 154 };
    const auto side = large ? 55 : 40;

    for (int c = 0; c < numChannels; ++c)
    {
        // The offsets centre a channel's label over its buttons: in the small window the button
        // spans b + 126 to b + 166 and the label b + 134 to b + 158, both centred on b + 146.
        const auto b = columnOrigin (c, large, large ? 136 : 88);

        for (int row = 0; row < 3; ++row)
            directOutButtons[buttonIndex (row, c)]->setBounds (b + (large ? 186 : 126), rowY[row], side, side);

        auto* label = gridLabels[c];

        if (large)
            label->setBounds (b + 197, 103, 30, 30);
        else
            label->setBounds (b + 134, 62, 24, 24);

        label->setFont (labelFont (large ? 18.0f : 15.0f));
    }

    for (int h = 0; h < numHeadings; ++h)
    {
        const auto& place = headingPlaces[h];
        auto* label = gridLabels[numChannels + h];
        label->setBounds (large ? place.large : place.small);
        label->setFont (labelFont (large ? place.largeFont : place.smallFont));
    }
}

// Places depend on the size mode and are set by layout, so a change of bounds alone moves nothing.
void Vesk6440Edit::resized() {}

void Vesk6440Edit::paint (juce::Graphics& g)
{
    // no legend picture: the fader strip stands in its place
    framework.paintPage (g);
}

//==============================================================================
void Vesk6440Edit::takeModels()
{
    // Both pointers are fetched afresh at each opening and refresh and may be null. This class
    // does not own the models and must not delete them.
    liveUnit = framework.selectedLiveModel<C6440>();
    storeUnit = framework.selectedStoreModel<C6440>();

    if (storeUnit != nullptr)
        storeUnit->smoothingOn = false;
}

void Vesk6440Edit::openForUnit()
{
    // The reader is chosen first because the refresh further down decodes from it. fromStore is
    // not touched here, so a view chosen on the stopped page survives a reopening.
    framework.useRoleReader (unitprotocol::type6440, primaryUnit);
    takeModels();

    // Must be set before the refresh below: it makes that refresh decode without smoothing and
    // write each fader's levels even if they look unchanged.
    framework.isFirstTick = true;
    framework.resetReported = false;

    // Where a 6460 of the same role is attached, the link keeps the cut/solo
    // switches of the two in step, and the 6460's recall sends them.
    recallDirectOutputsArmed = true;
    recallCutSoloArmed = ! framework.hasRoleReader (unitprotocol::type6460, primaryUnit);

    framework.giantLegend.setVisible (false);
    setToggle (recallCutSoloButton, recallCutSoloArmed);
    setToggle (recallDirectOutputsButton, recallDirectOutputsArmed);
    // startRecall disables these two; this is where they become usable again, since stopRecall
    // ends here.
    fromUnitButton.setEnabled (true);
    fromStoreButton.setEnabled (true);

    // Fills the page at once instead of waiting for the first timer tick.
    handleUpdate6440();
    framework.startRefreshTimer();
}

void Vesk6440Edit::handleUpdate6440()
{
    takeModels();

    auto& view = framework.glView;

    if (! view.isVisible())
        view.setVisible (true);

    // This early return leaves isFirstTick set, so the first refresh that finds both models still
    // counts as the first. It also guarantees non-null models to the methods called below, which
    // use them unchecked.
    if (liveUnit == nullptr || storeUnit == nullptr)
    {
        // nothing to compare: an empty strip
        for (int i = 0; i < numFaders; ++i)
        {
            view.faderCapVisible[(size_t) i] = false;
            view.faderMarkerVisible[(size_t) i] = false;
        }

        return;
    }

    auto* reader = framework.reader();

    // Until the reader's first report its receive area is all zero, which
    // decodes as every fader at the bottom: the model keeps what discovery read.
    if (reader != nullptr && reader->getReplyCounter() != 0)
    {
        // decoded from a whole copy, never from a report half written
        const auto reply = reader->getReplyData();
        liveUnit->smoothingOn = ! framework.isFirstTick;
        liveUnit->decodeReply (reply.data());
    }

    if (framework.isRunning())
    {
        // With no reader the toggles stay armed, and a later running refresh that has one sends
        // the settings.
        if (reader != nullptr)
            sendArmedSettings (*reader);

        refreshRunningFaders();
    }
    else
    {
        refreshStoppedFaders();
    }

    // during a recall fromStore is clear: lamps and grid follow the unit
    const auto& shown = fromStore ? *storeUnit : *liveUnit;
    refreshLamps (shown);
    refreshRouting (shown);

    // Lowered last because both the decoding and writeFader read it during this refresh.
    framework.isFirstTick = false;
}

void Vesk6440Edit::sendArmedSettings (PacketReader& reader)
{
    // Each flag is lowered as its packet goes out, so one arming sends one packet. The toggles
    // stay clickable during a recall: arming one again sends its packet again at the next refresh.
    if (recallCutSoloArmed)
    {
        recallCutSoloArmed = false;
        setToggle (recallCutSoloButton, false);
        // Both packets are built in the reader's one commandBuffer, so this one is queued before
        // the other is encoded.
        storeUnit->encodeSwitchPacket (reader.commandBuffer);
        reader.queuePacket (unitprotocol::settingsPacketLength, reader.commandBuffer);
    }

    if (recallDirectOutputsArmed)
    {
        recallDirectOutputsArmed = false;
        setToggle (recallDirectOutputsButton, false);
        storeUnit->encodeDirectOutPacket (reader.commandBuffer);
        reader.queuePacket (unitprotocol::settingsPacketLength, reader.commandBuffer);
    }
}

void Vesk6440Edit::writeFader (int fader, int stored, int live)
{
    auto& view = framework.glView;
    const auto i = (size_t) fader;

    // Expects levels already capped by clampedLevel. The pair is written when either value differs
    // from what the strip holds, or on the first tick.
    if (view.faderStoredLevels[i] != stored || view.faderLiveLevels[i] != live || framework.isFirstTick)
    {
        view.faderStoredLevels[i] = stored;
        view.faderLiveLevels[i] = live;
    }
}

void Vesk6440Edit::refreshRunningFaders()
{
    auto& view = framework.glView;
    bool allMatch = true;

    // The loop does not stop at the first mismatch, since each fader needs its visibility and
    // levels brought up to date.
    for (int i = 0; i < numFaders; ++i)
    {
        const auto s = clampedLevel (*storeUnit, i);
        const auto l = clampedLevel (*liveUnit, i);
        const auto matched = faderMatches (s, l);

        // a matched fader vanishes from the strip
        view.faderCapVisible[(size_t) i] = ! matched;
        view.faderMarkerVisible[(size_t) i] = ! matched;
        allMatch = allMatch && matched;

        writeFader (i, s, l);
    }

    // The result is judged anew at each refresh: one fader drifting two steps off after a full
    // match hides the legend and cancels the automatic stop.
    if (allMatch)
    {
        framework.markUnitResetOnce();
        framework.giantLegend.setVisible (true);
        framework.startAutoStop();
    }
    else
    {
        framework.giantLegend.setVisible (false);
        framework.cancelAutoStop();
    }
}

void Vesk6440Edit::refreshStoppedFaders()
{
    auto& view = framework.glView;

    for (int i = 0; i < numFaders; ++i)
    {
        // A recall may have hidden matched faders, so both parts are switched on again here.
        view.faderCapVisible[(size_t) i] = true;
        view.faderMarkerVisible[(size_t) i] = true;

        const auto s = clampedLevel (*storeUnit, i);
        // In the store view both levels are the stored one, so the cap sits on its marker. With
        // stored 150 and live 90, "From Unit" puts the cap at 90 and "From Store" puts it at 150.
        writeFader (i, s, fromStore ? s : clampedLevel (*liveUnit, i));
    }
}

void Vesk6440Edit::refreshLamps (const C6440& shown)
{
    auto& view = framework.glView;
    // This lamp's index, 16, comes right after the sixteen channel lamps in the same array.
    view.buttonStates[cutSoloLamp] = shown.CutSoloIn != 0 ? lampYellow : lampWhite;

    for (int c = 0; c < numChannels; ++c)
        view.buttonStates[(size_t) c] = lampState (shown, c);
}

void Vesk6440Edit::refreshRouting (const C6440& shown)
{
    // Repaints a button only when its state changes, which spares the 48 grid buttons a redraw on
    // each timer tick.
    const auto show = [] (VeskButton& button, int state)
    {
        if (button.stateIndex != state)
        {
            button.stateIndex = state;
            button.repaint();
        }
    };

    for (int c = 0; c < numChannels; ++c)
    {
        const auto& channel = shown.channels[(size_t) c];
        // The Pfl and DO flags together decide the look of all three buttons in the column,
        // including whether the cut button is shown at all.
        const auto look = lookFor (channel.Pfl != 0, channel.DO != 0);
        auto& cut = *directOutButtons[buttonIndex (cutRow, c)];

        show (*directOutButtons[buttonIndex (preRow, c)], look.pre);
        show (*directOutButtons[buttonIndex (postRow, c)], look.post);
        show (cut, look.cut);

        if (cut.isVisible() != look.cutShown)
            cut.setVisible (look.cutShown);
    }
}

//==============================================================================
void Vesk6440Edit::startRecall()
{
    framework.useRoleReader (unitprotocol::type6440, primaryUnit);

    // Checked before the framework starts the run, so a missing unit leaves the page stopped with
    // its toggles still armed.
    if (framework.reader() == nullptr)
    {
        // the unit went away (its reader is gone): nothing to recall through
        framework.warn (TRANS ("The 6440 is not connected: Rescan to find it again"));
        return;
    }

    // nothing is sent here: the armed toggles send at the run's first refresh
    framework.startRecall ([this]
    {
        takeModels();

        // A run compares against the unit, so the view is forced to it, and the disabled buttons
        // keep it there until openForUnit enables them.
        fromStore = false;
        setToggle (fromUnitButton, true);
        setToggle (fromStoreButton, false);
        fromUnitButton.setEnabled (false);
        fromStoreButton.setEnabled (false);
    });
}

void Vesk6440Edit::stopRecall()
{
    // The run has to end first: openForUnit arms the toggles and refreshes, and a refresh made
    // while still running would send the stored settings again at once.
    framework.stopRecall();

    // re-arms the toggles and restarts the refresh
    openForUnit();
}

void Vesk6440Edit::goHome()
{
    framework.goHome (true);    // the role reader stays
}

void Vesk6440Edit::exitApplication()
{
    framework.exitApplication();
}

void Vesk6440Edit::chooseView (bool showStore)
{
    fromStore = showStore;
    setToggle (fromStoreButton, showStore);
    setToggle (fromUnitButton, ! showStore);
    // Makes the refresh below rewrite the faders and decode without smoothing, so the chosen view
    // appears at once.
    framework.isFirstTick = true;
    handleUpdate6440();
}

//==============================================================================
void Vesk6440Edit::buttonClicked (juce::Button* button)
{
    // Toolbar buttons are handled by the framework. Clicks on the grid buttons match none of the
    // branches below and have no effect.
    if (framework.toolbarClicked (button))
        return;

    if (button == &recallCutSoloButton)
    {
        recallCutSoloArmed = ! recallCutSoloArmed;
        setToggle (recallCutSoloButton, recallCutSoloArmed);
    }
    else if (button == &recallDirectOutputsButton)
    {
        recallDirectOutputsArmed = ! recallDirectOutputsArmed;
        setToggle (recallDirectOutputsButton, recallDirectOutputsArmed);
    }
    else if (button == &fromStoreButton)
    {
        chooseView (true);
    }
    else if (button == &fromUnitButton)
    {
        chooseView (false);
    }
}

void Vesk6440Edit::comboBoxChanged (juce::ComboBox* box)
{
    // selectUnit stops the old unit's stream itself
    framework.unitComboChanged (box, true, false);
}

void Vesk6440Edit::timerCallback (int timerId)
{
    framework.timerCallback (timerId);
}
