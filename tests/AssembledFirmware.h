#pragma once

#include <juce_core/juce_core.h>

#include <map>

//==============================================================================
/** The firmware file a PIC assembler wrote (tests/data/firmware): its program
    above 0x1100 is followed by configuration words and EEPROM data under
    extended linear addresses, as real files are. The .image beside it lists
    the bytes the program must leave in the unit, taken from the assembler's
    listing. */
namespace assembledfirmware
{
    inline juce::File folder()      { return juce::File (VESK_SOURCE_DIR).getChildFile ("tests/data/firmware"); }
    inline juce::File hexFile()     { return folder().getChildFile ("down_3190_6.hex"); }

    /** Every byte the program writes, by address. */
    inline std::map<juce::uint16, juce::uint8> expectedImage()
    {
        std::map<juce::uint16, juce::uint8> image;
        juce::StringArray lines;
        lines.addLines (folder().getChildFile ("down_3190_6.image").loadFileAsString());

        for (auto& line : lines)
        {
            if (line.trim().isEmpty() || line.startsWithChar ('#'))
                continue;

            auto tokens = juce::StringArray::fromTokens (line, " ", "");
            auto address = tokens[0].getHexValue32();

            for (int i = 1; i < tokens.size(); ++i)
                image[(juce::uint16) address++] = (juce::uint8) tokens[i].getHexValue32();
        }

        return image;
    }
}
