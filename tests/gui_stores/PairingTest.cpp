/*
 * Checks how attached units are paired with the stored ones: when the user has to be asked, which
 * pairs are possible, what rows are proposed and which pairs the accepted rows stand for. The
 * cases are short descriptions that makeUnits and makeStores turn into the objects Pairing works
 * on. propose turns those into unit rows and store rows, and acceptedPairs turns such rows back
 * into pairs of indexes. Two numbers in a row carry this: matchIndex ties a unit row to a store
 * row, with -1 for unmatched, and sourceIndex tells which unit or store the row came from.
 */
#include "app/Pairing.h"
#include "StoreFixtures.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{
    struct DialogCase
    {
        const char* what;
        std::vector<Attached> units;
        std::vector<Stored> stores;
        bool expected;
    };

    // Rows as "model[label]:matchIndex" for compact comparison.
    std::vector<std::string> describe (const std::vector<StoreEntry>& rows)
    {
        std::vector<std::string> out;

        // A row without a label loses its brackets, so an unnamed, unmatched 6430 reads "6430:-1".
        for (auto& r : rows)
            out.push_back (((r.label.isEmpty() ? r.model : r.model + "[" + r.label + "]") + ":" + juce::String (r.matchIndex)).toStdString());

        return out;
    }

    // Rows can stand in another order than the units or stores they were made from, so this order
    // is checked apart from the text.
    std::vector<int> sources (const std::vector<StoreEntry>& rows)
    {
        std::vector<int> out;

        for (auto& r : rows)
            out.push_back (r.sourceIndex);

        return out;
    }
}

TEST (Pairing, DialogIsNeededOnlyWhenPlainUnitsCompete)
{
    // A choice exists only if a plain type has a unit and a store to pair and more than one on
    // either side. Two 6420s against one store need the dialog; two 6430s with no 6430 stored do
    // not. An excluded unit is not counted, and the role settles 6460s and 6440s.
    const DialogCase cases[] =
    {
        { "one 6420 each, names differ",        { { t6420, "A" } },                       { { t6420, "B" } },                         false },
        { "two attached 6420, one stored",      { { t6420, "A" }, { t6420, "B" } },       { { t6420, "A" } },                         true },
        { "one attached 3190, two stored",      { { t3190, "" } },                        { { t3190, "" }, { t3190, "X" } },          true },
        { "two 6430 attached, none stored",     { { t6430, "A" }, { t6430, "B" } },       { { t6420, "A" } },                         false },
        { "second 6420 excluded",               { { t6420, "A" }, { t6420, "B", false, true } }, { { t6420, "A" } },                  false },
        { "6460 pair pairs by role",            { { t6460, "", true }, { t6460, "", false } }, { { t6460, "", 1 }, { t6460, "", 0 } }, false },
        { "6440s never need it",                { { t6440, "", true } },                  { { t6440, "", 1 }, { t6440, "", 1 } },     false },
    };

    for (auto& c : cases)
    {
        auto units = makeUnits (c.units);
        auto stores = makeStores (c.stores);
        EXPECT_EQ (Pairing::needsDialog (units, stores), c.expected) << c.what;
    }
}

TEST (Pairing, AutomaticCandidatesFollowModelAndRole)
{
    // The expected numbers are positions in this list. The third value of a stored entry is its
    // role, 1 for primary and 0 for secondary, so the primary 6460 finds index 1 and the secondary
    // one index 0.
    auto stores = makeStores ({ { t6460, "", 0 }, { t6460, "", 1 }, { t6420, "Other" }, { t6440, "", 1 } });

    struct Case { Attached unit; std::vector<int> expected; };
    const Case cases[] =
    {
        { { t6460, "Main", true },  { 1 } },
        { { t6460, "", false },     { 0 } },
        { { t6420, "Vox" },         { 2 } },   // names are not compared
        { { t6440, "", false },     {} },      // only a primary 6440 is stored
        { { t3190, "" },            {} },
    };

    for (auto& c : cases)
    {
        auto unit = makeUnit (c.unit);
        EXPECT_EQ (Pairing::automaticCandidates (unit, stores), c.expected) << unit.modelLabel << " " << c.unit.name;
    }
}

TEST (Pairing, CanPairChecksTheStoredType)
{
    // Index 0 is a primary 6460 and index 3 a 6420, so the checks on them fail once for the role
    // and once for the type.
    auto stores = makeStores ({ { t6460, "", 1 }, { t3190, "" }, { t6430, "" }, { t6420, "" } });

    auto primaryMixer = makeUnit ({ t6460, "", true });
    auto secondaryMixer = makeUnit ({ t6460, "", false });
    EXPECT_TRUE (Pairing::canPair (primaryMixer, *stores[0]));
    EXPECT_FALSE (Pairing::canPair (secondaryMixer, *stores[0]));
    EXPECT_FALSE (Pairing::canPair (primaryMixer, *stores[3]));

    // A live 3190 or 6430 without model text takes its label when first considered.
    for (auto [type, storeIndex] : { std::pair<int, int> { t3190, 1 }, { t6430, 2 } })
    {
        // canPair can write to the unit, so each type starts from a fresh one with its text
        // emptied.
        auto unit = makeUnit ({ type, "" });
        unit.unitModel->modelText.clear();
        EXPECT_TRUE (Pairing::canPair (unit, *stores[(size_t) storeIndex])) << labelOf (type);
        EXPECT_EQ (unit.unitModel->modelText, labelOf (type));
    }

    // A live 6420 gets no such help.
    auto strip = makeUnit ({ t6420, "" });
    // The store is a 6420 as well, so the empty model text is what makes the pairing fail.
    strip.unitModel->modelText.clear();
    EXPECT_FALSE (Pairing::canPair (strip, *stores[3]));
}

TEST (Pairing, ItemTextNamesTheUnit)
{
    struct Case { Attached unit; const char* expected; };
    // Brackets appear only around a name that is not empty, and the role is added for the 6460 and
    // 6440 but not for plain types.
    const Case cases[] =
    {
        { { t6420, "Vox" },          "6420 [Vox]" },
        { { t6420, "" },             "6420" },
        { { t6460, "Main", true },   "6460 [Main] (Primary)" },
        { { t6440, "", false },      "6440 (Secondary)" },
        { { t3190, "Bus" },          "3190/R [Bus]" },
    };

    for (auto& c : cases)
        EXPECT_EQ (Pairing::itemText (*makeUnit (c.unit).unitModel), juce::String (c.expected));
}

//==============================================================================
TEST (PairingProposal, NamedTwinIsMatchedAndTheOtherIsOnlyProposed)
{
    // Unit B and store B share a name and are matched in row 1. Store C, left over, moves up to
    // row 0 beside unit A, but both keep -1 until the user joins them. That is why the store rows
    // come from sources 1 and 0.
    auto units = makeUnits ({ { t6420, "A" }, { t6420, "B" } });
    auto stores = makeStores ({ { t6420, "B" }, { t6420, "C" } });

    const auto p = Pairing::propose (units, stores);

    EXPECT_EQ (describe (p.unitRows),  (std::vector<std::string> { "6420[A]:-1", "6420[B]:1" }));
    EXPECT_EQ (describe (p.storeRows), (std::vector<std::string> { "6420[C]:-1", "6420[B]:1" }));
    EXPECT_EQ (sources (p.storeRows), (std::vector<int> { 1, 0 }));
}

TEST (PairingProposal, PairedTypesMatchByRoleWhateverTheNames)
{
    // The secondary 6440 takes store 2, which has its role, and not store 0, which comes first.
    // The primary 6440 is left without a partner and goes to the end of the store rows.
    auto units = makeUnits ({ { t6460, "Main", true }, { t6440, "", false } });
    auto stores = makeStores ({ { t6440, "Old", 1 }, { t6460, "Other", 1 }, { t6440, "", 0 } });

    const auto p = Pairing::propose (units, stores);

    EXPECT_EQ (describe (p.unitRows),  (std::vector<std::string> { "6460[Primary]:0", "6440[Secondary]:1" }));
    EXPECT_EQ (describe (p.storeRows), (std::vector<std::string> { "6460[Primary]:0", "6440[Secondary]:1", "6440[Primary]:-1" }));
}

TEST (PairingProposal, UnnamedUnitIsNeverProposedMatched)
{
    // Two empty names do not count as equal names, so nothing is matched even though the types
    // agree. The two lists may also differ in length.
    auto units = makeUnits ({ { t6430, "" }, { t6430, "" } });
    auto stores = makeStores ({ { t6430, "" } });

    const auto p = Pairing::propose (units, stores);

    EXPECT_EQ (describe (p.unitRows),  (std::vector<std::string> { "6430:-1", "6430:-1" }));
    EXPECT_EQ (describe (p.storeRows), (std::vector<std::string> { "6430:-1" }));
}

TEST (PairingProposal, ExcludedUnitStillTakesPartInTheFirstPass)
{
    // The excluded X takes the only 6420 store first, so Y is a leftover.
    auto units = makeUnits ({ { t6420, "X", false, true }, { t6420, "Y" }, { t3190, "" } });
    auto stores = makeStores ({ { t6420, "Z" }, { t3190, "" } });

    const auto p = Pairing::propose (units, stores);

    // X itself gets no row, yet it has used up Z in the first pass. Y therefore comes after the
    // 3190, which did find a store, and Z is still listed for the user to choose.
    EXPECT_EQ (describe (p.unitRows),  (std::vector<std::string> { "3190/R:-1", "6420[Y]:-1" }));
    EXPECT_EQ (sources (p.unitRows), (std::vector<int> { 2, 1 }));
    EXPECT_EQ (describe (p.storeRows), (std::vector<std::string> { "3190/R:-1", "6420[Z]:-1" }));
}

TEST (PairingProposal, StoresBeyondTheRowsAreCountedNotListed)
{
    std::vector<Stored> many;

    // The number in each name equals its position, so S7 must come back with sourceIndex 7.
    for (int i = 0; i < 20; ++i)
        many.push_back ({ t3190, "S" + std::to_string (i) });

    auto units = makeUnits ({ { t3190, "S7" }, { t6420, "" } });
    auto stores = makeStores (many);

    const auto p = Pairing::propose (units, stores);

    // Asserted, not expected, because the lines below index into the rows.
    ASSERT_EQ (p.storeRows.size(), (size_t) Pairing::maxDialogRows);
    EXPECT_EQ (p.unlistedStores, 20 - Pairing::maxDialogRows);
    EXPECT_EQ (p.storeRows[0].sourceIndex, 7);     // the named twin stands beside its unit
    EXPECT_EQ (p.storeRows[0].matchIndex, 0);
    EXPECT_EQ (p.storeRows[1].sourceIndex, 0);     // then the others in store order
}

//==============================================================================
TEST (PairingAccepted, RowsAreJoinedByIndexNotByText)
{
    // Two stored units with the same text: which is which must follow the rows.
    auto units = makeUnits ({ { t6420, "B" }, { t6420, "C" } });
    auto stores = makeStores ({ { t6420, "A" }, { t6420, "A" } });

    // The text is the same for both store rows, so only match and source can tell them apart.
    auto row = [] (const char* name, int match, int source)
    {
        StoreEntry e;
        e.model = "6420";
        e.label = e.unitName = name;
        e.matchIndex = match;
        e.sourceIndex = source;
        return e;
    };

    const std::vector<StoreEntry> unitRows  { row ("B", 0, 0), row ("C", 1, 1) };
    const std::vector<StoreEntry> storeRows { row ("A", 0, 1), row ("A", 1, 0) };

    // Unit row B has match 0 and source 0, and the store row with match 0 has source 1, which
    // gives the pair (0, 1). Row C gives (1, 0) in the same way. Each pair is the unit's index,
    // then the store's.
    EXPECT_EQ (Pairing::acceptedPairs (units, stores, unitRows, storeRows),
               (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 0 } }));

    // Two unnamed attached units of one type pair row by row as well.
    auto unnamed = makeUnits ({ { t6430, "" }, { t6430, "" } });
    auto twoStores = makeStores ({ { t6430, "L" }, { t6430, "R" } });
    auto plain = [] (const char* name, int match, int source)
    {
        StoreEntry e;
        e.model = "6430";
        e.label = e.unitName = name;
        e.matchIndex = match;
        e.sourceIndex = source;
        return e;
    };

    // Here the unit rows are the swapped ones: the first gives (1, 0) and the second (0, 1). The
    // expected list still starts with unit 0, so the pairs come in unit order, not row order.
    EXPECT_EQ (Pairing::acceptedPairs (unnamed, twoStores,
                                       { plain ("", 0, 1), plain ("", 1, 0) },
                                       { plain ("L", 0, 0), plain ("R", 1, 1) }),
               (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 0 } }));

    // Unmatched rows pair nothing.
    EXPECT_TRUE (Pairing::acceptedPairs (units, stores, { row ("B", -1, 0) }, { row ("A", -1, 0) }).empty());
}

TEST (PairingAccepted, MatchNeedsSameModelAndForPairedTypesSameRole)
{
    // Name and indexes keep their defaults, since only model and role are under test.
    auto entry = [] (const char* model, bool primary)
    {
        StoreEntry e;
        e.model = model;
        e.primary = primary;
        return e;
    };

    struct Case { StoreEntry unit, store; bool expected; };
    // Models are compared as shown text, so "3190/R" and "3190" differ. The role counts for the
    // 6460, while a 6420 matches across different roles.
    const Case cases[] =
    {
        { entry ("6420", false), entry ("6420", true),  true },    // role means nothing for a 6420
        { entry ("6420", false), entry ("6430", false), false },
        { entry ("6460", true),  entry ("6460", false), false },
        { entry ("6440", false), entry ("6440", false), true },
        { entry ("3190/R", false), entry ("3190", false), false },
    };

    for (auto& c : cases)
        EXPECT_EQ (Pairing::canMatch (c.unit, c.store), c.expected) << c.unit.model << "/" << c.store.model;
}
