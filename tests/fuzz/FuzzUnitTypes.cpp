// The store readers find the unit types through the unit-type table, which
// the fuzz targets build without (it makes editors and simulated units).
// These rows hold only what the readers ask: each type's facts and model, and
// the order a store tries the types in, as app/UnitTypeTable.cpp gives them.

#include "app/UnitTypeTable.h"
#include "units/C3190.h"
#include "units/C6420.h"
#include "units/C6430.h"
#include "units/C6440.h"
#include "units/C6460.h"

namespace
{
    template <typename Model>
    UnitTypeInfo storeRow (int snapshotOrder, int textRecordOrder)
    {
        UnitTypeInfo row {};
        row.snapshotOrder = snapshotOrder;
        row.textRecordOrder = textRecordOrder;
        row.facts = Model::typeFacts;
        row.makeModel = [] () -> std::unique_ptr<Outboard> { return std::make_unique<Model>(); };
        return row;
    }

    const std::vector<UnitTypeInfo>& rows()
    {
        static const std::vector<UnitTypeInfo> r { storeRow<C6460> (0, 0), storeRow<C6440> (3, 2), storeRow<C6430> (2, 3),
                                                   storeRow<C6420> (1, 1), storeRow<C3190> (4, -1) };
        return r;
    }
}

const std::vector<const UnitTypeInfo*>& UnitTypeInfo::all()
{
    static const auto pointers = []
    {
        std::vector<const UnitTypeInfo*> p;

        for (auto& row : rows())
            p.push_back (&row);

        return p;
    }();

    return pointers;
}

const UnitTypeInfo* UnitTypeInfo::find (int productId) noexcept
{
    for (auto& row : rows())
        if (row.productId() == productId)
            return &row;

    return nullptr;
}
