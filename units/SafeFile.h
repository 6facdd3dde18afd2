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
        int     (*access) (const char* path, int mode);   // as faccessat with AT_EACCESS
    };

    Calls& calls() noexcept;

    /** Restores the calls as they were when it was made. */
    struct ScopedCalls
    {
        ScopedCalls() : saved (calls()) {}
        ~ScopedCalls() { calls() = saved; }

        const Calls saved;
    };

    /** The name of a write's new file until it is moved over its target:
        this prefix and 16 hex digits, whatever the target's name, so that a
        target of the longest name the system takes still has room beside it. */
    constexpr const char* temporaryPrefix = ".vesk-save-";
    constexpr int temporaryHexDigits = 16;

    /** A temporary file of ours left this long untouched, and held by no
        write, was left by a write cut short (a crash, a kill). */
    constexpr int leftoverAgeSeconds = 5 * 60;

    /** At most this many symbolic links are followed from a target. */
    constexpr int maxLinkHops = 40;

    /** Where a write to the target lands. A symbolic link (or a chain of
        them, absolute or relative) is followed to the file its last link
        names, which need not exist yet: the links stay, their target is
        written. Fails with the reason when a link can't be followed (a loop,
        a folder on its way that is missing or shut), or when the folder the
        file lands in is missing, can't be written to, or the file is a folder.
        Nothing changes on the disk. */
    juce::Result checkWritable (const juce::File& target);

    /** Writes the bytes to a new file beside where the target lands (see
        checkWritable), flushes it to the disk, and only then moves it over
        that file. On any failure the new file is removed, the target keeps
        its old content byte for byte, and the result says why ("No space
        left on device", "Permission denied", ...). An existing target's
        permissions are kept.

        First it removes from that folder the temporary files of ours that a
        write cut short left there: regular files of this user, untouched
        for leftoverAgeSeconds and held by no write, named exactly as this
        names them (or, beside a target of that name, as earlier versions
        did: "." + name + ".saving-" + up to 16 hex digits). Nothing else
        there is touched. */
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
