#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/support/NodeHolder.h"

namespace psvitest
{
// A schema component of the schema document that the entity stands for.
class ComponentOfDocument : public QoXMLVal_SchemaComponentImpl
{
public:
    uint64_t GetHash() const override { return 11; }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl*) override {}
    bool GenerateDTD(QoXMLDataNodeVector&, QoXMLData*, uint32_t) override { return false; }
    bool GenerateXMLSchema(QoXMLDataNodeVector&, QoXMLData*, QoXMLData*) override { return false; }
};

QoSymbol MakeComponent(const QoSymbol& schemaDocument)
{
    QoSymbol component;
    component._SetImpl(new ComponentOfDocument());
    QoXMLVal_ValidationComponent(component).GetComponent()->SetEntity(schemaDocument);
    return component;
}

QoSymbol MakeSchemaDocument(const char16_t* location)
{
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, nullptr, QoSymbol(location));
    return entity;
}

uint64_t CountIn(const QoXMLDataStore* store, const QoSymbol& document)
{
    const auto& retained = store->GetRetainedObjects();
    const auto found = retained.find(document.GetPointer());
    return found == retained.end() ? 0 : found->second;
}

const QoXMLValInfoset_PSVIImpl* Record(const QoSymbol& symbol)
{
    return static_cast<const QoXMLValInfoset_PSVIImpl*>(symbol.GetPointer());
}

// Makes record an element's or an attribute's record as the validator starts one, by a first write
// that sets no component, and gives it for the components to be set directly.
QoXMLValInfoset_PSVIImpl* NewBlankRecord(QoSymbol& record, bool element)
{
    if (element)
        SetElementPSVIFlag(record, QoXMLValInfoset_ElementPSVIImpl::PropertyNil, false);
    else
        SetAttributePSVIInt(record, QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin,
                            QoXMLValInfoset_PSVIImpl::OriginSpecified);
    return static_cast<QoXMLValInfoset_PSVIImpl*>(record.GetPointer());
}

// The property table: what each id of a fresh record reads, and whether setting it is kept.
TEST(PostValidationRecords, PropertyTable)
{
    const QoSymbol value(u"42");
    struct Row
    {
        bool element;
        int32_t id;
        int32_t freshInt;
        bool flagKept;
        bool intKept;
        bool symbolKept;
    };
    const Row rows[] = {
        // element: 0 nil, 1 origin, 2 declaration, 3 value, 4 type, 5 member type, 6 identity tables
        {true, 0, 10000, true, false, false},
        {true, 1, 10005, false, true, false},
        {true, 2, 10000, false, false, true},
        {true, 3, 10000, false, false, true},
        {true, 4, 10000, false, false, true},
        {true, 5, 10000, false, false, true},
        {true, 6, 10000, false, false, true},
        {true, 7, 10000, false, false, false},
        {true, -1, 10000, false, false, false},
        // attribute: 0 origin, 1 declaration, 2 value, 3 type, 4 member type
        {false, 0, 10005, false, true, false},
        {false, 1, 10000, false, false, true},
        {false, 2, 10000, false, false, true},
        {false, 3, 10000, false, false, true},
        {false, 4, 10000, false, false, true},
        {false, 5, 10000, false, false, false},
        {false, 6, 10000, false, false, false},
    };
    for (const Row& row : rows)
    {
        QoSymbol symbol;
        if (row.element)
        {
            SetElementPSVIFlag(symbol, 99, true); // makes the record, changes nothing
            ASSERT_EQ(symbol.GetClass(), QoXMLValInfoset_ElementPSVIImpl::GetElementPSVIClass());
        }
        else
        {
            SetAttributePSVIInt(symbol, 99, 1);
            ASSERT_EQ(symbol.GetClass(), QoXMLValInfoset_AttributePSVIImpl::GetAttributePSVIClass());
        }
        QoXMLValInfoset_PSVIImpl* record = static_cast<QoXMLValInfoset_PSVIImpl*>(symbol.GetPointer());
        const std::string what = (row.element ? "element id " : "attribute id ") + std::to_string(row.id);
        EXPECT_EQ(record->GetIntProperty(row.id), row.freshInt) << what;
        EXPECT_FALSE(record->GetFlagProperty(row.id)) << what;
        EXPECT_TRUE(record->GetProperty(row.id).IsNull()) << what;

        if (row.element)
        {
            SetElementPSVIFlag(symbol, row.id, true);
            SetElementPSVIProperty(symbol, row.id, value, QoInfoset_InformationItem());
        }
        else
        {
            SetAttributePSVIProperty(symbol, row.id, value, QoInfoset_InformationItem());
        }
        record->SetIntProperty(row.id, 10006);
        EXPECT_EQ(record->GetFlagProperty(row.id), row.flagKept) << what;
        EXPECT_EQ(record->GetIntProperty(row.id), row.intKept ? 10006 : row.freshInt) << what;
        EXPECT_EQ(record->GetProperty(row.id).IsSame(value), row.symbolKept) << what;
        // Written in place: the handle still holds the same record.
        EXPECT_EQ(symbol.GetPointer(), record) << what;
    }
}

TEST(PostValidationRecords, ClassesNamesAndWritersOfTheOtherClass)
{
    QoSymbol element;
    SetElementPSVIFlag(element, QoXMLValInfoset_ElementPSVIImpl::PropertyNil, true);
    QoSymbol name;
    EXPECT_TRUE(element.GetName(name).EqualsText(u"ElementPSVI"));
    EXPECT_TRUE(element.IsKindOf(QoXMLValInfoset_PSVIImpl::GetPSVIClass()));
    EXPECT_EQ(QoXMLValInfoset_PSVIImpl::GetPSVIClass()->parent, QoSymbol::GetNullClass());
    EXPECT_EQ(QoXMLValInfoset_AttributePSVIImpl::GetAttributePSVIClass()->parent,
              QoXMLValInfoset_PSVIImpl::GetPSVIClass());

    // An attribute writer leaves an element record alone, and the reverse; so does a string.
    SetAttributePSVIInt(element, 0, 10006);
    EXPECT_EQ(Record(element)->GetIntProperty(1), 10005);
    QoSymbol attribute;
    SetAttributePSVIInt(attribute, QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin, 10006);
    EXPECT_TRUE(attribute.GetName(name).EqualsText(u"AttributePSVI"));
    SetElementPSVIFlag(attribute, 0, true);
    EXPECT_FALSE(Record(attribute)->GetFlagProperty(0));
    EXPECT_EQ(Record(attribute)->GetIntProperty(0), 10006);
    QoSymbol text(u"text");
    SetElementPSVIFlag(text, 0, true);
    EXPECT_TRUE(text.EqualsText(u"text"));

    // Equal only to itself; the ID table is the element's own, attributes share an empty one.
    QoSymbol other;
    SetElementPSVIFlag(other, 0, true);
    EXPECT_FALSE(element == other);
    EXPECT_TRUE(element == element);
    EXPECT_NE(&GetElementPSVIIdTable(element), &GetElementPSVIIdTable(other));
    EXPECT_EQ(&GetElementPSVIIdTable(attribute), &GetElementPSVIIdTable(text));
    EXPECT_EQ(GetElementPSVIIdTable(attribute).GetCount(), 0u);
}

TEST(PostValidationRecords, NodesWithoutRecordsReadEmpty)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoSymbol record(u"stale");
    EXPECT_TRUE(GetElementPSVI(record, QoInfoset_InformationItem::MakeElementItem(root, nullptr)).IsNull());
    record = QoSymbol(u"stale");
    EXPECT_TRUE(GetAttributePSVI(record, QoInfoset_InformationItem()).IsNull());
    AttachPSVI(QoInfoset_InformationItem(), QoSymbol());
    ResetPSVI(QoInfoset_InformationItem(), true);
    // Detaching from a node that never had a record gives it no side data.
    ResetPSVI(QoInfoset_InformationItem::MakeElementItem(root, nullptr), false);
    EXPECT_EQ(root->GetDocumentContext(), nullptr);
}

// The store counts the schema documents whose components the records of its nodes name.
TEST(PostValidationRecords, SchemaDocumentsStayReferencedByTheStore)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* child = root->AppendNewElement(u"child", nullptr);
    QoXMLData* attribute = child->AppendNewAttribute(u"a", u"1");
    QoXMLDataStore* store = document->GetStore();
    const QoInfoset_InformationItem rootItem = QoInfoset_InformationItem::MakeElementItem(root, nullptr);
    const QoInfoset_InformationItem childItem = QoInfoset_InformationItem::MakeElementItem(child, nullptr);
    const QoInfoset_InformationItem attributeItem = QoInfoset_InformationItem::FromAttributeNode(attribute);
    const QoSymbol first = MakeSchemaDocument(u"file:///first.xsd");
    const QoSymbol second = MakeSchemaDocument(u"file:///second.xsd");

    // Set twice with node items: the second document is referenced, the first no more.
    QoSymbol record;
    SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration, MakeComponent(first),
                           rootItem);
    EXPECT_EQ(CountIn(store, first), 1u);
    SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration,
                           MakeComponent(second), rootItem);
    EXPECT_EQ(CountIn(store, first), 0u);
    EXPECT_EQ(CountIn(store, second), 1u);
    // Without an item, and for the value, nothing is counted.
    SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition,
                           MakeComponent(first), QoInfoset_InformationItem());
    SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyValue, MakeComponent(first),
                           rootItem);
    EXPECT_EQ(CountIn(store, first), 0u);

    // Attached, the record counts once for each component it names; detached, it gives them back.
    AttachPSVI(rootItem, record);
    EXPECT_EQ(CountIn(store, first), 1u);
    EXPECT_EQ(CountIn(store, second), 2u);
    QoSymbol read;
    EXPECT_TRUE(GetElementPSVI(read, rootItem).IsSame(record));
    AttachPSVI(rootItem, record); // the same record again changes nothing
    EXPECT_EQ(CountIn(store, second), 2u);

    QoSymbol attributeRecord;
    SetAttributePSVIInt(attributeRecord, QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin,
                        QoXMLValInfoset_PSVIImpl::OriginDefaulted);
    SetAttributePSVIProperty(attributeRecord, QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition,
                             MakeComponent(first), QoInfoset_InformationItem());
    AttachPSVI(attributeItem, attributeRecord);
    QoSymbol childRecord;
    SetElementPSVIProperty(childRecord, QoXMLValInfoset_ElementPSVIImpl::PropertyMemberTypeDefinition,
                           MakeComponent(first), QoInfoset_InformationItem());
    AttachPSVI(childItem, childRecord);
    EXPECT_EQ(CountIn(store, first), 3u);
    EXPECT_TRUE(GetAttributePSVI(read, attributeItem).IsSame(attributeRecord));

    // An attribute that validation added is a member of its element's context, not a child.
    QoXMLData* defaulted = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Attribute, store);
    child->GetOrCreateDocumentContext()->AddMember(defaulted);
    QoSymbol defaultedRecord;
    SetAttributePSVIProperty(defaultedRecord, QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration,
                             MakeComponent(first), QoInfoset_InformationItem());
    AttachPSVI(QoInfoset_InformationItem::FromAttributeNode(defaulted), defaultedRecord);
    EXPECT_EQ(CountIn(store, first), 4u);

    // Shallow reset: the child alone; deep reset: everything below the root, the root too.
    ResetPSVI(childItem, false);
    EXPECT_TRUE(GetElementPSVI(read, childItem).IsNull());
    EXPECT_FALSE(GetAttributePSVI(read, attributeItem).IsNull());
    EXPECT_EQ(CountIn(store, first), 3u);
    ResetPSVI(QoInfoset_InformationItem::FromDocumentNode(document.get()), true);
    EXPECT_TRUE(GetElementPSVI(read, rootItem).IsNull());
    EXPECT_TRUE(GetAttributePSVI(read, attributeItem).IsNull());
    EXPECT_TRUE(GetAttributePSVI(read, QoInfoset_InformationItem::FromAttributeNode(defaulted)).IsNull());
    EXPECT_EQ(CountIn(store, first), 0u);
    EXPECT_EQ(CountIn(store, second), 1u); // still counted from the declaration set with an item
    // The records themselves are intact for whoever still holds them.
    EXPECT_EQ(Record(attributeRecord)->GetIntProperty(0), QoXMLValInfoset_PSVIImpl::OriginDefaulted);
}

// While a run remembers the components' documents, each record still counts its own component's
// document: components of two documents, more of them than the memo has slots, set twice over. A
// memo made while another is in force changes nothing, and none holds a component after it ends.
TEST(PostValidationRecords, ARunRemembersEachComponentsOwnDocument)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLDataStore* store = document->GetStore();
    const QoInfoset_InformationItem rootItem = QoInfoset_InformationItem::MakeElementItem(root, nullptr);
    const QoSymbol first = MakeSchemaDocument(u"file:///first.xsd");
    const QoSymbol second = MakeSchemaDocument(u"file:///second.xsd");
    std::vector<QoSymbol> components;
    for (int i = 0; i < 2000; ++i)
        components.push_back(MakeComponent(i % 3 == 0 ? second : first));
    {
        const qovalidator_detail::SchemaDocumentMemo run;
        const qovalidator_detail::SchemaDocumentMemo nested;
        for (int round = 0; round < 2; ++round)
            for (const QoSymbol& component : components)
            {
                QoSymbol record;
                SetElementPSVIProperty(record, QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition,
                                       component, rootItem);
            }
    }
    EXPECT_EQ(CountIn(store, second), 2u * 667u);
    EXPECT_EQ(CountIn(store, first), 2u * 1333u);
    for (const QoSymbol& component : components)
        ASSERT_EQ(component.GetRefCount(), 1u);
}

// A fresh record whose components were set without a store and are counted when it is attached
// counts exactly as one whose components were set with the node's item: twice for each component,
// documents equal or not, adjacent or not; detached, it gives back one of each as the other does.
// So does an element's record whose declaration and type were written together, and it reads the
// same components.
TEST(PostValidationRecords, ComponentsCountedAtAttachmentCountAsSetWithTheItem)
{
    const QoSymbol first = MakeSchemaDocument(u"file:///first.xsd");
    const QoSymbol second = MakeSchemaDocument(u"file:///second.xsd");
    const QoSymbol none;
    struct Row
    {
        const char* what;
        bool element;
        const QoSymbol* documents[3]; // of declaration, type and member type; null: not set
    };
    const Row rows[] = {
        {"element, one document", true, {&first, &first, nullptr}},
        {"element, two documents", true, {&first, &second, nullptr}},
        {"element, built-in type", true, {&first, &none, nullptr}},
        {"element, built-in type and a member", true, {&second, &none, &first}},
        {"element, member of the first again", true, {&first, &second, &first}},
        {"element, all three alike", true, {&second, &second, &second}},
        {"element, type alone", true, {nullptr, &first, nullptr}},
        {"attribute, one document", false, {&first, &first, nullptr}},
        {"attribute, member of another", false, {&first, &first, &second}},
    };
    for (const Row& row : rows)
    {
        // Set with the store, counted at attachment, and (an element's) the declaration and type
        // written together, counted at attachment.
        uint64_t counts[3][2][2] = {}; // [way][attached, detached][first, second]
        QoSymbol components[3];
        for (int slot = 0; slot < 3; ++slot)
            if (row.documents[slot])
                components[slot] = MakeComponent(*row.documents[slot]);
        const int ways = row.element ? 3 : 2;
        for (int way = 0; way < ways; ++way)
        {
            NodeHolder document = NewDocument();
            QoXMLData* root = document->AppendNewElement(u"root", nullptr);
            QoXMLData* node = row.element ? root : root->AppendNewAttribute(u"a", u"1");
            QoXMLDataStore* store = document->GetStore();
            QoSymbol record;
            QoXMLValInfoset_PSVIImpl* impl = NewBlankRecord(record, row.element);
            if (way == 2)
                impl->SetFirstDeclarationAndType(components[0], components[1]);
            for (int slot = way == 2 ? 2 : 0; slot < 3; ++slot)
                if (row.documents[slot])
                    impl->SetFirstComponent(slot, components[slot], way == 0 ? store : nullptr);
            if (row.element)
            {
                using Element = QoXMLValInfoset_ElementPSVIImpl;
                const int ids[3] = {Element::PropertyDeclaration, Element::PropertyTypeDefinition,
                                    Element::PropertyMemberTypeDefinition};
                for (int slot = 0; slot < 3; ++slot)
                    EXPECT_TRUE(impl->GetProperty(ids[slot]).IsSame(components[slot]))
                        << row.what << ", way " << way << ", slot " << slot;
            }
            AttachRecord(node, record, impl, way != 0);
            counts[way][0][0] = CountIn(store, first);
            counts[way][0][1] = CountIn(store, second);
            ResetPSVI(row.element ? QoInfoset_InformationItem::MakeElementItem(node, nullptr)
                                  : QoInfoset_InformationItem::FromAttributeNode(node),
                      false);
            counts[way][1][0] = CountIn(store, first);
            counts[way][1][1] = CountIn(store, second);
        }
        uint64_t expected[2] = {};
        for (const QoSymbol* d : row.documents)
            if (d && d != &none)
                expected[d == &first ? 0 : 1] += 2;
        EXPECT_EQ(counts[0][0][0], expected[0]) << row.what;
        EXPECT_EQ(counts[0][0][1], expected[1]) << row.what;
        for (int way = 1; way < ways; ++way)
            for (int state = 0; state < 2; ++state)
                for (int d = 0; d < 2; ++d)
                    EXPECT_EQ(counts[way][state][d], counts[0][state][d])
                        << row.what << ", way " << way << (state ? ", detached" : "");
    }
}

// Each component's own schema document is counted and given back, whichever document another
// component of the record names: the type definition's the declaration's, none (a built-in type) or
// another, and one component replaced after the other. Every step is set with the node's item, so
// that the store counts each field once; attached, the record counts each once more; detached (and,
// for records made fresh, counted at attachment) it gives back one of each.
TEST(PostValidationRecords, EachComponentKeepsItsOwnDocumentWhateverTheOthersAre)
{
    const QoSymbol first = MakeSchemaDocument(u"file:///first.xsd");
    const QoSymbol second = MakeSchemaDocument(u"file:///second.xsd");
    const QoSymbol none;
    struct Step
    {
        // declaration 0, type definition 1, member type definition 2; 3 sets a flag beside them: an
        // element's nil flag (in the rarely used record), an attribute's defaulted origin (kept with
        // the documents until a rarely used record is made, then in it)
        int slot;
        const QoSymbol* document;
    };
    struct Row
    {
        const char* what;
        bool element;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"type of the declaration's document", true, {{0, &first}, {1, &first}}},
        {"built-in type", true, {{0, &first}, {1, &none}}},
        {"built-in type of an attribute", false, {{0, &first}, {1, &none}}},
        {"type of another document", true, {{0, &first}, {1, &second}}},
        {"type alone", false, {{1, &second}}},
        {"type first, then a declaration of another", true, {{1, &first}, {0, &second}}},
        {"declaration replaced by one of the type's", true, {{0, &first}, {1, &second}, {0, &second}}},
        {"declaration replaced by one without", false, {{0, &first}, {1, &first}, {0, &none}}},
        {"type replaced by the declaration's", true, {{0, &first}, {1, &second}, {1, &first}}},
        {"type replaced by a built-in, then by another", false, {{0, &second}, {1, &second}, {1, &none}, {1, &first}}},
        {"member type beside a built-in type", true, {{0, &first}, {1, &none}, {2, &second}}},
        {"all three apart", false, {{0, &first}, {1, &second}, {2, &first}, {0, &second}}},
        {"nil after one document", true, {{0, &first}, {1, &first}, {3, nullptr}}},
        {"defaulted after a built-in type", false, {{0, &first}, {1, &none}, {3, nullptr}}},
        {"nil first, then a built-in type replaced", true, {{3, nullptr}, {0, &second}, {1, &none}, {1, &second}}},
        {"defaulted between two documents", false, {{0, &first}, {3, nullptr}, {1, &second}, {0, &second}}},
        {"defaulted, then a member type", false, {{0, &first}, {1, &none}, {3, nullptr}, {2, &second}}},
        {"defaulted, then a type of another document", false, {{0, &first}, {1, &first}, {3, nullptr}, {1, &second}}},
    };
    const int declarationIds[2] = {QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration,
                                   QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration};
    const int typeIds[2] = {QoXMLValInfoset_AttributePSVIImpl::PropertyTypeDefinition,
                            QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition};
    const int memberIds[2] = {QoXMLValInfoset_AttributePSVIImpl::PropertyMemberTypeDefinition,
                              QoXMLValInfoset_ElementPSVIImpl::PropertyMemberTypeDefinition};
    for (const Row& row : rows)
    {
        NodeHolder document = NewDocument();
        QoXMLData* root = document->AppendNewElement(u"root", nullptr);
        QoXMLData* node = row.element ? root : root->AppendNewAttribute(u"a", u"1");
        QoXMLDataStore* store = document->GetStore();
        const QoInfoset_InformationItem item = row.element ? QoInfoset_InformationItem::MakeElementItem(node, nullptr)
                                                           : QoInfoset_InformationItem::FromAttributeNode(node);
        const int ids[3] = {declarationIds[row.element], typeIds[row.element], memberIds[row.element]};
        QoSymbol record;
        const QoSymbol* fields[3] = {nullptr, nullptr, nullptr};
        QoSymbol components[3];
        auto expect = [&](uint64_t times, const char* when) {
            for (const QoSymbol* d : {&first, &second})
            {
                uint64_t named = 0;
                for (const QoSymbol* field : fields)
                    named += field == d ? 1 : 0;
                EXPECT_EQ(CountIn(store, *d), named * times) << row.what << ", " << when;
            }
        };
        bool rareSet = false;
        auto setRare = [&](QoSymbol& target) {
            if (row.element)
                SetElementPSVIFlag(target, QoXMLValInfoset_ElementPSVIImpl::PropertyNil, true);
            else
                SetAttributePSVIInt(target, QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin,
                                    QoXMLValInfoset_PSVIImpl::OriginDefaulted);
        };
        auto expectRare = [&](QoSymbol& target, const char* when) {
            if (!rareSet)
                return;
            if (row.element)
                EXPECT_TRUE(Record(target)->GetFlagProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyNil))
                    << row.what << ", " << when;
            else
                EXPECT_EQ(Record(target)->GetIntProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyOrigin),
                          QoXMLValInfoset_PSVIImpl::OriginDefaulted)
                    << row.what << ", " << when;
        };
        for (const Step& step : row.steps)
        {
            if (step.slot == 3)
            {
                setRare(record);
                rareSet = true;
                expect(1, "rare record made");
                continue;
            }
            components[step.slot] = MakeComponent(*step.document);
            if (row.element)
                SetElementPSVIProperty(record, ids[step.slot], components[step.slot], item);
            else
                SetAttributePSVIProperty(record, ids[step.slot], components[step.slot], item);
            fields[step.slot] = step.document;
            expect(1, "set");
        }
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_TRUE(Record(record)->GetProperty(ids[slot]).IsSame(components[slot])) << row.what;
        expectRare(record, "set");
        AttachPSVI(item, record);
        expect(2, "attached");
        ResetPSVI(item, false);
        expect(1, "detached");

        // The same components given to a fresh record and counted when it is attached.
        QoSymbol fresh;
        QoXMLValInfoset_PSVIImpl* impl = NewBlankRecord(fresh, row.element);
        for (int slot = 0; slot < 3; ++slot)
            if (fields[slot])
                impl->SetFirstComponent(slot, components[slot], nullptr);
        if (rareSet)
            setRare(fresh);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_TRUE(impl->GetProperty(ids[slot]).IsSame(components[slot])) << row.what << ", fresh";
        expectRare(fresh, "fresh");
        AttachRecord(node, fresh, impl, true);
        expect(3, "fresh, attached");
        ResetPSVI(item, false);
        expect(2, "fresh, detached");

        // Validated again: a fresh record attached over the one there counts its own components and
        // the replaced record gives back one of each.
        QoSymbol records[2];
        for (QoSymbol& again : records)
        {
            QoXMLValInfoset_PSVIImpl* next = NewBlankRecord(again, row.element);
            for (int slot = 0; slot < 3; ++slot)
                if (fields[slot])
                    next->SetFirstComponent(slot, components[slot], nullptr);
            AttachRecord(node, again, next, true);
        }
        expect(5, "fresh over fresh, attached");
        EXPECT_TRUE(node->GetPostValidation().IsSame(records[1])) << row.what;
        ResetPSVI(item, false);
        expect(4, "fresh over fresh, detached");
    }
}

// A copied node has not been validated: its copy carries no record.
TEST(PostValidationRecords, CopiesOfNodesCarryNone)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoSymbol record;
    SetElementPSVIFlag(record, QoXMLValInfoset_ElementPSVIImpl::PropertyNil, true);
    AttachPSVI(QoInfoset_InformationItem::MakeElementItem(root, nullptr), record);
    ASSERT_EQ(root->GetPostValidation().GetPointer(), record.GetPointer());
    QoXMLData* copy = root->Clone(false);
    EXPECT_TRUE(copy->GetPostValidation().IsNull());
    QoSymbol copied;
    EXPECT_TRUE(GetElementPSVI(copied, QoInfoset_InformationItem::MakeElementItem(copy, nullptr)).IsNull());
    EXPECT_EQ(record.GetRefCount(), 2u);
    copy->DeleteSelf();
}
} // namespace psvitest
