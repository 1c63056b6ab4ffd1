// Lazily scanned JSON texts: the shape of the pull tree, steps that fail where the fault is, a text
// after the root refused, and the JSON test suite against Python's json module. Walks here are
// iterative, so that deep nesting costs the test no stack either.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/src/QoXMLScannerJSONPullXMLData.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerjsonpullxmldatatest
{
namespace
{
namespace fs = std::filesystem;

// Documents are released through DeleteSelf, not the delete expression a plain unique_ptr would
// use. unique_ptr leaves the deleter uncalled for a null pointer, so a refused opening needs no
// extra check.
struct DeleteJSONPullDocument
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using JSONPullDocument = std::unique_ptr<QoXMLScannerJSONPullXMLDataDocStruct, DeleteJSONPullDocument>;

// Window 0 reads the text from a memory buffer; another value wraps it in a WindowedTestBuffer
// with that window. The result is null when the driver refuses the text on opening. Faults further
// on show up later, as exceptions thrown by the walk.
JSONPullDocument OpenJSONPull(const std::u16string& text, uint64_t window, QoXMLScannerError* error = nullptr)
{
    QoXMLScannerDriver driver(false);
    QoTextFrameBuffer buffer =
        window == 0 ? QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true))
                    : QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, window, false));
    JSONPullDocument doc(driver.CreateJSONPullDocument(buffer));
    // The driver lives only as long as this call, so its error has to be copied out here. It is
    // copied after success too, which means the null result, not the error, tells a caller that
    // opening failed.
    if (error != nullptr)
        *error = driver.GetLastError();
    return doc;
}

// The XML text of a key or value with its references resolved (characters beyond the first plane
// as surrogate pairs).
std::u16string ResolveXMLText(const char16_t* text)
{
    // One pass, so resolved text is not read again: "&amp;lt;" gives the four characters "&lt;",
    // not "<". The text must not be null and each & must start a reference closed by a semicolon.
    std::u16string out;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        if (*p != u'&')
        {
            out += *p;
            continue;
        }
        const char16_t* end = p;
        while (*end != u';')
            ++end;
        // The part between & and the semicolon. Only amp, lt and numeric references are handled;
        // another name would reach std::stoul, which throws when it finds no digits.
        const std::u16string body(p + 1, end);
        if (body == u"amp")
            out += u'&';
        else if (body == u"lt")
            out += u'<';
        else
        {
            // "#x1D11E" drops two characters and is read in base 16, "#10" drops one and is read
            // in base 10.
            const std::string digits(body.begin() + (body[1] == u'x' ? 2 : 1), body.end());
            const unsigned long code = std::stoul(digits, nullptr, body[1] == u'x' ? 16 : 10);
            if (code > 0xFFFF)
            {
                // For 1D11E the offset is D11E: its upper bits, 34, give the high half D834 and
                // its low ten bits, 11E, give the low half DD1E. These are the units Python's peer
                // text shows for the same character.
                out += char16_t(0xD800 + ((code - 0x10000) >> 10));
                out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
            else
                out += char16_t(code);
        }
        // Leaves p on the semicolon; the loop's own increment then moves past it.
        p = end;
    }
    return out;
}

// Gives UTF-8, which equals the text unit for unit as long as it is ASCII, as element names,
// numbers and numeric references are.
std::string Ascii(const char16_t* text)
{
    return QoString(text).ToUTF8String();
}

// One line per value in document order: "{" / "[" ... "}" / "]", "K:" key before a member's value,
// "S:" string (hex units), "N:" number (%.17g), "B:" boolean, "Z" null. Walks without recursion.
std::vector<std::string> Render(QoXMLData* document)
{
    // Keeps its own stack of open containers, each with the position of the child being visited.
    // Lines are pushed as values are met, so if a step throws, the caller gets no partial list.
    std::vector<std::string> lines;
    struct Frame
    {
        QoXMLData* node;
        QoXMLDataChildPos pos;
    };
    std::vector<Frame> stack;
    // The document is the bottom frame. Its name is neither "object" nor "array", so it adds no
    // line of its own when it ends.
    stack.push_back({document, document->BeginChildren()});
    while (!stack.empty())
    {
        // This reference is valid only until the stack changes. Both branches that push or pop
        // therefore continue at once, and the pop branch goes through stack.back() again.
        Frame& frame = stack.back();
        if (frame.node->IsEnd(frame.pos))
        {
            const std::string name = Ascii(frame.node->GetName());
            if (name == "object")
                lines.push_back("}");
            else if (name == "array")
                lines.push_back("]");
            stack.pop_back();
            // The parent's position stayed on this container while it was open and moves on only
            // now. Stepping before the push would leave the container behind while its children
            // are still to be read.
            if (!stack.empty())
                QoXMLData::StepAfterVisit(stack.back().pos);
            continue;
        }
        QoXMLData* node = frame.pos->node;
        // Attributes and text nodes are stepped over here, because their content is fetched from
        // the element they belong to: the key just below, a scalar's text further down.
        if (!node->IsElement())
        {
            QoXMLData::StepAfterVisit(frame.pos);
            continue;
        }
        // The null default tells an array item, which has no name attribute, from a member. A
        // member gets its K: line before the line of its value.
        if (const char16_t* key = node->GetAttributeValue(u"name", nullptr))
            lines.push_back("K:" + PythonPeer::HexUnits(ResolveXMLText(key)));
        const std::string kind = Ascii(node->GetName());
        if (kind == "object" || kind == "array")
        {
            lines.push_back(kind == "object" ? "{" : "[");
            stack.push_back({node, node->BeginChildren()});
            continue;
        }
        // A member's scalar text is its text child; an item's is its own.
        const char16_t* text = node->GetText();
        // Without a text child the loop does not run and the element's own text stands, which is
        // the array item's case.
        for (QoXMLDataKindIterator it = node->BeginChildrenOfKind(QoXMLDataKind::Text); !it.IsEnd();
             it.Next())
            text = it.Node()->GetText();
        if (kind == "string")
            lines.push_back("S:" + PythonPeer::HexUnits(ResolveXMLText(text)));
        else if (kind == "number")
        {
            // 64 characters are ample: %.17g needs at most 24 for a double. Seventeen digits tell
            // any two doubles apart, and Python prints with the same format, so the lines can be
            // compared as strings. A number too large for a double becomes inf on both sides.
            char shown[64];
            const double value = std::strtod(Ascii(text).c_str(), nullptr);
            // Python reads -0 as the integer 0.
            std::snprintf(shown, sizeof shown, "%.17g", value == 0 ? 0.0 : value);
            lines.push_back(std::string("N:") + shown);
        }
        else if (kind == "bool")
            lines.push_back("B:" + Ascii(text));
        else
            lines.push_back("Z");
        QoXMLData::StepAfterVisit(frame.pos);
    }
    return lines;
}

// The last line gets its line break too, so expected texts end in one.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// The text child of a scalar member.
const char16_t* TextChildOf(QoXMLData* node)
{
    // The placeholder turns a missing text child into a readable mismatch instead of a null
    // pointer passed on to Ascii.
    QoXMLDataKindIterator it = node->BeginChildrenOfKind(QoXMLDataKind::Text);
    return it.IsEnd() ? u"(none)" : it.Node()->GetText();
}

// Widens byte by byte, so it suits ASCII only. Characters beyond that are written as JSON escapes
// in the test texts and stay ASCII until the scanner reads them.
std::u16string Units(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}
} // namespace

// Each text must render the same from memory and from streams with windows of 7 and 1, the last
// cutting every token longer than one unit. Expected strings are in hex units: "a&b<" is 0061 0026
// 0062 003C, and the escaped pair comes back as D83D DE00 after passing through the tree as one
// character.
TEST(QoXMLScannerJSONPullXMLDataTest, TreeShapeOverMemoryAndStream)
{
    struct Case
    {
        const char* text;
        const char* rendered;
    } const cases[] = {
        {"[1,2]", "[\nN:1\nN:2\n]\n"},
        {"{\"a\":\"x\",\"b\":[true]}", "{\nK:0061\nS:0078\nK:0062\n[\nB:true\n]\n}\n"},
        {"[]", "[\n]\n"},
        {" {} \n", "{\n}\n"},
        {"[1, 2 ]\n", "[\nN:1\nN:2\n]\n"},
        {"{\"o\":{\"p\":null}\n}", "{\nK:006F\n{\nK:0070\nZ\n}\n}\n"},
        {"[\"\\ud83d\\ude00\",\"a&b<\"]", "[\nS:D83DDE00\nS:006100260062003C\n]\n"},
    };
    for (const Case& c : cases)
    {
        for (uint64_t window : {0, 7, 1})
        {
            SCOPED_TRACE(std::string(c.text) + " window " + std::to_string(window));
            JSONPullDocument doc = OpenJSONPull(Units(c.text), window);
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(Joined(Render(doc.get())), c.rendered);
        }
    }
}

// Looks at the raw XML text, without ResolveXMLText, to pin down the form of the references: the
// line break is decimal, the character beyond the first plane is hexadecimal.
TEST(QoXMLScannerJSONPullXMLDataTest, KeysAndStringsBecomeXMLText)
{
    JSONPullDocument doc = OpenJSONPull(u"{\"a&b\":\"l\\nm\",\"e\":\"\\uD834\\uDD1E\"}", 0);
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetRootElement();
    QoXMLData* first = root->GetFirstChildElement();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Ascii(first->GetName()), "string");
    EXPECT_EQ(Ascii(first->GetAttributeValue(u"name", u"")), "a&amp;b");
    EXPECT_EQ(Ascii(TextChildOf(first)), "l&#10;m");
    // Stepping past the first member reads the second in its place.
    QoXMLDataKindIterator it = root->BeginChildrenOfKind(QoXMLDataKind::Element);
    it.Next();
    QoXMLData* second = it.Node();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Ascii(second->GetAttributeValue(u"name", u"")), "e");
    // One reference to the character, not two to its surrogate halves.
    EXPECT_EQ(Ascii(TextChildOf(second)), "&#x1D11E;");
}

// These texts all open; the error comes out of Render. Positions count units from 0: in "[1 2]"
// the 2 is at 3, and in "[[[" position 3 is the end of the input.
TEST(QoXMLScannerJSONPullXMLDataTest, FailuresAtTheStepThatMeetsThem)
{
    struct Case
    {
        const char* text;
        int32_t production;
        uint64_t position;
    } const cases[] = {
        {"[1 2]", 123, 3},     {"[1],[2]", 116, 3}, {"[1]]", 116, 3}, {"[1] x", 116, 4},
        {"{\"a\" 1}", 113, 5}, {"[tru]", 130, 4},   {"[1,]", 118, 3}, {"[[[", 108, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        JSONPullDocument doc = OpenJSONPull(Units(c.text), 7);
        ASSERT_NE(doc, nullptr);
        try
        {
            Render(doc.get());
            ADD_FAILURE() << "no error";
        }
        catch (const QoXMLScannerError& error)
        {
            EXPECT_EQ(error.production, c.production);
            EXPECT_EQ(error.position, c.position);
        }
    }
    // These are refused on opening instead, so the result is null and the error comes from the
    // driver. A lone scalar is refused like an empty text, as the root must be an object or array.
    for (const char* text : {"", "  ", "1", "\"s\"", "x[]"})
    {
        QoXMLScannerError error;
        EXPECT_EQ(OpenJSONPull(Units(text), 0, &error), nullptr) << text;
        EXPECT_EQ(error.production, 116) << text;
    }
}

// Counting and searching step over containers nobody has walked into, so the scanner must read
// past their content to find the next member. The count is 3 because nested elements are not
// included.
TEST(QoXMLScannerJSONPullXMLDataTest, SkippedContainersAreReadToTheirEnd)
{
    JSONPullDocument doc = OpenJSONPull(u"{\"a\":[1,[2,{\"x\":3}]],\"b\":{\"c\":[]},\"d\":4}", 7);
    QoXMLData* root = doc->GetRootElement();
    EXPECT_EQ(root->CountChildrenOfKind(QoXMLDataKind::Element), 3);
    // A fresh document, since counting has already taken the first one to its last member. The
    // search must pass the numbers inside "a", which come earlier in the text, and stop at the
    // member "d".
    JSONPullDocument again = OpenJSONPull(u"{\"a\":[1,[2,{\"x\":3}]],\"b\":{\"c\":[]},\"d\":4}", 7);
    QoXMLData* number = again->GetRootElement()->FindElementByName(u"number", false);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(Ascii(number->GetAttributeValue(u"name", u"")), "d");
}

TEST(QoXMLScannerJSONPullXMLDataTest, DeepArraysWalkToTheirErrorWithoutRecursion)
{
    std::u16string deep(100000, u'[');
    JSONPullDocument doc = OpenJSONPull(deep, 7);
    ASSERT_NE(doc, nullptr);
    EXPECT_THROW(Render(doc.get()), QoXMLScannerError);
    // Deletes a tree whose walk was broken off with 100000 arrays open, so the deletion is tested
    // for depth as well.
    doc.reset();
    std::u16string closed = deep + std::u16string(100000, u']');
    JSONPullDocument complete = OpenJSONPull(closed, 0);
    // One line for each opening and one for each closing bracket: 100000 + 100000.
    EXPECT_EQ(Render(complete.get()).size(), 200000u);
}

// The JSON test suite: every y_ case with an object or array on top reads to its end with the values
// Python's json module reads; every n_ case fails, opening or walking; i_ cases are recorded.
TEST(QoXMLScannerJSONPullXMLDataTest, JSONTestSuiteAgainstPythonsJSONModule)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "jsontestsuite" / "test_parsing";
    if (!fs::exists(root))
        GTEST_SKIP() << "the JSON test suite is not at " << root;
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no /usr/bin/python3 to compare with";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(root))
        files.push_back(entry.path());
    // Directory order is unspecified. Sorting comes before the paths are built because files,
    // paths and Python's answers are matched by index from here on.
    std::sort(files.begin(), files.end());
    std::vector<std::string> paths;
    for (const fs::path& file : files)
        paths.push_back(PythonPeer::HexBytes(file.string()));
    // Python renders each file as Render does, or "!" when its json module refuses it, "=" for a
    // scalar on top.
    const std::vector<std::string> peer = PythonPeer::Run(R"PY(
import json
def render(v, out):
    if isinstance(v, Pairs):
        out.append('{')
        for k, x in v:
            out.append('K:' + hexunits(k))
            render(x, out)
        out.append('}')
    elif isinstance(v, list):
        out.append('[')
        for x in v:
            render(x, out)
        out.append(']')
    elif isinstance(v, str):
        out.append('S:' + hexunits(v))
    elif v is True or v is False:
        out.append('B:' + ('true' if v else 'false'))
    elif v is None:
        out.append('Z')
    else:
        try:
            f = float(v)
        except OverflowError:
            f = float('inf') if v > 0 else float('-inf')
        out.append('N:%.17g' % f)
class Pairs(list):
    pass
for line in lines:
    path = bytes.fromhex(line).decode()
    data = open(path, 'rb').read()
    try:
        v = json.loads(data, object_pairs_hook=Pairs)
    except Exception:
        print('!')
        continue
    if not isinstance(v, list):
        print('=')
        continue
    out = []
    render(v, out)
    print('|'.join(out))
)PY",
                                                          paths);
    // Python prints exactly one line per path, even for a file it refuses. With a different count,
    // the answers below would be compared with the wrong files.
    ASSERT_EQ(peer.size(), files.size());
    int accepted = 0, refusedScalars = 0, failedAsExpected = 0;
    std::vector<std::string> implementationDefined;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string name = files[i].filename().string();
        std::ifstream in(files[i], std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::u16string text;
        bool decoded = true;
        try
        {
            std::string utf8 = bytes.str();
            // A leading byte order mark is removed before conversion, so the scanner does not meet
            // it as text ahead of the root.
            if (utf8.rfind("\xEF\xBB\xBF", 0) == 0)
                utf8.erase(0, 3);
            const QoString converted = QoString::FromUTF8(utf8);
            text.assign(converted.c_str(), static_cast<size_t>(converted.GetLength()));
            // A file containing a zero byte is put with the undecodable ones, while an empty file
            // still goes on to the scanner to be refused there.
            decoded = text.size() == 0 || utf8.find('\0') == std::string::npos;
        }
        catch (const std::exception&)
        {
            decoded = false;
        }
        std::string outcome;
        std::string rendered;
        if (!decoded)
            outcome = "not UTF-8";
        else
        {
            QoXMLScannerError error;
            JSONPullDocument doc = OpenJSONPull(text, 7, &error);
            if (doc == nullptr)
                outcome = "refused on opening";
            else
            {
                // Only scanner errors count as a refusal; another exception escapes and fails the
                // test. Rendered text is joined after a complete walk, so a failed one leaves it
                // empty.
                try
                {
                    std::vector<std::string> lines = Render(doc.get());
                    for (size_t k = 0; k < lines.size(); ++k)
                        rendered += (k == 0 ? "" : "|") + lines[k];
                    outcome = "accepted";
                }
                catch (const QoXMLScannerError&)
                {
                    outcome = "failed while walking";
                }
            }
        }
        if (name.rfind("y_", 0) == 0)
        {
            // Python accepts a scalar on top, but a pull document does not, so here the right
            // outcome is a refusal on opening and there are no values to compare.
            if (peer[i] == "=")
            {
                EXPECT_EQ(outcome, "refused on opening") << name;
                ++refusedScalars;
                continue;
            }
            EXPECT_EQ(outcome, "accepted") << name;
            // Duplicate keys take part in this comparison: Python's hook receives each object as a
            // list of pairs, so repeated members stay in text order, as Render meets them.
            EXPECT_EQ(rendered, peer[i]) << name;
            ++accepted;
        }
        else if (name.rfind("n_", 0) == 0)
        {
            // Refusal at any stage will do, including text that could not be decoded. Python's own
            // verdict is not consulted for these.
            EXPECT_NE(outcome, "accepted") << name;
            ++failedAsExpected;
        }
        else
            implementationDefined.push_back(name + ": " + outcome +
                                            " (python: " + (peer[i] == "!" ? "refused" : "accepted") + ")");
    }
    // The counts are printed, not checked, so a suite with fewer files would show only here.
    std::cout << accepted << " y_ cases read as Python reads them; " << refusedScalars
              << " lonely scalars refused; " << failedAsExpected << " n_ cases failed\n";
    for (const std::string& line : implementationDefined)
        std::cout << "  " << line << "\n";
}

} // namespace qoxmlscannerjsonpullxmldatatest
