// JSON arrays become grid tables, and the writer reads the tables back as arrays.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataJSONWriter.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "Libs/xmldata/src/QoXMLUndoPart.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/xmldata/src/JSONTestSupport.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatagridtablejsontest
{
namespace
{
using JSONTest::Narrow;
using JSONTest::NewDocument;

std::u16string GridJSONWrite(QoXMLData* root)
{
    auto writer = QoXMLDataJSONWriter::Create(root);
    std::u16string text;
    char16_t piece[4096];
    for (uint64_t n; (n = writer->Generate(piece, std::size(piece))) != 0;)
        text.append(piece, n);
    return text;
}

NodeHolder GridJSONParse(const std::u16string& json)
{
    NodeHolder document = NewDocument();
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(driver.ParseJSON(JSONTest::BufferOver(json), document.get(), false)) << Narrow(json);
    return document;
}

// Every node of the subtree, with "[" before the first row of a table and "]" after its last row.
std::string GridJSONTables(const QoXMLData* node)
{
    std::string out;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        const QoXMLDataGridTableConf* conf = QoXMLDataGridTableConf::TableOf(child);
        if (!out.empty())
            out += ' ';
        if (conf != nullptr && conf->firstRow == pos)
            out += '[';
        const char16_t* name = child->GetName();
        out += *name == 0 ? std::string("_") : Narrow(name);
        if (child->HasChildren())
            out += "{" + GridJSONTables(child) + "}";
        else
            out += "=" + Narrow(child->GetText());
        if (conf != nullptr && conf->lastRow == pos)
            out += ']';
    }
    return out;
}

TEST(QoXMLDataGridTableJSON, EveryArrayWithItemsIsOneTable)
{
    struct Case
    {
        const char16_t* json;
        const char* tables;
    };
    const Case cases[] = {
        {u"{\"a\":[1,2],\"b\":3}", "[a=1 a=2] b=3"},
        {u"{\"a\":[1]}", "[a=1]"},
        {u"{\"a\":[],\"b\":{}}", "b="},
        {u"[1,[2,3]]", "[_=1 _{[_=2 _=3]}]"},
        {u"[7]", "[_=7]"},
        {u"{\"a\":[[1],[2]]}", "[a{[a=1]} a{[a=2]}]"},
        {u"{\"a\":[1,2],\"c\":[3]}", "[a=1 a=2] [c=3]"},
        {u"{\"a\":[1],\"a\":[2]}", "[a=1] [a=2]"},
        {u"[{\"x\":[true]},{\"x\":[]}]", "[_{[x=true]} _=]"},
    };
    for (const Case& c : cases)
    {
        NodeHolder document = GridJSONParse(c.json);
        EXPECT_EQ(GridJSONTables(document.get()), c.tables) << Narrow(c.json);
    }
}

// A one-item array stays an array; before tables it came back as the bare item.
TEST(QoXMLDataGridTableJSON, OneItemArraysSaveBackAsWritten)
{
    struct Case
    {
        const char16_t* json;
        const char* written;
    };
    const Case cases[] = {
        {u"{\"a\":[1]}", "{\r\t\"a\": [\r\t\t1\r\t]\r}"},
        {u"{\"a\":[1],\"b\":[2]}", "{\r\t\"a\": [\r\t\t1\r\t],\r\t\"b\": [\r\t\t2\r\t]\r}"},
        {u"{\"a\":[{\"b\":1}]}", "{\r\t\"a\": [\r\t\t{\r\t\t\t\"b\": 1\r\t\t}\r\t]\r}"},
        {u"[1]", "[\r\t1\r]"},
    };
    for (const Case& c : cases)
    {
        NodeHolder document = GridJSONParse(c.json);
        EXPECT_EQ(Narrow(GridJSONWrite(document.get())), c.written) << Narrow(c.json);
    }
}

// Erasing items keeps the table of the rest; erasing the last item drops it, and the record says so.
TEST(QoXMLDataGridTableJSON, ErasedItemsLeaveTheArray)
{
    NodeHolder document = GridJSONParse(u"{\"a\":[1,2],\"b\":[3]}");
    QoXMLUndoStep undo;
    document->EraseChild(document->BeginChildren(), &undo);
    EXPECT_EQ(GridJSONTables(document.get()), "[a=2] [b=3]");
    EXPECT_EQ(Narrow(GridJSONWrite(document.get())), "{\r\t\"a\": [\r\t\t2\r\t],\r\t\"b\": [\r\t\t3\r\t]\r}");
    document->EraseChild(xmldatatest::PosOf(document.get(), 1), &undo);
    EXPECT_EQ(GridJSONTables(document.get()), "[a=2]");
    ASSERT_EQ(undo.GetPartCount(), 2u);
    EXPECT_EQ(undo.GetPart(0)->changeKind, QoXMLUndoPart::ChangeErase);
    EXPECT_EQ(undo.GetPart(1)->changeKind, QoXMLUndoPart::ChangeEraseTable);

    // Taken back, the items return; the dropped table does not, so b reads as a plain member.
    xmldatatest::TakeBack(undo);
    EXPECT_EQ(GridJSONTables(document.get()), "a=1 [a=2] b=3");
    EXPECT_EQ(Narrow(GridJSONWrite(document.get())), "{\r\t\"a\": [\r\t\t1, 2\r\t],\r\t\"b\": 3\r}");
}

// A row converted to another kind leaves its table: the new node is no row, the other rows keep
// theirs, and undo puts the row back into it.
TEST(QoXMLDataGridTableJSON, ConvertedRowLeavesItsTable)
{
    NodeHolder document = GridJSONParse(u"{\"a\":[1,2,3]}");
    ASSERT_EQ(GridJSONTables(document.get()), "[a=1 a=2 a=3]");
    QoXMLData* middle = xmldatatest::PosOf(document.get(), 1)->node;
    std::vector<NodeHolder> kept;
    {
        QoXMLUndoStep undo;
        QoXMLData* made = middle->ConvertTo(QoXMLDataKind::Comment, &undo);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QoXMLDataGridTableConf::TableOf(made), nullptr);
        EXPECT_EQ(made->GetGridTable(), nullptr);
        EXPECT_NE(QoXMLDataGridTableConf::TableOf(xmldatatest::PosOf(document.get(), 0)->node), nullptr);
        xmldatatest::TakeBack(undo, &kept);
    }
    EXPECT_EQ(GridJSONTables(document.get()), "[a=1 a=2 a=3]");
    EXPECT_EQ(Narrow(GridJSONWrite(document.get())), "{\r\t\"a\": [\r\t\t1, 2, 3\r\t]\r}");
}

// The accepted texts of the JSON test suite with an object or an array at the top: read into a
// tree and written again, Python's json reads the same value, but for the losses of the tree's
// shape: a member that is an empty array is dropped, an item that is an empty array and an empty
// object inside the text become an empty string, an empty array at the top becomes an empty object,
// and keys that repeat become one array.
TEST(QoXMLDataGridTableJSON, SuiteTextsSaveToTheSameValue)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not available";
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/jsontestsuite/test_parsing";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        GTEST_SKIP() << "the JSON test suite is not in " << folder;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.rfind("y_", 0) == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    std::vector<std::string> lines;
    std::vector<std::string> checked;
    for (const std::string& name : names)
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::u16string text;
        if (!JSONTest::DecodeUTF8(bytes.str(), text))
            continue;
        const size_t first = text.find_first_not_of(u" \t\r\n");
        if (first == std::u16string::npos || (text[first] != u'{' && text[first] != u'['))
            continue;
        NodeHolder document = GridJSONParse(text);
        checked.push_back(name);
        lines.push_back(PythonPeer::HexUnits(text));
        lines.push_back(PythonPeer::HexUnits(GridJSONWrite(document.get())));
    }
    ASSERT_GT(checked.size(), 50u);
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import json

def pairs(items):
    # Keys that repeat become one array of their values, as siblings of one name do in the tree.
    out = {}
    for k, v in items:
        if k in out:
            if not isinstance(out[k], list) or not getattr(out[k], 'repeated', False):
                out[k] = Repeated([out[k]])
            out[k].append(v)
        else:
            out[k] = v
    return out

class Repeated(list):
    repeated = True

def shaped(value, top=False):
    if isinstance(value, dict):
        if not value and not top:
            return ''
        out = {}
        for k, v in value.items():
            if isinstance(v, Repeated):
                items = [shaped(x) for x in v if not (isinstance(x, list) and not x)]
                out[k] = items
            elif v == [] and isinstance(v, list):
                continue
            else:
                out[k] = shaped(v)
        return out
    if isinstance(value, list):
        if not value and top:
            return {}
        return ['' if isinstance(x, list) and not x else shaped(x) for x in value]
    return value

def strict(text):
    return json.loads(text)

for i in range(0, len(lines), 2):
    try:
        source = units(lines[i])
        written = strict(units(lines[i + 1]))
        if written == strict(source):
            print('same')
        elif written == shaped(json.loads(source, object_pairs_hook=pairs), True):
            print('shaped')
        else:
            print('differ ' + hexunits(json.dumps(written)))
    except ValueError as e:
        print('invalid: %s' % e)
)PY",
                                                              lines);
    ASSERT_EQ(verdicts.size(), checked.size());
    std::vector<std::string> shaped;
    for (size_t i = 0; i < verdicts.size(); ++i)
    {
        if (verdicts[i] == "shaped")
            shaped.push_back(checked[i]);
        else
            EXPECT_EQ(verdicts[i], "same") << checked[i];
    }
    // The suite's texts that meet one of the losses above.
    const std::vector<std::string> expectedShaped = {
        "y_array_arraysWithSpaces.json",          // [[]]: the inner array is an empty element
        "y_array_empty.json",                     // []
        "y_array_heterogeneous.json",             // {} as an item
        "y_object_duplicated_key.json",           // a key twice
        "y_object_duplicated_key_and_value.json", // a key twice
        "y_object_simple.json",                   // a member that is []
        "y_structure_whitespace_array.json",      // []
    };
    EXPECT_EQ(shaped, expectedShaped);
}
} // namespace

} // namespace qoxmldatagridtablejsontest
