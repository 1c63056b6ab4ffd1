/*
 * Checks how an element's value is derived and when the cached copy is dropped. Tests build a
 * small tree from a compact string and, except in the first, set the store's information-set flag
 * before asking for a value, because that flag switches GetValue from the element's own text to
 * text gathered from the subtree. Strings compared through Utf8 are compared by content, while
 * bare char16_t pointers are compared by address, which shows where a value is stored.
 */
#include "Libs/xmldata/src/QoXMLDataElement.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataelementtest
{
using namespace xmldatatest;

namespace
{
TEST(QoXMLDataElementValue, OwnTextServesWhileNoInformationSetWasBuilt)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e=own");
    QoXMLDataElement* e = static_cast<QoXMLDataElement*>(Child(&doc, 0));
    EXPECT_EQ(e->GetValue(), e->GetText());
    EXPECT_EQ(e->GetCachedValue(), nullptr);
}

TEST(QoXMLDataElementValue, CharacterDataOfTheSubtreeIsConcatenatedAndCached)
{
    struct Row
    {
        const char* tree;
        const char* value;
    };
    // In the first row "a", "c", the own text "e" of d, "f" and "g" join in document order; the
    // parts marked ! and ? add nothing. Attributes add nothing either, and an element without text
    // gives an empty string, not null.
    const Row rows[] = {
        {"e(\"a\",b(\"c\",!x,?p,d=e),[f],\"g\")", "acefg"},
        {"e(@a=attr,\"t\")", "t"},
        {"e=own", "own"},
        {"e", ""},
        {"e(x=1,y=2)", "12"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.tree);
        QoXMLDataXMLDocStruct doc;
        Build(&doc, row.tree);
        doc.GetStore()->SetInfosetBuilt(true);
        QoXMLDataElement* e = static_cast<QoXMLDataElement*>(Child(&doc, 0));
        const char16_t* value = e->GetValue();
        EXPECT_EQ(Utf8(value), row.value);
        EXPECT_EQ(e->GetCachedValue(), value);
        EXPECT_EQ(e->GetValue(), value);
    }
}

TEST(QoXMLDataElementValue, EqualOwnTextIsCachedByPointer)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e=same");
    doc.GetStore()->SetInfosetBuilt(true);
    QoXMLDataElement* e = static_cast<QoXMLDataElement*>(Child(&doc, 0));
    EXPECT_EQ(e->GetValue(), e->GetText());
}

TEST(QoXMLDataElementValue, ExpandedValuesAndContextMembersTakePart)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(\"&amp;\",x(\"in\"))");
    doc.GetStore()->SetInfosetBuilt(true);
    QoXMLDataElement* e = static_cast<QoXMLDataElement*>(Child(&doc, 0));
    static_cast<QoXMLDataVarText*>(Child(e, 0))->SetValuePointer(u"&");
    // Members that validation added stand for the element's own children.
    QoXMLData* x = Child(e, 1);
    x->GetOrCreateDocumentContext()->AddMember(new QoXMLDataText(u"member", doc.GetStore()));
    EXPECT_EQ(Utf8(e->GetValue()), "&member");
    // An expanded text stands for its members.
    QoXMLData* t = Child(e, 0);
    QoXMLDataDocumentContext* context = t->GetOrCreateDocumentContext();
    context->SetExpanded(true);
    context->AddMember(new QoXMLDataText(u"E", doc.GetStore()));
    // GetValue has already cached "&member", so the value must be recomputed to take in the new
    // member "E".
    EXPECT_EQ(Utf8(e->RecomputeValue()), "Emember");
}

TEST(QoXMLDataElementValue, CachedValueIsClearedByTextChangesAndInsertionsNotByErasure)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(\"a\",x)");
    doc.GetStore()->SetInfosetBuilt(true);
    QoXMLDataElement* e = static_cast<QoXMLDataElement*>(Child(&doc, 0));
    EXPECT_EQ(Utf8(e->GetValue()), "a");
    AddText(e, u"b");
    EXPECT_EQ(e->GetCachedValue(), nullptr);
    EXPECT_EQ(Utf8(e->GetValue()), "ab");
    e->AppendNewAttribute(u"n", u"v");
    EXPECT_NE(e->GetCachedValue(), nullptr);
    // The attribute stands before the content, so index 1 is the text "a". The cache still reads
    // "ab" after the erasure.
    e->EraseChild(PosOf(e, 1));
    EXPECT_EQ(Utf8(e->GetCachedValue()), "ab");
    // Setting even an empty text drops the cache, so the next call gathers only the remaining "b".
    e->SetText(u"");
    EXPECT_EQ(e->GetCachedValue(), nullptr);
    EXPECT_EQ(Utf8(e->GetValue()), "b");
    e->GetValue();
    doc.ResetDerivedState();
    EXPECT_EQ(e->GetCachedValue(), nullptr);
    EXPECT_FALSE(doc.GetStore()->IsInfosetBuilt());
}

TEST(QoXMLDataElementValue, LongValueGoesToTheDerivedPool)
{
    QoXMLDataXMLDocStruct doc;
    std::u16string part(20, u'p');
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    AddText(e, part.c_str());
    // The comment separates the two texts without adding to the value: 20 + 20 = 40 units.
    Add(e, QoXMLDataKind::Comment, nullptr, u"c");
    AddText(e, part.c_str());
    doc.GetStore()->SetInfosetBuilt(true);
    const char16_t* value = e->GetValue();
    EXPECT_EQ(Utf8(value), Utf8((part + part).c_str()));
    EXPECT_EQ(doc.GetStore()->FindName(value, 40), nullptr);
    // A value that the main pool holds already is taken from there.
    QoXMLData* f = Add(&doc, QoXMLDataKind::Element, u"f");
    Build(f, "\"na\",!c,\"me\"");
    // This puts "name" into the main pool before f is evaluated, so joining "na" and "me" finds it
    // there.
    Add(&doc, QoXMLDataKind::Element, u"name");
    EXPECT_EQ(f->GetValue(), doc.GetStore()->FindName(u"name", 4));
}
} // namespace

} // namespace qoxmldataelementtest
