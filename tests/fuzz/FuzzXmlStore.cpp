// Any bytes as a recall-store file: read it the way the program does, then
// write every model it gave back out, as saving the store again would.
#include "app/RecallStoreFile.h"
#include "units/Outboard.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<std::unique_ptr<Outboard>> models;

    if (! RecallStoreFile::readXmlStore (data, size, models))
        return 0;

    juce::XmlElement root (RecallStoreFile::rootTag);

    for (size_t i = 0; i < models.size(); ++i)
        root.addChildElement (RecallStoreFile::makeSnapshot ((int) i, *models[i]).release());

    // What we write must read back as a store with the same units: a store
    // read within the bounds writes back within them (at most maxSnapshots
    // snapshots of 19 elements, the values it was given), except that its
    // text may grow past the file bound by escaping long values.
    const auto text = RecallStoreFile::toText (root);
    std::vector<std::unique_ptr<Outboard>> again;

    if (text.getNumBytesAsUTF8() <= RecallStoreFile::maxStoreBytes
         && (! RecallStoreFile::readXmlStore (text, again) || again.size() != models.size()))
        __builtin_trap();

    return 0;
}
