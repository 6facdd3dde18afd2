#include "app/rack/RackContent.h"

#include "app/rack/RackUnitPage.h"
#include "app/rack/RackUnitPanel.h"
#include "sim/SimulatedRack.h"

RackContent::RackContent (SimulatedRack& rack)
{
    for (int i = 0; i < rack.getNumUnits(); ++i)
    {
        auto* unit = rack.getUnit (i);

        if (unit == nullptr)
            continue;

        // told from here on, so a rename while the tab is made is not missed
        const int index = (int) units.size();
        auto watch = std::make_unique<RackUnitWatch> (*unit);
        watch->onIdentityChanged = [this, index] { followName (index); };
        watch->onIdentifyStarted = [this] { startFlashing(); };
        watches.push_back (std::move (watch));

        const auto name = RackTabColumn::tabText (*unit);
        tabColumn.addTab (*unit);
        widestTab = juce::jmax (widestTab, RackTabColumn::widestTabWidth (*unit));

        auto page = std::make_unique<RackUnitPage> (*unit);
        page->setName (name);
        addChildComponent (*page);
        pages.push_back (std::move (page));
        units.push_back (unit);
    }

    tabColumn.onChoose = [this] (int index) { show (index); };
    addAndMakeVisible (tabColumn);

    if (! units.empty())
        show (0);

    // room for the widest tab any rename can bring, so that no rename
    // makes a page scroll sideways or lose a column
    tabWidth = tabColumn.getNeededWidth();
    setSize (widestTab + juce::jmax ((int) RackUnitPanel::preferredWidth, getWidestPanel()) + 24, 620);

    // a unit may have been asked before its window opened
    for (auto* unit : units)
        if (unit->isIdentifying())
            startFlashing();
}

RackContent::~RackContent()
{
    stopTimer();
}

int RackContent::getNarrowestWidth() const
{
    return widestTab + getWidestPanel() + tabColumn.getScrollBarThickness();
}

int RackContent::getWidestPanel() const
{
    // every page in sight without a sideways scroll, the widest row among them
    int widest = RackUnitPanel::narrowestWidth;

    for (auto& page : pages)
        widest = juce::jmax (widest, page->getNarrowestWidth());

    return widest;
}

void RackContent::resized()
{
    auto area = getLocalBounds();
    tabColumn.setBounds (area.removeFromLeft (tabWidth));

    for (auto& page : pages)
        page->setBounds (area);
}

void RackContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF262626));
}

void RackContent::show (int index)
{
    tabColumn.choose (index);

    for (size_t i = 0; i < pages.size(); ++i)
        pages[i]->setVisible ((int) i == index);
}

void RackContent::followName (int index)
{
    auto& unit = *units[(size_t) index];

    if (const auto name = RackTabColumn::tabText (unit); name != pages[(size_t) index]->getName())
    {
        tabColumn.setTabText (index, unit);
        pages[(size_t) index]->setName (name);

        // as wide as the names held now need, so that a long name gone
        // gives the pages their room back
        if (tabColumn.getNeededWidth() != tabWidth)
        {
            tabWidth = tabColumn.getNeededWidth();
            resized();
        }
    }
}

void RackContent::startFlashing()
{
    if (isTimerRunning())
        return;     // its next tick takes in the new one

    flashPhase = -1;

    if (flashTick())    // lit at once, not a tick later
        startTimer (flashIntervalMs);
}

bool RackContent::flashTick()
{
    ++flashPhase;
    bool anyIdentifying = false;

    for (int i = 0; i < (int) units.size(); ++i)
    {
        const bool identifying = units[(size_t) i]->isIdentifying();
        anyIdentifying = anyIdentifying || identifying;
        tabColumn.setFlashing (i, identifying && (flashPhase % 2) == 0);
    }

    return anyIdentifying;
}

void RackContent::timerCallback()
{
    if (! flashTick())
        stopTimer();
}
