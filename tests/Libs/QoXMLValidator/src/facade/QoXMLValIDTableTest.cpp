#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/support/NodeHolder.h"

namespace
{
struct IDTableDocument
{
    IDTableDocument()
    {
        first = document->AppendNewElement(u"first", nullptr);
        second = document->AppendNewElement(u"second", nullptr);
        first->SetSourceRange(10, 20);
        second->SetSourceRange(30, 40);
        firstId = first->AppendNewAttribute(u"id", u"a");
        secondId = second->AppendNewAttribute(u"id", u"a");
        secondRef = second->AppendNewAttribute(u"ref", u"a");
    }

    NodeHolder document = NewDocument();
    QoXMLData* first;
    QoXMLData* second;
    QoXMLData* firstId;
    QoXMLData* secondId;
    QoXMLData* secondRef;
};

QoInfoset_InformationItem AttributeItem(QoXMLData* node)
{
    return QoInfoset_InformationItem::FromAttributeNode(node);
}
} // namespace

TEST(IDTable, ASecondDefinitionElsewhereIsRefused)
{
    for (const bool byPosition : {false, true})
    {
        SCOPED_TRACE(byPosition ? "by position" : "by item");
        IDTableDocument doc;
        QoXMLValIDTable table;
        const std::u16string id = u"a"; // not pooled: the table pools its own key
        EXPECT_TRUE(table.DefineID(id.c_str(), AttributeItem(doc.firstId), byPosition));
        EXPECT_TRUE(table.DefineID(id.c_str(), AttributeItem(doc.firstId), byPosition));
        EXPECT_FALSE(table.DefineID(id.c_str(), AttributeItem(doc.secondId), byPosition));
        const QoXMLValIDTable::Entry* entry = table.Find(u"a");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, doc.document->GetStore()->FindName(u"a", 1));
        if (byPosition)
        {
            EXPECT_EQ(entry->definingPosition, 10);
            EXPECT_EQ(entry->definingAttribute, doc.document->GetStore()->FindName(u"id", 2));
            EXPECT_EQ(entry->definition.GetNode(), nullptr);
        }
        else
        {
            EXPECT_EQ(entry->definition.GetNode(), doc.firstId);
            EXPECT_EQ(entry->definingPosition, -1);
        }
    }
}

TEST(IDTable, ReferencesComeFirstAndDefinitionsFollow)
{
    IDTableDocument doc;
    QoXMLValIDTable table;
    EXPECT_TRUE(table.AddIDReference(u"a", AttributeItem(doc.secondRef), false));
    EXPECT_TRUE(table.AddIDReference(u"a", AttributeItem(doc.secondRef), true));
    const QoXMLValIDTable::Entry* entry = table.Find(u"a");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->IsDefined());
    ASSERT_EQ(entry->references.size(), 1u);
    EXPECT_EQ(entry->references[0].GetNode(), doc.secondRef);
    ASSERT_EQ(entry->referencePositions.size(), 1u);
    EXPECT_EQ(entry->referencePositions[0].first, 30);
    EXPECT_EQ(std::u16string(entry->referencePositions[0].second), u"ref");

    EXPECT_TRUE(table.DefineID(u"a", AttributeItem(doc.firstId), false));
    EXPECT_TRUE(table.Find(u"a")->IsDefined());
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(u"b"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);

    // An element item is placed by its own position, without a name.
    EXPECT_TRUE(table.DefineID(u"e", QoInfoset_InformationItem::MakeElementItem(doc.second, nullptr), true));
    EXPECT_EQ(table.Find(u"e")->definingPosition, 30);
    EXPECT_EQ(table.Find(u"e")->definingAttribute, nullptr);
}
