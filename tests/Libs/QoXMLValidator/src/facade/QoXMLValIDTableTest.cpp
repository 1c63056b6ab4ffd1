/*
 * Checks a table that keeps one entry per ID text, with its definition and its references recorded
 * either as information items or as source positions with an attribute name. Each test builds a
 * two-element document, wraps its nodes as items, hands them to DefineID or AddIDReference, and
 * reads the result back through Find, GetCount or ForEachEntry. Entries build up within a test, so
 * later expectations depend on the earlier calls and their order.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/support/NodeHolder.h"

namespace
{
struct IDTableDocument
{
    // All three attributes carry the text "a", so they meet in one table entry. The elements'
    // ranges start at different offsets, 10 and 30, which lets a recorded position tell which
    // element it came from.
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

    // Its initializer runs before the constructor body, which already appends to the document. The
    // raw pointers below refer to nodes of this tree.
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
        // Both modes run the same assertions, so the trace tells which one failed.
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
            // 10 is where the element "first" starts: the attribute is placed by its owner's
            // position, and its name tells it apart from the owner's other attributes.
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
    // The two calls above gave the same reference in different modes, so each list holds one of
    // them rather than one list holding both.
    ASSERT_EQ(entry->references.size(), 1u);
    EXPECT_EQ(entry->references[0].GetNode(), doc.secondRef);
    ASSERT_EQ(entry->referencePositions.size(), 1u);
    EXPECT_EQ(entry->referencePositions[0].first, 30);
    EXPECT_EQ(std::u16string(entry->referencePositions[0].second), u"ref");

    EXPECT_TRUE(table.DefineID(u"a", AttributeItem(doc.firstId), false));
    EXPECT_TRUE(table.Find(u"a")->IsDefined());
    // The definition joined the entry that the references had made, so the count stays at 1.
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(u"b"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);

    // An element item is placed by its own position, without a name.
    EXPECT_TRUE(table.DefineID(u"e", QoInfoset_InformationItem::MakeElementItem(doc.second, nullptr), true));
    EXPECT_EQ(table.Find(u"e")->definingPosition, 30);
    EXPECT_EQ(table.Find(u"e")->definingAttribute, nullptr);
}

TEST(IDTable, VisitsInTextOrderAcrossGrowthAndCopies)
{
    IDTableDocument doc;
    QoXMLValIDTable table;
    // Texts met in a scrambled order, enough of them to grow the index several times; prefixes of
    // one another and units above 0x7FFF, which order as unsigned values.
    std::vector<std::u16string> texts;
    for (int i = 0; i < 500; ++i)
    {
        // 7919 shares no factor with 500, so n takes each value from 0 to 499 once: 0, 419, 338
        // and so on. The digits are appended lowest first, so 419 gives "idxx914".
        const int n = (i * 7919) % 500;
        std::u16string text = u"id" + std::u16string(static_cast<size_t>(n % 3), u'x');
        for (int v = n; v > 0; v /= 10)
            text += static_cast<char16_t>(u'0' + v % 10);
        if (n % 5 == 0)
            text += u'\xE9';
        if (n % 11 == 0)
            text += u'\xFF01';
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    // Unique drops only adjacent repeats, so the sort must come first. The sorted list is also the
    // expected visiting order and what the binary search below relies on.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::vector<std::u16string> scrambled = texts;
    for (size_t i = 0; i < scrambled.size(); ++i)
        std::swap(scrambled[i], scrambled[(i * 31 + 7) % scrambled.size()]);

    const auto visited = [](const QoXMLValIDTable& t)
    {
        std::vector<std::u16string> seen;
        t.ForEachEntry([&seen](const QoXMLValIDTable::Entry& entry) { seen.emplace_back(entry.id); });
        return seen;
    };
    // The first half enters as references and is visited before the rest exists. The second half
    // then enters as definitions, and the first half is defined last, so no entry stays undefined.
    const size_t half = scrambled.size() / 2;
    for (size_t i = 0; i < half; ++i)
        EXPECT_TRUE(table.AddIDReference(scrambled[i].c_str(), AttributeItem(doc.secondRef), false));
    std::vector<std::u16string> firstHalf(scrambled.begin(), scrambled.begin() + static_cast<long>(half));
    std::sort(firstHalf.begin(), firstHalf.end());
    EXPECT_EQ(visited(table), firstHalf);
    // Entries made after a visit take their places in the next one.
    for (size_t i = half; i < scrambled.size(); ++i)
        EXPECT_TRUE(table.DefineID(scrambled[i].c_str(), AttributeItem(doc.firstId), false));
    for (size_t i = 0; i < half; ++i)
        EXPECT_TRUE(table.DefineID(scrambled[i].c_str(), AttributeItem(doc.firstId), false));
    EXPECT_EQ(table.GetCount(), texts.size());
    EXPECT_EQ(visited(table), texts);

    QoXMLValIDTable copy;
    {
        // The source is destroyed before the copy is read, so the copy must not lean on anything
        // the source owns.
        const QoXMLValIDTable source = table;
        copy = source;
    }
    EXPECT_EQ(visited(copy), texts);
    for (const std::u16string& text : texts)
    {
        const QoXMLValIDTable::Entry* entry = copy.Find(text.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->id), text);
        EXPECT_TRUE(entry->IsDefined());
        // Neither a shorter nor a longer text is the same ID.
        const std::u16string shorter = text.substr(0, text.size() - 1);
        // Some shortened texts are IDs themselves: 31 gives "idx13", and "idx1" is the text of 1.
        // Then the entry found must be the shorter one's own.
        const QoXMLValIDTable::Entry* prefix = copy.Find(shorter.c_str());
        if (std::binary_search(texts.begin(), texts.end(), shorter))
            EXPECT_EQ(std::u16string(prefix->id), shorter);
        else
            EXPECT_EQ(prefix, nullptr);
        // No text contains a "q", so the longer text can never be a known ID.
        EXPECT_EQ(copy.Find((text + u"q").c_str()), nullptr);
    }
    // A second definition of a known text elsewhere is still refused after all that growth.
    EXPECT_FALSE(copy.DefineID(texts.front().c_str(), AttributeItem(doc.secondId), false));
    EXPECT_EQ(copy.Find(u""), nullptr);
}
