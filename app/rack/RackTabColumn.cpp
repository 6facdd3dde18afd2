/*
 * Stacks a two-line toggle button for each unit added in a scrolling column, and reports a click
 * by the tab's index. That index is the tab's position in tabs, and flashing runs parallel to it,
 * so both grow together in addTab. A tab copies its text from the unit when added; later changes
 * show only through setTabText. addTab gives a tab no bounds, so resized() has to run after it.
 * The radio group keeps at most one tab lit, whether a click or choose() lights it.
 */
#include "app/rack/RackTabColumn.h"
#include "app/UnitTypeTable.h"

#include "sim/SimulatedUnit.h"
#include "units/UnitProtocol.h"

#include <cmath>

namespace
{
    // two lines of the size a one-line tab read in, four pixels above and below them
    constexpr float tabFontHeight = 16.0f;
    constexpr int tabHeight = 40, tabGap = 2, tabPadding = 6;
    const juce::Colour flashColour { 0xFF4FC3F7 };
}

RackTabColumn::RackTabColumn()
{
    column.setName ("unit tabs");
    // False because column is a member here: the viewport must not delete it.
    view.setViewedComponent (&column, false);
    view.setScrollBarsShown (true, false);
    addAndMakeVisible (view);
}

namespace
{
    juce::String typeAndRole (const SimulatedUnit& unit)
    {
        // A product id with no entry in the table gives an empty text, so that tab's first line is
        // blank.
        const auto* type = UnitTypeInfo::find (unit.getProductId());
        juce::String text (type != nullptr ? type->number() : "");

        if (type != nullptr && type->comesInRoles())
            text << (unit.isPrimary() ? " P" : " S");

        return text;
    }

    /** The name of unitNameLength characters that is the widest in the tab's font. */
    const juce::String& widestName()
    {
        // Worked out on the first call and kept, since measuring every allowed character is needed
        // only once for a fixed font.
        static const juce::String widest = []
        {
            const auto font = RackTabColumn::Tab::getFont();
            juce::String found;
            float foundWidth = -1.0f;

            for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            {
                if (! unitprotocol::isNameCharacter (c))
                    continue;

                const auto name = juce::String::repeatedString (juce::String::charToString (c), unitprotocol::unitNameLength);

                // Starting from -1 lets the first allowed character in whatever its width; on a
                // tie the earlier one stays.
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
    auto text = typeAndRole (unit);

    if (unit.getName().isNotEmpty())
        text << " " << unit.getName();

    return text;
}

int RackTabColumn::widthNeeded (const juce::String& line)
{
    return (int) std::ceil (Tab::getFont().getStringWidthFloat (line)) + 2 * tabPadding;
}

int RackTabColumn::widestTabWidth (const SimulatedUnit& unit)
{
    return juce::jmax ((int) minimumWidth, widthNeeded (typeAndRole (unit)), widthNeeded (widestName()));
}

//==============================================================================
void RackTabColumn::Tab::setLines (const juce::String& typeAndRoleLine, const juce::String& name)
{
    firstLine = typeAndRoleLine;
    secondLine = name;

    const auto text = name.isEmpty() ? typeAndRoleLine : typeAndRoleLine + " " + name;
    setButtonText (text);
    setName (text);
}

juce::StringArray RackTabColumn::Tab::getLines() const
{
    juce::StringArray lines (firstLine);

    if (secondLine.isNotEmpty())
        lines.add (secondLine);

    return lines;
}

juce::Font RackTabColumn::Tab::getFont()
{
    return juce::Font (tabFontHeight);
}

void RackTabColumn::Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // the background as any text button's; the text as its, a line each
    getLookAndFeel().drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId),
                                           highlighted, down);

    g.setFont (getFont());
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

    // Centred in all but the edges: the padding a tab's width counts is room
    // to spare, so a scroll bar that takes some of it cuts no line off.
    const auto lines = getLines();
    const int lineHeight = (int) std::ceil (tabFontHeight);
    // Two lines take 32 of a tab's 40 pixels; a lone line takes 16 and so sits in the middle, with
    // 12 above and below.
    auto area = getLocalBounds().withSizeKeepingCentre (getWidth() - 4, lineHeight * lines.size());

    for (auto& line : lines)
        g.drawFittedText (line, area.removeFromTop (lineHeight), juce::Justification::centred, 1);
}

//==============================================================================
void RackTabColumn::addTab (const SimulatedUnit& unit)
{
    // Taken before the tab is stored, so it is the tab's own position; it stays right because tabs
    // are only ever appended.
    const int index = (int) tabs.size();
    auto tab = std::make_unique<Tab>();
    tab->setLines (typeAndRole (unit), unit.getName());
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
    // Turning this tab on turns off the others of its radio group, also silently, so onChoose is
    // not called. The index is not checked: it must be that of an added tab.
    tabs[(size_t) index]->setToggleState (true, juce::dontSendNotification);
}

void RackTabColumn::setTabText (int index, const SimulatedUnit& unit)
{
    tabs[(size_t) index]->setLines (typeAndRole (unit), unit.getName());
}

void RackTabColumn::setFlashing (int index, bool shouldFlash)
{
    // Nothing here keeps time: the caller switches the state on and off, and a repeat of the same
    // state leaves the colours alone.
    if (flashing[(size_t) index] != shouldFlash)
    {
        flashing[(size_t) index] = shouldFlash;
        setColours (*tabs[(size_t) index], shouldFlash);
    }
}

int RackTabColumn::getNeededWidth() const
{
    // With no tabs this is the result. The scroll bar's width is not counted in it.
    int widest = minimumWidth;

    for (auto& tab : tabs)
        for (auto& line : tab->getLines())
            widest = juce::jmax (widest, widthNeeded (line));

    return widest;
}

void RackTabColumn::resized()
{
    view.setBounds (getLocalBounds());
    // A tab takes 42 pixels with its gap, so ten need 420: in a view 400 high the scroll bar
    // shows, and the column gives up its width so that the tabs don't lie under it.
    const int needed = (tabHeight + tabGap) * (int) tabs.size();
    column.setSize (getWidth() - (needed > view.getHeight() ? view.getScrollBarThickness() : 0),
                    juce::jmax (view.getHeight(), needed));

    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setBounds (0, (int) i * (tabHeight + tabGap), column.getWidth(), tabHeight);
}

void RackTabColumn::setColours (juce::TextButton& tab, bool flash)
{
    // Lit or not, a flashing tab has the same background, so a flash shows on the chosen tab too.
    // The lit text colour is set once in addTab and is black either way.
    tab.setColour (juce::TextButton::buttonColourId, flash ? flashColour : juce::Colour (0xFF3A3A3A));
    tab.setColour (juce::TextButton::buttonOnColourId, flash ? flashColour : juce::Colour (0xFFE8A33D));
    tab.setColour (juce::TextButton::textColourOffId, flash ? juce::Colours::black : juce::Colour (0xFFD8D8D8));
}
