#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <sys/types.h>

//==============================================================================
/**
    Whole-or-nothing writes and bounded reads of the files the program reads
    and writes (the recall stores, the settings file, firmware files), straight
    on the system calls so that every failure is seen: a full disk, a lost
    permission, a FIFO or a device node where a file was expected.
*/
namespace safefile
{
    /** The system calls the writer and the reader make. Tests swap single
        entries to make one of them fail; ScopedCalls puts them back. */
    struct Calls
    {
        int     (*stat)   (const char* path, struct stat* info);
        int     (*open)   (const char* path, int flags, mode_t mode);
        ssize_t (*read)   (int fd, void* data, size_t size);
        ssize_t (*write)  (int fd, const void* data, size_t size);
        int     (*fsync)  (int fd);
        int     (*close)  (int fd);
        int     (*rename) (const char* from, const char* to);
    };

    Calls& calls() noexcept;

    /** Restores the calls as they were when it was made. */
    struct ScopedCalls
    {
        ScopedCalls() : saved (calls()) {}
        ~ScopedCalls() { calls() = saved; }

        const Calls saved;
    };

    /** Writes the bytes to a new file beside the target, flushes it to the
        disk, and only then moves it over the target. On any failure the new
        file is removed, the target keeps its old content byte for byte, and
        the result says why ("No space left on device", "Permission denied", ...).
        An existing target's permissions are kept. */
    juce::Result writeWhole (const juce::File& target, const void* data, size_t size);

    /** What reading a file gave. */
    struct ReadResult
    {
        enum Outcome { ok, unreadable, tooLarge };

        Outcome outcome = unreadable;
        juce::String reason;            // why it could not be read
        juce::MemoryBlock data;
    };

    /** Reads a regular file of at most maxBytes. Anything else (a FIFO, a
        device, a folder) is not read; opening never waits for a writer. */
    ReadResult readRegularFile (const juce::File& file, size_t maxBytes);

    /** False only when the system says there is no such file or that the
        path names a folder; a path it won't let us look at is left for
        readRegularFile to tell why. */
    bool mayBeAFile (const juce::File& file);
}
