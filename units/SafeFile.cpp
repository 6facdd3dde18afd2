#include "units/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile
{
namespace
{
    int systemStat (const char* path, struct stat* info)        { return ::stat (path, info); }
    int systemOpen (const char* path, int flags, mode_t mode)  { return ::open (path, flags, mode); }

    juce::String errorText (int error)
    {
        return juce::String (std::strerror (error));
    }

    juce::Result failure (int error, const juce::File& target)
    {
        return juce::Result::fail (errorText (error) + " (" + target.getFullPathName() + ")");
    }

    // A name beside the target that no other save uses at the same time.
    juce::File temporarySibling (const juce::File& target)
    {
        return target.getSiblingFile ("." + target.getFileName() + ".saving-"
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    }

    // Whatever happens to the data, the folder entry of the rename should
    // reach the disk too; a folder that can't be synced leaves it to the
    // system's own flush.
    void syncFolder (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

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
    static Calls current { systemStat, systemOpen, ::read, ::write, ::fsync, ::close, ::rename };
    return current;
}

//==============================================================================
juce::Result writeWhole (const juce::File& target, const void* data, size_t size)
{
    const auto targetPath = target.getFullPathName();

    struct stat existing {};
    const bool replacing = ::stat (targetPath.toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode);
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;

    juce::File temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt)
    {
        temporary = temporarySibling (target);
        fd = calls().open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
        return failure (errno, target);

    auto giveUp = [&] (int error, bool stillOpen)
    {
        if (stillOpen)
            ::close (fd);

        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure (error, target);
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

    if (calls().rename (temporary.getFullPathName().toRawUTF8(), targetPath.toRawUTF8()) != 0)
        return giveUp (errno, false);

    syncFolder (target.getParentDirectory());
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
