#pragma once

#include "app/UnitTypeTable.h"
#include "units/HexFile.h"
#include "units/PacketReader.h"
#include "RackTest.h"
#include "SimPackets.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace firmwaretest
{
    using simpackets::packetsWith;

    //==============================================================================
    /** A hex file in a folder of its own whose path holds no "_", so that the
        version shown is the one in the file name. */
    class FirmwareFile
    {
    public:
        FirmwareFile (const juce::String& fileName, const std::vector<std::string>& lines)
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("veskfw" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            folder.createDirectory();
            file = folder.getChildFile (fileName);

            // one string of the whole file: appending line by line to a
            // juce::String copies it each time, slow for the large images
            std::string text;
            for (auto& l : lines)
                text.append (l).append ("\r\n");   // as replaceWithText writes them

            file.replaceWithData (text.data(), text.size());
        }

        ~FirmwareFile()     { folder.deleteRecursively(); }

        /** Every data byte the file asks to have written, by address. */
        std::map<juce::uint16, juce::uint8> image() const
        {
            HexFile hex (file.getFullPathName().toStdString());
            std::map<juce::uint16, juce::uint8> result;

            for (auto& r : hex.records)
                for (size_t i = 0; i < r.data.size(); ++i)
                    result[(juce::uint16) (r.address + i)] = r.data[i];

            return result;
        }

        juce::File folder, file;
    };

    /** count data records of 16 bytes from 0x1100 up, after a boot-area record. */
    std::vector<std::string> imageLines (int count);

    std::string hexRecord (int type, int address, const std::vector<int>& bytes);

    //==============================================================================
    /** A main component on a simulated rack, its first scan run by the test. */
    class FirmwareFixture  : public RackTest
    {
    protected:
        /** The firmware update's boxes are answered at a quick pace: the
            progress windows are noted as they open. */
        FirmwareFixture() : dialogs (5) {}

        SimulatedUnit& addUnit (juce::uint16 type, const juce::String& serial, int version)
        {
            auto& u = theRack().addUnit (createSimulatedUnit (type, serial, version));
            u.setRestartTime (300);
            return u;
        }

        enum class Found { running, inUpgradeMode };

        /** A 3190 alone on the rack, about to be updated from a file of these
            lines (kept in firmware): running its own firmware, after the
            first scan, or found waiting in firmware-upgrade mode. */
        SimulatedUnit& prepare3190 (const std::vector<std::string>& lines, Found found,
                                    const juce::String& fileName = "down_3190_5.hex")
        {
            auto& u = addUnit (unitprotocol::type3190, "FW3190", 4);

            if (found == Found::inUpgradeMode)
                u.startInFirmwareUpgradeMode();

            start (found == Found::running);
            firmware = std::make_unique<FirmwareFile> (fileName, lines);
            chooseFile (firmware->file);
            return u;
        }

        /** The last dialogs shown had these texts, in this order. */
        void expectLastTexts (const juce::StringArray& last) const
        {
            const auto texts = dialogs.texts();
            ASSERT_GE (texts.size(), last.size()) << texts.joinIntoString ("|");

            for (int i = 0; i < last.size(); ++i)
                EXPECT_EQ (texts[texts.size() - last.size() + i], last[i]);
        }

        void start (bool runScan = true)
        {
            startProgram();

            if (runScan)
                main->scanForUnits();
        }

        void chooseFile (const juce::File& f)
        {
            main->firmwareFileChooser = [f] { return f; };
        }

        /** What the Firmware Update button does. */
        void pressFirmwareUpdate()
        {
            main->buttonClicked (main->firmwareUpdateButton.get());
        }

        bool anyReader() const
        {
            if (main->currentReader != nullptr)
                return true;

            for (auto& r : main->roleReaders)
                if (r != nullptr)
                    return true;

            return false;
        }

        int visibleTiles()      { return visibleTileCount(); }

        harness::ModalAnswerer dialogs;
        std::unique_ptr<FirmwareFile> firmware;
    };
}
