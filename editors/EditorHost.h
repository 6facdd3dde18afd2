#pragma once

#include <juce_core/juce_core.h>

class Outboard;
class PacketReader;

//==============================================================================
/** The shared mode of the program, which the host keeps and the editor
    screens move through 3, 4 and 5. */
constexpr int appModePopupOpen    = 1;   // the unit popup is open
constexpr int appModeMainView     = 2;   // main view shown; discovery may run
constexpr int appModeChangingUnit = 3;   // an editor's unit list is switching units
constexpr int appModeRunning      = 4;   // a recall is running
constexpr int appModeStopped      = 5;   // a recall was stopped

//==============================================================================
/**
    What the editor screens and their dialogs ask of the main component that
    holds them (their `owner`): the calls they make and nothing else, so that
    they depend on no more of it. The main component implements every call.

    Each call's own body answers as no host would: no mode, no unit, no
    reader, width 0, and nothing done. A screen whose owner is not set yet
    is answered so (EditorFramework::hostOf), which is how every screen
    operation tolerates a missing owner.

    Message thread only.
*/
class EditorHost
{
public:
    virtual ~EditorHost() = default;

    /** The shared mode: appModePopupOpen ... appModeStopped. */
    virtual int getAppMode() const                  { return 0; }
    virtual void setAppMode (int)                    {}

    /** The index of the unit being shown in the unit list. */
    virtual int getSelectedUnit() const              { return 0; }

    /** The live and the paired stored model of the unit at getSelectedUnit,
        and its role; null (false) when the index is past the end of the list. */
    virtual Outboard* selectedUnitModel() const      { return nullptr; }
    virtual Outboard* selectedStoreModel() const     { return nullptr; }
    virtual bool isSelectedUnitPrimary() const       { return false; }

    /** The reader of the shown 3190, 6420 or 6430, or null. */
    virtual PacketReader* getCurrentReader() const   { return nullptr; }

    /** The role reader of a 6460 or 6440 of that role, or null (also for the
        types that come in no roles). */
    virtual PacketReader* getRoleReader (int /*productId*/, bool /*primary*/)   { return nullptr; }

    /** Deletes the role reader of that type and role, or for a type in no
        roles (productId 0 included) the current reader, and clears its place. */
    virtual void deleteReader (int /*productId*/, bool /*primary*/)   {}

    /** Starts (or restarts) and stops the refresh of the shown editor. */
    virtual void startEditorRefresh (int /*intervalMs*/)   {}
    virtual void stopEditorRefresh()                 {}

    /** The host's width: the dialogs take their size by it. */
    virtual int getHostWidth() const                 { return 0; }

    /** A warning the host shows soon, outside the caller's own callback. */
    virtual void setPendingWarning (const juce::String&)   {}

    /** Shows the unit of that unit-list item id (index + 1) in its editor. */
    virtual void selectUnit (int /*itemId*/)         {}

    /** Marks the item "(Reset)" in every editor's unit list. */
    virtual void markUnitReset (int /*itemId*/)      {}

    virtual void toggleWindowSize()                  {}
    virtual void returnToMainView()                  {}
    virtual void stopAllAndQuit()                    {}
};
