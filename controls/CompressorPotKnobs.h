#pragma once

#include "controls/KnobLookAndFeel.h"

/** The two continuous-looking pots of the 3190 editor, drawn with the grey
    sweep knob's pictures but their own angle rules:

    - PotMeter: the three-position meter selector (potMeterAngles: 330, 0, 30);
      a stored position above 2 is drawn at position 2;
    - FastAttack: the attack-time pot over the whole byte (fastAttackAngle).

    _S_ classes: 58 x 58 for the 1334 x 666 window; _L_ classes: 88 x 88 for
    2001 x 999. They draw VeskKnob controls.
*/
class VeskKnobPotMeter_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobPotMeter_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobPotMeter_S_LnF)
};

class VeskKnobPotMeter_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobPotMeter_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobPotMeter_L_LnF)
};

class VeskKnobFastAttack_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobFastAttack_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobFastAttack_S_LnF)
};

class VeskKnobFastAttack_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobFastAttack_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobFastAttack_L_LnF)
};
