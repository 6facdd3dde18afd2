/*
 * Classifies a firmware file by its path text alone, without touching the disk. The checks run
 * from extension to "down" to model, and the first that fails sets the verdict; the version is
 * read after all have passed.
 */
#include "app/FirmwareFileName.h"
#include "units/UnitProtocol.h"

namespace
{
    struct NamedModel
    {
        const char* pathText;
        const char* questionPart;
        const char* modelPart;
        int unitType;
    };

    // the first that the path holds decides
    constexpr NamedModel namedModels[] =
    {
        { "down_6460", "AN 6460", "6460 ", unitprotocol::type6460 },
        { "down_6440", "AN 6440", "6440 ", unitprotocol::type6440 },
        { "down_6420", "AN 6420", "6420 ", unitprotocol::type6420 },
        { "down_6430", "AN 6430", "6430 ", unitprotocol::type6430 },
        { "down_3190", "A 3190",  "3190 ", unitprotocol::type3190 }
    };
}

FirmwareFileName FirmwareFileName::read (const juce::String& fullPath)
{
    FirmwareFileName result;

    // the extension counts only when its dot lies in the file's own name
    const auto lastDot = fullPath.lastIndexOfChar ('.');
    // With no dot at all lastDot is -1, which is never greater than lastSeparator, so the
    // extension is empty and the path is refused below.
    const auto lastSeparator = fullPath.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto extension = lastDot > lastSeparator ? fullPath.substring (lastDot) : juce::String();

    if (! extension.contains ("hex"))
    {
        result.verdict = notFirmwareFile;
        return result;
    }

    if (! fullPath.contains ("down"))
    {
        result.verdict = unexpectedFilename;
        return result;
    }

    for (auto& model : namedModels)
    {
        if (fullPath.contains (model.pathText))
        {
            result.verdict = accepted;
            result.unitType = model.unitType;
            result.questionPart = model.questionPart;
            result.modelPart = model.modelPart;
            break;
        }
    }

    // No table entry matched, so the verdict is still the noModel that result started with.
    if (result.verdict != accepted)
        return result;

    // For "down_6460_3.hex" the first cut leaves "6460_3.hex", the second "3.hex", and the version
    // is "3". With fewer than two underscores it is empty.
    const auto afterSecond = fullPath.fromFirstOccurrenceOf ("_", false, false)
                                     .fromFirstOccurrenceOf ("_", false, false);
    result.version = afterSecond.substring (0, 1);
    return result;
}
