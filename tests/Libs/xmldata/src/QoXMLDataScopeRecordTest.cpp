#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatascoperecordtest
{
using namespace xmldatatest;

namespace
{
const char16_t XmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";

TEST(QoXMLDataScope, NamespaceDeclarationNames)
{
    struct Row
    {
        const char16_t* name;
        bool isDeclaration;
    };
    const Row rows[] = {{u"xmlns", true}, {u"xmlns:p", true}, {u"xmlns:", true},   {u"xmlnsx", false},
                        {u"xmln", false}, {u"Xmlns", false},  {u"p:xmlns", false}, {u"", false}};
    for (const Row& row : rows)
        EXPECT_EQ(QoXMLData::IsNamespaceDeclarationName(row.name), row.isDeclaration) << Utf8(row.name);
    EXPECT_FALSE(QoXMLData::IsNamespaceDeclarationName(nullptr));
}

TEST(QoXMLDataScope, NamespacesResolveThroughTheNearestDeclaringElement)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "outer(@xmlns=urn:default,@xmlns:p=urn:p1,p:mid(@xmlns:p=urn:p2,@p:a=1,@b=2,inner,q:x))");
    QoXMLData* outer = Child(&doc, 0);
    QoXMLData* mid = Child(outer, 2);
    QoXMLData* pa = Child(mid, 1);
    QoXMLData* b = Child(mid, 2);
    QoXMLData* inner = Child(mid, 3);
    QoXMLData* qx = Child(mid, 4);
    EXPECT_EQ(Utf8(outer->GetNamespaceURI()), "urn:default");
    EXPECT_EQ(Utf8(mid->GetNamespaceURI()), "urn:p2");
    EXPECT_EQ(Utf8(pa->GetNamespaceURI()), "urn:p2");
    // Unprefixed attributes have no namespace; unprefixed elements take the default declaration.
    EXPECT_EQ(Utf8(b->GetNamespaceURI()), "");
    EXPECT_EQ(Utf8(inner->GetNamespaceURI()), "urn:default");
    EXPECT_EQ(Utf8(qx->GetNamespaceURI()), "");
    EXPECT_EQ(Utf8(outer->LookupNamespaceURI(u"p")), "urn:p1");
    EXPECT_EQ(Utf8(inner->LookupNamespaceURI(u"p")), "urn:p2");
    EXPECT_EQ(QoXMLData::FindNamespaceDeclaration(b, u""), nullptr);
    // The own map, ordered by prefix: the default declaration first.
    const QoXMLDataScopeRecord::PrefixMap* map = outer->GetNamespaceDeclarations();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), 2u);
    EXPECT_EQ(Utf8(map->begin()->first), "");
    EXPECT_EQ(Utf8(map->rbegin()->first), "p");
    EXPECT_EQ(inner->GetNamespaceDeclarations(), nullptr);
    EXPECT_EQ(QoXMLData::FindNamespaceDeclaration(inner, u"")->GetParent(), outer);
}

TEST(QoXMLDataScope, PredefinedPrefixesAnswerEvenOnDetachedNodes)
{
    QoXMLDataElement loose(u"xml:thing", nullptr, nullptr);
    QoXMLDataAttr* xml = QoXMLData::FindNamespaceDeclaration(&loose, u"xml");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml, QoXMLDataStore::GetPredefinedXmlAttribute());
    EXPECT_EQ(Utf8(loose.GetNamespaceURI()), Utf8(XmlNamespace));
    EXPECT_EQ(QoXMLData::FindNamespaceDeclaration(&loose, u"xmlns"),
              QoXMLDataStore::GetPredefinedXmlnsAttribute());
    EXPECT_EQ(QoXMLData::FindNamespaceDeclaration(&loose, u"undeclared"), nullptr);
    EXPECT_EQ(QoXMLData::FindNamespaceDeclaration(nullptr, u"xml"), nullptr);
}

TEST(QoXMLDataScope, BaseAndLanguageAttributesAreRecorded)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "a(@xml:lang=en,@xml:base=http://b/,b(@xml:lang=de,c),d)");
    QoXMLData* a = Child(&doc, 0);
    QoXMLData* b = Child(a, 2);
    QoXMLData* c = Child(b, 1);
    QoXMLData* d = Child(a, 3);
    ASSERT_NE(a->GetScopeRecord(), nullptr);
    EXPECT_EQ(a->GetScopeRecord()->baseAttribute, Child(a, 1));
    EXPECT_EQ(Utf8(c->GetLanguage()), "de");
    EXPECT_EQ(Utf8(d->GetLanguage()), "en");
    EXPECT_EQ(Utf8(doc.GetLanguage()), "");
    // Erasing the attribute takes it out of the scope; the empty record goes.
    b->EraseChild(b->BeginChildren());
    EXPECT_EQ(Utf8(c->GetLanguage()), "en");
    EXPECT_EQ(b->GetScopeRecord(), nullptr);
}

TEST(QoXMLDataScope, RenamingAnAttributeUpdatesTheScope)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@a=urn:p,p:child)");
    QoXMLData* e = Child(&doc, 0);
    QoXMLData* attr = Child(e, 0);
    QoXMLData* child = Child(e, 1);
    EXPECT_EQ(Utf8(child->GetNamespaceURI()), "");
    attr->SetName(u"xmlns:p");
    EXPECT_EQ(Utf8(child->GetNamespaceURI()), "urn:p");
    attr->SetName(u"xml:lang");
    EXPECT_EQ(Utf8(child->GetNamespaceURI()), "");
    EXPECT_EQ(Utf8(child->GetLanguage()), "urn:p");
    attr->SetName(u"plain");
    EXPECT_EQ(Utf8(child->GetLanguage()), "");
    EXPECT_EQ(e->GetScopeRecord(), nullptr);
}

TEST(QoXMLDataScope, AnAttributeNamedAfterItsAppendEntersTheScopeOnce)
{
    // As a builder does it: the attribute is appended without a name and named next, under an
    // element with a scope record of its own and under one without.
    struct Case
    {
        const char* tree;
        const char16_t* name;
        const char* uri;      // of p:child
        const char* language; // of p:child
        bool record;          // e keeps a scope record
    };
    const Case cases[] = {
        {"e(@xmlns:p=urn:p,p:child)", u"xmlns:q", "urn:p", "", true},
        {"e(@xmlns:p=urn:p,p:child)", u"plain", "urn:p", "", true},
        {"e(@a=1,p:child)", u"xmlns:p", "urn:new", "", true},
        {"e(@a=1,p:child)", u"xml:lang", "", "urn:new", true},
        {"e(@a=1,p:child)", u"plain", "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tree + std::string(" + ") + Utf8(c.name));
        QoXMLDataXMLDocStruct doc;
        Build(&doc, c.tree);
        QoXMLData* e = Child(&doc, 0);
        QoXMLData* child = Child(e, 1);
        auto* attr = new QoXMLDataAttr(e->GetStore());
        attr->SetValue(u"urn:new");
        static_cast<QoXMLDataBaseStruct*>(e)->AppendNewChild(attr);
        const uint64_t edits = QoXMLData::GetEditCount();
        attr->SetName(c.name);
        EXPECT_NE(QoXMLData::GetEditCount(), edits);
        EXPECT_EQ(Utf8(child->GetNamespaceURI()), c.uri);
        EXPECT_EQ(Utf8(child->GetLanguage()), c.language);
        EXPECT_EQ(e->GetScopeRecord() != nullptr, c.record);
        // Named again to nothing, it leaves the scope as it came.
        attr->SetName(u"");
        EXPECT_EQ(Utf8(child->GetLanguage()), "");
        e->RebuildScopeRecord();
        EXPECT_EQ(Utf8(child->GetNamespaceURI()), std::string(c.tree).find("xmlns") != std::string::npos ? "urn:p" : "");
    }
}

TEST(QoXMLDataScope, RenamingAnErasedAttributeLeavesItsOldElementAlone)
{
    // The attribute kept for undo still names the element as its parent; it must not enter the
    // element's scope, where it would dangle once the undo step is gone.
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@a=urn:p,p:child)");
    QoXMLData* e = Child(&doc, 0);
    QoXMLData* child = Child(e, 1);
    {
        QoXMLUndoStep undo;
        QoXMLData* attr = Child(e, 0);
        e->EraseChild(e->BeginChildren(), &undo);
        attr->SetName(u"xmlns:p");
        EXPECT_EQ(Utf8(child->GetNamespaceURI()), "");
    }
    EXPECT_EQ(e->GetScopeRecord(), nullptr);
    EXPECT_EQ(Utf8(child->GetNamespaceURI()), "");
}

TEST(QoXMLDataScope, RebuildScopeRecordUsesTheLeadingAttributesOnly)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    Build(e, "@xmlns:a=urn:a,x");
    // Attached behind an element: not part of the leading attributes.
    QoXMLDataAttr* late = new QoXMLDataAttr(u"xmlns:b", u"urn:b", doc.GetStore());
    e->GetChildList()->LinkBefore(e->EndChildren(), QoXMLDataChildList::NewEntry(late));
    late->SetParent(e);
    e->GetScopeRecord()->prefixes.clear();
    e->RebuildScopeRecord();
    EXPECT_EQ(Utf8(e->LookupNamespaceURI(u"a")), "urn:a");
    EXPECT_EQ(Utf8(e->LookupNamespaceURI(u"b")), "");
}

TEST(QoXMLDataScope, DeletedDeclarationsLeaveTheStoreList)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns:p=urn:p,f(@xmlns=urn:d))");
    QoXMLData* e = Child(&doc, 0);
    QoXMLDataStore* store = doc.GetStore();
    QoXMLDataAttr* p = static_cast<QoXMLDataAttr*>(Child(e, 0));
    QoXMLDataAttr* d = static_cast<QoXMLDataAttr*>(Child(Child(e, 1), 0));
    store->AddNamespaceDeclaration(p);
    store->AddNamespaceDeclaration(d);
    store->AddNamespaceDeclaration(d);
    // Unregistering removes it; deleting a subtree removes what it declared.
    e->EraseChild(e->BeginChildren());
    const auto& list = store->GetNamespaceDeclarations();
    EXPECT_EQ(std::count(list.begin(), list.end(), p), 0);
    ASSERT_EQ(list.size(), 2u);
    e->EraseChild(e->BeginChildren());
    EXPECT_TRUE(store->GetNamespaceDeclarations().empty());
}
} // namespace

} // namespace qoxmldatascoperecordtest
