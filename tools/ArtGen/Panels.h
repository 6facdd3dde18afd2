#pragma once

#include "Art.h"

/*  The editors' front-panel legends, as data and as the painter that sets
    them. Every legend a panel lists must find a place at both sizes: one
    that does not is reported, and the generator then fails.
*/
namespace artgen
{
    enum class PanelKind { sweepKnob, detentKnob, smallDetent, switchCap, led, heading };

    /** Where a legend is tried first, at every size before another side is
        tried; any: the largest size that fits anywhere, above first. */
    enum class Side { any, above, below, right, left };

    struct PanelElement
    {
        PanelKind kind;
        juce::Rectangle<int> small, large;   // window coordinates, as the editors place them
        juce::String text;                   // legend; empty: none
        std::vector<float> ticks;            // scale angles for knobs (degrees)
        Side prefer = Side::any;
    };

    struct PanelLayout
    {
        juce::String name;
        int smallHeight, largeHeight;
        std::vector<PanelElement> elements;
        std::vector<PanelElement> headings;  // texts placed in (or near) given boxes
        float maxTextHeight = 9.5f;          // of a legend in the small window (x 1.5 in the large)
    };

    /** The four editor panels: 3190, 6420, 6430, 6460. */
    std::vector<PanelLayout> panelLayouts();

    /** Every legend text of a layout, its elements' and its headings'. */
    juce::StringArray legendTexts (const PanelLayout&);

    struct PaintedPanel
    {
        juce::Image image;
        juce::StringArray placed, missing;   // legend texts set, and those that found no room
    };

    PaintedPanel paintPanel (const PanelLayout&, bool large);

    /** Paints the layouts at both sizes into the list; false (with every
        legend that found no room written to errors) when any is missing. */
    bool addPanels (Pictures&, const std::vector<PanelLayout>&, std::ostream& errors);
}
