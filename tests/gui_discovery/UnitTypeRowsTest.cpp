// Every unit type's row of the unit-type table answers for the type as its
// own classes know it: the model the row makes, the store element that model
// is written under and read back from, and the simulated unit made for it.

#include "app/RecallStoreFile.h"
#include "app/UnitTypeTable.h"
#include "sim/SimulatedUnit.h"
#include "units/UnitTypes.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    const UnitTypeInfo& rowOf (const Outboard& model)
    {
        const auto* row = UnitTypeInfo::find (model.productId);
        EXPECT_NE (row, nullptr) << model.productId;
        return *row;
    }
}

TEST (UnitTypeRows, EveryRowIsFoundByItsCodeLabelAndNumber)
{
    std::set<int> codes;

    for (auto* row : UnitTypeInfo::all())
    {
        SCOPED_TRACE (row->modelLabel);
        codes.insert (row->productId());

        EXPECT_EQ (UnitTypeInfo::find (row->productId()), row);
        EXPECT_EQ (UnitTypeInfo::findByLabel (row->modelLabel), row);
        EXPECT_EQ (UnitTypeInfo::findByNumber (row->number()), row);
        EXPECT_TRUE (juce::String (row->modelLabel).startsWith (row->number()));

        // the folders below the app find the same facts by the code
        const auto* facts = unittypefacts::find (row->productId());
        ASSERT_NE (facts, nullptr);
        EXPECT_STREQ (facts->number, row->number());
        EXPECT_STREQ (facts->elementTag, row->storeTag());
        EXPECT_EQ (facts->comesInRoles, row->comesInRoles());
    }

    EXPECT_EQ (std::size (unittypefacts::all), UnitTypeInfo::all().size());

    EXPECT_EQ (codes, (std::set<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ (UnitTypeInfo::find (unitprotocol::typeFirmwareUpgrade), nullptr);
    EXPECT_EQ (UnitTypeInfo::find (6), nullptr);
    EXPECT_EQ (UnitTypeInfo::listOfNumbers(), "6460, 6440, 6430, 6420 or 3190");
    EXPECT_EQ (UnitTypeInfo::listOfNumbers (true), "6460 or 6440");
}

// The model made from a row knows its code, is written under the row's store
// tag (with the row's channel wrapper where it has channels), and a store
// holding that snapshot reads back as a model of the same type.
TEST (UnitTypeRows, AModelMadeFromARowRoundTripsThroughAStore)
{
    for (auto* row : UnitTypeInfo::all())
    {
        SCOPED_TRACE (row->modelLabel);

        auto model = row->makeModel();
        ASSERT_NE (model, nullptr);
        EXPECT_EQ (model->productId, row->productId());
        EXPECT_EQ (&rowOf (*model), row);
        EXPECT_EQ (unittypes::createModel (row->productId())->productId, row->productId());

        model->role = row->comesInRoles() ? Outboard::rolePrimary : Outboard::roleSingle;
        model->setModelText (row->modelLabel);

        ASSERT_STREQ (RecallStoreFile::elementTagFor (*model), row->storeTag());
        EXPECT_EQ (RecallStoreFile::notRespondingText (*model), juce::String (row->number()) + " not responding to file save!");

        auto snapshot = RecallStoreFile::makeSnapshot (7, *model);
        ASSERT_NE (snapshot, nullptr);
        ASSERT_GE (snapshot->getNumChildElements(), 1);
        EXPECT_EQ (snapshot->getChildElement (0)->getTagName(), row->storeTag());

        if (row->channelWrapperTag != nullptr)
        {
            ASSERT_EQ (snapshot->getNumChildElements(), 2);
            EXPECT_EQ (snapshot->getChildElement (1)->getTagName(), row->channelWrapperTag);
            EXPECT_EQ (snapshot->getChildElement (1)->getNumChildElements(), 16);
        }
        else
        {
            EXPECT_EQ (snapshot->getNumChildElements(), 1);
        }

        juce::XmlElement root (RecallStoreFile::rootTag);
        root.addChildElement (snapshot.release());

        std::vector<std::unique_ptr<Outboard>> read;
        ASSERT_TRUE (RecallStoreFile::readXmlStore (RecallStoreFile::toText (root), read));
        ASSERT_EQ (read.size(), 1u);
        EXPECT_EQ (read[0]->productId, row->productId());
    }
}

// The simulated unit a row makes reports the row's code, as a unit of that
// type, with its own serial number and firmware or with those it is given,
// and the rack has a page for it.
TEST (UnitTypeRows, TheSimulatedUnitOfARowReportsItsProductId)
{
    for (auto* row : UnitTypeInfo::all())
    {
        SCOPED_TRACE (row->modelLabel);

        auto unit = createSimulatedUnit (row->productId());
        ASSERT_NE (unit, nullptr);
        EXPECT_EQ (unit->getProductId(), row->productId());
        EXPECT_EQ (unit->getDeviceInfo().productId, row->productId());
        EXPECT_FALSE (row->rackControls (*unit).empty());

        auto given = createSimulatedUnit (row->productId(), "SN-1", 9);
        ASSERT_NE (given, nullptr);
        EXPECT_EQ (given->getProductId(), row->productId());
        EXPECT_EQ (given->getSerialNumber(), "SN-1");
        EXPECT_EQ (given->getFirmwareVersion(), 9);
    }

    EXPECT_EQ (createSimulatedUnit (6), nullptr);
}

// A type that comes in roles is read through its two role readers in their
// places; the others through the shared slot's reader.
TEST (UnitTypeRows, RolesDecideTheReaders)
{
    std::set<int> places;

    for (auto* row : UnitTypeInfo::all())
    {
        SCOPED_TRACE (row->modelLabel);
        EXPECT_NE (row->probeReader, nullptr);

        if (row->comesInRoles())
        {
            EXPECT_EQ (row->unitReader, nullptr);
            EXPECT_NE (row->primaryReader, nullptr);
            EXPECT_NE (row->secondaryReader, nullptr);
            places.insert (row->primaryPlace);
            places.insert (row->secondaryPlace);
            EXPECT_EQ (unittypes::roleReaderPlace (row->productId(), true), row->primaryPlace);
            EXPECT_EQ (unittypes::roleReaderPlace (row->productId(), false), row->secondaryPlace);
        }
        else
        {
            EXPECT_NE (row->unitReader, nullptr);
            EXPECT_EQ (row->primaryReader, nullptr);
            EXPECT_EQ (row->secondaryReader, nullptr);
            EXPECT_EQ (unittypes::roleReaderPlace (row->productId(), true), unittypes::noRoleReader);
        }
    }

    EXPECT_EQ (places, (std::set<int> { 0, 1, 2, 3 }));
}
