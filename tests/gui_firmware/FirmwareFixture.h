#pragma once

#include "app/NameDialog.h"
#include "app/VeskRecall.h"
#include "sim/SimUnitFactory.h"
#include "sim/SimulatedRack.h"
#include "units/HexFile.h"
#include "units/HidBackend.h"
#include "units/HidDevice.h"
#include "units/PacketReader.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace firmwaretest
{
    //==============================================================================
    /** Answers every modal dialog as the script says and notes each dialog and
        progress window in the order they open: "title|text" for a dialog,
        "progress|title" for a progress window. */
    class DialogScript  : private juce::Timer
    {
    public:
        DialogScript()             { startTimer (5); }
        ~DialogScript() override   { stopTimer(); }

        /** The answer to a dialog by its text: 1 OK or "Yes", -1 Cancel or "No". */
        std::function<int (const juce::String& text)> answerFor = [] (const juce::String&) { return 1; };

        /** Called whenever a progress window is seen open (with its title). */
        std::function<void (const juce::String& title)> onProgress;

        juce::StringArray seen;

        /** The dialog texts only, in order. */
        juce::StringArray dialogTexts() const
        {
            juce::StringArray result;

            for (auto& s : seen)
                if (! s.startsWith ("progress|"))
                    result.add (s.fromFirstOccurrenceOf ("|", false, false));

            return result;
        }

    private:
        void timerCallback() override
        {
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = modal.getNumModalComponents(); --i >= 0;)
            {
                auto* component = modal.getModalComponent (i);

                if (auto* window = dynamic_cast<juce::DialogWindow*> (component))
                {
                    if (auto* dialog = dynamic_cast<NameDialog*> (window->getContentComponent()))
                    {
                        const auto text = dialog->text != nullptr ? *dialog->text : juce::String();
                        seen.add (window->getName() + "|" + text);
                        window->exitModalState (answerFor (text));
                        return;
                    }
                }
                else if (auto* alert = dynamic_cast<juce::AlertWindow*> (component))
                {
                    if (alert != lastProgress.getComponent())
                    {
                        seen.add ("progress|" + alert->getName());
                        lastProgress = alert;
                    }

                    if (onProgress != nullptr)
                        onProgress (alert->getName());
                }
            }
        }

        juce::Component::SafePointer<juce::Component> lastProgress;
    };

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

            juce::String text;
            for (auto& l : lines)
                text << juce::String (l) << "\n";

            file.replaceWithText (text);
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
    class FirmwareFixture  : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            main.reset();
            hid::closeAllDeviceSlots();
        }

        SimulatedUnit& addUnit (juce::uint16 type, const juce::String& serial, int version)
        {
            if (rack == nullptr)
                rack = std::make_shared<SimulatedRack>();

            auto& u = rack->addUnit (createSimulatedUnit (type, serial, version));
            u.setRestartTime (300);
            return u;
        }

        void start (bool runScan = true)
        {
            hid::setBackend (rack->createBackend());
            main = std::make_unique<VeskRecall> (&closeRequested);
            main->onQuit = [this] { ++quitCount; };
            main->stopTimer (VeskRecall::scanTimerId);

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

        static void pump (int ms)    { messageloop::pump (ms); }

        static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
        {
            return messageloop::pumpUntil (condition, timeoutMs);
        }

        /** Packets a unit took whose command byte is command. */
        static std::vector<std::vector<juce::uint8>> packetsWith (const SimulatedUnit& u, UnitCommand command)
        {
            std::vector<std::vector<juce::uint8>> result;

            for (auto& p : u.getReceivedPackets())
                if (p.size() > 1 && p[1] == (juce::uint8) command)
                    result.push_back (p);

            return result;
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

        int visibleTiles() const
        {
            int n = 0;

            for (auto& tile : main->unitButtons)
                n += tile->isVisible() ? 1 : 0;

            return n;
        }

        std::shared_ptr<SimulatedRack> rack;
        std::unique_ptr<VeskRecall> main;
        bool closeRequested = false;
        int quitCount = 0;
        DialogScript dialogs;
    };
}
