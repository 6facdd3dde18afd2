#pragma once

#include "StoreEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class VeskRecall;

/** The result with which the "Units And Recall Stores" dialog ends on OK
    (Cancel, Escape and the close button end it with 0). */
constexpr int pairingAccepted = 1234;

//==============================================================================
/**
    Content of the "Units And Recall Stores" dialog: the attached units on the
    left, the stored units on the right, one per row. The proposed pairing
    stands side by side; Match confirms or undoes a row, and the up and down
    buttons move unmatched entries among the unmatched rows of their column.
    OK hands both columns to the main component as pairedUnits/pairedStores.
*/
class UnitsAndSnapshots  : public juce::Component,
                           public juce::Button::Listener
{
public:
    static constexpr int numRows = 16;

    UnitsAndSnapshots();
    ~UnitsAndSnapshots() override;

    /** Builds the proposed rows from the main component's unit list and store
        units and lays the dialog out for them. Call once, before showing. */
    void pairStoreWithUnits (VeskRecall& main);

    /** Shows the given rows (what pairStoreWithUnits does after the proposal). */
    void showRows (std::vector<StoreEntry> units, std::vector<StoreEntry> stores);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void acceptPairing();
    void cancelPairing();
    void toggleMatch (int row);
    void moveUnitUp (int row);
    void moveUnitDown (int row);
    void moveStoreUp (int row);
    void moveStoreDown (int row);
    void updateMoveButtons();

    static bool canMoveEntryUp (const std::vector<StoreEntry>& column, int row);
    static bool canMoveEntryDown (const std::vector<StoreEntry>& column, int row);

    /** Stored units the proposal had no row left for. */
    int getNumUnlistedStores() const noexcept                     { return unlistedStores; }

    const std::vector<StoreEntry>& getUnitRows() const noexcept   { return unitRows; }
    const std::vector<StoreEntry>& getStoreRows() const noexcept  { return storeRows; }

    juce::Label* getUnitLabel (int row) const noexcept            { return unitLabels[(size_t) row]; }
    juce::Label* getStoreLabel (int row) const noexcept           { return storeLabels[(size_t) row]; }
    juce::TextButton* getMatchButton (int row) const noexcept     { return matchButtons[(size_t) row]; }
    juce::TextButton* getUnitUpButton (int row) const noexcept    { return unitUpButtons[(size_t) row]; }
    juce::TextButton* getUnitDownButton (int row) const noexcept  { return unitDownButtons[(size_t) row]; }
    juce::TextButton* getStoreUpButton (int row) const noexcept   { return storeUpButtons[(size_t) row]; }
    juce::TextButton* getStoreDownButton (int row) const noexcept { return storeDownButtons[(size_t) row]; }
    juce::TextButton& getOkButton() noexcept                      { return okButton; }
    juce::TextButton& getCancelButton() noexcept                  { return cancelButton; }

private:
    enum class Column { units, stores };

    void moveEntry (Column, int row, bool up);
    void setRowColours (juce::Label&, bool matched);
    void exitModal (int result);

    static juce::String labelText (const StoreEntry&);

    VeskRecall* owner = nullptr;
    std::vector<StoreEntry> unitRows, storeRows;
    int unlistedStores = 0;

    std::array<juce::Label*, numRows> unitLabels {}, storeLabels {};
    std::array<juce::TextButton*, numRows> unitUpButtons {}, unitDownButtons {},
                                           storeUpButtons {}, storeDownButtons {},
                                           matchButtons {};

    juce::Label unitsHeading, storesHeading;
    juce::TextButton okButton, cancelButton;
    juce::OwnedArray<juce::Component> rowChildren;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitsAndSnapshots)
};
