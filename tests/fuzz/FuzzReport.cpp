// Any bytes as the receive area of one model's reader: decode them into the
// live model with and without smoothing, as an editor tick does.
#include VESK_FUZZ_MODEL_HEADER

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The reader's receive area is always replyDataSize bytes; a short report
    // leaves the rest as it was (here: zero).
    juce::uint8 area[Outboard::replyDataSize] = {};
    std::memcpy (area, data, std::min (size, sizeof (area)));

    VESK_FUZZ_MODEL model;
    model.isPowered (area);

    model.smoothingOn = false;
    model.decodeReply (area);

    model.smoothingOn = true;
    model.decodeReply (area);

    // the decoded model goes into a store as it is
    juce::XmlElement element ("Unit");
    model.saveToXml (element);
    return 0;
}
