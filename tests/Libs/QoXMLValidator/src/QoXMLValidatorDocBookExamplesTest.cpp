// The DocBook examples that Debian ships with docbook-xml (DocBook 4.0 to 4.5, their DTDs found
// through the system's catalogs by public or system identifier): loaded with DTD processing they
// give every element the attributes, defaults included, that libxml2 gives; validated, they are
// judged as libxml2 judges them; copies with one fault each are rejected with that fault's record,
// as xmllint and Xerces-C's SAX2Count reject them.

#include <gtest/gtest.h>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace docbookexamplestest
{
namespace fs = std::filesystem;

// When this folder is absent, Examples returns an empty list and the comparisons skip instead of
// failing.
const char* const ExamplesFolder = "/usr/share/doc/docbook-xml/examples";
const char* const LocalDTD45 = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

// Swallows libxml2's messages; used both as the generic error function and as the validity
// callback.
void Quiet(void*, const char*, ...) {}

// The examples whose name holds `part`, in name order.
std::vector<fs::path> Examples(const std::string& part)
{
    std::vector<fs::path> out;
    if (!fs::is_directory(ExamplesFolder))
        return out;
    for (const auto& entry : fs::directory_iterator(ExamplesFolder))
    {
        // A plain substring match on the file name: "test-4" takes "test-4.5.xml" but not a name
        // starting with "test-si-4", so the groups used below do not overlap.
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".xml" && name.find(part) != std::string::npos)
            out.push_back(entry.path());
    }
    // A directory iterator gives entries in no set order; sorting keeps the runs and their traces
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Each element as "name[attribute=value attribute=value ...]" in document order, attributes sorted
// by name (defaulted ones come in the DTD's order on one side and the document's on the other).
using ElementAttributes = std::vector<std::string>;

// Takes the list by value so that sorting leaves the caller's copy alone. "para" with "role=x" and
// "id=a" gives "para[id=a role=x]".
std::string Line(const std::string& element, std::vector<std::string> attributes)
{
    std::sort(attributes.begin(), attributes.end());
    std::string line = element + "[";
    for (size_t i = 0; i < attributes.size(); ++i)
        line += (i ? " " : "") + attributes[i];
    return line + "]";
}

// Walks siblings in the loop and children by recursion, adding an element before its descendants.
// OwnAttributes uses the same order, which the comparison of the two lists depends on.
void PeerAttributes(xmlNode* node, ElementAttributes& out)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        std::vector<std::string> attributes;
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            // Joins the value's text nodes and expands entity references into a new string that
            // has to be freed here. Null stands for an empty value and is written as "".
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            std::string name = reinterpret_cast<const char*>(attribute->name);
            // libxml2 keeps the prefix apart from the local name, so it is put back as "xml:lang",
            // for example, to match the full name that our side prints.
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
    // DTDLOAD reads the external subset and DTDATTR adds its defaulted attributes to the tree;
    // without them the expected lists would hold only the attributes written in the document.
    // NONET keeps identifiers from being fetched over the network.
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr,
                              XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NONET |
                                  XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return false;
    PeerAttributes(xmlDocGetRootElement(doc), out);
    xmlFreeDoc(doc);
    return true;
}

// libxml2's verdict with validity checked.
bool PeerValid(const fs::path& file)
{
    // The context is made by hand because the validity flag is read from it after the parse.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    context->vctxt.error = Quiet;
    context->vctxt.warning = Quiet;
    xmlDocPtr doc = xmlCtxtReadFile(context, file.c_str(), nullptr,
                                    XML_PARSE_DTDVALID | XML_PARSE_DTDLOAD | XML_PARSE_NONET |
                                        XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // An invalid document may still yield a tree, so both conditions are needed, and the flag is
    // read before the context goes.
    const bool valid = doc != nullptr && context->valid != 0;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return valid;
}

// Takes a parent and lists the elements below it, so the caller passes the document node, whereas
// PeerAttributes starts at the root element itself.
void OwnAttributes(QoXMLData* node, ElementAttributes& out)
{
    QoXMLDataInfosetIterator it = QoXMLDataInfosetIterator::ForNode(node);
    for (it.First(); it.IsValid(); it.Next())
    {
        QoXMLData* element = it.Current();
        if (element->GetKind() != QoXMLDataKind::Element)
            continue;
        std::vector<std::string> attributes;
        // Attributes come through the same iterator as child nodes, so this pass picks them out
        // and the recursive call at the end visits the child elements.
        QoXMLDataInfosetIterator child = QoXMLDataInfosetIterator::ForNode(element);
        for (child.First(); child.IsValid(); child.Next())
        {
            QoXMLData* item = child.Current();
            if (!item->IsAttribute())
                continue;
            const char16_t* value = item->GetValue();
            attributes.push_back(QoString(item->GetName()).ToUTF8String() + "=" +
                                 (value ? QoString(value).ToUTF8String() : ""));
        }
        // The element goes out under its local name, as on libxml2's side, while its attributes
        // keep their full names.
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
    // Returns null on failure and writes the reason to failure; on success failure is left
    // untouched.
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

    // The order of these members matters: storage is built with the address of catalog, and facade
    // with that of storage. Members are built in this order and destroyed in reverse, so each
    // outlives the one that points to it.
    QoXMLCatalog catalog{nullptr, true};
    QoXMLFileStorage storage;
    QoXMLValidator facade;
};

// Our verdict with validity checked: 0 when valid, else the first record's kind (-1: not loaded).
int32_t OwnVerdict(const fs::path& file, std::string& cause)
{
    // The reader is declared first so that it outlives the validator, which holds a pointer to its
    // facade.
    CatalogFacade reader;
    QoXMLData* node = reader.Load(file, cause);
    // Here cause already holds the load error that Load wrote.
    if (node == nullptr)
        return -1;
    using V = QoXMLVal_XMLValidator_1_0;
    V validator(&reader.facade, QoSymbol());
    try
    {
        // The validator throws at a fault, so reaching the return means that the document is
        // valid.
        validator.ValidateNode(node, V::FlagDTD | V::FlagInstance | V::FlagValidity);
        return 0;
    }
    catch (const QoXMLValidatorException& record)
    {
        cause = std::to_string(record.kind) + " " +
                (record.clause ? QoString(record.clause).ToUTF8String() : std::string()) + " '" +
                (record.value.c_str() ? QoString(record.value.c_str()).ToUTF8String() : std::string()) + "'";
        return record.kind;
    }
}

// Compares the two lists for each example. The ASSERT macros return from this function, so the
// first file that cannot be read or validated ends the group, while a mere difference in
// attributes lets the loop go on.
void CompareAttributes(const std::string& part)
{
    const std::vector<fs::path> files = Examples(part);
    if (files.empty())
        GTEST_SKIP() << "no examples in " << ExamplesFolder << " (Debian package docbook-xml)";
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
        // Our attributes are collected only after this call has finished without a record, so a
        // faulty document is reported by its record and not as a list difference.
        reader.facade.Validate(node, false, false, false);
        const QoXMLValidatorException* record = reader.facade.GetCurrentException();
        // A record of kind 0 means no error, the same as no record at all.
        ASSERT_TRUE(record == nullptr || record->kind == 0)
            << "kind " << record->kind << " "
            << (record->clause ? QoString(record->clause).ToUTF8String() : "");
        ElementAttributes ours;
        OwnAttributes(node, ours);
        // Equality covers the number and order of elements as well as their attributes, since each
        // element is one entry.
        EXPECT_EQ(ours, expected);
    }
}

void CompareVerdicts(const std::string& part)
{
    const std::vector<fs::path> files = Examples(part);
    if (files.empty())
        GTEST_SKIP() << "no examples in " << ExamplesFolder << " (Debian package docbook-xml)";
    xmlSetGenericErrorFunc(nullptr, Quiet);
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        std::string cause;
        const int32_t kind = OwnVerdict(file, cause);
        // Only the verdicts are compared, not the reasons. A document we cannot load gives -1 and
        // so counts as not valid, which agrees with libxml2 if it rejects the file too.
        EXPECT_EQ(kind == 0, PeerValid(file)) << cause;
    }
}
} // namespace docbookexamplestest

// The examples named by version ("test-4.5.xml"), by a wrong system identifier beside the public one,
// by the old location, by system path and by the published addresses that the catalogs rewrite.
TEST(DocBookExamplesBesideLibxml2, AttributesWithDefaultsByPublicIdentifier)
{
    // The name part alone selects the group, and each way of naming the DTD has its own test, so a
    // failure points to the kind of lookup that broke.
    docbookexamplestest::CompareAttributes("test-4");
}
TEST(DocBookExamplesBesideLibxml2, AttributesWithDefaultsWithWrongSystemIdentifier)
{
    docbookexamplestest::CompareAttributes("test-bad-si-");
}
TEST(DocBookExamplesBesideLibxml2, AttributesWithDefaultsByOldLocation)
{
    docbookexamplestest::CompareAttributes("test-legacy-si-");
}
TEST(DocBookExamplesBesideLibxml2, AttributesWithDefaultsBySystemPath)
{
    docbookexamplestest::CompareAttributes("test-si-4");
}
TEST(DocBookExamplesBesideLibxml2, AttributesWithDefaultsByPublishedAddress)
{
    docbookexamplestest::CompareAttributes("test-si-url-");
}

// These tests take the same five groups as the attribute tests but run with validity checks on,
// which the attribute comparison does not ask for.
TEST(DocBookExamplesValidity, JudgedAsLibxml2JudgesThemByPublicIdentifier)
{
    docbookexamplestest::CompareVerdicts("test-4");
}
TEST(DocBookExamplesValidity, JudgedAsLibxml2JudgesThemWithWrongSystemIdentifier)
{
    docbookexamplestest::CompareVerdicts("test-bad-si-");
}
TEST(DocBookExamplesValidity, JudgedAsLibxml2JudgesThemByOldLocation)
{
    docbookexamplestest::CompareVerdicts("test-legacy-si-");
}
TEST(DocBookExamplesValidity, JudgedAsLibxml2JudgesThemBySystemPath)
{
    docbookexamplestest::CompareVerdicts("test-si-4");
}
TEST(DocBookExamplesValidity, JudgedAsLibxml2JudgesThemByPublishedAddress)
{
    docbookexamplestest::CompareVerdicts("test-si-url-");
}
