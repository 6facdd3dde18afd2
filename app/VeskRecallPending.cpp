// Temporary empty bodies of main-component operations whose real code is
// still being written, so that the program links meanwhile.
//
// When you implement one of these in your own VeskRecall*.cpp, delete its
// body here in the same commit (a targeted edit; leave the others alone).
// When the last one has gone, delete this file.

#include "app/VeskRecall.h"

//==============================================================================
// Recall-store files (VeskRecallStores.cpp)
void VeskRecall::handleSaveButton() {}
void VeskRecall::handleLoadButton() {}
bool VeskRecall::chooseSaveFile() { return false; }
bool VeskRecall::chooseLoadFile (bool&) { return false; }
void VeskRecall::saveRecallStore() {}
bool VeskRecall::loadRecallStore() { return false; }

//==============================================================================
// Pairing (VeskRecallPairing.cpp)
void VeskRecall::applyLoadedStore() {}
bool VeskRecall::matchStoreToUnits() { return false; }
bool VeskRecall::fillStoreLists (int, int, int&) { return false; }

//==============================================================================
// Editor switching (VeskRecallEditors.cpp)
void VeskRecall::selectUnit (int) {}
void VeskRecall::openEditor3190() {}
void VeskRecall::openEditor6420() {}
void VeskRecall::openEditor6430() {}
void VeskRecall::openEditor6440 (bool) {}
void VeskRecall::openEditor6460 (bool) {}
void VeskRecall::markUnitReset (int) {}

//==============================================================================
// Firmware update (VeskRecallFirmware.cpp)
void VeskRecall::updateFirmware() {}
int VeskRecall::countAttachedRacks (int&, juce::uint16&) { return -1; }
bool VeskRecall::waitForDevice (int) { return false; }
void VeskRecall::runProgress (const juce::String&, bool) {}
bool VeskRecall::dfuWrite (const juce::uint8*) { return false; }
int VeskRecall::dfuRead (juce::uint8*) { return -1; }
