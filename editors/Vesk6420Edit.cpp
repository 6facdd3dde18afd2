#include "editors/Vesk6420Edit.h"
#include "app/VeskRecall.h"
#include "units/PacketReader.h"

Vesk6420Edit::Vesk6420Edit()
{
    UnitCombo.addListener (this);
    addAndMakeVisible (UnitCombo);
}

Vesk6420Edit::~Vesk6420Edit()
{
    UnitCombo.removeListener (this);
}

void Vesk6420Edit::openForUnit()
{
    handleUpdate6420();
}

void Vesk6420Edit::setSizeMode (int mode)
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

void Vesk6420Edit::layoutSmall()   { UnitCombo.setBounds (820, 10, 260, 24); }
void Vesk6420Edit::layoutLarge()   { UnitCombo.setBounds (1230, 15, 390, 36); }

void Vesk6420Edit::handleUpdate6420() {}

void Vesk6420Edit::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &UnitCombo || owner == nullptr || ! isVisible() || owner->appMode == appModeRunning)
        return;

    owner->appMode = appModeChangingUnit;

    if (owner->currentReader != nullptr)
        owner->currentReader->queueCommand (UnitCommand::stopStreaming, unitprotocol::commandPacketLength);

    owner->selectUnit (UnitCombo.getSelectedId());
}

void Vesk6420Edit::buttonClicked (juce::Button*) {}
void Vesk6420Edit::timerCallback (int) {}
