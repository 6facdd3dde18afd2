#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A menu as the desktop's menus are: a click outside it only closes it.

    The framework closes a menu at a click outside it and, the menu being no
    longer modal, hands the same click on to what lies under the pointer: a
    rack tab, a main-window button. Here a modal catcher lies under the menu
    and takes that click; it lets go once the menu has been handled and the
    button is up, or at the next press.
*/
namespace menuclicks
{
    /** As menu.showMenuAsync (options, callback): returns at once, and the
        callback (owned from now on) gets the menu's result. */
    void showMenuAsync (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                        juce::ModalComponentManager::Callback* callback);
}
