// Side by side with python3-xmlschema's built-in types of XML Schema 1.0, on the same texts: the
// suite's kind of values plus the boundaries (integer limits and one beyond, leap days, 24:00:00,
// zones of +-14:00 and +-14:01, INF, NaN, 1e400, base64 padding and line breaks, surrogate pairs).
// Validity must agree; a canonical text must decode to the value its text decodes to; the equality
// and order of value pairs must agree with the decoded values. One Python process judges the lot.
// Where the datatypes differ on purpose, the difference is listed below with its reason.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// Compares the datatypes' answers with those of two independent validators on one shared table of
// texts. The first test turns the table into questions about validity, canonical text and the
// relation of value pairs, sends them to a single Python process and matches the answers by index.
// The second writes the texts one to a line into an XML file, runs xmllint against a generated
// schema and reads the refusals back by line number. A differing answer is a failure unless it is
// a known difference, and a listed validity difference that no longer shows up is a failure too.
struct TypeTexts
{
    const char* type;
    std::vector<const char*> texts; // UTF-8
};

// Built on the first call and shared by both tests. The tables of known validity differences refer
// to these texts, so removing one that is listed there makes the check for outdated entries fail.
const std::vector<TypeTexts>& PeerTexts()
{
    static const std::vector<TypeTexts> texts = {
        {"string", {"", "abc", "a\tb", "\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80y", "\xEF\xBF\xBD", "a b"}},
        {"normalizedString", {"a  b", "a\tb", "", "x"}},
        {"token", {"a b", "", "ab", "b a"}},
        {"language",
         {"en", "en-US", "x-1a2b3c4d", "abcdefghi", "en-", "-en", "en_us", "i-klingon", "de-12345678"}},
        {"NMTOKEN", {"123", ".a", "a:b", "a b", "", "\xEF\xA4\x81", "-x"}},
        {"NMTOKENS", {"a b", "a", "a b!", "x\ty"}},
        {"Name", {":a", "_a", "a:b:c", "a.b-c", "1a", "-a", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80"}},
        {"NCName", {"a", "a:b", ":a", "_1", "1_", "a.b"}},
        {"ID", {"x1", "1x", "a-b"}},
        {"IDREF", {"x1", "x:1"}},
        {"IDREFS", {"a b", "a 1"}},
        {"ENTITY", {"e", "e:1"}},
        {"ENTITIES", {"e f", "e 1"}},
        {"anyURI", {"http://example.org/a", "", "a#b", "urn:x", "../a?b#c"}},
        {"QName", {"xml:lang", "b", "1a:b", "a:1b", ":b", "a:b:c"}},
        {"decimal",
         {"0", "-0", "+0.000", "1.50", "1.5", "-12.25", "007.500", ".5", "5.", "-.5", "1.2.3", "1e3", "",
          "123456789012345678901234567890.123456789012345678901234567890", "-0.00001", "+", "."}},
        {"integer",
         {"0", "-0", "+7", "007", "-12", "1.0", "99999999999999999999999999999", "-99999999999999999999"}},
        {"nonNegativeInteger", {"0", "-0", "1", "-1", "+5", "18446744073709551616"}},
        {"positiveInteger", {"1", "0", "-1", "+05"}},
        {"negativeInteger", {"-1", "0", "-0", "1", "-05"}},
        {"nonPositiveInteger", {"0", "-0", "+0", "1", "-7"}},
        {"long",
         {"9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "0",
          "+1", "12.5"}},
        {"int", {"2147483647", "2147483648", "-2147483648", "-2147483649", "0", "-0", "+12", "12.5", "12a"}},
        {"short", {"32767", "32768", "-32768", "-32769", "0"}},
        {"byte", {"127", "128", "-128", "-129", "0"}},
        {"unsignedLong", {"18446744073709551615", "18446744073709551616", "0", "-1", "+1"}},
        {"unsignedInt", {"4294967295", "4294967296", "0", "-1", "+7"}},
        {"unsignedShort", {"65535", "65536", "0", "-1"}},
        {"unsignedByte", {"255", "256", "0", "-1"}},
        {"double", {"0",      "-0",   "1",     "-1.5",  ".5",
                    "5.",     "1e10", "1E-5",  "+3",    "INF",
                    "-INF",   "NaN",  "1e400", "1e308", "1.7976931348623157e308",
                    "1e-300", "inf",  "+INF",  "1d5",   "0x10",
                    "1.5E",   "100"}},
        {"float", {"1.5", "3.4028234663852886e38", "3.5e38", "1e39", "1.0E-50", "INF", "NaN", "-0", "0.1"}},
        {"boolean", {"true", "false", "1", "0", "TRUE", "yes", "01"}},
        {"base64Binary",
         {"", "QUJD", "QQ==", "QUI=", "QU JD", "QUJD\nQUJD", "QQ= =", "Q", "QQ",
          "QQ=", "Q===", "QUJD=", "QR==", "QUJ=", "QQ==QQ==", "QUJD!"}},
        {"hexBinary", {"", "0fA9", "0FA9", "ABC", "GG", "00", "FF"}},
        {"duration", {"P1Y2M3DT10H30M", "PT36H", "P1DT12H", "P13M",  "P1Y1M", "PT90M", "PT61.5S",  "P0D",
                      "-P0D",           "PT0S",  "P1Y",     "P12M",  "P1M",   "P30D",  "P1D",      "PT24H",
                      "PT1H",           "PT59M", "-P1D",    "P",     "PT",    "P1",    "PT1.5E1S", "P-1D",
                      "P1.5D",          "PT.5S", "PT1.5S",  "P365D", "P2M",   "P58D"}},
        {"dateTime", {"2001-12-17T09:30:47-05:00", "2001-12-17T14:30:47Z",      "1999-12-31T24:00:00",
                      "2000-01-01T00:00:00",       "2000-02-29T12:00:00",       "1900-02-29T12:00:00",
                      "2000-02-30T12:00:00",       "0000-01-01T00:00:00",       "-0001-01-01T00:00:00",
                      "2001-12-17T09:30:47.",      "2001-12-17T9:30:47",        "2001-12-17T09:30:60.5Z",
                      "2002-10-10T12:00:00+14:00", "2002-10-10T12:00:00-14:00", "2002-10-10T12:00:00+14:01",
                      "2002-10-10T12:00:00-14:01", "2002-10-10T12:00:00.5",     "2002-10-10T12:00:47.1234567",
                      "2000-01-01T12:00:00Z",      "2000-01-01T12:00:00",       "2000-01-02T00:00:00Z",
                      "2000-01-01T14:00:00",       "0001-01-01T00:00:00+01:00", "-0001-12-31T23:00:00Z"}},
        {"time",
         {"24:00:00", "00:00:00", "24:00:00.5", "00:00:00+14:00", "12:00:00-14:01", "13:20:05.25-05:00",
          "23:00:00-02:00", "01:00:00Z", "12:60:00", "12:00:00", "12:00:01"}},
        {"date",
         {"2002-10-10+13:00", "2002-10-09Z", "2002-10-10-12:00", "2002-10-10+00:00", "2000-02-29",
          "1900-02-29", "2001-02-29", "0000-01-01", "2002-10-10+14:00", "2002-10-10+14:01", "-0001-12-31",
          "2002-10-10"}},
        {"gYear",
         {"2001", "0000", "-0000", "02001", "12345", "2001+14:00", "-0044", "1999", "2000", "2000Z"}},
        {"gYearMonth", {"2001-12", "2001-13", "0000-01", "2001-01Z", "2001-1"}},
        {"gMonth", {"--05", "--05--", "--13", "--5", "--05Z", "--05+05:00", "--12"}},
        {"gMonthDay", {"--02-29", "--02-30", "--04-31", "--12-17", "--03-01"}},
        {"gDay", {"---31", "---32", "--31", "---01Z", "---15", "---16"}},
    };
    return texts;
}

// White space is handled before either side sees the text, so the comparison is about the lexical
// forms. The result is also what the tables of differences are keyed by, not the raw text.
std::u16string Normalised(const char* type, const char* text)
{
    return QoXSSuite::ApplyWhiteSpace(Widen(text), QoXSSuite::BuiltinWhiteSpace(type));
}

// Texts whose validity differs from xmlschema's on purpose.
const std::map<std::pair<std::string, std::string>, const char*> kValidityDifferences = {
    {{"double", "1e400"}, "overflow: only the word INF is infinite"},
    {{"float", "1e39"}, "beyond the single-precision range"},
    {{"float", "3.5e38"}, "beyond the single-precision range"},
    {{"dateTime", "2001-12-17T09:30:60.5Z"}, "leap seconds are accepted"},
    {{"gMonth", "--05--"}, "the older gMonth form is accepted"},
};

// Validity goes to Python as a V line with one text; the other two kinds both go as E lines with
// two texts and differ in where the second comes from and in which differences are excused.
enum class QuestionKind
{
    Validity,
    Canonical,
    Pair,
};

struct Question
{
    QuestionKind kind;
    std::string type;
    // For a validity question b is empty; for a canonical one it is the canonical text of a.
    std::u16string a, b;
    // Read according to the kind: 1 or 0 for validity, otherwise a relation, where 8 is equal, 2
    // less, 4 greater and 1 incomparable. The Python program prints the same numbers.
    int ours;
};

// Duration is left out because it has no time zone, and the rules that use this are about zones.
bool IsCalendarType(const std::string& t)
{
    return t == "dateTime" || t == "time" || t == "date" || t == "gYear" || t == "gYearMonth" ||
           t == "gMonth" || t == "gMonthDay" || t == "gDay";
}

// The zone suffix of a date or time text: 0 none, 1 "Z" or a zero offset, 2 another offset.
int ZoneKind(const std::u16string& text)
{
    // The checks look at the end of the text only, so the same code serves dates, times and the
    // g-types.
    if (!text.empty() && text.back() == u'Z')
        return 1;
    // An offset takes the last six characters, a sign and hh:mm. In \"23:00:00-02:00\" the sign
    // and colon are in place and the offset is not 00:00, giving 2. In \"12:00:00\" the sixth
    // character from the end is a colon, not a sign, giving 0.
    if (text.size() >= 6 && text[text.size() - 3] == u':' &&
        (text[text.size() - 6] == u'+' || text[text.size() - 6] == u'-'))
        return text.compare(text.size() - 5, 5, u"00:00") == 0 ? 1 : 2;
    return 0;
}

// Counts from the first nonzero digit and stops at the exponent; sign and point are passed over,
// and zeros after the start count. \"1.7976931348623157e308\" gives 17, \"100\" gives 3 and
// \"0.1\" gives 1.
size_t SignificantDigits(const std::u16string& text)
{
    size_t n = 0;
    bool started = false;
    for (char16_t c : text)
    {
        if (c == u'e' || c == u'E')
            break;
        if (c >= u'1' && c <= u'9')
            started = true;
        if (started && c >= u'0' && c <= u'9')
            ++n;
    }
    return n;
}

// Counts the digits right after the last point and stops at a zone or the end:
// \"13:20:05.25-05:00\" gives 2. Without a point the loop starts at the end of the text and the
// result is 0.
size_t FractionSecondDigits(const std::u16string& text)
{
    const size_t point = text.rfind(u'.');
    size_t n = 0;
    for (size_t i = point == std::u16string::npos ? text.size() : point + 1;
         i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        ++n;
    return n;
}

// Needed because UTF-16 order and code point order part ways here: U+1F600 begins with the unit
// D83D and so sorts before U+FFFD by units, but after it by code point, which is how Python orders
// strings.
bool HasSurrogate(const std::u16string& text)
{
    for (char16_t c : text)
        if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    return false;
}

// Why an answer may differ from xmlschema's; null when it must not.
const char* DeliberateDifference(const Question& q, const std::string& theirs)
{
    // Called only after the answers were found to differ. The first rule that fits supplies the
    // reason, so the order of the rules affects the printed counts but not whether a difference is
    // excused.
    const std::string& t = q.type;
    // Validity is settled by the table alone. The broader rules below must not be reached, or a
    // wrong verdict on a zoned date, for instance, could pass as deliberate.
    if (q.kind == QuestionKind::Validity)
    {
        auto it = kValidityDifferences.find({t, Narrow(q.a.c_str())});
        return it != kValidityDifferences.end() ? it->second : nullptr;
    }
    // Such a text fails to decode in Python, so the program answers x for a comparison that holds
    // it, such as one with the leap second.
    for (const std::u16string* text : {&q.a, &q.b})
        if (kValidityDifferences.count({t, Narrow(text->c_str())}))
            return "a text only these datatypes accept";
    // In Python NaN is equal to nothing and neither less nor greater, so relation() falls through
    // to 1.
    if ((t == "double" || t == "float") && (q.a == u"NaN" || q.b == u"NaN"))
        return "NaN equals NaN, so that enumerations and bounds can name it";
    // An answer of 1 means relation() found neither equality nor an order between the decoded
    // values. A wrong equality is not excused by this.
    if ((t == "base64Binary" || t == "hexBinary") && theirs == "1")
        return "octet strings are ordered byte by byte";
    // Python can put the decoded names in order where ours says incomparable; the rule applies
    // only when ours is 1.
    if ((t == "QName" || t == "NOTATION") && q.ours == 1)
        return "qualified names are equal or incomparable, never ordered";
    // Limited to answers of less or greater, so a mistaken equality of such texts still fails.
    if (t != "QName" && (HasSurrogate(q.a) || HasSurrogate(q.b)) && (q.ours == 2 || q.ours == 4))
        return "texts are ordered by UTF-16 units";
    // A double may need 17 digits to be told from its neighbours, so a canonical text cut to
    // fifteen can read back as a slightly different number.
    if (q.kind == QuestionKind::Canonical && (t == "double" || t == "float") && SignificantDigits(q.a) > 15)
        return "the canonical double keeps fifteen significant digits";
    // \"2002-10-10T12:00:47.1234567\" has seven fraction digits, so its rounded canonical text
    // names another instant and does not decode as equal.
    if (q.kind == QuestionKind::Canonical && (t == "dateTime" || t == "time") &&
        FractionSecondDigits(q.a) > 4)
        return "canonical seconds are rounded";
    // The unzoned value may lie up to 14 hours to either side. \"2000-01-01T12:00:00\" and the
    // same text with Z are therefore incomparable here, while a reading as UTC makes them equal.
    if (IsCalendarType(t) && (ZoneKind(q.a) == 0) != (ZoneKind(q.b) == 0))
        return "a value without zone meets a zoned one through the 14-hour rule (xmlschema reads it as UTC)";
    // For a time, \"23:00:00-02:00\" is 25:00 in UTC and wraps to 01:00:00Z, while a reading that
    // carries the day would put it a day later.
    if (IsCalendarType(t) && (ZoneKind(q.a) == 2 || ZoneKind(q.b) == 2))
        return "zone offsets: time wraps at midnight, date keeps only its UTC day, g-types keep the offset "
               "apart";
    return nullptr;
}

// Prints one answer for each input line, which the pairing by index relies on. The names lines and
// units are not defined here and have to be supplied by whatever runs the program. A decoding
// error of any kind counts as invalid, and an E line with an undecodable text gives x, which
// matches none of our numbers. Equality is asked before order, and a TypeError from types without
// an order ends as 1, incomparable.
const char kPeerProgram[] = R"PY(
import xmlschema, math
schema = xmlschema.XMLSchema10.meta_schema
schema.build()
types = schema.types
def decode(t, text):
    try:
        return True, types[t].decode(text)
    except Exception:
        return False, None
def relation(a, b):
    try:
        if a == b: return 8
        if a < b: return 2
        if a > b: return 4
    except TypeError:
        pass
    return 1
for line in lines:
    parts = line.split('\t')
    if parts[0] == 'V':
        ok, _ = decode(parts[1], units(parts[2]))
        print('1' if ok else '0')
    else:
        oka, a = decode(parts[1], units(parts[2]))
        okb, b = decode(parts[1], units(parts[3]))
        print(relation(a, b) if oka and okb else 'x')
)PY";

TEST(QoXSDatatypePeerTest, ValidityCanonicalTextsAndOrderAgreeWithXmlschema)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no /usr/bin/python3";
    std::vector<Question> questions;
    std::vector<std::string> input;
    for (const TypeTexts& t : PeerTexts())
    {
        // Collects the texts our side accepts, since only values can be compared in pairs below.
        std::vector<std::u16string> valid;
        for (const char* raw : t.texts)
        {
            const std::u16string text = Normalised(t.type, raw);
            auto value = Make(t.type, text);
            // Texts travel as hexadecimal units so that a tab or newline inside one cannot split
            // the tab-separated line. Whatever is added to input needs its partner in questions,
            // in the same order.
            input.push_back(std::string("V\t") + t.type + "\t" + PythonPeer::HexUnits(text));
            questions.push_back({QuestionKind::Validity, t.type, text, u"", value->IsValid() ? 1 : 0});
            // An invalid value has no canonical text to ask about.
            if (!value->IsValid())
                continue;
            valid.push_back(text);
            // The canonical text holds the same value.
            const std::u16string canonical = value->CachedValueText().c_str();
            input.push_back(std::string("E\t") + t.type + "\t" + PythonPeer::HexUnits(text) + "\t" +
                            PythonPeer::HexUnits(canonical));
            // The expected relation is fixed at 8, equal: the peer must find the original and the
            // canonical text to be the same value.
            questions.push_back({QuestionKind::Canonical, t.type, text, canonical, 8});
        }
        // Covers both orders of a pair and a value with itself. For unsignedByte, 255 and 0 are
        // valid out of four texts, which makes 4 validity, 2 canonical and 4 pair questions, 10 in
        // all.
        for (const std::u16string& a : valid)
            for (const std::u16string& b : valid)
            {
                input.push_back(std::string("E\t") + t.type + "\t" + PythonPeer::HexUnits(a) + "\t" +
                                PythonPeer::HexUnits(b));
                questions.push_back(
                    {QuestionKind::Pair, t.type, a, b, Make(t.type, a)->Compare(Make(t.type, b).get())});
            }
    }
    // One call for the whole list, so the interpreter and the schema are started once.
    const std::vector<std::string> answers = PythonPeer::Run(kPeerProgram, input);
    // Fatal, because with a line too many or too few the answers below would be set against the
    // wrong questions.
    ASSERT_EQ(answers.size(), questions.size());
    int agreed = 0;
    std::map<std::string, int> deliberate;
    std::set<std::pair<std::string, std::string>> validityDifferencesSeen;
    for (size_t k = 0; k < questions.size(); ++k)
    {
        const Question& q = questions[k];
        // Compared as text, so the program's x cannot be mistaken for a number.
        if (answers[k] == std::to_string(q.ours))
        {
            ++agreed;
            continue;
        }
        if (const char* reason = DeliberateDifference(q, answers[k]))
        {
            ++deliberate[reason];
            // Only validity differences are noted, for the check at the end; a listed text on
            // which both sides now agree never gets here and is reported as outdated.
            if (q.kind == QuestionKind::Validity)
                validityDifferencesSeen.insert({q.type, Narrow(q.a.c_str())});
            continue;
        }
        ADD_FAILURE() << q.type << " '" << Narrow(q.a.c_str()) << "'"
                      << (q.kind == QuestionKind::Validity ? "" : " with '" + Narrow(q.b.c_str()) + "'")
                      << ": ours " << q.ours << ", xmlschema " << answers[k];
    }
    std::cout << "[ xmlschema] " << agreed << " of " << questions.size()
              << " answers agree; deliberate differences:\n";
    for (const auto& [reason, count] : deliberate)
        std::cout << "[ xmlschema]   " << count << " x " << reason << "\n";
    // Every listed validity difference still applies.
    for (const auto& [key, reason] : kValidityDifferences)
        EXPECT_TRUE(validityDifferencesSeen.count(key))
            << key.first << " '" << key.second << "' no longer differs";
}
} // namespace

namespace
{
// Texts whose validity differs from libxml2's on purpose.
const std::map<std::pair<std::string, std::string>, const char*> kLibxml2ValidityDifferences = {
    {{"NMTOKEN", "\\uF901"}, "name characters include U+F901 to U+FFFD here"},
    {{"ENTITY", "e"}, "libxml2 also wants a declared unparsed entity; the datatype tests the form"},
    {{"ENTITIES", "e f"}, "libxml2 also wants declared unparsed entities"},
    {{"decimal", "123456789012345678901234567890.123456789012345678901234567890"},
     "libxml2 caps decimal digits"},
    {{"integer", "99999999999999999999999999999"}, "libxml2 caps decimal digits"},
    {{"unsignedLong", "+1"}, "libxml2 refuses the '+' sign of unsigned types"},
    {{"unsignedInt", "+7"}, "libxml2 refuses the '+' sign of unsigned types"},
    {{"double", "1e400"}, "overflow: only the word INF is infinite"},
    {{"double", "1.5E"}, "libxml2 takes an exponent without digits (xmlschema refuses it too)"},
    {{"float", "3.5e38"}, "beyond the single-precision range"},
    {{"float", "1e39"}, "beyond the single-precision range"},
    {{"base64Binary", "QUJD!"}, "libxml2 takes the stray '!' (xmlschema refuses it too)"},
    {{"duration", "PT.5S"}, "libxml2 takes seconds without a leading digit (xmlschema refuses them too)"},
    {{"dateTime", "2001-12-17T09:30:60.5Z"}, "leap seconds are accepted"},
    {{"gMonth", "--05--"}, "the older gMonth form is accepted"},
};

// Works on UTF-8 bytes. Those of a multi-byte character are 0x80 or above, so they cannot be taken
// for an ampersand or a less-than sign and are copied as they are.
std::string XmlEscaped(const std::u16string& text)
{
    std::string out;
    for (char c : QoString(text.c_str()).ToUTF8String())
        out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    return out;
}

// Whether an XML document can carry the text as element content unchanged.
bool XmlRepresentable(const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        // A proper surrogate pair is accepted and its second half skipped; half a pair is refused
        // below. Carriage return is refused although XML allows it, because a parser turns a
        // literal one into a newline and the text would not arrive unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if ((c < 0x20 && c != u'\t' && c != u'\n') || c == u'\r' || (c >= 0xD800 && c <= 0xDFFF) ||
                 c >= 0xFFFE)
            return false;
    }
    return true;
}

TEST(QoXSDatatypePeerTest, ValidityAgreesWithXmllintSchema)
{
    if (access("/usr/bin/xmllint", X_OK) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "no xmllint";
    TempFolder folder;
    // The unbounded choice takes the elements in any number and order, so a refusal can come from
    // a value and not from its place in the document.
    std::string schema =
        "<?xml version='1.0'?>\n<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
        " <xs:element name='values'><xs:complexType><xs:choice minOccurs='0' maxOccurs='unbounded'>\n";
    std::string instance = "<?xml version='1.0' encoding='UTF-8'?>\n<values>\n";
    int line = 3;
    struct Row
    {
        std::string type;
        std::u16string text;
        bool ours;
    };
    std::map<int, Row> rows;
    for (const TypeTexts& t : PeerTexts())
    {
        schema += "  <xs:element name='" + std::string(t.type) + "' type='xs:" + t.type + "'/>\n";
        for (const char* raw : t.texts)
        {
            const std::u16string text = Normalised(t.type, raw);
            // A newline inside a value would push the later values down and break the match
            // between line numbers and rows. Skipped texts take no line.
            if (!XmlRepresentable(text) || text.find(u'\n') != std::u16string::npos)
                continue;
            instance += "<" + std::string(t.type) + ">" + XmlEscaped(text) + "</" + t.type + ">\n";
            // Must go together with the line written just above: the number is the key under which
            // xmllint's message is looked up.
            rows[line++] = {t.type, text, Make(t.type, text)->IsValid()};
        }
    }
    schema += " </xs:choice></xs:complexType></xs:element>\n</xs:schema>\n";
    instance += "</values>\n";
    // Both streams are temporaries that close at the end of their statements, so the files are
    // complete before xmllint opens them.
    std::ofstream(folder / "values.xsd") << schema;
    std::ofstream(folder / "values.xml") << instance;
    // The messages come on standard error, while popen reads standard output, so the two are
    // joined.
    const std::string command = "/usr/bin/xmllint --noout --schema " + (folder / "values.xsd") + " " +
                                (folder / "values.xml") + " 2>&1";
    // A set, because one bad value can draw several messages for the same line.
    std::set<int> refused;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    // The colon is part of the prefix, so the number starts right after it: with \"values.xml:17:
    // element\" atoi reads 17 and stops at the next colon.
    const std::string prefix = folder / "values.xml:";
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        const std::string text = buffer;
        // Both conditions are needed: the file alone would also match other kinds of message, and
        // a message about the schema file carries no line of the instance.
        if (text.rfind(prefix, 0) == 0 && text.find("Schemas validity error") != std::string::npos)
            refused.insert(std::atoi(text.c_str() + prefix.size()));
    }
    // The exit status is not used; verdicts come from the messages alone. If xmllint stopped
    // without reporting on the values, the texts that are invalid here would show up as
    // disagreements.
    pclose(pipe);
    int agreed = 0;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& [lineNumber, row] : rows)
    {
        // No message for the line means that xmllint accepted the value.
        const bool theirs = refused.count(lineNumber) == 0;
        // The narrowed form is also the key of the table of differences, which is why U+F901 is
        // listed there as a backslash escape.
        const std::string text = Narrow(row.text.c_str());
        if (theirs == row.ours)
        {
            ++agreed;
            continue;
        }
        auto it = kLibxml2ValidityDifferences.find({row.type, text});
        if (it != kLibxml2ValidityDifferences.end())
        {
            // Holds table keys, not rows, so the summary counts distinct listed differences.
            seen.insert(it->first);
            continue;
        }
        ADD_FAILURE() << row.type << " '" << text << "': ours " << row.ours << ", xmllint " << theirs;
    }
    std::cout << "[ xmllint  ] " << agreed << " of " << rows.size() << " texts agree, " << seen.size()
              << " listed differences\n";
    // Keeps the table exact: an entry on which both sides have come to agree, or whose text left
    // the shared table, fails here and must be removed.
    for (const auto& [key, reason] : kLibxml2ValidityDifferences)
        EXPECT_TRUE(seen.count(key)) << key.first << " '" << key.second << "' no longer differs";
}
} // namespace
