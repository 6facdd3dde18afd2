// Any bytes as an old text store: every record line goes to each model in turn.
#include "app/RecallStoreFile.h"
#include "units/Outboard.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    std::vector<std::unique_ptr<Outboard>> models;

    const auto result = RecallStoreFile::readTextStore (in, models);

    // a store refused as a whole gives no model
    if ((! result.headerOk || result.pastBounds) && ! models.empty())
        __builtin_trap();

    // a model read from a text store is saved as XML like any other
    for (size_t i = 0; i < models.size(); ++i)
        RecallStoreFile::toText (*RecallStoreFile::makeSnapshot ((int) i, *models[i]));

    return 0;
}
