#pragma once

#include "units/SafeFile.h"

#include <cerrno>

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
