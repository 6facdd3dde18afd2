// The store choosers as the user meets them, driven through their own
// controls: a folder whose name is not UTF-8 is refused with its name escaped,
// never taken for another path; what the settings file keeps of a chosen
// folder reads back; and the chooser opens whatever ~/.config/user-dirs.dirs is.

#include "app/StoreChooser.h"
#include "app/VeskRecall.h"

#include "units/C3190.h"
#include "units/Utf8Text.h"
#include "units/UnitProtocol.h"
#include "RackHarness.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    StoreChooser* chooserIn (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        return window != nullptr ? dynamic_cast<StoreChooser*> (window->getContentComponent()) : nullptr;
    }

    int rowOf (const StoreChooser& chooser, const std::string& bytes)
    {
        const auto& entries = chooser.getEntries();

        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].bytes == bytes)
                return (int) i;

        return -1;
    }

    // every file and folder below the folder, by its bytes
    void collect (const std::string& folder, std::set<std::string>& found)
    {
        auto* dir = ::opendir (folder.c_str());

        while (auto* e = dir != nullptr ? ::readdir (dir) : nullptr)
        {
            const std::string name (e->d_name);

            if (name == "." || name == "..")
                continue;

            found.insert (folder + "/" + name);

            if (e->d_type == DT_DIR)
                collect (folder + "/" + name, found);
        }

        if (dir != nullptr)
            ::closedir (dir);
    }

    std::set<std::string> everythingBelow (const juce::File& folder)
    {
        std::set<std::string> found;
        collect (folder.getFullPathName().toStdString(), found);
        return found;
    }

    std::set<std::string> storesAtTheRoot()
    {
        std::set<std::string> found;
        auto* dir = ::opendir ("/");

        while (auto* e = dir != nullptr ? ::readdir (dir) : nullptr)
            if (juce::String (juce::CharPointer_UTF8 (e->d_name)).endsWith (".xml"))
                found.insert (e->d_name);

        if (dir != nullptr)
            ::closedir (dir);

        return found;
    }

    /** The program on a one-unit rack, with a home of its own holding
        ~/Documents, and an answerer that hands every chooser to drive. */
    struct ChooserSession
    {
        ChooserSession()
        {
            juce::String error;
            EXPECT_TRUE (rig.makeRack ("3190", error)) << error;
            rig.startProgram();
            rig.listUnit (*rig.theRack().getUnit (0), unitprotocol::type3190, std::shared_ptr<Outboard> (new C3190()), "3190/R");

            documents.createDirectory();
            program().storeFolder = documents;

            answerer.handle = [this] (juce::Component& modal)
            {
                if (auto* chooser = chooserIn (modal))
                {
                    // back in front once a box it opened has gone: driven already
                    if (chooser == lastChooser.getComponent())
                        return;

                    lastChooser = chooser;
                    ++choosersShown;

                    // from the loop, so that the boxes it opens are answered
                    juce::MessageManager::callAsync ([this, safe = juce::Component::SafePointer<StoreChooser> (chooser)]
                    {
                        if (safe != nullptr && drive)
                            drive (*safe);
                    });
                    return;
                }

                modal.exitModalState (1);
            };
        }

        VeskRecall& program()                   { return rig.program(); }
        juce::String rememberedPath()           { return program().settings.getUserSettings()->getValue ("Path", "(none)"); }

        juce::StringArray warnings()
        {
            auto texts = answerer.texts();
            texts.removeEmptyStrings();
            return texts;
        }

        harness::Rig rig;   // the program's home is the rig's
        const juce::File home { juce::File::getSpecialLocation (juce::File::userHomeDirectory) };
        const juce::File documents { home.getChildFile ("Documents") };
        harness::ModalAnswerer answerer;
        std::function<void (StoreChooser&)> drive;
        int choosersShown = 0;
        juce::Component::SafePointer<StoreChooser> lastChooser;
    };

    void cancel (StoreChooser& chooser)      { chooser.cancelButton.onClick(); }

    // as typed: the box tells of its change from the loop
    void type (StoreChooser& chooser, const juce::String& name)
    {
        chooser.nameBox.setText (name, true);
        EXPECT_TRUE (messagesDelivered());
    }

    void press (StoreChooser& chooser)
    {
        if (chooser.actionButton.isEnabled())
        {
            chooser.actionButton.onClick();
        }
        else
        {
            ADD_FAILURE() << chooser.actionButton.getButtonText() << " cannot be pressed";
            cancel (chooser);
        }
    }
}

//==============================================================================
// Escape typed in the name box, where the keys go, cancels as the button does.
TEST (StoreChooser, EscapeInTheNameBoxCancels)
{
    for (const bool saving : { true, false })
    {
        SCOPED_TRACE (saving ? "Save" : "Load");
        // a chooser left open is closed after the bound, so the test can judge it
        struct Rescue  : juce::Timer
        {
            void timerCallback() override
            {
                stopTimer();

                if (chooser != nullptr)
                {
                    stillOpen = true;
                    cancel (*chooser);
                }
            }

            juce::Component::SafePointer<StoreChooser> chooser;
            bool stillOpen = false;
        } rescue;

        ChooserSession session;
        ASSERT_TRUE (session.program().settings.saveIfChanged().wasOk());
        const auto before = everythingBelow (session.home);

        session.drive = [&rescue] (StoreChooser& chooser)
        {
            type (chooser, "probe");
            chooser.nameBox.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            rescue.chooser = &chooser;
            rescue.startTimer (generousWaitMs);
        };

        if (saving)
            session.program().handleSaveButton();
        else
            session.program().handleLoadButton();

        EXPECT_FALSE (rescue.stillOpen) << "Escape left the chooser open";
        EXPECT_EQ (session.choosersShown, 1);
        EXPECT_EQ (everythingBelow (session.home), before);
        EXPECT_TRUE (session.warnings().isEmpty()) << session.warnings().joinIntoString ("|");
    }
}

//==============================================================================
// Inside ~/Documents, beside a folder "st" that the framework's chooser took
// both of them for: each way into st\xE0re or st\xE0 is refused with the name
// escaped; nothing is written anywhere and "Path" stays as it was.
TEST (StoreChooser, AFolderWhoseNameIsNotUtf8IsRefusedNeverTakenForAnother)
{
    ChooserSession session;
    const std::string documents = session.documents.getFullPathName().toStdString();

    for (auto* name : { "st\xE0re", "st\xE0", "st" })
        ASSERT_EQ (::mkdir ((documents + "/" + name).c_str(), 0755), 0) << name;

    session.program().settings.getUserSettings()->setValue ("Path", session.documents.getFullPathName());
    // written now, so that no delayed write of it lands among the cases' files
    ASSERT_TRUE (session.program().settings.saveIfChanged().wasOk());

    struct Case
    {
        const char* what;
        bool save;
        std::string folder;
        const char* typed;      // in the name box first
        bool byButton;          // the row highlighted and Save / Open pressed; else Return on the row
        const char* said;
    };

    const Case cases[] =
    {
        { "save, a name typed, the folder opened",   true,  "st\xE0re", "probe",     false, "\"st\\xE0re\" cannot be opened" },
        { "save, no name, the folder opened",        true,  "st\xE0",   "",          false, "\"st\\xE0\" cannot be opened" },
        { "save, no name, Save on the folder",       true,  "st\xE0",   "",          true,  "\"st\\xE0\" cannot be opened" },
        { "load, a name typed, the folder opened",   false, "st\xE0re", "probe.xml", false, "\"st\\xE0re\" cannot be opened" },
        { "load, no name, Open on the folder",       false, "st\xE0",   "",          true,  "\"st\\xE0\" cannot be opened" },
    };

    const auto rootBefore = storesAtTheRoot();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        session.answerer.clear();
        const auto before = everythingBelow (session.home);
        const auto pathBefore = session.rememberedPath();

        juce::File folderAfter;
        juce::String shownAs;
        bool driven = false;

        session.drive = [&] (StoreChooser& chooser)
        {
            driven = true;
            const int row = rowOf (chooser, c.folder);

            if (row >= 0)
            {
                shownAs = chooser.getEntries()[(size_t) row].shown;
                type (chooser, c.typed);
                chooser.list.selectRow (row);

                if (c.byButton)
                    press (chooser);
                else
                    chooser.list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            }

            folderAfter = chooser.getFolder();
            cancel (chooser);
        };

        if (c.save)
            session.program().handleSaveButton();
        else
            session.program().handleLoadButton();

        ASSERT_TRUE (messagesDelivered());
        ASSERT_TRUE (driven) << "no chooser of the program's own";

        EXPECT_EQ (shownAs, utf8text::escaped (c.folder)) << "listed as";
        EXPECT_EQ (folderAfter, session.documents) << "the chooser left the folder shown";

        const auto said = session.warnings();
        ASSERT_EQ (said.size(), 1) << said.joinIntoString ("|");
        EXPECT_TRUE (said[0].startsWith (c.said)) << said[0];
        EXPECT_TRUE (said[0].contains ("not valid UTF-8")) << said[0];

        EXPECT_EQ (everythingBelow (session.home), before) << "something was written in the home";
        EXPECT_EQ (storesAtTheRoot(), rootBefore) << "something was written in /";
        EXPECT_EQ (session.rememberedPath(), pathBefore);
        EXPECT_TRUE (session.program().savePath.isEmpty());
        EXPECT_TRUE (session.program().loadPath.isEmpty());
    }

    // and a name typed in the folder shown goes there, whatever is beside it
    session.answerer.clear();
    session.drive = [&] (StoreChooser& chooser)
    {
        chooser.list.selectRow (rowOf (chooser, "st\xE0re"));
        type (chooser, "probe");
        press (chooser);
    };

    session.program().handleSaveButton();
    ASSERT_TRUE (messagesDelivered());
    EXPECT_EQ (session.program().savePath, session.documents.getChildFile ("probe.xml").getFullPathName());
    EXPECT_EQ (session.rememberedPath(), session.documents.getFullPathName());
    EXPECT_TRUE (session.warnings().isEmpty()) << session.warnings().joinIntoString ("|");
}

//==============================================================================
// A folder named with a control character is saved into as chosen; what the
// settings file then holds is one the next start reads, every other setting
// with it, and the chooser opens where a first start's does.
TEST (StoreChooser, AFolderWithAControlCharacterLeavesASettingsFileThatReadsBack)
{
    for (auto* control : { "\x01", "\x1f" })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) *control));
        ChooserSession session;
        const auto folder = session.documents.getChildFile (juce::String ("ctl") + control + "dir");
        ASSERT_TRUE (folder.createDirectory());

        auto& settings = session.program().settings;
        settings.getUserSettings()->setValue ("Other", "kept");

        session.drive = [&] (StoreChooser& chooser)
        {
            chooser.list.selectRow (rowOf (chooser, folder.getFileName().toStdString()));
            chooser.list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

            if (chooser.getFolder() != folder)
            {
                ADD_FAILURE() << "the folder did not open: " << chooser.getFolder().getFullPathName();
                cancel (chooser);
                return;
            }

            type (chooser, "mix");
            press (chooser);
        };

        session.program().handleSaveButton();
        ASSERT_TRUE (messagesDelivered());
        ASSERT_EQ (session.choosersShown, 1);
        EXPECT_TRUE (session.warnings().isEmpty()) << session.warnings().joinIntoString ("|");
        EXPECT_TRUE (folder.getChildFile ("mix.xml").existsAsFile()) << "the store is written where it was chosen";

        ASSERT_TRUE (settings.saveIfChanged().wasOk());

        const auto read = SettingsFile::read (settings.getFile());
        ASSERT_EQ (read.outcome, SettingsFile::ReadResult::read) << read.problem;
        EXPECT_EQ (read.values["Other"], "kept");
        EXPECT_TRUE (! read.values.containsKey ("Path") || read.values["Path"] == folder.getFullPathName())
            << read.values["Path"];

        // the next start
        VeskRecall next (nullptr);
        next.stopTimer (VeskRecall::scanTimerId);
        EXPECT_EQ (next.settings.getUserSettings()->getValue ("Other"), "kept");
        EXPECT_TRUE (next.storeChooserFolder() == folder || next.storeChooserFolder() == session.documents)
            << next.storeChooserFolder().getFullPathName();
    }
}

//==============================================================================
// The save chooser opens, its places listed, whatever user-dirs.dirs is: one
// that would never end or never answer is not read at all, nor read whole.
TEST (StoreChooser, OpensWhateverUserDirsDirsIs)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        bool fifo = false;
    };

    const Case cases[] =
    {
        { "a FIFO",               [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, true },
        { "a link to /dev/zero",  [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); } },
        { "a 10 MB file",         [] (const juce::File& f)
                                  {
                                      juce::MemoryBlock big (10 * 1024 * 1024);
                                      big.fillWith ('#');
                                      ASSERT_TRUE (f.replaceWithData (big.getData(), big.getSize()));
                                  } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChooserSession session;
        const auto userDirs = session.home.getChildFile (".config/user-dirs.dirs");
        ASSERT_TRUE (userDirs.getParentDirectory().createDirectory());
        c.make (userDirs);

        // a reader stuck on the FIFO is let go once the test has given up on it
        juce::WaitableEvent done;
        std::atomic<bool> rescued { false };
        std::thread rescuer ([&]
        {
            if (! done.wait (2 * generousWaitMs) && c.fifo)
            {
                rescued = true;
                const int fd = ::open (userDirs.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close (fd);
            }
        });

        juce::StringArray places;
        session.drive = [&] (StoreChooser& chooser)
        {
            for (int i = 0; i < chooser.pathBox.getNumItems(); ++i)
                places.add (chooser.pathBox.getItemText (i));

            cancel (chooser);
        };

        session.program().handleSaveButton();
        const bool delivered = messagesDelivered();
        done.signal();
        rescuer.join();

        ASSERT_TRUE (delivered);
        EXPECT_FALSE (rescued) << "the chooser waited on the FIFO";
        EXPECT_EQ (session.choosersShown, 1);
        EXPECT_EQ (places.joinIntoString ("|"), "/|Home folder|Documents");
        EXPECT_TRUE (session.warnings().isEmpty()) << session.warnings().joinIntoString ("|");
    }
}
