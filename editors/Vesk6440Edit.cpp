#include "editors/Vesk6440Edit.h"
#include "app/VeskRecall.h"

Vesk6440Edit::Vesk6440Edit()
{
    UnitCombo.addListener (this);
    addAndMakeVisible (UnitCombo);
}

Vesk6440Edit::~Vesk6440Edit()
{
    UnitCombo.removeListener (this);
}

void Vesk6440Edit::openForUnit()
{
    // the 6440 screen follows its faders on every tick while it is shown
    if (owner != nullptr)
        owner->startTimer (VeskRecall::editorRefreshTimerId, 20);
    handleUpdate6440();
}

void Vesk6440Edit::setSizeMode (int mode)
{
    if (mode == sizeModeLarge)
    {
        setSize (2001, 999);
        layoutLarge();
    }
    else if (mode == sizeModeSmall)
    {
        setSize (1334, 666);
        layoutSmall();
    }

    repaint();
}

void Vesk6440Edit::layoutSmall()   { UnitCombo.setBounds (820, 10, 260, 24); }
void Vesk6440Edit::layoutLarge()   { UnitCombo.setBounds (1230, 15, 390, 36); }

void Vesk6440Edit::handleUpdate6440() {}

void Vesk6440Edit::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &UnitCombo || owner == nullptr || ! isVisible() || owner->appMode == appModeRunning)
        return;

    owner->appMode = appModeChangingUnit;
    owner->selectUnit (UnitCombo.getSelectedId());
}

void Vesk6440Edit::buttonClicked (juce::Button*) {}
void Vesk6440Edit::timerCallback (int) {}
