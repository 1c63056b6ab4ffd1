// Entity declarations scanned into declaration nodes by the data-tree builder, inside and outside the
// external subset, at every window size. A declaration that a parameter-entity reference makes
// unreadable is closed at its '>' and kept as raw text whether or not the builder touched the
// declaration kind on the way (it resets it when an external identifier begins).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDecl.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"
#include "tests/Libs/QoXMLScanner/generated/EventRecorder.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"
#include "tests/Libs/xmldata/src/DataBuilderTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_entitydecldatabuildertest
{
using namespace scannertest;

namespace
{
struct BuiltDeclaration
{
    bool matched = false;
    std::string tree;
};

// The declaration scanned alone into a new DTD document; external: inside the external subset.
BuiltDeclaration Build(const std::u16string& text, const InputKind& kind, bool external)
{
    NodeHolder dtd(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
    QoXMLScannerXMLDataBuilder builder(dtd.get(), &QoXMLDataInitializer::Instance(), false);
    QoXMLScannerDriver driver(false);
    BuiltDeclaration out;
    out.matched =
        driver.ParseWithBuilder(MakeInput(text, kind), &builder, QoXMLScanner_EntityDecl, external, false);
    QoXMLData* result = builder.TakeResult();
    out.tree = result != nullptr ? databuildertest::DescribeChildren(result) : std::string("-");
    return out;
}

// The declaration with no builder at all: whether it matched.
bool CheckOnly(const std::u16string& text, bool external)
{
    QoXMLScannerDriver driver(false);
    return driver.ParseWithBuilder(MakeInput(text, {0, false}), nullptr, QoXMLScanner_EntityDecl, external,
                                   false);
}

struct Case
{
    const char* what;
    std::u16string text;
    bool external;
    bool matched;
    const char* tree;
};

const Case cases[] = {
    {"internal entity", u"<!ENTITY owl \"http://www.w3.org/2002/07/owl#\">", false, true,
     "ENTITY owl=\"http://www.w3.org/2002/07/owl#\""},
    {"external entity", u"<!ENTITY e SYSTEM \"a.xml\">", false, true, "ENTITY e=SYSTEM \"a.xml\""},
    {"unparsed entity", u"<!ENTITY e SYSTEM 'a.gif' NDATA gif >", false, true,
     "ENTITY e=SYSTEM 'a.gif' NDATA gif"},
    {"parameter entity", u"<!ENTITY % p 'v'>", false, true, "ENTITY % p='v'"},
    {"reference after the value", u"<!ENTITY e \"v\" %pe;>", true, true, "ENTITY e=\"v\" %pe;"},
    // The builder has reset the declaration kind at SYSTEM; the declaration is closed all the same.
    {"reference after the system literal", u"<!ENTITY e SYSTEM \"a\" %pe;>", true, true,
     "ENTITY e=SYSTEM \"a\" %pe;"},
    {"reference after the public keyword", u"<!ENTITY e PUBLIC %pe;>", true, true, "ENTITY e=PUBLIC %pe;"},
    {"reference outside the external subset", u"<!ENTITY e SYSTEM \"a\" %pe;>", false, false, "-"},
};

TEST(QoXMLScanner_EntityDeclDataBuilder, DeclarationNodesAtEveryWindow)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const InputKind& kind : AllInputKinds())
        {
            SCOPED_TRACE(Describe(kind));
            const BuiltDeclaration built = Build(c.text, kind, c.external);
            EXPECT_EQ(built.matched, c.matched);
            if (c.matched)
            {
                EXPECT_EQ(built.tree, c.tree);
            }
        }
        // One behaviour with or without a builder.
        EXPECT_EQ(CheckOnly(c.text, c.external), c.matched);
    }
}
} // namespace

} // namespace qoxmlscanner_entitydecldatabuildertest
