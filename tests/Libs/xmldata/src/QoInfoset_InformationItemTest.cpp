/*
 * Checks how items over tree nodes get their type, their owner and the data kept with them. What
 * an item records goes into the context record of its node or into the store of the document, so
 * it outlives the item. The fixture builds one small document before each test and picks its nodes
 * by child index. The makers ask a validator for its current node and record that as the owner; a
 * fake validator supplies it and counts the calls. Refused kinds and null nodes give the null
 * item, which has the base type and ignores what is set on it.
 */
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Libs/xmldata/src/QoInfosetValidator.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoinfoset_informationitemtest
{
using namespace xmldatatest;

namespace
{
using Item = QoInfoset_InformationItem;

// A validator that answers a fixed current node and counts the questions.
class FakeValidator : public QoInfosetValidator
{
public:
    explicit FakeValidator(QoXMLData* current = nullptr) : current(current) {}
    QoXMLData* GetCurrentNode() const override
    {
        ++asked;
        return current;
    }
    QoXMLData* current;
    mutable int asked = 0;
};

std::string TypeName(const Item& item)
{
    return Utf8(item.GetType()->name);
}

// doc( XML(@version), root(@xmlns=urn:d, @a, "t", [cd], !c, ?pi) )
class InfosetItemTest : public ::testing::Test
{
public:
    // Child counts attributes and content in one sequence, so under root the declaration is 0, @a
    // is 1 and the text is 2. A change to the built text shifts these indexes.
    void SetUp() override
    {
        Build(&doc, "XML(@version=1.0),root(@xmlns=urn:d,@a=1,\"t\",[cd],!c,?pi)");
        decl = Child(&doc, 0);
        root = Child(&doc, 1);
        attr = Child(root, 1);
        text = Child(root, 2);
        cdata = Child(root, 3);
        comment = Child(root, 4);
        pi = Child(root, 5);
    }

    QoXMLDataXMLDocStruct doc;
    QoXMLData* decl = nullptr;
    QoXMLData* root = nullptr;
    QoXMLData* attr = nullptr;
    QoXMLData* text = nullptr;
    QoXMLData* cdata = nullptr;
    QoXMLData* comment = nullptr;
    QoXMLData* pi = nullptr;
};

// ---- item types ----

TEST(QoInfosetItemType, DescriptorsByKind)
{
    struct Row
    {
        int32_t kind;
        const char* name;
    };
    // Kinds 1, 2, 10 and 18 answer with the base name InformationItem. The names of kinds 14 and
    // 27 differ just in their ending, so a comparison by prefix would mix them up.
    const Row rows[] = {
        {0, "DocumentInformationItem"},
        {1, "InformationItem"},
        {2, "InformationItem"},
        {3, "XMLDecl"},
        {4, "ElementInformationItem"},
        {5, "AttributeInformationItem"},
        {6, "CharDataInformationItem"},
        {7, "CharDataInformationItem"},
        {8, "CommentInformationItem"},
        {9, "ProcessingInstructionInformationItem"},
        {10, "InformationItem"},
        {14, "UnexpandedEntityReference"},
        {15, "NotationInformationItem"},
        {18, "InformationItem"},
        {27, "UnexpandedEntityReferenceInformationItem"},
        {28, "UnparsedEntityInformationItem"},
    };
    const QoInfoset_ItemType* root = Item::GetItemType(1);
    EXPECT_EQ(root->parent, nullptr);
    for (const Row& row : rows)
    {
        const QoInfoset_ItemType* type = Item::GetItemType(row.kind);
        EXPECT_EQ(Utf8(type->name), row.name) << row.kind;
        // The hierarchy is one level deep: the base descriptor has no parent, and the others here
        // have the base as theirs.
        EXPECT_EQ(type->parent, type == root ? nullptr : root) << row.kind;
    }
    // Descriptors compare by address: text and CDATA share one, the two entity kinds do not.
    EXPECT_EQ(Item::GetItemType(6), Item::GetItemType(7));
    EXPECT_NE(Item::GetItemType(14), Item::GetItemType(27));
    EXPECT_EQ(Item().GetType(), root);
}

// ---- document items ----

TEST(QoInfosetDocumentItem, DocumentsAndDocumentShapedRoots)
{
    struct Row
    {
        const char* what;
        std::function<QoXMLData*()> make;
        const char* content;
        const char* type; // null: the null item
    };
    // A plain document is accepted even with a text and two elements, or with nothing. An entity
    // document has to look like a document: one element, no text or CDATA beside it, and a version
    // in its declaration if it has one; comments and processing instructions do no harm. So
    // XML(@version=1.0),e is taken, while a second element f gives the null item. Accepted
    // entities and fragments get the base type, not the document type.
    const Row rows[] = {
        {"document with anything", [] { return new QoXMLDataXMLDocStruct(); }, "\"x\",a,b",
         "DocumentInformationItem"},
        {"empty document", [] { return new QoXMLDataXMLDocStruct(); }, "", "DocumentInformationItem"},
        {"entity", [] { return new QoXMLDataXMLEntityDocStruct(); }, "XML(@version=1.0),e",
         "InformationItem"},
        {"entity without declaration", [] { return new QoXMLDataXMLEntityDocStruct(); }, "!c,e,?p",
         "InformationItem"},
        {"entity with two elements", [] { return new QoXMLDataXMLEntityDocStruct(); },
         "XML(@version=1.0),e,f", nullptr},
        {"entity with a text", [] { return new QoXMLDataXMLEntityDocStruct(); }, "e,\"x\"", nullptr},
        {"entity with CDATA", [] { return new QoXMLDataXMLEntityDocStruct(); }, "[x],e", nullptr},
        {"declaration without version", [] { return new QoXMLDataXMLEntityDocStruct(); },
         "XML(@encoding=UTF-8),e", nullptr},
        {"entity without element", [] { return new QoXMLDataXMLEntityDocStruct(); }, "!c", nullptr},
        {"fragment", [] { return new QoXMLDataXMLDocStructFragment(); }, "!c,?p,e,!d", "InformationItem"},
        {"DTD document", [] { return new QoXMLDataDTDDocStruct(); }, "", nullptr},
        {"element", [] { return new QoXMLDataElement(u"e", nullptr, nullptr); }, "f", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        QoXMLData* node = row.make();
        Build(node, row.content);
        const Item item = Item::FromDocumentNode(node);
        if (row.type == nullptr)
            EXPECT_EQ(item.GetNode(), nullptr);
        else
        {
            EXPECT_EQ(item.GetNode(), node);
            EXPECT_EQ(TypeName(item), row.type);
        }
        // The factories allocate with new and no document owns the node, so it is freed here; the
        // item above must not be used after this.
        node->DeleteSelf();
    }
    EXPECT_EQ(Item::FromDocumentNode(nullptr).GetNode(), nullptr);
}

TEST_F(InfosetItemTest, AttributeIsNoDocument)
{
    // The attribute is refused although it belongs to a document: the node itself has to be
    // document-shaped, and there is no search upwards.
    EXPECT_EQ(Item::FromDocumentNode(attr).GetNode(), nullptr);
    EXPECT_EQ(Item::FromDocumentNode(&doc).GetNode(), &doc);
}

// ---- makers that record an owner ----

TEST_F(InfosetItemTest, MakersAcceptTheirKindsOnly)
{
    using Maker = Item (*)(QoXMLData*, const QoInfosetValidator*);
    struct Row
    {
        const char* maker;
        Maker make;
        QoXMLData* InfosetItemTest::*node;
        const char* type; // null: the null item
    };
    // Order matters, because the rows share the fixture's nodes and an accepted row leaves a
    // context record on its node. A node's refusals therefore stand before its first acceptance:
    // text is refused as an element in the second row and accepted as character data in the
    // fourth. The character maker also takes an element, which then gets the element type.
    const Row rows[] = {
        {"element", &Item::MakeElementItem, &InfosetItemTest::root, "ElementInformationItem"},
        {"element", &Item::MakeElementItem, &InfosetItemTest::text, nullptr},
        {"element", &Item::MakeElementItem, &InfosetItemTest::attr, nullptr},
        {"character", &Item::MakeCharacterItem, &InfosetItemTest::text, "CharDataInformationItem"},
        {"character", &Item::MakeCharacterItem, &InfosetItemTest::cdata, "CharDataInformationItem"},
        {"character", &Item::MakeCharacterItem, &InfosetItemTest::root, "ElementInformationItem"},
        {"character", &Item::MakeCharacterItem, &InfosetItemTest::comment, nullptr},
        {"character", &Item::MakeCharacterItem, &InfosetItemTest::attr, nullptr},
        {"comment", &Item::MakeCommentItem, &InfosetItemTest::comment, "CommentInformationItem"},
        {"comment", &Item::MakeCommentItem, &InfosetItemTest::pi, nullptr},
        {"processing instruction", &Item::MakeProcessingInstructionItem, &InfosetItemTest::pi,
         "ProcessingInstructionInformationItem"},
        {"processing instruction", &Item::MakeProcessingInstructionItem, &InfosetItemTest::decl, nullptr},
    };
    for (const Row& row : rows)
    {
        QoXMLData* node = this->*row.node;
        SCOPED_TRACE(std::string(row.maker) + " of " + Utf8(node->GetKindName()));
        // New for each row, so the count starts at zero. Its current node is the document, which
        // differs from the nodes in the table and so becomes the owner of an accepted one.
        FakeValidator validator(&doc);
        const Item item = row.make(node, &validator);
        // The validator is asked once, before the kind is known.
        EXPECT_EQ(validator.asked, 1);
        if (row.type == nullptr)
        {
            EXPECT_EQ(item.GetNode(), nullptr);
            // A refused node gets no owner and no context record.
            EXPECT_EQ(node->GetDocumentContext(), nullptr);
        }
        else
        {
            EXPECT_EQ(item.GetNode(), node);
            EXPECT_EQ(TypeName(item), row.type);
            EXPECT_EQ(item.GetOwnerNode(), &doc);
        }
        EXPECT_EQ(row.make(nullptr, &validator).GetNode(), nullptr);
    }
}

TEST_F(InfosetItemTest, OwnerIsRecordedOnlyWhenItIsAnotherNode)
{
    FakeValidator none(nullptr);
    FakeValidator self(root);
    // Without a record GetOwnerNode answers the node itself, so a validator with no current node,
    // one standing on the node and no validator at all leave nothing to record. These calls must
    // come before the first one that records an owner, or the null check below fails.
    EXPECT_EQ(Item::MakeElementItem(root, &none).GetOwnerNode(), root);
    EXPECT_EQ(Item::MakeElementItem(root, &self).GetOwnerNode(), root);
    EXPECT_EQ(Item::MakeElementItem(root, nullptr).GetNode(), root);
    EXPECT_EQ(root->GetDocumentContext(), nullptr);

    // The later maker's owner replaces the earlier one.
    FakeValidator first(text);
    FakeValidator second(comment);
    Item::MakeElementItem(root, &first);
    const Item item = Item::MakeCharacterItem(root, &second);
    ASSERT_NE(root->GetDocumentContext(), nullptr);
    EXPECT_EQ(root->GetDocumentContext()->GetOwnerNode(), comment);
    EXPECT_EQ(item.GetOwnerNode(), comment);
    // An owner equal to the node leaves the earlier owner in place.
    Item::MakeElementItem(root, &self);
    EXPECT_EQ(item.GetOwnerNode(), comment);
}

// ---- conversions, copies ----

TEST_F(InfosetItemTest, ConversionsCopiesAndAssignment)
{
    const Item element = Item::MakeElementItem(root, nullptr);
    const Item attribute = Item::FromAttributeNode(attr);
    EXPECT_EQ(TypeName(attribute), "AttributeInformationItem");
    EXPECT_EQ(Item::FromAttributeNode(root).GetNode(), nullptr);
    EXPECT_EQ(Item::FromAttributeNode(nullptr).GetNode(), nullptr);
    EXPECT_EQ(Item::ToElementItem(element).GetNode(), root);
    EXPECT_EQ(Item::ToElementItem(attribute).GetNode(), nullptr);
    EXPECT_EQ(Item::ToAttributeItem(attribute).GetNode(), attr);
    EXPECT_EQ(Item::ToAttributeItem(element).GetNode(), nullptr);
    EXPECT_EQ(Item::ToElementItem(Item()).GetNode(), nullptr);

    const Item copy(element);
    EXPECT_EQ(copy.GetNode(), root);
    EXPECT_EQ(TypeName(copy), "ElementInformationItem");
    // The braces matter: with parentheses this would declare a function that returns an Item.
    const Item nullCopy{Item()};
    EXPECT_EQ(nullCopy.GetNode(), nullptr);
    // Assignment takes any kind, and the null item too.
    Item target = element;
    target = Item::MakeCommentItem(comment, nullptr);
    EXPECT_EQ(target.GetNode(), comment);
    target = Item();
    EXPECT_EQ(target.GetNode(), nullptr);
    EXPECT_EQ(TypeName(target), "InformationItem");
}

TEST_F(InfosetItemTest, AssignNodeOfKind)
{
    Item item = Item::FromAttributeNode(attr);
    // A kind mismatch returns false and leaves the item on its old node, here the attribute. A
    // match moves it to the new node and records the last argument as that node's owner. A null
    // node empties the item, whatever it held.
    EXPECT_FALSE(Item::AssignNodeOfKind(item, root, QoXMLDataKind::Text, nullptr));
    EXPECT_EQ(item.GetNode(), attr);
    EXPECT_TRUE(Item::AssignNodeOfKind(item, root, QoXMLDataKind::Element, text));
    EXPECT_EQ(item.GetNode(), root);
    EXPECT_EQ(item.GetOwnerNode(), text);
    Item::AssignNodeOfKind(item, nullptr, QoXMLDataKind::Element, nullptr);
    EXPECT_EQ(item.GetNode(), nullptr);
}

// ---- context record: attribute type and ID table ----

TEST_F(InfosetItemTest, AttributeTypeCodes)
{
    const Item item = Item::FromAttributeNode(attr);
    // The code of a new record makes no record.
    item.SetAttributeType(47);
    EXPECT_EQ(attr->GetDocumentContext(), nullptr);
    EXPECT_EQ(item.GetAttributeType(), 0);
    item.SetAttributeType(29);
    ASSERT_NE(attr->GetDocumentContext(), nullptr);
    EXPECT_EQ(item.GetAttributeType(), 1);
    // Once a record exists, code 47 set through the item still changes nothing: the type stays 1
    // from code 29. The table below therefore writes to the record directly, or its row {47, 9}
    // would still read 7 from the row before it.
    item.SetAttributeType(47);
    EXPECT_EQ(item.GetAttributeType(), 1);

    struct Row
    {
        int32_t code;
        int type;
    };
    // Codes 29 to 33 give 1 to 5, but 25 and 26 give 6 and 7, so one subtraction cannot replace
    // the mapping. Codes 27, 0 and -1 read as 0, the same answer as for a node without a record.
    const Row rows[] = {{29, 1}, {30, 2}, {31, 3},  {32, 4}, {33, 5}, {25, 6},
                        {26, 7}, {47, 9}, {48, 10}, {27, 0}, {0, 0},  {-1, 0}};
    for (const Row& row : rows)
    {
        attr->GetDocumentContext()->SetAttributeType(row.code);
        EXPECT_EQ(item.GetAttributeType(), row.type) << row.code;
    }
    // A node whose record holds the initial code reads as CDATA.
    const Item element = Item::MakeElementItem(root, nullptr);
    root->GetOrCreateDocumentContext();
    EXPECT_EQ(element.GetAttributeType(), 9);
}

TEST_F(InfosetItemTest, IDTableIsCopiedAndKeptAgainstEmptyTables)
{
    const Item document = Item::FromDocumentNode(&doc);
    QoXMLDataIDTable empty;
    document.SetIDTable(empty);
    EXPECT_EQ(doc.GetDocumentContext(), nullptr);

    QoXMLDataIDTable table;
    table[QoString(u"id1")] = QoSymbol(u"first");
    table[QoString(u"id2")] = QoSymbol(u"second");
    document.SetIDTable(table);
    ASSERT_NE(doc.GetDocumentContext(), nullptr);
    // A reference to the record's own table. The checks below read later calls through it, so
    // SetIDTable has to change that table in place.
    const QoXMLDataIDTable& stored = doc.GetDocumentContext()->GetIDTable();
    EXPECT_NE(&stored, &table);
    table.erase(QoString(u"id1"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored.at(QoString(u"id1")).EqualsText(u"first"));

    document.SetIDTable(empty);
    EXPECT_EQ(stored.size(), 2u);
    // A new table replaces the old entries.
    document.SetIDTable(table);
    // The caller's table lost id1 above, so id2 alone is left after the call; a merge would have
    // kept both.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.count(QoString(u"id1")), 0u);
}

TEST(QoXMLDataIDTable, KeysInUnitOrder)
{
    QoXMLDataIDTable table;
    // The keys go in unsorted. Expected are B (0x42), a (0x61), b (0x62), U+00E9, the surrogate
    // pair and U+FF21; by code points U+1F600 would come last instead.
    for (const char16_t* id : {u"b", u"\u00e9", u"B", u"a", u"\U0001F600", u"\uFF21"})
        table[QoString(id)] = QoSymbol(id);
    std::u16string order;
    for (const auto& entry : table)
        order += entry.first.View();
    // Unsigned 16-bit units: a surrogate (0xD83D) sorts before U+FF21.
    EXPECT_EQ(order, u"Bab\u00e9\U0001F600\uFF21");
}

// ---- store operations ----

TEST_F(InfosetItemTest, DocumentURIAndValidatorComeFromTheStore)
{
    const Item item = Item::FromAttributeNode(attr);
    item.SetDocumentURI(u"/home/user/onto/a.owl");
    EXPECT_EQ(Utf8(doc.GetStore()->GetSourceLocation()), "/home/user/onto/a.owl");
    EXPECT_EQ(Utf8(doc.GetStore()->GetSourceURL()), "file:///home/user/onto/a.owl");

    EXPECT_EQ(item.GetInfosetValidator(), nullptr);
    FakeValidator validator;
    doc.GetStore()->SetValidator(&validator);
    EXPECT_EQ(item.GetInfosetValidator(), &validator);
    // The validator is a local and dies before the fixture's document, so the store must let go of
    // it here.
    doc.GetStore()->SetValidator(nullptr);
}

TEST_F(InfosetItemTest, NamespaceNamesKeepTheFirstPointer)
{
    const Item item = Item::MakeElementItem(root, nullptr);
    // Equal texts at two addresses. EXPECT_EQ on char16_t pointers compares addresses, so the
    // look-up below shows that names are matched by content while the pointer registered first is
    // returned. The set holds the caller's pointer, so the text has to live as long as its entry.
    const std::u16string first = u"urn:example:a";
    const std::u16string second = u"urn:example:a";
    item.AddNamespaceName(first.c_str());
    item.AddNamespaceName(second.c_str());
    EXPECT_EQ(item.FindNamespaceName(second.c_str()), first.c_str());
    EXPECT_EQ(item.FindNamespaceName(u"urn:example:b"), nullptr);
    item.AddNamespaceName(u"");
    item.AddNamespaceName(nullptr);
    EXPECT_EQ(item.FindNamespaceName(u""), nullptr);
    EXPECT_EQ(item.FindNamespaceName(nullptr), nullptr);
    // The set belongs to the store: another node of the document sees it.
    EXPECT_EQ(Item::FromDocumentNode(&doc).FindNamespaceName(u"urn:example:a"), first.c_str());
    item.ClearNamespaceNames();
    EXPECT_EQ(item.FindNamespaceName(first.c_str()), nullptr);
}

TEST(QoInfosetNamespaceDeclarations, RegisteredInPrefixOrder)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns=urn:d,@xmlns:b=urn:b,@xmlns:a=urn:a,@x=1,inner(@y=2))");
    QoXMLData* e = Child(&doc, 0);
    const auto& list = doc.GetStore()->GetNamespaceDeclarations();
    // Sizes are compared with this one, so it does not matter what the store lists already.
    const size_t before = list.size();

    Item::MakeElementItem(e, nullptr).RegisterNamespaceDeclarations();
    ASSERT_EQ(list.size(), before + 3);
    // Prefix order is the empty prefix, a, b, while the document has xmlns, xmlns:b, xmlns:a. The
    // children therefore come as 0, 2, 1, and @x is left out.
    EXPECT_EQ(list[before], Child(e, 0));
    EXPECT_EQ(list[before + 1], Child(e, 2));
    EXPECT_EQ(list[before + 2], Child(e, 1));
    // Registering again lists them again; an element without declarations adds nothing.
    Item::MakeElementItem(e, nullptr).RegisterNamespaceDeclarations();
    EXPECT_EQ(list.size(), before + 6);
    Item::MakeElementItem(Child(e, 4), nullptr).RegisterNamespaceDeclarations();
    EXPECT_EQ(list.size(), before + 6);
}

TEST(QoInfosetNullItem, EveryOperationIsNeutral)
{
    const Item item;
    // A null item has no node and so no document store to write to. The default store is watched
    // to show that the setters do not fall back to it: its location, names and declarations must
    // stay unchanged.
    QoXMLDataStore* defaultStore = QoXMLDataStore::GetDefaultStore();
    const char16_t* sourceBefore = defaultStore->GetSourceLocation();
    const size_t declarationsBefore = defaultStore->GetNamespaceDeclarations().size();

    item.SetDocumentURI(u"/should/not/land");
    item.AddNamespaceName(u"urn:null");
    item.RegisterNamespaceDeclarations();
    QoXMLDataIDTable table;
    table[QoString(u"id")] = QoSymbol(u"x");
    item.SetIDTable(table);
    item.SetAttributeType(29);
    item.ClearNamespaceNames();

    EXPECT_EQ(item.GetNode(), nullptr);
    EXPECT_EQ(item.GetOwnerNode(), nullptr);
    EXPECT_EQ(item.GetInfosetValidator(), nullptr);
    EXPECT_EQ(item.FindNamespaceName(u"urn:null"), nullptr);
    EXPECT_EQ(defaultStore->FindNamespaceName(u"urn:null"), nullptr);
    EXPECT_EQ(item.GetAttributeType(), 0);
    EXPECT_EQ(defaultStore->GetSourceLocation(), sourceBefore);
    EXPECT_EQ(defaultStore->GetNamespaceDeclarations().size(), declarationsBefore);
}
} // namespace

} // namespace qoinfoset_informationitemtest
