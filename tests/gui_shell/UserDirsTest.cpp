// Where the Documents folder is found, and that ~/.config/user-dirs.dirs, which
// names it, cannot stop the start: a FIFO, a link to /dev/zero and a file far
// larger than the desktop writes each count as no file at all. Read directly,
// through the main component, and through the real program on a screen of
// its own.

#include "ProgramProcess.h"
#include "ProgramStart.h"
#include "XWindows.h"

#include "app/DocumentsFolder.h"
#include "app/VeskRecall.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    juce::File userDirsIn (const juce::File& home)
    {
        return home.getChildFile (".config/user-dirs.dirs");
    }

    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        out.close();
        ASSERT_TRUE (out.good()) << file.getFullPathName();
    }

    // A line naming a folder that is there, then what makes the file ten
    // megabytes: read whole, the file would name that folder.
    std::string tenMegabytes (const juce::File& named)
    {
        std::string text = "XDG_DOCUMENTS_DIR=\"" + named.getFullPathName().toStdString() + "\"\n";
        text.resize (10 * 1024 * 1024, '#');
        return text;
    }

    /** What user-dirs.dirs is, in a home that also holds ~/Documents and
        ~/Elsewhere (which the file names, where it names anything). */
    struct Hostile
    {
        const char* what;
        std::function<void (const juce::File& file, const juce::File& elsewhere)> make;
    };

    const std::vector<Hostile>& hostileFiles()
    {
        static const std::vector<Hostile> files
        {
            { "a FIFO",                 [] (const juce::File& f, const juce::File&)
                                        {
                                            f.getParentDirectory().createDirectory();
                                            ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
                                        } },
            { "a link to /dev/zero",    [] (const juce::File& f, const juce::File&)
                                        {
                                            f.getParentDirectory().createDirectory();
                                            ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0);
                                        } },
            { "ten megabytes",          [] (const juce::File& f, const juce::File& e) { writeBytes (f, tenMegabytes (e)); } },
        };

        return files;
    }

    /** While it lives, a read that waits on a FIFO for a writer is let go
        after a bound, by opening the FIFO's other end: a test of such a read
        then fails instead of hanging. */
    class FifoWatchdog
    {
    public:
        explicit FifoWatchdog (const juce::File& fifo)
            : path (fifo.getFullPathName().toStdString()),
              watcher ([this]
              {
                  std::unique_lock<std::mutex> lock (mutex);

                  if (dismissed.wait_for (lock, std::chrono::milliseconds (generousWaitMs), [this] { return over; }))
                      return;

                  // (opening without waiting succeeds only while someone reads)
                  while (! dismissed.wait_for (lock, std::chrono::milliseconds (10), [this] { return over; }))
                  {
                      const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);

                      if (writer >= 0)
                      {
                          ::close (writer);
                          fired = true;
                      }
                  }
              })
        {
        }

        ~FifoWatchdog()
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                over = true;
            }

            dismissed.notify_all();
            watcher.join();
        }

        std::atomic<bool> fired { false };

    private:
        const std::string path;
        std::mutex mutex;
        std::condition_variable dismissed;
        bool over = false;
        std::thread watcher;
    };
}

//==============================================================================
// The line the desktop writes, and the forms a hand may give it, name the
// folder the framework itself would find.
TEST (DocumentsFolder, IsTheFolderTheLineNamesAsTheFrameworkReadsIt)
{
    harness::ScratchHome home;
    const auto elsewhere = home.folder.getChildFile ("Elsewhere");
    const auto docs = home.folder.getChildFile ("My Docs");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (docs.createDirectory());
    ASSERT_TRUE (home.folder.getChildFile ("Documents").createDirectory());

    const auto abs = elsewhere.getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        std::string text;
        juce::File expected;
    };

    const Case cases[] =
    {
        { "as the desktop writes it", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                      "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\n",                      docs },
        { "an absolute path",         "XDG_DOCUMENTS_DIR=\"" + abs + "\"\n",                        elsewhere },
        { "single quotes, spaces",    "   XDG_DOCUMENTS_DIR =  '" + abs + "'  \n",                  elsewhere },
        { "no quotes, CR LF",         "XDG_MUSIC_DIR=\"$HOME\"\r\nXDG_DOCUMENTS_DIR=" + abs + "\r\n", elsewhere },
        { "a missing folder, then one", "XDG_DOCUMENTS_DIR=\"$HOME/gone\"\nXDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n", elsewhere },
        { "only a missing folder",    "XDG_DOCUMENTS_DIR=\"$HOME/gone\"\n",                         home.folder.getChildFile ("Documents") },
        { "no such line",             "XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere\"\n",                     home.folder.getChildFile ("Documents") },
        { "empty",                    "",                                                           home.folder.getChildFile ("Documents") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeBytes (userDirsIn (home.folder), c.text);

        EXPECT_EQ (documentsfolder::find().getFullPathName(), c.expected.getFullPathName());
        EXPECT_EQ (documentsfolder::find().getFullPathName(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName());
    }

    // a relative path names nothing (the framework would take it from
    // wherever the program was started)
    EXPECT_EQ (documentsfolder::fromUserDirs ("XDG_DOCUMENTS_DIR=\"Elsewhere\"", home.folder).getFullPathName(), "");
    EXPECT_EQ (documentsfolder::fromUserDirs ("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"", home.folder).getFullPathName(), elsewhere.getFullPathName());
}

// Each file that is not what the desktop writes is no file: the read returns
// at once, and Documents is found as on a home without the file, by the main
// component too.
TEST (DocumentsFolder, AUserDirsFileItCannotUseCountsAsNone)
{
    auto cases = hostileFiles();
    cases.push_back ({ "not UTF-8",     [] (const juce::File& f, const juce::File& e)
                                        { writeBytes (f, "XDG_DOCUMENTS_DIR=\"" + e.getFullPathName().toStdString() + "\"\n# caf\xe9\n"); } });
    cases.push_back ({ "a zero byte",   [] (const juce::File& f, const juce::File& e)
                                        { writeBytes (f, "XDG_DOCUMENTS_DIR=\"" + e.getFullPathName().toStdString() + std::string ("\"\n\0\n", 3)); } });
    cases.push_back ({ "a folder",      [] (const juce::File& f, const juce::File&) { ASSERT_TRUE (f.createDirectory()); } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        harness::Rig rig;       // with a HOME of its own
        const auto& home = rig.home;
        const auto documents = home.folder.getChildFile ("Documents");
        const auto elsewhere = home.folder.getChildFile ("Elsewhere");
        ASSERT_TRUE (documents.createDirectory());
        ASSERT_TRUE (elsewhere.createDirectory());
        const auto file = userDirsIn (home.folder);
        c.make (file, elsewhere);

        FifoWatchdog watchdog (file);
        EXPECT_EQ (documentsfolder::find().getFullPathName(), documents.getFullPathName());

        // the program's first start opens its choosers there
        juce::String error;
        ASSERT_TRUE (rig.makeRack ("3190", error)) << error;
        rig.startProgram();
        EXPECT_EQ (rig.program().storeFolder.getFullPathName(), documents.getFullPathName());
        EXPECT_EQ (VeskRecall::chooserStartFolder (home.folder.getChildFile ("gone")).getFullPathName(), documents.getFullPathName());
        EXPECT_FALSE (watchdog.fired) << "a read waited for a writer";
    }
}

//==============================================================================
// The real program, started as a new user would on a screen of its own: with
// each of those files its window shows, and memory stays as on any start.
TEST (DocumentsFolder, TheProgramStartsPastEachUserDirsFile)
{
    OwnDisplay display ("1920x1080");
    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;

    for (auto& c : hostileFiles())
    {
        SCOPED_TRACE (c.what);
        harness::ScratchFolder home;
        ASSERT_TRUE (home.folder.getChildFile ("Elsewhere").createDirectory());
        c.make (userDirsIn (home.folder), home.folder.getChildFile ("Elsewhere"));

        juce::StringArray environment { "DISPLAY=" + display.name, "HOME=" + home.folder.getFullPathName(),
                                        "PATH=" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };

        keepSanitizerOptions (environment);

        const auto errors = home.folder.getChildFile ("stderr.txt");
        const auto pid = ProgramProcess::spawn ({ VESK_PROGRAM }, environment, errors);
        ASSERT_GT (pid, 0);

        int status = 0;
        bool ended = false;
        int peak = 0;

        // memory is looked at while it waits: a start that fills it never shows a window
        const bool shown = messageloop::pumpUntil ([&]
        {
            ended = ended || children::reapIfEnded (pid, status);
            peak = ended ? peak : juce::jmax (peak, peakMiB (pid));
            return ended || peak >= peakBoundMiB || mainWindowShows (pid, display.name);
        }, 60000);

        if (! ended)
            children::stop (pid);

        EXPECT_TRUE (shown && ! ended && peak < peakBoundMiB)
            << (ended ? "ended with " + endOf (status)
                      : peak >= peakBoundMiB ? "memory grew past " + juce::String (peakBoundMiB) + " MiB"
                                             : juce::String ("no main window after 60 s"))
            << " (peak " << peak << " MiB)\n" << errors.loadFileAsString();

        EXPECT_EQ (ProgramProcess::assertionsIn (errors).size(), 0) << errors.loadFileAsString();
    }
}
