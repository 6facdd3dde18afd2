#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    One control of a simulated unit's front panel, reached through the unit's
    own thread-safe getters and setters.
*/
struct RackControl
{
    enum class Kind { pot, toggle, choice };

    Kind kind;
    juce::String name;
    std::function<int()> get;
    std::function<void (int)> set;
    int minimum = 0, maximum = 255;
    juce::StringArray choices;      // Kind::choice: item i has the value i
    bool stepped = false;           // Kind::pot: the value is a step number
    bool endsRow = false;           // the next control of its kind starts a new row
    int row = 0;                    // > 0: laid side by side with the rest of that row, above the flows

    static RackControl pot (juce::String name, std::function<int()> get, std::function<void (int)> set,
                            int minimum = 0, int maximum = 255);
    static RackControl toggle (juce::String name, std::function<int()> get, std::function<void (int)> set);
    static RackControl choice (juce::String name, juce::StringArray items,
                               std::function<int()> get, std::function<void (int)> set);
};

using RackControls = std::vector<RackControl>;
