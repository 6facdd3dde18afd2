#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    What the firmware update reads from the chosen file's full path before it
    opens the file: whether it is a firmware file at all, which unit type it
    names and the version it shows. The tests are case-sensitive and look at
    the whole path, folders included (file names follow "down_xxxx_x.hex").
*/
struct FirmwareFileName
{
    enum Verdict
    {
        accepted,
        notFirmwareFile,      // the extension holds no "hex"
        unexpectedFilename,   // the path holds no "down"
        noModel               // the path names none of the five models
    };

    Verdict verdict = noModel;
    int unitType = 0;              // the unit type code of the named model
    juce::String questionPart;     // "AN 6460", for "IS THE ATTACHED RACK AN 6460?"
    juce::String modelPart;        // "6460 ", for "Filename Indicates 6460 Version ..."
    juce::String version;          // the character after the path's second "_", or empty

    static FirmwareFileName read (const juce::String& fullPath);
};
