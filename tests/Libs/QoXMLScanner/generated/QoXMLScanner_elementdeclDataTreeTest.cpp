// Element-type declarations run through the driver into a DTD node: the events of the real
// productions build the content models that the data-tree builder promises for them, and a
// declaration skipped after a parameter-entity reference keeps its content specification as text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/DataBuilderTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_elementdecldatatreetest
{
using namespace databuildertest;

namespace
{
std::string Build(const char16_t* text, bool peReferences)
{
    NodeHolder dtd(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
    QoXMLScannerDriver driver(false);
    if (!driver.ParseStringIntoXMLData(dtd.get(), text, 9, peReferences, nullptr, false, false))
        return "failed";
    return DescribeTree(dtd.get());
}

TEST(QoXMLScanner_elementdeclDataTree, ContentModelsBecomeDeclarationNodes)
{
    const struct
    {
        const char16_t* text;
        const char* tree;
    } rows[] = {
        {u"<!ELEMENT e ((a|b)*, c?)>", "#2:(E e/2.0(E /3.3(E a/0.0,E b/0.0),E c/0.1))"},
        {u"<!ELEMENT e ((a)+)>", "#2:(E e/2.0(E /3.2(E a/0.0)))"},
        {u"<!ELEMENT p (#PCDATA|em|b)*>", "#2:(E p/1.0(E em/0.0,E b/0.0))"},
        {u"<!ELEMENT p (#PCDATA)>", "#2:(E p/0.0)"},
        {u"<!ELEMENT p (#PCDATA)*>", "#2:(E p/1.0)"},
        {u"<!ELEMENT br EMPTY>", "#2:(E br/4.0)"},
        {u"<!ELEMENT any ANY>", "#2:(E any/5.0)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Build(row.text, false), row.tree) << Utf8(row.text);
    // A broken model builds nothing.
    EXPECT_EQ(Build(u"<!ELEMENT e (a|b,c)>", false), "failed");
}

TEST(QoXMLScanner_elementdeclDataTree, ASkippedDeclarationKeepsItsContentSpecificationAsText)
{
    EXPECT_EQ(Build(u"<!ELEMENT x (a %p;)>", true), "#2:(E x/6.0=(a %p;))");
    // A reference that stands for the content specification is kept as written.
    EXPECT_EQ(Build(u"<!ELEMENT x %c;>", true), "#2:(E x/6.0=%c;)");
}
} // namespace

} // namespace qoxmlscanner_elementdecldatatreetest
