// Saving, loading and pairing recall stores against the simulated rack,
// through the main component.

#include "app/VeskRecall.h"

#include "app/RecallStoreFile.h"
#include "app/UnitTypeTable.h"
#include "app/UnitsAndSnapshots.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/Sim3190.h"
#include "sim/Sim6420.h"
#include "sim/Sim6440.h"
#include "sim/Sim6460.h"
#include "app/UnitTypeTable.h"
#include "units/PacketReader.h"
#include "units/Readers.h"
#include "units/Utf8Text.h"
#include "DiskFaults.h"
#include "HostileStores.h"
#include "RackTest.h"
#include "StoreFixtures.h"

#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace storetest;

namespace
{
    using Command = std::array<int, 4>;   // command, sequence number, byte 3, byte 4

    std::vector<Command> commandsOf (const SimulatedUnit& unit)
    {
        std::vector<Command> out;

        for (auto& p : unit.getReceivedPackets())
            out.push_back ({ p[1], p[2], p[3], p[4] });

        return out;
    }

    std::vector<int> codesOf (const SimulatedUnit& unit)
    {
        std::vector<int> out;

        for (auto& c : commandsOf (unit))
            out.push_back (c[0]);

        return out;
    }

    bool waitFor (std::function<bool()> done, int timeoutMs = 10000)
    {
        return messageloop::pumpUntil (done, timeoutMs);
    }

    struct TempFolder  : harness::ScratchFolder
    {
        TempFolder() : harness::ScratchFolder ("vesk-session") {}
    };

    juce::String savedXml (const Outboard& model)
    {
        juce::XmlElement e ("M");
        model.saveToXml (e);
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

//==============================================================================
class StoreSession  : public RackTest
{
protected:
    void SetUp() override
    {
        // the test lists the units itself; a pairing dialog is cancelled unless the test says otherwise
        startProgram();
        main->storeFileChooser = [this] (bool) { return chosenFile; };
        answerer.onPairing = [] (UnitsAndSnapshots& pairing) { pairing.cancelPairing(); };
    }

    /** Plugs a unit into the rack and lists it as discovery would. */
    SimulatedUnit& attach (int type, const juce::String& name = {}, bool primary = true)
    {
        auto& unit = rack->addUnit (createSimulatedUnit ((juce::uint16) type));
        unit.setName (name);
        unit.setPrimary (primary);

        main->hidDevices = rack->enumerate();

        auto entry = makeUnit ({ type, name.toStdString(), primary });
        entry.path = unit.getPath();
        entry.vendorId = unitprotocol::vendorId;
        entry.buttonSlot = (int) main->unitList.size();
        main->unitList.push_back (entry);

        auto makeRoleReader = [&] (int place) -> std::unique_ptr<PacketReader>
        {
            switch (place)
            {
                case 0: return std::make_unique<Reader6460> (entry.path, main->hidDevices, "Reader6460");
                case 1: return std::make_unique<Reader6460S> (entry.path, main->hidDevices, "Reader6460S");
                case 2: return std::make_unique<Reader6440> (entry.path, main->hidDevices, "Reader6440");
                default: return std::make_unique<Reader6440S> (entry.path, main->hidDevices, "Reader6440S");
            }
        };

        if (type == t6460 || type == t6440)
        {
            const auto place = (type == t6460 ? 0 : 2) + (primary ? 0 : 1);
            auto& reader = main->roleReaders[(size_t) place];
            reader = makeRoleReader (place);
            reader->unitIndex = entry.buttonSlot;
            reader->startThread();
        }

        return unit;
    }

    juce::String title() const          { return main->getTopLevelComponent()->getName(); }

    void save (const juce::File& target)
    {
        chosenFile = target;
        main->handleSaveButton();
    }

    void load (const juce::File& source)
    {
        chosenFile = source;
        main->handleLoadButton();
    }

    std::vector<juce::String> itemsOf (juce::ComboBox& combo)
    {
        std::vector<juce::String> items;

        for (int i = 0; i < combo.getNumItems(); ++i)
            items.push_back (juce::String (combo.getItemId (i)) + " " + combo.getItemText (i));

        return items;
    }

    TempFolder temp;
    juce::File chosenFile;
    harness::ModalAnswerer answerer;
};

//==============================================================================
TEST_F (StoreSession, SaveWritesTheIncludedUnitsAndAsksEachForItsState)
{
    auto& mixer = dynamic_cast<Sim6460&> (attach (t6460, "Main"));
    auto& fader = dynamic_cast<Sim6440&> (attach (t6440));
    auto& strip = dynamic_cast<Sim6420&> (attach (t6420, "Vox"));
    auto& comp = attach (t3190);
    main->unitList[2].excludedFromRecall = true;

    auto mixerPanel = mixer.getPanel();
    mixerPanel.channels[0].level = 100;
    mixerPanel.channels[0].cue = true;
    mixer.setPanel (mixerPanel);

    auto faderPanel = fader.getPanel();
    faderPanel.channels[2].fader = 200;
    faderPanel.channels[2].cut = true;
    fader.setPanel (faderPanel);

    dynamic_cast<Sim3190&> (comp).setSwitch (0, true);
    strip.setPot (0, 100);   // excluded: never read

    const auto target = temp.folder.getChildFile ("Rack");   // typed without an extension
    save (target);

    EXPECT_TRUE (answerer.labelTexts().isEmpty()) << answerer.labelTexts().joinIntoString ("\n");

    const auto written = temp.folder.getChildFile ("Rack.xml");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (title(), "VeskRecall - Rack.xml");
    EXPECT_EQ (main->storeFileName, "Rack.xml");

    const auto expectedFile = juce::File (VESK_SOURCE_DIR).getChildFile ("tests/gui_stores/SavedRack.xml");
    const auto actual = written.loadFileAsString();

    if (actual != expectedFile.loadFileAsString())
        juce::File ("/tmp/vesk-SavedRack.actual.xml").replaceWithText (actual, false, false, nullptr);

    EXPECT_EQ (actual, expectedFile.loadFileAsString()) << "actual text in /tmp/vesk-SavedRack.actual.xml";

    // The mixer is asked for both halves of its state; the others for one.
    EXPECT_EQ (commandsOf (mixer), (std::vector<Command> { { 15, 1, 1, 1 }, { 3, 2, 1, 1 }, { 4, 3, 1, 0 }, { 8, 4, 1, 0 } }));
    EXPECT_EQ (commandsOf (fader), (std::vector<Command> { { 15, 1, 1, 1 }, { 3, 2, 1, 1 }, { 8, 3, 1, 1 } }));
    EXPECT_EQ (commandsOf (comp), (std::vector<Command> { { 15, 1, 1, 1 }, { 3, 2, 1, 1 }, { 8, 3, 1, 1 } }));
    EXPECT_TRUE (commandsOf (strip).empty());

    EXPECT_EQ (main->currentReader, nullptr);   // the 3190's reader is gone after its reading
    EXPECT_FALSE (comp.isStreaming());
}

// The mixer and the fader unit keep their role readers between saves, so
// each save must wait for the answer to its own request, not take the
// report an earlier save left behind.
TEST_F (StoreSession, EverySaveReadsTheRoleUnitsAfresh)
{
    auto& mixer = dynamic_cast<Sim6460&> (attach (t6460, "Main"));
    auto& fader = dynamic_cast<Sim6440&> (attach (t6440));

    const auto storedLevels = [this] (const juce::File& file)
    {
        std::vector<std::unique_ptr<Outboard>> models;
        EXPECT_TRUE (RecallStoreFile::readXmlStore (file.loadFileAsString(), models));
        EXPECT_EQ (models.size(), 2u);

        auto* m = models.size() == 2 ? dynamic_cast<C6460*> (models[0].get()) : nullptr;
        auto* f = models.size() == 2 ? dynamic_cast<C6440*> (models[1].get()) : nullptr;
        return std::pair<int, int> { m != nullptr ? m->channels[0].Level : -1,
                                     f != nullptr ? f->channels[2].Level : -1 };
    };

    for (const int value : { 60, 180 })
    {
        auto mixerPanel = mixer.getPanel();
        mixerPanel.channels[0].level = value;
        mixer.setPanel (mixerPanel);

        auto faderPanel = fader.getPanel();
        faderPanel.channels[2].fader = value;
        fader.setPanel (faderPanel);

        const auto target = temp.folder.getChildFile ("Take" + juce::String (value) + ".xml");
        save (target);

        ASSERT_TRUE (answerer.labelTexts().isEmpty()) << answerer.labelTexts().joinIntoString ("\n");
        const auto levels = storedLevels (target);
        EXPECT_NEAR (levels.first, value, 2) << "mixer, save of " << value;
        EXPECT_NEAR (levels.second, value - 22, 2) << "fader unit, save of " << value;   // a fader is stored less 22
    }
}

// Units slow to answer, whose devices hold reports from before the
// engineer's last move when the save asks: the store holds what the unit
// held when it was asked, and a unit that gives no answer in time is not
// answered by what its device held. The save's first packet (the prepare)
// is slow to reach the unit: either its transfer ends only once the request
// is queued behind it, or its write is left in flight and it reaches the
// unit just before the request does. The stale reports the unit queues as
// it takes that packet are in the device when the request goes out, unless
// the reader took them first.
// A reply latency keeps the unit's answer from hiding a stale report taken
// as the answer; the compressor's reader comes with the save, so its answer
// is kept further inside the save's wait.
struct SlowUnitCase
{
    const char* what;
    int type;
    bool streams;
    int replyLatencyMs;
    bool prepareLeftInFlight;
    bool answersInTime;
};

void PrintTo (const SlowUnitCase& c, std::ostream* os)     { *os << c.what; }

class SaveOfSlowUnits  : public StoreSession,
                         public ::testing::WithParamInterface<SlowUnitCase>
{
protected:
    static constexpr int before = 60, after = 180;

    /** Moves the one control each case watches: a mixer's level 1, a fader
        unit's fader 3, a compressor's limit level. */
    static void setLevel (SimulatedUnit& unit, int value)
    {
        if (auto* mixer = dynamic_cast<Sim6460*> (&unit))
        {
            auto panel = mixer->getPanel();
            panel.channels[0].level = (juce::uint8) value;
            mixer->setPanel (panel);
        }
        else if (auto* fader = dynamic_cast<Sim6440*> (&unit))
        {
            auto panel = fader->getPanel();
            panel.channels[2].fader = (juce::uint8) value;
            fader->setPanel (panel);
        }
        else
        {
            dynamic_cast<Sim3190&> (unit).setPotReading (0, (juce::uint8) value);
        }
    }

    /** The stored control, as the store keeps a reading of value. */
    static int storedFor (int type, int value)
    {
        if (type == t6440)  return value - 22;              // a fader is stored less 22
        if (type == t3190)  return value == after ? 2 : 11; // the limit level's steps for those readings
        return value;
    }

    static int storedLevel (const Outboard& model)
    {
        if (auto* m = dynamic_cast<const C6460*> (&model))  return m->channels[0].Level;
        if (auto* f = dynamic_cast<const C6440*> (&model))  return f->channels[2].Level;
        if (auto* c = dynamic_cast<const C3190*> (&model))  return c->Limit_Level;
        return -1;
    }

    /** The reader the save talks to the unit through. */
    PacketReader* saveReader (int type) const
    {
        if (type == t6460)  return main->roleReaders[0].get();
        if (type == t6440)  return main->roleReaders[2].get();
        return main->currentReader.get();
    }

    static bool isPrepare (const juce::uint8* packet, size_t length)
    {
        return length > 3 && packet[1] == (juce::uint8) UnitCommand::unitSetup
                          && packet[3] == (juce::uint8) SetupCode::prepareRequest;
    }
};

TEST_P (SaveOfSlowUnits, NeverTakeAReportFromBeforeTheRequest)
{
    const auto& c = GetParam();
    auto& unit = attach (c.type, "Main");

    // The state reports the unit sends at the earlier level, read through a
    // reader of the unit's own (a compressor's comes with the save).
    std::unique_ptr<PacketReader> ownReader;

    if (c.type == t3190)
    {
        ownReader = std::make_unique<Reader3190> (unit.getPath(), main->hidDevices, "Reader3190");
        ownReader->startThread();
    }

    auto& streamReader = ownReader != nullptr ? *ownReader : *saveReader (c.type);
    std::mutex reportsLock;
    std::map<int, std::vector<juce::uint8>> oldReports;
    const size_t reportTypes = c.type == t6460 ? 2 : 1;

    setLevel (unit, before);
    unit.setReportObserver ([&] (const std::vector<juce::uint8>& report)
    {
        const std::scoped_lock lock (reportsLock);
        oldReports[report[0]] = report;
    });

    unittypes::queueCommand (streamReader, UnitCommand::startStreaming);

    ASSERT_TRUE (waitFor ([&]
    {
        const std::scoped_lock lock (reportsLock);
        return oldReports.size() == reportTypes;
    }));

    unit.setReportObserver (nullptr);
    unit.setReplyLatency (c.replyLatencyMs);

    if (! c.streams)
        unittypes::queueCommand (streamReader, UnitCommand::stopStreaming);

    // the reader takes the unit's stream (or the unit has gone quiet)
    const auto replies = streamReader.getReplyCounter();
    ASSERT_TRUE (waitFor ([&] { return streamReader.getQueuedPacketCount() == 0
                                        && (! c.streams || streamReader.getReplyCounter() > replies + 2); }));
    ownReader.reset();
    ASSERT_TRUE (waitFor ([&] { return c.streams == unit.isStreaming(); }));

    // On time: the prepare's transfer ends only once the request is queued
    // behind it (the prepare still counts as queued while it is written).
    std::atomic<bool> requestQueuedBehind { false };

    if (c.prepareLeftInFlight)
        unit.leaveWriteInFlight (isPrepare);

    // As a device that nobody read for a while holds them: 63 old states in
    // front of whatever the request brings. The engineer's last move lands
    // now, and the unit sends nothing more of its own until it answers: a
    // newer streamed report would hide a stale one taken as the answer.
    unit.setPacketObserver ([&] (const std::vector<juce::uint8>& packet)
    {
        if (! isPrepare (packet.data(), packet.size()))
            return;

        if (! c.prepareLeftInFlight)
        {
            // the reader's thread, which the save created before it started it
            auto* reader = saveReader (c.type);

            for (int looks = 0; looks < 10000 && reader->getQueuedPacketCount() < 2; ++looks)
                juce::Thread::sleep (1);

            requestQueuedBehind = reader->getQueuedPacketCount() >= 2;
        }

        {
            const std::scoped_lock lock (reportsLock);

            for (int i = 0; i < 63; ++i)
                for (auto& [type, report] : oldReports)
                    unit.injectReport (report.data(), (int) report.size());
        }

        setLevel (unit, after);
        unit.stopStreaming();
    });

    const auto target = temp.folder.getChildFile ("Moved.xml");
    save (target);
    unit.setPacketObserver (nullptr);

    if (! c.prepareLeftInFlight)
    {
        EXPECT_TRUE (requestQueuedBehind) << "the request was never queued behind the prepare";
    }

    const auto failedWrites = saveReader (c.type) != nullptr ? saveReader (c.type)->getFailedWriteCount() : 0;
    const auto label = juce::String (c.type == t6460 ? "6460" : c.type == t6440 ? "6440" : "3190");

    if (! answerer.labelTexts().isEmpty())
    {
        EXPECT_EQ (answerer.labelTexts(), juce::StringArray (label + " not responding to file save!"));
        EXPECT_FALSE (target.exists());

        // only a unit that answered too late, or a write that failed on the way
        EXPECT_TRUE (! c.answersInTime || (! c.prepareLeftInFlight && failedWrites > 0))
            << "the save was refused though the unit answered in time";
        return;
    }

    EXPECT_TRUE (c.answersInTime) << "the save took an answer the unit gave too late";

    std::vector<std::unique_ptr<Outboard>> models;
    ASSERT_TRUE (RecallStoreFile::readXmlStore (target.loadFileAsString(), models));
    ASSERT_EQ (models.size(), 1u);
    const auto stored = storedLevel (*models[0]);
    EXPECT_NE (stored, storedFor (c.type, before)) << "the store holds the state from before the request";
    EXPECT_NEAR (stored, storedFor (c.type, after), 2);
}

INSTANTIATE_TEST_SUITE_P (StoreSession, SaveOfSlowUnits, ::testing::Values (
    SlowUnitCase { "mixer streaming, answers after 600 ms",        t6460, true,  600,  false, true },
    SlowUnitCase { "mixer quiet, answers after 600 ms",            t6460, false, 600,  false, true },
    SlowUnitCase { "mixer quiet, answers only after the save gave up", t6460, false, 5000, false, false },
    SlowUnitCase { "fader streaming, answers after 600 ms",        t6440, true,  600,  false, true },
    SlowUnitCase { "fader quiet, answers after 600 ms",            t6440, false, 600,  false, true },
    SlowUnitCase { "fader quiet, answers only after the save gave up", t6440, false, 5000, false, false },
    SlowUnitCase { "mixer prepare left in flight",                 t6460, false, 600,    true,  true },
    SlowUnitCase { "fader prepare left in flight",                 t6440, true,  600,    true,  true },
    SlowUnitCase { "compressor prepare left in flight",            t3190, true,  300,    true,  true }),
    [] (const ::testing::TestParamInfo<SlowUnitCase>& info)
    {
        return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    });

// The save reads each mixer and fader unit through the role reader that
// discovery placed for its entry, even when the role its model holds says
// otherwise: each unit's snapshot holds that unit's own reading.
TEST_F (StoreSession, EachRoleUnitSavesItsOwnReadingWhateverItsModelSays)
{
    auto& mixerP = dynamic_cast<Sim6460&> (attach (t6460, "MixA", true));
    auto& mixerS = dynamic_cast<Sim6460&> (attach (t6460, "MixB", false));
    auto& faderP = dynamic_cast<Sim6440&> (attach (t6440, "FadA", true));
    auto& faderS = dynamic_cast<Sim6440&> (attach (t6440, "FadB", false));

    for (auto& entry : main->unitList)
        entry.unitModel->role = entry.isPrimary ? 0 : 1;   // the other role

    const std::pair<Sim6460*, int> mixers[] = { { &mixerP, 40 }, { &mixerS, 200 } };
    const std::pair<Sim6440*, int> faders[] = { { &faderP, 60 }, { &faderS, 220 } };

    for (auto [unit, level] : mixers)
    {
        auto panel = unit->getPanel();
        panel.channels[0].level = level;
        unit->setPanel (panel);
    }

    for (auto [unit, level] : faders)
    {
        auto panel = unit->getPanel();
        panel.channels[2].fader = level;
        unit->setPanel (panel);
    }

    const auto target = temp.folder.getChildFile ("Roles.xml");
    save (target);
    ASSERT_TRUE (answerer.labelTexts().isEmpty()) << answerer.labelTexts().joinIntoString ("\n");

    std::vector<std::unique_ptr<Outboard>> models;
    ASSERT_TRUE (RecallStoreFile::readXmlStore (target.loadFileAsString(), models));
    ASSERT_EQ (models.size(), 4u);

    for (int i : { 0, 1 })
    {
        auto* mixer = dynamic_cast<C6460*> (models[(size_t) i].get());
        auto* fader = dynamic_cast<C6440*> (models[(size_t) i + 2].get());
        ASSERT_TRUE (mixer != nullptr && fader != nullptr) << i;
        EXPECT_NEAR (mixer->channels[0].Level, mixers[i].second, 2) << "mixer " << i;
        EXPECT_NEAR (fader->channels[2].Level, faders[i].second - 22, 2) << "fader unit " << i;   // a fader is stored less 22
    }
}

TEST_F (StoreSession, SilentUnitAbandonsTheSaveAndKeepsTheOldFile)
{
    auto& mixer = attach (t6460);
    auto& strip = attach (t6420, "Vox");
    auto& comp = attach (t3190);
    strip.setSilent (true);

    const auto target = temp.folder.getChildFile ("Old.xml");
    target.replaceWithText ("the old store");
    main->getTopLevelComponent()->setName ("VeskRecall");

    save (target);

    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("Old.xml already exists.|Replace it?", "6420 not responding to file save!"));
    EXPECT_EQ (target.loadFileAsString(), "the old store");
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    EXPECT_EQ (title(), "VeskRecall");

    EXPECT_EQ (codesOf (mixer).back(), 8);      // the unit read before was stopped
    EXPECT_TRUE (commandsOf (comp).empty());    // the one after was never addressed
}

TEST_F (StoreSession, FailedWriteIsReportedAndTheTitleStays)
{
    attach (t6420, "Vox");
    main->getTopLevelComponent()->setName ("VeskRecall");

    save (temp.folder.getChildFile ("missing/Rack.xml"));

    ASSERT_EQ (answerer.labelTexts().size(), 1);
    EXPECT_TRUE (answerer.labelTexts()[0].startsWith ("The recall store was not saved")) << answerer.labelTexts()[0];
    EXPECT_EQ (title(), "VeskRecall");
    EXPECT_TRUE (main->storeFileName.isEmpty());
}

// What the save writes, the load takes back: a name of the system's longest
// length, and a name the load would not take as an XML store, which gets
// ".xml" added (a file of the name typed, should there be one, is left alone).
TEST_F (StoreSession, WhatIsSavedUnderAnyNameLoadsBack)
{
    attach (t6420, "Vox");

    const auto longName = juce::String::repeatedString ("n", 251) + ".xml";
    const auto longLetters = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + "a.xml";
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 255u);
    ASSERT_EQ (longLetters.getNumBytesAsUTF8(), 255u);

    const struct { const char* what; juce::String typed, written; } cases[] = {
        { "255 bytes",                    longName,    longName },
        { "255 bytes of two-byte letters", longLetters, longLetters },
        { "an extension in capitals",     "Caps.XML",  "Caps.XML.xml" },
        { "an old store's extension",     "mix.txt",   "mix.txt.xml" },
        { "no extension",                 "Session",   "Session.xml" },
        { "a dot at the end",             "Dot.",      "Dot..xml" },
    };

    for (auto& c : cases)
    {
        const auto typed = temp.folder.getChildFile (c.typed);
        const auto written = temp.folder.getChildFile (c.written);

        if (typed != written)
        {
            ASSERT_TRUE (typed.replaceWithText ("the user's own file"));
        }

        answerer.clear();
        save (typed);

        // nothing to ask about: the file written is not there yet
        EXPECT_TRUE (answerer.labelTexts().isEmpty()) << c.what << ": " << answerer.labelTexts().joinIntoString ("\n");
        EXPECT_EQ (main->savePath, written.getFullPathName()) << c.what;
        EXPECT_TRUE (written.existsAsFile()) << c.what;
        EXPECT_EQ (title(), "VeskRecall - " + c.written) << c.what;

        if (typed != written)
        {
            EXPECT_EQ (typed.loadFileAsString(), "the user's own file") << c.what;
        }
    }

    for (auto& c : cases)
    {
        main->getTopLevelComponent()->setName ("VeskRecall");
        answerer.clear();
        load (temp.folder.getChildFile (c.written));

        EXPECT_TRUE (answerer.labelTexts().isEmpty()) << c.what << ": " << answerer.labelTexts().joinIntoString ("\n");
        ASSERT_EQ (main->storeUnits.size(), 1u) << c.what;
        EXPECT_EQ (main->storeUnits[0]->unitName, "Vox") << c.what;
        EXPECT_EQ (main->unitList[0].storeModel, main->storeUnits[0]) << c.what;
        EXPECT_EQ (title(), "VeskRecall - " + c.written) << c.what;
    }
}

// The question before a file is replaced names the file the save writes,
// not the name typed; "No" goes back to choosing, as the chooser's own
// question does, and a cancel there saves nothing.
TEST_F (StoreSession, TheQuestionBeforeReplacingNamesTheFileWritten)
{
    attach (t6420, "Vox");
    const auto typed = temp.folder.getChildFile ("Caps.XML");
    const auto written = temp.folder.getChildFile ("Caps.XML.xml");
    ASSERT_TRUE (written.replaceWithText ("the store before"));

    int choosings = 0;
    main->storeFileChooser = [&] (bool) { return ++choosings == 1 ? typed : juce::File(); };
    const juce::StringArray question ("Caps.XML.xml already exists.|Replace it?");

    answerer.answer = -1;
    main->handleSaveButton();

    EXPECT_EQ (answerer.labelTexts(), question);
    EXPECT_EQ (choosings, 2);
    EXPECT_EQ (written.loadFileAsString(), "the store before");
    EXPECT_FALSE (typed.exists());
    EXPECT_TRUE (main->savePath.isEmpty());

    choosings = 0;
    answerer.clear();
    answerer.answer = 1;
    main->handleSaveButton();

    EXPECT_EQ (answerer.labelTexts(), question);
    EXPECT_EQ (choosings, 1);
    EXPECT_TRUE (written.loadFileAsString().contains ("<Vesk6420")) << written.loadFileAsString();
    EXPECT_FALSE (typed.exists());
    EXPECT_EQ (title(), "VeskRecall - Caps.XML.xml");
}

// A store that is a symbolic link (into a synced folder, say) is written
// where the link leads, and stays a link; it loads back through the link.
TEST_F (StoreSession, AStoreThatIsALinkIsSavedWhereItLeadsAndStaysALink)
{
    attach (t6420, "Vox");
    const auto synced = temp.folder.getChildFile ("synced");
    ASSERT_TRUE (synced.createDirectory());
    const auto real = synced.getChildFile ("Rack.xml");
    ASSERT_TRUE (real.replaceWithText ("the store before"));

    const auto link = temp.folder.getChildFile ("Rack.xml");
    ASSERT_EQ (::symlink ("synced/Rack.xml", link.getFullPathName().toRawUTF8()), 0);

    save (link);

    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("Rack.xml already exists.|Replace it?"));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getNativeLinkedTarget(), "synced/Rack.xml");
    EXPECT_TRUE (real.loadFileAsString().contains ("<Vesk6420")) << real.loadFileAsString();
    EXPECT_EQ (title(), "VeskRecall - Rack.xml");
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
    EXPECT_EQ (synced.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    main->getTopLevelComponent()->setName ("VeskRecall");
    load (link);
    ASSERT_EQ (main->storeUnits.size(), 1u);
    EXPECT_EQ (main->storeUnits[0]->unitName, "Vox");
    EXPECT_EQ (title(), "VeskRecall - Rack.xml");
}

// A link whose target's folder can't be written to is refused with the
// reason before any unit is asked for its state; nothing changes.
TEST_F (StoreSession, ALinkIntoAShutFolderIsRefusedBeforeAnyUnitIsAsked)
{
    auto& strip = attach (t6420, "Vox");
    const auto shutFolder = temp.folder.getChildFile ("shut");
    ASSERT_TRUE (shutFolder.createDirectory());
    const auto real = shutFolder.getChildFile ("Rack.xml");
    ASSERT_TRUE (real.replaceWithText ("the store before"));

    const auto link = temp.folder.getChildFile ("Rack.xml");
    ASSERT_EQ (::symlink ("shut/Rack.xml", link.getFullPathName().toRawUTF8()), 0);
    main->getTopLevelComponent()->setName ("VeskRecall");

    {
        ShutFolder shut (shutFolder.getFullPathName().toStdString());
        save (link);
    }

    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("Rack.xml already exists.|Replace it?",
                                                         "The recall store was not saved: Permission denied ("
                                                         + real.getFullPathName() + ")"));
    EXPECT_TRUE (commandsOf (strip).empty());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "the store before");
    EXPECT_EQ (shutFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (title(), "VeskRecall");
    EXPECT_TRUE (main->storeFileName.isEmpty());
}

// A disk that fills up (or fails otherwise) during the save: the old store
// stays as it was and the user is told why, not shown the new title.
TEST_F (StoreSession, SaveThatCannotBeCompletedKeepsTheOldStore)
{
    attach (t6460, "Main");
    attach (t6460, "Side", false);
    attach (t6440);
    attach (t6440, {}, false);

    const auto target = temp.folder.getChildFile ("Rack.xml");

    for (auto kind : DiskFault::allKinds)
    {
        const std::string oldStore = "<VeskRecallData>the old store</VeskRecallData>";
        target.replaceWithData (oldStore.data(), oldStore.size());
        main->getTopLevelComponent()->setName ("VeskRecall");
        answerer.clear();

        {
            DiskFault fault (kind);
            save (target);
        }

        ASSERT_EQ (answerer.labelTexts().size(), 2) << DiskFault::reasonOf (kind);
        EXPECT_EQ (answerer.labelTexts()[0], "Rack.xml already exists.|Replace it?") << DiskFault::reasonOf (kind);
        EXPECT_EQ (answerer.labelTexts()[1], "The recall store was not saved: " + juce::String (DiskFault::reasonOf (kind))
                                           + " (" + target.getFullPathName() + ")");

        juce::MemoryBlock kept;
        ASSERT_TRUE (target.loadFileAsData (kept));
        EXPECT_EQ (std::string ((const char*) kept.getData(), kept.getSize()), oldStore) << DiskFault::reasonOf (kind);
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << DiskFault::reasonOf (kind);
        EXPECT_EQ (title(), "VeskRecall");
    }

    // the store is big enough for the full disk to cut it short
    answerer.clear();
    save (target);
    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("Rack.xml already exists.|Replace it?"));
    EXPECT_GT (target.getSize(), 4096);
}

// Files that are no store, files the parser refuses, files that are no files
// and files that cannot be read: each is refused with its message, and the
// store loaded earlier and the title stay as they were.
TEST_F (StoreSession, RefusedFilesChangeNothing)
{
    attach (t6420, "Vox");
    const auto good = temp.folder.getChildFile ("Good.xml");
    save (good);
    load (good);
    ASSERT_EQ (main->storeUnits.size(), 1u);
    const auto* loaded = main->storeUnits[0].get();

    const auto fifo = temp.folder.getChildFile ("Pipe.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const std::string oneUnit = "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"Vox\"/></VeskSnapshot></VeskRecallData>";
    std::string unmarkedUtf16;

    for (auto c : oneUnit)
        unmarkedUtf16 += std::string { c, '\0' };

    enum Refusal { none, openRefused, lookRefused };

    struct Case
    {
        std::string what;
        const char* fileName;
        std::string content;      // written unless the file is the FIFO
        juce::String message;
        Refusal refusal = none;   // what the system refuses
    };

    std::vector<Case> cases =
    {
        { "empty XML store",            "Empty.xml",   {},                          "Bad file format!" },
        { "empty text store",           "Empty.txt",   {},                          "Bad file format!" },
        { "nested 100,000 deep",        "Nested.xml",  hostilestores::repeated ("<V>", 100000), "Bad file format!" },
        { "cut-off reference",          "Cut.xml",     "<VeskRecallData>&#x",       "Bad file format!" },
        { "oversized XML store",        "Big.xml",     std::string (RecallStoreFile::maxStoreBytes + 1, ' '), "Bad file format!" },
        { "oversized text store",       "Big.txt",     "Vesk Recall Data\r\n" + std::string (RecallStoreFile::maxStoreBytes, ' '), "Bad file format!" },
        { "another root",               "Other.xml",   "<Presets><VeskSnapshot><Vesk6420 Name=\"A\"/></VeskSnapshot></Presets>", "Bad file format!" },
        { "XML that does not parse",    "Broken.xml",  "<VeskRecallData><VeskSnapshot>",            "Bad file format!" },
        { "UTF-16 without a byte-order mark", "Wide.xml", unmarkedUtf16,              "Bad file format!" },
        { "text store, bad header",     "Old.txt",     "Vesk Recall\r\n6460,",      "Bad file format!" },
        // stores of which no unit could be read are no more a store than those above
        { "a snapshot that holds no unit", "NoUnit.xml", "<VeskRecallData><VeskSnapshot><Other/></VeskSnapshot></VeskRecallData>", "Bad file format!" },
        { "a unit element below a snapshot's child", "Wrapped.xml",
          "<VeskRecallData><VeskSnapshot><a><Vesk6420 Name=\"A\"/></a></VeskSnapshot></VeskRecallData>", "Bad file format!" },
        { "a store without a snapshot", "Bare.xml",    "<VeskRecallData/>",         "Bad file format!" },
        { "a text store whose every record is refused", "Refused.txt",
          "Vesk Recall Data\r\n" + hostilestores::repeated (std::string (RecallStoreFile::maxTextLineBytes, 'x') + "\r\n",
                                                          RecallStoreFile::maxTextLines), "Bad file format!" },
        { "a text store of one refused record", "Bad.txt", "Vesk Recall Data\r\n6430,0,0,\r\n", "Bad file format!" },
        { "a text store of its header alone", "Header.txt", "Vesk Recall Data\r\n", "Bad file format!" },
        { "a text store of blank lines", "Blank.txt",  "Vesk Recall Data\r\n\r\n  \r\n", "Bad file format!" },
        { "a FIFO named like a store",  "Pipe.xml",    {},                          "Pipe.xml could not be read: not a regular file" },
        { "a store we may not read",    "Locked.xml",  oneUnit,                     "Locked.xml could not be read: Permission denied", openRefused },
        { "a store in a folder we may not look into", "Hidden.xml", oneUnit,        "Hidden.xml could not be read: Permission denied", lookRefused },
    };

    for (auto& shape : hostilestores::shapes())
        cases.push_back ({ shape.what, "Hostile.xml", shape.text, "Bad file format!" });

    for (auto& bound : hostilestores::bounds())
        cases.push_back ({ std::string ("one past the bound of ") + bound.what, bound.fileName, bound.pastBound, "Bad file format!" });

    for (auto& c : cases)
    {
        const auto file = temp.folder.getChildFile (c.fileName);

        // (JUCE deletes a file it is to replace with no data)
        if (file != fifo && c.content.empty())
            ASSERT_TRUE (file.deleteFile() && file.create()) << c.what;
        else if (file != fifo)
            file.replaceWithData (c.content.data(), c.content.size());

        main->getTopLevelComponent()->setName ("untouched");
        answerer.clear();

        {
            safefile::ScopedCalls restore;

            if (c.refusal == openRefused)
                safefile::calls().open = [] (const char*, int, mode_t) { errno = EACCES; return -1; };

            if (c.refusal == lookRefused)
                safefile::calls().stat = [] (const char*, struct stat*) { errno = EACCES; return -1; };

            load (file);
        }

        EXPECT_EQ (answerer.labelTexts().joinIntoString ("\n"), c.message) << c.what;
        ASSERT_EQ (main->storeUnits.size(), 1u) << c.what;
        EXPECT_EQ (main->storeUnits[0].get(), loaded) << c.what;
        EXPECT_EQ (main->unitList[0].storeModel.get(), loaded) << c.what;
        EXPECT_EQ (title(), "untouched") << c.what;
    }
}

// A store at each bound of what a store may hold loads as any store.
TEST_F (StoreSession, StoresAtTheBoundsLoad)
{
    attach (t6420, "Vox");
    attach (t6430, "Vox");

    for (auto& bound : hostilestores::bounds())
    {
        const auto file = temp.folder.getChildFile (bound.fileName);
        file.replaceWithData (bound.atBound.data(), bound.atBound.size());
        answerer.clear();
        load (file);

        EXPECT_TRUE (answerer.labelTexts().isEmpty()) << bound.what << ": " << answerer.labelTexts().joinIntoString ("\n");
        EXPECT_EQ (title(), "VeskRecall - " + juce::String (bound.fileName)) << bound.what;
        ASSERT_EQ (main->storeUnits.size(), 1u) << bound.what;
        EXPECT_EQ (main->storeUnits[0]->unitName, bound.name) << bound.what;
        // the XML stores hold a 6420, the text stores a 6430
        const auto paired = juce::String (bound.fileName).endsWith (".txt") ? 1 : 0;
        EXPECT_EQ (main->unitList[(size_t) paired].storeModel, main->storeUnits[0]) << bound.what;
    }
}

// The same for real, where the tests run as a user the folder's mode binds.
TEST_F (StoreSession, AStoreInAFolderWeMayNotReadSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read any folder";

    attach (t6420, "Vox");
    const auto locked = temp.folder.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto file = locked.getChildFile ("Rack.xml");
    save (file);
    ASSERT_TRUE (file.existsAsFile());

    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    main->getTopLevelComponent()->setName ("untouched");
    answerer.clear();
    load (file);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0700);

    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("Rack.xml could not be read: Permission denied"));
    EXPECT_EQ (title(), "untouched");
}

// A text store damaged through and through, but for one record, asks for a
// few boxes, not one for each of its lines.
TEST_F (StoreSession, ManyBadTextLinesGiveAFewBoxes)
{
    attach (t6430, "Eq");

    struct Case { int badLines; juce::StringArray boxes; };

    const Case cases[] =
    {
        { 1,     { "Bad file format!" } },
        { 3,     { "Bad file format!", "Bad file format!", "Bad file format!" } },
        { 4,     { "Bad file format!", "Bad file format!", "Bad file format!", "Bad file format!|1 more line of the store was bad too" } },
        { RecallStoreFile::maxTextLines - 1, { "Bad file format!", "Bad file format!", "Bad file format!",
                                               "Bad file format!|" + juce::String (RecallStoreFile::maxTextLines - 4) + " more lines of the store were bad too" } },
    };

    for (auto& c : cases)
    {
        std::string content = "Vesk Recall Data\r\n" + hostilestores::record6430 ("Eq") + "\r\n";

        for (int i = 0; i < c.badLines; ++i)
            content += "6430,0,0,\r\n";

        const auto file = temp.folder.getChildFile ("Damaged.txt");
        file.replaceWithData (content.data(), content.size());
        answerer.clear();
        load (file);

        EXPECT_EQ (answerer.labelTexts(), c.boxes) << c.badLines << " bad lines";
        EXPECT_EQ (title(), "VeskRecall - Damaged.txt") << c.badLines << " bad lines";
        ASSERT_EQ (main->storeUnits.size(), 1u) << c.badLines << " bad lines";
        EXPECT_EQ (main->storeUnits[0]->unitName, "Eq") << c.badLines << " bad lines";
    }
}

TEST_F (StoreSession, RefusalsWithoutUnits)
{
    save (temp.folder.getChildFile ("Rack.xml"));
    attach (t6420);
    main->unitList[0].excludedFromRecall = true;
    load (temp.folder.getChildFile ("Rack.xml"));

    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("No Racks Found", "All Racks Excluded From Recall"));
}

//==============================================================================
TEST_F (StoreSession, LoadRoundTripsAndOpensTheFirstPairedUnit)
{
    auto& mixer = attach (t6460, "Main");
    attach (t6440);
    attach (t6420, "Vox");
    attach (t3190);

    const auto file = temp.folder.getChildFile ("Rack.xml");
    save (file);

    std::vector<juce::String> savedModels;

    for (auto& u : main->unitList)
        savedModels.push_back (savedXml (*u.unitModel));

    // The 3190 is excluded now, so only three units take part.
    main->unitList[3].excludedFromRecall = true;
    mixer.clearReceivedPackets();
    load (file);

    EXPECT_TRUE (answerer.labelTexts().isEmpty()) << answerer.labelTexts().joinIntoString ("\n");
    EXPECT_EQ (answerer.pairingDialogs(), 0);
    ASSERT_EQ (main->storeUnits.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (savedXml (*main->storeUnits[i]), savedModels[i]) << i;

    auto* storedMixer = dynamic_cast<C6460*> (main->storeUnits[0].get());
    auto* liveMixer = dynamic_cast<C6460*> (main->unitList[0].unitModel.get());
    ASSERT_NE (storedMixer, nullptr);

    // The channel number is not read back (records go in document order).
    for (size_t c = 0; c < (size_t) C6460::numChannels; ++c)
    {
        auto& a = storedMixer->channels[c];
        auto& b = liveMixer->channels[c];
        EXPECT_EQ ((std::array<int, 5> { a.Cue, a.Cut, a.Solo, a.Level, a.Pan }),
                   (std::array<int, 5> { b.Cue, b.Cut, b.Solo, b.Level, b.Pan })) << c;
    }

    EXPECT_EQ (main->unitList[0].storeModel, main->storeUnits[0]);
    EXPECT_EQ (main->unitList[2].storeModel, main->storeUnits[2]);
    EXPECT_EQ (main->unitList[3].storeModel, nullptr);

    const std::vector<juce::String> expectedItems { "1 6460 [Main] (Primary)", "2 6440 (Primary)", "3 6420 [Vox]" };

    for (auto* combo : allCombos())
    {
        EXPECT_EQ (itemsOf (*combo), expectedItems);
        EXPECT_EQ (combo->getSelectedId(), 1);
    }

    EXPECT_EQ (main->selectedUnit, 0);
    EXPECT_EQ (main->shownUnitIndex, 0);
    EXPECT_EQ (main->shownUnitType, (int) t6460);
    EXPECT_TRUE (main->edit6460->isVisible());
    EXPECT_FALSE (main->edit6420->isVisible());
    EXPECT_EQ (main->edit6460->primaryUnit, 1);

    // The mixer is asked to report first, then for its state.
    ASSERT_TRUE (waitFor ([&] { return mixer.getReceivedPackets().size() >= 3; }));
    const auto sent = commandsOf (mixer);
    EXPECT_EQ (sent[0][0], 7);
    EXPECT_EQ ((std::vector<int> { sent[1][0], sent[1][2], sent[1][3] }), (std::vector<int> { 15, 1, 1 }));
    EXPECT_EQ ((std::vector<int> { sent[2][0], sent[2][2], sent[2][3] }), (std::vector<int> { 3, 1, 0 }));

    EXPECT_EQ (title(), "VeskRecall - Rack.xml");
}

// A new load's pairing lets go of the models of the store before: none is
// kept for the rest of the run. A model a unit is still paired with lives
// as long as the unit holds it.
TEST_F (StoreSession, ASecondLoadFreesTheFirstStoresModels)
{
    attach (t6420, "Vox");
    const auto file = temp.folder.getChildFile ("Vox.xml");
    save (file);
    load (file);
    ASSERT_EQ (main->storeUnits.size(), 1u);
    ASSERT_EQ (main->unitList[0].storeModel, main->storeUnits[0]);
    const std::weak_ptr<Outboard> first = main->storeUnits[0];

    load (file);

    ASSERT_EQ (main->storeUnits.size(), 1u);
    EXPECT_EQ (main->unitList[0].storeModel, main->storeUnits[0]);
    EXPECT_TRUE (first.expired()) << "the first store's model outlived the second load";

    // an entry holding a model keeps it when the store list lets go of it
    const std::weak_ptr<Outboard> second = main->storeUnits[0];
    main->storeUnits.clear();
    ASSERT_FALSE (second.expired());
    EXPECT_EQ (main->unitList[0].storeModel->unitName, "Vox");
    main->unitList[0].storeModel = nullptr;
    EXPECT_TRUE (second.expired());
}

TEST_F (StoreSession, PairingDialogOpensTheFirstPairedUnitWithItsReader)
{
    auto& a = attach (t6420, "A");
    attach (t6420, "B");

    const auto file = temp.folder.getChildFile ("Strips.xml");
    file.replaceWithText ("<VeskRecallData>"
                          "<VeskSnapshot VeskSnapshotIndex=\"0\"><Vesk6420 Model=\"6420\" Name=\"B\"/></VeskSnapshot>"
                          "<VeskSnapshot VeskSnapshotIndex=\"1\"><Vesk6420 Model=\"6420\" Name=\"C\"/></VeskSnapshot>"
                          "</VeskRecallData>");

    answerer.onPairing = [] (UnitsAndSnapshots& dialog)
    {
        // proposed: A beside C (unmatched), B beside B (matched); confirm A with C
        EXPECT_EQ (dialog.getUnitLabel (0)->getText(), "6420[A]");
        EXPECT_EQ (dialog.getStoreLabel (0)->getText(), "6420[C]");
        EXPECT_EQ (dialog.getMatchButton (1)->getButtonText(), "Match");
        dialog.getMatchButton (0)->triggerClick();
        juce::Timer::callAfterDelay (50, [&dialog] { dialog.getOkButton().triggerClick(); });
    };

    load (file);

    EXPECT_EQ (answerer.pairingDialogs(), 1);
    EXPECT_TRUE (answerer.labelTexts().isEmpty()) << answerer.labelTexts().joinIntoString ("\n");
    ASSERT_NE (main->unitList[0].storeModel, nullptr);
    ASSERT_NE (main->unitList[1].storeModel, nullptr);
    EXPECT_EQ (main->unitList[0].storeModel->unitName, "C");
    EXPECT_EQ (main->unitList[1].storeModel->unitName, "B");
    EXPECT_EQ (itemsOf (main->edit6420->UnitCombo), (std::vector<juce::String> { "1 6420 [A]", "2 6420 [B]" }));

    EXPECT_TRUE (main->edit6420->isVisible());
    ASSERT_NE (main->currentReader, nullptr);
    EXPECT_EQ (main->currentReader->getThreadName(), "Reader6420");
    ASSERT_TRUE (waitFor ([&] { return a.getReceivedPackets().size() >= 3; }));

    const auto sent = commandsOf (a);
    EXPECT_EQ ((std::vector<int> { sent[0][0], sent[0][2], sent[0][3] }), (std::vector<int> { 15, 1, 1 }));
    EXPECT_EQ ((std::vector<int> { sent[1][0], sent[1][2], sent[1][3] }), (std::vector<int> { 3, 1, 0 }));
    EXPECT_EQ (sent[2][0], 7);
}

TEST_F (StoreSession, CancelledDialogPairsNothing)
{
    attach (t3190);
    const auto file = temp.folder.getChildFile ("Comps.xml");
    file.replaceWithText ("<VeskRecallData><VeskSnapshot><Vesk3190 Model=\"3190/R\"/></VeskSnapshot>"
                          "<VeskSnapshot><Vesk3190 Model=\"3190/R\" Name=\"X\"/></VeskSnapshot></VeskRecallData>");

    load (file);   // the answerer cancels

    EXPECT_EQ (answerer.pairingDialogs(), 1);
    EXPECT_TRUE (answerer.labelTexts().isEmpty());
    EXPECT_EQ (main->unitList[0].storeModel, nullptr);

    for (auto* combo : allCombos())
        EXPECT_EQ (combo->getNumItems(), 0);

    EXPECT_FALSE (main->edit3190->isVisible());
}

TEST_F (StoreSession, StoreTooBigForTheDialogIsToldBeforeIt)
{
    attach (t3190, "S3");
    juce::String text ("<VeskRecallData>");

    for (int i = 0; i < 20; ++i)
        text << "<VeskSnapshot><Vesk3190 Model=\"3190/R\" Name=\"S" << i << "\"/></VeskSnapshot>";

    const auto file = temp.folder.getChildFile ("Big.xml");
    file.replaceWithText (text + "</VeskRecallData>");

    answerer.onPairing = [] (UnitsAndSnapshots& dialog)
    {
        EXPECT_EQ (dialog.getStoreRows().size(), (size_t) UnitsAndSnapshots::numRows);
        EXPECT_EQ (dialog.getStoreLabel (0)->getText(), "3190/R[S3]");
        dialog.acceptPairing();
    };

    load (file);

    ASSERT_EQ (answerer.labelTexts().size(), 1);
    EXPECT_TRUE (answerer.labelTexts()[0].contains ("20 units")) << answerer.labelTexts()[0];
    ASSERT_NE (main->unitList[0].storeModel, nullptr);
    EXPECT_EQ (main->unitList[0].storeModel->unitName, "S3");
    EXPECT_TRUE (main->edit3190->isVisible());
}

TEST_F (StoreSession, LoadRefusals)
{
    attach (t6460, "", true);

    struct Case
    {
        const char* what;
        const char* fileName;
        std::string content;
        std::vector<juce::String> messages;
        juce::String titleAfter;     // empty: unchanged
        size_t models;
    };

    const Case cases[] =
    {
        { "not XML",                 "junk.xml",  "\x01\x02 definitely not xml",   { "Bad file format!" }, {}, 0 },
        { "text store, bad header",  "old.txt",   "Vesk Recall\r\n6460,",          { "Bad file format!" }, {}, 0 },
        { "capital extension",       "Rack.XML",  "<VeskRecallData/>",             {},                     "VeskRecall", 0 },
        { "stored mixer of the other role", "other.xml",
          "<VeskRecallData><VeskSnapshot><Vesk6460 Model=\"6460\" Master=\"0\"/></VeskSnapshot></VeskRecallData>",
          { "No unit matches that recall store" }, "VeskRecall - other.xml", 1 },
    };

    for (auto& c : cases)
    {
        main->getTopLevelComponent()->setName ("untouched");
        answerer.clear();

        const auto file = temp.folder.getChildFile (c.fileName);
        file.replaceWithData (c.content.data(), c.content.size());
        load (file);

        const auto messages = answerer.labelTexts();
        std::vector<juce::String> got (messages.begin(), messages.end());
        EXPECT_EQ (got, c.messages) << c.what;
        EXPECT_EQ (title(), c.titleAfter.isEmpty() ? juce::String ("untouched") : c.titleAfter) << c.what;
        EXPECT_EQ (main->storeUnits.size(), c.models) << c.what;
        EXPECT_FALSE (main->edit6460->isVisible()) << c.what;
    }
}

//==============================================================================
TEST_F (StoreSession, SwitchingFromA3190ToA6420StopsTheFirst)
{
    auto& comp = attach (t3190);
    auto& strip = attach (t6420, "Vox");
    const auto file = temp.folder.getChildFile ("Rack.xml");
    save (file);
    load (file);   // automatic: one of each; the 3190 opens first

    ASSERT_TRUE (main->edit3190->isVisible());
    ASSERT_TRUE (waitFor ([&] { return comp.isStreaming(); }));
    comp.clearReceivedPackets();
    strip.clearReceivedPackets();

    main->selectUnit (2);

    EXPECT_EQ (codesOf (comp), (std::vector<int> { 8 }));
    EXPECT_FALSE (main->edit3190->isVisible());
    EXPECT_TRUE (main->edit6420->isVisible());
    EXPECT_EQ (main->currentReader->getThreadName(), "Reader6420");
    ASSERT_TRUE (waitFor ([&] { return strip.getReceivedPackets().size() >= 3; }));
    const auto opening = codesOf (strip);
    EXPECT_EQ (std::vector<int> (opening.begin(), opening.begin() + 3), (std::vector<int> { 15, 3, 7 }));

    for (auto* combo : allCombos())
        EXPECT_EQ (combo->getSelectedId(), 2);

    // An id that names no unit leaves the shown unit alone.
    for (auto id : { 0, 3, -1 })
    {
        main->selectUnit (id);
        EXPECT_TRUE (main->edit6420->isVisible()) << id;
        EXPECT_NE (main->currentReader, nullptr) << id;
        EXPECT_EQ (main->edit6420->UnitCombo.getSelectedId(), 2) << id;
    }
}

TEST_F (StoreSession, MarkUnitResetAppendsOnce)
{
    attach (t6420, "Vox");
    attach (t6460, "Main");
    const auto file = temp.folder.getChildFile ("Rack.xml");
    save (file);
    load (file);

    main->markUnitReset (2);
    main->markUnitReset (2);
    main->markUnitReset (9);   // no such item: nothing changes

    for (auto* combo : allCombos())
        EXPECT_EQ (itemsOf (*combo), (std::vector<juce::String> { "1 6420 [Vox]", "2 6460 [Main] (Primary)(Reset)" }));
}

TEST_F (StoreSession, SwitchingFromTheMixerToTheFaderKeepsBothRoleReaders)
{
    auto& mixer = attach (t6460, "Main");
    auto& fader = attach (t6440);
    const auto file = temp.folder.getChildFile ("Rack.xml");
    save (file);
    load (file);   // the mixer opens first

    ASSERT_TRUE (main->edit6460->isVisible());
    // streaming, and every opening request sent, before the packets are cleared
    ASSERT_TRUE (waitFor ([&] { return mixer.isStreaming() && readersIdle(); }));
    mixer.clearReceivedPackets();
    fader.clearReceivedPackets();
    main->largeWindow = true;

    main->selectUnit (2);

    ASSERT_TRUE (waitFor ([&] { return mixer.getReceivedPackets().size() >= 1 && fader.getReceivedPackets().size() >= 3; }));
    EXPECT_EQ (codesOf (mixer).front(), 8);
    EXPECT_NE (main->roleReaders[0], nullptr);
    const auto opening = codesOf (fader);
    EXPECT_EQ (std::vector<int> (opening.begin(), opening.begin() + 3), (std::vector<int> { 15, 3, 7 }));
    EXPECT_TRUE (main->edit6440->isVisible());
    EXPECT_FALSE (main->edit6460->isVisible());
    EXPECT_TRUE (main->edit6440->primaryUnit);

    // every screen takes the window's size mode
    for (juce::Component* screen : { (juce::Component*) main->edit3190.get(), (juce::Component*) main->edit6420.get(),
                                     (juce::Component*) main->edit6430.get(), (juce::Component*) main->edit6440.get(),
                                     (juce::Component*) main->edit6460.get() })
        EXPECT_EQ (screen->getWidth(), 2001);
}

TEST_F (StoreSession, OldTextStorePairsLikeAnXmlOne)
{
    attach (t6430, "Eq");

    std::string record = "6430Eq,";

    for (int i = 1; i < 257; ++i)
        record += i == 17 ? "32768," : "0,";

    const auto good = temp.folder.getChildFile ("old.txt");
    good.replaceWithText ("Vesk Recall Data\r\n" + juce::String (record) + "\r\n\r\n");   // a blank line at the end
    load (good);

    EXPECT_TRUE (answerer.labelTexts().isEmpty()) << answerer.labelTexts().joinIntoString ("\n");
    ASSERT_EQ (main->storeUnits.size(), 1u);
    EXPECT_EQ (main->unitList[0].storeModel, main->storeUnits[0]);
    EXPECT_TRUE (main->edit6430->isVisible());
    EXPECT_EQ (title(), "VeskRecall - old.txt");

    // A last record that no model reads refuses the store, though the earlier ones were read.
    main->returnToMainView();
    const auto bad = temp.folder.getChildFile ("bad.txt");
    bad.replaceWithText ("Vesk Recall Data\n" + juce::String (record) + "\n6430,0,0,\n");
    load (bad);

    EXPECT_EQ (answerer.labelTexts(), juce::StringArray ("Bad file format!"));
    EXPECT_EQ (main->storeUnits.size(), 1u);
    EXPECT_FALSE (main->edit6430->isVisible());
}

//==============================================================================
// The chooser lists what the system names, in any bytes: a chosen path that
// is not UTF-8 is refused with the reason, before anything is read or
// written, and no part of it reaches the title.
TEST_F (StoreSession, AChosenPathThatIsNotUtf8IsRefusedWithTheReason)
{
    attach (t3190, "Comp");
    const auto store = temp.folder.getChildFile ("Good.xml");
    save (store);
    ASSERT_TRUE (store.existsAsFile()) << answerer.texts().joinIntoString ("|");
    const auto storeBytes = store.loadFileAsString().toStdString();

    for (const std::string bad : { "\xe0", "\xe2\x82", "\xff" })
    {
        const auto folder = temp.folder.getFullPathName().toStdString();
        const auto path = folder + "/Rack" + bad + ".xml";
        const auto shown = utf8text::escaped (path);
        SCOPED_TRACE (shown);

        // as the framework's chooser hands such a name back
        const juce::File chosen (juce::String (juce::CharPointer_UTF8 (path.data()), juce::CharPointer_UTF8 (path.data() + path.size())));

        answerer.clear();
        save (chosen);
        EXPECT_EQ (answerer.texts(), juce::StringArray ("The recall store was not saved: \"" + shown + "\" is not valid UTF-8"));
        EXPECT_NE (::access (path.c_str(), F_OK), 0) << "saved all the same";
        ::unlink (path.c_str());

        // a store of that name is there to be read, and is not
        ASSERT_TRUE (store.copyFileTo (temp.folder.getChildFile ("copy.xml")));
        ASSERT_EQ (::rename (temp.folder.getChildFile ("copy.xml").getFullPathName().toRawUTF8(), path.c_str()), 0);

        answerer.clear();
        load (chosen);
        EXPECT_EQ (answerer.texts(), juce::StringArray ("Rack" + utf8text::escaped (bad) + ".xml could not be read: its path is not valid UTF-8"));
        EXPECT_EQ (title(), "VeskRecall");
        EXPECT_TRUE (utf8text::holdsValidText (main->storeFileName));
        ::unlink (path.c_str());
    }

    EXPECT_EQ (store.loadFileAsString().toStdString(), storeBytes);
}
