#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/qocore/QoCharsetConversion.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/JSONTestSupport.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerdriverjsontest
{
namespace
{
using JSONTest::Dump;
using JSONTest::NewDocument;
using JSONTest::Parse;

std::string Tokens(const QoXMLScannerError& error)
{
    std::string out;
    for (const int32_t* t = error.expectedTokens; t != nullptr && *t != QoXMLScannerError::TokenListEnd; ++t)
    {
        if (!out.empty())
            out += ' ';
        out += JSONTest::Narrow(GetExpectedToken(*t).text);
    }
    return out;
}

struct TreeCase
{
    const char16_t* json;
    const char* tree;
};

// The tree is written as name=text for leaves and name{...} for nodes with children; "_" is the
// empty name.
const TreeCase treeCases[] = {
    {u"{\"a\":1,\"b\":\"x\"}", "a=1 b=x"},
    {u"{\"a\":[1,2]}", "a=1 a=2"},
    {u"[1,2]", "_=1 _=2"},
    {u"[1,[2,3]]", "_=1 _{_=2 _=3}"},
    {u"{\"a\":[[1],[2]]}", "a{a=1} a{a=2}"},
    {u"{\"a\":{\"b\":{\"c\":true}},\"d\":null,\"e\":false}", "a{b{c=true}} d=null e=false"},
    {u"[{\"a\":1},{\"a\":2}]", "_{a=1} _{a=2}"},
    // Strings that would read as numbers or literals keep their quotation marks.
    {u"{\"a\":\"12\",\"b\":\"null\",\"c\":\"-1.5e3\",\"d\":\" 7\",\"e\":\"true\"}",
     "a=\"12\" b=\"null\" c=\"-1.5e3\" d=\" 7\" e=\"true\""},
    {u"{\"a\":\"12a\",\"b\":\"0x10\",\"c\":\"Null\",\"d\":\"\"}", "a=12a b=0x10 c=Null d="},
    // Escapes stay as written.
    {u"{\"a\":\"\\\"\\u0041\\n\\\\\"}", "a=\\\"\\u0041\\n\\\\"},
    {u"{\"k\\\"ey\":1}", "k\\\"ey=1"},
    {u"{\"a\":\"\u00e9\u4e2d\U0001F600\"}", "a=\u00e9\u4e2d\U0001F600"},
    // Empty containers: an empty array leaves nothing, an empty object an empty element.
    {u"{\"a\":[],\"b\":1}", "b=1"},
    {u"{\"a\":{}}", "a="},
    {u"{}", ""},
    {u"[]", ""},
    // Only the element of a root object is unwrapped: the single item of a root array stays.
    {u"[[]]", "_="},
    {u"[5]", "_=5"},
    {u"[[1,2]]", "_{_=1 _=2}"},
    {u"[{\"a\":1}]", "_{a=1}"},
    // Empty keys.
    {u"{\"\":1,\"b\":2}", "_=1 b=2"},
    {u"{\"\":\"x\"}", "_=x"},
    {u"{\"\":[],\"c\":\"y\"}", "c=y"},
    // White space wherever the grammar allows it.
    {u" \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } } \n", "a=1 a=2 b="},
    {u"[ ]", ""},
    {u"{\"n\":[-0,1.5e-3,2E+10,123]}", "n=-0 n=1.5e-3 n=2E+10 n=123"},
};

TEST(QoXMLScannerDriverJSON, BuildsTheTreeOfEachText)
{
    for (const TreeCase& c : treeCases)
    {
        SCOPED_TRACE(JSONTest::Narrow(c.json));
        auto document = NewDocument();
        QoXMLScannerDriver driver(false);
        ASSERT_TRUE(Parse(driver, c.json, document.get()));
        EXPECT_EQ(Dump(document.get()), c.tree);
    }
}

TEST(QoXMLScannerDriverJSON, GivesTheSameTreeOverWindowedInput)
{
    const std::u16string text = u"{\"a\":[1,[2,\"x\"]],\"bb\":{\"c\":\"12\"},\"d\":[]}";
    auto expected = NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(Parse(driver, text.c_str(), expected.get()));
    for (uint64_t size : {1, 2, 3, 7})
    {
        for (bool seekBack : {true, false})
        {
            auto document = NewDocument();
            QoTextFrameBuffer buffer(new WindowedTestBuffer<char16_t>(text, size, seekBack));
            ASSERT_TRUE(driver.ParseJSON(buffer, document.get(), false)) << size;
            EXPECT_EQ(Dump(document.get()), Dump(expected.get())) << size;
        }
    }
}

struct ErrorCase
{
    const char16_t* json;
    uint64_t position;
    int32_t production;
    const char* expected;
};

const ErrorCase errorCases[] = {
    {u"5", 0, 124, "[ { S"},
    {u"\"x\"", 0, 124, "[ { S"},
    {u"", 0, 124, "[ { S"},
    {u"  5", 2, 124, "[ {"},
    {u"{x}", 1, 0, "\" } S"},
    {u"{ x}", 2, 120, "\" }"},
    {u"{\"a\":1,}", 7, 120, "\" S"},
    {u"{\"a\":1, }", 8, 115, "\""},
    {u"[1,]", 3, 114, "value S"},
    {u"[1, ]", 4, 128, "value"},
    {u"{\"a\" 1}", 5, 127, ":"},
    {u"{\"a\"1}", 4, 127, ": S"},
    {u"{\"a\":}", 5, 127, "value S"},
    {u"{\"a\": }", 6, 128, "value"},
    {u"{\"a\":1 2}", 7, 120, ", }"},
    {u"{\"a\":1x}", 6, 120, ", } S"},
    {u"[1 2]", 3, 112, ", ]"},
    {u"[1x]", 2, 112, ", ] S"},
    {u"[x]", 1, 112, "] value S"},
    {u"[ x]", 2, 112, "] value"},
    {u"{\"a", 3, 115, "\""},
    {u"{\"a\\x\":1}", 4, 132, "string"},
    // Fewer than four hex digits after "\u" are the hex digits' failure, not the escape letter's.
    {u"[\"a\\u12G4\"]", 7, 129, "string"},
    {u"[tru]", 4, 130, "true"},
    {u"[01]", 2, 112, ", ] S"},
    {u"[\"a\tb\"]", 3, 115, "\""},
    {u"{}x", 2, 124, "S"},
    {u"{} x", 3, 0, ""},
};

TEST(QoXMLScannerDriverJSON, ReportsWhereAndWhatWasExpected)
{
    for (const ErrorCase& c : errorCases)
    {
        SCOPED_TRACE(JSONTest::Narrow(c.json));
        auto document = NewDocument();
        QoXMLScannerDriver driver(false);
        EXPECT_FALSE(Parse(driver, c.json, document.get()));
        const QoXMLScannerError& error = driver.GetLastError();
        EXPECT_EQ(error.kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(error.position, c.position);
        EXPECT_EQ(error.production, c.production);
        EXPECT_EQ(Tokens(error), c.expected);
        // A failed parse leaves nothing behind, even when part of the tree had been built.
        EXPECT_FALSE(document->HasChildren());
    }
}

TEST(QoXMLScannerDriverJSON, DeepNestingEndsWithARecursionLimit)
{
    std::u16string text(5000, u'[');
    text += std::u16string(5000, u']');
    auto document = NewDocument();
    QoXMLScannerDriver driver(false);
    EXPECT_FALSE(Parse(driver, text.c_str(), document.get()));
    EXPECT_EQ(driver.GetLastError().kind, QoXMLScannerError::KindRecursionLimit);
    EXPECT_FALSE(document->HasChildren());

    // Moderate nesting is fine.
    std::u16string moderate(200, u'[');
    moderate += u"1" + std::u16string(200, u']');
    EXPECT_TRUE(Parse(driver, moderate.c_str(), document.get()));
}

TEST(QoXMLScannerDriverJSON, WithoutATargetOnlyChecksTheText)
{
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(Parse(driver, u"{\"a\":[1,{\"b\":null}]}", nullptr));
    EXPECT_FALSE(Parse(driver, u"{\"a\":[1,{\"b\":nul}]}", nullptr));
}

struct RangeCase
{
    const char16_t* json;
    const char* path; // child indices from the document, one digit each
    int32_t start;
    int32_t end;
};

const RangeCase rangeCases[] = {
    {u"{\"a\":1}", "0", 1, 7},
    {u"[1]", "0", 1, 3},
    {u"[\"x\"]", "0", 2, 4},
    {u"[\"12\"]", "0", 1, 6},
    {u"{\"a\":{\"b\":2}}", "0", 1, 12},
    {u"{\"a\":{\"b\":2}}", "00", 6, 12},
    // The first item of a member array starts at its key's first character.
    {u"{\"a\":[1,2]}", "0", 2, 8},
    {u"{\"a\":[1,2]}", "1", 8, 10},
    {u"[1,[2,3]]", "1", 3, 8},
    {u"{\"b\":\"12\"}", "0", 1, 10},
};

TEST(QoXMLScannerDriverJSON, NodesKnowTheirSourceRanges)
{
    for (const RangeCase& c : rangeCases)
    {
        SCOPED_TRACE(JSONTest::Narrow(c.json) + " " + c.path);
        auto document = NewDocument();
        QoXMLScannerDriver driver(false);
        ASSERT_TRUE(Parse(driver, c.json, document.get()));
        QoXMLData* node = document.get();
        for (const char* p = c.path; *p != 0; ++p)
        {
            QoXMLDataChildPos pos = node->BeginChildren();
            for (int i = 0; i < *p - '0'; ++i)
                pos = pos->next;
            ASSERT_NE(pos, node->EndChildren());
            node = pos->node;
        }
        EXPECT_EQ(node->GetSourceStart(), c.start);
        EXPECT_EQ(node->GetSourceEnd(), c.end);
    }
}

// The parsing files of the JSON test suite: every accepted text whose root is an object or an array
// parses, every rejected one fails. Texts that are not valid UTF-8 are the decoder's business and
// are left out, as are bare scalars at the root, which this grammar does not take.
TEST(QoXMLScannerDriverJSON, AgreesWithTheJSONTestSuite)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/jsontestsuite/test_parsing";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        GTEST_SKIP() << "the JSON test suite is not in " << folder;
    int checked = 0;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() < 2 || (name[0] != 'y' && name[0] != 'n') || name[1] != '_')
            continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::u16string text;
        if (!JSONTest::DecodeUTF8(bytes.str(), text))
            continue;
        if (text.find(u'\0') != std::u16string::npos)
            continue;
        const size_t first = text.find_first_not_of(u" \t\r\n");
        if (name[0] == 'y' && (first == std::u16string::npos || (text[first] != u'{' && text[first] != u'[')))
            continue;
        // A byte-order mark is taken off by the decoder before the text reaches the parser.
        if (name == "n_structure_UTF8_BOM_no_data.json")
            continue;
        auto document = NewDocument();
        QoXMLScannerDriver driver(false);
        EXPECT_EQ(Parse(driver, text.c_str(), document.get()), name[0] == 'y') << name;
        ++checked;
    }
    closedir(dir);
    EXPECT_GT(checked, 200);
}
} // namespace

} // namespace qoxmlscannerdriverjsontest
