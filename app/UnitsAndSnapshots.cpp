/*
 * Shows two columns of entries side by side and lets the user confirm pairs row by row. The
 * constructor makes the widgets for all rows once; pairStoreWithUnits gets a proposal and hands it
 * to showRows, which fills unitRows and storeRows and shows the widgets they need. From then on
 * both vectors keep their length, and clicks go through buttonClicked to toggleMatch or moveEntry.
 * The matchIndex of an entry decides its colour and its arrows: -1 leaves it free to move, a row
 * number pins it. Accepting copies both vectors to the owner, cancelling copies nothing.
 */
#include "UnitsAndSnapshots.h"

#include "Pairing.h"
#include "VeskRecall.h"

namespace
{
    const juce::Colour matchedBackground { 0xFF008000 };
    const juce::Colour matchedText       { 0xFFFFFFFF };
    const juce::Colour plainText         { 0xFF000000 };
    const juce::Colour transparent       { 0x00000000 };

    // Top edge of a row's widgets, counted from 0: row 0 stands at 56, row 15 at 536.
    constexpr int rowY (int row)   { return 56 + 32 * row; }

    juce::Font regularFont (float height)
    {
        return juce::Font (height).withTypefaceStyle ("Regular");
    }
}

//==============================================================================
UnitsAndSnapshots::UnitsAndSnapshots()
{
    auto setUpHeading = [this] (juce::Label& heading, const char* name, const char* text, int x)
    {
        heading.setName (name);
        heading.setText (text, juce::dontSendNotification);
        heading.setFont (regularFont (24.0f));
        heading.setJustificationType (juce::Justification::centred);
        heading.setColour (juce::Label::textColourId, plainText);
        heading.setEditable (false);
        heading.setBounds (x, 10, 120, 36);
        addAndMakeVisible (heading);
    };

    setUpHeading (unitsHeading, "UnitsLabel", "Units", 90);
    setUpHeading (storesHeading, "SnapsLabel", "Recall Stores", 390);

    // rowChildren owns the new button from the moment it exists; the arrays filled below keep
    // plain pointers for access by row. The name plays no part in handling clicks, since
    // buttonClicked compares pointers.
    auto addButton = [this] (const juce::String& name, const char* text, juce::Rectangle<int> bounds)
    {
        auto* b = new juce::TextButton (name);
        rowChildren.add (b);
        b->setButtonText (text);
        b->setBounds (bounds);
        b->addListener (this);
        addAndMakeVisible (b);
        return b;
    };

    auto addLabel = [this] (const juce::String& name, juce::Justification justification, int x, int y)
    {
        auto* l = new juce::Label (name);
        rowChildren.add (l);
        l->setFont (regularFont (15.0f));
        l->setJustificationType (justification);
        l->setEditable (false);
        l->setColour (juce::Label::outlineColourId, plainText);
        l->setColour (juce::Label::textColourId, plainText);
        l->setColour (juce::Label::backgroundColourId, transparent);
        l->setBounds (x, y, 192, 24);
        addAndMakeVisible (l);
        return l;
    };

    // All rows are built here and live as long as the dialog, so showRows has to hide and show
    // widgets but never makes or deletes one. Names count from 1: row 0 holds "UU1", "UnitLab1"
    // and so on.
    for (int r = 0; r < numRows; ++r)
    {
        const auto n = juce::String (r + 1);
        const auto y = rowY (r);
        const auto i = (size_t) r;

        unitUpButtons[i]    = addButton ("UU" + n, "^", { 4, y, 24, 24 });
        unitLabels[i]       = addLabel ("UnitLab" + n, juce::Justification::centredRight, 32, y);
        unitDownButtons[i]  = addButton ("UD" + n, "v", { 230, y, 24, 24 });

        auto* match = addButton ("Match" + n, "~Match", { 268, y, 64, 24 });
        // The button flips its own state before its listeners are called, so toggleMatch finds the
        // state the user has just asked for, not the one before the click.
        match->setClickingTogglesState (true);
        match->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF555555));
        match->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF008000));
        match->setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
        matchButtons[i] = match;

        storeUpButtons[i]   = addButton ("SU" + n, "^", { 348, y, 24, 24 });
        storeLabels[i]      = addLabel ("SnapLab" + n, juce::Justification::centredLeft, 376, y);
        storeDownButtons[i] = addButton ("SD" + n, "v", { 572, y, 24, 24 });
    }

    okButton.setName ("OK");
    okButton.setButtonText ("OK");
    // This height is a start value; showRows moves both buttons up or down to follow the number of
    // rows in use.
    okButton.setBounds (50, 568, 64, 24);
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    cancelButton.setName ("Cancel");
    cancelButton.setButtonText ("Cancel");
    cancelButton.setBounds (486, 568, 64, 24);
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);

    setSize (600, 600);
}

UnitsAndSnapshots::~UnitsAndSnapshots()
{
    // rowChildren holds labels as well as buttons, and the cast picks out the buttons, which are
    // what this object listens to. It runs in the destructor's body because the children are still
    // alive there.
    for (auto* c : rowChildren)
        if (auto* b = dynamic_cast<juce::Button*> (c))
            b->removeListener (this);

    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

//==============================================================================
void UnitsAndSnapshots::pairStoreWithUnits (VeskRecall& main)
{
    // Kept for acceptPairing, so the main component has to outlive the dialog's use. When rows are
    // set through showRows alone it stays null, and OK then ends the dialog without copying
    // anything.
    owner = &main;
    auto proposal = Pairing::propose (main.unitList, main.storeUnits);
    unlistedStores = proposal.unlistedStores;
    showRows (std::move (proposal.unitRows), std::move (proposal.storeRows));
}

// Puts all rows back to hidden and unmatched, then builds the new state on top, so a call with
// fewer rows leaves nothing of an earlier one on view. Which entries start as matched is read from
// the matchIndex they bring along.
void UnitsAndSnapshots::showRows (std::vector<StoreEntry> units, std::vector<StoreEntry> stores)
{
    unitRows = std::move (units);
    storeRows = std::move (stores);

    // The dialog has no room beyond its rows; the caller proposes no more.
    if (unitRows.size() > (size_t) numRows)   unitRows.resize ((size_t) numRows);
    if (storeRows.size() > (size_t) numRows)  storeRows.resize ((size_t) numRows);

    const auto numUnits  = (int) unitRows.size();
    const auto numStores = (int) storeRows.size();
    // The longer column sets the dialog's height, the shorter one the number of Match buttons.
    // With 5 units and 3 stores, numUsed is 5 and numBoth is 3, so rows 0 to 2 get a Match button.
    const auto numUsed   = juce::jmax (numUnits, numStores);
    const auto numBoth   = juce::jmin (numUnits, numStores);

    for (int r = 0; r < numRows; ++r)
    {
        const auto i = (size_t) r;

        for (auto* c : { (juce::Component*) unitLabels[i], (juce::Component*) storeLabels[i],
                         (juce::Component*) unitUpButtons[i], (juce::Component*) unitDownButtons[i],
                         (juce::Component*) storeUpButtons[i], (juce::Component*) storeDownButtons[i],
                         (juce::Component*) matchButtons[i] })
            c->setVisible (false);

        // Without dontSendNotification the change would count as a click and run toggleMatch in
        // the middle of the setup.
        matchButtons[i]->setToggleState (false, juce::dontSendNotification);
        matchButtons[i]->setButtonText ("~Match");
        matchButtons[i]->setVisible (r < numBoth);
        setRowColours (*unitLabels[i], false);
        setRowColours (*storeLabels[i], false);
    }

    // Leaves one row's step free below the last used row. For 5 rows the last one stands at 184,
    // the buttons at 248, and the dialog is 278 high.
    const auto buttonsY = 88 + 32 * numUsed;
    okButton.setTopLeftPosition (okButton.getX(), buttonsY);
    cancelButton.setTopLeftPosition (cancelButton.getX(), buttonsY);
    setBounds (getX(), getY(), 600, buttonsY + 30);

    for (int r = 0; r < numUnits; ++r)
    {
        unitLabels[(size_t) r]->setText (labelText (unitRows[(size_t) r]), juce::dontSendNotification);
        unitLabels[(size_t) r]->setVisible (true);
    }

    for (int r = 0; r < numStores; ++r)
    {
        storeLabels[(size_t) r]->setText (labelText (storeRows[(size_t) r]), juce::dontSendNotification);
        storeLabels[(size_t) r]->setVisible (true);
    }

    // Has to come after both vectors are filled and after the loop that hid all the arrows,
    // because it visits just the rows in use.
    updateMoveButtons();

    for (int r = 0; r < numUnits; ++r)
    {
        if (unitRows[(size_t) r].matchIndex != -1)
        {
            // A matched unit below the shorter column's end is coloured too, but it has no Match
            // button to switch on.
            if (r < numBoth)
            {
                matchButtons[(size_t) r]->setToggleState (true, juce::dontSendNotification);
                matchButtons[(size_t) r]->setButtonText ("Match");
            }

            setRowColours (*unitLabels[(size_t) r], true);
        }
    }

    for (int r = 0; r < numStores; ++r)
        if (storeRows[(size_t) r].matchIndex != -1)
            setRowColours (*storeLabels[(size_t) r], true);
}

// Model "A" with label "B" reads "A[B]"; without a label the model stands alone, with no empty
// brackets.
juce::String UnitsAndSnapshots::labelText (const StoreEntry& e)
{
    return e.label.isEmpty() ? e.model : e.model + "[" + e.label + "]";
}

void UnitsAndSnapshots::setRowColours (juce::Label& label, bool matched)
{
    label.setColour (juce::Label::backgroundColourId, matched ? matchedBackground : transparent);
    label.setColour (juce::Label::textColourId, matched ? matchedText : plainText);
}

//==============================================================================
void UnitsAndSnapshots::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFF3F3F3));
}

void UnitsAndSnapshots::resized() {}

void UnitsAndSnapshots::buttonClicked (juce::Button* b)
{
    if (b == &okButton)      { acceptPairing(); return; }
    if (b == &cancelButton)  { cancelPairing(); return; }

    for (int r = 0; r < numRows; ++r)
    {
        const auto i = (size_t) r;

        if (b == unitUpButtons[i])     { moveUnitUp (r); return; }
        if (b == unitDownButtons[i])   { moveUnitDown (r); return; }
        if (b == storeUpButtons[i])    { moveStoreUp (r); return; }
        if (b == storeDownButtons[i])  { moveStoreDown (r); return; }
        if (b == matchButtons[i])      { toggleMatch (r); return; }
    }
}

// Ends the modal state of the dialog window around this component. Placed in no such window, it
// does nothing.
void UnitsAndSnapshots::exitModal (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void UnitsAndSnapshots::acceptPairing()
{
    // The copies are made before the modal state ends, so the rows are in place when the code that
    // opened the dialog sees pairingAccepted.
    if (owner != nullptr)
    {
        owner->pairedStores = storeRows;
        owner->pairedUnits = unitRows;
    }

    exitModal (pairingAccepted);
}

void UnitsAndSnapshots::cancelPairing()
{
    exitModal (0);
}

//==============================================================================
void UnitsAndSnapshots::toggleMatch (int row)
{
    // A pair needs an entry on both sides: with 5 units and 3 stores, row 2 passes and row 3 is
    // turned away.
    if (! juce::isPositiveAndBelow (row, (int) juce::jmin (unitRows.size(), storeRows.size())))
        return;

    auto& unit  = unitRows[(size_t) row];
    auto& store = storeRows[(size_t) row];
    auto& button = *matchButtons[(size_t) row];

    if (button.getToggleState())
    {
        if (! Pairing::canMatch (unit, store))
        {
            // The click has already switched the button on, so a refused pair must switch it back.
            // The text, the colours and both entries have not been touched yet.
            button.setToggleState (false, juce::dontSendNotification);
            return;
        }

        // Both sides store the row they share. The number stays true because a matched entry can
        // neither be moved nor be swapped away by another one.
        unit.matchIndex = store.matchIndex = row;
        button.setButtonText ("Match");
    }
    else
    {
        unit.matchIndex = store.matchIndex = -1;
        button.setButtonText ("~Match");
    }

    setRowColours (*unitLabels[(size_t) row], unit.matchIndex != -1);
    setRowColours (*storeLabels[(size_t) row], store.matchIndex != -1);
    unitLabels[(size_t) row]->repaint();
    storeLabels[(size_t) row]->repaint();

    // One match affects the other rows as well: it may take away the last free place that an entry
    // elsewhere could move to.
    updateMoveButtons();
}

// An entry can go up when it is unmatched and some row above it is unmatched too. In a column of
// matched, free, matched, free, row 3 can move up to row 1, while row 1 cannot move.
bool UnitsAndSnapshots::canMoveEntryUp (const std::vector<StoreEntry>& column, int row)
{
    if (row <= 0 || row >= (int) column.size() || column[(size_t) row].matchIndex >= 0)
        return false;

    for (int r = 0; r < row; ++r)
        if (column[(size_t) r].matchIndex < 0)
            return true;

    return false;
}

bool UnitsAndSnapshots::canMoveEntryDown (const std::vector<StoreEntry>& column, int row)
{
    // The size is cast to int before 1 is subtracted, so an empty column gives -1 and turns away
    // row 0 instead of wrapping round.
    if (row < 0 || row >= (int) column.size() - 1 || column[(size_t) row].matchIndex >= 0)
        return false;

    for (auto r = (size_t) row + 1; r < column.size(); ++r)
        if (column[r].matchIndex < 0)
            return true;

    return false;
}

void UnitsAndSnapshots::updateMoveButtons()
{
    for (int r = 0; r < (int) unitRows.size(); ++r)
    {
        unitUpButtons[(size_t) r]->setVisible (canMoveEntryUp (unitRows, r));
        unitDownButtons[(size_t) r]->setVisible (canMoveEntryDown (unitRows, r));
    }

    for (int r = 0; r < (int) storeRows.size(); ++r)
    {
        storeUpButtons[(size_t) r]->setVisible (canMoveEntryUp (storeRows, r));
        storeDownButtons[(size_t) r]->setVisible (canMoveEntryDown (storeRows, r));
    }
}

void UnitsAndSnapshots::moveUnitUp (int row)     { moveEntry (Column::units, row, true); }
void UnitsAndSnapshots::moveUnitDown (int row)   { moveEntry (Column::units, row, false); }
void UnitsAndSnapshots::moveStoreUp (int row)    { moveEntry (Column::stores, row, true); }
void UnitsAndSnapshots::moveStoreDown (int row)  { moveEntry (Column::stores, row, false); }

// Swaps an entry with the nearest unmatched one in the given direction, jumping over matched rows,
// which keep their places.
void UnitsAndSnapshots::moveEntry (Column column, int row, bool up)
{
    auto& rows   = column == Column::units ? unitRows : storeRows;
    auto& labels = column == Column::units ? unitLabels : storeLabels;
    auto& sameKindButtons = column == Column::units ? (up ? unitUpButtons : unitDownButtons)
                                                    : (up ? storeUpButtons : storeDownButtons);

    // Only a visible button moves an entry, and it is visible only where the move is possible.
    if (! (up ? canMoveEntryUp (rows, row) : canMoveEntryDown (rows, row)))
        return;

    const auto n = (int) rows.size();
    // The end row is the answer when the loops below find nothing nearer, and they leave it
    // untested: the check above has proved that a free row exists on that side. Going up from row
    // 3 with rows 1 and 2 matched gives 0.
    int dest = up ? 0 : n - 1;

    if (up)
    {
        for (int r = row - 1; r >= 1; --r)
            if (rows[(size_t) r].matchIndex < 0)  { dest = r; break; }
    }
    else
    {
        for (int r = row + 1; r <= n - 2; ++r)
            if (rows[(size_t) r].matchIndex < 0)  { dest = r; break; }
    }

    // The labels stay where they are and trade their texts. Colours need no change, since both
    // entries are unmatched.
    auto* from = labels[(size_t) row];
    auto* to   = labels[(size_t) dest];
    const auto fromText = from->getText();
    from->setText (to->getText(), juce::dontSendNotification);
    to->setText (fromText, juce::dontSendNotification);

    // The same rows are free before and after the swap, so the arrows' visibility still holds and
    // is not worked out again.
    std::swap (rows[(size_t) row], rows[(size_t) dest]);

    // Keep the pointer on the entry so that repeated clicks keep moving it.
    if (auto* next = sameKindButtons[(size_t) dest]; next->isVisible())
        juce::Desktop::setMousePosition (next->getScreenBounds().getCentre());
}
