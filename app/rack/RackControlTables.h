#pragma once

#include "app/rack/RackControl.h"

class SimulatedUnit;

/** The front-panel controls of a simulated unit, by its type: its pots named
    by the legends of the type's editor, its switches as the panel's caps
    and LEDs read; empty for a unit of no known type. The controls refer to
    the unit, which must outlive them. */
RackControls controlsFor (SimulatedUnit& unit);
