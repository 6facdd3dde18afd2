// Recall stores whose size is the attack, each the worst the bounds of what a
// store may hold let through: loaded as the Load button loads them on the
// full rack, from the click through the read, the pairing and the Units And
// Recall Stores dialog drawn, with the memory the load took.

#include "bench/RackBenchmarks.h"
#include "bench/RackSession.h"

#include "app/RecallStoreFile.h"
#include "app/UnitsAndSnapshots.h"
#include "app/XmlReader.h"
#include "units/Outboard.h"
#include "units/SafeFile.h"

#include "tests/HostileStores.h"

#include <algorithm>
#include <fstream>
#include <malloc.h>

namespace bench
{
    namespace
    {
        using hostilestores::nameOfBytes;
        using hostilestores::oneUnitXml;
        using hostilestores::repeated;

        using namespace RecallStoreFile;

        /** As many snapshots as a store may hold, each a 6420 whose name is
            as long as a value may be, beside as many empty elements as the
            element bound leaves: the dialog lists 16 of them. */
        std::string snapshotsOfLongNames()
        {
            const auto elementsEach = (maxElements - 1) / maxSnapshots;
            const auto snapshot = "<VeskSnapshot><Vesk6420 Model=\"6420\" Name=\"" + std::string (maxValueBytes, 'W') + "\"/>"
                                + repeated ("<a/>", (int) elementsEach - 2) + "</VeskSnapshot>";
            return "<VeskRecallData>" + repeated (snapshot, (int) maxSnapshots) + "</VeskRecallData>";
        }

        /** One snapshot of as many wrapped unit elements as the element
            bound allows: none of them is a unit of the snapshot, so the
            store, which yields no unit, is refused once read. */
        std::string wrappedUnitElements()
        {
            return "<VeskRecallData><VeskSnapshot>" + repeated ("<a><Vesk6460/></a>", (int) (maxElements - 2) / 2)
                 + "</VeskSnapshot></VeskRecallData>";
        }

        /** A 6420 beside as many elements of the most attributes an element
            may have as the document may hold attributes, their values as
            long as the file bound then leaves. */
        std::string mostAttributes()
        {
            const std::string head = "<VeskRecallData><VeskSnapshot><Vesk6420 Model=\"6420\" Name=\"W\"/>";
            const std::string tail = "</VeskSnapshot></VeskRecallData>";
            const auto count = (xmlreader::maxAttributesInAll - 2) / xmlreader::maxAttributes;
            const auto perAttribute = (maxStoreBytes - head.size() - tail.size()) / count / xmlreader::maxAttributes;
            const auto valueBytes = std::min (maxValueBytes, perAttribute - 10);   // ' n255=""' and a share of "<a/>"
            std::string element = "<a";

            for (size_t i = 0; i < xmlreader::maxAttributes; ++i)
                element += " n" + std::to_string (i) + "=\"" + std::string (valueBytes, '7') + "\"";

            element += "/>";
            return head + repeated (element, (int) count) + tail;
        }

        /** As many lines as a text store may hold, each a 6430 record as long
            as a line may be, of the most fields a record may have: field 0
            holds the model number and the longest name that leaves. */
        std::string longestTextRecords()
        {
            const auto fields = repeated ("0,", maxTextFields - 1);
            const auto nameBytes = (size_t) maxTextLineBytes - 4 - 1 - fields.size();
            const auto line = "6430" + std::string (nameBytes, 'W') + "," + fields + "\r\n";
            return std::string (textHeader) + "\r\n" + repeated (line, maxTextLines);
        }

        /** U+4E00 + i, in UTF-8. */
        std::string character (int i)
        {
            const auto c = (juce::juce_wchar) (0x4e00 + i);
            return juce::String::charToString (c).toStdString();
        }

        // Of the names a store may still use beside its own five (the root,
        // the snapshot, the unit, Model and Name) and the unit's element.
        constexpr int namesLeft = (int) xmlreader::maxNames - 5;

        /** As many empty elements as the element bound allows, named in turn
            with the names `nameOf` gives for 0 to namesLeft - 1. */
        template <typename NameOf>
        std::string elementsNamed (NameOf nameOf)
        {
            std::string elements;

            for (int i = 0; i < (int) maxElements - 3; ++i)
                elements += "<" + nameOf (i % namesLeft) + "/>";

            return oneUnitXml (elements);
        }

        /** Names of `bytes` bytes that differ only in their last four. */
        std::string longNameSharingAPrefix (int i, size_t bytes)
        {
            const auto n = std::to_string (1000 + i);
            return std::string (bytes - n.size(), 'p') + n;
        }

        std::string namesOfOneCharacter()
        {
            return elementsNamed ([] (int i) { return nameOfBytes (xmlreader::maxNameBytes, character (i)); });
        }

        std::string namesSharingAPrefix()
        {
            return elementsNamed ([] (int i) { return longNameSharingAPrefix (i, xmlreader::maxNameBytes); });
        }

        /** Elements of the most attributes, as many as the document may hold
            and the file bound leaves room for, each attribute named with one
            of the longest names that share a prefix. */
        std::string attributeNamesOfBytes (size_t bytes)
        {
            const auto empty = oneUnitXml ({});
            const auto elementBytes = 4 + xmlreader::maxAttributes * (bytes + 4);   // "<a/>" and ' name=""' each
            const auto count = std::min ((xmlreader::maxAttributesInAll - 2) / xmlreader::maxAttributes,
                                         (maxStoreBytes - empty.size()) / elementBytes);
            std::string elements;
            int name = 0;

            for (size_t e = 0; e < count; ++e)
            {
                elements += "<a";

                for (size_t i = 0; i < xmlreader::maxAttributes; ++i, name = (name + 1) % (namesLeft - 1))
                    elements += " " + longNameSharingAPrefix (name, bytes) + "=\"\"";

                elements += "/>";
            }

            return oneUnitXml (elements);
        }

        std::string longAttributeNames()        { return attributeNamesOfBytes (xmlreader::maxNameBytes); }

        /** One start tag of as many short attributes as fit in `bytes`. */
        std::string tagOfAttributes (size_t bytes)
        {
            const std::string head = "<VeskRecallData><VeskSnapshot><a";
            const std::string tail = "/></VeskSnapshot></VeskRecallData>";
            std::string tag = head;

            for (int i = 0; tag.size() + tail.size() + 12 <= bytes; ++i)
                tag += " a" + std::to_string (i) + "=\"\"";

            return tag + tail;
        }

        /** One start tag as long as the markup bound lets expat take in
            whole: it gathers and hashes all of it before the attribute bound
            refuses it. */
        std::string tagAtTheMarkupBound()
        {
            return tagOfAttributes (xmlreader::maxMarkupBytes + 30);   // the bound counts from "<a"
        }

        std::string tagOfAllAttributes()        { return tagOfAttributes (maxStoreBytes - 1); }

        // The same shapes past the name bound, each as large as the file bound allows.
        std::string longNamesOfOneCharacter()
        {
            std::string elements;

            for (int i = 0; i < 1019; ++i)
                elements += "<" + repeated (character (i), 5485) + "/>";

            return oneUnitXml (elements);
        }

        std::string longNamesSharingAPrefix()
        {
            std::string elements;

            for (int i = 0; i < 1000; ++i)
                elements += "<" + longNameSharingAPrefix (i, 16000) + "/>";

            return oneUnitXml (elements);
        }

        std::string attributeNamesPastTheBound()   { return attributeNamesOfBytes (xmlreader::maxNameBytes + 1); }

        std::string oneLongElementName()
        {
            return oneUnitXml ("<" + std::string (maxStoreBytes - 200, 'n') + "/>");
        }

        // The stores that froze the program before the bounds, each near
        // the file bound: refused now, at the cost of reading up to the bound.
        std::string twoLongNames()
        {
            const auto unit = "<VeskSnapshot><Vesk6420 Model=\"6420\" Name=\"" + std::string (8000000, 'A') + "\"/></VeskSnapshot>";
            return "<VeskRecallData>" + unit + unit + "</VeskRecallData>";
        }

        std::string manyWrappedUnitElements()
        {
            return "<VeskRecallData><VeskSnapshot>" + repeated ("<a><Vesk6460/></a>", 930000) + "</VeskSnapshot></VeskRecallData>";
        }

        std::string lineOfCommas()
        {
            return std::string (textHeader) + "\r\n" + std::string (maxStoreBytes - 100, ',') + "\r\n";
        }

        struct WorstStore
        {
            const char* name;
            const char* fileName;
            std::string (*make)();
            size_t units;           // models the load gives
            bool opensDialog;
            bool refused = false;   // "Bad file format!", the loaded store and the title kept
        };

        const WorstStore worstStores[] =
        {
            { "SnapshotsOfLongNames", "Names.xml",      snapshotsOfLongNames, maxSnapshots,         true },
            { "MostAttributes",       "Attributes.xml", mostAttributes,       1,                    true },
            { "LongestTextRecords",   "Records.txt",    longestTextRecords,   (size_t) maxTextLines, true },
            { "NamesOfOneCharacter",  "Han.xml",        namesOfOneCharacter,  1,                    true },
            { "NamesSharingAPrefix",  "Prefix.xml",     namesSharingAPrefix,  1,                    true },
            { "LongAttributeNames",   "AttributeNames.xml", longAttributeNames, 1,                  true },
            { "Refused/WrappedUnitElements",     "Wrapped.xml",  wrappedUnitElements,     0, false, true },
            { "Refused/TagAtTheMarkupBound",     "Tag1MB.xml",   tagAtTheMarkupBound,     0, false, true },
            { "Refused/TagOfAllAttributes",      "Tag16MB.xml",  tagOfAllAttributes,      0, false, true },
            { "Refused/LongNamesOfOneCharacter", "Han16MB.xml",  longNamesOfOneCharacter, 0, false, true },
            { "Refused/LongNamesSharingAPrefix", "Prefix16MB.xml", longNamesSharingAPrefix, 0, false, true },
            { "Refused/AttributeNamesPastTheBound", "AttributeNames129.xml", attributeNamesPastTheBound, 0, false, true },
            { "Refused/OneLongElementName",      "Name16MB.xml", oneLongElementName,      0, false, true },
            { "Refused/TwoLongNames",          "TwoNames.xml", twoLongNames,            0, false, true },
            { "Refused/ManyWrappedUnitElements", "Wrapped930k.xml", manyWrappedUnitElements, 0, false, true },
            { "Refused/LineOfCommas",          "Commas.txt",   lineOfCommas,            0, false, true },
        };

        size_t statusKilobytes (const std::string& field)
        {
            std::ifstream status ("/proc/self/status");

            for (std::string line; std::getline (status, line); )
                if (line.rfind (field, 0) == 0)
                    return (size_t) std::stoull (line.substr (field.size()));

            return 0;
        }

        /** The resident memory a piece of work took at its peak: free heap
            handed back first, the peak reset to what is resident now, and
            read again after the work. */
        class ResidentPeak
        {
        public:
            ResidentPeak()
            {
                malloc_trim (0);
                std::ofstream ("/proc/self/clear_refs") << "5";
                before = statusKilobytes ("VmRSS:");
            }

            double megabytes() const
            {
                const auto peak = statusKilobytes ("VmHWM:");
                return peak > before ? (double) (peak - before) / 1024.0 : 0.0;
            }

        private:
            size_t before = 0;
        };

        /** Load as the button runs it, of one worst store: the file read, the
            models paired (the dialog drawn whole, then accepted as proposed)
            and whatever the pairing shows. */
        void loadWorstStore (benchmark::State& state, const WorstStore& worst)
        {
            auto& s = RackSession::get();
            std::string why;

            if (! s.ready (why) || ! s.goHome (why))
            {
                fail (state, why);
                return;
            }

            auto& m = s.main();
            const auto file = s.storeFile().getSiblingFile (worst.fileName);
            const auto content = worst.make();

            if (content.size() > maxStoreBytes || ! file.replaceWithData (content.data(), content.size()))
            {
                fail (state, std::string ("the store ") + worst.fileName + " could not be made");
                return;
            }

            double drawSeconds = 0, toDrawnSeconds = 0, readSeconds = 0, peak = 0, longest = 0;
            int dialogs = 0;
            Clock::time_point start;

            s.answerPairingWith ([&] (UnitsAndSnapshots& dialog)
            {
                auto* window = dialog.getTopLevelComponent();
                const auto drawStart = Clock::now();
                const auto image = window->createComponentSnapshot (window->getLocalBounds());
                drawSeconds += secondsSince (drawStart);
                toDrawnSeconds += secondsSince (start);
                dialogs += image.isValid() ? 1 : 0;
                dialog.acceptPairing();
            });

            const auto chooser = m.storeFileChooser;
            m.storeFileChooser = [file] (bool) { return file; };
            const auto modalsBefore = s.modalsAnswered();

            for (auto _ : state)
            {
                {
                    // the read alone, as the load makes it
                    const auto readStart = Clock::now();
                    const auto read = safefile::readRegularFile (file, maxStoreBytes);
                    std::vector<std::unique_ptr<Outboard>> models;
                    juce::MemoryInputStream in (read.data, false);

                    if (juce::String (worst.fileName).endsWith (".txt"))
                        RecallStoreFile::readTextStore (in, models);
                    else
                        RecallStoreFile::readXmlStore (read.data.getData(), read.data.getSize(), models);

                    readSeconds += secondsSince (readStart);
                }

                const auto titleBefore = m.getTopLevelComponent()->getName();
                const auto unitsBefore = m.storeUnits.size();
                const auto boxesBefore = s.modalsAnswered();

                const ResidentPeak resident;
                start = Clock::now();
                m.handleLoadButton();
                const auto t = secondsSince (start);
                state.SetIterationTime (t);
                longest = std::max (longest, t);
                peak = std::max (peak, resident.megabytes());

                const auto title = m.getTopLevelComponent()->getName();

                if (worst.refused)
                {
                    if (title != titleBefore || m.storeUnits.size() != unitsBefore || s.modalsAnswered() != boxesBefore + 1)
                    {
                        fail (state, "the refused store changed the title to " + title.toStdString() + " or the store");
                        break;
                    }
                }
                else if (m.storeUnits.size() != worst.units || title != "VeskRecall - " + juce::String (worst.fileName))
                {
                    fail (state, "the load gave " + std::to_string (m.storeUnits.size()) + " units and the title "
                                   + title.toStdString());
                    break;
                }

                if (! s.goHome (why))
                {
                    fail (state, why);
                    break;
                }
            }

            m.storeFileChooser = chooser;
            s.answerPairingWith ({});
            const auto boxes = s.modalsAnswered() - modalsBefore;
            s.forgetModalsAfter (modalsBefore);   // the boxes the pairing shows are expected
            s.pairedWithStore = false;

            const auto n = (double) std::max<benchmark::IterationCount> (1, state.iterations());

            if (dialogs != (worst.opensDialog ? (int) state.iterations() : 0))
            {
                fail (state, "the pairing dialog was drawn " + std::to_string (dialogs) + " times");
                return;
            }

            state.counters["bytes"] = (double) content.size();
            if (! worst.refused)
                state.counters["units"] = (double) worst.units;

            state.counters["read_ms"] = readSeconds / n * 1000.0;
            state.counters["peak_MiB"] = peak;
            // the message boxes each load opened, the pairing dialog aside
            state.counters["boxes"] = (double) (boxes - (size_t) dialogs) / n;

            if (worst.opensDialog)
            {
                state.counters["to_drawn_ms"] = toDrawnSeconds / n * 1000.0;
                state.counters["draw_ms"] = drawSeconds / n * 1000.0;
            }

            if (longest > 1.0)
                reportSlow (state, "a load took " + std::to_string (longest) + " s");
        }
    }

    void registerHostileStoreBenchmarks()
    {
        for (auto& worst : worstStores)
            benchmark::RegisterBenchmark ((std::string ("HostileStore/") + worst.name).c_str(),
                                          [&worst] (benchmark::State& st) { loadWorstStore (st, worst); })
                ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
    }
}
