#pragma once

#include "controls/KnobLookAndFeel.h"

/** The six stepped rotary switches of the 3190 editor: a bar-shaped knob on a
    grey skirt pointing at the live detent, with the magenta mark (or the
    yellow ring while highlighted) at the stored detent. All six kinds share
    one set of pictures per size and differ only in their detent table
    (KnobAngles.h). A position past a table's end is drawn at its last detent.

    _S_ classes: 74 x 74 for the 1334 x 666 window; _L_ classes: 112 x 112
    for 2001 x 999. They draw VeskKnob controls.
*/
class VeskKnobLimitLevel_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobLimitLevel_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobLimitLevel_S_LnF)
};

class VeskKnobLimitLevel_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobLimitLevel_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobLimitLevel_L_LnF)
};

class VeskKnobLimitRecovery_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobLimitRecovery_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobLimitRecovery_S_LnF)
};

class VeskKnobLimitRecovery_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobLimitRecovery_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobLimitRecovery_L_LnF)
};

class VeskKnobCompressRatio_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobCompressRatio_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobCompressRatio_S_LnF)
};

class VeskKnobCompressRatio_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobCompressRatio_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobCompressRatio_L_LnF)
};

class VeskKnobCompressThreshold_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobCompressThreshold_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobCompressThreshold_S_LnF)
};

class VeskKnobCompressThreshold_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobCompressThreshold_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobCompressThreshold_L_LnF)
};

class VeskKnobGainMakeup_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobGainMakeup_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobGainMakeup_S_LnF)
};

class VeskKnobGainMakeup_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobGainMakeup_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobGainMakeup_L_LnF)
};

class VeskKnobCompressRecovery_S_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobCompressRecovery_S_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobCompressRecovery_S_LnF)
};

class VeskKnobCompressRecovery_L_LnF  : public KnobLookAndFeel
{
public:
    VeskKnobCompressRecovery_L_LnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnobCompressRecovery_L_LnF)
};
