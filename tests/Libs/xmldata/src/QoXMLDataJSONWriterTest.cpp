/*
 * Checks the JSON text written from a QoXMLData tree. Most tests parse a JSON literal into a tree
 * with QoXMLScannerDriver, let a QoXMLDataJSONWriter generate text from it piece by piece, and
 * compare the pieces joined together with a literal, with another run or with what Python's json
 * reads. Generate is called until it returns 0, and Reset starts the same tree again. The last two
 * tests need no tree: they call the static helpers that turn XML text into JSON text and recognise
 * numbers.
 */
#include "Libs/xmldata/src/QoXMLDataJSONWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/JSONTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatajsonwritertest
{
namespace
{
using JSONTest::Narrow;
using JSONTest::NewDocument;

// The whole text of the tree, generated in pieces of the given capacity.
std::u16string WriteAll(QoXMLData* root, uint64_t capacity, bool convert = false)
{
    auto writer = QoXMLDataJSONWriter::Create(root);
    writer->SetConvert(convert);
    std::u16string text;
    std::vector<char16_t> piece(capacity);
    // The bound turns a writer that never returns 0 into a failed IsFinished check below instead
    // of a test that hangs. With capacity 1 a call adds one unit at most, so the bound also limits
    // the length of text this helper can collect.
    for (int guard = 0; guard < 1000000; ++guard)
    {
        const uint64_t n = writer->Generate(piece.data(), capacity);
        if (n == 0)
            break;
        text.append(piece.data(), n);
    }
    EXPECT_TRUE(writer->IsFinished());
    return text;
}

// The convert flag goes both to the parser and to the writer, because a tree parsed with it holds
// converted text that the writer has to turn back. The parse is checked with EXPECT because ASSERT
// cannot be used in a function that returns a value; after a failed parse the tree is still
// written.
std::u16string RoundTrip(const std::u16string& json, uint64_t capacity = 65536, bool convert = false)
{
    auto document = NewDocument();
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(driver.ParseJSON(JSONTest::BufferOver(json), document.get(), convert)) << Narrow(json);
    return WriteAll(document.get(), capacity, convert);
}

TEST(QoXMLDataJSONWriter, LaysOutObjectsArraysAndScalars)
{
    auto empty = NewDocument();
    // A document without children still gets braces and an indented empty line. Lines end in a
    // bare \r, not \n, and the indent is one tab for each level.
    EXPECT_EQ(Narrow(WriteAll(empty.get(), 65536)), "{\r\t\r}");

    EXPECT_EQ(Narrow(RoundTrip(u"{\"a\":1,\"b\":\"x\",\"c\":[1,2],\"d\":{\"e\":true}}")), "{\r"
                                                                                          "\t\"a\": 1,\r"
                                                                                          "\t\"b\": \"x\",\r"
                                                                                          "\t\"c\": [\r"
                                                                                          "\t\t1, 2\r"
                                                                                          "\t],\r"
                                                                                          "\t\"d\": {\r"
                                                                                          "\t\t\"e\": true\r"
                                                                                          "\t}\r"
                                                                                          "}");
    EXPECT_EQ(Narrow(RoundTrip(u"[1,2]")), "[\r\t1, 2\r]");
    // The string "12" must come back quoted although it looks like a number, so the tree has to
    // keep the difference between a string and a number.
    EXPECT_EQ(Narrow(RoundTrip(u"{\"s\":\"12\",\"n\":null}")), "{\r\t\"s\": \"12\",\r\t\"n\": null\r}");
}

TEST(QoXMLDataJSONWriter, NullRootGivesNoText)
{
    // With no root the first Generate returns 0 and IsFinished is true straight away; WriteAll
    // checks the latter.
    EXPECT_TRUE(WriteAll(nullptr, 16).empty());
}

// JSON texts whose values survive the way through the tree: Python's json reads the written text
// as the same value as the original.
const char16_t* const roundTrips[] = {
    u"{\"a\":1,\"b\":\"x\",\"c\":[1,2],\"d\":{\"e\":true}}",
    u"[1,2,3]",
    u"[1,[2,3]]",
    u"[[1,2],[3,4]]",
    u"{\"a\":[[1,2],[3,4]]}",
    u"{\"a\":[[1,2],[3,4],[5,6]],\"b\":0}",
    u"[{\"a\":1,\"b\":[true,false]},{\"a\":2,\"b\":[null,null]}]",
    u"{\"o\":{\"p\":{\"q\":{\"r\":\"deep\"}}},\"list\":[{\"x\":1},{\"x\":2},{\"x\":3}]}",
    u"{\"s\":[\"12\",\"null\",\"true\",\"-1.5e3\",\" 7\",\"12a\",\"0x10\",\"Null\",\"\"]}",
    u"{\"esc\":\"q\\\"b\\\\s\\/n\\nt\\tu\\u0041\\ud83d\\ude00\"}",
    u"{\"k\\\"ey\":1,\"\\u00e9\":2}",
    u"{\"text\":\"\u00e9\u00e8 \u4e2d\u6587 \U0001F600\"}",
    u"{\"n\":[0,-0,1.5,-2.25e-3,1E+10,123456789012345678901234567890]}",
    u"{\"lit\":[true,false,null]}",
    u"{\"mixed\":[1,\"two\",{\"three\":3},[4,5]]}",
    u"  {  \"ws\"  :  [ 1 , 2 ]  }  ",
};

TEST(QoXMLDataJSONWriter, PythonReadsTheWrittenTextAsTheOriginalValue)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not available";
    std::vector<std::string> lines;
    for (const char16_t* json : roundTrips)
    {
        lines.push_back(PythonPeer::HexUnits(json));
        lines.push_back(PythonPeer::HexUnits(RoundTrip(json)));
    }
    // One line is printed for each pair, also when a text is not valid JSON: json.loads then
    // raises a ValueError, which is caught and reported as that pair's verdict. Without the catch,
    // the first bad text would end the script and hide the results after it.
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import json
for i in range(0, len(lines), 2):
    try:
        print('same' if json.loads(units(lines[i])) == json.loads(units(lines[i + 1])) else 'differ')
    except ValueError as e:
        print('invalid: %s' % e)
)PY",
                                                              lines);
    // The loop below uses the verdict's index for roundTrips, so a different count must stop the
    // test here.
    ASSERT_EQ(verdicts.size(), std::size(roundTrips));
    for (size_t i = 0; i < verdicts.size(); ++i)
        EXPECT_EQ(verdicts[i], "same")
            << Narrow(roundTrips[i]) << "\nwritten: " << Narrow(RoundTrip(roundTrips[i]));
}

TEST(QoXMLDataJSONWriter, TextDoesNotDependOnTheOutputCapacity)
{
    for (const char16_t* json : roundTrips)
    {
        const std::u16string whole = RoundTrip(json);
        // Small capacities make a piece end inside names, numbers and escapes. With capacity 1 the
        // two units of \" come from two calls, so the writer has to carry its place within a token
        // from call to call.
        for (uint64_t capacity : {1, 2, 3, 5, 7, 64})
            EXPECT_EQ(Narrow(RoundTrip(json, capacity)), Narrow(whole)) << Narrow(json) << " " << capacity;
    }
}

TEST(QoXMLDataJSONWriter, ResetStartsTheTextAgain)
{
    auto document = NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseJSON(JSONTest::BufferOver(u"{\"a\":[1,2],\"b\":\"x\"}"), document.get(), false));
    const std::u16string whole = WriteAll(document.get(), 65536);

    auto writer = QoXMLDataJSONWriter::Create(document.get());
    char16_t piece[5];
    // The first five units are {, \r, \t, the quote and a, so the reset comes in the middle of the
    // name "a".
    ASSERT_EQ(writer->Generate(piece, 5), 5u);
    // Passing null keeps the root given to Create: the text that follows must equal the whole text
    // of the same document.
    writer->Reset(nullptr);
    std::u16string again;
    for (uint64_t n; (n = writer->Generate(piece, 5)) != 0;)
        again.append(piece, n);
    EXPECT_EQ(Narrow(again), Narrow(whole));
}

TEST(QoXMLDataJSONWriter, PositionsOnlyStoresWhereEachNodeIsWritten)
{
    auto document = NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseJSON(JSONTest::BufferOver(u"{\"a\":1,\"bb\":\"x\",\"c\":{\"d\":null}}"),
                                 document.get(), false));
    const std::u16string text = WriteAll(document.get(), 65536);

    auto writer = QoXMLDataJSONWriter::Create(document.get());
    writer->SetPositionsOnly(true, 7);
    char16_t unused[4];
    // In this mode the first call walks the whole tree and returns 0, so a return of 0 does not
    // mean an empty tree here. What the walk leaves behind are the source ranges on the nodes.
    EXPECT_EQ(writer->Generate(unused, 4), 0u);
    EXPECT_TRUE(writer->IsFinished());

    struct Expect
    {
        const char16_t* name;
        const char* from;  // the text at the node's start
        const char* until; // the text before the node's end
    };
    // The text begins {\r\t"a": 1, so node a starts at offset 3, its opening quote, and ends at 9,
    // just after the 1. The end of c is 42, right after null and before the line with its closing
    // brace.
    const Expect expected[] = {
        {u"a", "\"a\": 1", "1"}, {u"bb", "\"bb\": \"x\"", "\"x\""}, {u"c", "\"c\": {", "null"}};
    for (const Expect& e : expected)
    {
        const QoXMLData* node = document->FindChildOfKindAndName(QoXMLDataKind::Element, e.name);
        ASSERT_NE(node, nullptr);
        const std::string narrow = Narrow(text);
        ASSERT_GE(node->GetSourceStart(), 0);
        // The text is ASCII, so one offset serves for the UTF-16 text and for its narrow copy. A
        // name outside ASCII in the input could break that.
        ASSERT_LE(node->GetSourceEnd(), static_cast<int32_t>(narrow.size()));
        EXPECT_EQ(narrow.substr(node->GetSourceStart(), std::string(e.from).size()), e.from)
            << Narrow(e.name);
        const std::string until(e.until);
        // The end offset is exclusive: the expected text is read from the units just before it.
        EXPECT_EQ(narrow.substr(node->GetSourceEnd() - until.size(), until.size()), until) << Narrow(e.name);
    }
}

TEST(QoXMLDataJSONWriter, ConvertedTreesAreWrittenWithJSONEscapes)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not available";
    // The value mixes characters that JSON escapes (quote, backslash, newline) with those that XML
    // escapes (<, & and >), so a mistake in either direction changes the value Python reads.
    const std::u16string json = u"{\"a\":\"x\\\"y\\\\z\\n<&>\",\"b\":[\"p\",\"q\"],\"c\":1}";
    const std::vector<std::string> verdict =
        PythonPeer::Run(R"PY(
import json
print(json.loads(units(lines[0])) == json.loads(units(lines[1])))
)PY",
                        {PythonPeer::HexUnits(json), PythonPeer::HexUnits(RoundTrip(json, 65536, true))});
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_EQ(verdict[0], "True") << Narrow(RoundTrip(json, 65536, true));
}

TEST(QoXMLDataJSONWriter, ConvertsXMLTextToJSONText)
{
    const struct
    {
        const char16_t* xml;
        const char16_t* json;
    } cases[] = {
        {u"a&amp;b", u"a&b"},
        {u"&lt;&gt;&apos;&quot;", u"<>'\\\""},
        {u"&#10;&#x41;&#x263A;", u"\\nA\u263A"},
        {u"&#0;&foo;&#xZ;&", u"&#0;&foo;&#xZ;&"},
        {u"\t\b\f\r\"\\/", u"\\t\\b\\f\\r\\\"\\\\/"},
        {u"\u0001\u001f\u00e9", u"\\u0001\\u001F\u00e9"},
    };
    for (const auto& c : cases)
    {
        QoString out;
        QoXMLDataJSONWriter::XMLTextToJSON(c.xml, out);
        EXPECT_EQ(Narrow(out.c_str()), Narrow(c.json)) << Narrow(c.xml);
    }
}

TEST(QoXMLDataJSONWriter, RecognisesJSONNumbers)
{
    // The flag admits white space before the number but none after it: " 7" passes with the flag
    // alone, "7 " in neither mode. The rest follows the JSON grammar, which rules out 01, 1., .5
    // and +1.
    const struct
    {
        const char16_t* text;
        bool plain;
        bool withLeadingSpace;
    } cases[] = {
        {u"0", true, true},    {u"-0", true, true},   {u"12", true, true},       {u"1.5e-3", true, true},
        {u"1E+2", true, true}, {u" 7", false, true},  {u"\t\r\n7", false, true}, {u"7 ", false, false},
        {u"01", false, false}, {u"1.", false, false}, {u".5", false, false},     {u"+1", false, false},
        {u"-", false, false},  {u"1e", false, false}, {u"0x10", false, false},   {u"", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(QoXMLDataJSONWriter::IsJSONNumber(c.text, false), c.plain) << Narrow(c.text);
        EXPECT_EQ(QoXMLDataJSONWriter::IsJSONNumber(c.text, true), c.withLeadingSpace) << Narrow(c.text);
    }
}
} // namespace

} // namespace qoxmldatajsonwritertest
