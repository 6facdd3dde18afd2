#pragma once

#include "units/SafeFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

//==============================================================================
/** While it lives, one call of the program's file layer fails the way a full,
    failing or locked-down disk makes it fail. */
class DiskFault
{
public:
    enum Kind
    {
        fullAfter4K,      // the disk fills up after the first 4096 bytes
        syncFails,        // the data never reaches the disk
        closeFails,       // a quota counted only on close
        renameRefused,    // the folder does not let the file be replaced
        createRefused,    // the folder does not let a file be made in it
    };

    explicit DiskFault (Kind kind)
    {
        written() = 0;
        auto& calls = safefile::calls();

        switch (kind)
        {
            case fullAfter4K:
                calls.write = [] (int fd, const void* data, size_t size) -> ssize_t
                {
                    const size_t room = 4096 - juce::jmin ((size_t) 4096, written());

                    if (room == 0)
                    {
                        errno = ENOSPC;
                        return -1;
                    }

                    const auto n = ::write (fd, data, juce::jmin (room, size));
                    written() += n > 0 ? (size_t) n : 0;
                    return n;
                };
                break;

            case syncFails:     calls.fsync = [] (int) { errno = EIO; return -1; }; break;
            case closeFails:    calls.close = [] (int fd) { ::close (fd); errno = EDQUOT; return -1; }; break;
            case renameRefused: calls.rename = [] (const char*, const char*) { errno = EACCES; return -1; }; break;
            case createRefused: calls.open = [] (const char*, int, mode_t) { errno = EACCES; return -1; }; break;
        }
    }

    /** What the failure is reported as. */
    static const char* reasonOf (Kind kind)
    {
        switch (kind)
        {
            case fullAfter4K:   return "No space left on device";
            case syncFails:     return "Input/output error";
            case closeFails:    return "Disk quota exceeded";
            case renameRefused: return "Permission denied";
            case createRefused: return "Permission denied";
        }

        return "";
    }

    static constexpr Kind allKinds[] = { fullAfter4K, syncFails, closeFails, renameRefused, createRefused };

private:
    static size_t& written()  { static size_t n = 0; return n; }

    safefile::ScopedCalls restore;
};

//==============================================================================
/** A folder that refuses new files, as it does to anyone but root; run as
    root, the calls the write makes are told to refuse in the same way. */
class ShutFolder
{
public:
    explicit ShutFolder (const std::string& folder)
    {
        char* real = ::realpath (folder.c_str(), nullptr);
        shut() = real != nullptr ? real : folder;
        std::free (real);
        path = folder;
        ::chmod (path.c_str(), 0555);

        if (::geteuid() == 0)
        {
            safefile::calls().access = [] (const char* p, int mode)
            {
                if (p == shut() && (mode & W_OK) != 0)
                {
                    errno = EACCES;
                    return -1;
                }

                return ::faccessat (AT_FDCWD, p, mode, AT_EACCESS);
            };

            safefile::calls().open = [] (const char* p, int flags, mode_t mode)
            {
                if ((flags & O_CREAT) != 0 && std::string (p).rfind (shut() + "/", 0) == 0)
                {
                    errno = EACCES;
                    return -1;
                }

                return ::open (p, flags, mode);
            };
        }
    }

    ~ShutFolder()   { ::chmod (path.c_str(), 0755); }

private:
    static std::string& shut()     { static std::string s; return s; }

    safefile::ScopedCalls restore;
    std::string path;
};
