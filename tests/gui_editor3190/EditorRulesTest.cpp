// The 3190 editor's fixed rules and layouts, on an editor of its own (no
// main component): the settings byte, the match rule, the large knob per pot
// and the display places at both window sizes.

#include "editors/Vesk3190Edit.h"
#include "app/VeskRecall.h"
#include "units/C3190.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

using namespace editortest;

// Besides 0x70, which is set in each case, bits 0 to 2 take the first three fields in order, bit 3
// takes Meter_Link_In and bit 7 takes Meter_In_In. So compressor and meter in give 0x70 + 0x04 +
// 0x80 = 0xF4.
TEST (Editor3190Rules, SwitchByteSwapsTheMeterBitsAndKeepsBitsFourToSix)
{
    struct Case
    {
        const char* what;
        // Whole numbers rather than bools, so that a case can hold a stored value other than 0 or
        // 1.
        std::array<int, 5> fields;   // Lim_Fast_Attack_In, Limitor_In, Compressor_In, Meter_In_In, Meter_Link_In
        int expected;
    };

    const Case cases[] =
    {
        { "all clear",                        { 0, 0, 0, 0, 0 }, 0x70 },
        { "all set",                          { 1, 1, 1, 1, 1 }, 0xFF },
        { "compressor and meter in",          { 0, 0, 1, 1, 0 }, 0xF4 },
        { "meter link goes to bit 3",         { 0, 0, 0, 0, 1 }, 0x78 },
        { "meter in goes to bit 7",           { 0, 0, 0, 1, 0 }, 0xF0 },
        { "limiter switches in bits 0 and 1", { 1, 1, 0, 0, 0 }, 0x73 },
        { "a stored 2 counts as set",         { 2, 0, 0, 0, 4 }, 0x79 },
    };

    for (auto& c : cases)
    {
        C3190 m;
        // The casts keep a 2 or a 4 as it is. The byte has to ask whether a field is non-zero, not
        // shift its value into place: fields 2 and 4 at the two ends still give 0x70 + 0x01 + 0x08
        // = 0x79.
        m.Lim_Fast_Attack_In = (juce::uint8) c.fields[0];
        m.Limitor_In = (juce::uint8) c.fields[1];
        m.Compressor_In = (juce::uint8) c.fields[2];
        m.Meter_In_In = (juce::uint8) c.fields[3];
        m.Meter_Link_In = (juce::uint8) c.fields[4];

        EXPECT_EQ (Vesk3190Edit::switchByteOf (m), c.expected) << c.what;
    }
}

// Pot 2 has no steps, so its raw reading may miss the stored value by one either way: 120 matches
// 121 but not 122. The other pots hold step numbers, where a difference of one is a different
// setting.
TEST (Editor3190Rules, OnlyTheAttackTimeMayBeOneOff)
{
    struct Case { int pot, live, stored; bool matches; };

    // The pair 0 and 255 guards the ends of the range. Taken in eight bits, their difference would
    // wrap round to 1 and pass as one off.
    const Case cases[] =
    {
        { 2, 120, 121, true },  { 2, 121, 120, true },  { 2, 120, 122, false }, { 2, 0, 255, false },
        { 2, 255, 254, true },  { 0, 3, 4, false },     { 0, 16, 16, true },    { 7, 1, 2, false },
        { 4, 15, 15, true },    { 6, 0, 1, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (Vesk3190Edit::potMatches (c.pot, (juce::uint8) c.live, (juce::uint8) c.stored), c.matches)
            << "pot " << c.pot << " live " << c.live << " stored " << c.stored;
}

// For a stepped pot the value range is its step numbers, so 0 to 16 stands for the 17 steps of pot
// 0. The attack time has its own range of raw values, 23 to 238.
TEST (Editor3190Rules, LargeKnobAndLegendOfEachPot)
{
    struct Case { int pot; int kind, minValue, maxValue, startAngle, endAngle; const char* legend; };

    const Case cases[] =
    {
        { 0, OpenGLComponent::switchKnob, 0, 16, 50, 310, "LIMIT LEVEL dBu" },
        { 1, OpenGLComponent::switchKnob, 0, 3, 135, 225, "LIMIT RECOVERY" },
        { 2, OpenGLComponent::greyKnob, 23, 238, 20, 340, "ATTACK TIME" },
        { 3, OpenGLComponent::switchKnob, 0, 4, 105, 255, "COMPRESS RATIO" },
        { 4, OpenGLComponent::switchKnob, 0, 15, 50, 295, "COMPRESS THRESHOLD" },
        { 5, OpenGLComponent::switchKnob, 0, 10, 20, 340, "GAIN MAKEUP" },
        { 6, OpenGLComponent::switchKnob, 0, 3, 135, 225, "COMPRESS RECOVERY" },
        { 7, OpenGLComponent::greyKnob, 0, 2, 143, 217, "POT METER" },
    };

    Vesk3190Edit editor;
    // configureBigKnob leaves its result in this view, so each check below reads what the latest
    // call wrote, and the order of the calls matters.
    auto& view = editor.framework.glView;

    for (auto& c : cases)
    {
        editor.configureBigKnob (c.pot);
        // Comparing the five settings as one array prints them all together when a pot fails.
        EXPECT_EQ ((std::array<int, 5> { view.knobKind, view.minValue, view.maxValue, view.startAngle, view.endAngle }),
                   (std::array<int, 5> { c.kind, c.minValue, c.maxValue, c.startAngle, c.endAngle })) << "pot " << c.pot;
        EXPECT_EQ (Vesk3190Edit::potLegendText (c.pot), c.legend);
    }

    // no pot: the view keeps what it had
    for (int pot : { -1, 8, 100 })
    {
        editor.configureBigKnob (pot);
        // The loop above ended on pot 7, so 2 and 143 are that pot's maximum and start angle. A
        // case added after pot 7 would change both numbers.
        EXPECT_EQ (view.maxValue.load(), 2) << pot;
        EXPECT_EQ (view.startAngle.load(), 143) << pot;
    }

    // Only -1 stands for "no pot differs" and has a legend of its own; other numbers outside 0 to
    // 7 get the question marks.
    EXPECT_EQ (Vesk3190Edit::potLegendText (-1), "UNIT RESET");
    EXPECT_EQ (Vesk3190Edit::potLegendText (8), "????");
    EXPECT_EQ (Vesk3190Edit::potLegendText (-2), "????");
}

//==============================================================================
TEST (Editor3190Layout, EveryChildAtBothSizes)
{
    using R = juce::Rectangle<int>;

    // The large places are listed rather than computed, because they are not exactly one and a
    // half times the small ones: pot 0 goes from x 242 to 362, not 363, and from 74 to 112 wide,
    // not 111.
    Vesk3190Edit editor;
    auto& f = editor.framework;

    struct Case
    {
        const char* what;
        juce::Component* child;
        // Bounds relative to the editor. The parked glView has the same ones in both sizes: its y
        // of 1300 lies below even the large editor's height of 999, so it is out of sight.
        R small, large;
    };

    const Case cases[] =
    {
        { "start",   &f.startButton,   { 0, 0, 120, 100 },    { 0, 0, 180, 150 } },
        { "home",    &f.homeButton,    { 0, 100, 120, 100 },  { 0, 150, 180, 150 } },
        { "size",    &f.sizeButton,    { 0, 300, 120, 100 },  { 0, 450, 180, 150 } },
        { "exit",    &f.exitButton,    { 0, 400, 120, 100 },  { 0, 600, 180, 150 } },
        { "units",   &editor.UnitCombo, { 120, 0, 170, 24 },  { 180, 0, 255, 36 } },
        { "legend",  &f.giantLegend,   { 577, 487, 280, 40 }, { 870, 731, 420, 60 } },
        { "glView parked", &f.glView,  { 820, 1300, 40, 40 }, { 820, 1300, 40, 40 } },
        { "pot 0",   editor.potDisplays[0], { 242, 554, 74, 74 },  { 362, 830, 112, 112 } },
        { "pot 1",   editor.potDisplays[1], { 340, 554, 74, 74 },  { 510, 830, 112, 112 } },
        { "pot 2",   editor.potDisplays[2], { 446, 576, 58, 58 },  { 669, 864, 88, 88 } },
        { "pot 3",   editor.potDisplays[3], { 540, 554, 74, 74 },  { 810, 830, 112, 112 } },
        { "pot 4",   editor.potDisplays[4], { 638, 554, 74, 74 },  { 958, 830, 112, 112 } },
        { "pot 5",   editor.potDisplays[5], { 736, 554, 74, 74 },  { 1104, 830, 112, 112 } },
        { "pot 6",   editor.potDisplays[6], { 834, 554, 74, 74 },  { 1252, 830, 112, 112 } },
        { "pot 7",   editor.potDisplays[7], { 1004, 561, 58, 58 }, { 1506, 842, 88, 88 } },
        { "switch 0", editor.switchDisplays[0], { 435, 545, 33, 33 }, { 651, 818, 50, 50 } },
        { "switch 1", editor.switchDisplays[1], { 482, 545, 33, 33 }, { 722, 818, 50, 50 } },
        { "switch 2", editor.switchDisplays[2], { 915, 545, 33, 33 }, { 1375, 818, 50, 50 } },
        { "switch 3", editor.switchDisplays[3], { 966, 574, 33, 33 }, { 1449, 861, 50, 50 } },
        { "switch 4", editor.switchDisplays[4], { 966, 603, 33, 33 }, { 1449, 905, 50, 50 } },
        { "badge",   &editor.badgeDisplay, { 966, 545, 33, 33 }, { 1449, 818, 50, 50 } },
    };

    // Small comes first and large last; the check after the loop counts on the editor being left
    // large.
    for (bool large : { false, true })
    {
        editor.setSizeMode (large ? sizeModeLarge : sizeModeSmall);
        EXPECT_EQ (editor.getBounds().getWidth(), large ? 2001 : 1334);
        EXPECT_EQ (editor.getBounds().getHeight(), large ? 999 : 666);

        for (auto& c : cases)
            EXPECT_EQ (c.child->getBounds(), large ? c.large : c.small) << c.what << (large ? " large" : " small");

        // each pot is drawn by the look-and-feel of its size, at its picture size
        for (auto* pot : editor.potDisplays)
        {
            // The look-and-feel is found through the slider itself, so this fails when a size
            // change moves the display but leaves it the look of the other size.
            auto* look = dynamic_cast<KnobLookAndFeel*> (&pot->getLookAndFeel());
            ASSERT_NE (look, nullptr) << pot->getName();
            EXPECT_EQ (look->getPictureSize(), pot->getWidth()) << pot->getName();
        }

        // Both sides are bools, so "not equal to ! large" means "equal to large": pot 0 has its
        // _L_ look exactly when the editor is large. The next line turns this round for the _S_
        // look of pot 2.
        EXPECT_NE (dynamic_cast<VeskKnobLimitLevel_L_LnF*> (&editor.potDisplays[0]->getLookAndFeel()) != nullptr, ! large);
        EXPECT_NE (dynamic_cast<VeskKnobFastAttack_S_LnF*> (&editor.potDisplays[2]->getLookAndFeel()) != nullptr, large);

        EXPECT_EQ (f.startButton.fontHeight, large ? 27.0f : 18.0f);
        EXPECT_EQ (f.giantLegend.getFont().getHeight(), large ? 48.0f : 36.0f);
        // The picture shows what a click would do, not the present state: zoom out while large,
        // zoom in while small.
        EXPECT_TRUE (f.sizeButton.buttonPicture == (large ? f.zoomOutPicture : f.zoomInPicture));
        EXPECT_EQ (f.sizeButton.getButtonText(), "Size");
    }

    // an unknown mode changes nothing
    editor.setSizeMode (1234);
    // Still the large width, from the last pass of the loop.
    EXPECT_EQ (editor.getWidth(), 2001);
}

TEST (Editor3190Layout, FixedSettingsOfTheChildren)
{
    Vesk3190Edit editor;
    auto& f = editor.framework;

    // The size a new editor has before any setSizeMode call; it is neither of the two window
    // sizes.
    EXPECT_EQ (editor.getWidth(), 1184);
    EXPECT_EQ (editor.getHeight(), 400);
    EXPECT_EQ (f.giantLegend.getName(), "giantLegend");
    EXPECT_EQ (f.giantLegend.getText(), "UNIT RESET");
    EXPECT_EQ (editor.UnitCombo.getName(), "UnitCombo");
    EXPECT_EQ (editor.UnitCombo.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (f.startButton.getButtonText(), "Start");
    EXPECT_TRUE (f.startButton.buttonPicture == f.startPicture);
    EXPECT_EQ (f.glView.knobKind.load(), (int) OpenGLComponent::switchKnob);

    const char* names[] = { "LimiterLevel", "LimitRecovery", "FastAttackTime", "CompressRatio",
                            "CompressThreshold", "GainMakeup", "CompressRecovery", "Meter" };
    // Lowest slider value by pot index. The check below takes the highest from it: a pot that
    // starts at 0 ends at 255, one that starts at 22 ends at 236.
    const int lows[] = { 22, 0, 0, 22, 22, 22, 22, 0 };

    for (int i = 0; i < Vesk3190Edit::numPots; ++i)
    {
        auto* pot = editor.potDisplays[i];
        EXPECT_EQ (pot->getName(), names[i]);
        EXPECT_EQ (pot->getMinimum(), lows[i]) << names[i];
        EXPECT_EQ (pot->getMaximum(), lows[i] == 0 ? 255 : 236) << names[i];
        EXPECT_EQ (pot->getSliderStyle(), juce::Slider::Rotary);
    }

    EXPECT_EQ (editor.badgeDisplay.stateIndex, 6);
    EXPECT_TRUE (editor.badgeDisplay.isVisible());

    // the toolbar sits above the displays, the way the page stacks them
    auto& children = editor.getChildren();
    // JUCE draws later children over earlier ones, so a lower index means further back: the large
    // knob view, then the pot displays, then the buttons.
    EXPECT_LT (children.indexOf (&f.glView), children.indexOf (editor.potDisplays[0]));
    EXPECT_LT (children.indexOf (editor.potDisplays[7]), children.indexOf (&f.startButton));
}
