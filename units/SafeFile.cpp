#include "units/SafeFile.h"
#include "units/Utf8Text.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile
{
namespace
{
    int systemStat (const char* path, struct stat* info)        { return ::stat (path, info); }
    int systemOpen (const char* path, int flags, mode_t mode)  { return ::open (path, flags, mode); }
    int systemAccess (const char* path, int mode)               { return ::faccessat (AT_FDCWD, path, mode, AT_EACCESS); }

    juce::String errorText (int error)
    {
        return juce::String (std::strerror (error));
    }

    juce::Result failure (int error, const juce::String& path)
    {
        return juce::Result::fail (errorText (error) + " (" + utf8text::escaped (path) + ")");
    }

    //==============================================================================
    // Paths are followed as bytes, not as juce::File: a File drops "a/.." by
    // its text, which is not where the system goes when "a" is a link.
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    std::string nameOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    // Where a write lands: the file itself, not a link to it.
    struct Landing
    {
        std::string path, folder, name;
        bool throughLink = false;
    };

    // 0, or why the links from the path can't be followed.
    int land (const juce::File& target, Landing& landing)
    {
        std::string path (target.getFullPathName().toRawUTF8());

        for (int hops = 0;; ++hops)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) != 0)
            {
                if (errno != ENOENT)
                    return errno;

                break;   // a new file, or a link's target not made yet
            }

            if (! S_ISLNK (info.st_mode))
                break;

            if (hops == maxLinkHops)
                return ELOOP;

            char text[PATH_MAX + 1];
            const auto n = ::readlink (path.c_str(), text, sizeof (text));

            if (n < 0)
                return errno;

            if ((size_t) n >= sizeof (text))
                return ENAMETOOLONG;

            if (n == 0)
                return ENOENT;

            // a relative link goes from the folder the link is in
            const std::string next (text, (size_t) n);
            path = next[0] == '/' ? next : folderOf (path) + "/" + next;

            if (path.size() > PATH_MAX)
                return ENAMETOOLONG;

            landing.throughLink = true;
        }

        landing.name = nameOf (path);
        landing.folder = folderOf (path);

        if (landing.name.empty() || landing.name == "." || landing.name == "..")
            return EISDIR;

        // The folder a link leads to, as the system finds it: a missing one
        // is told here, and the reasons name it plainly.
        if (landing.throughLink)
        {
            char* real = ::realpath (landing.folder.c_str(), nullptr);

            if (real == nullptr)
                return errno;

            landing.folder = real;
            std::free (real);
        }

        landing.path = (landing.folder == "/" ? std::string() : landing.folder) + "/" + landing.name;
        return 0;
    }

    // The landing as the reasons name it; a link's target whose bytes
    // aren't UTF-8 is named by the link.
    juce::String shownPath (const Landing& landing, const juce::File& target)
    {
        if (landing.throughLink && ! landing.path.empty())
            if (auto text = utf8text::toString (landing.path))
                return *text;

        return target.getFullPathName();
    }

    //==============================================================================
    bool isLowerHex (const std::string& text, size_t from)
    {
        for (auto i = from; i < text.size(); ++i)
            if (! ((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
                return false;

        return true;
    }

    // Only our own temporary names, exactly: today's, and the one earlier
    // versions gave the temporary file of a target of this name.
    bool isTemporaryName (const std::string& name, const std::string& targetName)
    {
        const std::string prefix (temporaryPrefix);

        if (name.size() == prefix.size() + temporaryHexDigits && name.compare (0, prefix.size(), prefix) == 0)
            return isLowerHex (name, prefix.size());

        const auto earlier = "." + targetName + ".saving-";

        return ! targetName.empty()
            && name.size() > earlier.size() && name.size() <= earlier.size() + temporaryHexDigits
            && name.compare (0, earlier.size(), earlier) == 0
            && isLowerHex (name, earlier.size());
    }

    // A write holds its temporary file locked until it closes it, and keeps
    // touching it while it writes: one that is old and unlocked is nobody's.
    void removeLeftovers (const std::string& folder, const std::string& targetName)
    {
        DIR* dir = ::opendir (folder.c_str());

        if (dir == nullptr)
            return;

        const int dirFd = ::dirfd (dir);
        const auto oldest = std::time (nullptr) - leftoverAgeSeconds;

        while (auto* entry = ::readdir (dir))
        {
            const std::string name (entry->d_name);

            if (! isTemporaryName (name, targetName))
                continue;

            // never through a link, never waiting on a FIFO
            const int fd = ::openat (dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

            if (fd < 0)
                continue;

            struct stat opened {}, named {};

            if (::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode) && opened.st_uid == ::geteuid()
                 && opened.st_mtime <= oldest
                 && ::flock (fd, LOCK_EX | LOCK_NB) == 0
                 && ::fstatat (dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
                 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
                ::unlinkat (dirFd, name.c_str(), 0);

            ::close (fd);
        }

        ::closedir (dir);
    }

    // A name beside the target that no other write uses at the same time,
    // of the same length whatever the target is called.
    std::string temporaryPath (const Landing& landing)
    {
        static std::atomic<juce::uint64> fallback { (juce::uint64) std::time (nullptr) ^ ((juce::uint64) ::getpid() << 32) };
        juce::uint64 value = 0;

        if (::getrandom (&value, sizeof (value), GRND_NONBLOCK) != (ssize_t) sizeof (value))
            value = (fallback += 0x9e3779b97f4a7c15ull) * 0xbf58476d1ce4e5b9ull;

        char digits[temporaryHexDigits + 1];
        std::snprintf (digits, sizeof (digits), "%016llx", (unsigned long long) value);
        return (landing.folder == "/" ? std::string() : landing.folder) + "/" + temporaryPrefix + digits;
    }

    // Whatever happens to the data, the folder entry of the rename should
    // reach the disk too; a folder that can't be synced leaves it to the
    // system's own flush.
    void syncFolder (const std::string& folder)
    {
        const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }

    bool writeAll (int fd, const juce::uint8* data, size_t size)
    {
        while (size > 0)
        {
            const auto n = calls().write (fd, data, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                if (n == 0)
                    errno = ENOSPC;   // a write that takes nothing makes no progress either

                return false;
            }

            data += n;
            size -= (size_t) n;
        }

        return true;
    }
}

Calls& calls() noexcept
{
    static Calls current { systemStat, systemOpen, ::read, ::write, ::fsync, ::close, ::rename, systemAccess };
    return current;
}

//==============================================================================
juce::Result checkWritable (const juce::File& target)
{
    Landing landing;

    if (const int error = land (target, landing))
        return failure (error, shownPath (landing, target));

    struct stat info {};

    if (::stat (landing.path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
        return failure (EISDIR, shownPath (landing, target));

    if (calls().access (landing.folder.c_str(), W_OK | X_OK) != 0)
        return failure (errno, shownPath (landing, target));

    return juce::Result::ok();
}

juce::Result writeWhole (const juce::File& target, const void* data, size_t size)
{
    Landing landing;

    if (const int error = land (target, landing))
        return failure (error, shownPath (landing, target));

    const auto shown = shownPath (landing, target);
    removeLeftovers (landing.folder, landing.name);

    struct stat existing {};
    const bool replacing = ::stat (landing.path.c_str(), &existing) == 0 && S_ISREG (existing.st_mode);
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;

    std::string temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt)
    {
        temporary = temporaryPath (landing);
        fd = calls().open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
        return failure (errno, shown);

    // held until the file is closed: no other program's clean-up takes it meanwhile
    ::flock (fd, LOCK_EX | LOCK_NB);

    auto giveUp = [&] (int error, bool stillOpen)
    {
        if (stillOpen)
            ::close (fd);

        ::unlink (temporary.c_str());
        return failure (error, shown);
    };

    // the new file keeps the old one's permissions, whatever the umask says
    if (replacing && ::fchmod (fd, mode) != 0)
        return giveUp (errno, true);

    if (! writeAll (fd, static_cast<const juce::uint8*> (data), size))
        return giveUp (errno, true);

    if (calls().fsync (fd) != 0)
        return giveUp (errno, true);

    // a failed close may be the first to tell of a failed write
    if (calls().close (fd) != 0)
        return giveUp (errno, false);

    // the last link's target is replaced, never the link
    if (calls().rename (temporary.c_str(), landing.path.c_str()) != 0)
        return giveUp (errno, false);

    syncFolder (landing.folder);
    return juce::Result::ok();
}

//==============================================================================
ReadResult readRegularFile (const juce::File& file, size_t maxBytes)
{
    ReadResult result;
    const auto path = file.getFullPathName();

    // Looked at before it is opened: opening a FIFO would wait for a writer.
    struct stat info {};

    if (calls().stat (path.toRawUTF8(), &info) != 0)
    {
        result.reason = errorText (errno);
        return result;
    }

    if (! S_ISREG (info.st_mode))
    {
        result.reason = "not a regular file";
        return result;
    }

    if ((juce::uint64) info.st_size > maxBytes)
    {
        result.outcome = ReadResult::tooLarge;
        return result;
    }

    // O_NONBLOCK: the name may have been swapped for a FIFO since.
    const int fd = calls().open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);

    if (fd < 0)
    {
        result.reason = errorText (errno);
        return result;
    }

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.reason = "not a regular file";
        ::close (fd);
        return result;
    }

    // what was opened may not be what was looked at
    if ((juce::uint64) info.st_size > maxBytes)
    {
        ::close (fd);
        result.outcome = ReadResult::tooLarge;
        return result;
    }

    char chunk[65536];

    for (;;)
    {
        const auto n = calls().read (fd, chunk, sizeof (chunk));

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
        {
            result.reason = errorText (errno);
            ::close (fd);
            return result;
        }

        if (n == 0)
            break;

        result.data.append (chunk, (size_t) n);

        // it may have grown since it was looked at
        if (result.data.getSize() > maxBytes)
        {
            ::close (fd);
            result.data.reset();
            result.outcome = ReadResult::tooLarge;
            return result;
        }
    }

    ::close (fd);
    result.outcome = ReadResult::ok;
    return result;
}

bool mayBeAFile (const juce::File& file)
{
    struct stat info {};

    if (calls().stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno != ENOENT && errno != ENOTDIR;

    return ! S_ISDIR (info.st_mode);
}
}
