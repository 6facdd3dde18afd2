// Preloaded into the program to stand in for a system whose table of shared
// memory segments is full, as any program on the machine can leave it.
#include <errno.h>
#include <stddef.h>
#include <sys/types.h>

int shmget (key_t key, size_t size, int flags)
{
    (void) key;
    (void) size;
    (void) flags;
    errno = ENOSPC;
    return -1;
}
