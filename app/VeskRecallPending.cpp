// Temporary empty bodies of main-component operations whose real code is
// still being written, so that the program links meanwhile.
//
// When you implement one of these in your own VeskRecall*.cpp, delete its
// body here in the same commit (a targeted edit; leave the others alone).
// When the last one has gone, delete this file.

#include "app/VeskRecall.h"

//==============================================================================
// Firmware update (VeskRecallFirmware.cpp)
void VeskRecall::updateFirmware() {}
int VeskRecall::countAttachedRacks (int&, juce::uint16&) { return -1; }
bool VeskRecall::waitForDevice (int) { return false; }
void VeskRecall::runProgress (const juce::String&, bool) {}
bool VeskRecall::dfuWrite (const juce::uint8*) { return false; }
int VeskRecall::dfuRead (juce::uint8*) { return -1; }
