// A settings file that is a symbolic link (into a folder of dotfiles kept
// elsewhere, say) is written where the link leads, and stays a link.

#include "ShellFixture.h"
#include "DiskFaults.h"

#include <unistd.h>

// Saves settings twice through a link that has taken the place of a real settings file. The first
// save must reach the file behind the link; the second, tried while that file's folder is shut,
// must fail and change nothing. Both go through one SettingsFile, opened only once the link is in
// place.
TEST (Settings, ASettingsFileThatIsALinkIsWrittenWhereItLeads)
{
    // Must come before the default file is asked for, as that path lies under this home.
    ShellEnvironment environment;
    const auto file = VeskRecall::makeSettingsOptions().getDefaultFile();
    const auto dotfiles = environment.home.getChildFile ("dotfiles");
    const auto real = dotfiles.getChildFile ("VeskRecall.settings");
    const auto firstFolder = environment.home.getChildFile ("first").getFullPathName();

    {
        juce::PropertiesFile first (VeskRecall::makeSettingsOptions());
        first.setValue ("Path", firstFolder);
        ASSERT_TRUE (first.saveIfNeeded());
    }

    ASSERT_TRUE (dotfiles.createDirectory());
    ASSERT_TRUE (file.moveFileTo (real));
    // A relative target counts from the folder holding the link, so the settings folder has to lie
    // two levels below the home.
    ASSERT_EQ (::symlink ("../../dotfiles/VeskRecall.settings", file.getFullPathName().toRawUTF8()), 0);

    auto valueWhereItLeads = [&]
    {
        // A new object reads from disk, so the value can't come from what `whole` holds in memory.
        juce::PropertiesFile reread (VeskRecall::makeSettingsOptions());
        return reread.getValue ("Path");
    };

    const auto secondFolder = environment.home.getChildFile ("second").getFullPathName();
    SettingsFile whole (VeskRecall::makeSettingsOptions());
    ASSERT_EQ (whole.getUserSettings()->getValue ("Path"), firstFolder);

    whole.getUserSettings()->setValue ("Path", secondFolder);
    const auto saved = whole.saveIfChanged();
    ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();

    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (file.getNativeLinkedTarget(), "../../dotfiles/VeskRecall.settings");
    EXPECT_EQ (valueWhereItLeads(), secondFolder);
    // One entry per folder: the link here, the real file there, and no temporary file left beside
    // either.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (dotfiles.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // a folder of dotfiles that can't be written to: refused with the
    // reason, the link and what it leads to as they were
    juce::MemoryBlock before;
    ASSERT_TRUE (real.loadFileAsData (before));
    whole.getUserSettings()->setValue ("Path", environment.home.getChildFile ("third").getFullPathName());

    juce::Result refused = juce::Result::ok();
    {
        // Lives only for the save, so the checks below run after it is gone.
        ShutFolder shut (dotfiles.getFullPathName().toStdString());
        refused = whole.saveIfChanged();
    }

    // The path named is the real file's, not the link's.
    EXPECT_EQ (refused.getErrorMessage(), "Permission denied (" + real.getFullPathName() + ")");
    EXPECT_TRUE (file.isSymbolicLink());
    juce::MemoryBlock after;
    ASSERT_TRUE (real.loadFileAsData (after));
    // Comparing bytes also catches a truncated or partly written file.
    EXPECT_TRUE (after == before);
    EXPECT_EQ (dotfiles.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
