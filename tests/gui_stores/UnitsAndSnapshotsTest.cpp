/*
 * Checks a dialog that sets a column of units beside a column of stores and lets the user pair
 * them row by row. The dialog tests fill it through showRows, press its buttons as a user would,
 * then compare the entries it holds with what its labels and buttons show. Pairing and moving meet
 * in matchIndex, which is -1 for an unmatched entry: a matched entry stays where it is, and an
 * unmatched one can move only when its column holds another unmatched one. The rule for moves is
 * also tested without a dialog, on bare vectors of entries.
 */
#include "app/UnitsAndSnapshots.h"

#include <gtest/gtest.h>
#include "WaitUntil.h"

namespace
{
    // The label doubles as the unit name. In these tests a matched entry carries the number of its
    // own row as match, since partners stand side by side.
    StoreEntry row (const char* model, const char* label, int match, bool primary = false)
    {
        StoreEntry e;
        e.model = model;
        e.label = label;
        e.unitName = label;
        e.primary = primary;
        e.matchIndex = match;
        return e;
    }

    // Builds one column from its matchIndex values alone, labelling the rows "0", "1" and so on by
    // position. The temporary string behind each label lives until push_back is done, so its
    // pointer stays good throughout the call to row.
    std::vector<StoreEntry> column (std::initializer_list<int> matches)
    {
        std::vector<StoreEntry> rows;
        int r = 0;

        for (auto m : matches)
            rows.push_back (row ("6420", juce::String (r++).toRawUTF8(), m));

        return rows;
    }

    // triggerClick only posts the click and returns before the button has acted on it. Without the
    // wait for delivery, the checks that follow a click would still see the old state.
    void click (juce::Button& b)
    {
        b.triggerClick();
        EXPECT_TRUE (messagesDelivered());    // the click is delivered
    }

    // Both colours must fit: a green background with any text colour but white doesn't count as
    // matched.
    bool isGreen (juce::Label& l)
    {
        return l.findColour (juce::Label::backgroundColourId) == juce::Colour (0xFF008000)
            && l.findColour (juce::Label::textColourId) == juce::Colour (0xFFFFFFFF);
    }
}

TEST (UnitsAndSnapshots, LayoutFollowsTheRowsInUse)
{
    struct Case { int units, stores, buttonsY, height; };
    // The longer column sets the layout, so 2 against 1 and 1 against 2 give the same numbers.
    // From 2 rows to 16 the buttons go down from 152 to 600, which is 448 over 14 rows or 32 a
    // row, and the height stays 30 below the buttons' top.
    const Case cases[] = { { 2, 1, 152, 182 }, { 1, 2, 152, 182 }, { 16, 16, 600, 630 }, { 3, 16, 600, 630 } };

    for (auto& c : cases)
    {
        UnitsAndSnapshots dialog;
        std::vector<StoreEntry> units (c.units, row ("6420", "U", -1)), stores (c.stores, row ("6420", "S", -1));
        dialog.showRows (units, stores);

        EXPECT_EQ (dialog.getOkButton().getY(), c.buttonsY);
        EXPECT_EQ (dialog.getCancelButton().getY(), c.buttonsY);
        EXPECT_EQ (dialog.getCancelButton().getX(), 486);
        EXPECT_EQ (dialog.getHeight(), c.height);
        EXPECT_EQ (dialog.getWidth(), 600);

        // Goes past the rows in use, as the widgets of unused rows must exist and be hidden. With
        // 3 units and 16 stores, match buttons show on rows 0 to 2 only.
        for (int r = 0; r < UnitsAndSnapshots::numRows; ++r)
        {
            EXPECT_EQ (dialog.getMatchButton (r)->isVisible(), r < std::min (c.units, c.stores)) << r;
            EXPECT_EQ (dialog.getUnitLabel (r)->isVisible(), r < c.units) << r;
            EXPECT_EQ (dialog.getStoreLabel (r)->isVisible(), r < c.stores) << r;
        }
    }
}

TEST (UnitsAndSnapshots, ProposalIsShownWithLabelsAndColours)
{
    UnitsAndSnapshots dialog;
    // The third unit has an empty label, so its text must be the model alone, without brackets.
    dialog.showRows ({ row ("6420", "A", -1), row ("6460", "Primary", 1, true), row ("3190/R", "", -1) },
                     { row ("6420", "C", -1), row ("6460", "Primary", 1, true) });

    EXPECT_EQ (dialog.getUnitLabel (0)->getText(), "6420[A]");
    EXPECT_EQ (dialog.getUnitLabel (2)->getText(), "3190/R");
    EXPECT_EQ (dialog.getStoreLabel (1)->getText(), "6460[Primary]");

    EXPECT_FALSE (dialog.getMatchButton (0)->getToggleState());
    EXPECT_EQ (dialog.getMatchButton (0)->getButtonText(), "~Match");
    EXPECT_TRUE (dialog.getMatchButton (1)->getToggleState());
    EXPECT_EQ (dialog.getMatchButton (1)->getButtonText(), "Match");
    EXPECT_FALSE (isGreen (*dialog.getUnitLabel (0)));
    EXPECT_TRUE (isGreen (*dialog.getUnitLabel (1)));
    EXPECT_TRUE (isGreen (*dialog.getStoreLabel (1)));
    EXPECT_FALSE (dialog.getMatchButton (2)->isVisible());   // no store beside the 3190
}

TEST (UnitsAndSnapshots, MatchRefusesOtherModelsAndRoles)
{
    struct Case { StoreEntry unit, store; bool accepted; };
    // Model and primary flag decide, not the label: "A" pairs with "C" in the first case, while
    // two entries labelled "A" are refused in the second because their models differ.
    const Case cases[] =
    {
        { row ("6420", "A", -1),                row ("6420", "C", -1),                true },
        { row ("6420", "A", -1),                row ("6430", "A", -1),                false },
        { row ("6460", "Primary", -1, true),    row ("6460", "Secondary", -1, false), false },
        { row ("6440", "Secondary", -1, false), row ("6440", "Secondary", -1, false), true },
    };

    for (auto& c : cases)
    {
        UnitsAndSnapshots dialog;
        // Row 1 stays unmatched in both columns, so whether it can move depends only on what the
        // click does to row 0.
        dialog.showRows ({ c.unit, row ("6420", "B", -1) }, { c.store, row ("6420", "D", -1) });
        click (*dialog.getMatchButton (0));

        EXPECT_EQ (dialog.getMatchButton (0)->getToggleState(), c.accepted) << c.unit.model << "/" << c.store.model;
        EXPECT_EQ (dialog.getMatchButton (0)->getButtonText(), c.accepted ? "Match" : "~Match");
        EXPECT_EQ (dialog.getUnitRows()[0].matchIndex, c.accepted ? 0 : -1);
        EXPECT_EQ (dialog.getStoreRows()[0].matchIndex, c.accepted ? 0 : -1);
        EXPECT_EQ (isGreen (*dialog.getStoreLabel (0)), c.accepted);

        // row 0 matched leaves row 1 alone in its column: nothing to move it to
        EXPECT_EQ (dialog.getUnitUpButton (1)->isVisible(), ! c.accepted);
    }
}

TEST (UnitsAndSnapshots, UndoingAMatchBringsBackTheMoves)
{
    UnitsAndSnapshots dialog;
    dialog.showRows ({ row ("6420", "A", 0), row ("6420", "B", -1) }, { row ("6420", "A", 0), row ("6420", "C", -1) });

    EXPECT_FALSE (dialog.getUnitDownButton (0)->isVisible());
    EXPECT_FALSE (dialog.getStoreUpButton (1)->isVisible());

    // The button is a toggle: pressed on a matched row it sets the pair back to -1. Both columns
    // then have two unmatched entries again, which is why the move buttons return.
    click (*dialog.getMatchButton (0));

    EXPECT_EQ (dialog.getMatchButton (0)->getButtonText(), "~Match");
    EXPECT_EQ (dialog.getUnitRows()[0].matchIndex, -1);
    EXPECT_FALSE (isGreen (*dialog.getUnitLabel (0)));
    EXPECT_TRUE (dialog.getUnitDownButton (0)->isVisible());
    EXPECT_TRUE (dialog.getStoreUpButton (1)->isVisible());
}

TEST (UnitsAndSnapshots, MoveTestsLookForAnotherUnmatchedEntry)
{
    // matchIndex per row; -1 unmatched
    const auto rows = column ({ -1, 1, -1, 3, 4 });

    struct Case { int row; bool up, down; };
    // Row 0 can go down because row 2 is unmatched too, and row 2 can go up because of row 0. Rows
    // 1 and 4 are matched and stay put. Row 7 lies past the five entries and must give false both
    // ways.
    const Case cases[] = { { 0, false, true }, { 1, false, false }, { 2, true, false }, { 4, false, false }, { 7, false, false } };

    for (auto& c : cases)
    {
        EXPECT_EQ (UnitsAndSnapshots::canMoveEntryUp (rows, c.row), c.up) << c.row;
        EXPECT_EQ (UnitsAndSnapshots::canMoveEntryDown (rows, c.row), c.down) << c.row;
    }

    const auto allMatched = column ({ 0, 1 });
    EXPECT_FALSE (UnitsAndSnapshots::canMoveEntryDown (allMatched, 0));
    EXPECT_FALSE (UnitsAndSnapshots::canMoveEntryUp (allMatched, 1));
}

TEST (UnitsAndSnapshots, MovesSkipMatchedRows)
{
    UnitsAndSnapshots dialog;
    dialog.showRows ({ row ("6420", "U0", -1), row ("6420", "U1", 1), row ("6420", "U2", 2) },
                     { row ("6420", "S0", -1), row ("6420", "U1", 1), row ("6420", "U2", 2), row ("6420", "S3", -1) });

    // Down from row 0: the only unmatched entry below is the last row.
    ASSERT_TRUE (dialog.getStoreDownButton (0)->isVisible());
    // A move swaps the two unmatched entries and shifts nothing between them: S0, U1, U2, S3
    // becomes S3, U1, U2, S0.
    click (*dialog.getStoreDownButton (0));

    EXPECT_EQ (dialog.getStoreRows()[0].label, "S3");
    EXPECT_EQ (dialog.getStoreRows()[3].label, "S0");
    EXPECT_EQ (dialog.getStoreLabel (0)->getText(), "6420[S3]");
    EXPECT_EQ (dialog.getStoreLabel (3)->getText(), "6420[S0]");
    EXPECT_EQ (dialog.getStoreRows()[1].label, "U1");   // matched rows stay

    // and back up over the matched rows to the top
    click (*dialog.getStoreUpButton (3));
    EXPECT_EQ (dialog.getStoreRows()[0].label, "S0");
    EXPECT_EQ (dialog.getStoreLabel (3)->getText(), "6420[S3]");

    // The unit column has no second unmatched entry: no moves there.
    EXPECT_FALSE (dialog.getUnitDownButton (0)->isVisible());
}

TEST (UnitsAndSnapshots, OkAndCancelEndTheModalLoop)
{
    struct Case { bool ok; int expected; };

    for (auto c : { Case { true, pairingAccepted }, Case { false, 0 } })
    {
        UnitsAndSnapshots dialog;
        dialog.showRows ({ row ("6420", "A", -1) }, { row ("6420", "B", -1) });

        juce::DialogWindow::LaunchOptions options;
        // The dialog lives on the stack, so the window must show it without taking ownership, or
        // it would be deleted twice.
        options.content.setNonOwned (&dialog);
        options.dialogTitle = "Units And Recall Stores";

        // runModal blocks until the dialog is closed, so the click has to be scheduled beforehand;
        // the modal loop then delivers it. The reference to the dialog holds because the dialog
        // outlives that loop, while c is copied.
        juce::Timer::callAfterDelay (100, [&dialog, c] { (c.ok ? dialog.getOkButton() : dialog.getCancelButton()).triggerClick(); });
        EXPECT_EQ (options.runModal(), c.expected);
    }
}
