// Files of the user's that the framework and the X library open before the
// window shows: the font folders and the X authority file. None of them may
// stop the start, and fonts that are plain files still draw the text.

#include "ProgramProcess.h"
#include "ProgramStart.h"
#include "XWindows.h"

#include "app/StartFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::File systemFont ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    void makeFolder (const juce::File& folder)
    {
        ASSERT_TRUE (folder.createDirectory()) << folder.getFullPathName();
    }

    void fontAt (const juce::File& file)
    {
        makeFolder (file.getParentDirectory());
        ASSERT_TRUE (systemFont.copyFileTo (file)) << file.getFullPathName();
    }

    void fifoAt (const juce::File& file)
    {
        makeFolder (file.getParentDirectory());
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
    }

    void linkAt (const juce::File& file, const char* target)
    {
        makeFolder (file.getParentDirectory());
        ASSERT_EQ (::symlink (target, file.getFullPathName().toRawUTF8()), 0) << file.getFullPathName();
    }

    void tenMegabytesAt (const juce::File& file)
    {
        makeFolder (file.getParentDirectory());
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        const std::string block (1024 * 1024, 'x');

        for (int i = 0; i < 10; ++i)
            out.write (block.data(), (std::streamsize) block.size());

        out.close();
        ASSERT_TRUE (out.good()) << file.getFullPathName();
    }

    // a file whose name ends in a lone lead byte
    void notUtf8At (const juce::File& folder)
    {
        makeFolder (folder);
        const auto path = folder.getFullPathName().toStdString() + "/x\xe0";
        std::ofstream out (path, std::ios::binary);
        out << "x";
        out.close();
        ASSERT_TRUE (out.good());
    }

    // The version label's place in the main view at its small size; its
    // lettering is dark grey on the light background.
    const juce::Rectangle<int> versionLabelArea (7, 636, 100, 24);

    /** The main window at the main view's size, with lettering drawn in it:
        the font scan is over and found a font. */
    bool mainViewShowsText (pid_t pid, const juce::String& display, XDesktop& desktop)
    {
        int width = 0, height = 0;

        for (auto& w : shownWindowsOf (pid, display.toStdString(), width, height))
        {
            if (w.title != "VeskRecall" || w.overrideRedirect || w.width != 1334 || w.height != 666)
                continue;

            const auto area = versionLabelArea.translated (w.x, w.y);
            const auto shown = desktop.pixels (area.getX(), area.getY(), area.getWidth(), area.getHeight());
            const auto below = [] (unsigned int p, unsigned int level)
            {
                return ((p >> 16) & 0xff) < level && ((p >> 8) & 0xff) < level && (p & 0xff) < level;
            };

            // (a window not drawn yet may show black or white throughout)
            const auto dark = std::count_if (shown.begin(), shown.end(), [&] (auto p) { return below (p, 0x80); });
            const auto light = std::count_if (shown.begin(), shown.end(), [&] (auto p) { return ! below (p, 0xd0); });

            if (dark >= 10 && light >= (long) shown.size() * 3 / 4)
                return true;
        }

        return false;
    }
}

//==============================================================================
// What the scan may take of each folder: a folder whole when nothing in it or
// below it can stop the scan, else the folders below it that hold nothing
// such; each folder left out is said once.
TEST (StartFiles, AFontFolderIsScannedOnlyWhereNothingInItCanStopTheScan)
{
    ASSERT_TRUE (systemFont.existsAsFile()) << "fonts-dejavu-core is needed";

    struct Case
    {
        const char* what;
        std::function<void (const juce::File& fonts)> make;
        juce::StringArray scanned;      // below the folder; "." for the folder itself
        const char* said;               // in the line that says it is left out; nullptr: nothing said
    };

    const Case cases[] =
    {
        { "fonts only",                 [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); fontAt (f.getChildFile ("sub/b.otf")); },
                                        { "." }, nullptr },
        { "ten megabytes",              [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); tenMegabytesAt (f.getChildFile ("x.ttf")); },
                                        { "." }, nullptr },
        { "a FIFO not named as a font", [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); fifoAt (f.getChildFile ("x.txt")); },
                                        { "." }, nullptr },
        { "a FIFO",                     [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); fifoAt (f.getChildFile ("x.ttf")); fontAt (f.getChildFile ("sub/b.ttf")); },
                                        { "sub" }, "x.ttf\" is not a regular file" },
        { "a link to /dev/zero",        [] (auto& f) { fontAt (f.getChildFile ("sub/b.ttf")); linkAt (f.getChildFile ("X.TTF"), "/dev/zero"); },
                                        { "sub" }, "X.TTF\" is not a regular file" },
        { "a FIFO two folders down",    [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); fifoAt (f.getChildFile ("deep/er/x.pfb")); fontAt (f.getChildFile ("deep/b.ttf")); fontAt (f.getChildFile ("other/c.ttf")); },
                                        { "other" }, "deep/er/x.pfb\" is not a regular file" },
        { "links back up",              [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); linkAt (f.getChildFile ("a"), "."); linkAt (f.getChildFile ("sub/up"), ".."); fontAt (f.getChildFile ("other/c.ttf")); },
                                        { "other" }, "links back to a folder above it (and 1 more)" },
        { "a name not UTF-8",           [] (auto& f) { fontAt (f.getChildFile ("a.ttf")); notUtf8At (f); fontAt (f.getChildFile ("sub/b.ttf")); },
                                        { "sub" }, "x\\xE0\" is not named in UTF-8" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        harness::ScratchFolder scratch;
        const auto fonts = scratch.folder.getChildFile ("fonts");
        makeFolder (fonts);
        c.make (fonts);

        juce::StringArray expected;
        for (auto& s : c.scanned)
            expected.add (s == "." ? fonts.getFullPathName() : fonts.getChildFile (s).getFullPathName());

        const auto checked = startfiles::checkFontFolders ({ fonts.getFullPathName(), scratch.folder.getChildFile ("missing").getFullPathName() });
        EXPECT_EQ (checked.folders.joinIntoString ("\n"), expected.joinIntoString ("\n"));

        if (c.said == nullptr)
        {
            EXPECT_EQ (checked.problems.joinIntoString ("\n"), "");
        }
        else
        {
            ASSERT_EQ (checked.problems.size(), 1) << checked.problems.joinIntoString ("\n");
            EXPECT_TRUE (checked.problems[0].startsWith ("the font folder " + fonts.getFullPathName().quoted() + " is not scanned: "))
                << checked.problems[0];
            EXPECT_TRUE (checked.problems[0].contains (c.said)) << checked.problems[0];
        }
    }

    // the scan's list is split at ';' and ','
    harness::ScratchFolder scratch;
    const auto comma = scratch.folder.getChildFile ("my,fonts");
    fontAt (comma.getChildFile ("a.ttf"));
    const auto checked = startfiles::checkFontFolders ({ comma.getFullPathName() });
    EXPECT_TRUE (checked.folders.isEmpty());
    EXPECT_EQ (checked.problems.joinIntoString ("\n"), "the font folder " + comma.getFullPathName().quoted() + " is not scanned: its name holds ';' or ','");
}

//==============================================================================
// The real program, started as a new user would on a screen of its own, with
// each of those files: its main view shows with its lettering drawn, and the
// file is named on standard error.
TEST (StartFiles, TheProgramDrawsItsTextPastEachFileItReadsAtStart)
{
    ASSERT_TRUE (systemFont.existsAsFile()) << "fonts-dejavu-core is needed";

    OwnDisplay display ("1920x1080");
    ASSERT_TRUE (display.name.isNotEmpty()) << "no Xvfb of its own: " << display.failure;
    XDesktop desktop (display.name.toStdString());
    ASSERT_TRUE (desktop.isOpen());

    struct Case
    {
        const char* what;
        std::function<void (const juce::File& home)> make;
        const char* environment;        // "NAME=value below the home" or nullptr
        const char* said;               // on standard error, nullptr for nothing
        const char* asGiven = nullptr;  // "NAME=value" as it is
    };

    const Case cases[] =
    {
        { "a FIFO in ~/.fonts",                 [] (auto& h) { fifoAt (h.getChildFile (".fonts/x.ttf")); },
                                                nullptr, "x.ttf\" is not a regular file" },
        { "/dev/zero in ~/.local/share/fonts",  [] (auto& h) { linkAt (h.getChildFile (".local/share/fonts/x.ttf"), "/dev/zero"); },
                                                nullptr, "x.ttf\" is not a regular file" },
        { "ten megabytes in ~/.fonts",          [] (auto& h) { tenMegabytesAt (h.getChildFile (".fonts/x.ttf")); },
                                                nullptr, nullptr },
        { "links back up in ~/.fonts",          [] (auto& h) { fontAt (h.getChildFile (".fonts/a.ttf")); linkAt (h.getChildFile (".fonts/a"), "."); linkAt (h.getChildFile (".fonts/b"), "."); },
                                                nullptr, "links back to a folder above it" },
        // the only font there is, below a folder with a FIFO: found there
        { "a FIFO in the user's JUCE_FONT_PATH", [] (auto& h) { fifoAt (h.getChildFile ("myfonts/x.otf")); fontAt (h.getChildFile ("myfonts/dejavu/DejaVuSans.ttf")); },
                                                "JUCE_FONT_PATH=myfonts", "myfonts\" is not scanned" },
        { "~/.Xauthority a FIFO",               [] (auto& h) { fifoAt (h.getChildFile (".Xauthority")); },
                                                nullptr, ".Xauthority\" is not a regular file: it is not used" },
        { "~/.Xauthority /dev/zero",            [] (auto& h) { linkAt (h.getChildFile (".Xauthority"), "/dev/zero"); },
                                                nullptr, ".Xauthority\" is not a regular file: it is not used" },
        { "XAUTHORITY a FIFO",                  [] (auto& h) { fifoAt (h.getChildFile ("xauth")); },
                                                "XAUTHORITY=xauth", "xauth\" is not a regular file: it is not used" },
        // which is none: a File made of it is a jassert
        { "a relative XDG_DATA_HOME",           [] (auto&) {}, nullptr, nullptr, "XDG_DATA_HOME=share" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        harness::ScratchFolder home;
        c.make (home.folder);

        juce::StringArray environment { "DISPLAY=" + display.name, "HOME=" + home.folder.getFullPathName(),
                                        "PATH=" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin") };

        if (c.environment != nullptr)
        {
            const juce::String added (c.environment);
            environment.add (added.upToFirstOccurrenceOf ("=", true, false)
                             + home.folder.getChildFile (added.fromFirstOccurrenceOf ("=", false, false)).getFullPathName());
        }

        if (c.asGiven != nullptr)
            environment.add (c.asGiven);

        keepSanitizerOptions (environment);

        const auto errors = home.folder.getChildFile ("stderr.txt");
        const auto pid = ProgramProcess::spawn ({ VESK_PROGRAM }, environment, errors);
        ASSERT_GT (pid, 0);

        int status = 0;
        bool ended = false;

        const bool shown = messageloop::pumpUntil ([&]
        {
            ended = ended || children::reapIfEnded (pid, status);
            return ended || mainViewShowsText (pid, display.name, desktop);
        }, 60000);

        if (! ended)
            children::stop (pid);

        EXPECT_TRUE (shown && ! ended)
            << (ended ? "ended with " + endOf (status) : juce::String ("no main view with its lettering after 60 s"))
            << "\n" << errors.loadFileAsString();

        const auto said = errors.loadFileAsString();

        int linesSaying = 0;
        for (auto& line : juce::StringArray::fromLines (said))
            linesSaying += c.said != nullptr && line.startsWith ("VeskRecall: ") && line.contains (c.said) ? 1 : 0;

        EXPECT_EQ (linesSaying, c.said != nullptr ? 1 : 0) << said;

        EXPECT_EQ (ProgramProcess::assertionsIn (errors).size(), 0) << said;
    }
}
