// One table over every built-in type: which texts are valid, the canonical text of the valid ones
// and the error position of the refused ones.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDouble.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/qocore/QoString.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// Gives texts and numbers to the built-in datatypes and checks what they accept, print and report.
// The first test reads each table text into an empty value, checks the outcome, and reads the
// canonical text of a valid one back into a second value. The second sets numbers directly, so
// that printing is tested at the range limits before the reader sees the result. The third holds
// the quick name check against the full datatype, over chosen names and then over short ASCII
// texts. Values are made anew for each case, so no case depends on another.
struct LexicalCase
{
    const char* type;
    // A C++ \x escape takes in every hex digit that follows it, so a text with such a digit right
    // after an escape has to be split into two literals. "\xC3\xA9n" works as written because n is
    // no hex digit. The text also ends at its first zero byte, so no row can hold a U+0000.
    const char* text; // UTF-8
    // Checked in two ways: as the state of a value that has read the text, and as the answer of
    // IsValidText for the same text. Both must agree with this field.
    bool valid;
    // Invalid rows leave this null too, where it is not read. Durations carry into larger units:
    // 4294967295 hours are 178956970 days (4294967280 hours) and 15 hours, hence P178956970DT15H.
    // Months carry into years, so P13M gives P1Y1M, but days never carry into months, as months
    // differ in length. Fractional seconds print with six significant digits: 47.1234567 becomes
    // 47.1235, and 59.9999999 rounds to 60 and moves on to the next minute, while 0.0000001 has
    // one such digit and stays whole.
    const char* canonical; // for valid texts; null: the text itself
    // Counted from 0, and equal to the text's length when the text ends too early: "a:" as a QName
    // gives 2. Types differ in where they report a number out of range: int gives 0 for
    // "2147483648", but short gives 5, the end of "32768". Valid rows carry -1, which the test
    // does not compare.
    long errorIndex;       // for invalid texts; -1: no position reported
};

const LexicalCase kLexicalCases[] = {
    // string family
    {"string", "", true, nullptr, -1},
    {"string", "a\x01", false, nullptr, -1},
    {"string", "\xF0\x9F\x98\x80", true, nullptr, -1}, // a character above U+FFFF
    {"normalizedString", "a  b", true, nullptr, -1},
    {"normalizedString", "a\tb", false, nullptr, -1},
    {"token", "a b", true, nullptr, -1},
    {"token", "", true, nullptr, -1},
    {"token", " a", false, nullptr, -1},
    {"token", "a ", false, nullptr, -1},
    {"token", "a  b", false, nullptr, -1},
    {"token", "a\nb", false, nullptr, -1},
    {"token", "a\x01", true, nullptr, -1},
    {"language", "en-US", true, nullptr, -1},
    {"language", "de", true, nullptr, -1},
    {"language", "x-1a2b3c4d", true, nullptr, -1},
    {"language", "abcdefghi", false, nullptr, 8},
    {"language", "en-", false, nullptr, 3},
    {"language", "-en", false, nullptr, 0},
    {"language", "en_us", false, nullptr, 2},
    {"language", "\xC3\xA9n", false, nullptr, 0}, // letters are ASCII whatever the locale
    {"NMTOKEN", "123", true, nullptr, -1},
    {"NMTOKEN", ".a", true, nullptr, -1},
    {"NMTOKEN", "\xEF\xA4\x81", true, nullptr, -1}, // U+F901
    {"NMTOKEN", "a b", false, nullptr, 1},
    {"NMTOKEN", "", false, nullptr, 0},
    {"NMTOKENS", " a  b\n", true, nullptr, -1},
    {"NMTOKENS", "", true, nullptr, -1},
    {"NMTOKENS", "   ", true, nullptr, -1},
    {"NMTOKENS", "a b!", false, nullptr, 3},
    {"Name", ":a", true, nullptr, -1},
    {"Name", "_a", true, nullptr, -1},
    {"Name", "a:b:c", true, nullptr, -1},
    {"Name", "a.b-c", true, nullptr, -1},
    {"Name", "1a", false, nullptr, 0},
    {"Name", "-a", false, nullptr, 0},
    {"Name", "a b", false, nullptr, 1},
    {"Name", "", false, nullptr, 0},
    {"NCName", "a:b", false, nullptr, 1},
    {"NCName", ":a", false, nullptr, 0},
    {"NCName", "abc", true, nullptr, -1},
    {"ID", "x1", true, nullptr, -1},
    {"IDREF", "1x", false, nullptr, 0},
    {"ENTITY", "e:1", false, nullptr, 1},
    {"IDREFS", "x1a 1a", false, nullptr, 1}, // the first occurrence of the failing rest
    {"IDREFS", "a b", true, nullptr, -1},
    {"ENTITIES", "a 1", false, nullptr, 2},
    {"anyURI", "a b", true, nullptr, -1},
    {"anyURI", "", true, nullptr, -1},
    {"anyURI", "a#b", true, nullptr, -1},
    {"anyURI", "x##y", false, nullptr, -1},
    // QName and NOTATION
    {"QName", "a:b", true, nullptr, -1},
    {"QName", "b", true, nullptr, -1},
    {"QName", ":b", false, nullptr, 0},
    {"QName", "a:", false, nullptr, 2},
    {"QName", "", false, nullptr, 0},
    {"QName", "a:b:c", false, nullptr, 3},
    {"QName", "1a:b", false, nullptr, 0},
    {"QName", "a:1b", false, nullptr, 2},
    {"QName", "a b", false, nullptr, 1},
    {"NOTATION", "n:x", true, nullptr, -1},
    // decimal
    {"decimal", "-0", true, "0.0", -1},
    {"decimal", "+0", true, "0.0", -1},
    {"decimal", "-0.000", true, "0.0", -1},
    {"decimal", "000.000", true, "0.0", -1},
    {"decimal", "5.", true, "5.0", -1},
    {"decimal", "+.5", true, "0.5", -1},
    {"decimal", ".5", true, "0.5", -1},
    {"decimal", "-.5", true, "-0.5", -1},
    {"decimal", "007.500", true, "7.5", -1},
    {"decimal", "100", true, "100.0", -1},
    {"decimal", "-12.25", true, "-12.25", -1},
    {"decimal", "0.00001", true, "0.00001", -1},
    {"decimal", "123456789012345678901234567890123456789.1234567890123456789012345678901234567890", true,
     "123456789012345678901234567890123456789.123456789012345678901234567890123456789", -1},
    {"decimal", "", false, nullptr, 0},
    {"decimal", "-", false, nullptr, 1},
    {"decimal", "+", false, nullptr, 1},
    {"decimal", ".", false, nullptr, 1},
    {"decimal", "-.", false, nullptr, 2},
    {"decimal", "1.2.3", false, nullptr, 3},
    {"decimal", "1e3", false, nullptr, 1},
    {"decimal", " 1", false, nullptr, 0},
    {"decimal", "1 ", false, nullptr, 1},
    {"decimal", "1,5", false, nullptr, 1},
    {"decimal", "\xEF\xBC\x91", false, nullptr, 0}, // a fullwidth digit
    // unbounded integers
    {"integer", "+0", true, "0", -1},
    {"integer", "-0", true, "0", -1},
    {"integer", "007", true, "7", -1},
    {"integer", "-0012", true, "-12", -1},
    {"integer", "1.0", false, nullptr, 1},
    {"integer", "1.", false, nullptr, 1},
    {"integer", " 1", false, nullptr, 0},
    {"integer", "+", false, nullptr, 0},
    {"integer", "", false, nullptr, 0},
    {"nonNegativeInteger", "-0", true, "0", -1},
    {"nonNegativeInteger", "-000", true, "0", -1},
    {"nonNegativeInteger", "123456789012345678901234567890", true, nullptr, -1},
    {"nonNegativeInteger", "-1", false, nullptr, 1},
    {"nonNegativeInteger", "+", false, nullptr, 1},
    {"nonNegativeInteger", "-", false, nullptr, 0},
    {"nonNegativeInteger", "-a", false, nullptr, 1},
    {"nonNegativeInteger", "-00x", false, nullptr, 3},
    {"nonPositiveInteger", "+0a", false, nullptr, 2},
    {"positiveInteger", "0", false, nullptr, 1},
    {"positiveInteger", "000", false, nullptr, 3},
    {"positiveInteger", "+05", true, "5", -1},
    {"negativeInteger", "-0", false, nullptr, 2},
    {"negativeInteger", "5", false, nullptr, 0},
    {"negativeInteger", "-05", true, "-5", -1},
    {"nonPositiveInteger", "0", true, nullptr, -1},
    {"nonPositiveInteger", "+000", true, "0", -1},
    {"nonPositiveInteger", "-7", true, nullptr, -1},
    {"nonPositiveInteger", "+1", false, nullptr, 1},
    {"nonPositiveInteger", "-", false, nullptr, 0},
    // fixed-width integers
    {"int", "2147483647", true, nullptr, -1},
    {"int", "-2147483648", true, nullptr, -1},
    {"int", "2147483648", false, nullptr, 0},
    {"int", "-2147483649", false, nullptr, 0},
    {"int", "12.5", false, nullptr, 0},
    {"int", "12a", false, nullptr, 2},
    {"int", " 12", true, "12", -1},
    {"int", "+012", true, "12", -1},
    {"int", "", false, nullptr, 0},
    {"int", "-0", true, "0", -1},
    {"unsignedInt", "4294967295", true, nullptr, -1},
    {"unsignedInt", "4294967296", false, nullptr, 0},
    {"unsignedInt", "-1", false, nullptr, 0},
    {"unsignedInt", " -1", false, nullptr, 0},
    {"unsignedInt", "-0", false, nullptr, 0},
    {"unsignedInt", "+7", true, "7", -1},
    {"short", "-32768", true, nullptr, -1},
    {"short", "-32769", false, nullptr, 6},
    {"short", "32768", false, nullptr, 5},
    {"byte", "127", true, nullptr, -1},
    {"byte", "-128", true, nullptr, -1},
    {"byte", "128", false, nullptr, 3},
    {"byte", "1x", false, nullptr, 1},
    {"unsignedByte", "256", false, nullptr, 3},
    {"unsignedByte", "255", true, nullptr, -1},
    {"unsignedShort", "65535", true, nullptr, -1},
    {"unsignedShort", "65536", false, nullptr, 5},
    {"long", "-9223372036854775808", true, nullptr, -1},
    {"long", "9223372036854775807", true, nullptr, -1},
    {"long", "9223372036854775808", false, nullptr, 0},
    {"long", "12.5", false, nullptr, 2},
    // 18 digits are read by their value alone, 19 by the reader.
    {"long", "999999999999999999", true, nullptr, -1},
    {"long", "-999999999999999999", true, nullptr, -1},
    {"long", "1000000000000000000", true, nullptr, -1},
    {"byte", "000000000000000127", true, "127", -1},
    {"byte", "000000000000000128", false, nullptr, 18},
    {"unsignedShort", "0065535", true, "65535", -1},
    {"long", "0x10", false, nullptr, 1},
    {"unsignedLong", "18446744073709551615", true, nullptr, -1},
    {"unsignedLong", "18446744073709551616", false, nullptr, 0},
    {"unsignedLong", "-1", false, nullptr, 0},
    // binary
    {"base64Binary", "", true, nullptr, -1},
    {"base64Binary", "QUJD", true, nullptr, -1},
    {"base64Binary", "QQ==", true, nullptr, -1},
    {"base64Binary", "QUI=", true, nullptr, -1},
    {"base64Binary", "QU JD", true, "QUJD", -1},
    {"base64Binary", "QUJD\nQUJD", true, "QUJDQUJD", -1},
    {"base64Binary", "QQ= =", true, "QQ==", -1},
    {"base64Binary", "Q", false, nullptr, 1},
    {"base64Binary", "QQ", false, nullptr, 2},
    {"base64Binary", "QQ=", false, nullptr, 3},
    {"base64Binary", "Q===", false, nullptr, 1},
    {"base64Binary", "QUJD=", false, nullptr, 4},
    {"base64Binary", "QR==", false, nullptr, 2},
    {"base64Binary", "QUJ=", false, nullptr, 3},
    {"base64Binary", "QQ==QQ==", false, nullptr, 4},
    {"base64Binary", "QUJD!", false, nullptr, 4},
    {"hexBinary", "0fA9", true, "0FA9", -1},
    {"hexBinary", "", true, nullptr, -1},
    {"hexBinary", "ABC", false, nullptr, 2},
    {"hexBinary", " A", false, nullptr, 0},
    {"hexBinary", "AB CD", false, nullptr, 2},
    {"hexBinary", "+F", false, nullptr, 0},
    {"hexBinary", "GG", false, nullptr, 0},
    {"hexBinary", "1G", false, nullptr, 1},
    // boolean
    {"boolean", "true", true, nullptr, -1},
    {"boolean", "1", true, "true", -1},
    {"boolean", "0", true, "false", -1},
    {"boolean", "false", true, nullptr, -1},
    {"boolean", "TRUE", false, nullptr, 0},
    {"boolean", "True", false, nullptr, 0},
    {"boolean", " true", false, nullptr, 0},
    {"boolean", "true ", false, nullptr, 4},
    {"boolean", "trueX", false, nullptr, 4},
    {"boolean", "tru", false, nullptr, 3},
    {"boolean", "fa", false, nullptr, 2},
    {"boolean", "falsey", false, nullptr, 5},
    {"boolean", "fx", false, nullptr, 1},
    {"boolean", "01", false, nullptr, 1},
    {"boolean", "10", false, nullptr, 1},
    {"boolean", "yes", false, nullptr, 0},
    {"boolean", "", false, nullptr, 0},
    // double and float
    {"double", "1", true, "1.0E0", -1},
    {"double", "-1.5", true, "-1.5E0", -1},
    {"double", ".5", true, "5.0E-1", -1},
    {"double", "5.", true, "5.0E0", -1},
    {"double", "1e10", true, "1.0E10", -1},
    {"double", "1E-5", true, "1.0E-5", -1},
    {"double", "+3", true, "3.0E0", -1},
    {"double", "100", true, "1.0E2", -1},
    {"double", "-0.001", true, "-1.0E-3", -1},
    {"double", "2.5e17", true, "2.5E17", -1},
    {"double", "0.1", true, "1.0E-1", -1},
    {"double", "NaN", true, nullptr, -1},
    {"double", "INF", true, nullptr, -1},
    {"double", "-INF", true, nullptr, -1},
    {"double", "-0", true, "0.0E0", -1},
    {"double", "1e-310", true, "9.99999999999997E-311", -1}, // subnormal, not underflow
    {"double", "", false, nullptr, 0},
    {"double", "1d5", false, nullptr, 0},
    {"double", "1D5", false, nullptr, 0},
    {"double", "1.5E", false, nullptr, 3},
    {"double", " 1", false, nullptr, 0},
    {"double", "1 ", false, nullptr, 1},
    {"double", "inf", false, nullptr, 0},
    {"double", "+INF", false, nullptr, 0},
    {"double", "NaN ", false, nullptr, 0},
    {"double", "1e400", false, nullptr, 0},
    {"double", "1e-400", false, nullptr, 0},
    {"double", "-", false, nullptr, 0},
    {"double", "0x10", false, nullptr, 1},
    {"float", "3.4028234663852886e38", true, "3.40282346638529E38", -1},
    {"float", "3.4028235677973366e38", false, nullptr, 21}, // rounds to infinity in single precision
    {"float", "3.5e38", false, nullptr, 6},
    {"float", "-3.5e38", false, nullptr, 7},
    {"float", "1e39", false, nullptr, 4},
    {"double", "1e39", true, "1.0E39", -1},
    {"float", "1.0E-50", true, "1.0E-50", -1},
    {"float", "0.1", true, "1.0E-1", -1},
    // duration
    {"duration", "P1Y2M3DT10H30M", true, nullptr, -1},
    {"duration", "PT36H", true, "P1DT12H", -1},
    {"duration", "P13M", true, "P1Y1M", -1},
    {"duration", "PT90M", true, "PT1H30M", -1},
    {"duration", "PT61.5S", true, "PT1M1.5S", -1},
    {"duration", "P0D", true, "PT0S", -1},
    {"duration", "-P0D", true, "-PT0S", -1},
    {"duration", "PT1.5S", true, nullptr, -1},
    {"duration", "PT59.9999999S", true, "PT1M", -1},
    {"duration", "PT0.0000001S", true, "PT0.0000001S", -1},
    {"duration", "PT4294967295H", true, "P178956970DT15H", -1},
    {"duration", "P", false, nullptr, 1},
    {"duration", "PT", false, nullptr, 2},
    {"duration", "P1", false, nullptr, 2},
    {"duration", "1Y", false, nullptr, 0},
    {"duration", "P1M1Y", false, nullptr, 4},
    {"duration", "P1D1D", false, nullptr, 4},
    {"duration", "PT1D", false, nullptr, 3},
    {"duration", "P1S", false, nullptr, 2},
    {"duration", "P1.5D", false, nullptr, 1},
    {"duration", "PT1.S", false, nullptr, 4},
    {"duration", "PT1.5", false, nullptr, 5},
    {"duration", "PT1.5E1S", false, nullptr, 5},
    {"duration", "P-1D", false, nullptr, 1},
    {"duration", "+P1D", false, nullptr, 0},
    {"duration", "P1YT", false, nullptr, 4},
    {"duration", "PT.5S", false, nullptr, 2},
    {"duration", "", false, nullptr, -1},
    // dateTime
    {"dateTime", "2001-12-17T09:30:47-05:00", true, "2001-12-17T14:30:47Z", -1},
    {"dateTime", "1999-12-31T24:00:00", true, "2000-01-01T00:00:00", -1},
    {"dateTime", "2000-02-30T24:00:00", true, "2000-03-01T00:00:00", -1},
    {"dateTime", "2000-02-30T12:00:00", false, nullptr, -1},
    {"dateTime", "0000-01-01T00:00:00", false, nullptr, -1},
    {"dateTime", "-0001-01-01T00:00:00", true, nullptr, -1},
    {"dateTime", "2001-12-17T09:30:47.", false, nullptr, 20},
    {"dateTime", "2001-12-17T9:30:47", false, nullptr, 12},
    {"dateTime", "2001-12-17T09:30:60.5Z", true, nullptr, -1},
    {"dateTime", "2002-10-10T12:00:00+05:00", true, "2002-10-10T07:00:00Z", -1},
    {"dateTime", "2002-10-10T12:00:00.5", true, nullptr, -1},
    {"dateTime", "2002-10-10T12:00:47.1234567", true, "2002-10-10T12:00:47.1235", -1},
    {"dateTime", "2002-10-10T12:00:09.9999999", true, "2002-10-10T12:00:10", -1},
    {"dateTime", "2002-10-10T12:00:59.9999999", true, "2002-10-10T12:01:00", -1},
    {"dateTime", "2002-10-10T23:59:59.9999999Z", true, "2002-10-11T00:00:00Z", -1},
    {"dateTime", "2002-10-10T12:00:00.0000001", true, "2002-10-10T12:00:00.0000001", -1},
    {"dateTime", "2002-10-10T12:00:00+14:00", true, "2002-10-09T22:00:00Z", -1},
    {"dateTime", "2002-10-10T12:00:00+14:01", false, nullptr, 25},
    {"dateTime", "2002-10-10T12:00:00Z+", false, nullptr, 20},
    {"dateTime", "2002-10-10T12:00:00", true, nullptr, -1},
    // there is no year 0: values that cross it skip it
    {"dateTime", "0001-01-01T00:00:00+01:00", true, "-0001-12-31T23:00:00Z", -1},
    {"dateTime", "-0001-12-31T23:00:00-01:00", true, "0001-01-01T00:00:00Z", -1},
    {"dateTime", "-0001-12-31T24:00:00", true, "0001-01-01T00:00:00", -1},
    {"dateTime", "-0001-12-31T23:59:59.9999999Z", true, "0001-01-01T00:00:00Z", -1},
    {"dateTime", "", false, nullptr, -1},
    // time
    {"time", "24:00:00", true, "00:00:00.0", -1},
    {"time", "24:00:00.5", false, nullptr, 10},
    {"time", "00:00:00+14:00", true, "10:00:00.0Z", -1},
    {"time", "12:00:00", true, "12:00:00.0", -1},
    {"time", "13:20:05.25-05:00", true, "18:20:05.25Z", -1},
    {"time", "23:00:00-02:00", true, "01:00:00.0Z", -1},
    {"time", "12:00:09.9999999", true, "12:00:10.0", -1},
    {"time", "23:59:59.9999999", true, "00:00:00.0", -1},
    {"time", "12:60:00", false, nullptr, -1},
    // date
    {"date", "2002-10-10+13:00", true, "2002-10-10-11:00", -1},
    {"date", "2002-10-10-12:00", true, "2002-10-10+12:00", -1},
    {"date", "2002-10-10+00:00", true, "2002-10-10Z", -1},
    {"date", "2002-10-10+12:30", true, "2002-10-10-11:30", -1},
    {"date", "2002-10-10-14:00", true, "2002-10-10+10:00", -1},
    {"date", "2000-02-29", true, nullptr, -1},
    {"date", "1900-02-29", false, nullptr, -1},
    {"date", "2001-02-29", false, nullptr, -1},
    {"date", "0000-01-01", false, nullptr, -1},
    {"date", "2002-10-10T", false, nullptr, 10},
    // g-types
    {"gYear", "0000", false, nullptr, -1}, // there is no year 0
    {"gYear", "-0000", false, nullptr, -1},
    {"gYear", "02001", false, nullptr, 5},
    {"gYear", "12345", true, nullptr, -1},
    {"gYear", "2001+14:00", true, nullptr, -1},
    {"gYear", "-0044", true, nullptr, -1},
    {"gYearMonth", "2001-12", true, nullptr, -1},
    {"gYearMonth", "2001-13", false, nullptr, 7},
    {"gYearMonth", "0000-01", false, nullptr, -1},
    {"gMonth", "--05--", true, "--05", -1},
    {"gMonth", "--13", false, nullptr, -1},
    {"gMonth", "--5", false, nullptr, 3},
    {"gMonth", "-05", false, nullptr, 1},
    {"gMonthDay", "--02-29", true, nullptr, -1},
    {"gMonthDay", "--02-30", false, nullptr, -1},
    {"gMonthDay", "--04-31", false, nullptr, -1},
    {"gDay", "---31", true, nullptr, -1},
    {"gDay", "---32", false, nullptr, -1},
    {"gDay", "--31", false, nullptr, 2},
    {"gDay", "---01Z", true, nullptr, -1},
};

// The steps depend on their order: the value is made empty, ErrorIndex has it read the text, and
// only then do IsValid and CachedValueText speak of that text. A row then takes one of two paths,
// checking the canonical text if valid, or the error position and the lack of a value if not.
TEST(QoXSDatatypeLexicalTest, EveryTypeReadsPrintsAndRefusesItsTexts)
{
    for (const LexicalCase& c : kLexicalCases)
    {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        const std::u16string text = Widen(c.text);
        // Made from an empty text, which many types refuse, so the value may start out invalid.
        // That does no harm, as the row's text is read into it before its state is checked.
        auto value = Make(c.type, u"");
        // A type name for which Make gives null stops the test here, before the value is
        // dereferenced below.
        ASSERT_NE(value, nullptr);
        // This call does the reading as well as returning the position, so it must stay ahead of
        // the checks on the value even though valid rows never use its result.
        const long at = ErrorIndex(*value, text);
        EXPECT_EQ(value->IsValid(), c.valid);
        EXPECT_EQ(value->IsValidText(text.c_str()), c.valid);
        if (c.valid)
        {
            // For a null canonical text the row's own text is expected back, so "P1Y2M3DT10H30M"
            // must print as it was written, whereas "PT36H" names "P1DT12H".
            const std::u16string expected = Widen(c.canonical ? c.canonical : c.text);
            EXPECT_EQ(Narrow(value->CachedValueText()), Narrow(expected.c_str()));
            // A canonical text reads back to the same canonical text.
            auto again = Make(c.type, value->CachedValueText().c_str());
            EXPECT_TRUE(again->IsValid());
            // Printing has to settle after one round. "PT90M" prints as "PT1H30M", and reading
            // that must print "PT1H30M" again; a form that changed on each reading could not serve
            // as canonical.
            EXPECT_EQ(Narrow(again->CachedValueText()), Narrow(value->CachedValueText()));
        }
        else
        {
            // Only refused texts are held to a position. A row with -1 demands that none is
            // reported, so a type that starts to report one fails here: the time "12:60:00" is
            // such a row.
            EXPECT_EQ(at, c.errorIndex);
            // The test is for null and not for an empty text, because the empty text is a valid
            // value of several types, such as string and hexBinary. A refused text must leave no
            // value behind.
            EXPECT_TRUE(value->CachedValueText().IsNull());
        }
    }
}

// Numbers at the ends of the ranges: the canonical text is one the type takes, and where the
// fifteen-digit form would round out of the range the longer text (Python's repr digits) reads back
// as the very number.
TEST(QoXSDatatypeLexicalTest, CanonicalTextsOfExtremeNumbersReadBack)
{
    // Fifteen digits of DBL_MAX would be 1.79769313486232E308, which is above DBL_MAX and reads as
    // infinity, so seventeen digits are expected there. The float limit is 3.4028235677973366e38,
    // halfway from FLT_MAX to the next power of two, where rounding to single precision gives
    // infinity. FLT_MAX in fifteen digits is slightly above FLT_MAX but below that limit, so the
    // short form stays. The double just under the limit would round past it and needs the long
    // form.
    const struct
    {
        const char* type;
        // A double for the float rows as well. Values such as 3.4028235677973e38 are not single
        // precision numbers, yet they must come back unchanged, so a float value keeps the double
        // it was given and only its range is that of single precision.
        double number;
        const char* canonical;
        // False where the fifteen digits lose something: DBL_MIN is about 2.2250738585072014E-308
        // and prints without the final 014. The smallest subnormal is exact in spite of its short
        // text, because its neighbours are so far away that the text still rounds to it.
        bool exact; // the text reads back as the number itself
    } cases[] = {
        {"double", DBL_MAX, "1.7976931348623157E308", true},
        {"double", -DBL_MAX, "-1.7976931348623157E308", true},
        {"double", std::nextafter(DBL_MAX, 0.0), "1.7976931348623155E308", true},
        {"double", 1.7976931348623151e308, "1.7976931348623151E308", true}, // the first that rounds out
        {"double", 1.797693134862315e308, "1.79769313486231E308", false},   // the last that stays in
        {"double", DBL_MIN, "2.2250738585072E-308", false},
        {"double", DBL_TRUE_MIN, "4.94065645841247E-324", true},
        {"double", -DBL_TRUE_MIN, "-4.94065645841247E-324", true},
        {"double", -0.0, "0.0E0", true},
        {"double", 1e308, "1.0E308", true},
        {"float", FLT_MAX, "3.40282346638529E38", false},
        {"float", std::nextafter(3.4028235677973366e38, 0.0), "3.4028235677973362E38", true},
        {"float", -std::nextafter(3.4028235677973366e38, 0.0), "-3.4028235677973362E38", true},
        {"float", 3.4028235677973e38, "3.4028235677973E38", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.canonical);
        auto value = Make(c.type, u"");
        // The float rows go through this cast too, so the float type has to be a
        // QoXSDatatype_double or derive from it; otherwise the pointer is null and the next line
        // ends the test.
        auto* number = dynamic_cast<QoXSDatatype_double*>(value.get());
        ASSERT_NE(number, nullptr);
        // Sets the number without going through a text, so the canonical text below comes from the
        // number alone and not from digits that were read.
        number->SetNumber(c.number, false, true);
        const QoSymbol text = number->CachedValueText();
        EXPECT_EQ(Narrow(text), c.canonical);
        auto again = Make(c.type, text.c_str());
        // Must hold before GetNumber is called further down, since a refused text gives no number
        // worth comparing. It is also the main point for the limits: a text rounded out of the
        // range would fail here.
        ASSERT_TRUE(again->IsValid());
        // Holds for the inexact rows as well. The text of DBL_MIN reads back as a slightly
        // smaller, subnormal number, but that number must print the same digits.
        EXPECT_EQ(Narrow(again->CachedValueText()), Narrow(text));
        if (c.exact)
        {
            // Compared with ==, for which -0.0 and 0.0 are equal. That is why the -0.0 row may be
            // marked exact although its text "0.0E0" has no sign.
            EXPECT_EQ(dynamic_cast<QoXSDatatype_double&>(*again).GetNumber(), c.number);
        }
    }
}
// The shortcut the schema reader takes for component names: every name it calls plain ASCII the
// datatype accepts, and it takes no name with a colon, a leading digit, '-' or '.', or non-ASCII.
TEST(QoXSDatatypeLexicalTest, PlainASCIINamesAreNCNames)
{
    // Several texts sit right beside the permitted ranges in ASCII: '@' comes before 'A', '['
    // after 'Z', '`' before 'a', '{' after 'z' and '/' before '0'. A range check that is off by
    // one at these ends would accept one of them.
    const struct
    {
        const char16_t* text;
        bool plain;
    } cases[] = {{u"a", true},          {u"_", true},         {u"Z9", true},        {u"x-y.z_1", true},
                 {u"_.-", true},        {u"", false},         {u"1a", false},       {u"-a", false},
                 {u".a", false},        {u"a:b", false},      {u":a", false},       {u"a b", false},
                 {u"\u00e9t\u00e9", false}, {u"a\u00b7", false},  {u"@a", false},       {u"a[", false},
                 {u"a`", false},        {u"{a", false},       {u"a/", false}};
    for (const auto& c : cases)
    {
        const std::u16string text(c.text);
        SCOPED_TRACE(QoString(c.text).ToUTF8String());
        // The length is passed along with the pointer, so the empty text arrives as length 0 and
        // must give false, as a name needs at least one character.
        EXPECT_EQ(QoXSDatatype_NCName::IsPlainASCII(text.data(), text.size()), c.plain);
    }
    // Every one- and two-unit ASCII text: plain only where the datatype accepts it.
    for (char16_t a = 1; a < 0x80; ++a)
        for (char16_t b = 0; b < 0x80; ++b)
        {
            // A zero b stands for "no second unit", so the two loops cover the 127 one-unit texts
            // and the 127 * 127 two-unit texts in one pass. One unit tests the rule for the first
            // character, two add the rule for those that follow.
            std::u16string text(1, a);
            if (b)
                text += b;
            // Checks one direction only. A text the shortcut turns down is skipped whatever the
            // datatype would say, since turning down a good name costs just the full check, while
            // accepting a bad one would let it through unchecked.
            if (!QoXSDatatype_NCName::IsPlainASCII(text.data(), text.size()))
                continue;
            QoXSDatatype_NCName check;
            // Stops at the first text on which the two disagree. The units are printed as numbers
            // because many of them are control characters that would not show; a second number of
            // 0 means a one-unit text.
            ASSERT_TRUE(check.AssignLexical(QoSymbol(text))) << int(a) << " " << int(b);
        }
}
} // namespace
