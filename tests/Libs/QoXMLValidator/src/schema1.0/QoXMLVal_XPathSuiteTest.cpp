// The selectors and fields of XMLSchema.xsd and of the W3C suite's identity-constraint sets compiled
// with their schema element as scope node, judged beside libxml2's compiler of the same subset and
// beside the suite's expected verdicts; and the nodes each compiled expression matches from every
// element of the suite's instance documents, beside libxml2's XPath evaluation of the same text with
// the same namespace bindings.

#include <gtest/gtest.h>

#include <libxml/pattern.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_XPathExpression.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/XPathSuiteSupport.h"

namespace xpathsuitetest
{
using namespace xpathsuite;

// Checks the expression compiler against libxml2 on two questions: whether a text compiles, and
// which nodes it then matches. Selectors and fields are collected from parsed schema trees as
// records that point into those trees, so a tree has to outlive its records. Both compilers get
// the same in-scope bindings, and a disagreement fails the test unless RejectionCause explains it,
// in which case it is only tallied. For matching, accepted expressions are compiled again and run
// from every element of the instance documents, both results being reduced to sets of element
// index and attribute name that compare directly.
void QuietSchemaErrors(void*, const char*, ...) {}
void QuietStructuredErrors(void*, xmlErrorPtr) {}

// The bindings as libxml2 takes them: URI, prefix, ..., null.
struct PeerNamespaces
{
    // Owns the characters that pairs points into, so the object must stay alive during the libxml2
    // call and a copy would still point into the original.
    std::vector<std::string> texts;
    std::vector<const xmlChar*> pairs;

    explicit PeerNamespaces(const std::map<std::u16string, std::u16string>& bindings)
    {
        for (const auto& [prefix, uri] : bindings)
        {
            // The map runs prefix to URI, but libxml2 expects the URI first: p bound to urn:p
            // becomes "urn:p", "p".
            texts.push_back(Utf8(uri.c_str()));
            texts.push_back(Utf8(prefix.c_str()));
        }
        // Pointers are taken only once texts is complete. Taking them in the loop above would
        // leave them dangling when the vector grows and moves its short strings.
        for (const std::string& t : texts)
            pairs.push_back(reinterpret_cast<const xmlChar*>(t.c_str()));
        // No count is passed to libxml2, so this null is what ends the list.
        pairs.push_back(nullptr);
    }
};

// Whether libxml2's compiler of the identity-constraint subset accepts the text.
bool PeerCompiles(const SchemaXPath& x)
{
    PeerNamespaces ns(InScopeNamespaces(x.element));
    const std::string text = Utf8(x.text.c_str());
    // The flag picks the grammar: attribute steps belong to fields only, so the same text can be
    // accepted as a field and refused as a selector. The result is null when the text does not
    // compile.
    xmlPatternPtr pattern =
        xmlPatterncompile(reinterpret_cast<const xmlChar*>(text.c_str()), nullptr,
                          x.isSelector ? XML_PATTERN_XSSEL : XML_PATTERN_XSFIELD, ns.pairs.data());
    xmlFreePattern(pattern);
    return pattern != nullptr;
}

// Whether libxml2 reads the schema document as a valid schema (what xmllint --schema decides first).
bool PeerSchemaValid(const fs::path& file)
{
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(file.string().c_str());
    // The same silent handler serves errors and warnings, since many suite schemas are invalid on
    // purpose and only the verdict counts.
    xmlSchemaSetParserErrors(context, QuietSchemaErrors, QuietSchemaErrors, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    const bool valid = schema != nullptr;
    xmlSchemaFree(schema);
    xmlSchemaFreeParserCtxt(context);
    return valid;
}

// Starts from a fresh expression each time, because Compile appends paths to those already held.
// Only the verdict survives; a caller that needs the paths has to compile again, as the matching
// test does.
bool Compiles(const SchemaXPath& x)
{
    QoXMLVal_XPathExpression expression;
    expression.Init(x.isSelector);
    return expression.Compile(x.text.c_str(), x.element);
}

// Joins both sets into one list. A metadata file that is absent adds no groups, so the list is
// empty only when neither set yields any, which the callers take as the sign to skip.
std::vector<SuiteGroup> IdentityConstraintGroups()
{
    std::vector<SuiteGroup> groups = ReadTestSet("msMeta/IdentityConstraint_w3c.xml");
    for (SuiteGroup& g : ReadTestSet("sunMeta/IdConstrDefs.testSet"))
        groups.push_back(g);
    return groups;
}

// Why we reject an expression that libxml2 accepts: libxml2 lets a '|' without a path after it pass,
// and steps after a field's attribute step. Empty for any other expression.
std::string RejectionCause(const std::u16string& text)
{
    // Trailing whitespace is passed over first, so "a| " is recognised like "a|". An empty or
    // blank text gives npos and has no cause here.
    const size_t last = text.find_last_not_of(u" \t\r\n");
    if (last != std::u16string::npos && text[last] == u'|')
        return "no path after '|' (libxml2 lets it pass)";
    // The slash must come before the next '|', or it belongs to another path. In "@a/b" the slash
    // is at 2 and there is no '|', so 2 < npos holds; in "@a|b/c" the slash at 4 lies behind the
    // '|' at 2. Only the first '@' is examined, so a later path with this form stays unexplained
    // and is reported as a failure.
    const size_t at = text.find(u'@');
    if (at != std::u16string::npos && text.find(u'/', at) < text.find(u'|', at))
        return "a step after the attribute step (libxml2 lets it pass)";
    return "";
}

TEST(QoXMLVal_XPathSuite, TheValuesOfXMLSchemaXsdCompile)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR).parent_path() / "w3c" / "XMLSchema.xsd";
    if (!fs::exists(file))
        GTEST_SKIP() << "no " << file;
    NodeHolder doc = ParseTree(file);
    ASSERT_NE(doc, nullptr);
    std::vector<SchemaXPath> xpaths;
    CollectXPaths(doc.get(), xpaths);
    // A fixed count keeps the loop from passing on an empty or shortened list if the collector
    // stops finding expressions.
    ASSERT_EQ(xpaths.size(), 14u);
    for (const SchemaXPath& x : xpaths)
    {
        SCOPED_TRACE(Utf8(x.text.c_str()));
        QoXMLVal_XPathExpression expression;
        expression.Init(x.isSelector);
        EXPECT_TRUE(expression.Compile(x.text.c_str(), x.element));
        EXPECT_TRUE(PeerCompiles(x));
        // Every path names elements of the schema namespace, or is "@name"/"@ref"-like in a field.
        for (const QoXMLVal_XPathLocationPath* path : expression.GetPaths())
        {
            for (const QoXMLVal_XPathStep& step : path->GetSteps())
            {
                // Attribute steps are left out because an unprefixed name there has no namespace,
                // and "*" because it names none. A "prefix:*" step is still checked, as it carries
                // a namespace.
                if (!step.IsAttribute() && !step.IsAnyName())
                {
                    EXPECT_TRUE(step.namespaceURI.EqualsText(u"http://www.w3.org/2001/XMLSchema"));
                }
            }
        }
    }
}

TEST(QoXMLVal_XPathSuite, IdentityConstraintSetsCompileAsLibxml2AndTheSuiteJudge)
{
    const std::vector<SuiteGroup> groups = IdentityConstraintGroups();
    if (groups.empty())
        GTEST_SKIP() << "the W3C XML Schema suite is absent";
    // These handlers are libxml2's global state and stay until they are reset at the end of the
    // test. Nothing in between may return early, which is why the checks there use EXPECT and
    // ADD_FAILURE and not ASSERT.
    xmlSetGenericErrorFunc(nullptr, QuietSchemaErrors);
    xmlSetStructuredErrorFunc(nullptr, QuietStructuredErrors);
    size_t expressions = 0;
    size_t rejected = 0;
    std::map<std::string, std::vector<std::string>> differences; // cause -> cases
    // (our verdict on the schema's expressions, libxml2's schema verdict, expected) -> schemas
    std::map<std::string, size_t> verdicts;
    std::set<fs::path> seen;
    for (const SuiteGroup& group : groups)
    {
        for (const fs::path& schema : group.schemas)
        {
            // Paths arrive canonicalised, so a schema shared by several groups is judged once,
            // against the expected verdict of the first group that lists it.
            if (!seen.insert(schema).second)
                continue;
            NodeHolder doc = ParseTree(schema);
            if (doc == nullptr)
            {
                differences["not read as a document (the suite's own fault or an encoding)"].push_back(
                    schema.filename().string());
                continue;
            }
            std::vector<SchemaXPath> xpaths;
            CollectXPaths(doc.get(), xpaths);
            bool allCompile = true;
            for (const SchemaXPath& x : xpaths)
            {
                ++expressions;
                const bool ours = Compiles(x);
                const bool peer = PeerCompiles(x);
                allCompile = allCompile && ours;
                rejected += ours ? 0 : 1;
                if (ours == peer)
                    continue;
                // A cause is sought only when we are the stricter side. If we accept what libxml2
                // rejects, the cause stays empty and the test fails.
                const std::string cause = ours ? "" : RejectionCause(x.text);
                const std::string what = schema.filename().string() + " '" + Utf8(x.text.c_str()) +
                                         "' ours " + (ours ? "accepts" : "rejects");
                if (cause.empty())
                {
                    ADD_FAILURE() << "libxml2 judges otherwise: " << what;
                }
                else
                {
                    differences[cause].push_back(what);
                }
            }
            // Without expressions allCompile is trivially true, and counting such a schema would
            // inflate the "expressions ok" verdicts.
            if (xpaths.empty())
                continue;
            // Builds a key such as "expression rejected, libxml2 invalid, suite invalid"; "-"
            // stands for a group with no expected verdict.
            const std::string key = std::string(allCompile ? "expressions ok" : "expression rejected") +
                                    ", libxml2 " + (PeerSchemaValid(schema) ? "valid" : "invalid") +
                                    ", suite " + (group.schemaExpected.empty() ? "-" : group.schemaExpected);
            ++verdicts[key];
            // An expression we reject makes the schema invalid: the suite must say so.
            if (!allCompile)
            {
                // Checked in this direction only: a schema whose expressions all compile may still
                // be invalid for some other reason.
                EXPECT_EQ(group.schemaExpected, "invalid") << schema;
            }
        }
    }
    std::ostringstream report;
    report << expressions << " expressions, " << rejected << " rejected\n";
    for (const auto& [key, count] : verdicts)
        report << "  " << count << " schemas: " << key << "\n";
    for (const auto& [cause, cases] : differences)
    {
        report << "  beside libxml2, " << cases.size() << " by cause: " << cause << "\n";
        for (const std::string& c : cases)
            report << "    " << c << "\n";
    }
    std::printf("%s", report.str().c_str());
    // Null puts libxml2's default handlers back for tests that run later in the same process.
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // Guards against a pass in which hardly any schema was read.
    EXPECT_GT(expressions, 1000u);
}

// An attribute or element of either tree by document order: the element's index, and for an
// attribute its qualified name.
using NodeKey = std::pair<size_t, std::string>;

// Asks Matches about each candidate in turn, where libxml2 returns a node set. The index in
// elements becomes the key, so the caller must pass the whole document's list, in the same order
// as the libxml2 list.
std::set<NodeKey> OurMatches(const QoXMLVal_XPathExpression& expression, const QoXMLData* context,
                             const std::vector<const QoXMLData*>& elements)
{
    std::set<NodeKey> out;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const QoXMLData* e = elements[i];
        bool inside = false;
        // Climbs from the element towards the root and stops at the context. The context counts as
        // inside itself, which "." needs; elements outside its subtree are never offered to
        // Matches.
        for (const QoXMLData* n = e; n != nullptr && !inside; n = n->GetParent())
            inside = n == context;
        if (!inside)
            continue;
        if (expression.Matches(context, e))
            out.insert({i, ""});
        for (QoXMLDataChildPos pos = e->BeginChildren(); !e->IsEnd(pos); pos = pos->next)
        {
            // The data tree keeps xmlns declarations among the attributes, while XPath's attribute
            // axis excludes them. Without this test "@*" would differ from libxml2 on any element
            // that declares a namespace.
            if (pos->node->IsAttribute() && !IsNamespaceDeclaration(pos->node) &&
                expression.Matches(context, pos->node))
                out.insert({i, Utf8(pos->node->GetName())});
        }
    }
    return out;
}

std::set<NodeKey> PeerMatches(xmlXPathContextPtr xpath, const std::string& text, const xmlNode* context,
                              const std::unordered_map<const xmlNode*, size_t>& index)
{
    std::set<NodeKey> out;
    // One XPath context serves all start elements of an expression, so its current node has to be
    // set before each evaluation.
    xpath->node = const_cast<xmlNode*>(context);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(text.c_str()), xpath);
    if (result == nullptr)
    {
        // An index that no element can have, so a failed evaluation cannot pass for an empty
        // match.
        out.insert({~size_t(0), "evaluation failed"});
        return out;
    }
    if (result->type == XPATH_NODESET && result->nodesetval != nullptr)
    {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
        {
            const xmlNode* n = result->nodesetval->nodeTab[i];
            if (n->type == XML_ELEMENT_NODE)
            {
                out.insert({index.at(n), ""});
            }
            else if (n->type == XML_ATTRIBUTE_NODE)
            {
                // libxml2 stores the local name and the prefix apart. They are joined again to
                // equal the qualified name used on our side, such as "p:x".
                std::string name = reinterpret_cast<const char*>(n->name);
                if (n->ns != nullptr && n->ns->prefix != nullptr)
                    name = std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
                // The parent of an attribute node is its owning element, which supplies the index.
                // at() throws if the node is not in the map, so the map must cover the whole
                // document.
                out.insert({index.at(n->parent), name});
            }
        }
    }
    xmlXPathFreeObject(result);
    return out;
}

// Formats a set for failure messages: element 0 and attribute x of element 3 give " 0 3@x". The
// empty name sorts first, so an element precedes its own attributes.
std::string Describe(const std::set<NodeKey>& nodes)
{
    std::string out;
    for (const NodeKey& k : nodes)
        out += " " + std::to_string(k.first) + (k.second.empty() ? "" : "@" + k.second);
    return out.empty() ? " (none)" : out;
}

TEST(QoXMLVal_XPathSuite, MatchesFromEveryElementAsLibxml2Evaluates)
{
    const std::vector<SuiteGroup> groups = IdentityConstraintGroups();
    if (groups.empty())
        GTEST_SKIP() << "the W3C XML Schema suite is absent";
    size_t comparisons = 0;
    size_t matchedNodes = 0;
    size_t skippedDocuments = 0;
    for (const SuiteGroup& group : groups)
    {
        if (group.instances.empty() || group.schemas.empty())
            continue;
        // The expressions of the group's schemas that compile, with their bindings.
        std::vector<NodeHolder> schemaTrees;
        std::vector<SchemaXPath> xpaths;
        for (const fs::path& schema : group.schemas)
        {
            NodeHolder doc = ParseTree(schema);
            if (doc == nullptr)
                continue;
            std::vector<SchemaXPath> found;
            CollectXPaths(doc.get(), found);
            // Rejected expressions have no nodes to compare, and the ASSERT on compiling again
            // below relies on this filter.
            for (const SchemaXPath& x : found)
                if (Compiles(x))
                    xpaths.push_back(x);
            // The collected records hold raw pointers into this tree, so it is kept until all
            // instances of the group are done.
            schemaTrees.push_back(std::move(doc));
        }
        for (const fs::path& instance : group.instances)
        {
            SCOPED_TRACE(instance.string());
            NodeHolder ours = ParseTree(instance);
            xmlDocPtr peer = xmlReadFile(instance.string().c_str(), nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            std::vector<const QoXMLData*> elements;
            std::vector<const xmlNode*> peerElements;
            if (ours != nullptr)
                CollectElements(ours.get(), elements);
            if (peer != nullptr)
                CollectPeerElements(reinterpret_cast<const xmlNode*>(peer), peerElements);
            // Equal counts are what allow index i to stand for the same element in both trees.
            // Documents that differ, or that either parser refuses, are counted as skipped; peer
            // may be null here, which xmlFreeDoc accepts.
            if (ours == nullptr || peer == nullptr || elements.size() != peerElements.size())
            {
                ++skippedDocuments;
                xmlFreeDoc(peer);
                continue;
            }
            std::unordered_map<const xmlNode*, size_t> index;
            for (size_t i = 0; i < peerElements.size(); ++i)
                index[peerElements[i]] = i;
            for (const SchemaXPath& x : xpaths)
            {
                QoXMLVal_XPathExpression expression;
                expression.Init(x.isSelector);
                ASSERT_TRUE(expression.Compile(x.text.c_str(), x.element));
                // A new context for each expression, because the bindings come from its own schema
                // element and must not leak into the next one.
                xmlXPathContextPtr xpath = xmlXPathNewContext(peer);
                // The temporary strings may die after each call, since libxml2 copies the prefix
                // and URI it registers. The pattern compiler's list, by contrast, needs
                // PeerNamespaces to hold them.
                for (const auto& [prefix, uri] : InScopeNamespaces(x.element))
                    xmlXPathRegisterNs(xpath, reinterpret_cast<const xmlChar*>(Utf8(prefix.c_str()).c_str()),
                                       reinterpret_cast<const xmlChar*>(Utf8(uri.c_str()).c_str()));
                const std::string text = Utf8(x.text.c_str());
                for (size_t i = 0; i < elements.size(); ++i)
                {
                    const std::set<NodeKey> mine = OurMatches(expression, elements[i], elements);
                    const std::set<NodeKey> theirs = PeerMatches(xpath, text, peerElements[i], index);
                    ++comparisons;
                    matchedNodes += mine.size();
                    EXPECT_EQ(mine, theirs)
                        << "'" << text << "' from element " << i << "\n  ours:" << Describe(mine)
                        << "\n  libxml2:" << Describe(theirs);
                }
                xmlXPathFreeContext(xpath);
            }
            xmlFreeDoc(peer);
        }
    }
    std::printf("%zu comparisons, %zu nodes matched, %zu documents skipped\n", comparisons, matchedNodes,
                skippedDocuments);
    // Two empty sets also compare equal, so the second bound makes sure that a fair number of real
    // matches were compared.
    EXPECT_GT(comparisons, 1000u);
    EXPECT_GT(matchedNodes, 100u);
}
// Every text of up to four characters over the grammar's alphabet, compiled both ways as selector and
// as field: the verdicts agree but where libxml2 lets a text outside the grammar pass.
TEST(QoXMLVal_XPathSuite, ShortTextsAsLibxml2Judges)
{
    NodeHolder doc = NewDocument();
    QoXMLScannerDriver driver(false);
    // Only p is declared, so "p:a" resolves while "a:p" exercises the undeclared prefix.
    ASSERT_TRUE(
        driver.ParseStringIntoXMLData(doc.get(), u"<s xmlns:p='urn:p'/>", 89, false, nullptr, false, false));
    const QoXMLData* scope = doc->GetFirstChildElement();
    const std::u16string alphabet = u"ap:*./@| ";
    std::vector<std::u16string> texts = {u""};
    // The texts from index from up to to are those of the previous length, and each round extends
    // them by every character. With 9 characters this gives 1 + 9 + 81 + 729 + 6561 = 7381 texts,
    // the empty one included.
    for (size_t from = 0, length = 1; length <= 4; ++length)
    {
        const size_t to = texts.size();
        for (size_t i = from; i < to; ++i)
            for (char16_t c : alphabet)
                texts.push_back(texts[i] + c);
        // Moves the window past the texts just extended, so that the next round does not extend
        // them again and produce duplicates.
        from = to;
    }
    size_t accepted = 0;
    std::map<std::string, size_t> differences;
    for (const std::u16string& text : texts)
    {
        for (bool isSelector : {true, false})
        {
            const SchemaXPath x{scope, isSelector, text};
            const bool ours = Compiles(x);
            const bool peer = PeerCompiles(x);
            accepted += ours ? 1 : 0;
            if (ours == peer)
                continue;
            // As with the suite's schemas, only a rejection of ours can be explained; "a|" is
            // tallied, while any text that we alone accept is a failure.
            const std::string cause = ours ? "" : RejectionCause(text);
            if (cause.empty())
            {
                ADD_FAILURE() << (isSelector ? "selector '" : "field '") << Utf8(text.c_str()) << "': ours "
                              << (ours ? "accepts" : "rejects") << ", libxml2 does not";
            }
            else
            {
                ++differences[cause];
            }
        }
    }
    // Doubled because each text is tried as selector and as field: 14762 compilations on each
    // side.
    std::printf("%zu texts, %zu accepted\n", texts.size() * 2, accepted);
    for (const auto& [cause, count] : differences)
        std::printf("  %zu by cause: %s\n", count, cause.c_str());
}
} // namespace xpathsuitetest
