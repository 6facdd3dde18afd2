#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A unit tile of the main view: the unit's picture with its model, name and
    role, drawn by VeskButtonRackPresent. The toggle state means the unit is
    excluded from recall.
*/
class VeskButtonWithRack  : public juce::DrawableButton
{
public:
    VeskButtonWithRack (const juce::String& name, juce::Image picture);
    ~VeskButtonWithRack() override;

    void setRackModelText (const juce::String& text);
    void setRackNameText (const juce::String& text);
    void setRackRoleText (const juce::String& text);
    juce::String getRackModelText() const;

    juce::Image rackPicture;
    float fontHeight = 20.0f;
    juce::String rackModelText;   // first line
    juce::String rackNameText;    // second line: the unit's name
    juce::String rackRoleText;    // third line: "(Primary)", "(Secondary)" or empty

    /** Whether the last click asked for the unit popup (right button or ctrl),
        set before the listeners hear of the click. */
    bool popupRequested = false;

    /** The popup test the tiles use: the right button or ctrl, on every
        platform (JUCE's own popup test knows only the right button here). */
    static bool isPopupClick (const juce::ModifierKeys& mods);

protected:
    void clicked (const juce::ModifierKeys& mods) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonWithRack)
};

/** Replaces the tile's picture (shared, not copied); does not repaint. */
void setButtonImage (VeskButtonWithRack& button, juce::Image picture);
