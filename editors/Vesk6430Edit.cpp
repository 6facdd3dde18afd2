#include "editors/Vesk6430Edit.h"
#include "app/VeskRecall.h"
#include "units/PacketReader.h"

Vesk6430Edit::Vesk6430Edit()
{
    UnitCombo.addListener (this);
    addAndMakeVisible (UnitCombo);
}

Vesk6430Edit::~Vesk6430Edit()
{
    UnitCombo.removeListener (this);
}

void Vesk6430Edit::openForUnit()
{
    handleUpdate6430();
}

void Vesk6430Edit::setSizeMode (int mode)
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

void Vesk6430Edit::layoutSmall()   { UnitCombo.setBounds (820, 10, 260, 24); }
void Vesk6430Edit::layoutLarge()   { UnitCombo.setBounds (1230, 15, 390, 36); }

void Vesk6430Edit::handleUpdate6430() {}

void Vesk6430Edit::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &UnitCombo || owner == nullptr || ! isVisible() || owner->appMode == appModeRunning)
        return;

    owner->appMode = appModeChangingUnit;

    if (owner->currentReader != nullptr)
        owner->currentReader->queueCommand (UnitCommand::stopStreaming, unitprotocol::commandPacketLength);

    owner->selectUnit (UnitCombo.getSelectedId());
}

void Vesk6430Edit::buttonClicked (juce::Button*) {}
void Vesk6430Edit::timerCallback (int) {}
