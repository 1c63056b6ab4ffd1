/*
 * Runs GoogleTest cases over validation components, the handles that wrap them, the symbol space
 * that registers entities and the base location entries. A case builds a component with NewEntity
 * or Adopt, drives it through its handle or its implementation pointer, and then reads back
 * fields, reference counts, output vectors or what a recording component noted. The cases pass no
 * objects to each other, but the sequence and document counters and the predefined namespace
 * attributes outlive a single case. Counter checks therefore compare with a value read first
 * instead of a fixed number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/MarkwrightBaseURI.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/support/NodeHolder.h"

namespace
{
// A schema that records who asked it to let go of its references.
class RecordingSchema : public QoXMLVal_SchemaComponentImpl
{
public:
    // Only the pointer is kept, so the log must outlive the schema. The tests declare the vector
    // before any handle or entity, because an entity that ends can still cause a write to it.
    explicit RecordingSchema(std::vector<const void*>* log) : releases(log) {}
    uint64_t GetHash() const override { return 7; }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override
    {
        releases->push_back(requester);
    }
    // The null pushed here is just a token: one entry in the output vector shows that the call
    // arrived, without building a node that somebody would have to delete.
    bool GenerateDTD(QoXMLDataNodeVector& out, QoXMLData* context, uint32_t options) override
    {
        out.push_back(nullptr);
        lastContext = context;
        lastOptions = options;
        return true;
    }
    bool GenerateXMLSchema(QoXMLDataNodeVector& out, QoXMLData* target, QoXMLData* context) override
    {
        // Hands the target back as output, so a test can check that the caller passed it through
        // unchanged.
        out.push_back(target);
        lastContext = context;
        return true;
    }

    std::vector<const void*>* releases;
    // Starts as a non-null address that is only compared and not dereferenced. A null seen later
    // therefore means that a call delivered null, not that no call came.
    QoXMLData* lastContext = reinterpret_cast<QoXMLData*>(1);
    uint32_t lastOptions = 0;
};

// A DTD declaration that records the order in which the handle reaches it.
class RecordingDeclaration : public QoXMLVal_XMLValidationComponentImpl
{
public:
    uint64_t GetHash() const override { return 3; }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    bool GenerateDTD(QoXMLDataNodeVector& out, QoXMLData*, uint32_t) override
    {
        out.push_back(nullptr);
        return true;
    }
    bool GenerateXMLSchema(QoXMLDataNodeVector&, QoXMLData*, QoXMLData*) override { return false; }
    // The trailing blank separates this entry from the one ValidateNode appends, so a context note
    // followed by validation reads "note validate", and the reverse order would give "validatenote
    // ".
    void NoteNodeContext(QoXMLData* node) override { calls += node ? u"note " : u"note-null "; }
    bool ValidateNode(QoXMLData*) override
    {
        calls += u"validate";
        return answer;
    }
    bool WriteDTDText(QoString&, uint32_t) override { return true; }
    bool WriteSchemaText(QoString&, uint32_t) override { return false; }

    std::u16string calls;
    // The result ValidateNode gives; a test changes it to see whether the handle passes the answer
    // on.
    bool answer = true;
};

// Creates a T and puts it in a handle that takes over the reference the object is born with. The
// count is therefore 1 on return, and the tests that check exact counts rely on that.
template <class T, class... Args> QoSymbol Adopt(Args&&... args)
{
    QoSymbol handle;
    handle._SetImpl(new T(std::forward<Args>(args)...));
    return handle;
}

// Makes an entity that has no node, only a base location. Each call yields a separate object, so
// two calls with the same text give entities that share a location but are not the same.
QoXMLVal_entity NewEntity(const char16_t* base = u"file:///a.xml")
{
    QoSymbol out;
    QoXMLVal_entity::Create(out, nullptr, QoSymbol(base));
    return QoXMLVal_entity(out);
}

std::u16string ValueText(const QoSymbol& symbol)
{
    QoSymbol text;
    symbol.GetValueText(text);
    // The text pointer can be null when the symbol has no value text, and a string must not be
    // constructed from null, so that case becomes an empty string.
    return text.c_str() ? std::u16string(text.c_str()) : std::u16string();
}
} // namespace

TEST(ValidationComponentClasses, FormOneTreeUnderTheNullRoot)
{
    using Impl = QoXMLVal_ValidationComponentImpl;
    struct Row
    {
        const QoSymbolImplClass* cls;
        const char16_t* name;
        const QoSymbol::Class* parent;
    };
    const Row rows[] = {
        {Impl::GetValidationComponentClass(), u"ValidationComponent", QoSymbol::GetNullClass()},
        {QoXMLVal_entityImpl::GetEntityClass(), u"entity", Impl::GetValidationComponentClass()},
        {Impl::GetXMLValidationComponentClass(), u"XMLValidationComponent",
         Impl::GetValidationComponentClass()},
        {Impl::GetSchemaComponentClass(), u"SchemaComponent", Impl::GetValidationComponentClass()},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(std::u16string(row.cls->name), std::u16string(row.name));
        // The failure message is the first three letters of the class name, narrowed one by one,
        // such as "ent" for entity. This needs names of at least three characters, which all four
        // rows have.
        EXPECT_EQ(row.cls->parent, row.parent) << std::string(row.name, row.name + 3);
    }
    QoXMLVal_entity entity = NewEntity();
    EXPECT_TRUE(entity.IsKindOf(Impl::GetValidationComponentClass()));
    EXPECT_TRUE(entity.IsClass(QoXMLVal_entityImpl::GetEntityClass()));
    EXPECT_FALSE(entity.IsKindOf(Impl::GetSchemaComponentClass()));
    // The entity's record makes default entities, so setters can fill a null handle.
    QoSymbolImpl* made = QoXMLVal_entityImpl::GetEntityClass()->CreateImpl();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClass(), QoXMLVal_entityImpl::GetEntityClass());
    // No handle holds the object that CreateImpl returned, so the test gives up its reference by
    // hand.
    made->ReleaseRef();
}

TEST(ValidationComponent, SequenceNumbersRunAcrossAllClasses)
{
    std::vector<const void*> log;
    // Reads the counter without using up a number, since the entity made next must get exactly
    // this one. If it reads 10, the four components below get 10, 11, 12 and 13. Creating another
    // component in between would shift the expected values.
    const uint64_t first = QoXMLVal_ValidationComponentImpl::PeekNextSequenceNumber();
    QoXMLVal_entity entity = NewEntity();
    QoSymbol schema = Adopt<RecordingSchema>(&log);
    QoSymbol declaration = Adopt<RecordingDeclaration>();
    QoXMLVal_entity second = NewEntity();
    EXPECT_EQ(entity.GetImpl()->GetSequenceNumber(), first);
    EXPECT_EQ(static_cast<QoXMLVal_ValidationComponentImpl*>(schema.GetPointer())->GetSequenceNumber(),
              first + 1);
    EXPECT_EQ(static_cast<QoXMLVal_ValidationComponentImpl*>(declaration.GetPointer())->GetSequenceNumber(),
              first + 2);
    EXPECT_EQ(second.GetImpl()->GetSequenceNumber(), first + 3);
    // A new component is born with one reference, which its handle adopts.
    EXPECT_EQ(entity.GetRefCount(), 1u);
}

TEST(Entity, EqualsItselfAndTheWordEntityOnly)
{
    QoXMLVal_entity a = NewEntity(u"file:///a.xml");
    QoXMLVal_entity b = NewEntity(u"file:///a.xml");
    struct Row
    {
        QoSymbol other;
        bool equal;
        const char* what;
    };
    // Equality is by identity or by the exact string "entity". Sharing a location is not enough,
    // and neither is being a set whose name is that word. Base location entries, tested at the
    // end, follow a different rule and do accept a pair by its name.
    const Row rows[] = {
        {a, true, "itself"},
        {b, false, "another entity of the same location"},
        {QoSymbol(u"entity"), true, "the string entity"},
        {QoSymbol(u"Entity"), false, "another spelling"},
        {QoSymbol(u"file:///a.xml"), false, "its location"},
        {QoSymbol(), false, "the empty symbol"},
        {QoSymbol::MakeSet(QoSymbol(u"entity")), false, "a set named entity"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(a == row.other, row.equal) << row.what;
    // Symbols that compare equal must hash alike, so the entity has to share the hash of the
    // string "entity". Two different entities then collide by design and are told apart by Equals.
    // The set lookup below by plain string depends on both properties.
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_EQ(a.GetHash(), QoSymbol(u"entity").GetHash());
    QoSymbol name;
    EXPECT_TRUE(a.GetNameText(name).EqualsText(u"entity"));
    // Found in a set by its name, like every component.
    QoSymbol set = QoSymbol::MakeSet(QoSymbol());
    set.SetInsert(a, false);
    EXPECT_TRUE(set.SetFind(QoSymbol(u"entity")).IsSame(a));
}

TEST(Entity, GetEntityAcceptsExactlyTheEntityClass)
{
    std::vector<const void*> log;
    // Declared before the component that will point at it, and so destroyed after it. The link
    // back to an entity does not keep the entity alive, which makes this order matter.
    QoXMLVal_entity entity = NewEntity();
    QoSymbol declaration = Adopt<RecordingDeclaration>();
    QoSymbol other = Adopt<RecordingDeclaration>();
    // The cast is unchecked; it is valid because Adopt has just put a RecordingDeclaration in this
    // handle.
    auto* impl = static_cast<QoXMLVal_ValidationComponentImpl*>(declaration.GetPointer());

    EXPECT_EQ(impl->GetEntity(), nullptr);
    EXPECT_EQ(impl->SetEntity(entity), entity.GetImpl());
    EXPECT_EQ(QoXMLVal_ValidationComponent(declaration).GetEntity(), entity.GetImpl());
    // The entity field is not a counted reference.
    EXPECT_EQ(entity.GetRefCount(), 1u);
    // A component of the wrong class does not leave the old link standing: the field held the
    // entity before this call and is null after it.
    impl->SetEntity(other);
    EXPECT_EQ(impl->GetEntity(), nullptr);

    // Through the handle; a null handle or one of another class does nothing.
    QoXMLVal_ValidationComponent(declaration).SetEntity(entity);
    EXPECT_EQ(impl->GetEntity(), entity.GetImpl());
    QoXMLVal_ValidationComponent().SetEntity(entity);
    QoXMLVal_ValidationComponent(QoSymbol(u"text")).SetEntity(entity);
    QoXMLDataNodeVector generated;
    EXPECT_TRUE(QoXMLVal_ValidationComponent(declaration).GenerateDTD(generated, nullptr, 0));
    EXPECT_EQ(generated.size(), 1u);
    EXPECT_FALSE(QoXMLVal_ValidationComponent().GenerateDTD(generated, nullptr, 0));
    EXPECT_FALSE(QoXMLVal_ValidationComponent(QoSymbol(u"text")).GenerateDTD(generated, nullptr, 0));
    // Still the single entry from the successful call, so the two refused calls appended nothing.
    EXPECT_EQ(generated.size(), 1u);

    // The DOCTYPE of a component's entity, and the null handle on every missing link.
    impl->SetEntity(entity);
    QoSymbol doctype = Adopt<RecordingDeclaration>();
    entity.SetDoctype(doctype);
    EXPECT_TRUE(QoXMLVal_entity::GetDoctypeOfEntity(declaration).IsSame(doctype));
    // This component never had an entity set, so the walk from component to entity to DOCTYPE
    // stops at the first link.
    EXPECT_TRUE(QoXMLVal_entity::GetDoctypeOfEntity(other).IsNull());
    EXPECT_TRUE(QoXMLVal_entity::GetDoctypeOfEntity(QoSymbol()).IsNull());
    EXPECT_TRUE(QoXMLVal_entity::GetDoctypeOfEntity(QoSymbol(u"text")).IsNull());
}

TEST(Entity, SchemaLetsGoOnceWhenReplacedOrWhenTheEntityEnds)
{
    std::vector<const void*> log;
    QoSymbol first = Adopt<RecordingSchema>(&log);
    QoSymbol second = Adopt<RecordingSchema>(&log);
    // Kept only as an address to compare with. The entity it names is gone by the time of the last
    // comparison, so it must not be dereferenced.
    const void* owner = nullptr;
    {
        QoXMLVal_entity entity = NewEntity();
        owner = entity.GetImpl();
        entity.SetSchema(first);
        entity.SetSchema(first); // the same object: nothing to release
        EXPECT_TRUE(log.empty());
        // Replacing the schema asks the old one to let go, with the entity as the requester. That
        // is the first log entry.
        entity.SetSchema(second);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], owner);
        // Only the local handle still holds the first schema, while the second is held by its
        // local handle and by the entity, hence 1 and 2.
        EXPECT_EQ(first.GetRefCount(), 1u);
        EXPECT_EQ(second.GetRefCount(), 2u);
    }
    // The entity ended with the block above, which adds one release for the second schema and
    // drops its count from 2 to 1. The first schema is not asked again.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], owner);
    EXPECT_EQ(second.GetRefCount(), 1u);
}

TEST(Entity, GenerationForwardsByKindWithoutTheContext)
{
    std::vector<const void*> log;
    QoSymbol schemaSymbol = Adopt<RecordingSchema>(&log);
    QoSymbol doctypeSymbol = Adopt<RecordingSchema>(&log);
    auto* schema = static_cast<RecordingSchema*>(schemaSymbol.GetPointer());
    auto* doctype = static_cast<RecordingSchema*>(doctypeSymbol.GetPointer());
    NodeHolder context = NewDocument();
    QoXMLData* target = context.get();

    struct Row
    {
        // The kind alone selects the component: 4 forwards to the DOCTYPE and 16 to the schema,
        // for DTD and XML Schema output alike. Kinds 0 and 1 forward nothing even with both
        // present, and a selected component that is not set makes both calls answer false.
        int32_t kind;
        bool withDoctype;
        bool withSchema;
        RecordingSchema* reached;
    };
    const Row rows[] = {
        {1, true, true, nullptr},  {0, true, true, nullptr}, {4, true, true, doctype},
        {4, false, true, nullptr}, {16, true, true, schema}, {16, true, false, nullptr},
    };
    for (const Row& row : rows)
    {
        QoXMLVal_entity entity = NewEntity();
        entity.SetKind(row.kind);
        if (row.withDoctype)
            entity.SetDoctype(doctypeSymbol);
        if (row.withSchema)
            entity.SetSchema(schemaSymbol);
        // Both recorders are preset to a real node before each row. Finding null afterwards proves
        // that the entity forwarded the call with null in place of the context it was given.
        schema->lastContext = doctype->lastContext = target;
        QoXMLDataNodeVector dtd;
        QoXMLDataNodeVector xsd;
        const bool madeDTD = entity.GetImpl()->GenerateDTD(dtd, target, 5);
        const bool madeXSD = entity.GetImpl()->GenerateXMLSchema(xsd, target, target);
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(madeDTD, row.reached != nullptr);
        EXPECT_EQ(madeXSD, row.reached != nullptr);
        EXPECT_EQ(dtd.size(), row.reached ? 1u : 0u);
        EXPECT_EQ(xsd.size(), row.reached ? 1u : 0u);
        if (row.reached)
        {
            EXPECT_EQ(row.reached->lastContext, nullptr);
            EXPECT_EQ(row.reached->lastOptions, 5u);
            // The context is dropped on the way, but the target is not: the recorder returns the
            // target it received, and it is still the caller's node.
            EXPECT_EQ(xsd[0], target);
        }
        entity.SetSchema(QoSymbol());
    }
}

TEST(Entity, NamespaceNodesArePrivateCopies)
{
    QoXMLDataAttr* xmlDecl = QoXMLDataStore::GetPredefinedXmlAttribute();
    QoXMLDataAttr* xmlnsDecl = QoXMLDataStore::GetPredefinedXmlnsAttribute();
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* declaration = root->AppendNewAttribute(u"xmlns:ex", u"http://example.org/");

    QoXMLVal_entity entity;
    QoSymbol source(u"file:///b.xml");
    QoXMLVal_entity::Create(entity, document.get(), source);
    // A new entity already lists one node, its own copy of the predefined xml declaration.
    ASSERT_EQ(entity.GetNamespaceNodes().size(), 1u);
    QoXMLData* copy = entity.GetNamespaceNodes()[0];
    EXPECT_NE(copy, static_cast<QoXMLData*>(xmlDecl));
    EXPECT_EQ(std::u16string(copy->GetName()), std::u16string(xmlDecl->GetName()));
    EXPECT_EQ(std::u16string(copy->GetText()), std::u16string(xmlDecl->GetText()));
    // Copies live in a store apart from the document's, so they do not depend on the document.
    // Nodes added later go into that same store, as the next checks show.
    EXPECT_NE(copy->GetStore(), document->GetStore());
    QoXMLDataStore* firstStore = copy->GetStore();

    entity.AddNamespaceNode(declaration);
    ASSERT_EQ(entity.GetNamespaceNodes().size(), 2u);
    EXPECT_NE(entity.GetNamespaceNodes()[1], declaration);
    EXPECT_EQ(entity.GetNamespaceNodes()[1]->GetStore(), firstStore);

    // The predefined declarations stand in the list as they are; the others are copied.
    const QoXMLDataNodeVector given = {xmlDecl, declaration, xmlnsDecl, nullptr};
    entity.SetNamespaceNodes(given);
    const QoXMLDataNodeVector& now = entity.GetNamespaceNodes();
    // The given list replaces the two earlier nodes instead of extending them. The null is kept as
    // an entry, so four nodes in give four out at the same positions.
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0], static_cast<QoXMLData*>(xmlDecl));
    EXPECT_NE(now[1], declaration);
    EXPECT_EQ(std::u16string(now[1]->GetText()), u"http://example.org/");
    EXPECT_EQ(now[2], static_cast<QoXMLData*>(xmlnsDecl));
    EXPECT_EQ(now[3], nullptr);

    // Ending the entity deletes its copies only: the document and the shared declarations remain.
    entity.Release();
    // These reads work only if releasing the entity left the caller's attribute and the two shared
    // attributes alone. Deleting every listed node would have destroyed the shared ones.
    EXPECT_EQ(std::u16string(declaration->GetText()), u"http://example.org/");
    EXPECT_EQ(std::u16string(xmlDecl->GetName()), u"xmlns:xml");
    EXPECT_NE(xmlnsDecl->GetName(), nullptr);
}

TEST(Entity, SettersFillANullHandleAndGettersAnswerDefaults)
{
    QoXMLVal_entity none;
    EXPECT_EQ(none.GetImpl(), nullptr);
    EXPECT_TRUE(none.GetNamespaceNodes().empty());
    EXPECT_TRUE(none.GetInfosetMap().empty());
    EXPECT_TRUE(none.GetSymbolSpace().IsNull());
    EXPECT_EQ(none.GetKind(), 0);
    // Unlike AddFlags below, this setter does not create an entity for a null handle; the map is
    // dropped and the handle stays null.
    none.SetInfosetMap({{QoString(u"a"), QoSymbol(u"x")}}); // no entity to take it
    EXPECT_TRUE(none.IsNull());

    QoXMLVal_entity made;
    // The first call finds a null handle and creates a default entity in it; the second finds that
    // entity and adds its bit, so 0x4 and 0x10 combine to 0x14.
    made.AddFlags(0x4);
    made.AddFlags(0x10);
    ASSERT_NE(made.GetImpl(), nullptr);
    QoXMLVal_entityImpl* impl = made.GetImpl();
    EXPECT_EQ(impl->flags, 0x14u);
    EXPECT_EQ(impl->kind, 0);
    EXPECT_EQ(impl->dtdWord, 1u);
    EXPECT_EQ(impl->validationFlags, 0u);
    EXPECT_FALSE(impl->mark);
    EXPECT_TRUE(impl->baseURI.IsNull());
    EXPECT_TRUE(impl->documentURI.IsNull());
    EXPECT_EQ(impl->GetXMLData(), nullptr);
    EXPECT_EQ(made.GetNamespaceNodes().size(), 1u);

    // A value of another class is not made into an entity.
    QoXMLVal_entity text(QoSymbol(u"text"));
    // The handle holds a string, not null, so nothing is created and the string must survive the
    // call.
    text.SetKind(4);
    EXPECT_EQ(text.GetImpl(), nullptr);
    EXPECT_TRUE(text.EqualsText(u"text"));

    QoXMLVal_entity other = NewEntity();
    // Three calls are made, with an entity, a null symbol and the same entity again, and the list
    // ends with two entries, the first being the entity.
    made.AddReferencedEntity(other);
    made.AddReferencedEntity(QoSymbol());
    made.AddReferencedEntity(other);
    EXPECT_EQ(impl->referencedEntities.GetCount(), 2u);
    EXPECT_TRUE(impl->referencedEntities.VectorGetAt(0).IsSame(other));

    QoXMLDataIDTable map = {{QoString(u"id1"), QoSymbol(u"e1")}};
    made.SetInfosetMap(map);
    // Emptying the caller's map must not reach the entity, which shows that it keeps its own copy.
    map.clear();
    ASSERT_EQ(made.GetInfosetMap().size(), 1u);
    // Hands the entity its own map. A setter that cleared its field before copying from a
    // reference to that same field would lose the entry.
    made.SetInfosetMap(made.GetInfosetMap());
    EXPECT_EQ(made.GetInfosetMap().size(), 1u);
    impl->SetMark(true);
    EXPECT_TRUE(impl->mark);
    EXPECT_TRUE(impl->ValidateNode(nullptr));
}

TEST(Entity, DocumentURIComesFromTheStoreOfTheRoot)
{
    NodeHolder document = NewDocument();
    document->GetStore()->SetSourceURL(u"file:///data/c.xml");
    QoSymbol withNode;
    QoXMLVal_entity::Create(withNode, document.get(), QoSymbol(u"c.xml"));
    QoXMLVal_entityImpl* impl = QoXMLVal_entity(withNode).GetImpl();
    EXPECT_TRUE(impl->baseURI.EqualsText(u"c.xml"));
    // The base stays as the caller wrote it, "c.xml", while the document location is taken from
    // the store. It is compared with what the store reports, so the test does not depend on the
    // form in which the store keeps it.
    EXPECT_TRUE(impl->documentURI.EqualsText(document->GetStore()->GetSourceURL()));
    EXPECT_EQ(impl->GetXMLData(), document.get());

    // Without a node there is no store to ask, and the base location serves as the document
    // location too.
    QoXMLVal_entity withoutNode = NewEntity(u"file:///d.xml");
    EXPECT_TRUE(withoutNode.GetImpl()->documentURI.EqualsText(u"file:///d.xml"));
}

TEST(Entity, DisplayTextNamesTheSchemaByCountAndAddress)
{
    QoXMLVal_entity entity = NewEntity(u"file:///e.xml");
    // The number between the bars is the schema's reference count and the hexadecimal value its
    // address; with no schema both are zero.
    EXPECT_EQ(ValueText(entity), u"entity uri=file:///e.xml (\n\t|0| schema=0x0\n)");

    std::vector<const void*> log;
    QoSymbol schema = Adopt<RecordingSchema>(&log);
    entity.SetSchema(schema);
    // The fixed text takes 43 characters and a 64-bit address at most 16 digits, so with the
    // terminator 60 of the 80 bytes can be used. The count of 2 is the local handle plus the
    // entity.
    char expected[80];
    std::snprintf(expected, sizeof expected, "entity uri=file:///e.xml (\n\t|2| schema=0x%llx\n)",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(schema.GetPointer())));
    // Widens the plain ASCII text character by character; length leaves out the terminator, which
    // would otherwise become part of the expected string.
    EXPECT_EQ(ValueText(entity),
              std::u16string(expected, expected + std::char_traits<char>::length(expected)));
    entity.SetSchema(QoSymbol());
}

TEST(Entity, SourceLocationNamesTheDocument)
{
    NodeHolder document = NewDocument();
    document->GetStore()->SetSourceURL(u"file:///data/f.xml");
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoSymbol entity;
    // The entity is created on the root element rather than on the document node, and the lookup
    // below has to use that same element to reach an equal position.
    QoXMLVal_entity::Create(entity, root, QoSymbol(u"f.xml"));
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();

    QoXMLDataLocationPos position;
    QoXMLVal_entity(entity).GetImpl()->GetSourceLocation(position, list);
    ASSERT_FALSE(position.IsNull());
    EXPECT_EQ(list->GetCount(), 1u);
    QoXMLDataLocationPos found;
    QoXMLDataLocationList::Find(list, found, root, document->GetStore()->GetSourceLocation(), false);
    EXPECT_TRUE(found == position);

    // An entity without a node has no place to report: the position stays null and the list keeps
    // its single entry.
    QoXMLVal_entity detached = NewEntity();
    QoXMLDataLocationPos none;
    detached.GetImpl()->GetSourceLocation(none, list);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(list->GetCount(), 1u);
    // Both positions and the list are ended by explicit calls, the positions first, while the list
    // still exists.
    found.DeletePointerAndClear();
    position.DeletePointerAndClear();
    QoXMLDataLocationList::Destroy(list);
}

TEST(DTDComponentHandle, NotesTheContextBeforeValidating)
{
    QoSymbol symbol = Adopt<RecordingDeclaration>();
    auto* declaration = static_cast<RecordingDeclaration*>(symbol.GetPointer());
    NodeHolder document = NewDocument();
    QoXMLVal_XMLValidationComponent handle(symbol);
    // A refused handle answers false as well, so the result alone would not show that the
    // declaration was reached. The recorded calls settle that, and their order shows that the
    // context came first.
    declaration->answer = false;
    EXPECT_FALSE(handle.ValidateNode(document.get()));
    EXPECT_EQ(declaration->calls, u"note validate");
    QoString text;
    EXPECT_TRUE(handle.WriteDTDText(text, 0));
    EXPECT_FALSE(handle.WriteSchemaText(text, 0));

    // Null handles and handles of other classes answer false and reach nothing.
    for (const QoSymbol& other : {QoSymbol(), QoSymbol(NewEntity()), QoSymbol(u"text")})
    {
        // The entity in this list is a validation component but not an XML validation component,
        // so the handle has to test for the narrower class, not just the common base.
        QoXMLVal_XMLValidationComponent none(other);
        EXPECT_FALSE(none.ValidateNode(document.get()));
        EXPECT_FALSE(none.WriteDTDText(text, 0));
        EXPECT_EQ(none.GetValidator(), nullptr);
    }
}

TEST(XMLDeclaration, HasVersionThenEncoding)
{
    QoXMLData* declaration = nullptr;
    MakeXMLDeclaration(declaration);
    // Stops the test on null, because the loop below dereferences the pointer.
    ASSERT_NE(declaration, nullptr);
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    // The attributes are walked as child nodes and collected in order, so the comparison fails on
    // a swapped or extra attribute and not only on a missing one.
    for (QoXMLDataChildPos pos = declaration->BeginChildren(); !declaration->IsEnd(pos); pos = pos->next)
        attributes.emplace_back(pos->node->GetName(), pos->node->GetText());
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"version", u"1.0"},
                                                                             {u"encoding", u"UTF-8"}};
    EXPECT_EQ(attributes, expected);
    // The declaration belongs to no document here, so the test deletes it itself.
    declaration->DeleteSelf();
}

TEST(RootSymbolSpace, RegistersEntitiesByLocationAndCountsDocuments)
{
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> space(new QoXMLValidatorSymbolSpaceImpl(QoSymbol(), nullptr));
    QoXMLVal_entity a = NewEntity(u"file:///a.xml");
    QoXMLVal_entity b = NewEntity(u"file:///b.xml");
    EXPECT_TRUE(space->FindEntity(QoSymbol(u"file:///a.xml")).IsNull());
    space->RegisterEntity(QoSymbol(u"file:///a.xml"), a);
    space->RegisterEntity(QoSymbol(u"file:///b.xml"), b);
    EXPECT_TRUE(space->FindEntity(QoSymbol(u"file:///a.xml")).IsSame(a));
    EXPECT_TRUE(space->FindEntity(QoSymbol(u"file:///b.xml")).IsSame(b));
    // A location loaded again names the newer entity.
    space->RegisterEntity(QoSymbol(u"file:///a.xml"), b);
    EXPECT_TRUE(space->FindEntity(QoSymbol(u"file:///a.xml")).IsSame(b));
    EXPECT_TRUE(space->FindEntity(QoSymbol()).IsNull());
    // Only the local handle still counts: once its location was given to the newer entity, the
    // space held no reference to the old one.
    EXPECT_EQ(a.GetRefCount(), 1u);

    QoXMLVal_entity entity = NewEntity();
    entity.SetSymbolSpace(space.GetPointer());
    EXPECT_TRUE(entity.GetSymbolSpace().IsSame(space));

    // The counter is shared by the whole process and may already have moved, so the first value
    // gets only a lower bound and the step to the next one is checked exactly.
    const uint64_t n = QoXMLValidatorSymbolSpaceImpl::NextDocumentNumber();
    EXPECT_GE(n, 1u);
    EXPECT_EQ(QoXMLValidatorSymbolSpaceImpl::NextDocumentNumber(), n + 1);
}

TEST(BaseLocationEntry, ComparesWithItsLocationByNameText)
{
    QoSymbol entry = MarkwrightBaseURIImpl::Make(QoSymbol(u"file:///a/b.xml"));
    EXPECT_TRUE(entry.IsClass(MarkwrightBaseURIImpl::GetBaseURIClass()));
    EXPECT_EQ(std::u16string(MarkwrightBaseURIImpl::GetBaseURIClass()->name), u"BaseURI");
    EXPECT_EQ(MarkwrightBaseURIImpl::GetBaseURIClass()->parent, QoSymbol::GetNullClass());
    struct Row
    {
        QoSymbol other;
        bool equal;
        const char* what;
    };
    // The entry compares its location with the name text of the other symbol. A string or a pair
    // named by the location therefore matches, but a second entry for the same location does not,
    // because an entry reports a null name.
    const Row rows[] = {
        {QoSymbol(u"file:///a/b.xml"), true, "its location"},
        {QoSymbol(u"file:///a/c.xml"), false, "another location"},
        {MarkwrightBaseURIImpl::Make(QoSymbol(u"file:///a/b.xml")), false, "an entry, whose name is null"},
        {QoSymbol::MakePair(QoSymbol(u"file:///a/b.xml"), QoSymbol(u"x")), true, "a pair named by it"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(entry == row.other, row.equal) << row.what;
    // The hash is that of the location string, in line with the two comparing equal.
    EXPECT_EQ(entry.GetHash(), QoSymbol(u"file:///a/b.xml").GetHash());
    EXPECT_EQ(ValueText(entry), u"file:///a/b.xml");
    QoSymbol name;
    EXPECT_TRUE(entry.GetName(name).IsNull());
    EXPECT_EQ(entry.GetXMLData(), nullptr);
    EXPECT_EQ(entry.GetCount(), 1u);

    // An entry of no location, and the empty entry its class makes.
    QoSymbol none = MarkwrightBaseURIImpl::Make(QoSymbol());
    QoSymbol text;
    // With no location there is nothing to show, and the text comes back null instead of empty.
    EXPECT_TRUE(none.GetValueText(text).IsNull());
    QoSymbol made;
    // Asking a null handle for a writable object creates an empty entry through the class record
    // and leaves it in the handle with one reference. The pointer is borrowed from that handle, so
    // it must not be released here.
    auto* impl = static_cast<MarkwrightBaseURIImpl*>(
        made.GetWritableImpl(*MarkwrightBaseURIImpl::GetBaseURIClass(), false));
    ASSERT_NE(impl, nullptr);
    EXPECT_TRUE(impl->GetLocation().IsNull());
    EXPECT_EQ(made.GetRefCount(), 1u);
    // Copying fills the object in place, so the handle that owns it now equals the location string
    // without being assigned again.
    impl->CopyFrom(*entry.GetPointer());
    EXPECT_TRUE(made == QoSymbol(u"file:///a/b.xml"));
}
