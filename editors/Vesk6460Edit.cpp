/*
 * Shows a mixer unit's pots, switches and LEDs against its stored settings. openForUnit resets the
 * state of a run and refreshes once; each handleUpdate6460 then decodes the newest report into the
 * live model. On the stopped page refreshStopped draws the stored settings alone. In a recall the
 * three running refreshes hide what matches, show what differs and pass their results to the
 * framework's finishTick. The stored switch packet is queued at Start, at the first running
 * refresh and at Stop; pots are compared but have to be turned by hand.
 */
#include "editors/Vesk6460Edit.h"

#include "units/C6460.h"
#include "units/PacketReader.h"
#include "widgets/buttons/ButtonPictures.h"

namespace
{
    constexpr int numChannels = C6460::numChannels;
    constexpr int firstLevelPot = C6460::firstLevelPot, firstMasterPot = C6460::firstMasterPot;
    // Switch displays 0 to 15 are the cue buttons, 16 to 31 the cut/solo buttons and those from 32
    // on the master section. Number 37 needs a colour of its own in switchState.
    constexpr int firstCutSoloSwitch = 16, insertSwitch = 37;

    // These are stateIndex values for the switch displays. The LED displays use the same field
    // with the numbering given at Led::look, where 3 is green, not yellow, so the two sets must
    // not be mixed.
    constexpr int unlitState = 0, yellowState = 3, redState = 5, badgeState = 6;

    /** The master pots 32..38: component name and legend text. Three share
        the name "IMR", as on the unit's own panel description. */
    struct MasterPot
    {
        const char* componentName;
        const char* legend;
    };

    // Entry n belongs to pot firstMasterPot + n: pot 37 takes entry 5 and reads "WIDTH". The
    // legends tell the three "IMR" pots apart, the component names do not.
    constexpr MasterPot masterPots[7] =
    {
        { "CUE1_14", "CUE 1-14" }, { "HP", "HP" }, { "Mix2TR", "2TR" }, { "IMR", "IMR" },
        { "MIX", "MIX" }, { "IMR", "WIDTH" }, { "IMR", "MON" }
    };

    /** Legend overlay of each switch display (0: none). */
    int switchKind (int i) noexcept
    {
        // Displays without a case here, among them all channel switches, get no overlay.
        switch (i)
        {
            case 34: return 2;   // HP MON
            case 35: return 1;   // 2TR MIX
            case 36: return 3;   // INS MIX
            case 37: return 4;   // INS
            case 38: return 5;   // W between angle marks
            case 39: return 6;   // ALT SPK
            default: return 0;
        }
    }

    struct Led
    {
        const char* componentName;
        int look;               // 1 red, 3 green, 4 yellow
    };

    // The order is shared with ledsSmall, ledsLarge and the index constants below. The refreshes
    // drive the last four LEDs only; for the first nine linkedSwitch has no switch and their ledOn
    // is not written here.
    constexpr Led leds[Vesk6460Edit::numLeds] =
    {
        { "LedDig44", 1 }, { "LedDig48", 3 }, { "LedDig88", 1 }, { "LedDig96", 3 },
        { "LedDig176", 1 }, { "LedDig192", 3 }, { "LedDigDSD", 4 }, { "LedDigWCK", 4 },
        { "LedDigAES", 4 }, { "LedSum", 4 }, { "Led2TR", 1 }, { "Led12", 1 }, { "LediMon", 1 }
    };

    constexpr int ledSum = 9, led2TR = 10, led12 = 11, ledIMon = 12;

    /** The switch that lights a linked LED. */
    juce::uint8 linkedSwitch (const C6460& m, int led) noexcept
    {
        // Returns the raw switch value, which callers compare with zero, so two different non-zero
        // values both count as on.
        switch (led)
        {
            case ledSum:  return m.Summing_On;
            case led2TR:  return m.Monitor_2TR_On;
            case led12:   return m.Monitor_12_On;
            case ledIMon: return m.Monitor_iMon_On;
            default:      return 0;
        }
    }

    // Top-left corners of the master displays, small and large window.
    struct Corner { int x, y; };

    // Indexed by pot number minus firstMasterPot, in the same order as masterPots.
    constexpr Corner masterPotsSmall[7] = { { 901, 474 }, { 945, 582 }, { 989, 582 }, { 1033, 582 }, { 1089, 582 }, { 1133, 582 }, { 1177, 582 } };
    constexpr Corner masterPotsLarge[7] = { { 1350, 710 }, { 1416, 873 }, { 1484, 873 }, { 1551, 873 }, { 1631, 873 }, { 1699, 873 }, { 1766, 873 } };

    // Indexed by switch display number minus 32.
    constexpr Corner masterSwitchesSmall[10] = { { 909, 434 }, { 911, 595 }, { 957, 559 }, { 1001, 559 }, { 1046, 559 },
                                                 { 1099, 559 }, { 1143, 559 }, { 1072, 472 }, { 1042, 434 }, { 1186, 434 } };
    constexpr Corner masterSwitchesLarge[10] = { { 1369, 652 }, { 1369, 896 }, { 1436, 840 }, { 1503, 840 }, { 1570, 840 },
                                                 { 1649, 840 }, { 1716, 840 }, { 1610, 724 }, { 1560, 652 }, { 1779, 652 } };

    constexpr Corner ledsSmall[Vesk6460Edit::numLeds] =
    {
        { 945, 444 }, { 958, 444 }, { 972, 444 }, { 985, 444 }, { 999, 444 }, { 1012, 444 }, { 1026, 444 },
        { 1068, 436 }, { 1068, 452 }, { 1182, 566 }, { 1193, 566 }, { 1204, 566 }, { 1215, 566 }
    };

    constexpr Corner ledsLarge[Vesk6460Edit::numLeds] =
    {
        { 1420, 666 }, { 1439, 666 }, { 1459, 666 }, { 1478, 666 }, { 1498, 666 }, { 1517, 666 }, { 1537, 666 },
        { 1603, 654 }, { 1603, 678 }, { 1771, 850 }, { 1789, 850 }, { 1807, 850 }, { 1825, 850 }
    };

    Corner potCorner (int k, bool large) noexcept
    {
        // Pan and level pots stand in two rows with the same column step, 44 pixels small and 67
        // large. The third level pot (n = 2) is at x 189 + 88 = 277 in the small window and 277 +
        // 134 = 411 in the large one.
        if (k < firstLevelPot)
            return large ? Corner { 278 + 67 * k, 710 } : Corner { 189 + 44 * k, 474 };

        if (k < firstMasterPot)
        {
            const auto n = k - firstLevelPot;
            return large ? Corner { 277 + 67 * n, 802 } : Corner { 189 + 44 * n, 535 };
        }

        return (large ? masterPotsLarge : masterPotsSmall)[k - firstMasterPot];
    }

    Corner switchCorner (int i, bool large) noexcept
    {
        // Cue switches form the upper row and cut/solo switches the lower one, at the same x for
        // the same channel. Switch 18 gives n = 2 and so x 202 + 88 = 290 in the small window.
        if (i < firstCutSoloSwitch)
            return large ? Corner { 298 + 67 * i, 652 } : Corner { 202 + 44 * i, 434 };

        if (i < 32)
        {
            const auto n = i - firstCutSoloSwitch;
            return large ? Corner { 298 + 67 * n, 896 } : Corner { 202 + 44 * n, 595 };
        }

        return (large ? masterSwitchesLarge : masterSwitchesSmall)[i - 32];
    }
}

//==============================================================================
Vesk6460Edit::Vesk6460Edit()
{
    framework.addGlView (OpenGLComponent::redKnob);

    framework.setPanelPicture ("panel_6460");

    // The displays have to exist before layoutSmall below, which places them by index.
    createPotDisplays();
    createSwitchDisplays();
    createLedDisplays();

    primaryUnit = false;
    framework.isFirstTick = true;

    framework.addSizeButton();
    framework.addUnitCombo();
    framework.addToolbarButtons();

    framework.giantLegend.setVisible (false);
    framework.glView.hasValues = false;

    layoutSmall();
    setSize (1184, 666);
    // Pot 0 is a pan pot, so the big knob starts out grey.
    configureBigKnob (0);

    switchesSent = false;
    // -1 means that no pot is highlighted; potLegendText turns the same value into the reset text.
    framework.highlightedPot = -1;
}

Vesk6460Edit::~Vesk6460Edit()
{
    stopTimer (EditorFramework::autoStopTimerId);

    // JUCE expects a look-and-feel to have no users left when it is destroyed, so each display is
    // detached first.
    for (auto* display : potDisplays)
        display->setLookAndFeel (nullptr);

    for (auto* display : switchDisplays)
        display->setLookAndFeel (nullptr);

    for (auto* display : ledDisplays)
        display->setLookAndFeel (nullptr);
}

void Vesk6460Edit::createPotDisplays()
{
    framework.addGiantLegend ("giantLegend", TRANS ("LEVEL 16"));

    // The array is filled in pot order, so potDisplays[k] is pot k throughout the class. The loops
    // further down set only the child order, in which later components lie in front of earlier
    // ones.
    for (int k = 0; k < numPots; ++k)
    {
        juce::String name;

        if (k < firstLevelPot)
            name = "Pan" + juce::String (k + 1);
        else if (k < firstMasterPot)
            name = "Gain" + juce::String (k - firstLevelPot + 1);
        else
            name = masterPots[k - firstMasterPot].componentName;

        EditorFramework::setUpPotDisplay (*potDisplays.add (new VeskRotary (name)), 23, 238, knobLookAndFeel (k, false));
    }

    // level pots first, then the pan pots, then the master pots
    for (int k = firstLevelPot; k < firstMasterPot; ++k)
        addAndMakeVisible (potDisplays[k]);

    for (int k = 0; k < firstLevelPot; ++k)
        addAndMakeVisible (potDisplays[k]);

    for (int k = firstMasterPot; k < numPots; ++k)
        addAndMakeVisible (potDisplays[k]);

    // every pot of this mixer turns the large knob over the same range
    framework.setBigKnobSweep (23, 238, 20, 340);
}

void Vesk6460Edit::createSwitchDisplays()
{
    for (int i = 0; i < numSwitchDisplays; ++i)
    {
        auto* display = switchDisplays.add (new VeskButton ({}, switchKind (i)));
        display->setLookAndFeel (&switchSmall);
        addAndMakeVisible (display);
    }

    // The badge is one of the switch displays, so it is placed and sized together with them by
    // layout.
    switchDisplays[badgeIndex]->stateIndex = badgeState;
}

void Vesk6460Edit::createLedDisplays()
{
    for (int i = 0; i < numLeds; ++i)
    {
        auto* display = ledDisplays.add (new VeskButton (leds[i].componentName, 0));
        // For an LED stateIndex holds its colour and stays fixed; whether it is lit is kept in
        // ledOn.
        display->stateIndex = leds[i].look;
        display->setLookAndFeel (&ledSmall);
        addAndMakeVisible (display);
    }
}

juce::LookAndFeel& Vesk6460Edit::knobLookAndFeel (int pot, bool large)
{
    // Takes the colour from knobKindOf, so the small knobs and the big one agree; an index out of
    // range ends up grey. The casts give both arms of each choice a common base type.
    switch (knobKindOf (pot))
    {
        case OpenGLComponent::blueKnob:  return large ? (juce::LookAndFeel&) blueKnobLarge : blueKnobSmall;
        case OpenGLComponent::redKnob:   return large ? (juce::LookAndFeel&) redKnobLarge  : redKnobSmall;
        default:                         return large ? (juce::LookAndFeel&) greyKnobLarge : greyKnobSmall;
    }
}

//==============================================================================
juce::String Vesk6460Edit::potLegendText (int pot)
{
    if (pot == -1)
        return EditorFramework::unitResetText;

    if (! juce::isPositiveAndBelow (pot, numPots))
        return "????";

    if (pot < firstLevelPot)
        return "PAN " + juce::String (pot + 1);

    if (pot < firstMasterPot)
        return "LEVEL " + juce::String (pot - firstLevelPot + 1);

    return masterPots[pot - firstMasterPot].legend;
}

int Vesk6460Edit::knobKindOf (int pot) noexcept
{
    // 0 stands for no kind; configureBigKnob relies on it to leave the knob alone.
    if (! juce::isPositiveAndBelow (pot, numPots))
        return 0;

    if (pot < firstLevelPot)
        return OpenGLComponent::greyKnob;

    if (pot < firstMasterPot)
        return OpenGLComponent::redKnob;

    switch (pot)
    {
        // HP, MIX and MON are blue and WIDTH is red; CUE 1-14, 2TR and IMR fall to the grey
        // default.
        case 33: case 36: case 38:  return OpenGLComponent::blueKnob;
        case 37:                    return OpenGLComponent::redKnob;
        default:                    return OpenGLComponent::greyKnob;
    }
}

void Vesk6460Edit::configureBigKnob (int pot)
{
    // An index out of range, such as a highlightedPot of -1, keeps the colour the knob had.
    if (const auto kind = knobKindOf (pot); kind != 0)
        framework.glView.knobKind = kind;
}

bool Vesk6460Edit::potIsNear (int stored, int live) noexcept
{
    // Allows one step either way: stored 120 matches live 119 to 121, while 122 is a mismatch.
    return std::abs (live - stored) <= 1;
}

int Vesk6460Edit::switchState (const C6460& m, int i, bool soloMode) noexcept
{
    // soloMode comes from the caller and not from m, so that two models can be compared in the
    // same mode even if their own mode switches differ.
    if (i < firstCutSoloSwitch)
        return m.channels[(size_t) i].Cue != 0 ? yellowState : unlitState;

    if (i < 32)
    {
        // Display 20, for example, belongs to channel index 4. The same display shows Solo in
        // yellow or Cut in red, depending on the mode.
        const auto& channel = m.channels[(size_t) (i - firstCutSoloSwitch)];

        if (soloMode)
            return channel.Solo != 0 ? yellowState : unlitState;

        return channel.Cut != 0 ? redState : unlitState;
    }

    if (i == insertSwitch)
    {
        // The insert switch decides first: while it is off, the sum and difference setting doesn't
        // show. When on, red means that setting is on and yellow that it is off.
        if (m.SwINS_On == 0)
            return unlitState;

        return m.Ins_Sum_n_Diff_On != 0 ? redState : yellowState;
    }

    return m.switchAt (i) != 0 ? yellowState : unlitState;
}

//==============================================================================
void Vesk6460Edit::setSizeMode (int mode)
{
    framework.applySizeMode (mode, [this] (bool large) { layout (large); });
}

void Vesk6460Edit::layoutSmall()    { layout (false); }
void Vesk6460Edit::layoutLarge()    { layout (true); }

void Vesk6460Edit::layout (bool large)
{
    framework.parkGlView();

    auto& legend = framework.giantLegend;

    if (large)
        legend.setBounds (396, 555, 360, 60);
    else
        legend.setBounds (264, 370, 240, 40);

    legend.setFont (juce::Font (large ? 48.0f : 36.0f).withTypefaceStyle ("Regular"));

    // Runs at each size change, so the big knob takes the colour of the highlighted pot; with none
    // highlighted it stays as it is.
    configureBigKnob (framework.highlightedPot);
    framework.layoutToolbar (large);

    const auto potSide = large ? 88 : 58;

    for (int k = 0; k < numPots; ++k)
    {
        const auto corner = potCorner (k, large);
        potDisplays[k]->setBounds (corner.x, corner.y, potSide, potSide);
        // Small and large knobs have separate look-and-feels, so a size change must swap them
        // along with the bounds.
        potDisplays[k]->setLookAndFeel (&knobLookAndFeel (k, large));
    }

    // The sides go with the corners: a small pot at x 189, 58 wide, is centred on 218, and the
    // switch at 202, 33 wide, on 218.5. Changing a side alone moves the switches off their pots.
    const auto switchSide = large ? 49 : 33;

    for (int i = 0; i < numSwitchDisplays; ++i)
    {
        const auto corner = switchCorner (i, large);
        switchDisplays[i]->setBounds (corner.x, corner.y, switchSide, switchSide);
        switchDisplays[i]->setLookAndFeel (large ? (juce::LookAndFeel*) &switchLarge : &switchSmall);
    }

    const auto ledSide = large ? 20 : 14;

    for (int i = 0; i < numLeds; ++i)
    {
        const auto corner = (large ? ledsLarge : ledsSmall)[i];
        ledDisplays[i]->setBounds (corner.x, corner.y, ledSide, ledSide);
        ledDisplays[i]->setLookAndFeel (large ? (juce::LookAndFeel*) &ledLarge : &ledSmall);
    }
}

void Vesk6460Edit::resized() {}

void Vesk6460Edit::paint (juce::Graphics& g)
{
    framework.paintPage (g);
}

//==============================================================================
void Vesk6460Edit::openForUnit()
{
    framework.useRoleReader (unitprotocol::type6460, primaryUnit);

    // Everything a previous run left behind is cleared before the refresh at the end. Clearing
    // switchesSent lets the next run queue the stored switches at its first refresh.
    framework.highlightedPot = -1;
    framework.isFirstTick = true;
    switchesSent = false;
    framework.resetReported = false;

    framework.giantLegend.setVisible (false);

    storeUnit = framework.selectedStoreModel<C6460>();

    if (storeUnit != nullptr)
        storeUnit->smoothingOn = false;

    // Refreshes once directly; this method starts no timer.
    handleUpdate6460();
}

void Vesk6460Edit::handleUpdate6460()
{
    framework.glView.setVisible (true);

    storeUnit = framework.selectedStoreModel<C6460>();
    auto* live = framework.selectedLiveModel<C6460>();

    // Leaves isFirstTick set, so the first refresh with both models still decodes without
    // smoothing. Past this point storeUnit is not null, which the refresh methods rely on.
    if (storeUnit == nullptr || live == nullptr)
        return;

    storeUnit->smoothingOn = false;

    // an all-zero receive area (no report yet) would put every pot at the bottom
    if (auto* reader = framework.reader(); reader != nullptr && reader->getReplyCounter() != 0)
    {
        // decoded from a whole copy, never from a report half written
        const auto reply = reader->getReplyData();
        live->smoothingOn = ! framework.isFirstTick;
        live->decodeReply (reply.data());
    }

    if (! framework.isRunning())
    {
        // Has to run before isFirstTick is lowered, because it uses the flag to force a redraw of
        // the pots.
        refreshStopped();
        framework.isFirstTick = false;
        return;
    }

    // Both refreshes are called before their results are joined. Written as one && expression, a
    // switch mismatch would skip the LED refresh.
    const auto switchesMatch = refreshRunningSwitches (*live);
    const auto ledsMatch = refreshLinkedLeds (*live);
    const auto switchesEqual = switchesMatch && ledsMatch;

    if (! switchesSent)
    {
        queueStoredSettings();
        switchesSent = true;
    }

    // Has to come before tickEndOf, which is given the firstMismatch set in here.
    refreshRunningPots (*live);

    auto end = EditorFramework::tickEndOf (*this, *storeUnit, *live, framework.firstMismatch);
    end.switchesEqual = switchesEqual;
    framework.finishTick (potDisplays, end);
}

// Hides each switch that agrees with the store and shows the others in the unit's state. Returns
// true only when all compared switches agree; the loop runs to the end regardless, so that each
// display is up to date.
bool Vesk6460Edit::refreshRunningSwitches (const C6460& live)
{
    // both sides in the unit's present cut or solo mode; the mode itself is display 33
    const auto soloMode = live.SwCutSolo_On != 0;
    bool equal = true;

    for (int i = 0; i < numComparedSwitches; ++i)
    {
        auto* display = switchDisplays[i];
        const auto liveState = switchState (live, i, soloMode);
        const auto storedState = switchState (*storeUnit, i, soloMode);
        // Noted before the next line overwrites the old state. The state is stored even for a
        // hidden display, so it is right when the display appears.
        const auto changed = display->stateIndex != liveState;
        display->stateIndex = liveState;

        if (liveState == storedState)
        {
            if (display->isVisible())
                display->setVisible (false);

            continue;
        }

        if (! display->isVisible())
            display->setVisible (true);

        if (changed)
            display->repaint();

        equal = false;
    }

    return equal;
}

bool Vesk6460Edit::refreshLinkedLeds (const C6460& live)
{
    bool equal = true;

    for (auto led : { ledSum, led2TR, ledIMon, led12 })
    {
        auto* display = ledDisplays[led];
        // Reduced to on or off, so differing non-zero values don't count as a mismatch.
        const auto l = linkedSwitch (live, led) != 0;
        const auto s = linkedSwitch (*storeUnit, led) != 0;

        // the first running refresh shows them all, so it never ends in "UNIT RESET"
        if (l != s || framework.isFirstTick)
        {
            if (! display->isVisible())
                display->setVisible (true);

            if (display->ledOn != l)
            {
                display->ledOn = l;
                display->repaint();
            }

            equal = false;
        }
        else if (display->isVisible())
        {
            display->setVisible (false);
        }
    }

    return equal;
}

void Vesk6460Edit::refreshRunningPots (const C6460& live)
{
    // Collected in a local and handed to the framework after the loop. It ends up as the lowest
    // mismatching pot, or -1 when all are near.
    int firstMismatch = -1;

    for (int k = 0; k < numPots; ++k)
    {
        const auto s = storeUnit->potAt (k);
        const auto l = live.potAt (k);
        auto* display = potDisplays[k];

        if (potIsNear (s, l))
        {
            if (display->isVisible())
                display->setVisible (false);

            continue;
        }

        if (firstMismatch < 0)
            firstMismatch = k;

        // Compares with the value last drawn, not the last one received, so slow movement adds up:
        // with 100 drawn, 101 causes no redraw but 102 does.
        if (display->storedValue != s || std::abs ((int) display->liveValue - (int) l) > 1 || framework.isFirstTick)
        {
            display->highlighted = (k == framework.highlightedPot);
            display->storedValue = s;
            display->liveValue = l;
            display->repaint();
        }

        if (! display->isVisible())
            display->setVisible (true);
    }

    framework.firstMismatch = firstMismatch;
}

void Vesk6460Edit::refreshStopped()
{
    // the stopped screen shows the stored settings only
    const auto soloMode = storeUnit->SwCutSolo_On != 0;

    for (int i = 0; i < numSwitchDisplays; ++i)
    {
        auto* display = switchDisplays[i];

        // Brings back the displays that a recall hid because they matched.
        if (! display->isVisible())
            display->setVisible (true);

        // Displays from here on are shown but keep the stateIndex given to them at creation.
        if (i >= numComparedSwitches)
            continue;

        const auto state = switchState (*storeUnit, i, soloMode);

        if (display->stateIndex != state)
        {
            display->stateIndex = state;
            display->repaint();
        }
    }

    for (auto led : { ledSum, led2TR, led12, ledIMon })
    {
        auto* display = ledDisplays[led];
        display->setVisible (true);
        display->ledOn = linkedSwitch (*storeUnit, led) != 0;
        display->repaint();
    }

    for (int k = 0; k < numPots; ++k)
    {
        auto* display = potDisplays[k];
        display->setVisible (true);

        const auto s = storeUnit->potAt (k);

        // After a recall the stored value is unchanged while the display still holds the unit's
        // position. The first-tick test, set up by openForUnit, is what forces it back to the
        // stored one.
        if (display->storedValue != s || framework.isFirstTick)
        {
            display->highlighted = false;
            display->storedValue = s;
            display->liveValue = s;
            display->repaint();
        }
    }
}

//==============================================================================
void Vesk6460Edit::queueStoredSettings()
{
    auto* reader = framework.reader();

    // Also reached from the start and stop callbacks, where handleUpdate6460 has not checked
    // storeUnit, so both pointers are tested here and nothing is queued without them.
    if (reader == nullptr || storeUnit == nullptr)
        return;

    storeUnit->encodeSwitchPacket (reader->commandBuffer);
    reader->queuePacket (unitprotocol::commandPacketLength, reader->commandBuffer);
}

void Vesk6460Edit::startRecall()
{
    if (owner == nullptr)
        return;

    framework.useRoleReader (unitprotocol::type6460, primaryUnit);

    // Tested before the framework starts the run, so without a unit the page stays stopped.
    if (framework.reader() == nullptr)
    {
        // the unit went away (its reader is gone): nothing to recall through
        framework.warn (TRANS ("The 6460 is not connected: Rescan to find it again"));
        return;
    }

    framework.startRecall ([this]
    {
        // Fetched again before queuing, so that the packet is built from the model selected at the
        // start of the run.
        storeUnit = framework.selectedStoreModel<C6460>();

        if (storeUnit != nullptr)
            storeUnit->smoothingOn = false;

        queueStoredSettings();
    });
}

void Vesk6460Edit::stopRecall()
{
    // The stored switches are queued as part of stopping, and openForUnit comes after. It clears
    // switchesSent and refreshes, so in a run still going it would queue the switches once more
    // and draw the running page.
    framework.stopRecall ([this] { queueStoredSettings(); });
    openForUnit();
}

void Vesk6460Edit::goHome()
{
    framework.goHome (true);    // the role reader stays
}

void Vesk6460Edit::exitApplication()
{
    framework.parkGlView();
    framework.exitApplication();
}

//==============================================================================
void Vesk6460Edit::buttonClicked (juce::Button* button)
{
    // The toolbar is all that reacts here: no listener is added to the switch and LED displays, so
    // they serve for display alone.
    framework.toolbarClicked (button);
}

void Vesk6460Edit::comboBoxChanged (juce::ComboBox* box)
{
    // selectUnit stops the old unit's stream itself
    framework.unitComboChanged (box, false, false);
}

void Vesk6460Edit::timerCallback (int timerId)
{
    framework.timerCallback (timerId);
}
