/*
 * Shows a unit's panel in a viewport that owns it, and refits the panel at each resize, always
 * leaving room for the vertical scroll bar.
 */
#include "app/rack/RackUnitPage.h"

#include "app/rack/RackUnitPanel.h"

RackUnitPage::RackUnitPage (SimulatedUnit& unit)
{
    setViewedComponent (panel = new RackUnitPanel (unit), true);
    setScrollBarsShown (true, true);
}

void RackUnitPage::resized()
{
    juce::Viewport::resized();
    panel->fitWidth (getWidth() - getScrollBarThickness());
}

int RackUnitPage::getNarrowestWidth() const
{
    return panel->getNarrowestWidth();
}
