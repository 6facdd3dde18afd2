#include "app/rack/RackPlacement.h"

#include "app/VeskRecall.h"

RackPlacement RackPlacement::place (juce::Rectangle<int> area, juce::Rectangle<int> main,
                                    juce::Point<int> rackSize, int narrowest, juce::BorderSize<int> mainFrame)
{
    constexpr int gap = 8;
    juce::Rectangle<int> rack (rackSize.x, rackSize.y);

    auto fitsRight = [&] { return main.getRight() + gap + rack.getWidth() <= area.getRight(); };
    auto fitsLeft  = [&] { return main.getX() - gap - rack.getWidth() >= area.getX(); };

    if (! fitsRight() && ! fitsLeft())
    {
        if (main.getWidth() + gap + rack.getWidth() <= area.getWidth())
        {
            main.setX (area.getX() + (area.getWidth() - main.getWidth() - gap - rack.getWidth()) / 2);
        }
        else if (main.getWidth() + gap + narrowest <= area.getWidth())
        {
            // Side by side only when the rack narrows: the main window goes
            // against the screen's left edge, the rack takes what is left.
            main.setX (area.getX());
            rack.setWidth (area.getWidth() - main.getWidth() - gap);
        }
    }

    if (fitsRight())
        return { main, rack.withPosition (main.getRight() + gap, main.getY()).constrainedWithin (area) };

    if (fitsLeft())
        return { main, rack.withPosition (main.getX() - gap - rack.getWidth(), main.getY()).constrainedWithin (area) };

    // The boxes and file choosers open in the middle of the screen or of the
    // main window, the widest (a chooser) 600 pixels wide.
    constexpr int widestDialog = 600;
    const auto mainInside = mainFrame.subtractedFrom (main);
    const auto mainControls = mainInside.getPosition() + VeskRecall::toolColumnAndBottomRow ({ mainInside.getWidth(), mainInside.getHeight() });
    const int clearOfTools = mainControls.x + gap;
    const int clearOfDialogs = juce::jmax (area.getCentreX(), main.getCentreX()) + widestDialog / 2 + gap;
    const int clearBottom = juce::jmin (area.getBottom(), mainControls.y - gap);

    int x = juce::jmax (area.getRight() - rack.getWidth(), clearOfTools, area.getX());

    if (x < clearOfDialogs)
    {
        // clear of them where the narrowest rack still fits beside them,
        // else over as little of them as the narrowest rack needs
        x = area.getRight() - clearOfDialogs >= narrowest ? clearOfDialogs
                                                          : juce::jmax (x, area.getRight() - narrowest);
    }

    const int y = juce::jmax (area.getY(), juce::jmin (main.getY(), clearBottom - rack.getHeight()));

    return { main, { x, y, juce::jmin (rack.getWidth(), area.getRight() - x),
                     juce::jmax (0, juce::jmin (rack.getHeight(), clearBottom - y)) } };
}
