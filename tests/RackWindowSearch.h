#pragma once

// Finding the "Simulated rack" window's tabs, pages and controls as a
// person finds them: by the names they show.

#include "app/SimulatedRackWindow.h"
#include "app/rack/RackList.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rackwindow
{
    /** A rack as --simulate lists it ("3190,6420:Bass"); a list it refuses fails the test. */
    inline std::shared_ptr<SimulatedRack> rackOf (const juce::String& units)
    {
        juce::String error;
        auto rack = RackList::buildRack (units, error);
        EXPECT_NE (rack, nullptr) << error;
        return rack;
    }

    template <typename ComponentType>
    void collect (juce::Component& root, std::vector<ComponentType*>& found)
    {
        if (auto* c = dynamic_cast<ComponentType*> (&root))
            found.push_back (c);

        for (auto* child : root.getChildren())
            collect (*child, found);
    }

    template <typename ComponentType>
    std::vector<ComponentType*> allOf (juce::Component& root)
    {
        std::vector<ComponentType*> found;
        collect (root, found);
        return found;
    }

    template <typename ComponentType>
    ComponentType* findNamed (juce::Component& root, const juce::String& name)
    {
        if (auto* c = dynamic_cast<ComponentType*> (&root); c != nullptr && root.getName() == name)
            return c;

        for (auto* child : root.getChildren())
            if (auto* found = findNamed<ComponentType> (*child, name))
                return found;

        return nullptr;
    }

    inline std::vector<juce::TextButton*> tabsOf (juce::Component& window)
    {
        std::vector<juce::TextButton*> tabs;

        if (auto* column = findNamed<juce::Component> (window, "unit tabs"))
            for (auto* child : column->getChildren())
                if (auto* tab = dynamic_cast<juce::TextButton*> (child))
                    tabs.push_back (tab);

        return tabs;
    }

    /** Chooses a unit's tab as a click would and waits until its page shows. */
    inline juce::Viewport* choose (juce::Component& window, const juce::String& tabName)
    {
        for (auto* tab : tabsOf (window))
            if (tab->getName() == tabName)
                tab->triggerClick();

        auto* page = findNamed<juce::Viewport> (window, tabName);
        messageloop::pumpUntil ([page] { return page != nullptr && page->isShowing(); });
        return page;
    }
}
