// Attribute-list declarations of a document's internal subset, parsed through the driver into the
// data tree: every type, default and value reaches its node with the type code the declaration
// writer reads back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/DataBuilderTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_attlistdecltreetest
{
namespace
{
constexpr int32_t Document = 89;

// The attribute-list nodes under the document type declaration.
std::string AttlistNodes(const std::u16string& document)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    if (!driver.ParseStringIntoXMLData(doc.get(), document.c_str(), Document, false, nullptr, false, false))
        return "failed";
    std::string out;
    for (QoXMLDataChildPos pos = doc->BeginChildren(); !doc->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::Doctype)
            continue;
        const QoXMLData* doctype = pos->node;
        for (QoXMLDataChildPos d = doctype->BeginChildren(); !doctype->IsEnd(d); d = d->next)
            if (d->node->GetKind() == QoXMLDataKind::DefAttlist)
                out += (out.empty() ? "" : ",") + databuildertest::DescribeTree(d->node);
    }
    return out;
}

TEST(AttlistDeclTree, EveryTypeAndDefaultGetsItsCode)
{
    EXPECT_EQ(AttlistNodes(u"<!DOCTYPE r [<!NOTATION n SYSTEM 'n'>"
                           u"<!ATTLIST r a CDATA #IMPLIED b ID #REQUIRED c IDREF #IMPLIED d IDREFS #IMPLIED\n"
                           u" e ENTITY #IMPLIED f ENTITIES #IMPLIED g NMTOKEN #IMPLIED h NMTOKENS #IMPLIED\n"
                           u" i NOTATION (n) #IMPLIED j ( x | y ) #FIXED 'x' k CDATA \"v&amp;w\">]><r/>"),
              "A0 r(A1:a,A2,A15),A0 r(A1:b,A3,A14),A0 r(A1:c,A4,A15),A0 r(A1:d,A5,A15),A0 r(A1:e,A6,A15),"
              "A0 r(A1:f,A7,A15),A0 r(A1:g,A8,A15),A0 r(A1:h,A9,A15),A0 r(A1:i,A10,A13:n,A15),"
              "A0 r(A1:j,A11,A13:x,A13:y,A16,A17:x),A0 r(A1:k,A2,A17:v&amp;w)");
}

TEST(AttlistDeclTree, DeclarationsWithoutDefinitionsAndSeveral)
{
    EXPECT_EQ(AttlistNodes(u"<!DOCTYPE r [<!ATTLIST r> <!ATTLIST r > <!ATTLIST s a CDATA ''>]><r/>"),
              "A0 r,A0 r,A0 s(A1:a,A2,A17:)");
}
} // namespace

} // namespace qoxmlscanner_attlistdecltreetest
