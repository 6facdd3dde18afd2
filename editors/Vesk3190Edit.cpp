/*
 * Shows how a unit's pots stand against a stored setting, and sends the stored switches when a
 * recall starts. openForUnit looks up both models and runs handleUpdate3190, which decodes the
 * latest reply into liveUnit and then takes one of two paths: while running it hides matching pots
 * and passes the first mismatch to the framework, and when stopped it shows the stored positions.
 * The tables at the top share one index per pot or switch with potAt, switchAt and the display
 * arrays. framework.isFirstTick ties the calls together: openForUnit sets it, and a completed
 * refresh clears it.
 */
#include "editors/Vesk3190Edit.h"

#include "units/C3190.h"
#include "units/PacketReader.h"
#include "widgets/buttons/ButtonPictures.h"

namespace
{
    struct PotInfo
    {
        const char* componentName;
        int rangeLow, rangeHigh;
        const char* legend;
    };

    // The row number is the pot index used by potAt, bigKnobs, the place tables and
    // knobLookAndFeel, so a row can't be moved here alone.
    constexpr PotInfo pots[Vesk3190Edit::numPots] =
    {
        { "LimiterLevel",      22, 236, "LIMIT LEVEL dBu" },
        { "LimitRecovery",      0, 255, "LIMIT RECOVERY" },
        { "FastAttackTime",     0, 255, "ATTACK TIME" },
        { "CompressRatio",     22, 236, "COMPRESS RATIO" },
        { "CompressThreshold", 22, 236, "COMPRESS THRESHOLD" },
        { "GainMakeup",        22, 236, "GAIN MAKEUP" },
        { "CompressRecovery",  22, 236, "COMPRESS RECOVERY" },
        { "Meter",              0, 255, "POT METER" }
    };

    // Row of "FastAttackTime" in pots; potMatches gives this index its tolerance, so the two have
    // to stay in step.
    constexpr int fastAttackPot = 2;

    /** The large knob of each pot: picture set, value range and the angles
        of its ends, as on the front-panel legend. */
    struct BigKnob
    {
        int knobKind, minValue, maxValue, startAngle, endAngle;
    };

    // These ranges belong to the large knob and differ from the ones in pots: the limiter level
    // runs from 22 to 236 on its small display but from 0 to 16 here.
    constexpr BigKnob bigKnobs[Vesk3190Edit::numPots] =
    {
        { OpenGLComponent::switchKnob,   0,  16,  50, 310 },
        { OpenGLComponent::switchKnob,   0,   3, 135, 225 },
        { OpenGLComponent::greyKnob,    23, 238,  20, 340 },
        { OpenGLComponent::switchKnob,   0,   4, 105, 255 },
        { OpenGLComponent::switchKnob,   0,  15,  50, 295 },
        { OpenGLComponent::switchKnob,   0,  10,  20, 340 },
        { OpenGLComponent::switchKnob,   0,   3, 135, 225 },
        { OpenGLComponent::greyKnob,     0,   2, 143, 217 }
    };

    /** A display's place: x, the offset from the legend's top edge, and the
        side, in the small and in the large window. */
    struct Place
    {
        // With the 666 px window the legend starts at 666 - 109 = 557, so a dy of -3 puts a
        // display at y = 554.
        int x, dy, side;
    };

    constexpr Place potPlacesSmall[Vesk3190Edit::numPots] =
    {
        { 242, -3, 74 }, { 340, -3, 74 }, { 446, 19, 58 }, { 540, -3, 74 },
        { 638, -3, 74 }, { 736, -3, 74 }, { 834, -3, 74 }, { 1004, 4, 58 }
    };

    constexpr Place potPlacesLarge[Vesk3190Edit::numPots] =
    {
        { 362, -6, 112 }, { 510, -6, 112 }, { 669, 28, 88 }, { 810, -6, 112 },
        { 958, -6, 112 }, { 1104, -6, 112 }, { 1252, -6, 112 }, { 1506, 6, 88 }
    };

    constexpr Place switchPlacesSmall[Vesk3190Edit::numSwitches] =
    {
        { 435, -12, 33 }, { 482, -12, 33 }, { 915, -12, 33 }, { 966, 17, 33 }, { 966, 46, 33 }
    };

    constexpr Place switchPlacesLarge[Vesk3190Edit::numSwitches] =
    {
        { 651, -18, 50 }, { 722, -18, 50 }, { 1375, -18, 50 }, { 1449, 25, 50 }, { 1449, 69, 50 }
    };

    constexpr int legendHeightSmall = 109, legendHeightLarge = 163;

    // Values for VeskButton::stateIndex. refreshSwitchDisplays reads anything other than
    // switchUnlit as lit.
    constexpr int switchLit = 3, switchUnlit = 0, badgeState = 6;
}

//==============================================================================
Vesk3190Edit::Vesk3190Edit()
{
    framework.addGlView (OpenGLComponent::switchKnob);

    framework.setPanelPicture ("panel_3190");

    for (int i = 0; i < numSwitches; ++i)
    {
        auto* display = switchDisplays.add (new VeskButton ({}, 0));
        display->setLookAndFeel (&switchLookAndFeel);
        addAndMakeVisible (display);
    }

    badgeDisplay.stateIndex = badgeState;
    badgeDisplay.setLookAndFeel (&switchLookAndFeel);
    addAndMakeVisible (badgeDisplay);

    framework.addGiantLegend ("giantLegend", EditorFramework::unitResetText);

    for (int i = 0; i < numPots; ++i)
    {
        // Displays are added in table order, which makes the array index the pot index. They start
        // with the small look, and layout swaps it for the one that suits the window size.
        auto* display = potDisplays.add (new VeskKnob (pots[i].componentName));
        EditorFramework::setUpPotDisplay (*display, pots[i].rangeLow, pots[i].rangeHigh, knobLookAndFeel (i, false));
        addAndMakeVisible (display);
    }

    framework.addSizeButton();
    framework.addUnitCombo();
    framework.addToolbarButtons();

    // resized is empty, so this call places no display; the bounds come from layout.
    setSize (1184, 400);
}

Vesk3190Edit::~Vesk3190Edit()
{
    stopTimer (EditorFramework::autoStopTimerId);

    // The look-and-feels are members of this object, and JUCE expects no component to refer to one
    // that is being destroyed, so the displays let go of them first.
    for (auto* display : potDisplays)
        display->setLookAndFeel (nullptr);

    for (auto* display : switchDisplays)
        display->setLookAndFeel (nullptr);

    badgeDisplay.setLookAndFeel (nullptr);
}

// The large and small looks are different classes, so one arm is cast to the common base to give
// the conditional a single type. The default case serves pot 7.
juce::LookAndFeel& Vesk3190Edit::knobLookAndFeel (int pot, bool large)
{
    switch (pot)
    {
        case 0:  return large ? (juce::LookAndFeel&) limitLevelLarge        : limitLevelSmall;
        case 1:  return large ? (juce::LookAndFeel&) limitRecoveryLarge     : limitRecoverySmall;
        case 2:  return large ? (juce::LookAndFeel&) fastAttackLarge        : fastAttackSmall;
        case 3:  return large ? (juce::LookAndFeel&) compressRatioLarge     : compressRatioSmall;
        case 4:  return large ? (juce::LookAndFeel&) compressThresholdLarge : compressThresholdSmall;
        case 5:  return large ? (juce::LookAndFeel&) gainMakeupLarge        : gainMakeupSmall;
        case 6:  return large ? (juce::LookAndFeel&) compressRecoveryLarge  : compressRecoverySmall;
        default: return large ? (juce::LookAndFeel&) potMeterLarge          : potMeterSmall;
    }
}

//==============================================================================
juce::String Vesk3190Edit::potLegendText (int pot)
{
    if (pot == -1)
        return EditorFramework::unitResetText;

    return juce::isPositiveAndBelow (pot, numPots) ? pots[pot].legend : "????";
}

bool Vesk3190Edit::potMatches (int pot, juce::uint8 live, juce::uint8 stored) noexcept
{
    // The attack-time pot accepts a difference of one either way: 100 against 101 matches, 100
    // against 102 does not. The subtraction is done in int, so 0 and 255 are 255 apart and do not
    // wrap round to neighbours.
    if (pot == fastAttackPot)
        return std::abs ((int) live - (int) stored) < 2;

    return live == stored;
}

juce::uint8 Vesk3190Edit::switchByteOf (const C3190& model) noexcept
{
    // a stored byte counts as set whenever it is not 0
    const auto bit = [] (juce::uint8 field, int shift) { return field != 0 ? (1 << shift) : 0; };

    // With only Limitor_In and Compressor_In set the result is 0x70 + 0x02 + 0x04 = 0x76;
    // Meter_In_In on top makes it 0xF6.
    return (juce::uint8) (0x70
                          | bit (model.Lim_Fast_Attack_In, 0)
                          | bit (model.Limitor_In, 1)
                          | bit (model.Compressor_In, 2)
                          | bit (model.Meter_Link_In, 3)
                          | bit (model.Meter_In_In, 7));
}

bool Vesk3190Edit::storedSwitch (int index) const noexcept
{
    return storeUnit != nullptr && storeUnit->switchAt (index);
}

void Vesk3190Edit::configureBigKnob (int pot)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return;

    const auto& knob = bigKnobs[pot];
    framework.glView.knobKind = knob.knobKind;
    framework.setBigKnobSweep (knob.minValue, knob.maxValue, knob.startAngle, knob.endAngle);
}

//==============================================================================
void Vesk3190Edit::setSizeMode (int mode)
{
    framework.applySizeMode (mode, [this] (bool large) { layout (large); });
}

void Vesk3190Edit::layoutSmall()    { layout (false); }
void Vesk3190Edit::layoutLarge()    { layout (true); }

// Measures the pots and switches up from the bottom edge through getHeight, so the component must
// already have its new size when this runs. The giant legend and the badge use fixed coordinates
// instead: the small badge's 545 equals 666 - 109 - 12, the same height as the first switches.
void Vesk3190Edit::layout (bool large)
{
    framework.parkGlView();

    const auto legendHeight = large ? legendHeightLarge : legendHeightSmall;
    const auto legendTop = getHeight() - legendHeight;

    auto& legend = framework.giantLegend;

    if (large)
        legend.setBounds (870, 894 - legendHeight, 420, 60);
    else
        legend.setBounds (577, 596 - legendHeight, 280, 40);

    // withHeight keeps the typeface and style the legend already has and changes the size alone.
    legend.setFont (legend.getFont().withHeight (large ? 48.0f : 36.0f));

    configureBigKnob (framework.highlightedPot);
    framework.layoutToolbar (large);

    for (int i = 0; i < numPots; ++i)
    {
        // Both tables have the same array type, so the conditional picks one of them by reference
        // and nothing is copied.
        const auto& p = (large ? potPlacesLarge : potPlacesSmall)[i];
        auto* display = potDisplays[i];
        display->setBounds (p.x, legendTop + p.dy, p.side, p.side);
        display->setLookAndFeel (&knobLookAndFeel (i, large));
    }

    // The switch caps keep switchLookAndFeel in both sizes; their bounds alone grow from 33 to 50
    // px.
    for (int i = 0; i < numSwitches; ++i)
    {
        const auto& p = (large ? switchPlacesLarge : switchPlacesSmall)[i];
        switchDisplays[i]->setBounds (p.x, legendTop + p.dy, p.side, p.side);
    }

    if (large)
        badgeDisplay.setBounds (1449, 818, 50, 50);
    else
        badgeDisplay.setBounds (966, 545, 33, 33);
}

// Empty because positions follow the size mode, not the component's bounds; setSizeMode hands
// layout to the framework for that.
void Vesk3190Edit::resized() {}

void Vesk3190Edit::paint (juce::Graphics& g)
{
    framework.paintPage (g);
}

//==============================================================================
void Vesk3190Edit::openForUnit()
{
    framework.giantLegend.setVisible (false);
    // Has to be set before the refresh at the end: it keeps smoothing off for the first decode and
    // forces the switches, and the pots of a stopped page, to be repainted.
    framework.isFirstTick = true;
    framework.resetReported = false;

    // handleUpdate3190 does not look the stored model up again, so a new selection reaches
    // storeUnit through here or through the callback in startRecall.
    storeUnit = framework.selectedStoreModel<C3190>();

    if (storeUnit != nullptr)
        storeUnit->smoothingOn = false;

    liveUnit = framework.selectedLiveModel<C3190>();

    for (int i = 0; i < numPots; ++i)
    {
        auto* display = potDisplays[i];
        display->highlighted = false;
        display->setVisible (true);

        // A missing model leaves the display's previous value in place. That does no harm to the
        // page, since the refresh below hides the displays when either model is null.
        if (liveUnit != nullptr)
            display->liveValue = liveUnit->potAt (i);

        if (storeUnit != nullptr)
            display->storedValue = storeUnit->potAt (i);

        display->repaint();
    }

    handleUpdate3190();
}

void Vesk3190Edit::handleUpdate3190()
{
    framework.glView.setVisible (true);

    // Looked up at each refresh, so the pointer follows the current selection.
    liveUnit = framework.selectedLiveModel<C3190>();

    // Returning here leaves isFirstTick set, so the first refresh that finds both models still
    // counts as the first.
    if (liveUnit == nullptr || storeUnit == nullptr)
    {
        showNoUnit();
        return;
    }

    // an all-zero receive area (no report yet) would put every pot at the bottom
    if (auto* reader = framework.reader(); reader != nullptr && reader->getReplyCounter() != 0)
    {
        // decoded from a whole copy, never from a report half written
        const auto reply = reader->getReplyData();
        // Must come before decodeReply. The first refresh after opening decodes with smoothing
        // off, later ones with it on.
        liveUnit->smoothingOn = ! framework.isFirstTick;
        liveUnit->decodeReply (reply.data());
    }

    // The caps show the stored setting whether or not a recall is running, so this comes before
    // the split.
    refreshSwitchDisplays();

    if (framework.isRunning())
        refreshRunningPots();
    else
        refreshStoppedPots();

    // Cleared last, because the refresh methods above read it.
    framework.isFirstTick = false;
}

void Vesk3190Edit::refreshSwitchDisplays()
{
    for (int i = 0; i < numSwitches; ++i)
    {
        auto* display = switchDisplays[i];
        display->setVisible (true);

        const auto stored = storedSwitch (i);

        // Compares lit with lit, not index with index: stored true against stateIndex 0 differs
        // and becomes 3. An unchanged cap is not repainted, which matters at one refresh every 20
        // ms.
        if (stored != (display->stateIndex != switchUnlit) || framework.isFirstTick)
        {
            display->stateIndex = stored ? switchLit : switchUnlit;
            display->repaint();
        }
    }
}

void Vesk3190Edit::refreshRunningPots()
{
    int firstMismatch = -1;

    for (int i = 0; i < numPots; ++i)
    {
        const auto live = liveUnit->potAt (i);
        const auto stored = storeUnit->potAt (i);
        const auto matched = potMatches (i, live, stored);
        auto* display = potDisplays[i];

        // The last test catches a wrong visibility: a matching pot must be hidden and a differing
        // one shown, so isVisible() equal to matched means the display has to flip.
        if (display->liveValue != live || display->storedValue != stored || display->isVisible() == matched)
        {
            display->liveValue = live;
            display->storedValue = stored;
            display->highlighted = (i == framework.highlightedPot);
            display->setVisible (! matched);
            display->repaint();
        }

        // Keeps the lowest index: if pots 3 and 5 differ, 3 is reported. It stays -1 when all pots
        // match.
        if (! matched && firstMismatch < 0)
            firstMismatch = i;
    }

    // no switch is compared; every change of the live value shows on the large knob
    auto end = EditorFramework::tickEndOf (*this, *storeUnit, *liveUnit, firstMismatch);
    end.legendBeforeKnob = false;
    end.bigKnobStep = 0;
    framework.finishTick (potDisplays, end);
}

void Vesk3190Edit::refreshStoppedPots()
{
    for (int i = 0; i < numPots; ++i)
    {
        const auto stored = storeUnit->potAt (i);
        auto* display = potDisplays[i];

        // Skips a display that already shows the stored position, unless this is the first
        // refresh, when it is redrawn in any case.
        if (display->liveValue == stored && display->storedValue == stored
             && display->isVisible() && ! framework.isFirstTick)
            continue;

        // stopped: knob and marker both at the stored position
        display->liveValue = stored;
        display->storedValue = stored;
        display->highlighted = false;
        display->setVisible (true);
        display->repaint();
    }
}

void Vesk3190Edit::showNoUnit()
{
    // no unit or no stored counterpart: nothing to compare, so nothing to show
    for (auto* display : potDisplays)
        display->setVisible (false);

    for (auto* display : switchDisplays)
        display->setVisible (false);

    // handleUpdate3190 has just made glView visible, so its values are switched off here rather
    // than the view itself.
    framework.glView.hasValues = false;
    framework.giantLegend.setVisible (false);
}

//==============================================================================
void Vesk3190Edit::sendStoredSwitches()
{
    auto* reader = framework.reader();

    if (reader == nullptr || storeUnit == nullptr)
        return;

    // The packet is built in the reader's own commandBuffer, so startCommand, the clearing loop
    // and the switch byte must run in this order before it is queued. Clearing bytes 3 to 13 keeps
    // values of an earlier command from going out with this one.
    auto* packet = reader->commandBuffer;
    reader->startCommand (UnitCommand::setSwitches);

    for (int i = 3; i <= 13; ++i)
        packet[i] = 0;

    packet[7] = switchByteOf (*storeUnit);
    reader->queuePacket (unitprotocol::settingsPacketLength, packet);
}

void Vesk3190Edit::startRecall()
{
    // a unit of another type, or one without a stored counterpart, has nothing to recall
    if (framework.selectedLiveModel<C3190>() == nullptr || framework.selectedStoreModel<C3190>() == nullptr)
        return;

    framework.startRecall ([this]
    {
        // Looked up again inside the callback, so that the switches sent are those of the store
        // selected when the framework runs it.
        storeUnit = framework.selectedStoreModel<C3190>();
        sendStoredSwitches();
    });
}

void Vesk3190Edit::stopRecall()
{
    // The framework has to stop first: openForUnit runs a refresh that asks isRunning which of the
    // two pot views to draw.
    framework.stopRecall();
    openForUnit();
}

void Vesk3190Edit::goHome()              { framework.goHome (false); }
void Vesk3190Edit::exitApplication()     { framework.exitApplication(); }

//==============================================================================
void Vesk3190Edit::buttonClicked (juce::Button* button)
{
    framework.toolbarClicked (button);
}

void Vesk3190Edit::comboBoxChanged (juce::ComboBox* box)
{
    framework.unitComboChanged (box);
}

void Vesk3190Edit::timerCallback (int timerId)
{
    framework.timerCallback (timerId);
}
