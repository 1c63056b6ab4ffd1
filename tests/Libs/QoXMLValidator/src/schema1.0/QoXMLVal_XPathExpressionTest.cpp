// The compiled identity-constraint expression: the paths and steps a text compiles to, prefixes
// resolved at the scope node (an undeclared prefix is an error), and which nodes of a small tree a
// compiled path matches from its context.

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_XPathExpression.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/NodeHolder.h"

namespace xpathexpressiontest
{
const char16_t* const Schema = u"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:p='urn:p'>"
                               u"<xs:selector xpath='x'/></xs:schema>";

// The text as a document; the first element below the root is the scope node of the tests.
struct SchemaFixture
{
    NodeHolder doc = NewDocument();
    const QoXMLData* scope = nullptr;

    explicit SchemaFixture(const char16_t* text = Schema)
    {
        QoXMLScannerDriver driver(false);
        EXPECT_TRUE(driver.ParseStringIntoXMLData(doc.get(), text, 89, false, nullptr, false, false));
        scope = doc->GetFirstChildElement()->GetFirstChildElement();
    }
};

// A path as text: ".//" before an unanchored path, then the steps "/[@]{ns}local", "*" for any name.
std::string PathsText(const QoXMLVal_XPathExpression& e)
{
    std::string out;
    for (const QoXMLVal_XPathLocationPath* path : e.GetPaths())
    {
        out += out.empty() ? "" : " | ";
        out += path->IsAnchored() ? "." : "./";
        for (const QoXMLVal_XPathStep& step : path->GetSteps())
        {
            out += "/";
            out += step.IsAttribute() ? "@" : "";
            if (step.IsAnyName())
            {
                out += "*";
                continue;
            }
            if (step.namespaceURI.GetPointer() != nullptr)
                out += "{" + QoString(step.namespaceURI.c_str()).ToUTF8String() + "}";
            out += step.localName.GetPointer() != nullptr ? QoString(step.localName.c_str()).ToUTF8String()
                                                          : "*";
        }
    }
    return out;
}

struct CompileCase
{
    bool isSelector;
    const char16_t* text;
    bool valid;
    const char* paths;
};

const CompileCase compileCases[] = {
    {true, u".//p:a | b", true, ".//{urn:p}a | ./b"},
    {false, u".", true, "."},
    {true, u"./a", true, "./a"},
    {true, u"*", true, "./*"},
    {false, u"@*", true, "./@*"},
    {true, u"p:*", true, "./{urn:p}*"},
    {false, u"a/p:b/@p:c", true, "./a/{urn:p}b/@{urn:p}c"},
    {true, u"xml:a", true, "./{http://www.w3.org/XML/1998/namespace}a"},
    {false, u"@a/b", false, "./@a"},
    {true, u"", false, "."},
    {true, u"a|", false, "./a | ."},
    {true, u"a| ", false, "./a | . | ."},
    // XPath makes an undeclared prefix an error: a mistyped prefix must not silently match nothing.
    {true, u"q:a", false, "."},
    {false, u"a/@q:*", false, "./a"},
    // The axes spelt out compile to the steps of their abbreviations.
    {true, u"child::p:a | . // child::*", true, "./{urn:p}a | .//*"},
    {false, u"child::a/attribute::p:b", true, "./a/@{urn:p}b"},
    {false, u"attribute :: *", true, "./@*"},
    {false, u"attribute::p:*", true, "./@{urn:p}*"},
    {true, u"attribute::a", false, "."},
    {true, u"child::q:a", false, "."},
};

TEST(QoXMLVal_XPathExpression, CompilesToPathsAndSteps)
{
    SchemaFixture schema;
    for (const CompileCase& c : compileCases)
    {
        SCOPED_TRACE(QoString(c.text).ToUTF8String());
        QoXMLVal_XPathExpression e;
        e.Init(c.isSelector);
        EXPECT_EQ(e.Compile(c.text, schema.scope), c.valid);
        EXPECT_EQ(e.IsValid(), c.valid);
        EXPECT_EQ(PathsText(e), c.paths);
    }
}

TEST(QoXMLVal_XPathExpression, PrefixesNeedADeclarationInScope)
{
    QoXMLVal_XPathExpression e;
    e.Init(true);
    EXPECT_FALSE(e.Compile(u"p:a", nullptr)) << "no scope node declares nothing";
    e.Clear();
    EXPECT_TRUE(e.Compile(u"a", nullptr));
    // The nearest declaration of the prefix wins.
    SchemaFixture inner(u"<s xmlns:p='urn:outer'><k xmlns:p='urn:inner'/></s>");
    e.Clear();
    ASSERT_TRUE(e.Compile(u"p:a", inner.scope));
    EXPECT_EQ(PathsText(e), "./{urn:inner}a");
}

TEST(QoXMLVal_XPathExpression, CompilingAgainAppendsAndClearEmpties)
{
    SchemaFixture schema;
    QoXMLVal_XPathExpression e;
    e.Init(true);
    ASSERT_TRUE(e.Compile(u"a", schema.scope));
    ASSERT_FALSE(e.Compile(u"a/", schema.scope));
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.GetPaths().size(), 2u);
    e.Clear();
    EXPECT_TRUE(e.GetPaths().empty());
    e.Init(false);
    EXPECT_TRUE(e.IsValid());
    EXPECT_FALSE(e.IsSelector());
}

// context: the element c; the names say where each node lies.
const char16_t* const Instance = u"<r xmlns:p='urn:p'>"
                                 u"<c id='0'><a x='1'><b y='2'><a><b/></a></b></a><b/><p:a p:x='3'/>text</c>"
                                 u"<a/></r>";

struct MatchCase
{
    bool isSelector;
    const char16_t* text;
    const char* matches; // the matched nodes of the context's subtree, in document order
};

const MatchCase matchCases[] = {
    {true, u"a/b", "c/a/b"},
    {true, u".//a/b", "c/a/b c/a/b/a/b"},
    {true, u".", "c"},
    {true, u".//.", "c c/a c/a/b c/a/b/a c/a/b/a/b c/b c/p:a"},
    {true, u"*", "c/a c/b c/p:a"},
    {true, u"p:*", "c/p:a"},
    {true, u"a", "c/a"},
    {false, u"@*", "c/@id"},
    {false, u"a/@x | p:a/@p:x", "c/a/@x c/p:a/@p:x"},
    {false, u".//@*", "c/@id c/a/@x c/a/b/@y c/p:a/@p:x"},
    {false, u"@p:*", ""},
};

void Walk(const QoXMLVal_XPathExpression& e, const QoXMLData* context, const QoXMLData* node,
          const std::string& path, std::string& out)
{
    const std::string here = path + QoString(node->GetName()).ToUTF8String();
    if (e.Matches(context, node))
        out += (out.empty() ? "" : " ") + here;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (child->IsAttribute())
        {
            if (e.Matches(context, child))
                out += (out.empty() ? "" : " ") + here + "/@" + QoString(child->GetName()).ToUTF8String();
        }
        else if (child->IsElement())
        {
            Walk(e, context, child, here + "/", out);
        }
        else if (e.Matches(context, child))
        {
            out += " (a node that is no element)";
        }
    }
}

TEST(QoXMLVal_XPathExpression, MatchesTheNodesBelowTheContext)
{
    SchemaFixture instance(Instance);
    const QoXMLData* context = instance.scope;
    for (const MatchCase& c : matchCases)
    {
        SCOPED_TRACE(QoString(c.text).ToUTF8String());
        QoXMLVal_XPathExpression e;
        e.Init(c.isSelector);
        ASSERT_TRUE(e.Compile(c.text, instance.doc->GetFirstChildElement()));
        std::string out;
        Walk(e, context, context, "", out);
        EXPECT_EQ(out, c.matches);
    }
}
} // namespace xpathexpressiontest
