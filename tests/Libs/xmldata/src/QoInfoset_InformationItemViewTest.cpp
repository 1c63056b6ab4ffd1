/*
 * Checks what an item shows of the tree under it: children and attributes without namespace
 * declarations, namespaces gathered from the ancestors, look-ups by expanded name, and display and
 * value texts. The fixture gives each of its tests a small document with two nested elements.
 * Walks go through iterators that are started with First and read while IsValid holds. Some tests
 * append nodes through items, which may take over a node or copy it, and then read the same views
 * again. Others wrap items as symbols, which compare by name, or compare two ways of checking
 * qualified names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoinfoset_informationitemviewtest
{
using namespace xmldatatest;

namespace
{
using Item = QoInfoset_InformationItem;

std::string ViewLabel(const Item& item)
{
    QoString name;
    item.GetDisplayName(name);
    return Utf8(name);
}

// The iterator is taken by value and First is called on the copy, so the caller's iterator keeps
// its position. A walk without items gives an empty string.
std::string ViewWalk(QoInfoset_InformationItemIterator it)
{
    std::string out;
    for (it.First(); it.IsValid(); it.Next())
        out += (out.empty() ? "" : " ") + Utf8(it.Current().GetNodeName());
    return out;
}

// doc( root(@xmlns:p=urn:p, @a=1, @xmlns=urn:d, @b=2, @xml:lang=en, "t",
//           p:inner(@p:x=3, @y=4, "u"), [cd], !c) )
class InfosetViewTest : public ::testing::Test
{
public:
    // Child numbers attributes and content together: under root the attributes are 0 to 4, the
    // text 5, p:inner 6, the CDATA section 7 and the comment 8; under p:inner @p:x is 0, @y is 1
    // and the text 2. The tests below rely on these numbers.
    void SetUp() override
    {
        Build(&doc, "root(@xmlns:p=urn:p,@a=1,@xmlns=urn:d,@b=2,@xml:lang=en,\"t\",p:inner(@p:x=3,@y=4,"
                    "\"u\"),[cd],!c)");
        root = Item::FromElementNode(Child(&doc, 0));
        inner = Item::FromElementNode(Child(root.GetNode(), 6));
        ASSERT_FALSE(root.IsNull());
        ASSERT_FALSE(inner.IsNull());
    }

    QoXMLDataXMLDocStruct doc;
    Item root;
    Item inner;
};

TEST_F(InfosetViewTest, ChildrenAndAttributesLeaveDeclarationsOut)
{
    EXPECT_EQ(ViewWalk(root.GetAttributes()), "a b xml:lang");
    EXPECT_EQ(ViewWalk(root.GetChildren()), "Text p:inner CData Comment");
    std::vector<std::string> kinds;
    QoInfoset_InformationItemIterator children = root.GetChildren();
    for (children.First(); children.IsValid(); children.Next())
        kinds.push_back(children.Current().GetType()->name ? Utf8(children.Current().GetType()->name) : "");
    EXPECT_EQ(kinds, (std::vector<std::string>{"CharDataInformationItem", "ElementInformationItem",
                                               "CharDataInformationItem", "CommentInformationItem"}));
    EXPECT_TRUE(root.HasAttributes());
    EXPECT_FALSE(Item::FromCharDataNode(Child(root.GetNode(), 5)).HasAttributes());
    EXPECT_TRUE(Item().GetChildren().IsNull());
    EXPECT_FALSE(Item().GetAttributes().IsValid());
}

TEST_F(InfosetViewTest, InScopeNamespacesInPrefixOrder)
{
    // p:inner declares nothing itself, so these come from root and from the predefined xml
    // binding. They are sorted by prefix, the default namespace first as the empty prefix,
    // although root declares p before it.
    std::vector<std::string> seen;
    QoInfoset_InformationItemIterator it = inner.GetInScopeNamespaces();
    for (it.First(); it.IsValid(); it.Next())
        seen.push_back(Utf8(it.Current().GetDeclaredPrefix()) + "=" + Utf8(it.Current().GetRawText()));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"=urn:d", "p=urn:p", "xml=http://www.w3.org/XML/1998/namespace"}));

    Item::NamespaceMap map;
    // With true the map also holds an entry for xmlns, four in all. The second call reuses the
    // filled map and ends with three, so old entries do not survive a call.
    inner.GetInScopeNamespaceMap(map, true);
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.count(u"xmlns"), 1u);
    inner.GetInScopeNamespaceMap(map);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[u"p"].GetNode(), Child(root.GetNode(), 0));

    // A copy taken half-way goes on from where it was taken.
    it.First();
    it.Next();
    QoInfoset_InformationItemIterator copy = it;
    it.Next();
    EXPECT_EQ(Utf8(copy.Current().GetDeclaredPrefix()), "p");
    EXPECT_EQ(Utf8(it.Current().GetDeclaredPrefix()), "xml");
}

TEST_F(InfosetViewTest, PropertiesAndLookUps)
{
    Item x = inner.FindAttribute(u"x", u"urn:p");
    EXPECT_EQ(Utf8(x.GetNodeName()), "p:x");
    // A prefixed attribute needs its namespace, so x and lang are not found by local name alone.
    // An unprefixed one is in no namespace even where a default namespace is in scope: y is found
    // with null although urn:d applies here.
    EXPECT_TRUE(inner.FindAttribute(u"x", nullptr).IsNull());
    EXPECT_EQ(Utf8(inner.FindAttribute(u"y", nullptr).GetRawText()), "4");
    EXPECT_TRUE(root.FindAttribute(u"lang", nullptr).IsNull());
    EXPECT_FALSE(root.FindAttribute(u"lang", u"http://www.w3.org/XML/1998/namespace").IsNull());

    EXPECT_EQ(Utf8(inner.GetNamespaceName()), "urn:p");
    EXPECT_EQ(Utf8(inner.GetLocalName()), "inner");
    QoString prefix;
    inner.GetPrefix(prefix);
    EXPECT_EQ(Utf8(prefix), "p");
    EXPECT_EQ(Utf8(inner.GetLanguage()), "en");
    EXPECT_EQ(inner.GetParentElement(), root);
    EXPECT_TRUE(root.GetParentElement().IsNull());
    EXPECT_EQ(inner.GetDocumentItem().GetNode(), &doc);
    EXPECT_EQ(Item::FromDocumentNode(&doc).GetDocumentElement(), root);

    EXPECT_EQ(Utf8(root.FindNamespaceAttribute(u"").GetRawText()), "urn:d");
    // The prefixed look-up refuses the empty prefix, while the general one above answers it with
    // the default declaration.
    EXPECT_TRUE(root.FindPrefixedNamespaceAttribute(u"").IsNull());
    EXPECT_EQ(Utf8(inner.FindPrefixedNamespaceAttribute(u"p").GetRawText()), "urn:p");
    EXPECT_EQ(root.FindNamespaceAttribute(u"xml"), Item::GetPredefinedXmlNamespaceAttribute());

    EXPECT_EQ(Utf8(Item::FromAttributeNode(Child(root.GetNode(), 0)).GetDeclaredPrefix()), "p");
    EXPECT_EQ(Utf8(Item::FromAttributeNode(Child(root.GetNode(), 2)).GetDeclaredPrefix()), "");

    QoXMLQName qname;
    x.GetQName(qname);
    EXPECT_EQ(Utf8(qname.prefix), "p");
    EXPECT_EQ(Utf8(qname.localPart), "x");
    // The name still holds p:x here; a null item resets it instead of leaving the old parts.
    Item().GetQName(qname);
    EXPECT_EQ(qname.qualifiedName, nullptr);

    EXPECT_TRUE(root.FindAttribute(u"lang", u"http://www.w3.org/XML/1998/namespace").IsXmlLang());
    EXPECT_TRUE(root.FindAttribute(u"lang", u"http://www.w3.org/XML/1998/namespace").IsReservedXmlName());
    EXPECT_TRUE(Item::FromAttributeNode(Child(root.GetNode(), 0)).IsReservedXmlName());
    EXPECT_FALSE(x.IsReservedXmlName());
    EXPECT_TRUE(x.IsSpecified());
}

TEST_F(InfosetViewTest, DisplayNamesAndValueTexts)
{
    QoXMLData* r = root.GetNode();
    struct Row
    {
        Item item;
        const char* display;
        const char* value;
    };
    // Elements show their local name in both columns, without the prefix, and a declaration
    // displays the prefix it declares. The other kinds here display their type name, so the
    // ordinary attribute a=1 displays as AttributeInformationItem and has the value 1. The null
    // item gives empty texts.
    const Row rows[] = {
        {root, "root", "root"},
        {inner, "inner", "inner"},
        {Item::FromAttributeNode(Child(r, 0)), "p", "urn:p"},
        {Item::FromAttributeNode(Child(r, 1)), "AttributeInformationItem", "1"},
        {Item::FromCharDataNode(Child(r, 5)), "CharDataInformationItem", "t"},
        {Item::FromCommentNode(Child(r, 8)), "CommentInformationItem", "c"},
        {Item::FromDocumentNode(&doc), "DocumentInformationItem", "DocumentInformationItem"},
        {Item(), "", ""},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(ViewLabel(row.item), row.display);
        QoString value;
        row.item.GetValueText(value);
        EXPECT_EQ(Utf8(value), row.value) << row.display;
    }
    // A CDATA section is character data for the content maker, not for the character-data maker.
    Item cdata = Item::ToContentItem(Item(Item::FromCharDataNode(Child(r, 5))));
    EXPECT_FALSE(cdata.IsNull());
    QoXMLData* cdataNode = Child(r, 7);
    EXPECT_TRUE(Item::FromCharDataNode(cdataNode).IsNull());
    QoInfoset_InformationItem content;
    // The character-data maker refuses CDATA, so the item is filled by naming the kind outright;
    // ToContentItem then gives it the character-data type.
    QoInfoset_InformationItem::AssignNodeOfKind(content, cdataNode, QoXMLDataKind::CData, nullptr);
    EXPECT_EQ(Item::ToContentItem(content).GetType(), Item::GetCharDataItemType());
    QoString value;
    Item::ToContentItem(content).GetValueText(value);
    EXPECT_EQ(Utf8(value), "cd");
}

TEST_F(InfosetViewTest, AppendedAttributesAreFoundAndNotSpecified)
{
    QoXMLData* r = root.GetNode();
    // Made in the document's store but without a parent, which is why the append below takes over
    // this very node instead of copying it.
    QoXMLData* fresh = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Attribute, doc.GetStore());
    fresh->SetName(u"c");
    fresh->SetText(u"5");
    Item added = Item::FromAttributeNode(fresh);
    EXPECT_EQ(inner.AppendChildItem(added), fresh);
    EXPECT_EQ(added.GetNode(), fresh);
    EXPECT_EQ(fresh->GetParent(), inner.GetNode());
    EXPECT_EQ(ViewWalk(inner.GetAttributes()), "p:x y c");
    EXPECT_FALSE(inner.FindAttribute(u"c", nullptr).IsSpecified());
    // Appending it again changes nothing.
    EXPECT_EQ(inner.AppendChildItem(added), fresh);
    EXPECT_EQ(ViewWalk(inner.GetAttributes()), "p:x y c");

    // A declaration added this way is in scope below.
    QoXMLData* declaration = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Attribute, doc.GetStore());
    declaration->SetName(u"xmlns:q");
    declaration->SetText(u"urn:q");
    Item declared = Item::FromAttributeNode(declaration);
    inner.AppendChildItem(declared);
    EXPECT_EQ(Utf8(inner.FindPrefixedNamespaceAttribute(u"q").GetRawText()), "urn:q");
    EXPECT_EQ(ViewWalk(inner.GetAttributes()), "p:x y c");

    // A node of another element is copied; the original stays where it was.
    QoXMLData* b = Child(r, 3);
    Item foreign = Item::FromAttributeNode(b);
    // The append takes its argument by reference and turns it to the copy, so foreign no longer
    // stands for b afterwards. A caller that still needs the original has to keep b itself.
    QoXMLData* copy = inner.AppendChildItem(foreign);
    EXPECT_NE(copy, b);
    EXPECT_EQ(foreign.GetNode(), copy);
    EXPECT_EQ(b->GetParent(), r);
    EXPECT_EQ(Utf8(root.FindAttribute(u"b", nullptr).GetRawText()), "2");
    EXPECT_EQ(Utf8(inner.FindAttribute(u"b", nullptr).GetRawText()), "2");
    EXPECT_TRUE(root.FindAttribute(u"b", nullptr).IsSpecified());
    EXPECT_FALSE(inner.FindAttribute(u"b", nullptr).IsSpecified());

    // Null receivers and nodes give null; other receivers answer themselves.
    Item none;
    EXPECT_EQ(Item().AppendChildItem(added), nullptr);
    EXPECT_EQ(root.AppendChildItem(none), nullptr);
    Item comment = Item::FromCommentNode(Child(r, 8));
    EXPECT_EQ(comment.AppendChildItem(added), comment.GetNode());
}

TEST_F(InfosetViewTest, TextReceiverStandsForItsExpansion)
{
    QoXMLData* r = root.GetNode();
    Item text = Item::FromCharDataNode(Child(r, 5));
    QoXMLData* element = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Element, doc.GetStore());
    element->SetName(u"expanded");
    Item added = Item::FromElementNode(element);
    // The node becomes a child of the text's parent, not of the text, and the text is marked as
    // expanded. The children view then shows the added node in the text's place, while the text
    // stays in the tree as child 5.
    EXPECT_EQ(text.AppendChildItem(added), element);
    EXPECT_EQ(element->GetParent(), r);
    EXPECT_TRUE(Child(r, 5)->GetDocumentContext()->IsExpanded());
    EXPECT_EQ(ViewWalk(root.GetChildren()), "expanded p:inner CData Comment");
    EXPECT_EQ(Item::FromElementNode(element).GetParentElement(), root);

    // A node that another list holds is copied rather than owned twice.
    QoXMLData* held = Child(inner.GetNode(), 2);
    Item heldItem = Item::FromCharDataNode(held);
    QoXMLData* copy = text.AppendChildItem(heldItem);
    // Child 2 of p:inner has a parent other than root, so it is copied. The copy follows the
    // earlier addition, at the place of the text and before p:inner.
    EXPECT_NE(copy, held);
    EXPECT_EQ(held->GetParent(), inner.GetNode());
    EXPECT_EQ(ViewWalk(root.GetChildren()), "expanded Text p:inner CData Comment");
    // What is already in the view stays as it is.
    Item innerItem = inner;
    // p:inner is already a child of root, the text's parent, so it is returned itself and no copy
    // is made.
    EXPECT_EQ(text.AppendChildItem(innerItem), inner.GetNode());
}

TEST_F(InfosetViewTest, DocumentReceiverKeepsTheCopyInItsStore)
{
    Item document = Item::FromDocumentNode(&doc);
    Item heldItem = inner;
    QoXMLData* copy = document.AppendChildItem(heldItem);
    // The copy comes back through the result and through heldItem, but it does not join the
    // document's children: the walk still gives root alone.
    EXPECT_NE(copy, inner.GetNode());
    EXPECT_EQ(heldItem.GetNode(), copy);
    EXPECT_EQ(ViewWalk(document.GetChildren()), "root");
}

TEST_F(InfosetViewTest, VectorWalkAndNamespaceDeclarations)
{
    // Puts root's two declarations on the store's list. The three items below are the predefined
    // xml attribute and then these two, starting with xmlns.
    Item::FromElementNode(root.GetNode()).RegisterNamespaceDeclarations();
    qovector<Item> all;
    inner.GetAllNamespaceDeclarations(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], Item::GetPredefinedXmlNamespaceAttribute());
    EXPECT_EQ(Utf8(all[1].GetNodeName()), "xmlns");
    Item().GetAllNamespaceDeclarations(all);
    EXPECT_TRUE(all.empty());

    qovector<Item> items{root, inner};
    QoInfoset_InformationItemIterator it = Item::MakeVectorIterator(items);
    EXPECT_EQ(ViewWalk(it), "root p:inner");
    EXPECT_EQ(ViewWalk(Item::MakeVectorIterator(qovector<Item>())), "");
}

TEST_F(InfosetViewTest, ContextMapIsMadeOnDemand)
{
    EXPECT_EQ(Item().GetContextMap(), nullptr);
    QoInfoset_ContextMap* map = inner.GetContextMap();
    ASSERT_NE(map, nullptr);
    // The map holds symbols, so the item goes in through a wrapper and comes out through
    // FromSymbol. The later GetContextMap call finds the entry again, so the map is kept and not
    // made anew.
    QoSymbol wrapped;
    QoInfoset_WrapperSymbolImpl::Create(wrapped, root);
    (*map)[u"owner"] = wrapped;
    EXPECT_EQ(Item::FromSymbol(inner.GetContextMap()->at(u"owner")), root);
}

TEST(QoInfosetNameKeyLess, SecondTextFirstThenLocalName)
{
    NameKeyLess less;
    // The second texts decide first: a sorts before b although the first texts are the other way
    // round. When they are equal the first texts decide. A null second text does not sort before
    // an empty one, and a null first text comes before a.
    EXPECT_TRUE(less({u"b", u"a"}, {u"a", u"b"}));
    EXPECT_TRUE(less({u"a", u"x"}, {u"b", u"x"}));
    EXPECT_FALSE(less({u"a", nullptr}, {u"a", u""}));
    EXPECT_TRUE(less({nullptr, nullptr}, {u"a", nullptr}));
}

// ---- the wrapper symbol ----

TEST_F(InfosetViewTest, WrappersCompareElementsAndAttributesByExpandedName)
{
    QoXMLData* r = root.GetNode();
    // A second p:x under another prefix bound to the same namespace, and an attribute of another name.
    Build(r, "other(@xmlns:o=urn:p,@o:x=9,@o:z=1)");
    // Build appends to root's existing children, so the new element is child 9, after 0 to 8.
    QoXMLData* other = Child(r, 9);
    Item px = inner.FindAttribute(u"x", u"urn:p");
    Item ox = Item::FromElementNode(other).FindAttribute(u"x", u"urn:p");
    Item oz = Item::FromElementNode(other).FindAttribute(u"z", u"urn:p");
    ASSERT_FALSE(ox.IsNull());

    QoSymbol a, b, c, e;
    QoInfoset_WrapperSymbolImpl::Create(a, px);
    QoInfoset_WrapperSymbolImpl::Create(b, ox);
    QoInfoset_WrapperSymbolImpl::Create(c, oz);
    QoInfoset_WrapperSymbolImpl::Create(e, inner);
    // p:x=3 and o:x=9 both expand to urn:p and x; prefix and value play no part. Equal symbols
    // need equal hashes, or a hashed look-up would miss them, and the same goes for the plain pair
    // of namespace and local name below.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHash(), b.GetHash());
    // Same namespace, other local name: not equal.
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == e);
    EXPECT_TRUE(a == QoSymbol::MakePair(QoSymbol(u"urn:p"), QoSymbol(u"x")));
    EXPECT_FALSE(a == QoSymbol::MakePair(QoSymbol(u"urn:p"), QoSymbol(u"z")));
    EXPECT_EQ(a.GetHash(), QoSymbol::MakePair(QoSymbol(u"urn:p"), QoSymbol(u"x")).GetHash());

    // Found in a set by name.
    QoSymbol set = QoSymbol::MakeSet(QoSymbol());
    set.SetInsert(a, true);
    EXPECT_FALSE(set.SetFind(b).IsNull());

    EXPECT_EQ(e.GetClass(), Item::GetElementItemType());
    EXPECT_EQ(a.GetXMLData(), px.GetNode());
    QoSymbol name;
    EXPECT_EQ(Utf8(e.GetName(name).c_str()), "inner");
    EXPECT_EQ(e.GetCount(), 1u);
    EXPECT_EQ(e.NewIteratorImpl(), nullptr);
}

TEST_F(InfosetViewTest, WrappersOfOtherItemsCompareByDisplayName)
{
    Item text = Item::FromCharDataNode(Child(root.GetNode(), 5));
    QoSymbol t, n;
    QoInfoset_WrapperSymbolImpl::Create(t, text);
    // The wrapped text is compared by its display name, which is its type name, and not by its
    // content t.
    EXPECT_TRUE(t == QoSymbol(u"CharDataInformationItem"));
    EXPECT_FALSE(t == QoSymbol(u"t"));
    EXPECT_EQ(t.GetHash(), QoSymbol(u"CharDataInformationItem").GetHash());

    // A wrapped null item reports the wrapper's own class record, not the base item type that the
    // null item itself has.
    QoInfoset_WrapperSymbolImpl::Create(n, Item());
    EXPECT_EQ(n.GetClass(), QoInfoset_WrapperSymbolImpl::GetClassRecord());
    EXPECT_EQ(Utf8(n.GetClass()->name), "Information item wrapper symbol");
    EXPECT_EQ(n.GetClass()->parent, nullptr);

    // Starts as root to show that a symbol without an item overwrites it with the null item.
    Item out = root;
    QoInfoset_WrapperSymbolImpl::GetItem(QoSymbol(), out);
    EXPECT_TRUE(out.IsNull());
    EXPECT_TRUE(Item::FromSymbol(QoSymbol(u"text")).IsNull());
    EXPECT_EQ(Item::FromSymbol(t), text);
}
} // namespace

namespace
{
TEST_F(InfosetViewTest, CopiesOfAChildWalkMoveApart)
{
    QoInfoset_InformationItemIterator first = root.GetChildren();
    first.First();
    QoInfoset_InformationItemIterator second = first;
    // Copying shares the implementation object, and the first move gives the moving iterator one
    // of its own. Without that split second.Next() would move first as well.
    EXPECT_EQ(first.GetImpl(), second.GetImpl());
    second.Next();
    EXPECT_NE(first.GetImpl(), second.GetImpl());
    EXPECT_EQ(Utf8(first.Current().GetNodeName()), "Text");
    EXPECT_EQ(Utf8(second.Current().GetNodeName()), "p:inner");
    QoInfoset_InformationItemIterator third = second;
    first.Next();
    first.Next();
    EXPECT_EQ(Utf8(first.Current().GetNodeName()), "CData");
    EXPECT_EQ(Utf8(third.Current().GetNodeName()), "p:inner");
}
} // namespace

namespace
{
// Keeps the reports of name checks as "line production text" while installed.
class ViewQNameReports : public QoInfoset_InformationItem::TNamespaceConstraintExceptionHandler
{
public:
    ViewQNameReports() { SetNamespaceConstraintHandler(this); }
    // Sets null rather than restoring a former handler, so the lifetimes of two such objects must
    // not overlap.
    ~ViewQNameReports() override { SetNamespaceConstraintHandler(nullptr); }
    void Report(int32_t, const char16_t*, int32_t sourceLine, const char16_t* production,
                const char16_t* text) override
    {
        reports.push_back(std::to_string(sourceLine) + " " + Utf8(production) + " " + Utf8(text));
    }
    std::vector<std::string> reports;
};

// The name check alone reports what the full split reports, whether the name takes the plain
// ASCII way or not.
TEST(QoInfosetCheckQName, ReportsAsTheCheckedSplit)
{
    // Valid names stand beside ones with two colons, an empty prefix or local part, or a part that
    // starts with a digit or a hyphen. The escaped bytes are UTF-8: U+00E9 may start a name, while
    // U+00B7 may appear in one but not start it.
    const char* names[] = {"rdf:RDF",  "a",          "_x.y-z:B9", "p:a:b", "1q:c",    "p:1",
                           "p:-",      ":l",         "p:",        ":",     "a.b:c-d", "x\xC3\xA9:l\xC3\xA9",
                           "\xC3\xA9", "p:\xC2\xB7", "xmlns:p",   "A:_"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        QoXMLDataXMLDocStruct doc;
        QoXMLData* element = doc.AppendNewElement(QoString::FromUTF8(name).c_str(), u"");
        const Item item = Item::FromElementNode(element);
        ViewQNameReports handler;
        QoXMLQName split;
        item.GetQNameChecked(split);
        // A copy, because the same handler collects both rounds and is cleared in between. An
        // empty list is compared too: where the split reports nothing, the check must stay silent.
        const std::vector<std::string> expected = handler.reports;
        handler.reports.clear();
        item.CheckQName();
        EXPECT_EQ(handler.reports, expected);
    }
    Item().CheckQName();
}
} // namespace

} // namespace qoinfoset_informationitemviewtest
