/*
 * Each factory fills a RackControl by position, in the order its members are declared; stepped,
 * endsRow and row keep their defaults until the caller changes them.
 */
#include "app/rack/RackControl.h"

RackControl RackControl::pot (juce::String name, std::function<int()> get, std::function<void (int)> set, int lo, int hi)
{
    return { Kind::pot, std::move (name), std::move (get), std::move (set), lo, hi, {} };
}

RackControl RackControl::toggle (juce::String name, std::function<int()> get, std::function<void (int)> set)
{
    return { Kind::toggle, std::move (name), std::move (get), std::move (set), 0, 1, {} };
}

RackControl RackControl::choice (juce::String name, juce::StringArray items, std::function<int()> get, std::function<void (int)> set)
{
    // Taken before items is moved from: four items give 0 to 3.
    const int last = items.size() - 1;
    return { Kind::choice, std::move (name), std::move (get), std::move (set), 0, last, std::move (items) };
}
