/*
 * Checks how attributes take their names, and how the raw text of a node relates to its expanded
 * value. Names are interned in the document's store, and a parent that is an XML declaration
 * changes how they are written. Text nodes and CDATA sections run through the same steps as
 * attributes where the rules differ, and the last test follows a value from one store to another.
 */
#include "Libs/xmldata/src/QoXMLDataAttr.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataattrtest
{
using namespace xmldatatest;

namespace
{
TEST(QoXMLDataAttr, ConstructorNamesAndValues)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLDataAttr attr(u"name", u"value", doc.GetStore());
    EXPECT_EQ(Utf8(attr.GetName()), "name");
    EXPECT_EQ(Utf8(attr.GetText()), "value");
    EXPECT_EQ(attr.GetName(), doc.GetStore()->FindName(u"name", 4));
    // Without name, text and store, both getters still give the shared empty text.
    QoXMLDataAttr bare(nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.GetName(), QoXMLData::EmptyText());
    EXPECT_EQ(bare.GetText(), QoXMLData::EmptyText());
    EXPECT_TRUE(attr.IsNameEditable());
    EXPECT_TRUE(attr.HasText());
}

TEST(QoXMLDataAttr, PseudoAttributesAreNamedInLowerCase)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "XML(@version=1.0),e(@Version=1)");
    QoXMLData* decl = Child(&doc, 0);
    QoXMLData* version = Child(decl, 0);
    // The parent decides: below the XML declaration the name is lowered, while the attribute of an
    // ordinary element keeps its capital further down.
    version->SetName(u"VERSION");
    EXPECT_EQ(Utf8(version->GetName()), "version");
    version->SetName(u"Encoding");
    EXPECT_EQ(Utf8(version->GetName()), "encoding");
    QoXMLData* other = Child(Child(&doc, 1), 0);
    other->SetName(u"Version");
    EXPECT_EQ(Utf8(other->GetName()), "Version");
}

TEST(QoXMLDataAttr, SettingTheTextClearsTheExpandedValue)
{
    struct Row
    {
        const char* label;
        QoXMLDataVarText* node;
        bool keepsExpanded;
    };
    QoXMLDataXMLDocStruct doc;
    QoXMLDataAttr attr(u"a", u"&lt;", doc.GetStore());
    QoXMLDataText text(u"&lt;", doc.GetStore());
    QoXMLDataCData cdata(doc.GetStore());
    cdata.SetText(u"&lt;");
    const Row rows[] = {{"attribute", &attr, false}, {"text", &text, false}, {"cdata", &cdata, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        // Sets the value apart from the text, so the node answers "<" for one and "&lt;" for the
        // other.
        row.node->SetValuePointer(u"<");
        EXPECT_EQ(Utf8(row.node->GetValue()), "<");
        EXPECT_EQ(Utf8(row.node->GetText()), "&lt;");
        row.node->SetText(u"new");
        // Attribute and text node drop the expanded value with the old text and fall back to the
        // new one. The CDATA section keeps it.
        EXPECT_EQ(Utf8(row.node->GetValue()), row.keepsExpanded ? "<" : "new");
        row.node->SetValue(u"x");
        // Drops the value just set for all three kinds, so the raw text shows again.
        row.node->ResetDerivedState();
        EXPECT_EQ(Utf8(row.node->GetValue()), "new");
    }
}

TEST(QoXMLDataAttr, CDataMovedToAnotherStoreTakesItsExpandedValueAlong)
{
    QoXMLDataXMLDocStruct target;
    QoXMLDataCData* cdata;
    {
        QoXMLDataXMLDocStruct source;
        cdata = new QoXMLDataCData(source.GetStore());
        cdata->SetText(u"raw");
        cdata->SetValuePointer(
            source.GetStore()->InternOrCopyText(u"expanded in the source store's pool", -1));
        source.AppendChild(cdata);
        // Makes target the owner before source is destroyed at the end of the block, so the node
        // can still be read afterwards.
        target.MoveChildFrom(target.EndChildren(), &source, source.BeginChildren(), nullptr, false);
    }
    // The source store is gone; the value must not point into its pool.
    EXPECT_EQ(Utf8(cdata->GetValue()), "expanded in the source store's pool");
}
} // namespace

} // namespace qoxmldataattrtest
