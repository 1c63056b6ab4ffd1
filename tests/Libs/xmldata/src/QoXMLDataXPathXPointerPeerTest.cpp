// The addresses of real elements: at the start tag of sampled elements of the ontologies and of the
// DocBook examples that Debian ships, the XPath selects exactly that element under libxml2's XPath,
// and the element() pointer, in an xi:include that xmllint --xinclude resolves, brings in that same
// element. Large files are sampled more thinly, so that each test stays short under the sanitizers.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataXPathXPointer.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataxpathxpointerpeertest
{
namespace xpathxpointerpeertest
{
namespace fs = std::filesystem;

std::string Utf8(std::u16string_view text)
{
    return QoString(std::u16string(text).c_str()).ToUTF8String();
}

void CollectOurElements(const QoXMLData* node, std::vector<const QoXMLData*>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
        {
            out.push_back(pos->node);
            CollectOurElements(pos->node, out);
        }
}

void CollectPeerElements(const xmlNode* node, std::vector<const xmlNode*>& out)
{
    for (const xmlNode* n = node->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
        {
            out.push_back(n);
            CollectPeerElements(n, out);
        }
}

size_t DescendantElements(const xmlNode* node)
{
    size_t count = 0;
    for (const xmlNode* n = node->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            count += 1 + DescendantElements(n);
    return count;
}

// The text of the subtree and the names of its elements, in document order (libxml2's own content
// function is too slow for the largest subtrees under the sanitizers).
void AppendContent(const xmlNode* node, std::string& out)
{
    for (const xmlNode* n = node->children; n != nullptr; n = n->next)
    {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
        {
            if (n->content != nullptr)
                out += reinterpret_cast<const char*>(n->content);
        }
        else if (n->type == XML_ELEMENT_NODE)
        {
            out += "<";
            out += reinterpret_cast<const char*>(n->name);
            out += ">";
            AppendContent(n, out);
        }
    }
}

std::string Content(const xmlNode* node)
{
    std::string out;
    AppendContent(node, out);
    return out;
}

std::string PeerName(const xmlNode* node)
{
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns != nullptr && node->ns->href != nullptr)
        name = "{" + std::string(reinterpret_cast<const char*>(node->ns->href)) + "}" + name;
    return name;
}

// The XPath as libxml2 evaluates it: a step written without a prefix names an element of no namespace
// in XPath 1.0, so a step whose element lies in a default namespace gets a prefix of its own bound to
// that namespace; written prefixes are bound to their elements' namespaces. False when one prefix
// stands for two namespaces along the path.
bool BindForPeer(const std::u16string& xpath, const xmlNode* element, xmlXPathContextPtr context,
                 std::string& rewritten)
{
    std::vector<const xmlNode*> chain;
    for (const xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent)
        chain.insert(chain.begin(), n);
    std::vector<std::u16string> steps;
    for (size_t at = 1; at <= xpath.size();)
    {
        const size_t slash = std::min(xpath.find(u'/', at), xpath.size());
        steps.push_back(xpath.substr(at, slash - at));
        at = slash + 1;
    }
    if (steps.size() != chain.size())
        return false;
    std::map<std::string, std::string> bound;
    rewritten.clear();
    for (size_t k = 0; k < steps.size(); ++k)
    {
        std::string step = Utf8(steps[k]);
        const std::string uri = chain[k]->ns != nullptr && chain[k]->ns->href != nullptr
                                    ? reinterpret_cast<const char*>(chain[k]->ns->href)
                                    : "";
        const size_t colon = step.find(':');
        std::string prefix;
        if (colon != std::string::npos)
            prefix = step.substr(0, colon);
        else if (!uri.empty())
        {
            prefix = "d" + std::to_string(k);
            step = prefix + ":" + step;
        }
        if (!prefix.empty())
        {
            const auto [it, added] = bound.emplace(prefix, uri);
            if (!added && it->second != uri)
                return false;
            xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                               reinterpret_cast<const xmlChar*>(uri.c_str()));
        }
        rewritten += "/" + step;
    }
    return true;
}

struct Sample
{
    size_t index;
    std::string xpointer;
};

void CheckFile(const fs::path& file, size_t& checked)
{
    SCOPED_TRACE(file.string());
    std::u16string text;
    ASSERT_TRUE(QoDecodeTestFile(file, text));
    NodeHolder doc = NewDocument();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseStringIntoXMLData(doc.get(), text.c_str(), 89, false, nullptr, false, false));
    // Entities expanded, as xmllint's output has them.
    xmlDocPtr peer = xmlReadFile(file.string().c_str(), nullptr,
                                 XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                     XML_PARSE_HUGE);
    ASSERT_NE(peer, nullptr);
    std::vector<const QoXMLData*> ours;
    std::vector<const xmlNode*> theirs;
    CollectOurElements(doc.get(), ours);
    CollectPeerElements(reinterpret_cast<const xmlNode*>(peer), theirs);
    ASSERT_EQ(ours.size(), theirs.size());

    // Every scan reads the whole text: the larger the file, the fewer elements.
    const size_t wanted = std::clamp<size_t>(2000000 / (text.size() + 1), 8, 250);
    const size_t count = std::min(wanted, ours.size());
    std::vector<Sample> samples;
    for (size_t s = 0; s < count; ++s)
    {
        const size_t i = count == 1 ? 0 : s * (ours.size() - 1) / (count - 1);
        const QoXMLData* element = ours[i];
        const uint64_t nameStart = static_cast<uint64_t>(element->GetSourceStart()) + 1;
        const uint64_t nameEnd = nameStart + std::char_traits<char16_t>::length(element->GetName());
        QoString xpath, xpointer;
        ASSERT_TRUE(ComputeXPathAndXPointer(text.c_str(), nullptr, nullptr, nameStart, nameEnd, nameStart,
                                            &xpath, &xpointer))
            << i;
        xmlXPathContextPtr context = xmlXPathNewContext(peer);
        std::string rewritten;
        ASSERT_TRUE(BindForPeer(std::u16string(xpath.View()), theirs[i], context, rewritten))
            << xpath.ToUTF8String();
        xmlXPathObjectPtr result =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(rewritten.c_str()), context);
        ASSERT_NE(result, nullptr) << rewritten;
        const bool one = result->nodesetval != nullptr && result->nodesetval->nodeNr == 1 &&
                         result->nodesetval->nodeTab[0] == theirs[i];
        EXPECT_TRUE(one) << "element " << i << ": " << xpath.ToUTF8String() << " as " << rewritten;
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        samples.push_back({i, xpointer.ToUTF8String()});
    }

    // One include per sample, resolved in one run of xmllint.
    TempFolder folder;
    std::string wrapper = "<w xmlns:xi='http://www.w3.org/2001/XInclude'>";
    for (const Sample& s : samples)
        wrapper += "<xi:include href='" + fs::absolute(file).string() + "' xpointer='" + s.xpointer + "'/>";
    wrapper += "</w>";
    TempFolder::Write(folder / "wrapper.xml", wrapper);
    ChildProcess xmllint({"/usr/bin/xmllint", "--xinclude", "--nonet", "--huge", folder / "wrapper.xml"});
    std::string output, line;
    while (xmllint.ReadLine(line))
        output += line + "\n";
    xmlDocPtr resolved = xmlReadMemory(output.data(), static_cast<int>(output.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_HUGE);
    ASSERT_NE(resolved, nullptr) << "xmllint wrote no document";
    std::vector<const xmlNode*> included;
    for (const xmlNode* n = xmlDocGetRootElement(resolved)->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            included.push_back(n);
    ASSERT_EQ(included.size(), samples.size());
    for (size_t s = 0; s < samples.size(); ++s)
    {
        const xmlNode* original = theirs[samples[s].index];
        EXPECT_EQ(PeerName(included[s]), PeerName(original)) << samples[s].xpointer;
        EXPECT_EQ(DescendantElements(included[s]), DescendantElements(original)) << samples[s].xpointer;
        EXPECT_EQ(Content(included[s]), Content(original)) << samples[s].xpointer;
    }
    checked += samples.size();
    xmlFreeDoc(resolved);
    xmlFreeDoc(peer);
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::vector<std::string>& extensions)
{
    std::vector<fs::path> out;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::find(extensions.begin(), extensions.end(), entry.path().extension().string()) !=
            extensions.end())
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The ontologies below or above a size; the large ones make a suite of their own.
std::vector<fs::path> Ontologies(bool large)
{
    std::vector<fs::path> out;
    for (const fs::path& file : FilesIn(fs::path(QO_TESTDATA_DIR) / "ontologies", {".rdf", ".rdfs", ".owl"}))
        if ((fs::file_size(file) > 1000000) == large)
            out.push_back(file);
    return out;
}

void CheckFiles(const std::vector<fs::path>& files)
{
    if (files.empty())
        GTEST_SKIP() << "no files";
    if (!fs::exists("/usr/bin/xmllint"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "no xmllint (package libxml2-utils)";
    size_t checked = 0;
    for (const fs::path& file : files)
        CheckFile(file, checked);
    std::printf("%zu elements of %zu files\n", checked, files.size());
}

TEST(QoXMLDataXPathXPointerPeer, OntologyElements)
{
    CheckFiles(Ontologies(false));
}

TEST(QoXMLDataXPathXPointerLargePeer, OntologyElements)
{
    CheckFiles(Ontologies(true));
}

TEST(QoXMLDataXPathXPointerDocBookPeer, ExampleElements)
{
    CheckFiles(FilesIn("/usr/share/doc/docbook-xml/examples", {".xml"}));
}
} // namespace xpathxpointerpeertest

} // namespace qoxmldataxpathxpointerpeertest
