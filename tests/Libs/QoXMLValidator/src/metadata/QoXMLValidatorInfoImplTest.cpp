// The entry object over a document's grammar: document facts, declarations of nodes (xsi:type
// resolved where it stands), prefix tables and qualified names, enumerations, root candidates,
// entry help at a node, entities and grammar conversion.

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace entryobject
{
// Both overloads pass c_str(), so the text is taken up to its first null character. Two are needed
// because metadata objects hand out names as std::u16string and as QoString, and the expectations
// compare plain UTF-8 strings.
std::string U8(const std::u16string& s)
{
    return SchemaU8(s.c_str());
}

std::string U8(const QoString& s)
{
    return SchemaU8(s.c_str());
}

std::string Join(const std::vector<QoString>& names)
{
    // The separator depends on whether anything has been written yet, not on the index. A leading
    // empty name therefore leaves no trace: {"", "a"} gives "a", while {"a", ""} gives "a " with a
    // trailing space. The checks on returned counts beside the Join checks cover that gap.
    std::string out;
    for (const QoString& n : names)
        out += (out.empty() ? "" : " ") + U8(n);
    return out;
}

// "prefix:name" listing of a set or vector: the namespace's last character stands for it.
template <class C> std::string Listing(const C& items)
{
    std::string out;
    for (const QoXMLValidatorMetaData& m : items)
    {
        // An item of namespace urn:t named a is shown as "t:a", and an item without a namespace as
        // plain "a". The empty case has to be split off because size() - 1 would wrap round for an
        // empty string and substr would throw. Namespaces that end in the same character look
        // alike here, so the test schemas use different last letters.
        const std::u16string ns = m->GetNamespaceText();
        out += (out.empty() ? "" : " ") + (ns.empty() ? std::string() : U8(ns.substr(ns.size() - 1)) + ":") +
               U8(m->GetNameText());
    }
    return out;
}

// Every element node below node, in document order.
void Elements(QoXMLData* node, std::vector<QoXMLData*>& out)
{
    // Attributes stand in the same child list as elements and texts, hence the filter. The test of
    // pos itself covers a node without a child list, where BeginChildren may give null. The
    // starting node is not part of the result; callers that need it put it into the vector first.
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
        {
            out.push_back(pos->node);
            Elements(pos->node, out);
        }
}

QoXMLData* ElementNamed(QoXMLData* root, const char16_t* name)
{
    // Compares the complete name with its prefix, so "p:any" must be asked for and "any" would not
    // match it. Of several equal names the first in document order wins, the root itself is not
    // considered, and a missing name gives null.
    std::vector<QoXMLData*> all;
    Elements(root, all);
    for (QoXMLData* e : all)
        if (std::u16string_view(e->GetName()) == name)
            return e;
    return nullptr;
}

// The namespace declarations of the subtree, in document order.
void NamespaceDeclarations(QoXMLData* node, QoXMLDataNodeVector& out)
{
    // Looks at attributes of the node it is given as well as those further down, so it can start
    // at the document or at an element. Because it recurses at each element, declarations on
    // nested elements are found too, which the cases with a redeclared prefix depend on.
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child->IsAttribute() && QoXMLData::IsNamespaceDeclarationName(child->GetName()))
            out.push_back(child);
        else if (child->IsElement())
            NamespaceDeclarations(child, out);
    }
}

// Builds the two kinds of entity an entry object is made over. SchemaEntity compiles a schema and
// wraps it; InstanceEntity writes a document to disk, loads it and links the schema entity to it
// as a referenced one. A test then makes a QoXMLValidatorInfoImpl over either and queries it
// through Info. The entities refer to trees and schemas the fixture holds, so they are meant to be
// used within one test.
class EntryObject : public SchemaFixture
{
protected:
    // A schema document's entity (kind 16) over a schema body in namespace urn:t.
    QoSymbol SchemaEntity(const std::string& body,
                          const std::string& extra = "elementFormDefault='qualified'")
    {
        // A failed load is reported by EXPECT and not ASSERT, because ASSERT needs a function
        // returning void. The code below therefore has to go on with a null schema, which is why
        // the node is taken through a test of s.
        const QoSymbol schema = LoadSchema(body, nullptr, extra);
        EXPECT_TRUE(schema.GetPointer()) << body;
        QoSymbol entity;
        auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
        QoXMLVal_entity::Create(entity, s ? s->node : nullptr, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(entity).SetSchema(schema);
        return entity;
    }

    // An instance document's entity (kind 1) whose guest is the schema entity, with the document's
    // namespace declarations recorded.
    QoSymbol InstanceEntity(const std::string& text, const QoSymbol& guest, QoXMLData** root)
    {
        // The running number gives each document its own file, so a test that loads several
        // instances does not write over one it has already loaded. The ofstream below is a
        // temporary: it is closed at the end of its statement, so the text is on disk before Load
        // reads it.
        const std::string name = "i" + std::to_string(++counter) + ".xml";
        std::ofstream(folder / name, std::ios::binary) << text;
        QoXMLData* document = Load(folder / name);
        EXPECT_NE(document, nullptr) << text;
        *root = document ? document->GetFirstChildElement() : nullptr;
        // When loading fails, root is null and the entity is still made, over a null node. Callers
        // that go on to use the tree check root with ASSERT_NE first.
        QoSymbol entity;
        QoXMLVal_entity::Create(entity, document, QoSymbol(u"urn:instance"));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        // A null guest leaves the instance without a grammar. The prefix table tests need no more
        // than that, and AdoptGrammarByKinds attaches grammars to such an instance afterwards.
        if (guest.GetPointer())
            QoXMLVal_entity(entity).AddReferencedEntity(guest);
        QoXMLDataNodeVector declarations;
        if (document)
            NamespaceDeclarations(document, declarations);
        // The entry object's prefix tables come from this recorded list. With an empty list they
        // stay empty until UpdatePrefixTables is called, as
        // SortedNamesWithAnnotationsAndRebuiltPrefixes shows.
        QoXMLVal_entity(entity).SetNamespaceNodes(declarations);
        return entity;
    }

    static QoXMLValidatorInfoImpl* Info(const QoXMLValidatorMetaData& m)
    {
        // Callers use the result without a null check, so the handle must hold an entry object.
        // The pointer does not keep the object alive: the handle passed in has to outlive it,
        // which is why the tests keep a named handle beside each info reference.
        return m.As<QoXMLValidatorInfoImpl>();
    }
};

// ---- document facts and lifetime ----

TEST_F(EntryObject, DefaultObjectAnswersEmpty)
{
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoDefaultImpl());
    QoXMLValidatorInfoImpl& info = *Info(handle);
    EXPECT_TRUE(info.IsDefault());
    EXPECT_EQ(info.GetKind(), 2);
    EXPECT_EQ(info.GetEntityKind(), 0);
    EXPECT_EQ(info.GetComponentCategory(), 0);
    EXPECT_TRUE(info.GetXMLVersion().IsEmpty());
    EXPECT_FALSE(info.IsStandalone());
    EXPECT_EQ(info.GetNamespace().GetPointer(), nullptr);
    // Without an entity the queries answer empty values and zero counts instead of failing, so a
    // caller can use the default object without asking first whether a grammar is present.
    QoXMLValidatorMetaDataSet set;
    EXPECT_EQ(info.GetGlobalElements(set), 0u);
    EXPECT_FALSE(info.HasGlobalElements());
    // Entities answer the predefined five, in case-insensitive name order.
    std::vector<QoString> names, values;
    EXPECT_EQ(info.GetEntityNames(512, &names, &values), 5u);
    EXPECT_EQ(Join(names), "amp apos gt lt quot");
    // Names and values are parallel vectors, so the values stand in the order of the sorted names:
    // amp with &, apos with ', gt with >, lt with < and quot with the double quote.
    EXPECT_EQ(Join(values), "& ' > < \"");
    EXPECT_EQ(info.GetGeneralEntities(set), 5u);
}

TEST_F(EntryObject, SchemaDocumentFactsAndNamespace)
{
    // The kind set by SchemaEntity comes back as entity kind and as component category, both 16,
    // and the namespace is the target namespace urn:t that the fixture's schemas have.
    const QoSymbol entity = SchemaEntity("<xs:element name='r'/>");
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    EXPECT_FALSE(Info(handle)->IsDefault());
    EXPECT_EQ(Info(handle)->GetEntityKind(), 16);
    EXPECT_EQ(Info(handle)->GetComponentCategory(), 16);
    EXPECT_EQ(SchemaU8(Info(handle)->GetNamespace().c_str()), "urn:t");
    // A DTD document answers no namespace even with a schema handle.
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindDTD);
    // The object holds the same entity that was changed through another handle, and it had already
    // answered urn:t before. The null answer now shows that the kind is consulted when the
    // question is asked and that the earlier namespace is not kept.
    EXPECT_EQ(Info(handle)->GetNamespace().GetPointer(), nullptr);
}

// The facade clears the validator pointer of an entry object it lets go of, so that an editor's
// handle never reaches a facade that has ended.
TEST_F(EntryObject, EntryObjectOutlivesItsFacade)
{
    const QoSymbol entity = SchemaEntity("<xs:element name='r'/><xs:element name='s'/>");
    // Declared outside the inner block so that it still holds the entry object after the facade
    // and the local handle have ended. Inside the block the locals go in reverse order: first
    // info, then other, and the end of other is what resets the validator pointer.
    QoXMLValidatorMetaData kept;
    {
        QoXMLValidator other(&storage, 52);
        QoRefHandle<QoXMLValidatorInfoInterface> info(new QoXMLValidatorInfoImpl(entity, &other));
        other.SetInfo(info);
        kept = QoXMLValidatorMetaData(info.GetPointer());
        EXPECT_EQ(kept->GetValidator(), &other);
    }
    EXPECT_EQ(kept->GetValidator(), nullptr);
    QoXMLValidatorMetaDataSet set;
    // The grammar belongs to the entity, not to the facade, so the queries still work with a null
    // validator: r and s are both found.
    EXPECT_EQ(Info(kept)->GetGlobalElements(set), 2u);

    // Replaced by a full reset, the same holds.
    QoXMLValidator other(&storage, 52);
    QoRefHandle<QoXMLValidatorInfoInterface> info(new QoXMLValidatorInfoImpl(entity, &other));
    other.SetInfo(info);
    other.Reset(true);
    // Reset(true) puts a default object in place of the installed one. The local handle still
    // holds the old object, which makes it possible to look at its cleared pointer.
    EXPECT_EQ(info->GetValidator(), nullptr);
    EXPECT_TRUE(other.GetInfo()->IsDefault());
}

// ---- declarations of nodes ----

constexpr const char* kTypedSchema =
    "<xs:element name='root'><xs:complexType><xs:sequence><xs:element name='item' type='t:base' "
    "maxOccurs='unbounded'/></xs:sequence><xs:attribute name='id' "
    "type='xs:ID'/></xs:complexType></xs:element>"
    "<xs:complexType name='base'><xs:sequence><xs:element name='a' minOccurs='0'/></xs:sequence>"
    "</xs:complexType>"
    "<xs:complexType name='derived'><xs:complexContent><xs:extension base='t:base'><xs:sequence>"
    "<xs:element name='b'/></xs:sequence><xs:attribute name='size' type='t:size' use='required'/>"
    "</xs:extension></xs:complexContent></xs:complexType>"
    "<xs:simpleType name='size'><xs:restriction base='xs:string'><xs:enumeration value='small'/>"
    "<xs:enumeration value='large'/></xs:restriction></xs:simpleType>";

// The type base allows only an optional a. The type derived adds b and the required attribute
// size, whose values are small and large. Finding b or size under an item therefore proves that
// the xsi:type was followed, since the declared type of item has neither.
TEST_F(EntryObject, DeclarationsFollowTheTreeAndXsiTypeAtTheNode)
{
    const QoSymbol schema = SchemaEntity(kTypedSchema);
    QoXMLData* root = nullptr;
    const QoSymbol entity =
        InstanceEntity("<t:root xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                       "<t:item><t:a/></t:item>"
                       // The prefix of the xsi:type value is declared on the element itself only.
                       "<t:item xmlns:q='urn:t' xsi:type='q:derived' size='small'><t:a/><t:b/></t:item>"
                       "<t:item xsi:type='t:nothing'><t:b/></t:item></t:root>",
                       schema, &root);
    ASSERT_NE(root, nullptr);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);

    std::vector<QoXMLData*> elements;
    Elements(root, elements);
    // In document order the seven are item, a, item, a, b, item, b at indexes 0 to 6. The root is
    // not among them, and the cases below address the nodes by these indexes.
    ASSERT_EQ(elements.size(), 7u);
    struct Case
    {
        QoXMLData* node;
        const char* declaration; // element name, or "" for none
        const char* type;
    };
    // An empty type means that the type name is not checked, as for root, whose type is anonymous.
    // Index 3, the second a, is not asked about, and index 6 is handled after the loop because it
    // has no declaration.
    const Case cases[] = {
        {root, "root", ""},
        {elements[0], "item", "base"},
        {elements[1], "a", ""},
        {elements[2], "item", "derived"},
        {elements[4], "b", ""},        // found in the derived type the element's own prefix names
        {elements[5], "item", "base"}, // an unknown type leaves the declared one
    };
    for (const Case& c : cases)
    {
        const QoXMLValidatorMetaData d = info.GetDeclarationOfNode(c.node, QoXMLValidatorMetaData(), false);
        auto* e = d.As<QoXMLValidatorElementImpl>();
        ASSERT_NE(e, nullptr) << c.declaration;
        EXPECT_EQ(U8(e->GetNameText()), c.declaration);
        if (*c.type)
        {
            // The element object answers with the type in force at the node and not just the one
            // written in the declaration. The item declaration says t:base throughout, yet the
            // item at index 2 answers derived because of its own xsi:type.
            EXPECT_EQ(U8(e->GetTypeDefinition()->GetNameText()), c.type);
        }
    }
    // The b under an item of the declared type has no declaration.
    QoXMLData* stray = elements[6];
    // This b stands under the item whose xsi:type names an unknown type, so the content of base
    // applies and that has only a. Neither lookup turns to a search by name for a node whose
    // parent is known; a detached node is treated differently in NodesOutsideADocumentMatchByName.
    EXPECT_TRUE(info.GetDeclarationOfNode(stray, QoXMLValidatorMetaData(), false).IsNull());
    EXPECT_TRUE(info.FindDeclarationOfNode(stray, false).IsNull());

    // Attributes: through the element's type, the override included.
    const QoXMLValidatorMetaData size = info.GetAttributeDeclarationOfNode(elements[2], u"size", 64);
    // The attribute exists only in derived, so the lookup must take the type from the xsi:type
    // before it looks for size. The item at index 0 has the same element declaration but type
    // base, and there the same question gives null.
    ASSERT_FALSE(size.IsNull());
    EXPECT_TRUE(size.As<QoXMLValidatorAttributeImpl>()->IsRequired());
    std::vector<QoString> values;
    // The candidates come from the enumeration of the simple type, in the order of the schema. The
    // same vector goes into the next query, which must replace its contents: "true false" is
    // expected afterwards and not four values.
    EXPECT_EQ(info.GetAttributeValueCandidates(elements[2], u"size", 64, nullptr, &values), 2u);
    EXPECT_EQ(Join(values), "small large");
    EXPECT_TRUE(info.GetAttributeDeclarationOfNode(elements[0], u"size", 64).IsNull());
    // xsi:nil takes true and false when its prefix is bound to the instance namespace.
    EXPECT_EQ(info.GetAttributeValueCandidates(elements[0], u"xsi:nil", 64, nullptr, &values), 2u);
    EXPECT_EQ(Join(values), "true false");
    // The local name nil is not enough. The prefix nope is bound to nothing, so the name cannot be
    // placed in the instance namespace and no candidates are given.
    EXPECT_EQ(info.GetAttributeValueCandidates(elements[0], u"nope:nil", 64, nullptr, &values), 0u);
}

// Two particles of one content take the same name: two local declarations of it, and a wildcard before
// them that lets in the global one. Each element's declaration is the one its place leads to, the one
// validation records for it.
TEST_F(EntryObject, DeclarationsOfOneNameGoByPlace)
{
    // Every declaration called a has the same name and the same type, so the default value is what
    // tells them apart: global, first or second.
    const QoSymbol schema =
        SchemaEntity("<xs:element name='a' type='xs:string' default='global'/>"
                     "<xs:element name='doc'><xs:complexType><xs:sequence>"
                     "<xs:any namespace='##targetNamespace' processContents='lax'/>"
                     "<xs:element name='a' type='xs:string' default='first' maxOccurs='2'/>"
                     "<xs:element name='b'/>"
                     "<xs:element name='a' type='xs:string' default='second'/>"
                     "</xs:sequence></xs:complexType></xs:element>");
    QoXMLData* root = nullptr;
    const QoSymbol entity =
        InstanceEntity("<t:doc xmlns:t='urn:t'><t:a/><t:a/><t:a/><t:b/><t:a/></t:doc>", schema, &root);
    ASSERT_NE(root, nullptr);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoXMLData*> elements;
    Elements(root, elements);
    ASSERT_EQ(elements.size(), 5u);
    // Traced along the sequence: the wildcard takes the first a and leads to the global
    // declaration; the particle with maxOccurs 2 takes the next two; then comes b, which has no
    // default; the last a can only be the second local declaration.
    const char* const defaults[] = {"global", "first", "first", "", "second"};
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const QoXMLValidatorMetaData d =
            info.GetDeclarationOfNode(elements[i], QoXMLValidatorMetaData(), false);
        auto* e = d.As<QoXMLValidatorElementImpl>();
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(U8(e->GetDefaultValue()), defaults[i]) << i;
        // Only the element taken by the wildcard has a global declaration. The local ones answer
        // false although a global a exists.
        EXPECT_EQ(e->IsGlobal(), i == 0) << i;
    }
    // Validation binds the same declarations.
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(QoXMLVal_entity(schema).GetImpl()->schema.GetPointer());
    ASSERT_NE(s, nullptr);
    // Validation leaves a record for each element, which the loop below reads. It needs the
    // grammar set on the fixture's validator first, and the document node, which is the parent of
    // the root element.
    EXPECT_NO_THROW({
        validator->SetGrammar(QoXMLVal_entity(schema).GetImpl()->schema);
        validator->ValidateDocument(root->GetParent(), 0x100000);
    });
    for (size_t i = 0; i < elements.size(); ++i)
    {
        QoSymbol record;
        GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(elements[i]));
        auto* psvi = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer());
        ASSERT_NE(psvi, nullptr) << i;
        const QoXMLValidatorMetaData d =
            info.GetDeclarationOfNode(elements[i], QoXMLValidatorMetaData(), false);
        // Compares the declaration objects by pointer. Names would prove nothing here, since four
        // of the five elements are called a; the same pointer means that the lookup and the
        // validation arrived at the same particle.
        EXPECT_EQ(d.As<QoXMLValidatorElementImpl>()->GetDeclaration().GetPointer(),
                  psvi->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration).GetPointer())
            << i;
    }
    // Takes the grammar off the fixture's validator again, so that it is not left working with the
    // schema of this test.
    validator->SetGrammar(QoSymbol());
}

// A long content that takes each of two names at many places: every child's declaration is the one its
// place leads to, whatever order the children of two parents of the type are asked in, and after an
// edit moves the children to other places.
TEST_F(EntryObject, DeclarationsByPlaceInLongContentFollowEdits)
{
    constexpr int Places = 300;
    std::string body = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='p' "
                       "maxOccurs='2'><xs:complexType><xs:sequence>";
    std::string children;
    for (int i = 0; i < Places; ++i)
    {
        // The default value of each particle is its own index, so an answer tells which place was
        // found. The names alternate, which gives 150 particles called a and 150 called b; a
        // lookup by name alone could not tell them apart.
        const char* name = i % 2 ? "b" : "a";
        body += std::string("<xs:element name='") + name + "' type='xs:string' default='" + std::to_string(i) +
                "'/>";
        children += std::string("<t:") + name + "/>";
    }
    // The element p may occur twice, so the document has two parents of one type and one content
    // model. What is kept for the type must serve both parents without mixing up their children.
    body += "</xs:sequence></xs:complexType></xs:element></xs:sequence></xs:complexType></xs:element>";
    const QoSymbol schema = SchemaEntity(body);
    QoXMLData* root = nullptr;
    const QoSymbol entity =
        InstanceEntity("<t:r xmlns:t='urn:t'><t:p>" + children + "</t:p><t:p>" + children + "</t:p></t:r>",
                       schema, &root);
    ASSERT_NE(root, nullptr);
    std::vector<QoXMLData*> parents;
    // The child list of the root also holds the xmlns:t attribute, which has to be passed over to
    // get exactly the two p elements.
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement())
            parents.push_back(pos->node);
    ASSERT_EQ(parents.size(), 2u);
    const auto childrenOf = [](QoXMLData* parent)
    {
        std::vector<QoXMLData*> out;
        for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
            if (pos->node->IsElement())
                out.push_back(pos->node);
        return out;
    };
    // A missing declaration becomes the text "none" instead of a null pointer, so a wrong place
    // shows up as a readable mismatch with the index expected.
    const auto defaultOf = [](QoXMLValidatorInfoImpl& info, QoXMLData* node)
    {
        const QoXMLValidatorMetaData d = info.GetDeclarationOfNode(node, QoXMLValidatorMetaData(), false);
        auto* e = d.As<QoXMLValidatorElementImpl>();
        return e ? U8(e->GetDefaultValue()) : std::string("none");
    };
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    // From the last child back, the two parents in turn.
    const std::vector<QoXMLData*> first = childrenOf(parents[0]), second = childrenOf(parents[1]);
    ASSERT_EQ(first.size(), static_cast<size_t>(Places));
    // Going backwards, the first question concerns place 299, when no earlier sibling has been
    // asked about. Alternating between the parents means that the object cannot simply go on from
    // the place it answered last.
    for (int i = Places - 1; i >= 0; --i)
    {
        EXPECT_EQ(defaultOf(info, first[i]), std::to_string(i)) << i;
        EXPECT_EQ(defaultOf(info, second[i]), std::to_string(i)) << i;
    }
    // The first two children of the first parent go: the others move two places up.
    parents[0]->EraseChild(parents[0]->BeginChildren());
    parents[0]->EraseChild(parents[0]->BeginChildren());
    // Two children are removed and not one, so that the names still fit the content model. The
    // child that was at index 2 is an a and now stands at place 0, which also wants an a; after a
    // single removal a b would stand there.
    const std::vector<QoXMLData*> moved = childrenOf(parents[0]);
    ASSERT_EQ(moved.size(), static_cast<size_t>(Places - 2));
    // The fresh object has kept nothing from before the edit, so it gives the reference answer.
    // The old object has answered for these same nodes with numbers two higher, and must now agree
    // with the fresh one. The children of the second parent did not move and keep their places.
    QoXMLValidatorMetaData freshHandle(new QoXMLValidatorInfoImpl(entity, &facade));
    for (size_t i = 0; i < moved.size(); ++i)
    {
        EXPECT_EQ(defaultOf(info, moved[i]), std::to_string(i)) << i;
        EXPECT_EQ(defaultOf(*Info(freshHandle), moved[i]), std::to_string(i)) << i;
        EXPECT_EQ(defaultOf(info, second[i]), std::to_string(i)) << i;
    }
}

// A member of a substitution group whose type is a member type of the head's union type (or of a union
// within it) stands for the head: the group lists it, validation takes it, and its own declaration is
// the one found for it.
TEST_F(EntryObject, SubstitutionMembersOfAUnionTypedHead)
{
    // The type num is a union of float and integer, and outer is a union of num and boolean. The
    // element member reaches its head's type directly; deep reaches it through two levels, integer
    // in num and num in outer.
    const QoSymbol schema =
        SchemaEntity("<xs:simpleType name='num'><xs:union memberTypes='xs:float xs:integer'/></xs:simpleType>"
                     "<xs:simpleType name='outer'><xs:union memberTypes='t:num xs:boolean'/></xs:simpleType>"
                     "<xs:element name='head' type='t:num'/>"
                     "<xs:element name='member' type='xs:integer' substitutionGroup='t:head'/>"
                     "<xs:element name='outerHead' type='t:outer'/>"
                     "<xs:element name='deep' type='xs:integer' substitutionGroup='t:outerHead'/>"
                     "<xs:element name='list'><xs:complexType><xs:sequence>"
                     "<xs:element ref='t:head' maxOccurs='unbounded'/><xs:element ref='t:outerHead'/>"
                     "</xs:sequence></xs:complexType></xs:element>");
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(QoXMLVal_entity(schema).GetImpl()->schema.GetPointer());
    ASSERT_NE(s, nullptr);
    const QoSymbol num = s->Find(SymbolSpaceTypes, u"num"), outer = s->Find(SymbolSpaceTypes, u"outer");
    const QoSymbol integer = HoldSymbol(BuiltIn(u"integer")), date = HoldSymbol(BuiltIn(u"date"));
    // The first argument is the type of the member, the second that of the head. The relation has
    // a direction: integer may stand for num, but num may not stand for integer. The type date is
    // in neither union and is refused.
    EXPECT_TRUE(QoXMLVal_ElementDeclarationImpl::IsDerivationAllowed(integer, num, 0, 0));
    EXPECT_TRUE(QoXMLVal_ElementDeclarationImpl::IsDerivationAllowed(integer, outer, 0, 0));
    EXPECT_FALSE(QoXMLVal_ElementDeclarationImpl::IsDerivationAllowed(date, num, 0, 0));
    EXPECT_FALSE(QoXMLVal_ElementDeclarationImpl::IsDerivationAllowed(num, integer, 0, 0));

    QoXMLData* root = nullptr;
    // In the list, head and member are both taken by the repeated reference to t:head, and deep by
    // the reference to t:outerHead. No reference in the schema names member or deep, so they get
    // in only through their substitution groups.
    const QoSymbol entity = InstanceEntity(
        "<t:list xmlns:t='urn:t'><t:head>1.5</t:head><t:member>2</t:member><t:deep>3</t:deep></t:list>",
        schema, &root);
    ASSERT_NE(root, nullptr);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoXMLData*> elements;
    Elements(root, elements);
    ASSERT_EQ(elements.size(), 3u);
    // For a member, the declaration found is its own and not the one of the head that the particle
    // refers to. Otherwise the second and third names would be head and outerHead.
    const char* const names[] = {"head", "member", "deep"};
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const QoXMLValidatorMetaData d =
            info.GetDeclarationOfNode(elements[i], QoXMLValidatorMetaData(), false);
        auto* e = d.As<QoXMLValidatorElementImpl>();
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_EQ(U8(e->GetNameText()), names[i]);
    }
    EXPECT_NO_THROW({
        validator->SetGrammar(QoXMLVal_entity(schema).GetImpl()->schema);
        validator->ValidateDocument(root->GetParent(), 0x100000);
    });
    validator->SetGrammar(QoSymbol());
}

// Each element's and attribute's declaration as "name/type" lines, in document order; "-" for none.
std::string DeclarationsOf(QoXMLValidatorInfoImpl& info, QoXMLData* root)
{
    // Elements leaves out the node it starts from, so the root is put in first and its own
    // declaration and attributes are listed too.
    std::vector<QoXMLData*> nodes{root};
    Elements(root, nodes);
    std::string out;
    for (QoXMLData* e : nodes)
        for (QoXMLData* n : {e, static_cast<QoXMLData*>(nullptr)})
        {
            std::vector<QoXMLData*> asked;
            if (n)
                asked.push_back(n);
            else
                for (QoXMLDataChildPos pos = e->BeginChildren(); pos && !e->IsEnd(pos); pos = pos->next)
                    if (pos->node->IsAttribute() && !QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
                        asked.push_back(pos->node);
            for (QoXMLData* a : asked)
            {
                const QoXMLValidatorMetaData d = info.GetDeclarationOfNode(a, QoXMLValidatorMetaData(), false);
                // The common interface of element and attribute declarations, so that one piece of
                // code serves both. It is null when the node has no declaration, and the line then
                // shows "-" as the name and nothing after the slash.
                auto* m = d.As<QoXMLValidatorDeclarationInterface>();
                const QoXMLValidatorMetaData type = m ? m->GetTypeDefinition() : QoXMLValidatorMetaData();
                // A declared item of type base gives "t:item=item/base", and a b without a
                // declaration gives "t:b=-/". The part before the equals sign comes from the
                // document with its prefix, the part after it from the grammar without one.
                out += U8(std::u16string(a->GetName())) + "=" + (m ? U8(m->GetNameText()) : "-") + "/" +
                       (type.IsNull() ? "" : U8(type->GetNameText())) + "\n";
            }
        }
    return out;
}

// The entry help at every element, one line a query: the elements allowed at each position of its
// node list (before each entry and at the end) in the three modes, with their flags, and the free
// attributes, none edited and each carried one edited. Each query asks the object ask() gives: the
// same object throughout, or a new one each time, which has kept nothing from another query.
std::string EntryHelpOf(const std::function<QoXMLValidatorInfoImpl&()>& ask, QoXMLData* root)
{
    std::vector<QoXMLData*> elements{root};
    Elements(root, elements);
    std::vector<QoString> names;
    std::vector<uint8_t> flags;
    // Names that carry a set flag get an exclamation mark, as in "7 y @2 m0 2: a! b!". The index
    // is checked against the number of flags, so names without a flag of their own are shown
    // unmarked instead of reading past the end. The count is written separately because it is the
    // return value and not taken from the vector.
    const auto line = [&](const std::string& label, size_t count)
    {
        std::string out = label + " " + std::to_string(count) + ":";
        for (size_t i = 0; i < names.size(); ++i)
            out += " " + U8(names[i]) + (i < flags.size() && flags[i] ? "!" : "");
        return out + "\n";
    };
    std::string out;
    for (size_t e = 0; e < elements.size(); ++e)
    {
        QoXMLData* element = elements[e];
        const std::string at = std::to_string(e) + " " + U8(std::u16string(element->GetName()));
        std::vector<QoXMLDataChildPos> positions;
        for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
            positions.push_back(pos);
        // A null position stands for the end of the node list. A node with two entries therefore
        // has three places: @0 before the first, @1 before the second and @2 at the end.
        // Attributes are entries too and take up numbers.
        positions.push_back(nullptr);
        for (size_t p = 0; p < positions.size(); ++p)
            for (int32_t mode = 0; mode < 3; ++mode)
            {
                const size_t count = ask().GetExpectedElementNames(element, positions[p], mode, &flags, &names, nullptr);
                out += line(at + " @" + std::to_string(p) + " m" + std::to_string(mode), count);
            }
        // The leading null asks for the free attributes with none being edited. For the others,
        // the attribute being edited is passed, so that its own name is offered again although the
        // element carries it.
        std::vector<QoXMLData*> edited{nullptr};
        for (QoXMLDataChildPos pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
            if (pos->node->IsAttribute())
                edited.push_back(pos->node);
        for (QoXMLData* a : edited)
        {
            const size_t count = ask().GetFreeAttributeNamesOfNode(element, a, &names, &flags, nullptr);
            out += line(at + " free" + (a ? " but " + U8(std::u16string(a->GetName())) : std::string()), count);
        }
    }
    return out;
}

// Takes an undo step back: texts set again, insertions erased, erased entries linked in again.
void TakeBack(QoXMLUndoStep& step)
{
    // The parts are taken in reverse, since the position stored in a later part may refer to the
    // list as an earlier part left it. The edits here are made with a null step, so taking back is
    // not itself recorded.
    for (size_t i = step.GetPartCount(); i-- > 0;)
    {
        QoXMLUndoPart& part = *step.GetPart(i);
        if (part.changeKind == QoXMLUndoPart::ChangeText)
            part.position->node->SetTextUndoable(part.oldText.c_str(), nullptr);
        else if (part.changeKind == QoXMLUndoPart::ChangeInsert)
            part.parent->EraseChild(part.position, nullptr);
        else if (part.changeKind == QoXMLUndoPart::ChangeErase)
        {
            // The erased entry is first taken out of the part and then linked before the entry
            // that used to follow it, so it does not stand in two lists at once. It is the same
            // entry that comes back and not a copy, so a node pointer from before the erasure is
            // valid in the tree again.
            QoXMLDataChildPos entry = part.keptEntries.Begin();
            part.ReleaseEntry(entry);
            part.parent->GetChildList()->LinkBefore(part.nextPosition, entry);
        }
    }
}

// The declarations an entry object keeps for the nodes it was asked about follow every kind of edit
// and its undo: after each, they equal what a fresh entry object finds from the root.
TEST_F(EntryObject, KeptDeclarationsFollowEveryEdit)
{
    // The second item in the document has type derived and so has declarations for b and size; the
    // first has only the declared type base. The cases turn one situation into the other or
    // disturb the names and namespaces on which the lookup rests.
    const QoSymbol schema = SchemaEntity(kTypedSchema);
    const std::string text = "<t:root xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                             "<t:item><t:a/></t:item>"
                             "<t:item xsi:type='t:derived' size='small'><t:a>x</t:a><t:b/></t:item></t:root>";
    const auto item = [](QoXMLData* root, int n)
    {
        // Looks the items up anew for each edit, because each case has its own tree. The
        // comparison by name also passes over the attributes in the root's child list, and at()
        // throws if an item is missing instead of giving a wild pointer.
        std::vector<QoXMLData*> items;
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
            if (std::u16string_view(pos->node->GetName()) == u"t:item")
                items.push_back(pos->node);
        return items.at(static_cast<size_t>(n));
    };
    struct Case
    {
        const char* edit;
        std::function<void(QoXMLData* root, QoXMLUndoStep* undo)> apply;
        // For instance, appending t:b to the first item adds the line "t:b=-/", and renaming size
        // to width turns a declared attribute into an undeclared one. Changing the text of an
        // element alters no line, so there the listing must stay the same.
        bool changes; // whether some declaration differs afterwards
    };
    const Case cases[] = {
        {"insert an xsi:type", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { item(root, 0)->AppendNewAttribute(u"xsi:type", u"t:derived", undo); }, true},
        {"insert an element", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { item(root, 0)->AppendNewElement(u"t:b", nullptr, undo); }, true},
        {"delete an xsi:type", [&](QoXMLData* root, QoXMLUndoStep* undo)
         {
             QoXMLData* type = item(root, 1)->FindAttribute(u"xsi:type");
             item(root, 1)->EraseChild(type->GetPositionInParent(), undo);
         }, true},
        {"delete an element", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { root->EraseChild(item(root, 0)->GetPositionInParent(), undo); }, true},
        {"change an xsi:type", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { item(root, 1)->FindAttribute(u"xsi:type")->SetTextUndoable(u"t:base", undo); }, true},
        {"change a namespace", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { root->FindAttribute(u"xmlns:t")->SetTextUndoable(u"urn:other", undo); }, true},
        {"change a text", [&](QoXMLData* root, QoXMLUndoStep* undo)
         {
             // The text child, or the element's own text when the tree keeps it there.
             QoXMLData* a = ElementNamed(item(root, 1), u"t:a");
             const QoXMLDataChildPos text = a->FirstNonAttributeChild();
             (text && !a->IsEnd(text) ? text->node : a)->SetTextUndoable(u"y", undo);
         }, false},
        {"rename an element", [&](QoXMLData* root, QoXMLUndoStep*) { item(root, 1)->SetName(u"t:other"); },
         true},
        {"rename an attribute", [&](QoXMLData* root, QoXMLUndoStep*)
         { item(root, 1)->FindAttribute(u"size")->SetName(u"width"); }, true},
    };
    // A new document is loaded for each edit, because the renames are not taken back and would
    // otherwise carry over into the next case.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        QoXMLData* root = nullptr;
        const QoSymbol entity = InstanceEntity(text, schema, &root);
        ASSERT_NE(root, nullptr);
        QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
        QoXMLValidatorInfoImpl& info = *Info(handle);
        // Makes an entry object for a single listing and drops it again, so its answers are worked
        // out from the tree as it is at that moment.
        const auto fresh = [&]
        {
            QoXMLValidatorMetaData other(new QoXMLValidatorInfoImpl(entity, &facade));
            return DeclarationsOf(*Info(other), root);
        };
        // The entry help of the kept object beside that of a new object for every query.
        QoXMLValidatorMetaData other;
        const auto kept = [&]() -> QoXMLValidatorInfoImpl& { return info; };
        // Replaces the previous object with a new one for each query and returns a reference into
        // it. The handle lies outside the lambda so that the object lives until the next call; a
        // handle inside would end before the reference was used.
        const auto own = [&]() -> QoXMLValidatorInfoImpl&
        {
            other = QoXMLValidatorMetaData(new QoXMLValidatorInfoImpl(entity, &facade));
            return *Info(other);
        };
        // Asked twice before the edit: the second answers come from what was kept.
        const std::string before = DeclarationsOf(info, root);
        EXPECT_EQ(DeclarationsOf(info, root), before);
        // Makes sure that the comparison has something to compare: the b in the second item is
        // declared only if the xsi:type was resolved. Without this, two listings that are equal
        // because both found nothing would pass.
        EXPECT_NE(before.find("t:b=b/"), std::string::npos) << before;
        const std::string helpBefore = EntryHelpOf(kept, root);
        EXPECT_EQ(EntryHelpOf(kept, root), helpBefore);
        // The kept object has by now answered everything twice, while the other side starts afresh
        // for each single query. Equality shows that kept answers do not depend on what was asked
        // before.
        EXPECT_EQ(helpBefore, EntryHelpOf(own, root));
        QoXMLUndoStep step;
        c.apply(root, &step);
        const std::string after = DeclarationsOf(info, root);
        EXPECT_EQ(after, fresh());
        // Guards against edits without effect. If an edit failed to reach the tree, the kept
        // object and the fresh one would still agree, and only this line would notice.
        EXPECT_EQ(after != before, c.changes) << after;
        EXPECT_EQ(EntryHelpOf(kept, root), EntryHelpOf(own, root));
        // The renames go through SetName, which takes no undo step, so there is nothing to take
        // back and the case ends here.
        if (step.GetPartCount() == 0)
            continue;
        TakeBack(step);
        // After the undo the object must return to the first listing, although it has meanwhile
        // answered for the edited tree. Answers kept before or after the edit must not survive
        // where they no longer fit.
        EXPECT_EQ(DeclarationsOf(info, root), before);
        EXPECT_EQ(before, fresh());
        EXPECT_EQ(EntryHelpOf(kept, root), helpBefore);
    }
}

// The DTD's entry help that an entry object keeps by the places of the content models follows every
// kind of edit and its undo: after each, every answer equals that of an object asked nothing before.
// The elements stand at places that differ in one part only: the content model, its state, the mode,
// the names that follow.
TEST_F(EntryObject, KeptDTDAnswersFollowEveryEdit)
{
    // In x the order a, b, c is fixed but each part may be missing; y begins with c and needs at
    // least one a or b. The document has elements of one name with different contents and
    // different elements with similar ones, so answers kept under too coarse a key would come out
    // in the wrong place.
    const std::u16string text =
        u"<!DOCTYPE r [<!ELEMENT r (x | y)*><!ELEMENT x (a*, b?, c?)><!ELEMENT y (c, (a | b)+, c?)>"
        u"<!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ELEMENT c (#PCDATA | a)*>"
        u"<!ATTLIST x id ID #IMPLIED kind (p | q) 'p' xmlns:z CDATA #IMPLIED><!ATTLIST y need CDATA #REQUIRED>]>"
        u"<r><x><a/><b/></x><x><a/><c>t</c></x><y need='1'><c/><a/><b/><c/></y><x kind='q'/></r>";
    // Counts the elements of one name through the whole tree and not among siblings. The first c
    // is therefore the one with text in the second x, and the x at index 2 is the last, which
    // carries kind. A missing element makes at() throw.
    const auto nth = [](QoXMLData* root, const char16_t* name, int n)
    {
        std::vector<QoXMLData*> all, named;
        Elements(root, all);
        for (QoXMLData* e : all)
            if (std::u16string_view(e->GetName()) == name)
                named.push_back(e);
        return named.at(static_cast<size_t>(n));
    };
    struct Case
    {
        const char* edit;
        std::function<void(QoXMLData* root, QoXMLUndoStep* undo)> apply;
    };
    const Case cases[] = {
        {"insert an element", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { nth(root, u"x", 0)->AppendNewElement(u"c", nullptr, undo); }},
        {"insert an element the content refuses", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { nth(root, u"y", 0)->AppendNewElement(u"x", nullptr, undo); }},
        {"delete an element", [&](QoXMLData* root, QoXMLUndoStep* undo)
         {
             QoXMLData* b = nth(root, u"b", 0);
             b->GetParent()->EraseChild(b->GetPositionInParent(), undo);
         }},
        {"insert an attribute", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { nth(root, u"x", 0)->AppendNewAttribute(u"id", u"i1", undo); }},
        {"delete an attribute", [&](QoXMLData* root, QoXMLUndoStep* undo)
         {
             QoXMLData* y = nth(root, u"y", 0);
             y->EraseChild(y->FindAttribute(u"need")->GetPositionInParent(), undo);
         }},
        {"change a value", [&](QoXMLData* root, QoXMLUndoStep* undo)
         { nth(root, u"x", 2)->FindAttribute(u"kind")->SetTextUndoable(u"p", undo); }},
        {"change a text", [&](QoXMLData* root, QoXMLUndoStep* undo)
         {
             QoXMLData* c = nth(root, u"c", 0);
             const QoXMLDataChildPos t = c->FirstNonAttributeChild();
             (t && !c->IsEnd(t) ? t->node : c)->SetTextUndoable(u"u", undo);
         }},
        {"rename an element", [&](QoXMLData* root, QoXMLUndoStep*) { nth(root, u"x", 1)->SetName(u"y"); }},
        {"rename an attribute", [&](QoXMLData* root, QoXMLUndoStep*)
         { nth(root, u"x", 2)->FindAttribute(u"kind")->SetName(u"id"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        // Holds both the parsed document and the validator that makes its doctype. The entity
        // below refers to them, so doc must live as long as the entity and the entry objects over
        // it, which is until the end of this pass.
        QoDTDCheckedDocument doc(text);
        ASSERT_EQ(doc.outcome.kind, 0);
        QoSymbol entity;
        QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
        QoXMLData* root = doc.document->GetFirstChildElement();
        // Installed in the facade, whose object decides whether a DTD's names are namespace-aware.
        QoRefHandle<QoXMLValidatorInfoInterface> installed(new QoXMLValidatorInfoImpl(entity, &facade));
        facade.SetInfo(installed);
        QoXMLValidatorInfoImpl& info = *AsInfoImpl(installed.GetPointer());
        // Captured by reference in own, so that each new object gets the setting the kept object
        // has at that time. The two are changed together further down by writing aware = true
        // inside the call to SetNamespaceAware.
        bool aware = false;
        QoXMLValidatorMetaData other;
        const auto kept = [&]() -> QoXMLValidatorInfoImpl& { return info; };
        const auto own = [&]() -> QoXMLValidatorInfoImpl&
        {
            other = QoXMLValidatorMetaData(new QoXMLValidatorInfoImpl(entity, &facade));
            Info(other)->SetNamespaceAware(aware);
            return *Info(other);
        };
        // All answers are collected once before the edit and then twice compared: with a second
        // round on the same object, which can use what it kept, and with new objects that have
        // kept nothing.
        const std::string before = EntryHelpOf(kept, root);
        EXPECT_EQ(EntryHelpOf(kept, root), before);
        EXPECT_EQ(before, EntryHelpOf(own, root));
        // The places differ where the answers do.
        EXPECT_NE(before.find("1 x @1 m0 3: a b c\n"), std::string::npos) << before;
        // The first x holds a and b, and its model is (a*, b?, c?). Before the b, mode 0 offers a,
        // b and c, since each may follow an a. Mode 1 leaves only a: "a b b" and "a c b" would not
        // fit, "a a b" does.
        EXPECT_NE(before.find("1 x @1 m1 1: a\n"), std::string::npos) << before;
        // Element 4 is the second x with the children a and c. Before the c, mode 1 allows a and
        // b, because "a a c" and "a b c" both fit. State and model are the same as in the first x;
        // only the names that follow differ.
        EXPECT_NE(before.find("4 x @1 m1 2: a b\n"), std::string::npos) << before;
        // Element 7 is the y. Its attribute need takes place 0 and the first c place 1, so @2 is
        // just after that c. The model then demands at least one a or b, and both carry the flag.
        EXPECT_NE(before.find("7 y @2 m0 2: a! b!\n"), std::string::npos) << before;
        EXPECT_NE(before.find("1 x free 3: id kind xmlns:z\n"), std::string::npos) << before;
        QoXMLUndoStep step;
        c.apply(root, &step);
        const std::string after = EntryHelpOf(kept, root);
        EXPECT_EQ(after, EntryHelpOf(own, root));
        // A namespace-aware object leaves namespace declarations out of the attributes.
        info.SetNamespaceAware(aware = true);
        const std::string awareAfter = EntryHelpOf(kept, root);
        EXPECT_EQ(awareAfter, EntryHelpOf(own, root));
        EXPECT_EQ(awareAfter.find("xmlns:z"), std::string::npos) << awareAfter;
        info.SetNamespaceAware(aware = false);
        // Going back to the first setting must give the first answers again, xmlns:z included.
        // Answers kept for one setting must not be given out under the other.
        EXPECT_EQ(EntryHelpOf(kept, root), after);
        if (step.GetPartCount() != 0)
        {
            TakeBack(step);
            EXPECT_EQ(EntryHelpOf(kept, root), before);
        }
        // An empty handle takes the entry object out of the fixture's facade. The facade outlives
        // this pass of the loop, but doc does not, and the installed object refers to its document
        // and doctype.
        QoRefHandle<QoXMLValidatorInfoInterface> none;
        facade.SetInfo(none);
    }
}

// ---- lifetime of the objects a query makes ----

// Every object a query hands out, and every object those hand out in turn, asked what an editor asks.
size_t WalkMetadata(const QoXMLValidatorMetaData& m, int depth)
{
    // The depth limit ends walks that would go round in circles, such as a type whose content
    // holds an element of that same type. The start has depth 0, so five levels are counted. A
    // null object counts as 0, which lets the callers pass on a missing type or group without
    // checking.
    if (m.IsNull() || depth > 4)
        return 0;
    size_t asked = 1;
    std::vector<QoString> labels, values;
    if (auto* e = m.As<QoXMLValidatorElementImpl>())
    {
        // The results are not looked at. What matters is that the objects behind them are made and
        // let go, so that a lost reference shows up in the leak check of
        // ObjectsOfAThousandRoundsAreAllFreed.
        e->GetInfo(&labels, &values);
        e->GetValueProposals(true, &values);
        e->CheckValue(QoString(u"small"), true, nullptr, 2);
        asked += WalkMetadata(e->GetTypeDefinition(), depth + 1);
    }
    else if (auto* a = m.As<QoXMLValidatorAttributeImpl>())
    {
        a->GetInfo(&labels, &values);
        a->GetValueProposals(true, &values);
        a->CheckValue(QoString(u"large"), true, nullptr, 3);
        asked += WalkMetadata(a->GetTypeDefinition(), depth + 1);
    }
    else if (auto* t = m.As<QoXMLValidatorTypeDefinitionImpl>())
    {
        t->GetInfo(labels, values);
        t->GetValueProposals(false, values);
        t->CheckValue(QoString(u"x"), false, nullptr, 0);
        std::vector<QoXMLValidatorMetaData> parts;
        t->GetChildElements(parts, true, true, true);
        t->GetAttributes(parts, true, true, true);
        t->GetAttributeWildcards(parts, true);
        t->GetEnumerations(parts, true);
        parts.push_back(t->GetContentModelGroup());
        parts.push_back(t->GetBaseType());
        // Parts may contain null handles, for instance for a type without a content model group;
        // the recursive call returns 0 for them.
        for (const QoXMLValidatorMetaData& p : parts)
            asked += WalkMetadata(p, depth + 1);
    }
    else if (auto* g = m.As<QoXMLValidatorModelGroupImpl>())
    {
        std::vector<QoXMLValidatorMetaData> children;
        g->GetChildren(&children);
        for (const QoXMLValidatorMetaData& c : children)
            asked += WalkMetadata(c, depth + 1);
    }
    return asked;
}

// A thousand rounds of making an entry object, querying every node through it and letting it go
// leave nothing behind.
TEST_F(EntryObject, ObjectsOfAThousandRoundsAreAllFreed)
{
    // Two grammars are made ready outside the loop, so that the rounds themselves create nothing
    // but entry objects and what their queries hand out. The DTD also has a notation, an unparsed
    // entity and an enumerated attribute, so more kinds of metadata come into play.
    const QoSymbol schema = SchemaEntity(kTypedSchema);
    QoXMLData* root = nullptr;
    const QoSymbol instance = InstanceEntity(
        "<t:root xmlns:t='urn:t' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' id='r'>"
        "<t:item><t:a/></t:item><t:item xsi:type='t:derived' size='small'><t:a/><t:b/></t:item></t:root>",
        schema, &root);
    ASSERT_NE(root, nullptr);
    QoDTDCheckedDocument doc(
        u"<!DOCTYPE d [<!ELEMENT d (e+, f?)><!ELEMENT e EMPTY><!ELEMENT f (#PCDATA)>"
        u"<!NOTATION n SYSTEM 'n'><!ENTITY u SYSTEM 'u' NDATA n>"
        u"<!ATTLIST d x (p|q) 'q' ents ENTITIES #IMPLIED>]><d x='p'><e/><e/><f>t</f></d>");
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol dtd;
    QoXMLVal_entity::Create(dtd, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(dtd).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(dtd).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));

    const auto started = std::chrono::steady_clock::now();
    size_t asked = 0;
    for (int round = 0; round < 1000; ++round)
    {
        // Even rounds use the schema and its instance, odd rounds the DTD.
        const bool bySchema = round % 2 == 0;
        QoXMLData* top = bySchema ? root : doc.document->GetFirstChildElement();
        QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(bySchema ? instance : dtd, &facade));
        QoXMLValidatorInfoImpl& info = *Info(handle);
        // One element a round, in turn, with its attributes.
        std::vector<QoXMLData*> nodes{top};
        Elements(top, nodes);
        // The round is halved because each grammar gets only every second round. The schema's tree
        // has six nodes, and taking round % 6 in even rounds would reach only indexes 0, 2 and 4.
        // Halved, round 10 takes node 5, the b, and round 11 takes node 5 % 4 = 1 of the DTD's
        // tree, the first e.
        for (QoXMLData* node : {nodes[(round / 2) % nodes.size()]})
        {
            asked += WalkMetadata(info.GetDeclarationOfNode(node, QoXMLValidatorMetaData(), false), 0);
            std::vector<QoString> labels, values;
            std::vector<uint8_t> flags;
            info.DescribeElementOfNode(node, labels, values);
            info.GetElementValueCandidates(node, nullptr, &values);
            info.GetExpectedElementNames(node, nullptr, 0, &flags, &values, &labels);
            info.GetFreeAttributeNamesOfNode(node, nullptr, &values, &flags, &labels);
            for (QoXMLDataChildPos pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
                if (pos->node->IsAttribute() && !QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
                {
                    asked += WalkMetadata(
                        info.GetDeclarationOfNode(pos->node, QoXMLValidatorMetaData(), false), 0);
                    info.DescribeAttributeOfNode(node, pos->node->GetName(), 64, labels, values);
                    info.GetAttributeValueCandidates(node, pos->node->GetName(), 64, nullptr, &values);
                }
        }
        // The queries may leave records in the fixture's facade, which lives on through the
        // rounds. Emptying the list keeps those records from piling up over a thousand rounds.
        facade.GetPendingRecords().clear();
    }
    // Demands more than three objects a round on average. If the lookups found no declarations,
    // the walks would end at once and the leak check would have nothing to judge.
    EXPECT_GT(asked, 1000u * 3);
    std::cout << "  metadata objects asked: " << asked << " in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
#if defined(__SANITIZE_ADDRESS__)
    // Anything the rounds lost is unreachable now.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(EntryObject, NodesOutsideADocumentMatchByName)
{
    const QoSymbol schema = SchemaEntity(kTypedSchema);
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity("<t:root xmlns:t='urn:t'><t:item/></t:root>", schema, &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    // A detached b (from no parent declaration) is found among all declarations by name.
    QoXMLData* item = root->GetFirstChildElement();
    // The holder owns the copy, which is in no document's tree. With its parent set to null there
    // is no content model to follow, and the search goes by name. It finds item even though item
    // is declared only locally, inside the type of root.
    NodeHolder detached(item->Clone(false));
    ASSERT_NE(detached, nullptr);
    detached->SetParent(nullptr);
    const QoXMLValidatorMetaData d = info.FindDeclarationOfNode(detached.get(), false);
    ASSERT_FALSE(d.IsNull());
    EXPECT_EQ(U8(d->GetNameText()), "item");
    // The XML declaration node has none.
    QoXMLData* document = root->GetParent();
    QoXMLDataChildPos first = document->BeginChildren();
    // The text of the instance has no XML declaration, so this part applies only if the loader
    // puts such a node at the start of the document itself.
    if (first && first->node->GetKind() == QoXMLDataKind::XMLDecl)
    {
        EXPECT_TRUE(info.GetDeclarationOfNode(first->node, QoXMLValidatorMetaData(), false).IsNull());
    }
}

// An include element of the XInclude namespace that the grammar does not declare is found in the
// built-in XInclude schema.
TEST_F(EntryObject, XIncludeFromTheBuiltInSchema)
{
    // The wildcard has processContents='skip', so the include element is allowed without a
    // declaration in this schema. That leaves the built-in schema as the place where one can be
    // found.
    const QoSymbol schema =
        SchemaEntity("<xs:element name='r'><xs:complexType><xs:sequence>"
                     "<xs:any processContents='skip'/></xs:sequence></xs:complexType></xs:element>");
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity(
        "<r xmlns='urn:t'><xi:include xmlns:xi='http://www.w3.org/2001/XInclude' href='x.xml'/></r>", schema,
        &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    const QoXMLValidatorMetaData d = Info(handle)->FindDeclarationOfNode(root->GetFirstChildElement(), false);
    ASSERT_FALSE(d.IsNull());
    EXPECT_EQ(U8(d->GetNameText()), "include");
    EXPECT_EQ(U8(d->GetNamespaceText()), "http://www.w3.org/2001/XInclude");
    EXPECT_TRUE(Info(handle)->IsNamespaceKnown(u"http://www.w3.org/2001/XInclude"));
    // A namespace that neither the grammar nor a built-in schema has is unknown, while XInclude
    // counts as known although the schema above does not mention it.
    EXPECT_FALSE(Info(handle)->IsNamespaceKnown(u"urn:unknown"));
}

TEST_F(EntryObject, AdoptGrammarByKinds)
{
    const QoSymbol schemaA = SchemaEntity("<xs:element name='a'/>");
    const QoSymbol schemaB = SchemaEntity("<xs:element name='b'/>");
    QoXMLData* root = nullptr;
    // Starts without a guest, so the count of 0 below belongs to an instance with no grammar at
    // all, and what is found later must come from the adopted ones.
    const QoSymbol instance = InstanceEntity("<a xmlns='urn:t'/>", QoSymbol(), &root);
    QoDTDCheckedDocument dtdDocument(u"<!DOCTYPE d [<!ELEMENT d (e)><!ELEMENT e EMPTY>]><d><e/></d>");
    QoSymbol dtd;
    QoXMLVal_entity::Create(dtd, dtdDocument.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(dtd).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(dtd).SetDoctype(dtdDocument.validator.MakeDoctype(dtdDocument.document.get()));

    QoXMLValidatorMetaData a(new QoXMLValidatorInfoImpl(schemaA, &facade));
    QoXMLValidatorMetaData b(new QoXMLValidatorInfoImpl(schemaB, &facade));
    QoXMLValidatorMetaData i(new QoXMLValidatorInfoImpl(instance, &facade));
    QoXMLValidatorMetaData d(new QoXMLValidatorInfoImpl(dtd, &facade));
    QoXMLValidatorMetaDataSet set;
    EXPECT_EQ(Info(i)->GetGlobalElements(set), 0u);

    EXPECT_FALSE(Info(a)->AdoptGrammar(b)); // schema on schema
    // An empty handle is refused with false like an unsuitable kind; the object can be asked
    // without a check beforehand.
    EXPECT_FALSE(Info(a)->AdoptGrammar(QoXMLValidatorMetaData()));
    EXPECT_TRUE(Info(i)->AdoptGrammar(a)); // a schema becomes a guest
    EXPECT_TRUE(Info(i)->AdoptGrammar(b));
    set.Clear();
    EXPECT_EQ(Listing(set), "");
    Info(i)->GetGlobalElements(set);
    // Both adopted schemas stay in force side by side: the second does not push out the first, and
    // the enumeration lists the global elements of the two together.
    EXPECT_EQ(Listing(set), "t:a t:b");
    EXPECT_EQ(U8(Info(i)->FindDeclarationOfNode(root, false)->GetNameText()), "a");

    EXPECT_TRUE(Info(i)->AdoptGrammar(d)); // the DTD joins the instance
    // The instance gets the very doctype object of the DTD's entity and not a copy, hence the
    // comparison of pointers. The other way round, a DTD takes no schema, as the last check shows.
    EXPECT_EQ(QoXMLVal_entity(instance).GetImpl()->doctype.GetPointer(),
              QoXMLVal_entity(dtd).GetImpl()->doctype.GetPointer());
    EXPECT_FALSE(Info(d)->AdoptGrammar(a));
}

TEST_F(EntryObject, DTDDeclarationsAndPaths)
{
    QoDTDCheckedDocument doc(
        u"<!DOCTYPE d [<!ELEMENT d (e, f?)><!ELEMENT e EMPTY><!ELEMENT f (#PCDATA)>"
        u"<!ATTLIST d x CDATA #REQUIRED><!ATTLIST e x (p|q) 'q' xmlns:z CDATA #IMPLIED>]>"
        u"<d x='1'><e/></d>");
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);

    using Path = QoXMLValidatorInfoImpl::TQNamePath;
    // Builds a step from a local name alone; the other two parts stay empty.
    auto step = [](const char16_t* name) { return QoXSQNameParts{QoSymbol(), QoSymbol(name), QoSymbol()}; };
    // Two steps take the element's own list; one step the space of all definitions.
    const QoXMLValidatorMetaData ex = info.FindDeclaration(Path{step(u"e"), step(u"x")}, 64);
    ASSERT_FALSE(ex.IsNull());
    uint8_t fixed = 9;
    std::vector<QoString> values;
    // The x found through e is the enumerated one with p and q. The x of d has the same name but
    // is CDATA and required, as the next lookup confirms, so the first step of the path really
    // decides between them.
    EXPECT_EQ(ex.As<QoXMLValidatorAttributeImpl>()->GetValueCandidates(&fixed, values), 2u);
    EXPECT_EQ(Join(values), "p q");
    const QoXMLValidatorMetaData dx = info.FindDeclaration(Path{step(u"d"), step(u"x")}, 64);
    ASSERT_FALSE(dx.IsNull());
    EXPECT_TRUE(dx.As<QoXMLValidatorAttributeImpl>()->IsRequired());
    // The element f exists but has no attribute list, so a path of two steps finds nothing,
    // although x exists elsewhere. A single step x does find one, because it is not tied to an
    // element.
    EXPECT_TRUE(info.FindDeclaration(Path{step(u"f"), step(u"x")}, 64).IsNull());
    EXPECT_FALSE(info.FindDeclaration(Path{step(u"x")}, 64).IsNull());
    EXPECT_TRUE(info.FindDeclaration(Path{step(u"e")}, 28).IsNull());

    // Enumerations of a DTD: one type per element, no simple types, no global attributes.
    QoXMLValidatorMetaDataSet set;
    // A DTD has no named types, so the object presents a type for each of the elements d, e and f.
    EXPECT_EQ(info.GetComplexTypeDefinitions(set), 3u);
    set.Clear();
    EXPECT_EQ(info.GetTypeDefinitions(set, false), 3u);
    set.Clear();
    EXPECT_EQ(info.GetSimpleTypeDefinitions(set), 0u);
    EXPECT_EQ(info.GetGlobalAttributes(set), 0u);
    EXPECT_TRUE(info.AreAllElementsQualified());
    EXPECT_FALSE(info.IsAnyAttributeQualified());
    // Namespace declarations among the attributes only while the object is not namespace-aware.
    std::vector<QoString> names;
    info.GetAttributeNames(&names, nullptr);
    // Both d and e have an attribute x, yet the name appears once. The vector is used again below
    // without being cleared, so the second call must replace its contents.
    EXPECT_EQ(Join(names), "x xmlns:z");
    info.SetNamespaceAware(true);
    info.GetAttributeNames(&names, nullptr);
    EXPECT_EQ(Join(names), "x");

    // The only element no content model mentions is the root.
    EXPECT_EQ(info.GetRootElementNames(names), 1u);
    // The content of d mentions e and f, and nothing mentions d.
    EXPECT_EQ(Join(names), "d");
    QoXMLValidatorMetaDataVector likely, all;
    EXPECT_FALSE(info.GetRootElementCandidates(likely, all));
    EXPECT_EQ(Listing(likely), "d");
    EXPECT_EQ(Listing(all), "d e f");

    // Entry help over the document's tree.
    QoXMLData* d = doc.document->GetFirstChildElement();
    std::vector<uint8_t> flags;
    // At the end of d the model (e, f?) has already taken e, so only the optional f is left.
    EXPECT_EQ(info.GetExpectedElementNames(d, nullptr, 0, &flags, &names, nullptr), 1u);
    EXPECT_EQ(Join(names), "f");
    // The first entry of d is its attribute x. A place before an attribute counts as one before
    // the first child element, where e is required. In mode 0 it is offered although an e already
    // follows.
    EXPECT_EQ(info.GetExpectedElementNames(d, d->BeginChildren(), 0, &flags, &names, nullptr), 1u);
    EXPECT_EQ(Join(names), "e");
    EXPECT_EQ(flags, std::vector<uint8_t>{1});
    EXPECT_EQ(info.GetFreeAttributeNamesOfNode(d, nullptr, &names, &flags, nullptr), 0u);
    QoXMLData* x = d->FindAttribute(u"x");
    // With x being edited, its own name becomes available again and is flagged as required;
    // without it nothing is free, since x is the only attribute of d and is already there.
    EXPECT_EQ(info.GetFreeAttributeNamesOfNode(d, x, &names, &flags, nullptr), 1u);
    EXPECT_EQ(Join(names), "x");
    EXPECT_EQ(flags, std::vector<uint8_t>{1});
}

TEST_F(EntryObject, DTDRootsWithTwoUnmentionedElements)
{
    QoDTDCheckedDocument doc(u"<!DOCTYPE a [<!ELEMENT a EMPTY><!ELEMENT b (c)><!ELEMENT c EMPTY>]><a/>");
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    std::vector<QoString> names;
    // Here a and b are both mentioned by no content model, and only c is. As that leaves no single
    // root, the answer is the complete list, c included, in contrast to the DTD before, where d
    // alone was returned.
    EXPECT_EQ(Info(handle)->GetRootElementNames(names), 3u);
    EXPECT_EQ(Join(names), "a b c");
}

// ---- prefix tables and qualified names ----

TEST_F(EntryObject, DocumentPrefixTables)
{
    // An unprefixed attribute is in no namespace, so the attribute table cannot use a default
    // declaration and invents n1 where the element table has an empty prefix. In the third case p
    // stays with urn:A, so urn:B needs n1 for attributes; in the fourth the empty prefix already
    // belongs to urn:A, so urn:B gets n1 for elements.
    struct Case
    {
        const char* instance;
        const char* elements; // "namespace=prefix" of the element table
        const char* attributes;
    };
    const Case cases[] = {
        // A default declaration only: no prefix for elements, a generated one for attributes.
        {"<r xmlns='urn:A'/>", "urn:A=", "urn:A=n1"},
        // Two prefixes for one namespace: the first declared.
        {"<p:r xmlns:p='urn:A' xmlns:q='urn:A'/>", "urn:A=p", "urn:A=p"},
        // p taken by A, then declared again for B.
        {"<p:r xmlns:p='urn:A'><p:s xmlns:p='urn:B'/></p:r>", "urn:A=p urn:B=", "urn:A=p urn:B=n1"},
        // Two namespaces without usable prefixes.
        {"<r xmlns='urn:A'><s xmlns='urn:B'/></r>", "urn:A= urn:B=n1", "urn:A=n1 urn:B=n2"},
    };
    for (const Case& c : cases)
    {
        QoXMLData* root = nullptr;
        const QoSymbol entity = InstanceEntity(c.instance, QoSymbol(), &root);
        for (bool attributes : {false, true})
        {
            // A new object is made for each table, so that the numbering of invented prefixes
            // begins at n1 again and does not depend on the table asked for before.
            QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
            QoXMLValidatorInfoImpl::TPrefixMap table;
            Info(handle)->GetDocumentPrefixes(table, attributes);
            std::string shown;
            // The XML namespace would appear in the text as "xml". No expected string contains it,
            // so the document tables must not list it.
            for (const auto& [ns, prefix] : table)
                shown += (shown.empty() ? "" : " ") + (ns == u"http://www.w3.org/XML/1998/namespace"
                                                           ? std::string("xml")
                                                           : U8(ns) + "=" + U8(prefix));
            EXPECT_EQ(shown, attributes ? c.attributes : c.elements) << c.instance;
        }
    }
}

TEST_F(EntryObject, QualifiedNamesAndResolution)
{
    const QoSymbol schema =
        SchemaEntity("<xs:element name='r'/><xs:attribute name='g'/>", "elementFormDefault='qualified'");
    const QoSymbol other = SchemaEntity("<xs:element name='r'/>", "");
    // The default namespace of the instance is urn:none, which is neither the schema's urn:t nor
    // empty. That makes it possible to tell a name resolved through the default declaration from
    // one that took the schema's namespace.
    QoXMLData* root = nullptr;
    // The instance declares no prefix for either namespace.
    const QoSymbol entity = InstanceEntity("<r xmlns='urn:none'/>", schema, &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    QoXMLValidatorMetaDataVector elements, attributes;
    info.GetElementDeclarations(elements, false);
    info.GetAttributeDeclarations(attributes, false);
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_EQ(attributes.size(), 1u);
    // The invented prefix is kept for the namespace; an attribute stays bare.
    EXPECT_EQ(U8(info.GetQualifiedName(elements[0], false)), "n1:r");
    // The repetition is the point: a second question must give n1 again and not go on to n2.
    EXPECT_EQ(U8(info.GetQualifiedName(elements[0], false)), "n1:r");
    EXPECT_EQ(U8(info.GetQualifiedName(attributes[0], true)), "g");
    EXPECT_EQ(U8(info.GetQualifiedName(QoXMLValidatorMetaData(), false)), "");
    (void)other;

    // Unprefixed element names take the default namespace; attributes never; unknown prefixes none.
    struct Case
    {
        const char16_t* text;
        int32_t kind;
        const char* ns;
    };
    // The same text "a" resolves differently by kind: as an element it takes urn:none, as an
    // attribute it has no namespace. For zz:a the prefix is unbound, and the default declaration
    // must not step in for it.
    const Case cases[] = {{u"a", 32, "urn:none"}, {u"a", 64, ""}, {u"zz:a", 32, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(SchemaU8(info.ResolveQName(c.text, c.kind, false).namespaceName.c_str()), c.ns)
            << SchemaU8(c.text);
    // Without a component nothing resolves and names are bare.
    QoXMLValidatorMetaData empty(new QoXMLValidatorInfoImpl(QoSymbol(), nullptr));
    // The namespace is compared as a pointer here, because a null symbol and not just an empty
    // text is expected. The element asked about afterwards comes from the other object, so its
    // name is known but no prefix table exists.
    EXPECT_EQ(Info(empty)->ResolveQName(u"a", 32, false).namespaceName.GetPointer(), nullptr);
    EXPECT_EQ(U8(Info(empty)->GetQualifiedName(elements[0], false)), "r");
}

TEST_F(EntryObject, GrammarPrefixesMadeUnique)
{
    // Two schema documents bind p to different namespaces: the first in key order keeps it.
    const std::string imported = "imp" + std::to_string(++counter) + ".xsd";
    // The imported file must be complete on disk before the schema that names it is compiled. The
    // stream is a temporary and is closed at the end of this statement.
    std::ofstream(folder / imported, std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:p='urn:b' targetNamespace='urn:b'>"
           "<xs:element name='x'/></xs:schema>";
    // The extra attribute binds p to urn:a here, while the imported document binds p to urn:b.
    // This argument replaces the usual elementFormDefault setting, which makes no difference to
    // the prefixes.
    const QoSymbol entity =
        SchemaEntity("<xs:import namespace='urn:b' schemaLocation='" + imported + "'/><xs:element name='r'/>",
                     "xmlns:p='urn:a'");
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl::TPrefixMap table;
    Info(handle)->GetGrammarPrefixes(table, false);
    ASSERT_NE(table.Find(u"urn:a"), nullptr);
    ASSERT_NE(table.Find(u"urn:b"), nullptr);
    EXPECT_EQ(U8(*table.Find(u"urn:a")), "p");
    // Since p went to urn:a, the namespace urn:b cannot have it as well and gets the first
    // invented prefix.
    EXPECT_EQ(U8(*table.Find(u"urn:b")), "n1");
    EXPECT_EQ(U8(*table.Find(u"urn:t")), "t");
}

// ---- enumerations and root candidates ----

TEST_F(EntryObject, SchemaEnumerations)
{
    // The names cover the distinctions the enumerations make: h is abstract, m stands for h, loc
    // is declared locally in two types, a has an anonymous type and b a named one.
    const QoSymbol entity = SchemaEntity(
        "<xs:element name='h' abstract='true'/><xs:element name='m' substitutionGroup='t:h'/>"
        "<xs:element name='a'><xs:complexType><xs:sequence><xs:element name='loc'/><xs:element ref='t:h'/>"
        "</xs:sequence></xs:complexType></xs:element>"
        "<xs:complexType name='c'><xs:sequence><xs:element name='loc'/></xs:sequence></xs:complexType>"
        "<xs:element name='b' type='t:c'/><xs:attribute name='g'/>"
        "<xs:simpleType name='s'><xs:restriction base='xs:int'/></xs:simpleType>");
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    QoXMLValidatorMetaDataSet set;
    info.GetGlobalElements(set);
    // The abstract h is missing here. The list below shows it when its flag is true and leaves it
    // out when the flag is false.
    EXPECT_EQ(Listing(set), "t:a t:b t:m");
    QoXMLValidatorMetaDataVector list;
    info.GetGlobalElementList(list, true);
    EXPECT_EQ(Listing(list), "t:a t:b t:h t:m");
    list.clear();
    info.GetGlobalElementList(list, false);
    EXPECT_EQ(Listing(list), "t:a t:b t:m");
    // Local declarations each once, abstract ones never.
    info.GetElementDeclarations(list, false);
    std::string listed = Listing(list);
    // Counts entries as spaces plus one. The five are a, b, m and the two separate loc
    // declarations; the reference to t:h adds nothing because it leads to the abstract global
    // element. The list still held three entries before the call, so the call replaces them.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), ' ') + 1, 5) << listed;
    EXPECT_EQ(listed.find("t:h"), std::string::npos);
    std::vector<QoString> names;
    EXPECT_EQ(info.GetElementNames(&names, nullptr), 4u); // loc twice, one name
    set.Clear();
    EXPECT_EQ(info.GetSimpleTypeDefinitions(set), 1u);
    set.Clear();
    // The anonymous type of a is not counted; only c has a name.
    EXPECT_EQ(info.GetComplexTypeDefinitions(set), 1u);
    set.Clear();
    EXPECT_EQ(info.GetGlobalAttributes(set), 1u);
    // The schema sets elementFormDefault, which makes the local elements qualified. It sets
    // nothing for attributes, but the global attribute g is qualified by being global.
    EXPECT_TRUE(info.AreAllElementsQualified());
    EXPECT_TRUE(info.IsAnyAttributeQualified());
    EXPECT_TRUE(info.HasGlobalElements());
    // The substitution member and the referenced head are no probable roots.
    set.Clear();
    info.GetRootElements(set);
    // The elements a and b are referenced by nothing. The candidates below separate these likely
    // roots from the complete list, in which m is still offered because it may legally stand as a
    // document element.
    EXPECT_EQ(Listing(set), "t:a t:b");
    QoXMLValidatorMetaDataVector likely, all;
    EXPECT_TRUE(info.GetRootElementCandidates(likely, all));
    EXPECT_EQ(Listing(likely), "t:a t:b");
    EXPECT_EQ(Listing(all), "t:a t:b t:m");
}

// Names sort without regard to case, each with its own annotation; the tables follow the document
// element's scope once rebuilt.
TEST_F(EntryObject, SortedNamesWithAnnotationsAndRebuiltPrefixes)
{
    const QoSymbol schema = SchemaEntity(
        "<xs:element name='beta'/><xs:element name='alpha'><xs:annotation><xs:documentation>first letter"
        "</xs:documentation></xs:annotation></xs:element><xs:element name='Alpha'/>");
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity("<p:beta xmlns:p='urn:t'/>", schema, &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoString> names, annotations;
    EXPECT_EQ(info.GetElementNames(&names, &annotations), 3u);
    const std::string listed = Join(names);
    // The names Alpha and alpha are equal when case is ignored, so their order between each other
    // is left open, and both are accepted. What must hold is that both come before beta.
    EXPECT_TRUE(listed == "p:Alpha p:alpha p:beta" || listed == "p:alpha p:Alpha p:beta") << listed;
    ASSERT_EQ(annotations.size(), 3u);
    // Checks each annotation against the name at the same index. If the names were sorted without
    // their annotations, "first letter" would end up beside a different name; Alpha, which differs
    // only in case, must have none.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(U8(annotations[i]), U8(names[i]) == "p:alpha" ? "first letter" : "") << U8(names[i]);

    // Without recorded declarations the tables are empty until rebuilt from the document element's
    // scope.
    QoXMLVal_entity(entity).SetNamespaceNodes({});
    // A new object is needed because the first one may already have built its tables from the
    // declarations that have just been removed.
    QoXMLValidatorMetaData fresh(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl::TPrefixMap table;
    EXPECT_EQ(Info(fresh)->GetDocumentPrefixes(table, true), 0u);
    // Takes the document node, whose document element declares p for urn:t. The table then has
    // that one entry, taken from the tree and not from the entity's recorded list.
    Info(fresh)->UpdatePrefixTables(root->GetParent());
    EXPECT_EQ(Info(fresh)->GetDocumentPrefixes(table, true), 1u);
    ASSERT_NE(table.Find(u"urn:t"), nullptr);
    EXPECT_EQ(U8(*table.Find(u"urn:t")), "p");
}

// The definition a redefinition replaces is listed by no type enumeration.
TEST_F(EntryObject, RedefinedTypesAreNotListed)
{
    std::ofstream(folder / "base.xsd", std::ios::binary)
        << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' targetNamespace='urn:t'>"
           "<xs:complexType name='c'><xs:sequence><xs:element name='a'/></xs:sequence></xs:complexType>"
           "<xs:simpleType name='s'><xs:restriction base='xs:string'/></xs:simpleType></xs:schema>";
    // The new c extends the old c of the same name, so after loading there are two definitions
    // called c, of which the old one is only the base. The type s is not redefined and comes
    // through the redefine unchanged.
    const QoSymbol entity = SchemaEntity(
        "<xs:redefine schemaLocation='base.xsd'><xs:complexType name='c'><xs:complexContent>"
        "<xs:extension base='t:c'><xs:sequence><xs:element name='b'/></xs:sequence></xs:extension>"
        "</xs:complexContent></xs:complexType></xs:redefine><xs:element name='r' type='t:c'/>");
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    QoXMLValidatorMetaDataSet set;
    info.GetTypeDefinitions(set, true);
    EXPECT_EQ(Listing(set), "t:c t:s");
    // The c listed is the redefinition: its content has b.
    for (const QoXMLValidatorMetaData& t : set)
        if (t->GetNameText() == u"c")
        {
            // The children include a from the replaced definition and b from the extension. The
            // old definition has only a, so this tells the two apart although their names are the
            // same.
            QoXMLValidatorMetaDataVector children;
            t.As<QoXMLValidatorTypeDefinitionImpl>()->GetChildElementDeclarations(children);
            EXPECT_EQ(Listing(children), "a t:b"); // the base document leaves its locals unqualified
        }
    QoXMLValidatorMetaDataVector all;
    info.GetTypeDefinitionList(all);
    size_t named = 0;
    for (const QoXMLValidatorMetaData& t : all)
        named += t->GetNameText() == u"c";
    // The complete list is held to the same rule as the set. A set might hide a repeated entry,
    // but in a list a second c would be counted.
    EXPECT_EQ(named, 1u);
}

TEST_F(EntryObject, RootsFallBackWhenAllAreReferenced)
{
    // In the first case b refers to a, so only b is left as a root. In the second, a and b refer
    // to each other; no element is unreferenced, and both are returned instead of an empty answer.
    // The minOccurs of 0 lets that mutual content come to an end.
    struct Case
    {
        const char* body;
        const char* roots;
    };
    const Case cases[] = {
        {"<xs:element name='a'/><xs:element name='b'><xs:complexType><xs:sequence><xs:element ref='t:a'/>"
         "</xs:sequence></xs:complexType></xs:element>",
         "t:b"},
        {"<xs:element name='a'><xs:complexType><xs:sequence><xs:element ref='t:b' "
         "minOccurs='0'/></xs:sequence>"
         "</xs:complexType></xs:element><xs:element name='b'><xs:complexType><xs:sequence>"
         "<xs:element ref='t:a' minOccurs='0'/></xs:sequence></xs:complexType></xs:element>",
         "t:a t:b"},
    };
    for (const Case& c : cases)
    {
        QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(SchemaEntity(c.body), &facade));
        QoXMLValidatorMetaDataSet set;
        Info(handle)->GetRootElements(set);
        EXPECT_EQ(Listing(set), c.roots) << c.body;
    }
}

// ---- entry help ----

TEST_F(EntryObject, ExpectedElementsAndTheAnyTypeRule)
{
    const QoSymbol schema = SchemaEntity(
        "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
        "<xs:element name='b' minOccurs='0'/><xs:element name='any' type='xs:anyType'/></xs:sequence>"
        "<xs:attribute name='x' use='required'/><xs:attribute name='y'/></xs:complexType></xs:element>"
        "<xs:element name='g' abstract='true'/><xs:element name='k'/>");
    QoXMLData* root = nullptr;
    // The root carries xmlns:p and y and has a and any as children. The b is missing, so that
    // there is a place between a and any where something can still be inserted.
    const QoSymbol entity = InstanceEntity("<p:r xmlns:p='urn:t' y='1'><p:a/><p:any/></p:r>", schema, &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoString> names, annotations;
    std::vector<uint8_t> flags;
    // Before the first child: a, required.
    EXPECT_EQ(info.GetExpectedElementNames(root, root->BeginChildren(), 0, &flags, &names, &annotations), 1u);
    // The first entry of the root is an attribute, and the answer is the one for the place before
    // the first child element.
    EXPECT_EQ(Join(names), "p:a");
    EXPECT_EQ(flags, std::vector<uint8_t>{1});
    EXPECT_EQ(annotations.size(), 1u);
    // After a: b optional, any required; in mode 1 only those that keep the list valid.
    QoXMLDataChildPos afterA = nullptr;
    // Finds the entry of any. Since a new element goes in before the entry passed, this is the
    // place directly after a.
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
        if (pos->node->IsElement() && std::u16string_view(pos->node->GetLocalName()) == u"any")
            afterA = pos;
    ASSERT_NE(afterA, nullptr);
    EXPECT_EQ(info.GetExpectedElementNames(root, afterA, 0, &flags, &names, nullptr), 2u);
    EXPECT_EQ(Join(names), "p:b p:any");
    EXPECT_EQ(flags, (std::vector<uint8_t>{0, 1}));
    // A second any before the existing one would give "a any any", which the sequence does not
    // allow. Inserting b gives "a b any", which fits.
    EXPECT_EQ(info.GetExpectedElementNames(root, afterA, 1, &flags, &names, nullptr), 1u);
    EXPECT_EQ(Join(names), "p:b");

    // anyType: every non-abstract global element, prefixed as the node's scope binds it.
    QoXMLData* any = ElementNamed(root, u"p:any");
    ASSERT_NE(any, nullptr);
    // Of the three global elements r, g and k, the abstract g is left out. Neither of the others
    // is required, since anyType demands nothing.
    EXPECT_EQ(info.GetExpectedElementNames(any, nullptr, 0, &flags, &names, nullptr), 2u);
    EXPECT_EQ(Join(names), "p:k p:r");
    EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0}));
    QoXMLValidatorMetaDataVector declarations;
    EXPECT_EQ(info.GetExpectedElements(any, nullptr, 0, &flags, &declarations), 2u);

    // Attributes with required flags, xsi:type last (no prefix binds the instance namespace here);
    // the free ones leave out what the node carries.
    EXPECT_EQ(info.GetAttributeNamesOfNode(root, &names, &flags, nullptr), 3u);
    // The question marks stand where a prefix would be, because the document binds none to the
    // instance namespace. The name is still offered, so the caller learns that xsi:type is
    // possible here.
    EXPECT_EQ(Join(names), "x y ???:type");
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(info.GetFreeAttributeNamesOfNode(root, nullptr, &names, &flags, nullptr), 2u);
    EXPECT_EQ(Join(names), "x ???:type");
    // With y passed as the attribute being edited, it counts as free again, which brings the
    // number back to three.
    EXPECT_EQ(info.GetFreeAttributeNamesOfNode(root, root->FindAttribute(u"y"), &names, &flags, nullptr), 3u);

    EXPECT_TRUE(info.IsAllowedInParent(ElementNamed(root, u"p:a")));
    std::vector<QoString> labels, values;
    info.DescribeElementOfNode(root, labels, values);
    ASSERT_FALSE(labels.empty());
    // The values run parallel to the labels, and the first one is the element's local name without
    // a prefix.
    EXPECT_EQ(U8(values[0]), "r");
}

// Answers the grammar keeps for its types follow the document: an edit gives fresh answers at once,
// and another grammar with the same names answers by its own content.
TEST_F(EntryObject, KeptAnswersFollowEditsAndNewGrammars)
{
    const std::string body = "<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='a'/>"
                             "<xs:element name='b' minOccurs='0'/><xs:element name='c' minOccurs='0'/>"
                             "</xs:sequence><xs:attribute name='x'/><xs:attribute name='y'/>"
                             "</xs:complexType></xs:element>";
    const std::string text = "<p:r xmlns:p='urn:t' y='1'><p:a/><p:b/></p:r>";
    // The document has a and b but not c, and carries y but not x. That gives one free element and
    // two free attributes at first, and more as soon as the edit below takes b and y away.
    const QoSymbol schema = SchemaEntity(body);
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity(text, schema, &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoString> names;
    std::vector<uint8_t> flags;
    // Asked twice, the same answers.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(info.GetExpectedElementNames(root, nullptr, 0, &flags, &names, nullptr), 1u);
        EXPECT_EQ(Join(names), "p:c");
        EXPECT_EQ(info.GetFreeAttributeNamesOfNode(root, nullptr, &names, &flags, nullptr), 2u);
        EXPECT_EQ(Join(names), "x ???:type");
    }
    // The b child and the y attribute go: both are offered again.
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos);)
    {
        const std::u16string_view name(pos->node->GetName());
        // EraseChild returns the entry after the erased one, so the loop moves on by that value;
        // reading pos->next afterwards would touch an entry that is gone. The name is compared
        // before the erasure, as it is only a view of the node's own text.
        pos = name == u"p:b" || name == u"y" ? root->EraseChild(pos) : pos->next;
    }
    EXPECT_EQ(info.GetExpectedElementNames(root, nullptr, 0, &flags, &names, nullptr), 2u);
    // The same query gave only p:c before the edit. Since the place at the end now follows a
    // directly, b and c are both possible, and the kept answer for the former place must not be
    // used.
    EXPECT_EQ(Join(names), "p:b p:c");
    EXPECT_EQ(info.GetFreeAttributeNamesOfNode(root, nullptr, &names, &flags, nullptr), 3u);
    EXPECT_EQ(Join(names), "x y ???:type");
    EXPECT_TRUE(info.IsAllowedInParent(ElementNamed(root, u"p:a")));

    // Another grammar: the same names, other content and attributes.
    const QoSymbol other = SchemaEntity("<xs:element name='r'><xs:complexType><xs:sequence>"
                                        "<xs:element name='a'/><xs:element name='d' minOccurs='0'/>"
                                        "</xs:sequence><xs:attribute name='z'/></xs:complexType></xs:element>");
    // The same document text is loaded again under the other grammar. The names r and a are the
    // same in both, so answers kept by name alone would show the content of the first schema.
    QoXMLData* otherRoot = nullptr;
    const QoSymbol otherEntity = InstanceEntity(text, other, &otherRoot);
    QoXMLValidatorMetaData otherHandle(new QoXMLValidatorInfoImpl(otherEntity, &facade));
    QoXMLValidatorInfoImpl& otherInfo = *Info(otherHandle);
    EXPECT_EQ(otherInfo.GetExpectedElementNames(otherRoot, otherRoot->BeginChildren(), 0, &flags, &names,
                                                nullptr),
              1u);
    EXPECT_EQ(Join(names), "p:a");
    EXPECT_EQ(otherInfo.GetFreeAttributeNamesOfNode(otherRoot, nullptr, &names, &flags, nullptr), 2u);
    EXPECT_EQ(Join(names), "z ???:type");
    // The b in this document is declared by the first grammar but not by the second, so it is
    // refused here.
    EXPECT_FALSE(otherInfo.IsAllowedInParent(ElementNamed(otherRoot, u"p:b")));
    // The first grammar's answers stand.
    EXPECT_EQ(info.GetExpectedElementNames(root, nullptr, 0, &flags, &names, nullptr), 2u);
    // The first object is asked again after the second has worked with the same names, to show
    // that the answers are kept apart in both directions.
    EXPECT_EQ(Join(names), "p:b p:c");
}

// Large counts answer as small ones: 100,000 children under counters of 1,000,000 nested three deep.
TEST_F(EntryObject, HostileCountsAndManyChildren)
{
    // The three nested counters multiply to 1,000,000³ = 10^18 possible a elements, far beyond
    // what could be written out as single particles or held in 32 bits. The answers must come from
    // counting and not from unfolding the content.
    const QoSymbol schema =
        SchemaEntity("<xs:element name='r'><xs:complexType><xs:sequence><xs:sequence maxOccurs='1000000'>"
                     "<xs:sequence maxOccurs='1000000'><xs:element name='a' "
                     "maxOccurs='1000000'/></xs:sequence></xs:sequence>"
                     "<xs:element name='z'/></xs:sequence></xs:complexType></xs:element>");
    std::string text = "<r xmlns='urn:t'>";
    for (int i = 0; i < 100000; ++i)
        text += "<a/>";
    text += "</r>";
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity(text, schema, &root);
    ASSERT_NE(root, nullptr);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    std::vector<QoString> names;
    std::vector<uint8_t> flags;
    EXPECT_EQ(Info(handle)->GetExpectedElementNames(root, nullptr, 0, &flags, &names, nullptr), 2u);
    // After 100,000 a elements the inner counter still has room, so another a is possible, and z
    // can follow because each of the levels has had its minimum of one.
    EXPECT_EQ(Join(names), "a z");
    EXPECT_EQ(Info(handle)->GetExpectedElementNames(root, root->BeginChildren(), 0, &flags, &names, nullptr),
              1u);
    // At the very start z is not offered: the nested sequences must occur at least once, so an a
    // has to come first.
    EXPECT_EQ(Join(names), "a");
    // The answer is true although the required z has not been added. With these arguments an
    // unfinished list of children passes, as long as those present fit.
    EXPECT_TRUE(Info(handle)->CheckChildrenOfNode(root, nullptr, 0));
}

// A repeated choice of 40,000 names (refused at load before: its follow sets passed their limit)
// loads, and each child's declaration is found by name without walking the whole content again.
TEST_F(EntryObject, HostileWideChoice)
{
    const int count = 40000;
    std::string body = "<xs:element name='c'><xs:complexType><xs:choice maxOccurs='unbounded'>";
    for (int i = 0; i < count; ++i)
        body += "<xs:element name='n" + std::to_string(i) + "'/>";
    body += "</xs:choice></xs:complexType></xs:element>";
    const QoSymbol schema = SchemaEntity(body);
    std::string text = "<c xmlns='urn:t'>";
    // The children are written in the opposite order to the declarations, from n39999 down to n0.
    // A search that goes through the choice from its beginning would have the longest way for the
    // first ones.
    for (int i = count - 1; i >= 0; --i)
        text += "<n" + std::to_string(i) + "/>";
    text += "</c>";
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity(text, schema, &root);
    ASSERT_NE(root, nullptr);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoString> names;
    std::vector<uint8_t> flags;
    EXPECT_EQ(info.GetExpectedElementNames(root, root->BeginChildren(), 0, &flags, &names, nullptr),
              size_t(count));
    // After a complete list the repeated choice can begin again, so in mode 1 too every name fits
    // at the end.
    EXPECT_EQ(info.GetExpectedElementNames(root, nullptr, 1, &flags, &names, nullptr), size_t(count));
    EXPECT_TRUE(info.CheckChildrenOfNode(root, nullptr, 0));
    // Every hundredth child: its own declaration; every thousandth (of anyType): its free attributes,
    // xsi:type among them, the same at each.
    int child = count;
    for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
    {
        // The xmlns attribute is passed over before the counter goes down. The counter therefore
        // equals the number in the element's name: the first element makes it 39999 and is n39999.
        QoXMLData* e = pos->node;
        if (!e->IsElement())
            continue;
        if (--child % 100 != 0)
            continue;
        const QoXMLValidatorMetaData d = info.FindDeclarationOfNode(e, false);
        // Uses ASSERT because 400 children are looked at, from n39900 to n0 in steps of a hundred;
        // one failure ends the run instead of repeating itself for the rest.
        ASSERT_FALSE(d.IsNull()) << child;
        ASSERT_EQ(U8(d->GetNameText()), "n" + std::to_string(child));
        if (child % 1000 == 0)
        {
            EXPECT_EQ(info.GetFreeAttributeNamesOfNode(e, nullptr, &names, &flags, nullptr), 1u);
            EXPECT_EQ(Join(names), "???:type");
        }
    }
    // The counter reaches 0 only if the loop has passed exactly 40,000 elements, which also proves
    // that the checks inside were really made.
    EXPECT_EQ(child, 0);
}

TEST_F(EntryObject, ElementWithoutDeclarationIsRecorded)
{
    const QoSymbol schema =
        SchemaEntity("<xs:element name='r'><xs:complexType><xs:sequence>"
                     "<xs:element name='a'/></xs:sequence></xs:complexType></xs:element>");
    QoXMLData* root = nullptr;
    const QoSymbol entity = InstanceEntity("<r xmlns='urn:t'><zz><a/></zz></r>", schema, &root);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    // Starts with an old entry to show that the vector is emptied even when the query finds no
    // declaration and returns 0. A caller cannot mistake names from an earlier query for an
    // answer.
    std::vector<QoString> names{QoString(u"old")};
    EXPECT_EQ(Info(handle)->GetExpectedElementNames(ElementNamed(root, u"zz"), nullptr, 0, nullptr, &names,
                                                    nullptr),
              0u);
    EXPECT_TRUE(names.empty());
    // The problem is left in the facade as its current exception and not thrown to the caller.
    // That entry tells an element unknown to the grammar from one that simply allows no further
    // children, since both return 0.
    ASSERT_NE(facade.GetCurrentException(), nullptr);
    EXPECT_EQ(facade.GetCurrentException()->kind, k_Content_UnexpectedParentElement);
    // A null names vector is never written and answers 0.
    EXPECT_EQ(Info(handle)->GetExpectedElementNames(root, nullptr, 0, nullptr, nullptr, nullptr), 0u);
}

// ---- entities and conversion ----

TEST_F(EntryObject, EntitiesAndReferences)
{
    QoDTDCheckedDocument doc(u"<!DOCTYPE d [<!ELEMENT d (#PCDATA)><!ENTITY % p 'pv'><!ENTITY Ab 'one'>"
                             u"<!ENTITY ab 'two'><!ENTITY ext PUBLIC 'pub' 'ext.xml'>]><d/>");
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(entity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    QoXMLVal_entity(entity).SetValidator(&doc.validator);
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    QoXMLValidatorInfoImpl& info = *Info(handle);
    std::vector<QoString> names, values;
    // The kind 1024 gives the parameter entity, shown with a leading percent sign. GetEntity below
    // is asked for plain p with the same kind, so the sign belongs to the list and not to the
    // name.
    EXPECT_EQ(info.GetEntityNames(1024, &names, &values), 1u);
    EXPECT_EQ(Join(names), "%p");
    EXPECT_EQ(Join(values), "pv");
    info.GetEntityNames(512, &names, &values);
    // Names equal but for case stand together; an external entity gives its system identifier.
    const std::string listed = Join(names);
    // The names Ab and ab are different entities, so both are listed. Their order between each
    // other is left open because the sorting ignores case.
    EXPECT_TRUE(listed.find("Ab ab") != std::string::npos || listed.find("ab Ab") != std::string::npos)
        << listed;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (U8(names[i]) == "ext")
        {
            EXPECT_EQ(U8(values[i]), "ext.xml");
        }
    }
    EXPECT_FALSE(info.GetEntity(u"ab", 512).IsNull());
    // The kind limits the search: ab is a general entity and is not found among the parameter
    // entities.
    EXPECT_TRUE(info.GetEntity(u"ab", 1024).IsNull());
    EXPECT_FALSE(info.GetEntity(u"p", 1024).IsNull());

    QoString text(u"x&ab;y");
    EXPECT_TRUE(info.ResolveEntityReferences(text, 2, nullptr));
    // The entity is looked up with regard to case: &ab; becomes "two", while Ab would have given
    // "one".
    EXPECT_EQ(U8(text), "xtwoy");
    // An undeclared reference is a failure, whether or not its text is wanted; the text stays.
    QoString bad(u"&nope;");
    EXPECT_FALSE(info.ResolveEntityReferences(bad, 2, nullptr));
    EXPECT_EQ(U8(bad), "&nope;");
    QoString error;
    EXPECT_FALSE(info.ResolveEntityReferences(bad, 2, &error));
    EXPECT_FALSE(error.IsEmpty());

    QoString refs(u"&#x41;&amp;&#66;");
    EXPECT_TRUE(info.ResolveCharacterReferences(refs));
    // The references to characters 0x41 and 66 become A and B. The entity reference &amp; is left
    // as it stands, since replacing it would make a bare ampersand that could be read as the
    // beginning of a new reference.
    EXPECT_EQ(U8(refs), "A&amp;B");
    // Value checks resolve the text through the entry object of the validator's document: the
    // grammar's entities are expanded before the type or the fixed value decides.
    const QoSymbol schema =
        LoadSchema("<xs:element name='v'><xs:simpleType><xs:restriction base='xs:string'>"
                   "<xs:enumeration value='two'/></xs:restriction></xs:simpleType></xs:element>"
                   "<xs:element name='f' type='xs:string' fixed='two'/>");
    ASSERT_TRUE(schema.GetPointer());
    auto* s = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer());
    // The two element objects are made directly from their declarations and know the document's
    // entities only through the facade. Without the SetInfo call below, &ab; would have no
    // declared entity behind it.
    QoXMLValidatorElementImpl v(s->Find(SymbolSpaceElements, u"v"), &facade);
    QoXMLValidatorElementImpl f(s->Find(SymbolSpaceElements, u"f"), &facade);
    QoRefHandle<QoXMLValidatorInfoInterface> installed(new QoXMLValidatorInfoImpl(entity, &facade));
    facade.SetInfo(installed);
    QoString message;
    EXPECT_TRUE(v.CheckValue(QoString(u"&ab;"), true, &message, 2));
    // With the flag set to false the text is compared literally, and "&ab;" is not in the
    // enumeration. With true it is expanded to "two" first and accepted, for the enumeration in v
    // as well as for the fixed value in f.
    EXPECT_FALSE(v.CheckValue(QoString(u"&ab;"), false, &message, 2));
    EXPECT_TRUE(f.CheckValue(QoString(u"&ab;"), true, &message, 2));
    // Emptied so that the message checked afterwards can only come from the next call, where the
    // reference is not declared and the check must fail with an explanation.
    message = QoString();
    EXPECT_FALSE(f.CheckValue(QoString(u"&nope;"), true, &message, 2));
    EXPECT_FALSE(message.IsEmpty());
    // Takes the entry object out of the facade before doc and entity end, because the facade
    // belongs to the fixture and lives longer than they do.
    QoRefHandle<QoXMLValidatorInfoInterface> none;
    facade.SetInfo(none);
}

TEST_F(EntryObject, SaveGrammarAsAnswersFalseForWhatItCannotWrite)
{
    const QoSymbol entity = SchemaEntity("<xs:element name='r'/>");
    QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
    std::vector<QoString> written;
    // Passed by address, so the variable is set again before each group of calls instead of
    // relying on what a call left in it.
    int32_t kind = 2;
    EXPECT_FALSE(Info(handle)->SaveGrammarAs(SchemaU16(folder / "x.out").c_str(), nullptr, &kind, &written));
    EXPECT_TRUE(written.empty());
    kind = 16;
    const std::u16string target = SchemaU16(folder / "copy.xsd");
    EXPECT_TRUE(Info(handle)->SaveGrammarAs(target.c_str(), u"copy", &kind, &written));
    // A successful call reports the file it wrote; the failed one before it left the list empty.
    // The check for the file itself follows, so the report and the disk are both looked at.
    EXPECT_EQ(written.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "copy.xsd"));
    QoXMLValidatorMetaData empty(new QoXMLValidatorInfoImpl(QoSymbol(), nullptr));
    // Without an entity there is no grammar to write, so the answer is false even for a kind that
    // has just worked for the schema.
    EXPECT_FALSE(Info(empty)->SaveGrammarAs(target.c_str(), nullptr, &kind, &written));
    EXPECT_EQ(Info(empty)->GenerateSampleContent(nullptr, nullptr), nullptr);

    // A DTD's grammar: a kind it cannot be written as fails and writes nothing.
    QoDTDCheckedDocument doc(u"<!DOCTYPE d [<!ELEMENT d (#PCDATA)>]><d/>");
    ASSERT_EQ(doc.outcome.kind, 0);
    QoSymbol dtdEntity;
    QoXMLVal_entity::Create(dtdEntity, doc.document.get(), QoSymbol(u"urn:dtd"));
    QoXMLVal_entity(dtdEntity).SetKind(QoXMLVal_entityImpl::KindDTD);
    QoXMLVal_entity(dtdEntity).SetDoctype(doc.validator.MakeDoctype(doc.document.get()));
    QoXMLVal_entity(dtdEntity).SetValidator(&doc.validator);
    QoXMLValidatorMetaData dtdHandle(new QoXMLValidatorInfoImpl(dtdEntity, &facade));
    for (const int32_t other : {0, 1, 2, 8})
    {
        // The list still holds the name of the schema copy written above, so it has to be emptied
        // before a refusal can be recognised by an empty list.
        written.clear();
        kind = other;
        // Gives each kind a file name of its own, such as dtd8.out, so that a file left by one
        // pass could not be taken for the result of another.
        const std::filesystem::path out = folder / ("dtd" + std::to_string(other) + ".out");
        EXPECT_FALSE(Info(dtdHandle)->SaveGrammarAs(SchemaU16(out).c_str(), nullptr, &kind, &written)) << other;
        EXPECT_TRUE(written.empty()) << other;
        EXPECT_FALSE(std::filesystem::exists(out)) << other;
    }
}
} // namespace entryobject
