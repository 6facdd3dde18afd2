#pragma once

// The one way the GUI tests and the benchmarks put the program on a simulated
// rack: a home of its own for the settings file, the rack behind the HID
// layer, the main component (or the whole window) with its first scan held
// back, one teardown that puts the hidapi back-end back, and one answerer for
// the modal boxes the program opens, which notes what each of them asked.
// No test framework here: the benchmarks use it too.

#include "HidApiOnRack.h"
#include "MessageLoop.h"
#include "WaitUntil.h"
#include "WatchedRack.h"
#include "app/MainWindow.h"
#include "app/SimulatedRackWindow.h"
#include "app/rack/RackList.h"
#include "app/UnitEntry.h"
#include "app/UnitsAndSnapshots.h"
#include "app/VeskRecall.h"
#include "editors/Vesk3190Edit.h"
#include "editors/Vesk6420Edit.h"
#include "editors/Vesk6430Edit.h"
#include "editors/Vesk6440Edit.h"
#include "editors/Vesk6460Edit.h"
#include "sim/SimulatedRack.h"
#include "units/HidBackend.h"
#include "units/HidDevice.h"
#include "units/Outboard.h"
#include "units/PacketReader.h"
#include "units/UnitProtocol.h"
#include "widgets/NameDialog.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace harness
{
    //==============================================================================
    /** An empty folder of its own while it lives. The name is random: test
        programs run side by side, and a name another one may pick as well
        would be deleted under it. */
    class ScratchFolder
    {
    public:
        explicit ScratchFolder (const juce::String& prefix = "vesk")
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
        {
            folder.createDirectory();
        }

        ~ScratchFolder()        { folder.deleteRecursively(); }

        const juce::File folder;

    private:
        JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
    };

    /** Points HOME at an empty folder of its own while it lives, so that the
        program's settings file never touches the settings of whoever runs
        the tests. */
    class ScratchHome  : public ScratchFolder
    {
    public:
        ScratchHome()
            : ScratchFolder ("vesk-home"),
              oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScratchHome()          { setenv ("HOME", oldHome.toRawUTF8(), 1); }

    private:
        const juce::String oldHome;
    };

    //==============================================================================
    /** One modal box as the answerer found it. */
    struct AskedBox
    {
        juce::String title;             // the window's name
        juce::String text;              // a message box's text; empty for a name entry
        juce::StringArray labels;       // every label in it that holds text
        bool pairing = false;           // the "Units And Recall Stores" dialog
        bool progress = false;          // a progress window: noted, never answered
    };

    /** Answers every modal box the program opens from inside the nested loop
        that shows it, innermost first, and keeps a record of what was asked.
        A message box or question gets `answer` (or what answerFor says for
        its text), a name entry gets nameToType typed first, the pairing
        dialog goes to onPairing when that is set, and a progress window is
        noted once and left to finish. */
    class ModalAnswerer  : private juce::Timer
    {
    public:
        explicit ModalAnswerer (int intervalMs = 10) : interval (intervalMs)    { startTimer (interval); }
        ~ModalAnswerer() override                                               { stopTimer(); }

        /** Stops looking for boxes (false), or looks again: every look wakes
            the message loop, which an idle-time measurement must not see. */
        void setWatching (bool shouldWatch)
        {
            if (shouldWatch)
                startTimer (interval);
            else
                stopTimer();
        }

        /** Runs handle on each new box in place of the answer (the record is
            kept all the same). */
        std::function<void (juce::Component& modal)> handle;

        int answer = 1;                                                 // 1 OK or "Yes", -1 Cancel or "No"
        std::function<int (const juce::String& text)> answerFor;        // when set, the answer by the box's text
        juce::String nameToType;
        std::function<void (UnitsAndSnapshots&)> onPairing;
        std::function<void (const juce::String& title)> onProgress;     // at every look while one is open
        std::function<bool (juce::Component&)> leaveAlone;              // boxes the test handles itself

        std::vector<AskedBox> asked;

        void clear()                            { asked.clear(); }

        /** Leaves every modal but the program's message boxes, questions and
            name entries to the test. */
        void answerOnlyMessageBoxes()
        {
            leaveAlone = [] (juce::Component& c)
            {
                auto* window = dynamic_cast<juce::DialogWindow*> (&c);
                return window == nullptr || dynamic_cast<NameDialog*> (window->getContentComponent()) == nullptr;
            };
        }

        /** Boxes answered, pairing dialogs included, progress windows not. */
        int count() const
        {
            int n = 0;

            for (auto& b : asked)
                n += b.progress ? 0 : 1;

            return n;
        }

        int pairingDialogs() const
        {
            int n = 0;

            for (auto& b : asked)
                n += b.pairing ? 1 : 0;

            return n;
        }

        /** The text of each message box, question and name entry, in order. */
        juce::StringArray texts() const
        {
            juce::StringArray result;

            for (auto& b : asked)
                if (! b.progress && ! b.pairing)
                    result.add (b.text);

            return result;
        }

        /** The labels of each of those boxes, joined by "|". */
        juce::StringArray labelTexts() const
        {
            juce::StringArray result;

            for (auto& b : asked)
                if (! b.progress && ! b.pairing)
                    result.add (b.labels.joinIntoString ("|"));

            return result;
        }

        /** Every box and progress window in the order they opened:
            "title|text", "progress|title", "pairing dialog". */
        juce::StringArray journal() const
        {
            juce::StringArray result;

            for (auto& b : asked)
                result.add (b.progress ? "progress|" + b.title
                                       : b.pairing ? juce::String ("pairing dialog") : b.title + "|" + b.text);

            return result;
        }

    private:
        static void collectLabels (juce::Component& c, juce::StringArray& texts)
        {
            if (auto* l = dynamic_cast<juce::Label*> (&c))
                if (l->getText().isNotEmpty())
                    texts.add (l->getText());

            for (auto* child : c.getChildren())
                collectLabels (*child, texts);
        }

        static bool holdsProgressBar (juce::Component& c)
        {
            for (auto* child : c.getChildren())
                if (dynamic_cast<juce::ProgressBar*> (child) != nullptr || holdsProgressBar (*child))
                    return true;

            return false;
        }

        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();

            if (modal == nullptr || (leaveAlone && leaveAlone (*modal)))
                return;

            if (dynamic_cast<juce::AlertWindow*> (modal) != nullptr && holdsProgressBar (*modal))
            {
                if (modal != lastProgress.getComponent())
                {
                    lastProgress = modal;
                    asked.push_back ({ modal->getName(), {}, {}, false, true });
                }

                if (onProgress)
                    onProgress (modal->getName());

                return;
            }

            if (modal == lastAnswered.getComponent())
                return;

            lastAnswered = modal;

            AskedBox box { modal->getName(), {}, {}, false, false };
            collectLabels (*modal, box.labels);

            auto* window = dynamic_cast<juce::DialogWindow*> (modal);
            auto* content = window != nullptr ? window->getContentComponent() : nullptr;

            if (auto* pairing = dynamic_cast<UnitsAndSnapshots*> (content))
            {
                box.pairing = true;
                asked.push_back (box);

                if (onPairing)
                {
                    onPairing (*pairing);
                    return;
                }
            }
            else if (auto* dialog = dynamic_cast<NameDialog*> (content))
            {
                if (dialog->mode == nameDialogTextEntry)
                    dialog->nameEditor.setText (nameToType);
                else if (dialog->text != nullptr)
                    box.text = *dialog->text;

                asked.push_back (box);
            }
            else
            {
                asked.push_back (box);
            }

            if (handle)
            {
                handle (*modal);
                return;
            }

            modal->exitModalState (answerFor ? answerFor (box.text) : answer);
        }

        const int interval;
        juce::Component::SafePointer<juce::Component> lastAnswered, lastProgress;
    };

    //==============================================================================
    /** The program on a simulated rack. The main component (startProgram)
        starts with its first scan held back, so that a test scans when it
        is ready; the whole window (openWindow) runs as the program does,
        start-up scan included. */
    class Rig
    {
    public:
        Rig() = default;
        virtual ~Rig()                          { shutDown(); }

        /** A rack from a `TYPE[P|S][:NAME][@FIRMWARE]` list; false, with
            the reason, when the list is wrong. */
        bool makeRack (const juce::String& units, juce::String& error)
        {
            auto made = newWatchedRack();

            if (! RackList::addUnits (*made, units, error))
                return false;

            rack = made;
            return true;
        }

        /** The rack, made empty when there is none yet. */
        SimulatedRack& theRack()
        {
            if (rack == nullptr)
                rack = newWatchedRack();

            return *rack;
        }

        /** Ends every write left hanging on the rack, shuts the program down
            (shutDown) and lets the rack go, then waits until its last holder,
            perhaps the thread of a write that hung, has let go of it too.
            False when that never came; a rack the test made itself is let go
            without a wait. */
        bool releaseRack()
        {
            if (rack != nullptr)
            {
                for (int i = 0; i < rack->getNumUnits(); ++i)
                {
                    rack->getUnit (i)->setWriteDelay (0);
                    rack->getUnit (i)->setStalled (false);
                }
            }

            shutDown();
            const bool watched = rack != nullptr && rack.get() == watchedRack;
            rack.reset();
            watchedRack = nullptr;
            return ! watched || rackReleased->waitFor (generousWaitMs);
        }

        /** A main component on the rack, as the window makes it, with a quit
            counter instead of the application's quit; its first scan waits
            for the test unless holdBackScan is false. */
        void startProgram (bool holdBackScan = true)
        {
            hid::setBackend (makeBackend());
            main = std::make_unique<VeskRecall> (&closeRequested);
            main->onQuit = [this] { ++quitCount; };

            if (holdBackScan)
                main->stopTimer (VeskRecall::scanTimerId);
        }

        /** The program's own window on the rack. */
        void openWindow()
        {
            hid::setBackend (makeBackend());
            window = std::make_unique<MainWindow> ("VeskRecall");
            program().onQuit = [this] { ++quitCount; };
        }

        /** The back-end the program reaches the rack through: the rack's
            own, or the hidapi back-end with hidapi's calls answered by the
            rack (throughHidApi), its reads going through hidapi. */
        std::unique_ptr<hid::Backend> makeBackend()
        {
            theRack();
            return throughHidApi ? hid::createHidApiBackend (hidapionrack::callsFor (rack)) : rack->createBackend();
        }

        bool throughHidApi = false;

        VeskRecall& program()                   { return window != nullptr ? *window->getMainComponent() : *main; }

        /** The program gone, its device slots closed and the hidapi
            back-end back in place. */
        void shutDown()
        {
            window.reset();
            main.reset();
            hid::closeAllDeviceSlots();
            hid::setBackend (hid::createHidApiBackend());
        }

        //==============================================================================
        /** Plugs in a unit and lists it as discovery would, with its live
            model; returns the new entry. */
        UnitEntry& listUnit (SimulatedUnit& unit, int unitType, std::shared_ptr<Outboard> liveModel,
                             const juce::String& modelLabel)
        {
            auto& p = program();
            p.hidDevices = theRack().enumerate();

            UnitEntry entry;
            entry.path = unit.getPath();
            entry.vendorId = unitprotocol::vendorId;
            entry.productId = (juce::uint16) unitType;
            entry.modelLabel = modelLabel.toStdString();
            entry.buttonSlot = (int) p.unitList.size();
            entry.unitModel = std::move (liveModel);
            entry.unitModel->setModelText (entry.modelLabel);
            p.unitList.push_back (entry);
            return p.unitList.back();
        }

        /** Pairs the unit-list entry with this stored model, as loading a
            store would, and lists it in every editor's unit list under
            itemText. Returns the stored model. */
        template <typename Model>
        Model& pairWithStore (int entryIndex, std::unique_ptr<Model> model, const juce::String& itemText)
        {
            auto& p = program();
            auto& stored = *model;
            p.storeUnits.push_back (std::move (model));
            p.unitList[(size_t) entryIndex].storeModel = p.storeUnits.back();

            for (auto* combo : allCombos())
                combo->addItem (itemText, entryIndex + 1);

            return stored;
        }

        std::vector<juce::ComboBox*> allCombos()
        {
            auto& p = program();
            return { &p.edit3190->UnitCombo, &p.edit6420->UnitCombo, &p.edit6430->UnitCombo,
                     &p.edit6440->UnitCombo, &p.edit6460->UnitCombo };
        }

        /** The unit-list index of the first unit of this type, or -1. */
        int entryOf (juce::uint16 productId)
        {
            auto& list = program().unitList;

            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].productId == productId)
                    return (int) i;

            return -1;
        }

        /** The first simulated unit of this class (at `index` when given). */
        template <typename Unit>
        Unit* findSimUnit (int index = -1)
        {
            for (int i = 0; i < theRack().getNumUnits(); ++i)
                if (auto* u = dynamic_cast<Unit*> (rack->getUnit (i)); u != nullptr && (index < 0 || i == index))
                    return u;

            return nullptr;
        }

        /** True when no reader of the program has anything left to send. */
        bool readersIdle()
        {
            if (main == nullptr && window == nullptr)
                return true;

            auto& p = program();

            if (p.currentReader != nullptr && p.currentReader->getQueuedPacketCount() > 0)
                return false;

            for (auto& r : p.roleReaders)
                if (r != nullptr && r->getQueuedPacketCount() > 0)
                    return false;

            return true;
        }

        int visibleTileCount()
        {
            int n = 0;

            for (auto& tile : program().unitButtons)
                n += tile->isVisible() ? 1 : 0;

            return n;
        }

        ScratchHome home;                       // first in, last out: the program's settings live under it
        std::shared_ptr<SimulatedRack> rack;
        std::shared_ptr<RackReleased> rackReleased;     // told when the rack the rig made last has gone
        const SimulatedRack* watchedRack = nullptr;
        std::unique_ptr<VeskRecall> main;
        std::unique_ptr<MainWindow> window;
        bool closeRequested = false;
        int quitCount = 0;

    private:
        std::shared_ptr<SimulatedRack> newWatchedRack()
        {
            rackReleased = std::make_shared<RackReleased>();
            auto made = ::watchedRack (rackReleased);
            watchedRack = made.get();
            return made;
        }

        JUCE_DECLARE_NON_COPYABLE (Rig)
    };
}
