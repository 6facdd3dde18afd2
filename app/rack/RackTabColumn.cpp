#include "app/rack/RackTabColumn.h"
#include "app/UnitTypeTable.h"

#include "sim/SimulatedUnit.h"
#include "units/UnitProtocol.h"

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

namespace
{
    juce::String tabTextWith (const SimulatedUnit& unit, const juce::String& name)
    {
        const auto* type = UnitTypeInfo::find (unit.getProductId());
        juce::String text (type != nullptr ? type->number() : "");

        if (type != nullptr && type->comesInRoles())
            text << (unit.isPrimary() ? " P" : " S");

        if (name.isNotEmpty())
            text << " " << name;

        return text;
    }

    int widthNeeded (const juce::String& text)
    {
        return (int) std::ceil (juce::Font (tabFontHeight).getStringWidthFloat (text)) + 2 * tabPadding;
    }

    /** The name of unitNameLength characters that is the widest in the tab's font. */
    const juce::String& widestName()
    {
        static const juce::String widest = []
        {
            const juce::Font font (tabFontHeight);
            juce::String found;
            float foundWidth = -1.0f;

            for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            {
                if (! unitprotocol::isNameCharacter (c))
                    continue;

                const auto name = juce::String::repeatedString (juce::String::charToString (c), unitprotocol::unitNameLength);

                if (const float w = font.getStringWidthFloat (name); w > foundWidth)
                {
                    found = name;
                    foundWidth = w;
                }
            }

            return found;
        }();

        return widest;
    }
}

juce::String RackTabColumn::tabText (const SimulatedUnit& unit)
{
    return tabTextWith (unit, unit.getName());
}

int RackTabColumn::widestTabWidth (const SimulatedUnit& unit)
{
    return juce::jmax ((int) minimumWidth, widthNeeded (tabTextWith (unit, widestName())));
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
    int widest = minimumWidth;

    for (auto& tab : tabs)
        widest = juce::jmax (widest, widthNeeded (tab->getButtonText()));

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
