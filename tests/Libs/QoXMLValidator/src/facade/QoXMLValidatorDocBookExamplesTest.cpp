// The DocBook examples that Debian ships with docbook-xml (DocBook 4.0 to 4.5, their DTDs found
// through the system's catalogs by public or system identifier): loaded with DTD processing they
// give every element the attributes, defaults included, that libxml2 gives; validated, they are
// judged as libxml2 judges them; copies with one fault each are rejected with that fault's record,
// as xmllint and Xerces-C's SAX2Count reject them.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Libxml2Verdict.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace docbookexamplestest
{
namespace fs = std::filesystem;

// The folder is read at run time and nothing is copied into the test tree. When it is missing,
// Examples gives an empty list and the tests go through their missing-package branch.
const char* const ExamplesFolder = "/usr/share/doc/docbook-xml/examples";
const char* const LocalDTD45 = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

// Swallows libxml2's messages. The tests hand it to xmlSetGenericErrorFunc, because the default
// handler prints to stderr and would mix parser noise into the test output.
void Quiet(void*, const char*, ...) {}

// The examples whose name holds `part`, in name order.
std::vector<fs::path> Examples(const std::string& part)
{
    std::vector<fs::path> out;
    // The check comes first because directory_iterator throws on a folder that does not exist; an
    // empty result lets the callers report the missing package instead.
    if (!fs::is_directory(ExamplesFolder))
        return out;
    for (const auto& entry : fs::directory_iterator(ExamplesFolder))
    {
        const std::string name = entry.path().filename().string();
        // The part may stand anywhere in the name, so it has to be specific: "test-4" takes
        // test-4.5.xml but not a name like test-si-4.5.xml, where "si-" stands between the two
        // halves.
        if (entry.path().extension() == ".xml" && name.find(part) != std::string::npos)
            out.push_back(entry.path());
    }
    // A directory is listed in no defined order; sorting keeps the order of the traces the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Each element as "name[attribute=value attribute=value ...]" in document order, attributes sorted
// by name (defaulted ones come in the DTD's order on one side and the document's on the other).
using ElementAttributes = std::vector<std::string>;

// Takes the attributes by value because it sorts them. Line("book", {"lang=en", "id=a"}) gives
// "book[id=a lang=en]", and an element without attributes gives "book[]".
std::string Line(const std::string& element, std::vector<std::string> attributes)
{
    std::sort(attributes.begin(), attributes.end());
    std::string line = element + "[";
    for (size_t i = 0; i < attributes.size(); ++i)
        line += (i ? " " : "") + attributes[i];
    return line + "]";
}

// Walks a list of siblings and goes down into each element after writing it, which is document
// order. Started at the root element it also passes any comments and processing instructions after
// the root; the type test drops them.
void PeerAttributes(xmlNode* node, ElementAttributes& out)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        std::vector<std::string> attributes;
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            // The returned string is a copy that the caller frees. It can be null for an attribute
            // without content, which is written below as an empty value.
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            std::string name = reinterpret_cast<const char*>(attribute->name);
            // libxml2 keeps prefix and local name apart, so the qualified name is put together
            // again: "xml" and "lang" become "xml:lang", the form that OwnAttributes takes from
            // GetName. Element names, by contrast, are compared by local name on both sides.
            if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
                name = reinterpret_cast<const char*>(attribute->ns->prefix) + (":" + name);
            attributes.push_back(name + "=" + (value ? reinterpret_cast<const char*>(value) : ""));
            xmlFree(value);
        }
        out.push_back(Line(reinterpret_cast<const char*>(node->name), attributes));
        PeerAttributes(node->children, out);
    }
}

// libxml2 with entity substitution, the DTD loaded and its default attributes added.
bool PeerRead(const fs::path& file, ElementAttributes& out)
{
    // No validation flag is given, so an invalid but well-formed example still yields a tree; null
    // means that the file could not be read or parsed. XML_PARSE_NONET forbids fetching over the
    // network, so a DTD named by a web address has to be resolved through the catalogs.
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr,
                              XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NONET |
                                  XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return false;
    // The lines written to the output are copies, so the document can be freed right after the
    // walk.
    PeerAttributes(xmlDocGetRootElement(doc), out);
    xmlFreeDoc(doc);
    return true;
}

// Describes what lies below the node and not the node itself, so it is given the loaded document
// where PeerAttributes is given the root element. Both write an element before its descendants,
// which lets the two lists be compared entry by entry.
void OwnAttributes(QoXMLData* node, ElementAttributes& out)
{
    QoXMLDataInfosetIterator it = QoXMLDataInfosetIterator::ForNode(node);
    for (it.First(); it.IsValid(); it.Next())
    {
        QoXMLData* element = it.Current();
        // This iterator also meets attributes and text. They are passed over here, and the
        // attributes are gathered by the second iterator once their element is reached.
        if (element->GetKind() != QoXMLDataKind::Element)
            continue;
        std::vector<std::string> attributes;
        QoXMLDataInfosetIterator child = QoXMLDataInfosetIterator::ForNode(element);
        for (child.First(); child.IsValid(); child.Next())
        {
            QoXMLData* item = child.Current();
            if (!item->IsAttribute())
                continue;
            const char16_t* value = item->GetValue();
            // A null value is written as empty, just as on the libxml2 side, so an attribute with
            // an empty value compares equal whichever way it is stored.
            attributes.push_back(QoString(item->GetName()).ToUTF8String() + "=" +
                                 (value ? QoString(value).ToUTF8String() : ""));
        }
        out.push_back(Line(QoString(element->GetLocalName()).ToUTF8String(), attributes));
        OwnAttributes(element, out);
    }
}

// One facade reading through the system's catalogs, as libxml2 and xmllint do.
struct CatalogFacade
{
    CatalogFacade()
        : storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance()), facade(&storage, 52)
    {
    }
    // Returns null when loading fails and only then writes the failure text. Both callers keep the
    // CatalogFacade alive for as long as they use the returned node.
    QoXMLData* Load(const fs::path& file, std::string& failure)
    {
        const QoString location = QoString::FromUTF8(file.string());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        if (node == nullptr)
            failure = "load: " + (error.c_str() ? QoString(error.c_str()).ToUTF8String() : std::string());
        return node;
    }

    // The three members must stay in this order: storage is built with the address of the catalog
    // and the facade with the address of storage, and destruction in reverse order takes the
    // facade down first.
    QoXMLCatalog catalog{nullptr, true};
    QoXMLFileStorage storage;
    QoXMLValidator facade;
};

// Our verdict with validity checked: 0 when valid, else the first record's kind (-1: not loaded).
int32_t OwnVerdict(const fs::path& file, std::string& cause)
{
    // A new reader for each file keeps the records and grammars held by one facade from
    // influencing the verdict on the next file.
    CatalogFacade reader;
    QoXMLData* node = reader.Load(file, cause);
    if (node == nullptr)
        return -1;
    using V = QoXMLVal_XMLValidator_1_0;
    V validator(&reader.facade, QoSymbol());
    try
    {
        // Faults are reported by throwing, so the first one ends the run and coming back from this
        // call means valid.
        validator.ValidateNode(node, V::FlagDTD | V::FlagInstance | V::FlagValidity);
        return 0;
    }
    catch (const QoXMLValidatorException& record)
    {
        // Clause and value may be null, and a std::string cannot be built from a null pointer,
        // hence the two guards. The text reads as kind, clause and quoted value.
        cause = std::to_string(record.kind) + " " +
                (record.clause ? QoString(record.clause).ToUTF8String() : std::string()) + " '" +
                (record.value.c_str() ? QoString(record.value.c_str()).ToUTF8String() : std::string()) + "'";
        return record.kind;
    }
}

// Returns void because the ASSERT macros leave the function by a plain return. A fatal failure on
// one file therefore also ends the comparison of the files after it.
void CompareAttributes(const std::string& part)
{
    const std::vector<fs::path> files = Examples(part);
    if (files.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no examples in " << ExamplesFolder << " (Debian package docbook-xml)";
    xmlSetGenericErrorFunc(nullptr, Quiet);
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        ElementAttributes expected;
        ASSERT_TRUE(PeerRead(file, expected)) << "libxml2 cannot read it";
        CatalogFacade reader;
        std::string failure;
        QoXMLData* node = reader.Load(file, failure);
        ASSERT_NE(node, nullptr) << failure;
        // The attributes are read only after this run, so whatever it adds to the tree is part of
        // the comparison.
        reader.facade.Validate(node, false, false, false);
        const QoXMLValidatorException* record = reader.facade.GetCurrentException();
        // The message dereferences the record without a test of its own: it is built only when the
        // condition fails, and a null record satisfies the condition.
        ASSERT_TRUE(record == nullptr || record->kind == 0)
            << "kind " << record->kind << " "
            << (record->clause ? QoString(record->clause).ToUTF8String() : "");
        ElementAttributes ours;
        OwnAttributes(node, ours);
        EXPECT_EQ(ours, expected);
    }
}

void CompareVerdicts(const std::string& part)
{
    const std::vector<fs::path> files = Examples(part);
    if (files.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no examples in " << ExamplesFolder << " (Debian package docbook-xml)";
    xmlSetGenericErrorFunc(nullptr, Quiet);
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        std::string cause;
        const int32_t kind = OwnVerdict(file, cause);
        // Only acceptance is compared, since the two libraries number their errors differently. A
        // file that we cannot load has kind -1 and so counts as rejected, and an example that both
        // sides reject passes.
        EXPECT_EQ(kind == 0, Libxml2Verdict::ValidFile(file.c_str())) << cause;
    }
}

// A peer program's verdict on a file: whether it exits with success. Its messages are read and
// dropped.
bool ProgramAccepts(const std::vector<std::string>& arguments)
{
    // The shell takes the first argument as $0 and the rest as "$@", so paths need no quoting. It
    // joins stderr to stdout, so that one reading loop empties both, and exec puts the program in
    // the shell's place, so that Wait sees the program's own exit status.
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess child(command);
    child.CloseInput();
    std::string line;
    // The output is read to its end before waiting; a program with much to say would otherwise
    // block on a full pipe and not exit.
    while (child.ReadLine(line))
    {
    }
    const int status = child.Wait();
    // Death by a signal counts as rejection, and so does the shell's non-zero status when the
    // program cannot be started.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The DocBook 4.5 example with its DTD named by the local file, for peers without our catalogs.
std::string LocalExample45()
{
    std::string text = TempFolder::Read(std::string(ExamplesFolder) + "/test-4.5.xml");
    const size_t start = text.find("<!DOCTYPE");
    // The declaration is taken to end at the first '>' after its start, which holds for a DOCTYPE
    // without an internal subset. A missing start is carried over into end, so one test covers
    // both failures.
    const size_t end = start == std::string::npos ? start : text.find('>', start);
    if (end == std::string::npos)
        return {};
    // The count includes the '>' itself: with start 40 and end 120, 81 characters are replaced.
    // The new declaration ends in docbookx.dtd"> and the fixed-value case looks for exactly that
    // text.
    return text.replace(start, end + 1 - start, std::string("<!DOCTYPE book SYSTEM \"") + LocalDTD45 + "\">");
}

struct FaultCase
{
    const char* name;
    // Replacements made once each, at their first occurrence.
    std::vector<std::pair<std::string, std::string>> edits;
    // The kind of the first record that OwnVerdict must give; 0 marks the copy that every judge
    // has to accept.
    int32_t kind;
};
} // namespace docbookexamplestest

// The examples named by version ("test-4.5.xml"), by a wrong system identifier beside the public one,
// by the old location, by system path and by the published addresses that the catalogs rewrite.
TEST(DocBookExampleAttributesByPublicIdentifier, WithDefaultsEqualLibxml2)
{
    docbookexamplestest::CompareAttributes("test-4");
}
TEST(DocBookExampleAttributesWithWrongSystemIdentifier, WithDefaultsEqualLibxml2)
{
    docbookexamplestest::CompareAttributes("test-bad-si-");
}
TEST(DocBookExampleAttributesByOldLocation, WithDefaultsEqualLibxml2)
{
    docbookexamplestest::CompareAttributes("test-legacy-si-");
}
TEST(DocBookExampleAttributesBySystemPath, WithDefaultsEqualLibxml2)
{
    docbookexamplestest::CompareAttributes("test-si-4");
}
TEST(DocBookExampleAttributesByPublishedAddress, WithDefaultsEqualLibxml2)
{
    docbookexamplestest::CompareAttributes("test-si-url-");
}

// From here the same five groups are run again for their verdicts.
TEST(DocBookExampleValidityByPublicIdentifier, JudgedAsLibxml2Judges)
{
    docbookexamplestest::CompareVerdicts("test-4");
}
TEST(DocBookExampleValidityWithWrongSystemIdentifier, JudgedAsLibxml2Judges)
{
    docbookexamplestest::CompareVerdicts("test-bad-si-");
}
TEST(DocBookExampleValidityByOldLocation, JudgedAsLibxml2Judges)
{
    docbookexamplestest::CompareVerdicts("test-legacy-si-");
}
TEST(DocBookExampleValidityBySystemPath, JudgedAsLibxml2Judges)
{
    docbookexamplestest::CompareVerdicts("test-si-4");
}
TEST(DocBookExampleValidityByPublishedAddress, JudgedAsLibxml2Judges)
{
    docbookexamplestest::CompareVerdicts("test-si-url-");
}

// Copies of a valid example with one fault each: every judge rejects them, and our first record is
// the constraint that the fault breaks. The copy without a fault is accepted by all.
namespace docbookexamplestest
{
void RunFaultCases(const std::vector<docbookexamplestest::FaultCase>& cases)
{
    // Both are needed: the example supplies the text, and the DTD is named by its path in the
    // rewritten DOCTYPE.
    if (!std::filesystem::exists(docbookexamplestest::LocalDTD45) ||
        docbookexamplestest::Examples("test-4.5.xml").empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "DocBook 4.5 or its examples are missing (Debian package docbook-xml)";
    const bool withXmllint = std::filesystem::exists("/usr/bin/xmllint");
    const bool withXerces = std::filesystem::exists("/usr/bin/SAX2Count");
    // Elsewhere a missing peer is merely left out. Under CI it is a failure, but not a fatal one,
    // so the cases still run against libxml2 and any peer that is there.
    if (qo_test::UnderCI() && !(withXmllint && withXerces))
        ADD_FAILURE() << "xmllint or SAX2Count is not installed under CI: not compared";
    const std::string base = docbookexamplestest::LocalExample45();
    ASSERT_FALSE(base.empty());
    xmlSetGenericErrorFunc(nullptr, docbookexamplestest::Quiet);

    TempFolder folder;
    for (const docbookexamplestest::FaultCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        std::string text = base;
        // Edits apply one after another to the same text, so a later one sees the result of the
        // earlier ones.
        for (const auto& [from, to] : testCase.edits)
        {
            const size_t at = text.find(from);
            // An edit that finds nothing would leave a valid copy and blame the judges for
            // accepting it, so the run stops here.
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        // Each case overwrites the same file, so all judges must be done with it before the next
        // case begins.
        const std::string file = folder / "fault.xml";
        TempFolder::Write(file, text);
        std::string cause;
        EXPECT_EQ(docbookexamplestest::OwnVerdict(file, cause), testCase.kind) << cause;
        // Our own verdict is compared by kind above; the others are only asked whether they accept
        // the file.
        const bool valid = testCase.kind == 0;
        EXPECT_EQ(Libxml2Verdict::ValidFile(file.c_str()), valid) << "libxml2";
        if (withXmllint)
        {
            EXPECT_EQ(docbookexamplestest::ProgramAccepts({"/usr/bin/xmllint", "--valid", "--noout", file}),
                      valid)
                << "xmllint";
        }
        if (withXerces)
        {
            EXPECT_EQ(docbookexamplestest::ProgramAccepts({"/usr/bin/SAX2Count", "-v=always", file}), valid)
                << "SAX2Count";
        }
    }
}
} // namespace docbookexamplestest

TEST(DocBookExampleContentFaults, RejectedBesideXmllintAndXerces)
{
    // The unchanged copy is the control: it shows that the rejections come from the edits and not
    // from the rewritten DOCTYPE. The three faults break one constraint in different ways, by
    // order, by an unknown child and by character data where only elements may stand.
    docbookexamplestest::RunFaultCases({
        {"unchanged", {}, 0},
        {"element out of order",
         {{"<chapter><title>bar</title>", "<chapter><para>x</para><title>bar</title>"}},
         k_XMLVC_ElementValid},
        {"undeclared element", {{"<package>foo</package>", "<packet>foo</packet>"}}, k_XMLVC_ElementValid},
        {"text in element content", {{"<tbody>", "<tbody>text"}}, k_XMLVC_ElementValid},
    });
}

TEST(DocBookExampleAttributeFaults, RejectedBesideXmllintAndXerces)
{
    // Each edit leaves the content model satisfied, so the attribute is the only fault. The
    // duplicate ID needs two edits, because one "a" alone is valid, and the xref is put inside a
    // para, where DocBook allows it.
    docbookexamplestest::RunFaultCases({
        {"missing required attribute", {{"<tgroup cols=\"1\">", "<tgroup>"}}, k_XMLVC_RequiredAttribute},
        // DocBook declares no fixed attribute: the internal subset declares one first, which binds.
        {"wrong fixed value",
         {{"docbookx.dtd\">", "docbookx.dtd\" [<!ATTLIST book lang CDATA #FIXED \"en\">]>"},
          {"<book>", "<book lang=\"de\">"}},
         k_XMLVC_FixedAttributeDefault},
        {"value outside the enumeration",
         {{"<indexterm>", "<indexterm significance=\"huge\">"}},
         k_XMLVC_Enumeration},
        {"duplicate ID",
         {{"<chapter>", "<chapter id=\"a\">"}, {"<glossary>", "<glossary id=\"a\">"}},
         k_XMLVC_ID},
        {"IDREF to nothing", {{"foo\n</para>", "foo <xref linkend=\"nowhere\"/>\n</para>"}}, k_XMLVC_IDREF},
    });
}
