// The report for copies of a small DocBook 5 book with one fault each (bench/docbook5_book.py makes
// them: an undeclared child, a value outside an enumeration, a duplicate xml:id, a dangling linkend,
// a value that a type's pattern refuses, a list below its minimum length), validated against
// docbook5-xml's docbook.xsd through the facade as the editor validates a document with its schema
// hints. Each copy gives one line, whose subject is the faulty node: on the line where xmllint reports
// its first error and at the element path of python3-xmlschema's first error (where a peer sees the
// fault elsewhere or not at all, the difference is listed with its cause; a listed one that vanishes
// fails). The line's text is its kind's own with every argument filled, and a value failing facets
// gets its cause line with the facets as links into the schema. The three messages are printed side
// by side for the record. docbook.xsd is read once: the entity pool keeps it between the copies.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXIncludeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

const char* const kDocBookSchema = "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd";

// Where a peer reports a copy's first error, compared with the faulty node.
enum class PeerSees
{
    Node,    // at the faulty node
    Parent,  // at the element whose content the faulty node breaks
    Nothing, // no place (no error, or one about the whole document)
};

struct FaultCase
{
    const char* fault;     // the copy fault-<fault>.xml
    const char* element;   // the faulty node's element, as python3-xmlschema writes paths
    const char* attribute; // the faulty attribute of that element; empty when the element is the fault
    const char* text;      // the report's line
    PeerSees xmllint;
    PeerSees xmlschema;
    const char* cause; // why a peer does not see the faulty node; empty when both do
};

const FaultCase kFaultCases[] = {
    {"undeclared", "/book/chapter/section[1]/undeclared", "",
     "Element <undeclared> is not allowed under element <section>.", PeerSees::Node, PeerSees::Parent,
     "python3-xmlschema reports an unexpected child at the parent whose content it breaks"},
    {"enumeration", "/book/chapter/section[1]/orderedlist", "numeration",
     "Value 'nonsense' is not allowed for attribute 'numeration'.", PeerSees::Node, PeerSees::Node, ""},
    {"duplicate", "/book/chapter/section[1]/note", "id", "ID 'c0.s0' is already declared.", PeerSees::Node,
     PeerSees::Node, ""},
    {"dangling", "/book/chapter/section[1]/para/xref", "linkend",
     "IDREF 'nowhere': referenced ID 'nowhere' was not found.", PeerSees::Nothing, PeerSees::Nothing,
     "libxml2's schema validation checks no IDREF against the IDs; python3-xmlschema reports a dangling "
     "IDREF at the end of the document, without a path"},
    {"pattern", "/book/chapter/section[1]/informaltable/tgroup", "cols",
     "Value '2 columns' is not allowed for attribute 'cols'.", PeerSees::Node, PeerSees::Node, ""},
    {"length", "/book/chapter/section[1]/para/indexterm", "zone",
     "Value '' is not allowed for attribute 'zone'.", PeerSees::Nothing, PeerSees::Node,
     "libxml2 accepts an empty xs:IDREFS value: it applies no minLength facet of a built-in list type"},
};

// A peer's first error of a copy: its line (0 for none) or its path (empty for none), and its text.
struct PeerError
{
    int line = 0;
    std::string path;
    std::string text;
    bool any = false;
};

// The copies and the small book they are made of, written by the benchmark's generator.
bool WriteBooks(const TempFolder& folder)
{
    const std::string command = std::string(PythonPeer::Interpreter()) + " -I '" + QO_SOURCE_DIR +
                                "/bench/docbook5_book.py' '" + kDocBookSchema + "' '" +
                                folder.Path().string() + "'";
    return std::system(command.c_str()) == 0;
}

// xmllint's first error of each file, all files validated in one process: "FILE:LINE: element X:
// Schemas validity error : TEXT".
std::map<std::string, PeerError> XmllintFirstErrors(const std::vector<std::string>& files)
{
    std::map<std::string, PeerError> errors;
    std::string command = std::string("xmllint --noout --nonet --schema '") + kDocBookSchema + "'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return errors;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    {
        std::string text(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        for (const std::string& file : files)
        {
            if (text.rfind(file + ":", 0) != 0)
                continue;
            const size_t colon = text.find(':', file.size() + 1);
            const std::string number = text.substr(file.size() + 1, colon - file.size() - 1);
            PeerError& error = errors[file];
            if (error.any || colon == std::string::npos || number.empty() ||
                number.find_first_not_of("0123456789") != std::string::npos)
                break;
            error.any = true;
            error.line = std::stoi(number);
            const size_t at = text.find("error : ");
            error.text = at == std::string::npos ? text.substr(colon + 2) : text.substr(at + 8);
            break;
        }
    }
    ::pclose(pipe);
    return errors;
}

// python3-xmlschema's first error of each file, in one process that reads docbook.xsd once: the
// element path of the error ("" without one) and its reason.
std::map<std::string, PeerError> XmlschemaFirstErrors(const std::vector<std::string>& files)
{
    std::vector<std::string> input{PythonPeer::HexBytes(kDocBookSchema)};
    for (const std::string& file : files)
        input.push_back(PythonPeer::HexBytes(file));
    const std::vector<std::string> output = PythonPeer::Run(R"PY(
import xmlschema
schema = xmlschema.XMLSchema10(bytes.fromhex(lines[0]).decode())
for line in lines[1:]:
    error = next(schema.iter_errors(bytes.fromhex(line).decode()), None)
    if error is None:
        print('-')
    else:
        print('+', hexunits(error.path or ''), hexunits(error.reason or ''))
)PY",
                                                            input);
    std::map<std::string, PeerError> errors;
    for (size_t i = 0; i < files.size() && i < output.size(); ++i)
    {
        PeerError& error = errors[files[i]];
        error.any = output[i].rfind("+ ", 0) == 0;
        if (!error.any)
            continue;
        const size_t space = output[i].find(' ', 2);
        error.path =
            QoString(PythonPeer::UnitsFromHex(output[i].substr(2, space - 2)).c_str()).ToUTF8String();
        error.text = QoString(PythonPeer::UnitsFromHex(output[i].substr(space + 1)).c_str()).ToUTF8String();
    }
    return errors;
}

std::string Utf8(const char16_t* text)
{
    return text != nullptr ? QoString(text).ToUTF8String() : std::string();
}

// An element's path as python3-xmlschema writes it: the local names from the document element down,
// each with its 1-based position among the siblings of the same name where there are several.
std::string XmlschemaPath(const QoXMLData* element)
{
    std::string path;
    for (const QoXMLData* at = element; at != nullptr && at->IsElement(); at = at->GetParent())
    {
        std::string step = "/" + Utf8(at->GetLocalName());
        if (const QoXMLData* parent = at->GetParent(); parent != nullptr && parent->IsElement())
        {
            int same = 0, position = 0;
            for (QoXMLDataChildPos pos = parent->BeginChildren(); pos && !parent->IsEnd(pos); pos = pos->next)
            {
                const QoXMLData* sibling = pos->node;
                if (sibling == nullptr || !sibling->IsElement() ||
                    Utf8(sibling->GetLocalName()) != Utf8(at->GetLocalName()) ||
                    Utf8(sibling->GetNamespaceURI()) != Utf8(at->GetNamespaceURI()))
                    continue;
                ++same;
                if (sibling == at)
                    position = same;
            }
            if (same > 1)
                step += "[" + std::to_string(position) + "]";
        }
        path = step + path;
    }
    return path;
}

// The 1-based line of a node's start in the text its store read.
int SourceLine(QoXMLFileStorage& storage, const QoXMLData* node)
{
    const QoXMLData* top = node;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    QoXMLFileStorageRecord* record = storage.FindRecordByTree(const_cast<QoXMLData*>(top));
    if (record == nullptr || node->GetSourceStart() < 0)
        return 0;
    QoTextFrameBuffer text;
    record->GetTextBuffer(text);
    if (!text)
        return 0;
    int line = 1;
    for (uint64_t at = 0; at < static_cast<uint64_t>(node->GetSourceStart()); ++at)
    {
        const char16_t c = text->CharAt(at);
        if (c == 0)
            break;
        line += c == u'\n';
    }
    return line;
}

// The first line on which two texts differ (1-based), 0 when they are the same.
int FirstDifferingLine(const std::string& a, const std::string& b)
{
    int line = 1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] != b[i])
            return line;
        line += a[i] == '\n';
    }
    return a.size() == b.size() ? 0 : line;
}

// Counts the placeholders that the line had no argument for.
class FaultRenderer : public QoXMLAppOutputMsgLineHelper
{
public:
    using QoXMLAppOutputMsgLineHelper::QoXMLAppOutputMsgLineHelper;
    void AppendMissingArgument(void* host) override
    {
        ++missing;
        QoXMLAppOutputMsgLineHelper::AppendMissingArgument(host);
    }
    int missing = 0;
};

// The node that a location's steps lead to in a document read by libxml2: element steps count the
// children of the same qualified name, an attribute step ends at the attribute.
xmlNodePtr WalkLocation(xmlDocPtr doc, const QoXMLDataLocation& location)
{
    xmlNodePtr at = reinterpret_cast<xmlNodePtr>(doc);
    for (const QoXMLDataLocationStep& step : location.GetSteps())
    {
        const std::string name = Utf8(step.name);
        if (step.kind == QoXMLDataLocationStep::KindAttributeName ||
            step.kind == QoXMLDataLocationStep::KindAttributeValue)
        {
            for (xmlAttrPtr a = at->properties; a != nullptr; a = a->next)
            {
                std::string qname = reinterpret_cast<const char*>(a->name);
                if (a->ns != nullptr && a->ns->prefix != nullptr)
                    qname = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + qname;
                if (name == qname)
                    return reinterpret_cast<xmlNodePtr>(a);
            }
            return nullptr;
        }
        if (step.kind != QoXMLDataLocationStep::KindElement)
            return nullptr;
        xmlNodePtr found = nullptr;
        int32_t index = 0;
        for (xmlNodePtr child = at->children; child != nullptr && found == nullptr; child = child->next)
            if (child->type == XML_ELEMENT_NODE && QoXIncludeQName(child) == name && index++ == step.index)
                found = child;
        if (found == nullptr)
            return nullptr;
        at = found;
    }
    return at;
}

// The elements of a schema document that an XPath expression (prefix xs) selects.
std::vector<xmlNodePtr> SchemaElements(xmlDocPtr doc, const char* expression)
{
    std::vector<xmlNodePtr> found;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(context, BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression, context);
    if (result != nullptr && result->nodesetval != nullptr)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            found.push_back(result->nodesetval->nodeTab[i]);
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return found;
}

std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

// A location list for the links that rendering makes.
struct LocationList
{
    LocationList() = default;
    LocationList(const LocationList&) = delete;
    LocationList& operator=(const LocationList&) = delete;
    ~LocationList() { QoXMLDataLocationList::Destroy(list); }
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
};

// One copy validated through a facade of its own, with the lines of its report.
struct Validated
{
    std::unique_ptr<QoXMLValidator> facade;
    QoXMLAppOutputMsgLineVector lines;
};

class DocBook5Faults : public ::testing::Test
{
protected:
    // The entity pool keeps the schemas it read, and their components the trees of the store that read
    // them: one store serves the whole suite and outlives the pool's schemas. The books are written once.
    static void SetUpTestSuite()
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLSchemaValidator);
        storage = new QoXMLFileStorage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        folder = new TempFolder;
        written = fs::exists(kDocBookSchema) && PythonPeer::Available() && WriteBooks(*folder);
    }
    static void TearDownTestSuite()
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        delete storage;
        storage = nullptr;
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        if (!fs::exists(kDocBookSchema))
            QO_SKIP_OR_FAIL_UNDER_CI() << kDocBookSchema << " is not here (docbook5-xml)";
        if (!PythonPeer::Available())
            QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not here: the books are not made";
        ASSERT_TRUE(written) << "bench/docbook5_book.py failed";
    }

    static std::string Book(const std::string& name) { return *folder / (name + ".xml"); }
    static std::string Copy(const std::string& fault) { return Book("fault-" + fault); }

    // The copy validated with its schema hints, as the editor validates a document.
    Validated Validate(const std::string& path)
    {
        Validated run;
        run.facade = std::make_unique<QoXMLValidator>(storage, 52);
        const QoString location = QoString::FromUTF8(path);
        QoSymbol error;
        QoXMLData* node = run.facade->LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                                   error, false, nullptr);
        EXPECT_NE(node, nullptr) << path;
        if (node == nullptr)
            return run;
        // Loading built the plain information set; the schema run makes its own.
        if (node->GetStore() != nullptr)
            node->GetStore()->SetInfosetBuilt(false);
        run.facade->Validate(node, false, true, false);
        CollectValidatorMessageLines(run.facade.get(), run.lines, CollectErrorLines);
        return run;
    }

    static inline QoXMLFileStorage* storage = nullptr;
    static inline TempFolder* folder = nullptr;
    static inline bool written = false;
};

} // namespace

TEST_F(DocBook5Faults, EachCopyGivesOneLineAtTheFaultyNode)
{
    const bool haveXmllint = fs::exists("/usr/bin/xmllint");
    if (!haveXmllint)
        QO_SKIP_OR_FAIL_UNDER_CI() << "xmllint (libxml2-utils) is not here: no line to compare with";
    std::vector<std::string> files;
    for (const FaultCase& c : kFaultCases)
        files.push_back(Copy(c.fault));
    // The peers run beside the facade.
    auto xmlschemaRun = std::async(std::launch::async, XmlschemaFirstErrors, files);
    auto xmllintRun = std::async(std::launch::async, XmllintFirstErrors, files);

    // The book the copies are made of is valid.
    {
        const Validated small = Validate(Book("small"));
        EXPECT_TRUE(small.facade->GetErrorList().empty()) << QoXIncludeDumpLines(*small.facade);
    }
    const std::string small = TempFolder::Read(Book("small"));
    std::map<std::string, PeerError> ours;
    std::map<std::string, std::string> dumps;
    for (const FaultCase& c : kFaultCases)
    {
        SCOPED_TRACE(c.fault);
        const Validated run = Validate(Copy(c.fault));
        dumps[c.fault] = QoXIncludeDumpLines(*run.facade);
        ASSERT_EQ(run.facade->GetErrorList().size(), 1u) << dumps[c.fault];
        ASSERT_EQ(run.lines.size(), 1u) << dumps[c.fault];
        QoXMLAppOutputMsgLine* line = run.lines.front().GetPointer();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(dynamic_cast<QoXMLValidatorErrorMsgMETA_NoAnalyzerForException*>(line), nullptr)
            << dumps[c.fault];

        // The kind's own text, every argument filled.
        const LocationList locations;
        QoXMLDataLocationList* list = locations.list;
        FaultRenderer renderer(list);
        renderer.ExpandMessageText(line->GetLevel(), *line);
        EXPECT_EQ(renderer.missing, 0) << dumps[c.fault];
        const std::string text = renderer.outputText.ToUTF8String();
        EXPECT_EQ(text, c.text) << dumps[c.fault];
        // The report the editor shows is that line.
        QoXMLValidatorErrorReport report;
        run.facade->GetErrorReport(report, list);
        EXPECT_EQ(report.message.ToUTF8String(), c.text);

        // The subject is the faulty node, and its link opens it.
        auto* info = dynamic_cast<QoXMLValidatorCommonMessageInfo*>(line);
        ASSERT_NE(info, nullptr);
        const QoXMLData* subject = info->Subject.GetXMLData();
        ASSERT_NE(subject, nullptr) << dumps[c.fault];
        const QoXMLData* element = *c.attribute != 0 ? subject->GetParent() : subject;
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(subject->IsAttribute(), *c.attribute != 0) << dumps[c.fault];
        if (*c.attribute != 0)
        {
            EXPECT_EQ(Utf8(subject->GetLocalName()), c.attribute) << dumps[c.fault];
        }
        EXPECT_EQ(XmlschemaPath(element), c.element) << dumps[c.fault];
        const int place = SourceLine(*storage, subject);
        EXPECT_EQ(place, FirstDifferingLine(small, TempFolder::Read(Copy(c.fault))))
            << "the copy's fault is not on the subject's line";
        const QoXMLAppOutputMsgLocationRef link = line->GetSubjectPart(list);
        ASSERT_NE(link.entry, nullptr) << dumps[c.fault];
        EXPECT_EQ(Utf8(link.entry->GetName()), Copy(c.fault));
        {
            std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> copy(
                xmlReadFile(Copy(c.fault).c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR), xmlFreeDoc);
            ASSERT_NE(copy, nullptr);
            const xmlNodePtr opened = WalkLocation(copy.get(), *link.entry);
            ASSERT_NE(opened, nullptr) << QoXIncludeLocationText(link);
            const xmlNodePtr openedElement = *c.attribute != 0 ? opened->parent : opened;
            EXPECT_EQ(opened->type, *c.attribute != 0 ? XML_ATTRIBUTE_NODE : XML_ELEMENT_NODE);
            EXPECT_STREQ(reinterpret_cast<const char*>(opened->name),
                         *c.attribute != 0 ? c.attribute : Utf8(element->GetLocalName()).c_str());
            EXPECT_EQ(xmlGetLineNo(openedElement), place) << QoXIncludeLocationText(link);
        }

        PeerError& own = ours[c.fault];
        own.line = place;
        own.path = XmlschemaPath(element);
        own.text = text;
    }

    const std::map<std::string, PeerError> lint = xmllintRun.get();
    std::map<std::string, PeerError> xmlschema;
    bool haveXmlschema = true;
    try
    {
        xmlschema = xmlschemaRun.get();
    }
    catch (const std::exception& e)
    {
        // python3-xmlschema missing: a failure under CI, which installs it, else the paths go unchecked.
        haveXmlschema = false;
        if (qo_test::UnderCI())
            ADD_FAILURE() << e.what();
        else
            std::cout << "python3-xmlschema gives no verdict, paths not compared: " << e.what() << "\n";
    }
    std::cout << "| copy | ours | xmllint | python3-xmlschema |\n";
    for (const FaultCase& c : kFaultCases)
    {
        SCOPED_TRACE(c.fault);
        const PeerError& own = ours[c.fault];
        const auto l = lint.find(Copy(c.fault));
        const auto x = xmlschema.find(Copy(c.fault));
        const PeerError none;
        const PeerError& theirs = l != lint.end() ? l->second : none;
        const PeerError& schemaPeer = x != xmlschema.end() ? x->second : none;
        std::cout << "| " << c.fault << " | line " << own.line << " " << own.path << ": " << own.text << " | "
                  << (theirs.any ? "line " + std::to_string(theirs.line) + ": " + theirs.text : "valid")
                  << " | "
                  << (schemaPeer.any
                          ? (schemaPeer.path.empty() ? "no path" : schemaPeer.path) + ": " + schemaPeer.text
                          : "valid")
                  << " |\n";
        if (*c.cause != 0)
            std::cout << "  listed: " << c.cause << "\n";

        // xmllint: on the faulty node's line, or (listed) no error at all.
        if (c.xmllint == PeerSees::Node)
        {
            EXPECT_TRUE(theirs.any) << "xmllint accepts the copy";
            EXPECT_EQ(theirs.line, own.line) << theirs.text;
        }
        else
        {
            EXPECT_FALSE(theirs.any) << "xmllint now reports the copy (listed: " << c.cause << "): line "
                                     << theirs.line << ": " << theirs.text;
        }

        // python3-xmlschema refuses every copy; its first error is at the faulty node's element, or
        // (listed) at its parent or without a path.
        if (!haveXmlschema)
            continue;
        EXPECT_TRUE(schemaPeer.any) << "python3-xmlschema accepts the copy";
        std::string expected = own.path;
        if (c.xmlschema == PeerSees::Parent)
            expected = own.path.substr(0, own.path.rfind('/'));
        else if (c.xmlschema == PeerSees::Nothing)
            expected.clear();
        EXPECT_EQ(schemaPeer.path, expected) << schemaPeer.text << " (listed: " << c.cause << ")";
    }
}

TEST_F(DocBook5Faults, FacetFailuresGiveTheirCauseLine)
{
    // DocBook's schema and the two it imports restrict types by enumerations only: the pattern and
    // length faults fail facets of built-in types (xs:NMTOKEN, xs:IDREFS).
    std::vector<std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>> documents;
    for (const char* name : {"docbook.xsd", "xml.xsd", "xlink.xsd"})
    {
        const std::string path = (fs::path(kDocBookSchema).parent_path() / name).string();
        documents.emplace_back(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR),
                               xmlFreeDoc);
        ASSERT_NE(documents.back(), nullptr) << path;
        EXPECT_EQ(SchemaElements(documents.back().get(),
                                 "//xs:pattern | //xs:length | //xs:minLength | //xs:maxLength")
                      .size(),
                  0u)
            << name << " has pattern or length facets of its own now: fail them in a copy";
    }
    xmlDocPtr schema = documents.front().get();
    const LocationList locations;
    QoXMLDataLocationList* list = locations.list;

    // A value outside an enumeration: the cause line lists the type's enumeration facets, in the
    // schema's order, each a link to its value in docbook.xsd.
    {
        const Validated run = Validate(Copy("enumeration"));
        ASSERT_EQ(run.lines.size(), 1u);
        const std::string dump = QoXIncludeDumpLines(*run.facade);
        const auto& children = run.lines.front()->GetChildLines();
        ASSERT_FALSE(children.empty()) << dump;
        auto* cause =
            dynamic_cast<QoXMLValidatorErrorMsgMAINCAUSE_enumerations*>(children.front().GetPointer());
        ASSERT_NE(cause, nullptr) << dump;
        QoXMLAppOutputMsgTextParts items;
        cause->CollectListParts(list, items);
        const std::vector<xmlNodePtr> facets = SchemaElements(
            schema, "//xs:element[@name='orderedlist']//xs:attribute[@name='numeration']//xs:enumeration");
        ASSERT_EQ(facets.size(), 5u);
        ASSERT_EQ(items.size(), facets.size()) << dump;
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].text.ToUTF8String(), Attribute(facets[i], "value"));
            const QoXMLAppOutputMsgLocationRef& target = items[i].definitionLink;
            ASSERT_NE(target.entry, nullptr) << items[i].text.ToUTF8String();
            EXPECT_EQ(Utf8(target.entry->GetName()), kDocBookSchema);
            const xmlNodePtr reached = WalkLocation(schema, *target.entry);
            ASSERT_NE(reached, nullptr) << QoXIncludeLocationText(target);
            EXPECT_EQ(reached->type, XML_ATTRIBUTE_NODE);
            EXPECT_EQ(reached->parent, facets[i])
                << QoXIncludeLocationText(target) << " is not the facet at line " << xmlGetLineNo(facets[i]);
        }
    }

    // A list below its minimum length: the cause line names the failed facet and its value. The facet is
    // xs:IDREFS's own, a component of the program's schema for schemas, which no link opens.
    {
        const Validated run = Validate(Copy("length"));
        ASSERT_EQ(run.lines.size(), 1u);
        const std::string dump = QoXIncludeDumpLines(*run.facade);
        const auto& children = run.lines.front()->GetChildLines();
        ASSERT_FALSE(children.empty()) << dump;
        QoXMLAppOutputMsgLine* cause = children.front().GetPointer();
        ASSERT_NE(dynamic_cast<QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation*>(cause), nullptr)
            << dump;
        FaultRenderer renderer(list);
        renderer.ExpandMessageText(cause->GetLevel(), *cause);
        EXPECT_EQ(renderer.missing, 0);
        EXPECT_EQ(renderer.outputText.ToUTF8String(), "Value '' violates 'minLength' facet value '1'.");
        QoXMLAppOutputMsgTextParts parts;
        cause->CollectArguments(cause->GetLevel(), list, parts);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(QoXIncludeLocationText(parts[0].link),
                  "fault-length.xml/book[0]/chapter[0]/section[0]/para[0]/indexterm[0]/@zone=");
        EXPECT_EQ(parts[2].link.entry, nullptr);
        EXPECT_EQ(parts[2].definitionLink.entry, nullptr);
    }

    // A value that xs:NMTOKEN's pattern refuses: the built-in type's lexical test rejects it, so no
    // pattern facet record is nested and the line gets the example value instead, itself an NMTOKEN.
    {
        const Validated run = Validate(Copy("pattern"));
        ASSERT_EQ(run.lines.size(), 1u);
        const std::string dump = QoXIncludeDumpLines(*run.facade);
        const auto& children = run.lines.front()->GetChildLines();
        ASSERT_GE(children.size(), 2u) << dump;
        auto* hint = dynamic_cast<QoXMLValidatorErrorMsgMAINHINT_example_values*>(children[0].GetPointer());
        ASSERT_NE(hint, nullptr) << dump;
        const std::string example = Utf8(hint->GetStoredArgument(1).c_str());
        EXPECT_FALSE(example.empty());
        EXPECT_EQ(example.find_first_of(" \t\r\n"), std::string::npos) << example;
        auto* datatype =
            dynamic_cast<QoXMLValidatorErrorMsgSchema_cvc_datatype_valid_1_2_1*>(children[1].GetPointer());
        EXPECT_NE(datatype, nullptr) << dump;
    }
}
