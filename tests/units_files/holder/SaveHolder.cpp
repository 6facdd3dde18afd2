// Starts a whole-file write of the file named on the command line and holds
// it midway, its temporary file written in part, open and locked, until the
// process is killed: a save cut short by a crash. Says "holding" on standard
// output once it holds.

#include "units/SafeFile.h"

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    ::prctl (PR_SET_PDEATHSIG, SIGKILL);   // never outlives the test that started it

    safefile::calls().write = [] (int fd, const void* data, size_t size) -> ssize_t
    {
        if (::write (fd, data, size / 2) <= 0)
            return -1;

        static const char line[] = "holding\n";

        if (::write (STDOUT_FILENO, line, sizeof (line) - 1) != (ssize_t) sizeof (line) - 1)
            return -1;

        for (;;)
            ::pause();
    };

    const std::string text (10000, 'x');
    safefile::writeWhole (juce::File (juce::String (juce::CharPointer_UTF8 (argv[1]))), text.data(), text.size());
    return 1;
}
