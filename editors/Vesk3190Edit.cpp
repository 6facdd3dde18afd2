#include "editors/Vesk3190Edit.h"
#include "app/VeskRecall.h"

Vesk3190Edit::Vesk3190Edit()
{
    UnitCombo.addListener (this);
    addAndMakeVisible (UnitCombo);
}

Vesk3190Edit::~Vesk3190Edit()
{
    UnitCombo.removeListener (this);
}

void Vesk3190Edit::openForUnit()
{
    handleUpdate3190();
}

void Vesk3190Edit::setSizeMode (int mode)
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

void Vesk3190Edit::layoutSmall()   { UnitCombo.setBounds (820, 10, 260, 24); }
void Vesk3190Edit::layoutLarge()   { UnitCombo.setBounds (1230, 15, 390, 36); }

void Vesk3190Edit::handleUpdate3190() {}

void Vesk3190Edit::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &UnitCombo || owner == nullptr || ! isVisible() || owner->appMode == appModeRunning)
        return;

    owner->appMode = appModeChangingUnit;
    owner->selectUnit (UnitCombo.getSelectedId());
}

void Vesk3190Edit::buttonClicked (juce::Button*) {}
void Vesk3190Edit::timerCallback (int) {}
