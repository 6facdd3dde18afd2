// Whole-file writes at the edges of what the system hands a program: names
// of its longest length, symbolic links, and temporary files left by a save
// that was killed.

#include "units/SafeFile.h"
#include "DiskFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    struct TempFolder
    {
        TempFolder()
        {
            char pattern[] = "/tmp/vesk-files-XXXXXX";
            const char* made = ::mkdtemp (pattern);
            path = made != nullptr ? made : "";
            folder = juce::File (juce::String (path));
        }

        ~TempFolder()
        {
            ::chmod (path.c_str(), 0755);
            folder.deleteRecursively();
        }

        std::string at (const std::string& name) const     { return path + "/" + name; }
        juce::File file (const std::string& name) const    { return juce::File (juce::String (at (name))); }

        std::string path;
        juce::File folder;
    };

    bool write (const juce::File& target, const std::string& text)
    {
        return safefile::writeWhole (target, text.data(), text.size()).wasOk();
    }

    std::string contentOf (const std::string& path)
    {
        juce::MemoryBlock data;

        if (! juce::File (juce::String (path)).loadFileAsData (data))
            return "(unreadable)";

        return std::string ((const char*) data.getData(), data.getSize());
    }

    // Every entry of a folder, hidden ones included, with what it is.
    std::map<std::string, std::string> entriesOf (const std::string& folder)
    {
        std::map<std::string, std::string> entries;
        auto* dir = ::opendir (folder.c_str());

        while (auto* e = dir != nullptr ? ::readdir (dir) : nullptr)
        {
            const std::string name (e->d_name);

            if (name == "." || name == "..")
                continue;

            struct stat info {};
            ::lstat ((folder + "/" + name).c_str(), &info);

            if (S_ISLNK (info.st_mode))
            {
                char text[4096];
                const auto n = ::readlink ((folder + "/" + name).c_str(), text, sizeof (text));
                entries[name] = "link to " + std::string (text, (size_t) std::max<ssize_t> (n, 0));
            }
            else
            {
                entries[name] = S_ISDIR (info.st_mode) ? "folder" : S_ISREG (info.st_mode) ? "file" : "other";
            }
        }

        if (dir != nullptr)
            ::closedir (dir);

        return entries;
    }

    std::string linkText (const std::string& path)
    {
        char text[4096];
        const auto n = ::readlink (path.c_str(), text, sizeof (text));
        return n < 0 ? "(no link)" : std::string (text, (size_t) n);
    }

    void makeOld (const std::string& path, int secondsAgo)
    {
        const timespec then { std::time (nullptr) - secondsAgo, 0 };
        const timespec times[2] { then, then };
        ::utimensat (AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    bool isTemporaryName (const std::string& name)
    {
        const std::string prefix (safefile::temporaryPrefix);

        if (name.size() != prefix.size() + 16 || name.compare (0, prefix.size(), prefix) != 0)
            return false;

        return name.find_first_not_of ("0123456789abcdef", prefix.size()) == std::string::npos;
    }

    std::string utf8Name (int bytes, const std::string& unit, const std::string& tail)
    {
        std::string name;

        while ((int) (name.size() + unit.size() + tail.size()) <= bytes)
            name += unit;

        name += std::string ((size_t) (bytes - (int) (name.size() + tail.size())), 'a');
        return name + tail;
    }

    /** The program that holds a save midway, killed when the test is done
        with it. */
    class HeldSave
    {
    public:
        explicit HeldSave (const std::string& target)
        {
            int ends[2];

            if (::pipe2 (ends, O_CLOEXEC) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);

            const char* program = VESK_SAVE_HOLDER;
            char* const argv[] = { const_cast<char*> (program), const_cast<char*> (target.c_str()), nullptr };

            if (posix_spawn (&pid, program, &actions, nullptr, argv, environ) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
            ::close (ends[1]);
            output = ends[0];
        }

        ~HeldSave()
        {
            kill();

            if (output >= 0)
                ::close (output);
        }

        /** True once it says it holds the save (bounded generously). */
        bool waitUntilHolding()
        {
            std::string said;
            const auto deadline = juce::Time::getMillisecondCounter() + 60000;

            while (pid > 0 && said.find ("holding\n") == std::string::npos)
            {
                const auto now = juce::Time::getMillisecondCounter();

                if (now >= deadline)
                    return false;

                pollfd p { output, POLLIN, 0 };

                if (::poll (&p, 1, (int) (deadline - now)) <= 0)
                    continue;

                char chunk[64];
                const auto n = ::read (output, chunk, sizeof (chunk));

                if (n <= 0)
                    return false;   // it ended without holding

                said.append (chunk, (size_t) n);
            }

            return pid > 0;
        }

        void kill()
        {
            if (pid <= 0)
                return;

            ::kill (pid, SIGKILL);

            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

            pid = -1;
        }

    private:
        pid_t pid = -1;
        int output = -1;
    };
}

//==============================================================================
// The temporary file's name is short and the same length whatever the
// target is called, so every name the system takes saves: up to its 255
// bytes, counted in bytes whatever the letters.
TEST (SafeFile, NamesUpToTheSystemsLongestSave)
{
    TempFolder temp;

    const struct { const char* what; std::string name; } cases[] = {
        { "a short name",                   "Rack.xml" },
        { "255 bytes",                      std::string (251, 'n') + ".xml" },
        { "255 bytes of two-byte letters",  utf8Name (255, "\xc3\xa9", ".xml") },
        { "255 bytes of four-byte letters", utf8Name (255, "\xf0\x9f\x8e\x9b", ".xml") },
        { "255 bytes beginning with a dot", "." + std::string (250, 'h') + ".xml" },
    };

    static std::vector<std::string> opened;
    safefile::ScopedCalls restore;
    safefile::calls().open = [] (const char* p, int flags, mode_t mode)
    {
        opened.push_back (p);
        return ::open (p, flags, mode);
    };

    for (auto& c : cases)
    {
        ASSERT_EQ (c.name.size(), c.name == "Rack.xml" ? 8u : 255u) << c.what;
        opened.clear();

        const auto target = temp.file (c.name);
        const auto result = safefile::writeWhole (target, c.what, std::strlen (c.what));
        EXPECT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (contentOf (temp.at (c.name)), c.what);

        // written beside it, under a name of our own fixed form
        ASSERT_EQ (opened.size(), 1u) << c.what;
        EXPECT_EQ (opened[0].substr (0, temp.path.size() + 1), temp.path + "/") << c.what;
        EXPECT_TRUE (isTemporaryName (opened[0].substr (temp.path.size() + 1))) << opened[0];

        // and replaced, keeping only the target
        EXPECT_TRUE (write (target, "again")) << c.what;
        EXPECT_EQ (contentOf (temp.at (c.name)), "again");
        EXPECT_EQ (entriesOf (temp.path), (std::map<std::string, std::string> { { c.name, "file" } })) << c.what;
        ::unlink (temp.at (c.name).c_str());
    }
}

//==============================================================================
// A target that is a symbolic link is written where the link leads, by the
// same new-file-then-rename way, and the link stays as it was: absolute or
// relative, in a chain, to a file not made yet, or reached through a linked
// folder (where "..", as the system reads it, is not the folder the path's
// text suggests).
TEST (SafeFile, WritesThroughLinksAndKeepsThem)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;   // made in this order: path, what it says
        std::string target;                                       // what is written, from the folder
        std::string landsIn;                                      // the file that gets it
    };

    const Case cases[] = {
        { "an absolute link",   { { "Rack.xml", "ABS/real/Rack.xml" } },                          "Rack.xml", "real/Rack.xml" },
        { "a relative link",    { { "mine/Rack.xml", "../real/Stores/Rack.xml" } },               "mine/Rack.xml", "real/Stores/Rack.xml" },
        { "a chain of three",   { { "a.xml", "mine/b.xml" }, { "mine/b.xml", "ABS/real/c.xml" },
                                  { "real/c.xml", "Stores/d.xml" } },                             "a.xml", "real/Stores/d.xml" },
        { "a file not made yet", { { "New.xml", "real/New.xml" } },                               "New.xml", "real/New.xml" },
        { "through a linked folder", { { "via", "real/Stores" }, { "real/Stores/Rack.xml", "../Rack.xml" } },
                                                                                                  "via/Rack.xml", "real/Rack.xml" },
    };

    for (auto& c : cases)
    {
        TempFolder temp;

        for (auto* folder : { "mine", "real", "real/Stores" })
            ::mkdir (temp.at (folder).c_str(), 0755);

        for (auto& [path, text] : c.links)
        {
            auto says = text.rfind ("ABS/", 0) == 0 ? temp.at (text.substr (4)) : text;
            ASSERT_EQ (::symlink (says.c_str(), temp.at (path).c_str()), 0) << c.what << " " << path;
        }

        const bool existed = c.what != std::string ("a file not made yet");

        if (existed)
        {
            ASSERT_TRUE (juce::File (juce::String (temp.at (c.landsIn))).replaceWithText ("old"));
            ::chmod (temp.at (c.landsIn).c_str(), 0640);
        }

        std::map<std::string, std::string> linksBefore;

        for (auto& link : c.links)
            linksBefore[link.first] = linkText (temp.at (link.first));

        const auto result = safefile::writeWhole (temp.file (c.target), "new store", 9);
        ASSERT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
        EXPECT_TRUE (safefile::checkWritable (temp.file (c.target)).wasOk()) << c.what;

        EXPECT_EQ (contentOf (temp.at (c.landsIn)), "new store") << c.what;

        struct stat info {};
        ASSERT_EQ (::lstat (temp.at (c.landsIn).c_str(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode)) << c.what;

        if (existed)
        {
            EXPECT_EQ (info.st_mode & 0777, 0640u) << c.what;
        }

        for (auto& link : c.links)
            EXPECT_EQ (linkText (temp.at (link.first)), linksBefore[link.first]) << c.what << ": " << link.first;

        // nothing of the write is left in any of the folders
        for (auto* folder : { "", "/mine", "/real", "/real/Stores" })
            for (auto& [name, kind] : entriesOf (temp.path + folder))
                EXPECT_FALSE (isTemporaryName (name)) << c.what << ": " << folder << "/" << name;
    }
}

// A link that can't be followed to a folder the file could be written in is
// refused with the reason, and nothing changes: not the link, not its
// target, not a file beside either.
TEST (SafeFile, LinksThatLeadNowhereWritableAreRefusedBeforeAnythingChanges)
{
    TempFolder temp;
    ::mkdir (temp.at ("shut").c_str(), 0755);
    ::mkdir (temp.at ("open").c_str(), 0755);
    juce::File (juce::String (temp.at ("shut/Rack.xml"))).replaceWithText ("old store");

    ::symlink ("shut/Rack.xml", temp.at ("ToShut.xml").c_str());
    ::symlink ("shut/New.xml", temp.at ("ToShutNew.xml").c_str());
    ::symlink ("Loop2.xml", temp.at ("Loop1.xml").c_str());
    ::symlink ("Loop1.xml", temp.at ("Loop2.xml").c_str());
    ::symlink ("Self.xml", temp.at ("Self.xml").c_str());
    ::symlink ("gone/Rack.xml", temp.at ("ToMissing.xml").c_str());
    ::symlink ("open", temp.at ("ToFolder.xml").c_str());

    // bytes the framework's own check passes (an overlong '/', a surrogate)
    // that are no text: the reason names the link
    ::mkdir (temp.at ("\xC0\xAF").c_str(), 0755);
    ::mkdir (temp.at ("\xED\xA0\x80").c_str(), 0755);
    ::symlink ("\xC0\xAF", temp.at ("ToOverlong.xml").c_str());
    ::symlink ("\xED\xA0\x80", temp.at ("ToSurrogate.xml").c_str());

    const struct { const char* name; std::string reason; std::string names; } cases[] = {
        { "ToShut.xml",     "Permission denied",                  temp.at ("shut/Rack.xml") },
        { "ToShutNew.xml",  "Permission denied",                  temp.at ("shut/New.xml") },
        { "Loop1.xml",      "Too many levels of symbolic links",  temp.at ("Loop1.xml") },
        { "Self.xml",       "Too many levels of symbolic links",  temp.at ("Self.xml") },
        { "ToMissing.xml",  "No such file or directory",          temp.at ("ToMissing.xml") },
        { "ToFolder.xml",   "Is a directory",                     temp.at ("open") },
        { "ToOverlong.xml", "Is a directory",                     temp.at ("ToOverlong.xml") },
        { "ToSurrogate.xml","Is a directory",                     temp.at ("ToSurrogate.xml") },
    };

    const auto before = entriesOf (temp.path);
    ShutFolder shut (temp.at ("shut"));

    for (auto& c : cases)
    {
        const auto expected = c.reason + " (" + c.names + ")";
        const auto checked = safefile::checkWritable (temp.file (c.name));
        EXPECT_EQ (checked.getErrorMessage().toStdString(), expected) << c.name;

        const auto written = safefile::writeWhole (temp.file (c.name), "new", 3);
        EXPECT_TRUE (written.failed()) << c.name;

        EXPECT_EQ (written.getErrorMessage().toStdString(), expected) << c.name;

        EXPECT_EQ (entriesOf (temp.path), before) << c.name;
        EXPECT_EQ (entriesOf (temp.at ("shut")), (std::map<std::string, std::string> { { "Rack.xml", "file" } })) << c.name;
        EXPECT_TRUE (entriesOf (temp.at ("open")).empty()) << c.name;
        EXPECT_EQ (contentOf (temp.at ("shut/Rack.xml")), "old store") << c.name;
    }
}

//==============================================================================
// A save killed midway leaves its temporary file. The next save in that
// folder removes it once it is a few minutes old and no save holds it, and
// touches nothing else: not a younger one, not one a running save holds,
// not anything merely named like one.
TEST (SafeFile, ASaveRemovesWhatAKilledSaveLeft)
{
    TempFolder temp;
    const auto old = safefile::leftoverAgeSeconds + 60;

    HeldSave held (temp.at ("Killed.xml"));
    ASSERT_TRUE (held.waitUntilHolding()) << "the holding save never said it held";

    std::string leftover;

    for (auto& [name, kind] : entriesOf (temp.path))
        if (isTemporaryName (name))
            leftover = name;

    ASSERT_FALSE (leftover.empty()) << "no temporary file beside the held save";
    makeOld (temp.at (leftover), old);

    // what stays whatever its age, with what it holds
    std::map<std::string, std::string> kept {
        { "Rack.xml", "the user's store" },
        { ".vesk-save-0123456789ABCDEF", "capitals" },
        { ".vesk-save-0123456789abcde", "15 digits" },
        { ".vesk-save-0123456789abcdef0", "17 digits" },
        { ".vesk-save-0123456789abcdeg", "not hex" },
        { "vesk-save-0123456789abcdef", "no dot" },
        { ".vesk-save-0123456789abcdef.xml", "more after" },
        { ".Other.xml.saving-1a2b3c", "an earlier version's, of another file" },
        { ".Rack.xml.saving-", "an earlier version's form without digits" },
    };

    for (auto& [name, text] : kept)
    {
        juce::File (juce::String (temp.at (name))).replaceWithText (text);
        makeOld (temp.at (name), old);
    }

    const std::string young = ".vesk-save-00000000000000aa";
    juce::File (juce::String (temp.at (young))).replaceWithText ("a save just begun");
    kept[young] = "a save just begun";

    ::mkdir (temp.at (".vesk-save-00000000000000bb").c_str(), 0755);
    makeOld (temp.at (".vesk-save-00000000000000bb"), old);
    ::symlink ("Rack.xml", temp.at (".vesk-save-00000000000000cc").c_str());
    makeOld (temp.at (".vesk-save-00000000000000cc"), old);
    ::mkfifo (temp.at (".vesk-save-00000000000000dd").c_str(), 0600);
    makeOld (temp.at (".vesk-save-00000000000000dd"), old);

    std::string someoneElses;

    if (::geteuid() == 0)
    {
        someoneElses = ".vesk-save-00000000000000ee";
        juce::File (juce::String (temp.at (someoneElses))).replaceWithText ("another user's");
        ASSERT_EQ (::chown (temp.at (someoneElses).c_str(), 65534, 65534), 0);
        makeOld (temp.at (someoneElses), old);
        kept[someoneElses] = "another user's";
    }

    // ours, of this target and left long ago: these go
    for (auto* gone : { ".vesk-save-fedcba9876543210", ".Rack.xml.saving-1a2b3c", ".Rack.xml.saving-ffffffffffffffff" })
    {
        juce::File (juce::String (temp.at (gone))).replaceWithText ("left by a crash");
        makeOld (temp.at (gone), old);
    }

    auto expectedAfter = [&] (bool heldOneStays)
    {
        std::map<std::string, std::string> e;

        for (auto& [name, text] : kept)
            e[name] = "file";

        e[".vesk-save-00000000000000bb"] = "folder";
        e[".vesk-save-00000000000000cc"] = "link to Rack.xml";
        e[".vesk-save-00000000000000dd"] = "other";

        if (heldOneStays)
            e[leftover] = "file";

        return e;
    };

    // the held one stays while its save runs
    ASSERT_TRUE (write (temp.file ("Rack.xml"), "the user's store"));
    EXPECT_EQ (entriesOf (temp.path), expectedAfter (true));

    held.kill();
    ASSERT_TRUE (write (temp.file ("Rack.xml"), "the user's store"));
    EXPECT_EQ (entriesOf (temp.path), expectedAfter (false));

    for (auto& [name, text] : kept)
        EXPECT_EQ (contentOf (temp.at (name)), text) << name;
}

// A write that fails leaves nothing of its own behind, beside a link's
// target as beside a plain file.
TEST (SafeFile, AFailedWriteThroughALinkLeavesNothing)
{
    TempFolder temp;
    ::mkdir (temp.at ("real").c_str(), 0755);
    juce::File (juce::String (temp.at ("real/Rack.xml"))).replaceWithText ("old store");
    ::symlink ("real/Rack.xml", temp.at ("Rack.xml").c_str());

    safefile::ScopedCalls restore;
    safefile::calls().fsync = [] (int) { errno = EIO; return -1; };

    const auto result = safefile::writeWhole (temp.file ("Rack.xml"), "new", 3);
    EXPECT_EQ (result.getErrorMessage().toStdString(), "Input/output error (" + temp.at ("real/Rack.xml") + ")");
    EXPECT_EQ (entriesOf (temp.at ("real")), (std::map<std::string, std::string> { { "Rack.xml", "file" } }));
    EXPECT_EQ (contentOf (temp.at ("real/Rack.xml")), "old store");
    EXPECT_EQ (linkText (temp.at ("Rack.xml")), "real/Rack.xml");
}
