// Stepping values for the sample generator, and the sample texts of every type.

#include <gtest/gtest.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDouble.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// One row of the step table: a value of the named type is made from a text, stepped once, and
// judged by its validity and canonical text.
struct StepCase
{
    const char* type;
    const char* from;
    bool up;
    const char* limit; // null: no limit
    // Handed on as the second step argument. It names the comparison result the new value must
    // have against the limit: 2 for less, used by the upward rows with a limit, and 4 for greater,
    // used by the downward one. Rows without a limit pass 0.
    unsigned mask;
    const char* expected; // canonical text after the step
    bool valid;
};

// Without a limit a decimal moves to the next whole number, so 1.25 goes up to 2.0. With a limit
// of 1.3 that candidate is too large and the step gets finer, giving 1.26. Doubles step in the
// leading digit of their own magnitude, so 0.0015 goes to 2.0E-3 and 9.5 to 1.0E1. Fixed-width
// integers wrap, as 4294967295 goes to 0, while positiveInteger leaves its range at 0 and becomes
// invalid. Years pass from -0001 to 0001, since there is no year zero.
const StepCase kStepCases[] = {
    {"decimal", "1.25", true, "1.3", 2, "1.26", true},
    {"decimal", "1.25", true, nullptr, 0, "2.0", true},
    {"decimal", "1.25", false, nullptr, 0, "0.0", true},
    {"decimal", "1.00005", true, nullptr, 0, "2.0", true},
    {"decimal", "-1.5", true, nullptr, 0, "0.0", true},
    {"decimal", "-1.5", false, nullptr, 0, "-2.0", true},
    {"decimal", "-1.25", false, "-1.3", 4, "-1.26", true},
    // a limit on the wrong side ends after a bounded number of passes, the value unchanged
    {"decimal", "1.25", true, "1.0", 2, "1.25", true},
    {"integer", "0", false, nullptr, 0, "-1", true},
    {"positiveInteger", "1", false, nullptr, 0, "", false},
    {"unsignedInt", "4294967295", true, nullptr, 0, "0", true},
    {"int", "-2147483648", false, nullptr, 0, "2147483647", true},
    {"long", "5", true, nullptr, 0, "6", true},
    {"double", "1.5", true, "1.8", 2, "1.65E0", true},
    {"double", "1.5", true, nullptr, 0, "2.0E0", true},
    {"double", "9.5", true, nullptr, 0, "1.0E1", true},
    {"double", "0", true, nullptr, 0, "1.0E0", true},
    {"double", "-1.5", true, nullptr, 0, "-1.0E0", true},
    {"double", "0.0015", true, nullptr, 0, "2.0E-3", true},
    {"double", "0.0015", false, nullptr, 0, "1.0E-3", true},
    {"double", "INF", true, nullptr, 0, "INF", true},
    {"float", "2", true, nullptr, 0, "3.0E0", true},
    {"gYear", "2001", true, nullptr, 0, "2002", true},
    {"gYear", "-0001", true, nullptr, 0, "0001", true},
    {"gMonth", "--12", true, nullptr, 0, "--01", true},
    {"gMonth", "--01", false, nullptr, 0, "--12", true},
    {"gYearMonth", "2001-12", true, nullptr, 0, "2002-01", true},
    {"gDay", "---31", true, nullptr, 0, "---01", true},
    {"gDay", "---01", false, nullptr, 0, "---30", true},
    {"gDay", "---15", true, nullptr, 0, "---16", true},
    {"gMonthDay", "--02-28", true, nullptr, 0, "--02-29", true},
    {"gMonthDay", "--12-31", true, nullptr, 0, "--01-01", true},
    {"gMonthDay", "--03-01", false, nullptr, 0, "--02-29", true},
    {"date", "2000-02-28", true, nullptr, 0, "2000-02-29", true},
    {"date", "2000-03-01", false, nullptr, 0, "2000-02-29", true},
    {"date", "0001-01-01", false, nullptr, 0, "-0001-12-31", true},
    {"dateTime", "-0001-12-31T23:59:30Z", true, nullptr, 0, "0001-01-01T00:00:30Z", true},
    {"time", "23:59:30", true, nullptr, 0, "00:00:30.0", true},
    {"time", "12:00:00", true, "12:00:30", 2, "12:00:01.0", true},
    {"time", "12:00:00", true, "12:00:00.5", 2, "12:00:00.25", true},
    {"dateTime", "2000-12-31T23:59:30", true, nullptr, 0, "2001-01-01T00:00:30", true},
    {"dateTime", "2000-01-01T00:00:00", false, nullptr, 0, "1999-12-31T23:59:00", true},
    {"duration", "PT1M", false, nullptr, 0, "PT0S", true},
    {"duration", "-PT1S", true, nullptr, 0, "PT0S", true},
    {"duration", "PT0S", false, nullptr, 0, "-PT1S", true},
    {"duration", "-P1D", false, nullptr, 0, "-P1Y", true},
    {"duration", "P1Y2M3DT4H", true, nullptr, 0, "P2Y", true},
    {"duration", "PT2.5S", false, nullptr, 0, "PT2S", true},
    {"duration", "PT2S", false, nullptr, 0, "PT1S", true},
    {"duration", "P1D", true, "P1Y", 2, "P1M1D", true},
    {"duration", "P1D", true, "-P1D", 2, "PT0S", true},
};

TEST(QoXSDatatypeStepTest, StepsMoveToTheNextValue)
{
    for (const StepCase& c : kStepCases)
    {
        // Names the row in each failure message, because all rows share the same expectations
        // below.
        SCOPED_TRACE(std::string(c.type) + " '" + c.from + (c.up ? "' up" : "' down"));
        auto value = Make(c.type, c.from);
        ASSERT_TRUE(value->IsValid());
        std::unique_ptr<QoXSDatatype> limit;
        // For rows without a limit the pointer stays empty, so get() passes null, which the step
        // reads as no limit.
        if (c.limit)
            limit = Make(c.type, c.limit);
        if (c.up)
            value->StepUp(limit.get(), c.mask);
        else
            value->StepDown(limit.get(), c.mask);
        // Validity is compared rather than required, because stepping positiveInteger 1 down is
        // expected to end in an invalid value.
        EXPECT_EQ(value->IsValid(), c.valid);
        // Narrow gives "" for a null pointer as well as for an empty text, so the row that ends
        // invalid can expect an empty string.
        EXPECT_EQ(Narrow(value->CachedValueText()), c.expected);
    }
}

TEST(QoXSDatatypeStepTest, StepDoubleTakesTheMeanWhenTheCandidateMissesTheLimit)
{
    // The candidate 2.0 is not less than 1.8, so the result is the mean (1.5 + 1.8) / 2 = 1.65.
    // With the limit 3.0 on the next line the candidate is less, and 2.0 is kept.
    EXPECT_DOUBLE_EQ(StepDouble(1.5, true, 1.8, 2), 1.65);
    EXPECT_DOUBLE_EQ(StepDouble(1.5, true, 3.0, 2), 2.0);
    EXPECT_DOUBLE_EQ(StepDouble(-1.5, false, std::nullopt, 0), -2.0);
}

TEST(QoXSDatatypeStepTest, SampleTexts)
{
    // These are exact texts, so changing a sample in the code means changing it here too. ID,
    // IDREF and IDREFS are left out: the samples of ID change from call to call, as the next test
    // shows.
    const struct
    {
        const char* type;
        const char* sample;
    } samples[] = {
        {"string", "String"},
        {"normalizedString", "normalizedString"},
        {"token", "token"},
        {"language", "en-us"},
        {"NMTOKEN", "NMTOKEN"},
        {"NMTOKENS", "NMTOKENS"},
        {"Name", "Name"},
        {"NCName", "NCName"},
        {"ENTITY", "ENTITY"},
        {"ENTITIES", "ENTITIES"},
        {"QName", "xml:lang"},
        {"NOTATION", "NOTATION"},
        {"decimal", "0.0"},
        {"integer", "0"},
        {"nonNegativeInteger", "1"},
        {"positiveInteger", "2"},
        {"negativeInteger", "-2"},
        {"nonPositiveInteger", "-1"},
        {"long", "2147483647"},
        {"int", "0"},
        {"short", "4096"},
        {"byte", "127"},
        {"unsignedLong", "4294967295"},
        {"unsignedInt", "0"},
        {"unsignedShort", "65535"},
        {"unsignedByte", "255"},
        {"base64Binary", "UjBsR09EbGhjZ0dTQUxNQUFBUUNBRU1tQ1p0dU1GUXhEUzhi"},
        {"hexBinary", "41394644363445313243"},
        {"boolean", "true"},
        {"double", "3.14159265358979E0"},
        {"float", "3.14159E0"},
        {"duration", "P1Y2M3DT10H30M"},
        {"gMonth", "--12"},
        {"gDay", "---17"},
        {"gMonthDay", "--12-17"},
        {"gYear", "2001"},
        {"gYearMonth", "2001-12"},
        {"date", "1967-08-13"},
        {"time", "14:20:00.0Z"},
        {"dateTime", "2001-12-17T09:30:47Z"},
    };
    // The values are made from an empty text, which many of the types refuse, so a sample must not
    // depend on the object holding a valid value.
    for (const auto& s : samples)
        EXPECT_EQ(Narrow(Make(s.type, "")->GetSampleText()), s.sample) << s.type;
    // For anyURI the sample is not pinned to a text; it only has to be valid for its own type.
    EXPECT_TRUE(Make("anyURI", "")->IsValidSymbolText(Make("anyURI", "")->GetSampleText()));
}

TEST(QoXSDatatypeStepTest, IDSamplesAreDistinctAndIDREFPointsAtTheLast)
{
    QoXSDatatype_ID id;
    QoXSDatatype_IDREF idref;
    // Each call produces a new ID, so both answers are kept in variables instead of being asked
    // for again in the expectations.
    const QoSymbol first = id.GetSampleText();
    const QoSymbol second = id.GetSampleText();
    EXPECT_FALSE(first == second);
    // The IDREF object was given no link to the ID object, so the last ID sample has to be
    // remembered outside both of them. Another ID sample taken between these lines would break the
    // match.
    EXPECT_TRUE(idref.GetSampleValue() == second);
    EXPECT_TRUE(id.IsValidSymbolText(first));
}
} // namespace
