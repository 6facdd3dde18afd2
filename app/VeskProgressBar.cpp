#include "app/VeskProgressBar.h"

#include "app/VeskRecall.h"
#include "units/HexFile.h"
#include "units/UnitProtocol.h"

VeskProgressBar::VeskProgressBar (const juce::String& title, juce::Component* centreAround)
    : juce::ThreadWithProgressWindow (title, true, false,
                                      -1,   // should the window ever lose its modal state, wait for the thread rather than kill it
                                      {}, centreAround)
{
    if (auto* window = getAlertWindow())
    {
        window->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFF8B0000));
        window->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xFFFFFFFF));
    }
}

void VeskProgressBar::run()
{
    counterA = 0x00;
    counterB = 0x80;

    if (fakeProgress)
        runTimedWait();
    else
        runUpload();
}

void VeskProgressBar::runTimedWait()
{
    for (int k = 0; k < timedSteps; ++k)
    {
        if (threadShouldExit())
            return;

        showProgress ((double) k / timedSteps);
        wait (timedStepMs);
    }
}

void VeskProgressBar::runUpload()
{
    jassert (owner != nullptr && hexFile != nullptr);

    auto& packet = owner->dfuPacket;
    const auto n = (int) hexFile->records.size();

    // No test of threadShouldExit here: the upload is never cut off halfway.
    for (int i = 0; i < n; ++i)
    {
        const auto record = hexFile->nextHexRecord();

        packet.fill (0);
        HexFile::buildWritePacket (record, counterA, counterB, packet.data());
        ++counterA;
        ++counterB;

        if (! owner->dfuWrite (packet.data()))
        {
            owner->uploadOk = false;
            return;
        }

        juce::Thread::sleep (recordPauseMs);

        // an unanswered record may not have been programmed: as bad as one not sent
        if (owner->dfuRead (packet.data()) <= 0)
        {
            owner->uploadOk = false;
            return;
        }

        juce::Thread::sleep (recordPauseMs);
        showProgress ((double) i / n);
    }

    juce::Thread::sleep (finishPauseMs);
    packet.fill (0);
    packet[1] = (juce::uint8) UnitCommand::dfuFinish;
    owner->dfuWrite (packet.data());
}

//==============================================================================
void delayMs (int milliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    // one sleep, again only for what a sleep cut short left
    for (int left = milliseconds; left > 0; left = milliseconds - (int) (juce::Time::getMillisecondCounter() - start))
        juce::Thread::sleep (left);
}
