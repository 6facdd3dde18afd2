#include "app/rack/RackUnitWatch.h"

RackUnitWatch::RackUnitWatch (SimulatedUnit& u)
    : unit (u)
{
    unit.addListener (this);
}

RackUnitWatch::~RackUnitWatch()
{
    // waits for a call under way on a reader's thread, so none can post after this
    unit.removeListener (this);
    cancelPendingUpdate();
}

void RackUnitWatch::unitIdentityChanged (SimulatedUnit&)        { note (identity); }
void RackUnitWatch::unitIdentifyStarted (SimulatedUnit&, int)   { note (identify); }
void RackUnitWatch::unitStateChanged (SimulatedUnit&)           { note (state); }

void RackUnitWatch::note (int what)
{
    // only posts: a listener must never wait for the message thread
    pending.fetch_or (what);
    triggerAsyncUpdate();
}

void RackUnitWatch::handleAsyncUpdate()
{
    const int what = pending.exchange (0);

    if ((what & identity) != 0 && onIdentityChanged != nullptr)
        onIdentityChanged();

    if ((what & identify) != 0 && onIdentifyStarted != nullptr)
        onIdentifyStarted();

    if ((what & state) != 0 && onStateChanged != nullptr)
        onStateChanged();
}
