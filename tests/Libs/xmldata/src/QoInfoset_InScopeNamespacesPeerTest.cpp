// Every element's in-scope namespaces, as the information-set view gives them, beside libxml2's
// namespace list of the same element (xmlGetNsList), over the conformance suite (its namespace tests
// among them) and the ontologies. libxml2 leaves out the predefined xml namespace, which the view
// always has in scope; it is set aside before comparing. Values are compared expanded, as the
// validator sees them. A document that breaks a namespace constraint is left out: libxml2 drops the
// offending declarations, while the view keeps the tree as written and the validator reports them.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "tests/Libs/xmldata/src/SuiteDocuments.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoinfoset_inscopenamespacespeertest
{
namespace fs = std::filesystem;

namespace
{
using InScopeNamespaceList = std::vector<std::string>;

void InScopeOurElements(QoXMLData* node, std::vector<QoXMLData*>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->IsElement())
            out.push_back(pos->node);
        InScopeOurElements(pos->node, out);
    }
}

// The elements of the document: with entity references kept, their content is the entity's.
void InScopePeerElements(xmlNodePtr node, std::vector<xmlNodePtr>& out)
{
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        out.push_back(child);
        InScopePeerElements(child, out);
    }
}

InScopeNamespaceList InScopeOurNamespaces(QoXMLData* element)
{
    InScopeNamespaceList out;
    QoInfoset_InformationItemIterator it =
        QoInfoset_InformationItem::FromElementNode(element).GetInScopeNamespaces();
    for (it.First(); it.IsValid(); it.Next())
    {
        const std::string prefix = Utf8(it.Current().GetDeclaredPrefix());
        if (prefix != "xml")
            out.push_back(prefix + "=" + Utf8(it.Current().GetRawText()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

InScopeNamespaceList InScopePeerNamespaces(xmlDocPtr doc, xmlNodePtr element)
{
    InScopeNamespaceList out;
    xmlNsPtr* list = xmlGetNsList(doc, element);
    for (xmlNsPtr* ns = list; ns != nullptr && *ns != nullptr; ++ns)
        out.push_back(peertest::Str((*ns)->prefix) + "=" + peertest::Str((*ns)->href));
    xmlFree(list);
    std::sort(out.begin(), out.end());
    return out;
}

std::string InScopeJoined(const InScopeNamespaceList& list)
{
    std::string out;
    for (const std::string& entry : list)
        out += (out.empty() ? "" : " ") + entry;
    return "{" + out + "}";
}

struct InScopeTally
{
    int documents = 0;
    long long elements = 0;
    long long declared = 0; // elements with at least one namespace in scope
    int rejected = 0;
    int namespaceErrors = 0;
    int entityElements = 0; // entities bring elements in: the trees differ until the validator expands them
};

// Whether libxml2 met a namespace error while it read the last document.
bool inScopeNamespaceError = false;

void InScopeErrorSink(void*, xmlError* error)
{
    if (error != nullptr && error->domain == XML_FROM_NAMESPACE && error->level >= XML_ERR_ERROR)
        inScopeNamespaceError = true;
}

// The first element whose lists differ, as a message; empty when all agree. Sets unexpanded when
// libxml2 kept an entity reference in a namespace name.
std::string InScopeFirstDifference(xmlDocPtr peer, const std::vector<QoXMLData*>& ourElements,
                                   const std::vector<xmlNodePtr>& peerElements, bool& unexpanded,
                                   long long& declared)
{
    declared = 0;
    for (size_t i = 0; i < ourElements.size(); ++i)
    {
        const InScopeNamespaceList mine = InScopeOurNamespaces(ourElements[i]);
        const InScopeNamespaceList theirs = InScopePeerNamespaces(peer, peerElements[i]);
        if (mine != theirs)
        {
            unexpanded = InScopeJoined(theirs).find('&') != std::string::npos;
            return "element " + std::to_string(i) + " <" + Utf8(ourElements[i]->GetName()) + ">: ours " +
                   InScopeJoined(mine) + ", libxml2 " + InScopeJoined(theirs);
        }
        declared += mine.empty() ? 0 : 1;
    }
    return std::string();
}

void InScopeCompareDocument(const fs::path& file, InScopeTally& tally)
{
    SCOPED_TRACE(file.string());
    NodeHolder ours = suitedocs::Parse(file);
    // First as written: entity references stay, and so the elements are those of the document itself.
    // Where a namespace name holds an entity reference, again with the entities replaced.
    for (int options : {0, int(XML_PARSE_NOENT)})
    {
        inScopeNamespaceError = false;
        xmlDocPtr peer =
            xmlReadFile(file.string().c_str(), nullptr,
                        options | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
        if (!ours || peer == nullptr)
        {
            ++tally.rejected;
            xmlFreeDoc(peer);
            return;
        }
        if (inScopeNamespaceError)
        {
            ++tally.namespaceErrors;
            xmlFreeDoc(peer);
            return;
        }
        if (options == 0)
        {
            QoXMLDataEntityError error;
            EXPECT_EQ(QoXMLDataExpandEntities(ours.get(), QoXMLDataEntityLimits(), &error),
                      QoXMLDataEntityResult::Done);
        }
        std::vector<QoXMLData*> ourElements;
        InScopeOurElements(ours.get(), ourElements);
        std::vector<xmlNodePtr> peerElements;
        InScopePeerElements(reinterpret_cast<xmlNodePtr>(peer), peerElements);
        if (ourElements.size() != peerElements.size())
        {
            // Only replaced entities bring elements of their own.
            EXPECT_NE(options, 0) << "ours " << ourElements.size() << " elements, libxml2 "
                                  << peerElements.size();
            ++tally.entityElements;
            xmlFreeDoc(peer);
            return;
        }
        bool unexpanded = false;
        long long declared = 0;
        const std::string difference =
            InScopeFirstDifference(peer, ourElements, peerElements, unexpanded, declared);
        xmlFreeDoc(peer);
        if (!difference.empty() && unexpanded && options == 0)
            continue;
        if (!difference.empty())
            ADD_FAILURE() << difference;
        tally.declared += declared;
        tally.elements += static_cast<long long>(ourElements.size());
        ++tally.documents;
        return;
    }
}

InScopeTally InScopeCompareAll(const std::vector<fs::path>& files)
{
    InScopeTally tally;
    xmlSetStructuredErrorFunc(nullptr, InScopeErrorSink);
    for (const fs::path& file : files)
        InScopeCompareDocument(file, tally);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return tally;
}

void InScopePrint(const char* what, const InScopeTally& tally)
{
    std::cout << "[ inscope  ] " << what << ": " << tally.documents << " documents, " << tally.elements
              << " elements (" << tally.declared << " with namespaces in scope) equal to libxml2's; "
              << tally.rejected << " rejected by either parser, " << tally.namespaceErrors
              << " breaking a namespace constraint, " << tally.entityElements
              << " with elements in entities\n";
}

TEST(QoInfosetInScopeNamespaces, NamespaceTestsOfTheConformanceSuite)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf" / "eduni" / "namespaces";
    const std::vector<fs::path> files = suitedocs::Collect({root}, {".xml"});
    if (files.empty())
        GTEST_SKIP() << "no namespace tests under " << root << " (shared test data missing)";
    const InScopeTally tally = InScopeCompareAll(files);
    InScopePrint("namespace tests", tally);
    EXPECT_GE(tally.documents, 25);
    EXPECT_GE(tally.declared, 25);
}

TEST(QoInfosetInScopeNamespaces, OtherDocumentsOfTheConformanceSuite)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    std::vector<fs::path> files = suitedocs::Collect({root}, {".xml"});
    if (files.empty())
        GTEST_SKIP() << "no conformance suite under " << root << " (shared test data missing)";
    const std::string namespaces = (root / "eduni" / "namespaces").string();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const fs::path& f) { return f.string().rfind(namespaces, 0) == 0; }),
                files.end());
    const InScopeTally tally = InScopeCompareAll(files);
    InScopePrint("conformance suite", tally);
    EXPECT_GT(tally.documents, 1000);
}

TEST(QoInfosetInScopeNamespaces, Ontologies)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "ontologies";
    const std::vector<fs::path> files = suitedocs::Collect({root}, {".xml", ".rdf", ".rdfs", ".owl"});
    if (files.empty())
        GTEST_SKIP() << "no ontologies under " << root << " (shared test data missing)";
    const InScopeTally tally = InScopeCompareAll(files);
    InScopePrint("ontologies", tally);
    EXPECT_EQ(tally.rejected, 0);
    EXPECT_GT(tally.declared, 1000);
}
} // namespace

} // namespace qoinfoset_inscopenamespacespeertest
