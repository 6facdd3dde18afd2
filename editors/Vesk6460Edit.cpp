#include "editors/Vesk6460Edit.h"
#include "app/VeskRecall.h"

Vesk6460Edit::Vesk6460Edit()
{
    UnitCombo.addListener (this);
    addAndMakeVisible (UnitCombo);
}

Vesk6460Edit::~Vesk6460Edit()
{
    UnitCombo.removeListener (this);
}

void Vesk6460Edit::openForUnit()
{
    handleUpdate6460();
}

void Vesk6460Edit::setSizeMode (int mode)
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

void Vesk6460Edit::layoutSmall()   { UnitCombo.setBounds (820, 10, 260, 24); }
void Vesk6460Edit::layoutLarge()   { UnitCombo.setBounds (1230, 15, 390, 36); }

void Vesk6460Edit::handleUpdate6460() {}

void Vesk6460Edit::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &UnitCombo || owner == nullptr || ! isVisible() || owner->appMode == appModeRunning)
        return;

    owner->selectUnit (UnitCombo.getSelectedId());
}

void Vesk6460Edit::buttonClicked (juce::Button*) {}
void Vesk6460Edit::timerCallback (int) {}
