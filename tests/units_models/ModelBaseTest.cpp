/*
 * Checks how stored settings and raw readings become model fields, using tables of inputs and
 * expected results. The text conversions go through a C6430, while the pot window, the XML readers
 * and the record splitter are called directly in Outboard. No test shares state with another, so
 * they can run in any order. Bad input is expected to give a defined value, such as 0, an empty
 * text or a clamped reading, rather than an error.
 */
#include "ModelTestSupport.h"
#include "units/C6430.h"

// The conversions and rules every model shares, through a model that keeps
// the base's own conversions.

TEST (ModelBase, TextToByteKeepsTheHighByteOfTheOldStoresSixteenBitNumber)
{
    // The number is cut to sixteen bits before its high byte is taken: 70000 - 65536 = 4464, and
    // 4464 / 256 gives 17. -256 is 0xFF00 in sixteen bits, hence 255.
    const struct { const char* text; int expected; } cases[] =
    {
        { "256", 1 }, { "255", 0 }, { "65535", 255 }, { "70000", 17 },
        { "25600", 100 }, { "  512", 2 }, { "768abc", 3 }, { "-256", 255 },
        { "", 0 }, { "abc", 0 }, { "+", 0 },
        { "999999999999999999999999999", 255 },     // beyond any integer type: saturates, no overflow
    };

    const C6430 model;

    for (auto& c : cases)
        EXPECT_EQ (model.textToByte (c.text), c.expected) << "\"" << c.text << "\"";
}

// The whole text must match, so a leading space or zero makes it false, whereas readSwitch accepts
// "  1".
TEST (ModelBase, TextToBoolIsTrueOnlyForTheOneCharacterTextOne)
{
    const struct { const char* text; bool expected; } cases[] =
    {
        { "1", true }, { "01", false }, { " 1", false }, { "1 ", false },
        { "true", false }, { "", false }, { "0", false },
    };

    const C6430 model;

    for (auto& c : cases)
        EXPECT_EQ (model.textToBool (c.text), c.expected) << "\"" << c.text << "\"";
}

TEST (ModelBase, PotWindowClampsReportsBadValuesAndSmoothsTowardTheReading)
{
    // good tells whether raw itself lay within 22 to 236, both ends included, even when smoothing
    // hides the clamp: 250 becomes 236, then (5 * 236 + 100) / 6 gives 213.
    const struct { int old; int raw; bool smoothing; int expected; bool good; } cases[] =
    {
        { 0,   21,  false, 22,  false },
        { 0,   22,  false, 22,  true },
        { 0,   236, false, 236, true },
        { 0,   237, false, 236, false },
        { 0,   0,   false, 22,  false },
        { 0,   255, false, 236, false },
        { 100, 160, true,  150, true },     // floor ((5 * 160 + 100) / 6)
        { 150, 160, true,  158, true },     // the same reading again creeps on
        { 100, 250, true,  213, false },    // smoothing works on the clamped value
        { 236, 236, true,  236, true },
    };

    for (auto& c : cases)
    {
        // A fresh field for each case, because the call overwrites it and smoothing starts from
        // its old value.
        auto field = (juce::uint8) c.old;
        EXPECT_EQ (Outboard::applyPotWindow (field, c.raw, 22, 236, c.smoothing), c.good) << c.raw;
        EXPECT_EQ (field, c.expected) << "old " << c.old << " raw " << c.raw;
    }
}

TEST (ModelBase, XmlAttributeKindsReadAsTheStoreWroteThem)
{
    juce::XmlElement e ("Vesk6430");
    e.setAttribute ("sTrue", "true");
    e.setAttribute ("sYes", "Yes");
    e.setAttribute ("sSpaceOne", "  1");
    e.setAttribute ("sZero", "0");
    e.setAttribute ("sFalse", "false");
    e.setAttribute ("sNo", "no");
    e.setAttribute ("n300", "300");
    e.setAttribute ("nMinus", "-1");
    e.setAttribute ("nTrail", "12abc");
    e.setAttribute ("nHuge", "99999999999999999999999");
    e.setAttribute ("mOne", "1");
    e.setAttribute ("mZeroOne", "01");
    e.setAttribute ("mTrue", "true");
    // fromUTF8 is needed because a juce::String built from a plain char pointer expects ASCII.
    e.setAttribute ("Name", juce::String::fromUTF8 ("B\xc3\xbchne 2"));

    for (auto* name : { "sTrue", "sYes", "sSpaceOne" })
        EXPECT_TRUE (Outboard::readSwitch (e, name)) << name;

    for (auto* name : { "sZero", "sFalse", "sNo", "missing", "STRUE" })   // names match with case
        EXPECT_FALSE (Outboard::readSwitch (e, name)) << name;

    // Numbers here keep their low byte, unlike textToByte: 300 - 256 = 44, and -1 wraps to 255.
    EXPECT_EQ (Outboard::readNumber (e, "n300"), 44);
    EXPECT_EQ (Outboard::readNumber (e, "nMinus"), 255);
    EXPECT_EQ (Outboard::readNumber (e, "nTrail"), 12);
    EXPECT_EQ (Outboard::readNumber (e, "nHuge"), 255);
    EXPECT_EQ (Outboard::readNumber (e, "missing"), 0);

    // A master is 1 only for the exact text "1"; "true", which turns a switch on, gives 0.
    EXPECT_EQ (Outboard::readMaster (e, "mOne"), 1);
    for (auto* name : { "mZeroOne", "mTrue", "missing" })
        EXPECT_EQ (Outboard::readMaster (e, name), 0) << name;

    EXPECT_EQ (Outboard::readText (e, "Name"), "B\xc3\xbchne 2");
    EXPECT_EQ (Outboard::readText (e, "missing"), "");
}

TEST (ModelBase, TextRecordsAreCutAtTheirCommasWithoutTrimming)
{
    const struct { const char* line; std::vector<const char*> fields; } cases[] =
    {
        { "6430a, b ,,c", { "6430a", " b ", "" } },     // text after the last comma is no field
        { "a,b,", { "a", "b" } },
        { ",,", { "", "" } },
        { "no comma at all", {} },
        { "", {} },
    };

    for (auto& c : cases)
    {
        const auto fields = Outboard::splitTextRecord (c.line);
        // Stops the test on a wrong count, since the loop below indexes by the expected one.
        ASSERT_EQ ((size_t) fields.size(), c.fields.size()) << c.line;

        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ (fields[(int) i], juce::String (c.fields[i])) << c.line;
    }
}

TEST (ModelBase, ARecordWithoutACommaBelongsToNoModel)
{
    C6430 model;
    // Without a comma the split yields no fields, so the leading 6430 is not enough to claim the
    // line.
    EXPECT_FALSE (model.parseTextLine ("6430 Studio"));
    EXPECT_TRUE (model.modelText.empty());
}
