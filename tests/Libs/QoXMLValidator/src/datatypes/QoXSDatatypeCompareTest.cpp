// Equality and order of value pairs, within and across types.

#include <gtest/gtest.h>

#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// Builds both values of a pair from type names and texts, then compares them in both directions. A
// row gives the result for one direction only, and the test works out the reverse from it, so a
// pair needs no second row. Both texts must be valid for their types, because validity is asserted
// before anything is compared. Rows share no state, so their order is free.
struct CompareCase
{
    const char* typeA;
    const char* a;
    const char* typeB;
    const char* b;
    // What x->Compare(y) must return: 8 for equal, 2 when the first is less, 4 when it is greater,
    // 1 when neither holds. Code 1 covers unrelated types, but also unordered values of one type,
    // as with QName "n" and "m".
    int result;
};

// A month has 28 to 31 days, so P1M and P30D give 1, while P2M has at least 59 days and so exceeds
// P58D. Binary values compare byte by byte from the left, not as numbers: FF is greater than 0100
// because FF exceeds 01. The decimals ending in .5 and .49 differ beyond the precision of a
// double, so a comparison through floating point would call them equal.
const CompareCase kCompareCases[] = {
    // strings: any two members of the family compare by their texts
    {"token", "b", "string", "a", 4},
    {"string", "", "token", "", 8},
    {"string", "a", "decimal", "1", 1},
    {"NCName", "abc", "Name", "abc", 8},
    {"anyURI", "a", "string", "b", 2},
    // QName: local and namespace names, never an order
    {"QName", "x:n", "NOTATION", "y:n", 8},
    {"QName", "n", "QName", "m", 1},
    {"QName", "n", "string", "n", 1},
    // the decimal family
    {"decimal", "1.50", "decimal", "1.5", 8},
    {"decimal", "-0", "decimal", "0", 8},
    {"decimal", "-1", "decimal", "0.5", 2},
    {"decimal", "-2", "decimal", "-10", 4},
    {"decimal", "12345678901234567890.5", "decimal", "12345678901234567890.49", 4},
    {"nonNegativeInteger", "10", "nonNegativeInteger", "9", 4},
    {"integer", "12", "decimal", "12.0", 8},
    {"positiveInteger", "5", "negativeInteger", "-5", 4},
    // fixed-width integers compare within their branch only
    {"decimal", "5", "int", "5", 1},
    {"decimal", "5", "long", "5", 1},
    {"short", "5", "int", "7", 2},
    {"int", "5", "long", "5", 1},
    {"int", "5", "unsignedInt", "5", 1},
    {"unsignedByte", "200", "unsignedInt", "100", 4},
    {"byte", "-1", "short", "-1", 8},
    {"long", "-9223372036854775808", "long", "9223372036854775807", 2},
    {"unsignedLong", "18446744073709551615", "unsignedLong", "0", 4},
    // binary
    {"base64Binary", "QQ==", "base64Binary", "QUI=", 2},
    {"base64Binary", "QUI=", "base64Binary", "QU I=", 8},
    {"base64Binary", "QQ==", "hexBinary", "41", 1},
    {"hexBinary", "0a", "hexBinary", "0A", 8},
    {"hexBinary", "FF", "hexBinary", "0100", 4},
    // boolean
    {"boolean", "1", "boolean", "true", 8},
    {"boolean", "false", "boolean", "true", 2},
    {"boolean", "true", "boolean", "0", 4},
    {"boolean", "true", "string", "true", 1},
    // double and float; NaN equals only NaN
    {"double", "INF", "double", "1e308", 4},
    {"double", "-INF", "double", "-1e308", 2},
    {"double", "1.5", "float", "1.5", 8},
    {"float", "1.5", "double", "2", 2},
    {"double", "-0", "double", "0", 8},
    {"double", "NaN", "double", "NaN", 8},
    {"double", "NaN", "double", "0", 1},
    {"double", "NaN", "double", "-0", 1},
    {"double", "NaN", "double", "1", 1},
    {"double", "1", "double", "NaN", 1},
    {"double", "1", "decimal", "1", 1},
    // date and time
    {"gYear", "1999", "gYear", "2000", 2},
    {"gYear", "2000", "gYear", "2000Z", 2},
    {"gMonth", "--05", "gMonth", "--05Z", 1},
    {"gMonth", "--05Z", "gMonth", "--05+05:00", 8},
    {"gMonth", "--04", "gMonth", "--05", 2},
    {"gMonthDay", "--02-29", "gMonthDay", "--03-01", 2},
    {"gDay", "---15", "gDay", "---16", 2},
    {"date", "2002-10-10+13:00", "date", "2002-10-09Z", 8},
    {"date", "2000-01-01", "date", "2000-01-02", 2},
    {"date", "2000-01-01", "gYear", "2000", 1},
    {"dateTime", "2000-01-01T12:00:00", "dateTime", "2000-01-01T12:00:00Z", 1},
    {"dateTime", "2000-01-01T00:00:00", "dateTime", "2000-01-02T00:00:00Z", 2},
    {"dateTime", "2000-01-01T14:00:00", "dateTime", "2000-01-01T00:00:00Z", 8},
    {"dateTime", "2000-01-02T00:00:00Z", "dateTime", "2000-01-01T00:00:00", 4},
    {"dateTime", "2002-10-10T12:00:00+05:00", "dateTime", "2002-10-10T07:00:00Z", 8},
    {"dateTime", "1999-12-31T24:00:00", "dateTime", "2000-01-01T00:00:00", 8},
    {"dateTime", "2000-01-01T00:00:00.5Z", "dateTime", "2000-01-01T00:00:00.25Z", 4},
    {"time", "12:00:00", "time", "12:00:01", 2},
    {"time", "23:00:00-02:00", "time", "01:00:00Z", 8},
    {"time", "12:00:00", "time", "12:00:00Z", 1},
    // duration: a partial order
    {"duration", "P1Y", "duration", "P12M", 8},
    {"duration", "P1M", "duration", "P30D", 1},
    {"duration", "P1Y", "duration", "P365D", 1},
    {"duration", "P1D", "duration", "PT24H", 8},
    {"duration", "PT1H", "duration", "PT59M", 4},
    {"duration", "-P1D", "duration", "P1D", 2},
    {"duration", "P2M", "duration", "P58D", 4},
    {"duration", "PT4294967295H", "duration", "PT4294967294H", 4},
    {"duration", "P4294967295Y", "duration", "P4294967295Y1D", 2},
    {"duration", "P1D", "string", "P1D", 1},
};

TEST(QoXSDatatypeCompareTest, PairsCompareAsTheirTypesSay)
{
    for (const CompareCase& c : kCompareCases)
    {
        // Every row runs through the same assertions, so only this trace tells which pair failed.
        SCOPED_TRACE(std::string(c.typeA) + " '" + c.a + "' with " + c.typeB + " '" + c.b + "'");
        auto x = Make(c.typeA, c.a), y = Make(c.typeB, c.b);
        // An invalid text ends the whole test here, leaving the later rows unchecked. A wrong
        // result below is only recorded, and the loop goes on.
        ASSERT_TRUE(x->IsValid());
        ASSERT_TRUE(y->IsValid());
        EXPECT_EQ(x->Compare(y.get()), c.result);
        // The reverse order answers the mirrored result.
        const int mirrored = c.result == 2 ? 4 : c.result == 4 ? 2 : c.result;
        // Codes 2 and 4 swap while 1 and 8 stay. For short 5 and int 7 the row says 2, so int 7
        // against short 5 must give 4. This also runs Compare from the second type's side.
        EXPECT_EQ(y->Compare(x.get()), mirrored);
    }
}
} // namespace
