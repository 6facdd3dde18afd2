/*
 * Compares a live C6420 with its stored counterpart and shows the result as pots, switch caps and
 * LEDs placed over the panel picture. The tables at the top drive it all: the constructor makes
 * one display per row, and layout and the comparisons use the same index. handleUpdate6420 fetches
 * both models, decodes the latest reply, lets compareSwitches handle caps and LEDs, and then has
 * the framework compare the pots. While running, matching controls are hidden and the outcome goes
 * to finishTick; when stopped, the page shows the stored settings. openForUnit must run first for
 * a unit, as it makes the displays visible and sets isFirstTick.
 */
#include "editors/Vesk6420Edit.h"

#include "units/C6420.h"
#include "units/PacketReader.h"
#include "widgets/buttons/ButtonPictures.h"

namespace
{
    // Picks two things for a pot: its look-and-feel in layout and the big knob's picture set in
    // knobKindOf.
    enum class Colour { blue, grey, red };

    struct PotLayout
    {
        const char* name;
        const char* legend;
        Colour colour;
        int smallX, smallY, largeX, largeY;
    };

    // The row number is the pot index, one less than the number in the name: "Pot1IPGain" is index
    // 0. The order does not follow the panel from left to right, as "Pot19HMFQ" at x = 955 stands
    // left of "Pot17HMF" at 985. "THRESHOLD" and "RELEASE" each occur twice, so a legend does not
    // identify a pot. Large coordinates are about 1.5 times the small ones.
    const PotLayout pots[Vesk6420Edit::numPots] =
    {
        { "Pot1IPGain",   "I/P GAIN",     Colour::red,  296, 581,  444, 871 },
        { "Pot2HPF",      "HI PASS",      Colour::blue, 376, 581,  563, 871 },
        { "Pot3LPF",      "LOW PASS",     Colour::blue, 406, 543,  609, 814 },
        { "Pot4GAMKUP",   "GAIN MAKE-UP", Colour::red,  467, 543,  701, 814 },
        { "Pot5THRES1",   "THRESHOLD",    Colour::red,  529, 543,  793, 814 },
        { "Pot6RATIO",    "RATIO",        Colour::blue, 590, 543,  885, 814 },
        { "Pot7REL1",     "RELEASE",      Colour::grey, 652, 543,  977, 814 },
        { "Pot8HYST",     "HYSTERESIS",   Colour::grey, 437, 581,  655, 871 },
        { "Pot9THRES2",   "THRESHOLD",    Colour::red,  498, 581,  746, 871 },
        { "Pot10RANGE",   "RANGE",        Colour::blue, 560, 581,  839, 871 },
        { "Pot11REL2",    "RELEASE",      Colour::grey, 621, 581,  930, 871 },
        { "Pot12LF",      "LF",           Colour::blue, 801, 581, 1202, 871 },
        { "Pot13LFGAIN",  "LF GAIN",      Colour::red,  832, 543, 1248, 814 },
        { "Pot14LMF",     "LMF",          Colour::blue, 862, 581, 1293, 871 },
        { "Pot15LMFGAIN", "LO MID GAIN",  Colour::red,  893, 543, 1339, 814 },
        { "Pot16LMFQ",    "LO MID Q",     Colour::grey, 924, 581, 1385, 871 },
        { "Pot17HMF",     "HMF HZ",       Colour::blue, 985, 581, 1477, 871 },
        { "Pot18HMFGAIN", "HI MID GAIN",  Colour::red, 1016, 543, 1524, 814 },
        { "Pot19HMFQ",    "HI MID Q",     Colour::grey, 955, 543, 1432, 814 },
        { "Pot20HF",      "HF HZ",        Colour::blue,1046, 581, 1571, 871 },
        { "Pot21HFGAIN",  "HF GAIN",      Colour::red, 1077, 543, 1616, 814 },
        { "Pot22OPGAIN",  "O/P GAIN",     Colour::red, 1159, 581, 1738, 871 },
    };

    // LED looks (VeskButton::stateIndex of the LED look-and-feels)
    constexpr int red = 1, blue = 2, green = 3, yellow = 4;

    using Field = juce::uint8 C6420::*;

    // field is a pointer to a C6420 member, so one row can be read from either model, as in
    // live.*field and stored.*field.
    struct LedLayout
    {
        const char* name;
        int look;
        int smallX, smallY, largeX, largeY;
        Field field;        // the switch that lights it; null: never lit
        bool inverted;      // lit while the switch is clear
    };

    // "LedIP2Meter" and "LedOP2Meter" share Input_to_Meter_ON, and the inverted flag makes them
    // opposites. When the switch is 0 the first is lit and the second dark; when it is 1 they
    // change places. Rows with a null field take no part in the comparison.
    const LedLayout leds[Vesk6420Edit::numLeds] =
    {
        { "LedLine",          green,  301, 553,  452, 832, &C6420::IP_Line,           false },
        { "LedMic",           red,    313, 553,  470, 832, &C6420::IP_Mic,            false },
        { "LedDI",            yellow, 325, 553,  488, 832, &C6420::IP_DI,             false },
        { "LedDig",           blue,   337, 553,  506, 832, &C6420::digitalInput,      false },
        { "LedLPFIn",         red,    397, 553,  596, 832, &C6420::LP_Filter_ON,      false },
        { "LedHardKnee",      yellow, 459, 553,  689, 832, &C6420::HardKnee_ON,       false },
        { "LedLink",          yellow, 520, 553,  781, 832, &C6420::Threshold_Link_ON, false },
        { "LedRatioFast",     yellow, 581, 553,  873, 832, &C6420::Fast_Ratio_ON,     false },
        { "LedAutoRelease",   yellow, 642, 553,  965, 832, &C6420::Auto_Release_ON,   false },
        { "LedLFShelf",       yellow, 823, 553, 1234, 832, &C6420::LF_GainShelf_ON,   false },
        { "LedHFShelf",       yellow,1068, 553, 1602, 832, &C6420::HF_GainShelf_ON,   false },
        { "LedHPFIn",         red,    429, 614,  643, 922, &C6420::HP_Filter_ON,      false },
        { "LedExpander",      yellow, 490, 614,  735, 922, &C6420::Expander_ON,       false },
        { "LedKey",           yellow, 551, 614,  827, 922, &C6420::Threshold_Key_ON,  false },
        { "LedRangeFast",     yellow, 612, 614,  919, 922, &C6420::Fast_Range_ON,     false },
        { "LedInvert",        yellow, 673, 614, 1011, 922, &C6420::Inv_Release_ON,    false },
        { "LedGainReduct0",   yellow, 685, 614, 1029, 922, nullptr, false },
        { "LedGainReduct5",   yellow, 696, 614, 1045, 922, nullptr, false },
        { "LedGainReduct10",  yellow, 707, 614, 1061, 922, nullptr, false },
        { "LedGainReduct25",  yellow, 718, 614, 1078, 922, nullptr, false },
        { "LedGainReduct40",  yellow, 729, 614, 1094, 922, nullptr, false },
        { "LedCompression0",  red,    685, 597, 1029, 896, nullptr, false },
        { "LedCompression5",  red,    696, 597, 1045, 896, nullptr, false },
        { "LedCompression10", red,    707, 597, 1061, 896, nullptr, false },
        { "LedCompression25", red,    718, 597, 1078, 896, nullptr, false },
        { "LedCompression40", red,    729, 597, 1094, 896, nullptr, false },
        { "LedLFHiQ",         yellow, 856, 614, 1281, 922, &C6420::LF_HIQ_ON,         false },
        { "LedHFHiQ",         yellow,1100, 614, 1650, 922, &C6420::HF_HIQ_ON,         false },
        { "LedWCLK",          green, 1172, 548, 1758, 824, nullptr, false },
        { "LedAES",           green, 1172, 563, 1758, 847, nullptr, false },
        { "LedDig441",        yellow,1128, 573, 1693, 861, nullptr, false },
        { "LedDig48",         yellow,1139, 573, 1710, 861, nullptr, false },
        { "LedDig96",         yellow,1150, 573, 1725, 861, nullptr, false },
        { "LedDig192",        yellow,1161, 573, 1742, 861, nullptr, false },
        { "LedDigdso",        yellow,1172, 573, 1758, 861, nullptr, false },
        { "LedIP2Meter",      green, 1136, 601, 1706, 905, &C6420::Input_to_Meter_ON, true },
        { "LedOP2Meter",      red,   1147, 601, 1722, 905, &C6420::Input_to_Meter_ON, false },
        { "LedMeterNeg30",    green, 1148, 627, 1722, 944, nullptr, false },
        { "LedMeterNeg10",    green, 1159, 627, 1739, 944, nullptr, false },
        { "LedMeter0",        yellow,1170, 627, 1755, 944, nullptr, false },
        { "LedMeter5",        yellow,1181, 627, 1772, 944, nullptr, false },
        { "LedMeter14",       yellow,1192, 627, 1789, 944, nullptr, false },
        { "LedMeter18",       red,   1203, 627, 1806, 944, nullptr, false },
        { "LedMeter24",       red,   1214, 627, 1823, 944, nullptr, false },
    };

    struct Place { int smallX, smallY, largeX, largeY; };

    // The row number is the index given to switchAt, so the order here must match the model's.
    const Place switchPlaces[Vesk6420Edit::numSwitches] =
    {
        {  266, 545,  399, 818 }, {  266, 596,  399, 894 }, {  352, 545,  528, 818 }, {  352, 596,  528, 894 },
        {  708, 549, 1062, 822 }, {  742, 549, 1113, 822 }, {  742, 592, 1113, 890 }, {  776, 549, 1164, 822 },
        {  776, 592, 1164, 890 }, { 1141, 545, 1711, 818 }
    };

    // Kept apart from switchPlaces because the badge has no switch behind it and is not compared.
    const Place badgePlace { 1186, 545, 1779, 818 };


    // Used for the small displays and for the big knob alike, so both sweep over the same values.
    constexpr int potMinimum = 23, potMaximum = 238;
    constexpr int bigKnobStartAngle = 20, bigKnobEndAngle = 340;

    // switch caps: 3 lit, 0 unlit
    int capState (bool on) noexcept     { return on ? 3 : 0; }
}

//==============================================================================
Vesk6420Edit::Vesk6420Edit()
{
    // The red picture set is just the starting one; configureBigKnob changes it to suit the
    // highlighted pot.
    framework.addGlView (OpenGLComponent::redKnob);
    framework.isFirstTick = true;

    framework.setPanelPicture ("panel_6420");

    createPotDisplays();
    createSwitchDisplays();
    createLedDisplays();

    framework.addSizeButton();
    framework.addUnitCombo();
    framework.addToolbarButtons();

    // The legend and the big knob have nothing to show before a unit is opened, so both start out
    // blank.
    framework.giantLegend.setVisible (false);
    framework.glView.hasValues = false;

    // resized is empty, so this places no display; layout sets the bounds.
    setSize (1184, 400);
}

Vesk6420Edit::~Vesk6420Edit()
{
    // The displays use look-and-feels that belong to this object, and JUCE expects no component to
    // refer to one when it is destroyed, so the links are cut here.
    for (auto* d : potDisplays)     d->setLookAndFeel (nullptr);
    for (auto* d : ledDisplays)     d->setLookAndFeel (nullptr);
    for (auto* d : switchDisplays)  d->setLookAndFeel (nullptr);

    if (badgeDisplay != nullptr)
        badgeDisplay->setLookAndFeel (nullptr);
}

void Vesk6420Edit::createPotDisplays()
{
    framework.addGiantLegend ("BigKnobLegend6420", "6420 Legend");

    for (auto& entry : pots)
    {
        auto* pot = potDisplays.add (new VeskRotary (entry.name));
        // All pots start with the small red look, whatever their colour; layout then gives each
        // one the look its row asks for.
        EditorFramework::setUpPotDisplay (*pot, potMinimum, potMaximum, redKnobSmall);
        addAndMakeVisible (pot);
    }

    // every pot of this unit sweeps the same way on the big knob
    framework.setBigKnobSweep (potMinimum, potMaximum, bigKnobStartAngle, bigKnobEndAngle);
}

void Vesk6420Edit::createSwitchDisplays()
{
    for (int i = 0; i < numSwitches; ++i)
    {
        auto* display = switchDisplays.add (new VeskButton ({}, 0));
        display->setLookAndFeel (&switchSmall);
        addAndMakeVisible (display);
    }

    badgeDisplay = std::make_unique<VeskButton> (juce::String(), 0);
    // A fixed picture: compareSwitches walks switchDisplays, which does not hold the badge, so
    // this index is not overwritten there.
    badgeDisplay->stateIndex = 6;
    badgeDisplay->setLookAndFeel (&switchSmall);
    addAndMakeVisible (*badgeDisplay);
}

void Vesk6420Edit::createLedDisplays()
{
    for (auto& entry : leds)
    {
        auto* led = ledDisplays.add (new VeskButton (entry.name, 0));
        // For an LED stateIndex holds its colour and stays as set here, while on and off are kept
        // in ledOn. A switch cap has no such split: its stateIndex itself says lit or unlit.
        led->stateIndex = entry.look;
        led->setLookAndFeel (&ledSmall);
        addAndMakeVisible (led);
    }
}

//==============================================================================
juce::String Vesk6420Edit::potLegendText (int pot)
{
    if (pot == -1)
        return EditorFramework::unitResetText;

    if (juce::isPositiveAndBelow (pot, numPots))
        return pots[pot].legend;

    return "????";
}

// An index that is no pot, -1 included, gets the grey knob, the same as a pot whose colour is
// grey.
int Vesk6420Edit::knobKindOf (int pot) noexcept
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return OpenGLComponent::greyKnob;

    switch (pots[pot].colour)
    {
        case Colour::blue: return OpenGLComponent::blueKnob;
        case Colour::red:  return OpenGLComponent::redKnob;
        default:           return OpenGLComponent::greyKnob;
    }
}

// Changes the picture set alone. The value range and angles are the same for all pots and were set
// once in createPotDisplays.
void Vesk6420Edit::configureBigKnob (int pot)
{
    framework.glView.knobKind = knobKindOf (pot);
}

//==============================================================================
void Vesk6420Edit::setSizeMode (int mode)
{
    framework.applySizeMode (mode, [this] (bool large) { layout (large); });
}

void Vesk6420Edit::layoutSmall()    { layout (false); }
void Vesk6420Edit::layoutLarge()    { layout (true); }

// Places everything at fixed window coordinates from the tables and does not read the component's
// size, so the large flag must agree with the window. Each control gets its bounds and its
// look-and-feel together, since the looks come in a small and a large version.
void Vesk6420Edit::layout (bool large)
{
    framework.layoutToolbar (large);

    const auto legendHeight = large ? 163 : 109;
    auto& legend = framework.giantLegend;

    // The legend's top works out at 894 - 163 = 731 in the large window and 596 - 109 = 487 in the
    // small one.
    if (large)
        legend.setBounds (895, 894 - legendHeight, 360, 60);
    else
        legend.setBounds (592, 596 - legendHeight, 240, 40);

    legend.setFont (juce::Font (large ? 48.0f : 36.0f).withTypefaceStyle ("Regular"));

    const int potSize = large ? 88 : 58;
    const int switchSize = large ? 50 : 33;
    const int ledSize = large ? 20 : 14;

    for (int k = 0; k < numPots; ++k)
    {
        auto& entry = pots[k];
        juce::LookAndFeel* lnf = nullptr;

        switch (entry.colour)
        {
            // One arm is cast to the base pointer because the large and small looks are different
            // classes and the conditional needs one common type. The three cases cover every
            // Colour, so lnf is not null afterwards.
            case Colour::blue: lnf = large ? (juce::LookAndFeel*) &blueKnobLarge : &blueKnobSmall; break;
            case Colour::grey: lnf = large ? (juce::LookAndFeel*) &greyKnobLarge : &greyKnobSmall; break;
            case Colour::red:  lnf = large ? (juce::LookAndFeel*) &redKnobLarge  : &redKnobSmall;  break;
        }

        potDisplays[k]->setLookAndFeel (lnf);
        potDisplays[k]->setBounds (large ? entry.largeX : entry.smallX, large ? entry.largeY : entry.smallY,
                                   potSize, potSize);
    }

    // Shared by the switches and the badge, so that both change look and size in the same way.
    auto placeSwitch = [&] (VeskButton& b, const Place& p)
    {
        b.setLookAndFeel (large ? (juce::LookAndFeel*) &switchLarge : &switchSmall);
        b.setBounds (large ? p.largeX : p.smallX, large ? p.largeY : p.smallY, switchSize, switchSize);
    };

    for (int i = 0; i < numSwitches; ++i)
        placeSwitch (*switchDisplays[i], switchPlaces[i]);

    placeSwitch (*badgeDisplay, badgePlace);

    for (int i = 0; i < numLeds; ++i)
    {
        auto& entry = leds[i];
        ledDisplays[i]->setLookAndFeel (large ? (juce::LookAndFeel*) &ledLarge : &ledSmall);
        ledDisplays[i]->setBounds (large ? entry.largeX : entry.smallX, large ? entry.largeY : entry.smallY,
                                   ledSize, ledSize);
    }

    // Sets the knob's picture set again for the pot that is highlighted at this moment.
    configureBigKnob (framework.highlightedPot);
}

// Empty because positions depend on the size mode, which reaches layout through setSizeMode.
void Vesk6420Edit::resized() {}

void Vesk6420Edit::paint (juce::Graphics& g)
{
    framework.paintPage (g);
}

//==============================================================================
void Vesk6420Edit::openForUnit()
{
    framework.giantLegend.setVisible (false);

    // handleUpdate6420 looks this model up again; it is needed here so that its smoothing can be
    // switched off first.
    storeUnit = framework.selectedStoreModel<C6420>();

    if (storeUnit != nullptr)
        storeUnit->smoothingOn = false;

    // Drops the pot highlighted for the unit shown before, so that its index is not carried over.
    framework.highlightedPot = -1;
    framework.resetReported = false;
    framework.isFirstTick = true;

    // A running comparison hides whatever matches, so all displays are brought back before the
    // stored settings are shown.
    for (auto* d : ledDisplays)     d->setVisible (true);
    for (auto* d : potDisplays)     d->setVisible (true);
    for (auto* d : switchDisplays)  d->setVisible (true);

    handleUpdate6420();
}

// Without a stored unit the packet is left exactly as the caller passed it.
void Vesk6420Edit::encodeStoredSettings (juce::uint8* packet) const
{
    // The packet has no code for the digital input: a stored digital input
    // goes out as the line input's 0, so the unit keeps showing a difference
    // until the input is chosen on its front panel.
    if (storeUnit != nullptr)
        storeUnit->encodeSwitchPacket (packet);
}

void Vesk6420Edit::sendStoredSettings()
{
    auto* reader = framework.reader();

    if (reader == nullptr || storeUnit == nullptr)
        return;

    // Zeroed first, so bytes that the encoder does not write hold 0 and not whatever was on the
    // stack.
    juce::uint8 packet[C6420::encodedPacketBytes] = {};
    encodeStoredSettings (packet);
    reader->queuePacket (unitprotocol::settingsPacketLength, packet);
}

void Vesk6420Edit::startRecall()
{
    framework.startRecall ([this]
    {
        // Looked up again when the framework runs the callback, so that the settings sent come
        // from the store selected at that time.
        storeUnit = framework.selectedStoreModel<C6420>();
        sendStoredSettings();
    });
}

void Vesk6420Edit::stopRecall()
{
    // The stored settings are handed over for sending here as well as at the start. openForUnit
    // comes after the framework's stop, because its refresh chooses the view by isRunning.
    framework.stopRecall ([this] { sendStoredSettings(); });
    openForUnit();
}

void Vesk6420Edit::goHome()              { framework.goHome (false); }
void Vesk6420Edit::exitApplication()     { framework.exitApplication(); }

//==============================================================================
void Vesk6420Edit::handleUpdate6420()
{
    auto& fw = framework;
    auto& gl = fw.glView;

    gl.setVisible (true);

    // Both models are looked up at each refresh, so the pointers follow the current selection and
    // are not kept from an earlier one.
    liveUnit = fw.selectedLiveModel<C6420>();
    storeUnit = fw.selectedStoreModel<C6420>();

    // Leaves before isFirstTick is cleared, so the first refresh that finds both models still
    // draws everything.
    if (liveUnit == nullptr || storeUnit == nullptr)
        return;

    // Must be set before decodeReply. The first refresh decodes with smoothing off, so that it
    // does not blend with values from before the page was opened.
    liveUnit->smoothingOn = ! fw.isFirstTick;

    // an all-zero receive area (no report yet) would put every pot at the bottom
    if (auto* reader = fw.reader(); reader != nullptr && reader->getReplyCounter() != 0)
    {
        const auto reply = reader->getReplyData();
        liveUnit->decodeReply (reply.data());    // out-of-window pots come back clamped: compared all the same
    }

    // Runs ahead of the split because compareSwitches draws both the running and the stopped view,
    // and before isFirstTick is cleared because it reads that flag. The result is used on the
    // running path alone.
    const bool switchesEqual = compareSwitches (*liveUnit);

    // The stored model is passed as both sides of the comparison, so no pot can differ and the
    // knob and its marker stand at the same place.
    if (! fw.isRunning())
    {
        // the stopped page shows the stored settings only
        fw.comparePots (potDisplays, *storeUnit, *storeUnit, false,
                        [&fw] (const VeskRotary& d, int s, int, bool)
                        {
                            // The live argument is ignored, as it equals the stored one here; a
                            // pot is redrawn when its stored value changes or on the first
                            // refresh.
                            return d.storedValue != s || fw.isFirstTick;
                        });

        fw.isFirstTick = false;
        return;
    }

    // a matching pot is hidden as it is; a live value one step from the one shown is not redrawn
    const int firstMismatch = fw.comparePots (potDisplays, *storeUnit, *liveUnit, true,
                                              [&fw] (const VeskRotary& d, int s, int l, bool shown)
                                              {
                                                  // With 100 on the display, a live value of 101 is
                                                  // not redrawn but 102 is. A changed stored value or
                                                  // the first refresh redraws a shown pot regardless,
                                                  // and a hidden pot is not redrawn at all.
                                                  return shown && (d.storedValue != s || std::abs (d.liveValue - l) > 1
                                                                    || fw.isFirstTick);
                                              });

    auto end = EditorFramework::tickEndOf (*this, *storeUnit, *liveUnit, firstMismatch);
    // firstMismatch covers the pots alone, so the switch result is passed along with it; otherwise
    // a unit with matching pots and a differing switch would look the same as one that matches
    // throughout.
    end.switchesEqual = switchesEqual;
    fw.finishTick (potDisplays, end);
}

// Updates the LEDs and caps and tells whether live and stored switches agree. When stopped it
// shows the stored state of everything and returns true without comparing; when running it hides
// what matches and shows what differs in its live state.
bool Vesk6420Edit::compareSwitches (const C6420& live)
{
    const auto& fw = framework;
    const bool firstTick = fw.isFirstTick;

    if (storeUnit == nullptr)
        return true;

    const auto& stored = *storeUnit;

    // Repaints on a change or when forced, so that a steady LED costs nothing at each refresh.
    auto showLed = [] (VeskButton& led, bool on, bool forceRepaint)
    {
        if (led.ledOn != on || forceRepaint)
        {
            led.ledOn = on;
            led.repaint();
        }
    };

    // The same rule for a cap, with stateIndex in place of ledOn.
    auto showSwitch = [] (VeskButton& display, bool on, bool forceRepaint)
    {
        const auto state = capState (on);

        if (display.stateIndex != state || forceRepaint)
        {
            display.stateIndex = state;
            display.repaint();
        }
    };

    if (! fw.isRunning())
    {
        for (int i = 0; i < numLeds; ++i)
        {
            auto& led = *ledDisplays[i];

            // The second != flips the result for an inverted row: a stored 1 gives true != true,
            // so the LED is dark, and a stored 0 lights it. An LED without a field keeps its state
            // and is repainted once.
            if (auto field = leds[i].field)
                showLed (led, (stored.*field != 0) != leds[i].inverted, firstTick);
            else if (firstTick)
                led.repaint();

            // Undoes the hiding done while a recall was running.
            led.setVisible (true);
        }

        for (int i = 0; i < numSwitches; ++i)
        {
            showSwitch (*switchDisplays[i], storeUnit->switchAt (i), firstTick);
            switchDisplays[i]->setVisible (true);
        }

        return true;
    }

    bool allEqual = true;

    for (int i = 0; i < numLeds; ++i)
    {
        auto field = leds[i].field;

        // Such an LED has nothing to compare, so it neither hides nor affects the result.
        if (field == nullptr)
            continue;    // shown and unlit throughout

        auto& led = *ledDisplays[i];

        // Compares set with set, not byte with byte: 1 against 128 counts as equal because both
        // are non-zero.
        if ((live.*field != 0) == (stored.*field != 0))
        {
            led.setVisible (false);
            continue;
        }

        // Shows the live state, so the page tells how the unit stands now, not how it should
        // stand. No repaint is forced, because JUCE repaints a component when setVisible brings it
        // back.
        showLed (led, (live.*field != 0) != leds[i].inverted, false);
        led.setVisible (true);
        allEqual = false;
    }

    for (int i = 0; i < numSwitches; ++i)
    {
        auto& display = *switchDisplays[i];
        // switchAt takes the index into switchDisplays, so models and displays must keep the same
        // switch order.
        const bool l = live.switchAt (i);

        if (l == stored.switchAt (i))
        {
            display.setVisible (false);
            continue;
        }

        showSwitch (display, l, false);
        display.setVisible (true);
        // One difference is enough, but the loops go on so that every display is brought up to
        // date in the same refresh.
        allEqual = false;
    }

    return allEqual;
}

//==============================================================================
void Vesk6420Edit::comboBoxChanged (juce::ComboBox* box)
{
    framework.unitComboChanged (box);
}

void Vesk6420Edit::buttonClicked (juce::Button* button)
{
    framework.toolbarClicked (button);
}

void Vesk6420Edit::timerCallback (int timerId)
{
    framework.timerCallback (timerId);
}
