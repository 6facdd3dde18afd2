// A store's name or path that a message quotes is shown on one line: its
// control characters escaped, as bytes that are not UTF-8 are.

#include "app/VeskRecall.h"

#include "units/C3190.h"
#include "units/UnitProtocol.h"
#include "RackHarness.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST (EscapedNames, AStoresNameInAMessageIsShownOnOneLine)
{
    // The rack, the listed unit and the running program are shared by both cases below, so each
    // case has to set its own file and clear the answerer first.
    harness::Rig rig;
    juce::String error;
    ASSERT_TRUE (rig.makeRack ("3190", error)) << error;
    rig.startProgram();
    rig.listUnit (*rig.theRack().getUnit (0), unitprotocol::type3190, std::shared_ptr<Outboard> (new C3190()), "3190/R");

    harness::ScratchFolder folder;
    harness::ModalAnswerer answerer;
    juce::File chosen;
    // Captured by reference, so whatever the loop puts in chosen before a handler runs is the file
    // the program is given.
    rig.program().storeFileChooser = [&] (bool) { return chosen; };

    // The name holds an escape character and a line feed, and the node is a FIFO, so it exists
    // without being a regular file.
    const auto fifo = folder.folder.getChildFile ("mix\x1b[31m\n.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* what;
        bool save;
        juce::File file;
        juce::String said;
    };

    // The load message quotes the file name alone, the save message the full path.
    const Case cases[] =
    {
        { "a store that cannot be read", false, fifo,
          "mix\\x1B[31m\\x0A.xml could not be read: not a regular file" },
        { "a store whose folder is not there", true, folder.folder.getChildFile ("gone\x07").getChildFile ("mix.xml"),
          "The recall store was not saved: No such file or directory (" + folder.folder.getFullPathName() + "/gone\\x07/mix.xml)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answerer.clear();
        chosen = c.file;

        if (c.save)
            rig.program().handleSaveButton();
        else
            rig.program().handleLoadButton();

        ASSERT_TRUE (messagesDelivered());
        // Joining all texts means an extra box fails the comparison too.
        EXPECT_EQ (answerer.texts().joinIntoString ("|"), c.said);
    }
}
