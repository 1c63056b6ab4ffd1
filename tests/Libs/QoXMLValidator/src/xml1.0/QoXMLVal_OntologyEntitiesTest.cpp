// The ontologies of the shared test data that declare entities (namespaces as entities, used in
// attribute values and namespace declarations): validated without error, and every attribute value
// and namespace declaration expanded as libxml2 expands it with entity substitution.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/infoset/QoXMLValInfosetCanonical.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;

// "element/attribute=value" in document order; namespace declarations as "element/xmlns:p=uri".
void OntologyLibxmlValues(xmlNode* node, std::vector<std::string>& out)
{
    // Writes an element's lines before descending, with its namespace declarations ahead of its
    // attributes. The lists are later compared as whole vectors, so OntologyOurValues has to
    // produce the same order.
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string element = reinterpret_cast<const char*>(node->name);
        // A default declaration has a null prefix and gives "element/xmlns=uri", without the
        // colon.
        for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
            out.push_back(element + "/xmlns" +
                          (ns->prefix ? std::string(":") + reinterpret_cast<const char*>(ns->prefix) : "") +
                          "=" + reinterpret_cast<const char*>(ns->href));
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            // The last argument 1 asks for entity references to be replaced by their content. The
            // returned string belongs to the caller, hence the xmlFree below, and it can be null
            // for an empty attribute, which is written as an empty value.
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            std::string name = reinterpret_cast<const char*>(attribute->name);
            if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
                name = reinterpret_cast<const char*>(attribute->ns->prefix) + (":" + name);
            out.push_back(element + "/" + name + "=" + (value ? reinterpret_cast<const char*>(value) : ""));
            xmlFree(value);
        }
        OntologyLibxmlValues(node->children, out);
    }
}

// Reports the elements below the given node, not the node itself, so the caller passes the
// document. Each value is expanded from its raw text by the validator, which must therefore know
// the document's entities already.
void OntologyOurValues(QoXMLData* node, QoXMLVal_XMLValidator_1_0& validator, std::vector<std::string>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child->GetKind() != QoXMLDataKind::Element)
            continue;
        const std::string element = QoString(child->GetLocalName()).ToUTF8String();
        std::vector<std::string> declarations;
        std::vector<std::string> attributes;
        // Attributes and namespace declarations are child nodes in this tree, in one common
        // sequence. They are sorted into two lists so that the declarations can be written first,
        // as on the libxml2 side.
        for (QoXMLDataChildPos a = child->BeginChildren(); !child->IsEnd(a); a = a->next)
        {
            if (!a->node->IsAttribute())
                continue;
            QoSymbol value;
            validator.NormalizeAttributeValue(value, a->node->GetText(),
                                              QoXMLVal_XMLValidator_1_0::ModeAttributeValue, 47);
            // The normalized value may have a null string, which is written as empty to match what
            // the libxml2 side writes for a null value.
            const std::string text = element + "/" + QoString(a->node->GetName()).ToUTF8String() + "=" +
                                     (value.c_str() ? QoString(value.c_str()).ToUTF8String() : "");
            (QoXMLData::IsNamespaceDeclarationName(a->node->GetName()) ? declarations : attributes)
                .push_back(text);
        }
        out.insert(out.end(), declarations.begin(), declarations.end());
        out.insert(out.end(), attributes.begin(), attributes.end());
        OntologyOurValues(child, validator, out);
    }
}

// The ontologies of the shared test data (up to 4 MB) whose text declares entities.
std::vector<fs::path> OntologyFilesWithEntities(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const char* folder : {"ontologies", "owl-tests", "rdf-tests"})
    {
        // A missing folder is passed over, so a partial set of test data still gives a list.
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        {
            if (!entry.is_regular_file() || entry.file_size() > 4000000)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            // A plain byte search is enough to choose candidates. It also picks up a file that has
            // the words only in a comment, which is then compared like the rest.
            if (bytes.str().find("<!ENTITY") != std::string::npos)
                files.push_back(entry.path());
        }
    }
    return files;
}
} // namespace

// Compares attribute values that are expanded on request from the raw node text. Each file runs
// through libxml2 first, then through loading, validation and expansion here, and the two line
// lists must be equal.
TEST(OntologyEntitiesBesideLibxml2, AttributesAndNamespaceDeclarations)
{
    const fs::path root(QO_TESTDATA_DIR);
    if (!fs::is_directory(root / "ontologies"))
        GTEST_SKIP() << "the shared ontologies are not in " << root;
    size_t compared = 0;
    for (const fs::path& path : OntologyFilesWithEntities(root))
    {
        {
            // XML_PARSE_NOENT makes libxml2 substitute the entities, and XML_PARSE_NONET keeps it
            // from fetching anything over the network. A file it cannot parse gives nothing to
            // compare with and is skipped.
            xmlDoc* peer =
                xmlReadFile(path.c_str(), nullptr,
                            XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            if (peer == nullptr)
                continue;
            std::vector<std::string> expected;
            OntologyLibxmlValues(xmlDocGetRootElement(peer), expected);
            // The expected lines are copies in std::string, so the tree can be released before our
            // side starts.
            xmlFreeDoc(peer);

            SCOPED_TRACE(path.string());
            QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
            QoXMLValidator facade(&storage, 52);
            const QoString location = QoString::FromUTF8(path.string());
            QoSymbol error;
            QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                                  error, false, nullptr);
            // A fatal check is needed because the node is used right below. It ends the whole
            // test, so the remaining files are not compared after a failed load.
            ASSERT_NE(node, nullptr) << QoString(error.c_str()).ToUTF8String();
            if (node->GetStore() != nullptr)
                node->GetStore()->SetInfosetBuilt(false);
            facade.Validate(node, false, false, false);
            const QoXMLValidatorException* record = facade.GetCurrentException();
            // No record and a record of kind 0 both count as no error. The message reads the
            // record without a null check, which works because the streamed parts are evaluated
            // only on failure, and the check cannot fail with a null record.
            EXPECT_TRUE(record == nullptr || record->kind == 0)
                << "kind " << record->kind << " "
                << (record->clause ? QoString(record->clause).ToUTF8String() : "");

            // The values are expanded by a validator built here, not by the one the facade used
            // above. It goes through the node with the DTD flag first, so that the entities are
            // known to it when OntologyOurValues asks for them.
            QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
            validator.ValidateNode(node, QoXMLVal_XMLValidator_1_0::FlagDTD);
            std::vector<std::string> ours;
            OntologyOurValues(node, validator, ours);
            EXPECT_EQ(ours, expected);
            ++compared;
        }
    }
    std::printf("ontologies with entities compared beside libxml2: %zu\n", compared);
    // Without this, a run in which no file qualified or libxml2 parsed none of them would pass
    // with nothing compared.
    EXPECT_GT(compared, 0u);
}

namespace
{
// Uses the four white space characters of XML. An empty text is blank too, since nothing other
// than a blank is found in it.
bool OntologyIsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// "element/attribute=value" and "element/#text=text" (the element's own character data, when not
// blank) in document order, from libxml2 with entity substitution and the DTD loaded.
void OntologyLibxmlInfoset(xmlNode* node, std::vector<std::string>& out)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string element = reinterpret_cast<const char*>(node->name);
        // Only this element's own lines: the helper walks the siblings and descends.
        xmlNode* next = node->next;
        xmlNode* children = node->children;
        node->next = nullptr;
        node->children = nullptr;
        OntologyLibxmlValues(node, out);
        // The links must be back before the text is gathered and the children are visited below,
        // and also for xmlFreeDoc, which finds the nodes through them.
        node->next = next;
        node->children = children;
        // Collects direct children only and joins them across child elements: for a<b>x</b>c the
        // outer element gets "ac" and b gets "x". Ordinary text and CDATA count alike, so a
        // different division into nodes makes no difference.
        std::string text;
        for (xmlNode* child = node->children; child != nullptr; child = child->next)
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
                text += reinterpret_cast<const char*>(child->content);
        // Leaving out blank text keeps indentation between elements out of the comparison.
        if (!OntologyIsBlank(text))
            out.push_back(element + "/#text=" + text);
        OntologyLibxmlInfoset(node->children, out);
    }
}

// The same from our information set.
void OntologyOurInfoset(QoXMLData* node, std::vector<std::string>& out)
{
    QoXMLDataInfosetIterator it = QoXMLDataInfosetIterator::ForNode(node);
    for (it.First(); it.IsValid(); it.Next())
    {
        QoXMLData* element = it.Current();
        if (element->GetKind() != QoXMLDataKind::Element)
            continue;
        const std::string name = QoString(element->GetLocalName()).ToUTF8String();
        std::vector<std::string> declarations;
        std::vector<std::string> attributes;
        std::string text;
        QoXMLDataInfosetIterator child = QoXMLDataInfosetIterator::ForNode(element);
        // Attributes and character data come out of the same iteration, so one pass fills all
        // three collections. A null value counts as empty.
        for (child.First(); child.IsValid(); child.Next())
        {
            QoXMLData* item = child.Current();
            const char16_t* value = item->GetValue();
            const std::string valueText = value ? QoString(value).ToUTF8String() : "";
            if (item->IsAttribute())
                (QoXMLData::IsNamespaceDeclarationName(item->GetName()) ? declarations : attributes)
                    .push_back(name + "/" + QoString(item->GetName()).ToUTF8String() + "=" + valueText);
            else if (item->GetKind() == QoXMLDataKind::Text || item->GetKind() == QoXMLDataKind::CData)
                text += valueText;
        }
        // Declarations, attributes, text, then the descendants: this is the order of
        // OntologyLibxmlInfoset, and the vectors match only if both keep to it.
        out.insert(out.end(), declarations.begin(), declarations.end());
        out.insert(out.end(), attributes.begin(), attributes.end());
        if (!OntologyIsBlank(text))
            out.push_back(name + "/#text=" + text);
        OntologyOurInfoset(element, out);
    }
}
} // namespace

// Goes further than the attribute test by comparing character data as well, and by reading the
// values the information set holds after validation.
TEST(OntologyEntitiesBesideLibxml2, InformationSet)
{
    const fs::path root(QO_TESTDATA_DIR);
    if (!fs::is_directory(root / "ontologies"))
        GTEST_SKIP() << "the shared ontologies are not in " << root;
    size_t compared = 0;
    for (const fs::path& path : OntologyFilesWithEntities(root))
    {
        {
            // XML_PARSE_DTDLOAD additionally loads an external DTD subset, so entities declared
            // there can be substituted too.
            xmlDoc* peer = xmlReadFile(path.c_str(), nullptr,
                                       XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NONET |
                                           XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            if (peer == nullptr)
                continue;
            std::vector<std::string> expected;
            OntologyLibxmlInfoset(xmlDocGetRootElement(peer), expected);
            xmlFreeDoc(peer);

            SCOPED_TRACE(path.string());
            QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
            QoXMLValidator facade(&storage, 52);
            std::string failure;
            // Loading and validation are one step here. On a null node the failure text explains
            // why, and the fatal check stops the test before the node is walked.
            QoXMLData* node = QoInfosetLoadAndValidate(facade, path.string(), failure);
            ASSERT_NE(node, nullptr) << failure;
            std::vector<std::string> ours;
            OntologyOurInfoset(node, ours);
            EXPECT_EQ(ours, expected);
            ++compared;
        }
    }
    std::printf("ontologies with entities compared as information sets beside libxml2: %zu\n", compared);
    // At least one file must have been compared, so that missing or unparsable data does not count
    // as success.
    EXPECT_GT(compared, 0u);
}
