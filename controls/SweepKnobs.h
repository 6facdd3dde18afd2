#pragma once

#include "controls/KnobLookAndFeel.h"

/** The sweep knobs of the 6420, 6430 and 6460 editors: a coloured knob turned
    to the live position over VeskRotary::sweepDegrees (sweepAngle), still
    lighting over it, and the magenta marker (or the yellow ring while
    highlighted) turned to the stored position.

    Small classes: 58 x 58 pictures for the 1334 x 666 window; Large classes:
    88 x 88 for 2001 x 999. Give each control exactly that size. They draw
    VeskRotary controls only.
*/
class BlueKnobSmallLnF  : public KnobLookAndFeel
{
public:
    BlueKnobSmallLnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlueKnobSmallLnF)
};

class BlueKnobLargeLnF  : public KnobLookAndFeel
{
public:
    BlueKnobLargeLnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlueKnobLargeLnF)
};

class GreyKnobSmallLnF  : public KnobLookAndFeel
{
public:
    GreyKnobSmallLnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GreyKnobSmallLnF)
};

class GreyKnobLargeLnF  : public KnobLookAndFeel
{
public:
    GreyKnobLargeLnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GreyKnobLargeLnF)
};

class RedKnobSmallLnF  : public KnobLookAndFeel
{
public:
    RedKnobSmallLnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RedKnobSmallLnF)
};

class RedKnobLargeLnF  : public KnobLookAndFeel
{
public:
    RedKnobLargeLnF();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RedKnobLargeLnF)
};
