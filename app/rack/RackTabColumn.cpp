#include "app/rack/RackTabColumn.h"
#include "app/UnitTypeTable.h"

#include "sim/SimulatedUnit.h"

#include <cmath>

namespace
{
    constexpr float tabFontHeight = 16.0f;     // what a 28-pixel text button draws with
    constexpr int tabHeight = 30, tabPadding = 14;
    const juce::Colour flashColour { 0xFF4FC3F7 };
}

RackTabColumn::RackTabColumn()
{
    column.setName ("unit tabs");
    view.setViewedComponent (&column, false);
    view.setScrollBarsShown (true, false);
    addAndMakeVisible (view);
}

juce::String RackTabColumn::tabText (const SimulatedUnit& unit)
{
    const auto* type = UnitTypeInfo::find (unit.getProductId());
    juce::String text (type != nullptr ? type->number() : "");

    if (type != nullptr && type->comesInRoles())
        text << (unit.isPrimary() ? " P" : " S");

    if (unit.getName().isNotEmpty())
        text << " " << unit.getName();

    return text;
}

void RackTabColumn::addTab (const juce::String& text)
{
    const int index = (int) tabs.size();
    auto tab = std::make_unique<juce::TextButton> (text);
    tab->setName (text);
    tab->setRadioGroupId (1);
    tab->setClickingTogglesState (true);
    setColours (*tab, false);
    tab->setColour (juce::TextButton::textColourOnId, juce::Colours::black);

    // the tab turned off by the radio group is told of a click too
    tab->onClick = [this, index, t = tab.get()]
    {
        if (t->getToggleState() && onChoose != nullptr)
            onChoose (index);
    };

    column.addAndMakeVisible (*tab);
    tabs.push_back (std::move (tab));
    flashing.push_back (false);
}

void RackTabColumn::choose (int index)
{
    tabs[(size_t) index]->setToggleState (true, juce::dontSendNotification);
}

void RackTabColumn::setTabText (int index, const juce::String& text)
{
    auto& tab = *tabs[(size_t) index];
    tab.setButtonText (text);
    tab.setName (text);
}

void RackTabColumn::setFlashing (int index, bool shouldFlash)
{
    if (flashing[(size_t) index] != shouldFlash)
    {
        flashing[(size_t) index] = shouldFlash;
        setColours (*tabs[(size_t) index], shouldFlash);
    }
}

int RackTabColumn::getNeededWidth() const
{
    const juce::Font tabFont (tabFontHeight);
    int widest = minimumWidth;

    for (auto& tab : tabs)
        widest = juce::jmax (widest, (int) std::ceil (tabFont.getStringWidthFloat (tab->getButtonText())) + 2 * tabPadding);

    return widest;
}

void RackTabColumn::resized()
{
    view.setBounds (getLocalBounds());
    const int needed = tabHeight * (int) tabs.size();
    column.setSize (getWidth() - (needed > view.getHeight() ? view.getScrollBarThickness() : 0),
                    juce::jmax (view.getHeight(), needed));

    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setBounds (0, (int) i * tabHeight, column.getWidth(), tabHeight - 2);
}

void RackTabColumn::setColours (juce::TextButton& tab, bool flash)
{
    tab.setColour (juce::TextButton::buttonColourId, flash ? flashColour : juce::Colour (0xFF3A3A3A));
    tab.setColour (juce::TextButton::buttonOnColourId, flash ? flashColour : juce::Colour (0xFFE8A33D));
    tab.setColour (juce::TextButton::textColourOffId, flash ? juce::Colours::black : juce::Colour (0xFFD8D8D8));
}
