/*
 * Shows the stored and live settings of a two-channel unit side by side, and guides a recall by
 * hiding each control once it matches. The constructor builds the displays, layout places them for
 * either window size, and openForUnit fetches the two models and starts a slow refresh for the
 * stopped page. All refreshes meet in handleUpdate6430, which decodes the reader's latest report
 * into liveUnit and compares it with storeUnit. framework.isFirstTick forces a full redraw, and
 * decodedReplyCount tells the stopped page whether a new report has come. startRecall and
 * stopRecall both send the stored switch packet.
 */
#include "editors/Vesk6430Edit.h"

#include "units/C6430.h"
#include "units/PacketReader.h"
#include "widgets/NameDialog.h"
#include "widgets/buttons/ButtonPictures.h"

namespace
{
    // Decides both the look of a small pot (layout) and the kind of the large knob (knobKindOf),
    // so a new value needs a case in each switch.
    enum class Colour { blue, grey, red };

    // One pot of the page. Its position in the table is the control index, shared with
    // potDisplays, the x tables and potAt of both models.
    struct PotLayout
    {
        const char* name;
        const char* legend;
        Colour colour;
    };

    // Thirteen pots for channel 1, then the same thirteen for channel 2. Reordering rows would
    // pair a display with another control's value, because everything is looked up by index.
    const PotLayout pots[Vesk6430Edit::numPots] =
    {
        { "CH1_InputTrim", "CH1 INPUT TRIM",  Colour::red },
        { "CH1_HiPass",    "CH1 HI PASS",     Colour::blue },
        { "CH1_LoPass",    "CH1 LO PASS",     Colour::blue },
        { "CH1_LFHz",      "CH1 LF HZ",       Colour::blue },
        { "CH1_LFGain",    "CH1 LF GAIN",     Colour::red },
        { "CH1_LMFHz",     "CH1 LO MID HZ",   Colour::blue },
        { "CH1_LMFGain",   "CH1 LO MID GAIN", Colour::red },
        { "CH1_LMFQ",      "CH1 LO MID Q",    Colour::grey },
        { "CH1_HMFQ",      "CH1 HI MID Q",    Colour::grey },
        { "CH1_HMFkHz",    "CH1 HI MID HZ",   Colour::blue },
        { "CH1_HMFGain",   "CH1 HI MID GAIN", Colour::red },
        { "CH1_HFGain",    "CH1 HI KHZ",      Colour::blue },
        { "CH1_HKhz",      "CH1 HI GAIN",     Colour::red },
        { "CH2_InputTrim", "CH2 INPUT TRIM",  Colour::red },
        { "CH2_HiPass",    "CH2 HI PASS",     Colour::blue },
        { "CH2_LoPass",    "CH2 LO PASS",     Colour::blue },
        { "CH2_LFHz",      "CH2 LF HZ",       Colour::blue },
        { "CH2_LFGain",    "CH2 LF GAIN",     Colour::red },
        { "CH2_LMFHz",     "CH2 LO MID HZ",   Colour::blue },
        { "CH2_LMFGain",   "CH2 LO MID GAIN", Colour::red },
        { "CH2_LMFQ",      "CH2 LO MID Q",    Colour::grey },
        { "CH2_HMFQ",      "CH2 HI MID Q",    Colour::grey },
        { "CH2_HMFkHz",    "CH2 HI Mid Hz",   Colour::blue },
        { "CH2_HMFGain",   "CH2 HI MID GAIN", Colour::red },
        { "CH2_HFGain",    "CH2 HI KHZ",      Colour::blue },
        { "CH2_HKhz",      "CH2 HI GAIN",     Colour::red },
    };

    // x of the pots by control index, small and large window
    const int potSmallX[Vesk6430Edit::numPots] = { 224, 263, 293, 339, 370, 401, 431, 462, 493, 523, 554, 584, 615,
                                                   714, 753, 783, 829, 860, 891, 921, 952, 983, 1013, 1043, 1074, 1105 };
    // Roughly 1.5 times the small places, but not exactly: 293 gives 439.5 and stands as 440,
    // while 370 gives 555 and stands as 554. Scaling the small table would therefore shift some
    // pots.
    const int potLargeX[Vesk6430Edit::numPots] = { 336, 393, 440, 509, 554, 601, 647, 693, 739, 785, 831, 877, 923,
                                                   1070, 1128, 1173, 1243, 1289, 1335, 1381, 1427, 1473, 1519, 1566, 1611, 1657 };

    // LED looks (VeskButton::stateIndex of the LED look-and-feels)
    constexpr int red = 1, green = 3, yellow = 4;

    // The signal row lies just below the top row, so the clip and signal LEDs can share one x.
    enum class LedRow { top, signal, bottom };

    struct LedLayout
    {
        const char* name;     // without the "CH1_" / "CH2_" prefix
        int look;
        LedRow row;
        int smallX, largeX;   // channel 1
        // Entries with -1 are never entered in switchItems, so the switch comparison leaves them
        // alone. Switch 0 has no LED here because a cap shows it.
        int switchInChannel;  // the switch (0..6 within the channel) that lights it; -1 none
    };

    // in the order of creation within each channel
    const LedLayout leds[Vesk6430Edit::numLeds / 2] =
    {
        { "ClipLED",    red,    LedRow::top,    206, 309, -1 },
        { "SigLED",     green,  LedRow::signal, 206, 309, -1 },
        { "LoPassLED",  red,    LedRow::top,    284, 428,  2 },
        { "HiPassLED",  red,    LedRow::bottom, 315, 474,  1 },
        { "LFShelfLED", yellow, LedRow::top,    361, 542,  4 },
        { "LFHiQLED",   yellow, LedRow::bottom, 392, 588,  3 },
        { "HFShelfLED", yellow, LedRow::top,    606, 909,  6 },
        { "HFHiQLED",   yellow, LedRow::bottom, 637, 956,  5 },
    };

    // x of channel 2's LEDs, in the same order
    const int ledSmallX2[Vesk6430Edit::numLeds / 2] = { 696, 696, 774, 805, 851, 882, 1096, 1127 };
    // Channel 2 is a constant 490 to the right of channel 1 in the small window (206 to 696), but
    // 733 to 735 in the large one (428 to 1161, 588 to 1323), hence tables instead of one offset.
    const int ledLargeX2[Vesk6430Edit::numLeds / 2] = { 1043, 1043, 1161, 1208, 1275, 1323, 1644, 1691 };


    // The small pots and the large knob are given this same range of 215 steps, so one value means
    // the same position on both.
    constexpr int potMinimum = 23, potMaximum = 238;
    constexpr int bigKnobStartAngle = 20, bigKnobEndAngle = 340;

    // Values of stateIndex for the EQ caps. isItemOn counts anything other than capOn as off.
    constexpr int capOn = 3, capOff = 0;
}

//==============================================================================
Vesk6430Edit::Vesk6430Edit()
{
    framework.isFirstTick = true;
    framework.addGlView (OpenGLComponent::redKnob);

    framework.setPanelPicture ("panel_6430");

    framework.addSizeButton();

    // Switches come before LEDs, because createLedDisplays stores pointers to the caps made here
    // in switchItems.
    createSwitchDisplays();
    createPotDisplays();
    createLedDisplays();

    framework.addUnitCombo();
    framework.addToolbarButtons();

    for (auto* b : { &copy1To2Button, &copy2To1Button })
    {
        // The caption is the component's own name, so renaming a button also changes its text.
        b->setButtonText (b->getName());
        b->setLookAndFeel (&textButtonLookAndFeel);
        b->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xFF808080));
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xFF808080));
        b->addListener (this);
        addAndMakeVisible (b);
    }

    framework.giantLegend.setVisible (false);
    framework.glView.hasValues = false;

    setSize (1184, 400);
}

// Every display is detached from its look-and-feel before the members are destroyed, since JUCE
// requires a look-and-feel to outlive its use by a component.
Vesk6430Edit::~Vesk6430Edit()
{
    for (auto* d : potDisplays)       d->setLookAndFeel (nullptr);
    for (auto* d : ledDisplays)       d->setLookAndFeel (nullptr);
    for (auto* d : eqSwitchDisplays)  d->setLookAndFeel (nullptr);

    if (badgeDisplay != nullptr)
        badgeDisplay->setLookAndFeel (nullptr);

    for (auto* b : { &copy1To2Button, &copy2To1Button })
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
}

void Vesk6430Edit::createSwitchDisplays()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* display = eqSwitchDisplays.add (new VeskButton ({}, 0));
        display->stateIndex = capOff;
        display->setLookAndFeel (&switchSmall);
        addAndMakeVisible (display);
    }

    badgeDisplay = std::make_unique<VeskButton> (juce::String(), 0);
    // The badge keeps this picture: it belongs to no switch and is not in switchItems.
    badgeDisplay->stateIndex = 6;
    badgeDisplay->setLookAndFeel (&switchSmall);
    addAndMakeVisible (*badgeDisplay);
}

void Vesk6430Edit::createPotDisplays()
{
    framework.addGiantLegend ("BigKnobLegend", EditorFramework::unitResetText);

    for (auto& entry : pots)
    {
        auto* pot = potDisplays.add (new VeskRotary (entry.name));
        // The red look is only a start for all pots; layout gives each one the look of its colour
        // and window size.
        EditorFramework::setUpPotDisplay (*pot, potMinimum, potMaximum, redKnobSmall);
        addAndMakeVisible (pot);
    }

    framework.setBigKnobSweep (potMinimum, potMaximum, bigKnobStartAngle, bigKnobEndAngle);
}

void Vesk6430Edit::createLedDisplays()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        for (auto& entry : leds)
        {
            // Gives names such as "CH2_LoPassLED", with channels counted from 1 in the name but
            // from 0 in the code.
            auto* led = ledDisplays.add (new VeskButton ("CH" + juce::String (channel + 1) + "_" + entry.name, 0));
            led->stateIndex = entry.look;
            led->setLookAndFeel (&ledSmall);
            addAndMakeVisible (led);

            // Switches are numbered through both channels. With 0..6 in each, the low-pass LED of
            // channel 2 (switch 2) lands at 1 * 7 + 2 = 9.
            if (entry.switchInChannel >= 0)
                switchItems[(size_t) (channel * C6430::switchesPerChannel + entry.switchInChannel)] = led;
        }

        // The first switch of each channel is its cap. The table covers 1 to 6, so together they
        // fill every entry, which matters because the update loop uses the pointers without a null
        // check.
        switchItems[(size_t) (channel * C6430::switchesPerChannel)] = eqSwitchDisplays[channel];
    }
}

//==============================================================================
juce::String Vesk6430Edit::potLegendText (int pot)
{
    // -1 stands for no pot, and gives the reset text instead of a legend.
    if (pot == -1)
        return EditorFramework::unitResetText;

    if (juce::isPositiveAndBelow (pot, numPots))
        return pots[pot].legend;

    return "????";
}

int Vesk6430Edit::knobKindOf (int pot) noexcept
{
    // 0 means no kind; configureBigKnob relies on it to leave the large knob as it was for an
    // index outside the table.
    if (! juce::isPositiveAndBelow (pot, numPots))
        return 0;

    switch (pots[pot].colour)
    {
        case Colour::blue: return OpenGLComponent::blueKnob;
        case Colour::red:  return OpenGLComponent::redKnob;
        default:           return OpenGLComponent::greyKnob;
    }
}

void Vesk6430Edit::configureBigKnob (int pot)
{
    if (auto kind = knobKindOf (pot); kind != 0)
        framework.glView.knobKind = kind;
}

//==============================================================================
void Vesk6430Edit::setSizeMode (int mode)
{
    framework.applySizeMode (mode, [this] (bool large) { layout (large); });
}

void Vesk6430Edit::layoutSmall()    { layout (false); }
void Vesk6430Edit::layoutLarge()    { layout (true); }

void Vesk6430Edit::layout (bool large)
{
    // Bounds and look-and-feels change together in this method, because each look comes in a small
    // and a large variant that must fit the display's size.
    framework.layoutToolbar (large);

    // most places are counted from the top of the legend picture
    const int p = large ? windowsizes::largeHeight - 163 : windowsizes::smallHeight - 109;
    auto& legend = framework.giantLegend;

    if (large)
        legend.setBounds (885, p - 105, 360, 60);
    else
        legend.setBounds (592, p - 70, 240, 40);

    legend.setFont (juce::Font (large ? 48.0f : 36.0f).withTypefaceStyle ("Regular"));

    if (large)
    {
        copy1To2Button.setBounds (240, 750, 210, 45);
        copy2To1Button.setBounds (480, 750, 210, 45);
    }
    else
    {
        copy1To2Button.setBounds (160, 500, 140, 30);
        copy2To1Button.setBounds (340, 500, 140, 30);
    }

    copy1To2Button.fontHeight = copy2To1Button.fontHeight = large ? 27.0f : 18.0f;

    // Neighbouring pots stand about 31 apart in the small window yet are 58 wide, which is why
    // they alternate between two rows.
    const int potSize = large ? 88 : 58;
    const int capSize = large ? 50 : 33;
    const int ledSize = large ? 20 : 14;

    for (int k = 0; k < numPots; ++k)
    {
        juce::LookAndFeel* lnf = nullptr;

        switch (pots[k].colour)
        {
            case Colour::blue: lnf = large ? (juce::LookAndFeel*) &blueKnobLarge : &blueKnobSmall; break;
            case Colour::grey: lnf = large ? (juce::LookAndFeel*) &greyKnobLarge : &greyKnobSmall; break;
            case Colour::red:  lnf = large ? (juce::LookAndFeel*) &redKnobLarge  : &redKnobSmall;  break;
        }

        // The row is taken from the place within the channel, so both channels look alike. With 13
        // pots per channel, index 13 becomes 0 and starts in the upper row; a plain k % 2 would
        // put it in the lower one.
        const bool upperRow = (k % C6430::potsPerChannel) % 2 == 0;
        const int y = upperRow ? (large ? p - 22 : p - 15) : (large ? p + 34 : p + 23);

        potDisplays[k]->setLookAndFeel (lnf);
        potDisplays[k]->setBounds (large ? potLargeX[k] : potSmallX[k], y, potSize, potSize);
    }

    auto* capLnF = large ? (juce::LookAndFeel*) &switchLarge : &switchSmall;

    badgeDisplay->setLookAndFeel (capLnF);
    eqSwitchDisplays[0]->setLookAndFeel (capLnF);
    eqSwitchDisplays[1]->setLookAndFeel (capLnF);

    if (large)
    {
        badgeDisplay->setBounds (1779, 848, capSize, capSize);
        eqSwitchDisplays[0]->setBounds (291, p + 50, capSize, capSize);
        eqSwitchDisplays[1]->setBounds (1027, p + 50, capSize, capSize);
    }
    else
    {
        badgeDisplay->setBounds (1186, 545, capSize, capSize);
        eqSwitchDisplays[0]->setBounds (195, p + 35, capSize, capSize);
        eqSwitchDisplays[1]->setBounds (686, p + 35, capSize, capSize);
    }

    for (int i = 0; i < numLeds; ++i)
    {
        // LEDs were created channel by channel, eight each: index 10 is channel 1 (the second),
        // entry 2, so its small x is ledSmallX2[2] = 774.
        const int channel = i / (numLeds / 2);
        const auto& entry = leds[i % (numLeds / 2)];
        const int x = channel == 0 ? (large ? entry.largeX : entry.smallX)
                                   : (large ? ledLargeX2[i % (numLeds / 2)] : ledSmallX2[i % (numLeds / 2)]);
        int y = 0;

        switch (entry.row)
        {
            case LedRow::top:    y = large ? p - 4 : p - 3; break;
            case LedRow::signal: y = large ? p + 14 : p + 9; break;
            case LedRow::bottom: y = large ? p + 80 : p + 55; break;
        }

        ledDisplays[i]->setLookAndFeel (large ? (juce::LookAndFeel*) &ledLarge : &ledSmall);
        ledDisplays[i]->setBounds (x, y, ledSize, ledSize);
    }

    configureBigKnob (framework.highlightedPot);
}

// The children get their bounds from layout, so a plain setSize moves none of them. Use
// setSizeMode, layoutSmall or layoutLarge.
void Vesk6430Edit::resized() {}

void Vesk6430Edit::paint (juce::Graphics& g)
{
    framework.paintPage (g);
}

//==============================================================================
bool Vesk6430Edit::isItemOn (int switchIndex) const
{
    auto* item = switchItems[(size_t) switchIndex];
    // Caps and LEDs keep their state in different fields: a cap in stateIndex, an LED in ledOn,
    // because an LED's stateIndex already holds its colour.
    const bool isCap = item == eqSwitchDisplays[0] || item == eqSwitchDisplays[1];
    return isCap ? item->stateIndex == capOn : item->ledOn;
}

// Sets the item and returns true only if its state changed. It does not repaint; the caller does
// that, often adding its own condition such as the first tick.
bool Vesk6430Edit::showItem (int switchIndex, bool on)
{
    auto* item = switchItems[(size_t) switchIndex];

    if (isItemOn (switchIndex) == on)
        return false;

    if (item == eqSwitchDisplays[0] || item == eqSwitchDisplays[1])
        item->stateIndex = on ? capOn : capOff;
    else
        item->ledOn = on;

    return true;
}

void Vesk6430Edit::setCopyButtonsEnabled (bool enabled)
{
    copy1To2Button.setEnabled (enabled);
    copy2To1Button.setEnabled (enabled);
}

//==============================================================================
void Vesk6430Edit::openForUnit()
{
    framework.giantLegend.setVisible (false);
    framework.glView.hasValues = false;
    framework.isFirstTick = true;
    framework.resetReported = false;
    // No report has been decoded for this page yet. While the reader's count is still 0 it differs
    // from -1, so the stopped timer keeps refreshing until the first report arrives.
    decodedReplyCount = -1;

    storeUnit = framework.selectedStoreModel<C6430>();
    liveUnit = framework.selectedLiveModel<C6430>();

    if (storeUnit != nullptr)
        storeUnit->smoothingOn = false;

    for (int k = 0; k < numPots; ++k)
    {
        auto* d = potDisplays[k];
        // A recall hides matching pots and switch items, so a page opened after one has to bring
        // them all back.
        d->setVisible (true);

        if (liveUnit != nullptr && storeUnit != nullptr)
        {
            d->liveValue = liveUnit->potAt (k);
            d->storedValue = storeUnit->potAt (k);
        }
    }

    for (auto* item : switchItems)
        item->setVisible (true);

    handleUpdate6430();

    // the stopped page follows the unit's reports too
    if (! framework.isRunning())
        startTimer (stoppedRefreshTimerId, EditorFramework::refreshIntervalMs);
}

// Without a reader this is false, so the update goes on and shows the live model as it stands.
bool Vesk6430Edit::awaitingFirstReport() const
{
    auto* reader = framework.reader();
    return reader != nullptr && reader->getReplyCounter() == 0;
}

void Vesk6430Edit::sendStoredSettings()
{
    auto* reader = framework.reader();

    if (reader == nullptr || storeUnit == nullptr)
        return;

    // The packet is built in the reader's own commandBuffer and then queued from there. With no
    // reader or no stored model, nothing is sent.
    storeUnit->encodeSwitchPacket (reader->commandBuffer);
    reader->queuePacket (unitprotocol::commandPacketLength, reader->commandBuffer);
}

void Vesk6430Edit::startRecall()
{
    stopTimer (stoppedRefreshTimerId);

    framework.startRecall ([this]
    {
        // Copying rewrites the stored settings, which must stay fixed while the unit is being
        // compared with them. stopRecall enables the buttons again.
        setCopyButtonsEnabled (false);
        // Fetched anew first, because sendStoredSettings encodes from storeUnit.
        storeUnit = framework.selectedStoreModel<C6430>();
        sendStoredSettings();
    });

    if (framework.isRunning())
        handleUpdate6430();    // the run's first tick at once
}

void Vesk6430Edit::stopRecall()
{
    framework.stopRecall ([this] { sendStoredSettings(); });
    setCopyButtonsEnabled (true);
    // Brings back the hidden controls, resets the first-tick state and restarts the stopped page's
    // timer once the run has ended.
    openForUnit();
}

void Vesk6430Edit::goHome()              { framework.goHome (false); }
void Vesk6430Edit::exitApplication()     { framework.exitApplication(); }

void Vesk6430Edit::copyChannel1To2()
{
    if (storeUnit == nullptr
         || ! askOkCancel ("VeskRecall Info", "This will copy the settings in the store from Ch1 to Ch2 as well", {}))
        return;

    // Changes the store only; the displays follow at the next handleUpdate6430.
    storeUnit->copyCh1SettingsToCh2();
}

void Vesk6430Edit::copyChannel2To1()
{
    if (storeUnit == nullptr
         || ! askOkCancel ("VeskRecall Info", "This will copy the settings in the store from Ch2 to Ch1 as well", {}))
        return;

    storeUnit->copyCh2SettingsToCh1();
}

//==============================================================================
void Vesk6430Edit::handleUpdate6430()
{
    auto& fw = framework;
    auto& gl = fw.glView;

    if (! gl.isVisible())
        gl.setVisible (true);

    // Fetched on every update, so a changed unit selection cannot leave the page comparing old
    // models.
    storeUnit = fw.selectedStoreModel<C6430>();
    liveUnit = fw.selectedLiveModel<C6430>();

    if (liveUnit == nullptr || storeUnit == nullptr)
        return;

    const bool running = fw.isRunning();

    // Until the unit's first report the receive area is all zero, which
    // decodes as every knob at the bottom of its scale: show what is known,
    // the stored settings, and keep this the first tick until a report comes.
    if (awaitingFirstReport())
    {
        // Returning here leaves isFirstTick set and skips finishTick, so a run neither counts this
        // as a tick nor ends on it.
        showStoredOnly();
        return;
    }

    // Must be set before decodeReply: the first report after opening is decoded with smoothing
    // off, later ones with it on.
    liveUnit->smoothingOn = ! fw.isFirstTick;

    if (const auto* reader = fw.reader())
    {
        // The count is read before the data. A report landing between the two calls leaves the
        // count behind, so the stopped timer refreshes once more; in the reverse order that report
        // could be passed over.
        decodedReplyCount = reader->getReplyCounter();
        const auto reply = reader->getReplyData();
        liveUnit->decodeReply (reply.data());    // out-of-window pots come back clamped: compared all the same
    }

    if (running && fw.isFirstTick && ! fw.giantLegend.isVisible())
        fw.giantLegend.setVisible (true);
    bool allSwitchesMatch = true;

    for (int i = 0; i < numSwitches; ++i)
    {
        auto* item = switchItems[(size_t) i];
        const bool s = storeUnit->switchAt (i) != 0;
        const bool l = liveUnit->switchAt (i) != 0;

        if (running)
        {
            // the first tick of a run shows every switch as the unit has it
            if (l == s && ! fw.isFirstTick)
            {
                // A hidden item keeps its last state. If the switch is moved away again, showItem
                // below corrects it before it reappears.
                if (item->isVisible())
                    item->setVisible (false);

                continue;
            }

            allSwitchesMatch = false;

            // Shows the live state, not the wanted one. With stored on and live off, the item is
            // shown off and vanishes once the user turns the switch on. Equal switches also get
            // here on the first tick, so that tick never counts as a full match.
            if (showItem (i, l))
                item->repaint();

            if (! item->isVisible())
                item->setVisible (true);
        }
        else if (showItem (i, s) || fw.isFirstTick)
        {
            item->repaint();
        }
    }

    if (! running)
    {
        // the stopped page: each knob where the unit has it, the stored mark beside it
        fw.comparePots (potDisplays, *storeUnit, *liveUnit, false,
                        [&fw] (const VeskRotary& d, int s, int l, bool)
                        {
                            // True when the display is out of date or hidden. On the first tick it
                            // is true for every pot, even one whose values have not changed.
                            return d.liveValue != l || d.storedValue != s || ! d.isVisible() || fw.isFirstTick;
                        });

        // This path returns before finishTick, so it ends the first tick itself.
        fw.isFirstTick = false;
        return;
    }

    const int firstMismatch = fw.comparePots (potDisplays, *storeUnit, *liveUnit, true,
                                              [] (const VeskRotary& d, int s, int l, bool shown)
                                              {
                                                  return d.liveValue != l || d.storedValue != s || d.isVisible() != shown;
                                              });

    // Gathers the pot result; the switch result is added next, so that finishTick can judge pots
    // and switches together.
    auto end = EditorFramework::tickEndOf (*this, *storeUnit, *liveUnit, firstMismatch);
    end.switchesEqual = allSwitchesMatch;
    end.legendBeforeKnob = false;
    fw.finishTick (potDisplays, end);
}

//==============================================================================
void Vesk6430Edit::comboBoxChanged (juce::ComboBox* box)
{
    framework.unitComboChanged (box);
}

void Vesk6430Edit::buttonClicked (juce::Button* button)
{
    // The framework gets the click first; only one it does not handle can be a copy button.
    if (framework.toolbarClicked (button))
        return;

    if (button == &copy1To2Button)
        copyChannel1To2();
    else if (button == &copy2To1Button)
        copyChannel2To1();
}

void Vesk6430Edit::timerCallback (int timerId)
{
    if (timerId == stoppedRefreshTimerId)
    {
        // a recall's ticks come from editorRefreshTimerId; a hidden page follows nothing
        if (! isVisible() || framework.isRunning() || owner == nullptr)
        {
            // Nothing is lost by stopping: openForUnit starts this timer again when the page is
            // next opened or a run has stopped.
            stopTimer (stoppedRefreshTimerId);
            return;
        }

        // only a new report changes what the stopped page shows
        if (auto* reader = framework.reader(); reader != nullptr && reader->getReplyCounter() != decodedReplyCount)
            handleUpdate6430();

        // This id is fully handled here and must not reach the framework, which gets all other
        // ids.
        return;
    }

    framework.timerCallback (timerId);
}

// The page before the unit's first report. The store is passed as both models to comparePots, so
// live value and stored mark coincide and zeros from the empty receive area are never shown as
// knob positions. It leaves isFirstTick set, so the first real report still gets a full redraw.
void Vesk6430Edit::showStoredOnly()
{
    // knob and mark at the stored position, switch items as stored
    for (int i = 0; i < numSwitches; ++i)
        if (showItem (i, storeUnit->switchAt (i) != 0) || framework.isFirstTick)
            switchItems[(size_t) i]->repaint();

    framework.comparePots (potDisplays, *storeUnit, *storeUnit, false,
                           [] (const VeskRotary& d, int s, int, bool)
                           {
                               // Also true for a highlighted pot, since a mark left from an
                               // earlier comparison has no meaning without a reading.
                               return d.liveValue != s || d.storedValue != s || d.highlighted || ! d.isVisible();
                           });

    // nothing read yet: no comparison, no large knob and no legend to show
    framework.glView.hasValues = false;
    framework.giantLegend.setVisible (false);
}
