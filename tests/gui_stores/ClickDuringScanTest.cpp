// Save and Load clicked while a scan is coming (the start-up scan not yet run,
// a Rescan's not yet run, or one running) wait for it, and are then done on
// the units it found: never "No Racks Found" while units are being found.

#include "app/VeskRecall.h"

#include "app/rack/RackList.h"
#include "app/UnitTypeTable.h"
#include "units/UnitProtocol.h"
#include "RackHarness.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace
{
    /** What the store chooser was asked, and what the program held then. */
    struct Ask
    {
        bool forSaving;
        size_t unitsListed;
        bool scanComing;
    };

    struct Session
    {
        explicit Session (bool withUnitInFirmwareMode = false, bool unitsToo = true)
        {
            juce::String error;

            if (unitsToo)
            {
                EXPECT_TRUE (rig.makeRack (RackList::defaultUnits, error)) << error;
            }

            // enumerated last: its box opens while the scan runs, the units it
            // found not yet listed
            if (withUnitInFirmwareMode)
                rig.theRack().addUnit (createSimulatedUnit (unitprotocol::type3190)).startInFirmwareUpgradeMode();

            rig.startProgram (false);   // the start-up scan as the program runs it
            program().storeFileChooser = [this] (bool forSaving)
            {
                asks.push_back ({ forSaving, program().unitList.size(), program().isScanComing() });
                return juce::File();    // cancelled
            };
        }

        VeskRecall& program()   { return rig.program(); }

        void click (juce::Button& button)
        {
            program().buttonClicked (&button);
        }

        bool scanHasRun()       { return program().scanCount > 0 && ! program().isScanComing(); }

        harness::Rig rig;
        harness::ModalAnswerer answerer;
        std::vector<Ask> asks;
    };

    const int defaultUnitCount = juce::StringArray::fromTokens (RackList::defaultUnits, ",", {}).size();
}

//==============================================================================
TEST (ClickDuringScan, WaitsForTheScanThenActsOnTheUnitsItFound)
{
    enum class When { beforeTheStartUpScan, beforeARescansScan, whileTheScanRuns };

    struct Case
    {
        const char* what;
        When when;
        bool save;
    };

    const Case cases[] =
    {
        { "Load before the start-up scan",      When::beforeTheStartUpScan, false },
        { "Save before the start-up scan",      When::beforeTheStartUpScan, true },
        { "Load after Rescan, before its scan", When::beforeARescansScan,   false },
        { "Save while the scan runs",           When::whileTheScanRuns,     true },
        { "Load while the scan runs",           When::whileTheScanRuns,     false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session s (c.when == When::whileTheScanRuns);
        auto& button = c.save ? *s.program().saveButton : *s.program().loadButton;

        if (c.when == When::beforeTheStartUpScan)
        {
            // nothing has run yet: the scan is only asked for
            ASSERT_EQ (s.program().scanCount, 0);
            ASSERT_TRUE (s.program().isScanComing());
            s.click (button);
        }
        else if (c.when == When::beforeARescansScan)
        {
            ASSERT_TRUE (waitUntil ([&] { return s.scanHasRun(); }, "the start-up scan"));
            ASSERT_EQ ((int) s.program().unitList.size(), defaultUnitCount);
            s.program().buttonClicked (s.program().rescanButton.get());
            ASSERT_TRUE (s.program().unitList.empty());
            ASSERT_TRUE (s.program().isScanComing());
            s.click (button);
        }
        else
        {
            // the box of the unit in firmware-upgrade mode opens from inside the scan
            bool clicked = false;
            s.answerer.handle = [&] (juce::Component& box)
            {
                if (! clicked && s.program().scanInProgress)
                {
                    clicked = true;
                    s.click (button);
                }

                box.exitModalState (1);
            };

            ASSERT_TRUE (waitUntil ([&] { return clicked; }, "a click while the scan runs"));
            s.answerer.handle = nullptr;
        }

        const auto asked = waitUntil ([&] { return ! s.asks.empty(); }, "the chooser after the scan");
        EXPECT_FALSE (s.answerer.texts().contains ("No Racks Found")) << s.answerer.journal().joinIntoString ("\n");

        if (! asked)
        {
            ADD_FAILURE() << asked.message();
            continue;
        }

        ASSERT_TRUE (messagesDelivered());

        ASSERT_EQ (s.asks.size(), 1u) << "one click, one chooser";
        EXPECT_EQ (s.asks[0].forSaving, c.save);
        EXPECT_EQ ((int) s.asks[0].unitsListed, defaultUnitCount);
        EXPECT_FALSE (s.asks[0].scanComing);
    }
}

// A scan that finds no unit has said so itself (or why): the click it held
// adds nothing, not a second box.
TEST (ClickDuringScan, AScanThatFindsNoUnitAnswersTheClickItself)
{
    struct Case
    {
        const char* what;
        bool unitInFirmwareMode;
        const char* said;
    };

    const Case cases[] =
    {
        { "an empty rack",                    false, "No Racks Found" },
        { "only a unit in firmware mode",     true,  "Rack Reported In DFU Mode! Firmware Update Needed" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Session s (c.unitInFirmwareMode, false);
        ASSERT_TRUE (s.program().isScanComing());
        s.click (*s.program().loadButton);

        ASSERT_TRUE (waitUntil ([&] { return s.scanHasRun() && s.answerer.count() > 0; }, "the scan and what it says"));
        ASSERT_TRUE (messagesDelivered());
        ASSERT_TRUE (outlastTimers (400, "the deferred warning's timer"));

        EXPECT_EQ (s.answerer.texts().joinIntoString ("|"), juce::String (c.said));
        EXPECT_TRUE (s.asks.empty());
    }
}
