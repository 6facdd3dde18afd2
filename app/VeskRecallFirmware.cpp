// The firmware update: member functions of VeskRecall.
//
// A strictly sequential dialogue on the message thread. Every transfer is a
// 27-byte report written straight on the shared slot, not through a reader;
// the upload itself runs on a VeskProgressBar thread while the message
// thread waits in the progress window's modal loop.

#include "app/VeskRecall.h"
#include "app/StoreChooser.h"

#include "app/FirmwareFileName.h"
#include "app/UnitTypeTable.h"
#include "app/VeskProgressBar.h"
#include "units/HexFile.h"
#include "units/HidDevice.h"
#include "units/HidPlatform.h"
#include "units/UnitProtocol.h"
#include "units/Utf8Text.h"
#include "widgets/NameDialog.h"

namespace
{
    const juce::String updateTitle ("Firmware Update");

    void showCancelled()
    {
        showMessageBox (updateTitle, "Update Cancelled", {});
    }

    constexpr int deviceOpenAttempts = 100;
    constexpr int deviceOpenIntervalMs = 100;
    constexpr int writeRepeats = 5;
    constexpr int readRepeats = 10;

    // A report still inside the system when its write's bound passed may yet
    // reach the unit; its end is awaited this long, and it is never sent twice.
    constexpr int inFlightWaitMs = 2000;

    // After the entry report the unit restarts; it is looked for this often
    // until this long after the report before it counts as not responding.
    constexpr int returnLookIntervalMs = 250;
    constexpr int returnBoundMs = 15000;
}

//==============================================================================
void VeskRecall::updateFirmware()
{
    stopTimer (scanTimerId);
    stopTimer (editorRefreshTimerId);

    if (! askOkCancel (updateTitle, "Are you sure you want to update rack firmware?",
                       "Only connect one Vesk outboard rack to your computer and click OK to select the firmware "
                       ".hex file, the file name will start with 'down' and include the rack name eg "
                       "'down_6460_7.hex' for the 6460 rack."))
        return;

    stopAllReaders();

    if (runFirmwareUpdate())
        return;

    // Ended early: the readers are gone, so the unit list must not stay as it
    // was (Save, Load and the editors would meet missing readers). Nothing
    // else owns the shared slot now; a new discovery lists the units again
    // and gives them their readers.
    hid::closeDeviceSlot (hid::sharedSlot);
    rescan();
}

bool VeskRecall::runFirmwareUpdate()
{
    int count = 0;
    juce::uint16 productId = unitprotocol::typeFirmwareUpgrade;
    auto deviceIndex = countAttachedRacks (count, productId);

    while (count != 1)
    {
        const bool again = count == 0
            ? askOkCancel (updateTitle, "No racks founds", "Connect a rack for firmware update")
            : askOkCancel (updateTitle, "Multiple racks found", "Only connect one unit for firmware update");

        if (! again)
            return false;

        deviceIndex = countAttachedRacks (count, productId);
    }

    if (! waitForDevice (deviceIndex))
        return false;

    //==============================================================================
    const auto file = browseForFirmwareFile();

    if (file == juce::File())
    {
        showCancelled();
        return false;
    }

    const auto path = file.getFullPathName();
    const auto name = FirmwareFileName::read (path);

    switch (name.verdict)
    {
        case FirmwareFileName::notFirmwareFile:
            showMessageBox (updateTitle, "Not A Firmware File", {});
            return false;

        case FirmwareFileName::unexpectedFilename:
            showMessageBox (updateTitle, "Unexpected Filename", "The Filename Should Be In The Format down_xxxx_x.hex");
            showCancelled();
            return false;

        case FirmwareFileName::noModel:
            showMessageBox (updateTitle, "Rack Type Not Part Of File Name, Firmware Cancelled", {});
            return false;

        case FirmwareFileName::accepted:
            break;
    }

    // A unit running its own firmware tells its type; one waiting in
    // firmware-upgrade mode can't, and the user's answer below has to do.
    if (productId != unitprotocol::typeFirmwareUpgrade && productId != name.unitType)
    {
        const auto* attached = UnitTypeInfo::find (productId);
        showMessageBox (updateTitle, "Firmware File Does Not Match The Attached Rack",
                        "The file holds " + name.modelPart + "firmware, the attached rack is "
                          + (attached != nullptr ? "a " + juce::String (attached->number()) : juce::String ("of an unknown type")));
        showCancelled();
        return false;
    }

    if (! confirmRackType (updateTitle,
                           "Filename Indicates " + name.modelPart + "Version " + name.version + " Firmware Selected",
                           "IS THE ATTACHED RACK " + name.questionPart + "?", name.unitType))
    {
        showCancelled();
        return false;
    }

    if (! askOkCancel (updateTitle, "INSTALLING THE WRONG FIRMWARE CAN BRICK YOUR HARDWARE",
                       "ARE YOU ABSOLUTELY SURE YOU HAVE SELECTED THE CORRECT FIRMWARE AND WANT TO REFLASH THE ATTACHED RACK?"))
    {
        showCancelled();
        return false;
    }

    hexFile = std::make_unique<HexFile> (path.toStdString());

    // refused before anything reaches the unit
    if (hexFile->getProblem().isNotEmpty())
    {
        showMessageBox (updateTitle, "Firmware File Rejected", hexFile->getProblem());
        showCancelled();
        return false;
    }

    //==============================================================================
    juce::uint8 request[HexFile::reportSize] = {};

    if (productId != unitprotocol::typeFirmwareUpgrade)
    {
        HexFile::buildDfuRequest (request);

        if (! dfuWrite (request))
        {
            showMessageBox ("Warning", "Unit Didn't Respond To DFU Request, Power Cycle And Retry", {});
            return false;
        }

        hid::closeDeviceSlot (hid::sharedSlot);   // the unit restarts and leaves the bus
        const auto entrySent = juce::Time::getMillisecondCounter();
        runProgress ("Putting Unit Into DFU Mode", true);

        // the first look after the timed wait, then more while the unit takes longer to restart
        for (;;)
        {
            deviceIndex = countAttachedRacks (count, productId);

            if (count > 0)
                break;

            if (juce::Time::getMillisecondCounter() - entrySent >= (juce::uint32) returnBoundMs)
            {
                showMessageBox ("Warning", "Device not responding - Power cycle and re-try", {});
                return false;
            }

            juce::Thread::sleep (returnLookIntervalMs);
        }

        delayMs (100);

        if (! waitForDevice (deviceIndex))
            return false;

        if (productId != unitprotocol::typeFirmwareUpgrade)
        {
            showMessageBox ("ERROR", "Device Not In DFU Mode - Power Cycle And Retry", {});
            hid::closeDeviceSlot (hid::sharedSlot);
            return false;
        }
    }

    hexFile->buildRangeCommand (request);

    if (! dfuWrite (request))
    {
        // the one repeat, and only of an erase request that did not go out
        bool erased = false;

        if (! lastWriteStillInFlight)
        {
            hid::closeDeviceSlot (hid::sharedSlot);
            waitForDevice (deviceIndex);
            hexFile->buildRangeCommand (request);
            erased = dfuWrite (request);
        }

        if (! erased)
        {
            showMessageBox ("Warning", "Unit Didn't Respond To Erase Requests, Power Cycle And Retry", {});
            hid::closeDeviceSlot (hid::sharedSlot);
            return false;
        }
    }

    runProgress ("Erasing Flash", true);

    if (dfuRead (dfuPacket.data()) <= 0)
    {
        showMessageBox ("Warning", "Unit Didn't Respond After Erase, Power Cycle And Retry", {});
        return false;
    }

    delayMs (100);
    uploadOk = true;
    runProgress ("Updating Firmware", false);

    if (! uploadOk)
        showMessageBox ("ERROR", "Unit Not Responding, Power Cycle And Retry", {});

    hid::closeDeviceSlot (hid::sharedSlot);
    delayMs (500);

    unitList.clear();

    for (auto& tile : unitButtons)
        tile->setVisible (false);

    showMessageBox (updateTitle, "Power Off and Disconnect/ Reconnect The Unit", {});
    return true;
}

juce::File VeskRecall::browseForFirmwareFile()
{
    juce::File chosen;

    if (firmwareFileChooser != nullptr)
    {
        chosen = firmwareFileChooser();
    }
    else
    {
        // the program's own, as the stores': the framework's overruns its
        // buffer on a name that is not UTF-8 and reads user-dirs.dirs unbounded
        chosen = StoreChooser::run ("Select The .hex Firmware File For Your Unit", StoreChooser::Mode::open,
                                    firmwareChooserFolder(), "*.hex", {},
                                    [this] (const juce::String& text) { showMessageBox (updateTitle, "Firmware File Rejected", text); });
    }

    // a path from anywhere else that is not text goes no further
    if (! utf8text::holdsValidText (chosen.getFullPathName()))
    {
        showMessageBox (updateTitle, "Firmware File Rejected",
                        utf8text::escaped (chosen.getFullPathName()).quoted() + " is not valid UTF-8");
        return {};
    }

    return chosen;
}

juce::File VeskRecall::firmwareChooserFolder()
{
    return chooserStartFolder (juce::File (installFolderPath ({})));
}

//==============================================================================
int VeskRecall::countAttachedRacks (int& count, juce::uint16& productId)
{
    hidDevices = hid::enumerateHidDevices();
    count = 0;
    int lastIndex = -1;

    for (int i = 0; i < hidDevices.size(); ++i)
    {
        const auto& device = hidDevices.getReference (i);

        if (hid::platform::isUnitDevice (device))
        {
            ++count;
            productId = device.productId;
            lastIndex = i;
        }
    }

    return lastIndex;
}

bool VeskRecall::waitForDevice (int deviceIndex)
{
    const auto device = juce::isPositiveAndBelow (deviceIndex, hidDevices.size()) ? hidDevices[deviceIndex]
                                                                                  : hid::DeviceInfo();

    if (hid::isDeviceSlotOpen (hid::sharedSlot))
        return true;

    for (int attempt = 0; attempt < deviceOpenAttempts; ++attempt)
    {
        juce::Thread::sleep (deviceOpenIntervalMs);
        hid::openDeviceSlot (hid::sharedSlot, device);

        if (hid::isDeviceSlotOpen (hid::sharedSlot))
            return true;
    }

    showMessageBox ("Warning", "Device not responding - Power cycle and re-try", {});
    return false;
}

void VeskRecall::runProgress (const juce::String& title, bool fakeProgress)
{
    progressWindow.reset();
    progressWindow = std::make_unique<VeskProgressBar> (title, this);
    progressWindow->owner = this;
    progressWindow->hexFile = hexFile.get();
    progressWindow->fakeProgress = fakeProgress;

    // returns once the thread has ended and the window has closed
    progressWindow->runThread (juce::Thread::Priority::normal);
    progressWindow.reset();
}

//==============================================================================
// dfuWrite and dfuRead run on the message thread, and on the upload thread
// while the message thread waits for it (never both at once: VeskRecall.h
// says why that holds).

bool VeskRecall::dfuWrite (const juce::uint8* report)
{
    lastWriteStillInFlight = false;

    if (! hid::isDeviceSlotOpen (hid::sharedSlot))
        return false;

    hid::currentDeviceSlot (hid::sharedSlot).setBlocking();
    auto result = juce::Result::fail ("device not open");

    for (int attempt = 0; attempt <= writeRepeats; ++attempt)
    {
        if (! hid::isDeviceSlotOpen (hid::sharedSlot))
            continue;

        const auto device = hid::currentDeviceSlot (hid::sharedSlot);
        auto state = hid::WriteState::notSent;
        result = device.writeReport (report, (size_t) HexFile::reportSize, nullptr, &state);

        // A report the system still holds may reach the unit yet: its end is
        // this attempt's outcome. Sent again, the unit could take it twice
        // and every later reply would answer the report before.
        if (state == hid::WriteState::inFlight)
            result = device.awaitWrite (inFlightWaitMs, nullptr, &state);

        if (state == hid::WriteState::inFlight)
        {
            lastWriteStillInFlight = true;
            break;
        }

        // only a write that ended without sending is tried again
        if (result.wasOk())
            break;
    }

    lastHidError = result.getErrorMessage();
    debugDumpSend (report, HexFile::reportSize);
    return result.wasOk();
}

int VeskRecall::dfuRead (juce::uint8* buffer)
{
    if (! hid::isDeviceSlotOpen (hid::sharedSlot))
        return -1;

    // each attempt is bounded by the HID layer, so a silent unit ends this too
    juce::int64 bytesRead = 0;
    auto result = juce::Result::fail ("device not open");

    for (int attempt = 0; attempt <= readRepeats; ++attempt)
    {
        auto device = hid::currentDeviceSlot (hid::sharedSlot);
        device.setBlocking();
        result = device.readShortReply (buffer, &bytesRead);

        if (result.wasOk())
            break;
    }

    lastHidError = result.getErrorMessage();
    return result.wasOk() ? (int) bytesRead : 0;
}
