// Actions that could not be carried out say so instead of doing nothing.

#include "ShellFixture.h"

#include "sim/SimulatedUnit.h"
#include "units/Utf8Text.h"

#include <cstdlib>

namespace
{
    class ActionFailure  : public RackTest
    {
    protected:
        void SetUp() override   { startProgram(); }

        harness::ModalAnswerer answerer;
    };

    /** A manual in a scratch folder, and a folder beside it for the opener
        the program looks for on the PATH. */
    struct ManualOnDisk
    {
        ManualOnDisk()
        {
            manual.replaceWithText ("%PDF-1.4");
            bin.createDirectory();
        }

        /** Puts an opener that runs the script in bin. */
        void installOpener (const juce::String& script) const
        {
            const auto file = bin.getChildFile (VeskRecall::manualOpenerName);
            file.replaceWithText ("#!/bin/sh\n" + script + "\n", false, false, "\n");
            file.setExecutePermission (true);
        }

        /** An opener script that writes the path it was given into marker. */
        juce::String writingItsArgument() const
        {
            return "printf '%s' \"$1\" > '" + marker.getFullPathName() + "'";
        }

        harness::ScratchFolder scratch { "vesk-manual" };
        const juce::File manual = scratch.folder.getChildFile ("Vesk Recall User Manual.pdf");
        const juce::File bin = scratch.folder.getChildFile ("bin");
        const juce::File marker = scratch.folder.getChildFile ("opened");
    };
}

// The rename packet never leaves the reader: the unit keeps its old name,
// so do the list and the tile, and the user is told.
TEST_F (ActionFailure, ARenameThatDidNotReachTheUnitSaysSo)
{
    buildRack ("6430:EQ1");
    hid::setBackend (theRack().createBackend());
    main->scanForUnits();
    ASSERT_EQ (main->unitList.size(), 1u);
    answerer.clear();

    auto& unit = *theRack().getUnit (0);
    unit.setStalled (true);

    main->selectedUnit = 0;
    main->clickedTile = 0;
    answerer.nameToType = "Other";
    main->renameUnit();
    unit.setStalled (false);

    EXPECT_EQ (answerer.texts(), juce::StringArray ("", "The unit was not renamed: the new name did not reach it"));
    EXPECT_EQ (main->unitList[0].name, "EQ1");
    EXPECT_EQ (main->unitButtons[0]->rackNameText, "EQ1");
    EXPECT_EQ (unit.getName(), "EQ1");
}

// "User Manual" with a manual in place but no way to open it.
TEST_F (ActionFailure, AManualThatCannotBeOpenedSaysSo)
{
    const ManualOnDisk disk;
    const auto& manual = disk.manual;

    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", disk.bin.getFullPathName().toRawUTF8(), 1);

    // no opener on the PATH
    main->openUserManualFile (manual);
    EXPECT_EQ (answerer.texts().joinIntoString ("|"), "The user manual could not be opened: xdg-open was not found");

    // an opener that finds nothing to open the file with
    answerer.clear();
    disk.installOpener ("exit 3");
    main->openUserManualFile (manual);
    EXPECT_TRUE (pumpUntil ([&] { return answerer.count() > 0; }, 10000));
    EXPECT_EQ (answerer.texts().joinIntoString ("|"), "The user manual could not be opened: xdg-open ended with status 3");

    // one that works gets the path as one argument
    answerer.clear();
    const auto& marker = disk.marker;
    disk.installOpener (disk.writingItsArgument());
    main->openUserManualFile (manual);
    EXPECT_TRUE (pumpUntil ([&] { return marker.existsAsFile() && marker.getSize() > 0; }, 10000));
    EXPECT_EQ (marker.loadFileAsString(), manual.getFullPathName());

    setenv ("PATH", oldPath.toRawUTF8(), 1);
}

// A folder on the PATH whose name is not UTF-8 is passed over, and the
// opener in a folder after it is found.
TEST_F (ActionFailure, AFolderOnThePathThatIsNotUtf8IsPassedOver)
{
    const ManualOnDisk disk;
    const auto& manual = disk.manual;
    const auto& marker = disk.marker;
    const auto& bin = disk.bin;
    disk.installOpener (disk.writingItsArgument());

    const std::string oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";

    for (const std::string bad : { "\xe0", "\xe2\x82", "\xff" })
    {
        SCOPED_TRACE (utf8text::escaped (bad));
        marker.deleteFile();
        answerer.clear();

        const auto path = "/nowhere" + bad + ":" + bin.getFullPathName().toStdString() + ":/also" + bad;
        ASSERT_EQ (::setenv ("PATH", path.c_str(), 1), 0);
        main->openUserManualFile (manual);
        ::setenv ("PATH", oldPath.c_str(), 1);

        EXPECT_TRUE (pumpUntil ([&] { return marker.existsAsFile() && marker.getSize() > 0; }, 10000))
            << answerer.texts().joinIntoString ("|");
        EXPECT_EQ (marker.loadFileAsString(), manual.getFullPathName());
        EXPECT_TRUE (answerer.texts().isEmpty()) << answerer.texts().joinIntoString ("|");
    }
}
