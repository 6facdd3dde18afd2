#pragma once

#include "app/rack/RackControl.h"

class SimulatedUnit;
class Sim3190;
class Sim6420;
class Sim6430;
class Sim6440;
class Sim6460;

/** The front-panel controls of a simulated unit, by its type (its row of the
    unit-type table names its page below): its pots named by the legends of
    the type's editor, its switches as the panel's caps and LEDs read; empty
    for a unit of no known type. The controls refer to the unit, which must
    outlive them. */
RackControls controlsFor (SimulatedUnit& unit);

/** Each type's page. */
RackControls controlsFor (Sim3190& unit);
RackControls controlsFor (Sim6420& unit);
RackControls controlsFor (Sim6430& unit);
RackControls controlsFor (Sim6440& unit);
RackControls controlsFor (Sim6460& unit);
