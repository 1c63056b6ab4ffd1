/*
 * Checks the free functions that answer questions about nodes: document order, elements by ID,
 * attributes by expanded name and namespace declarations in scope, plus turning a path into a file
 * URL. The tests build small trees in memory and wrap nodes as the functions take them, in symbols
 * for ID tables and in information items for askers and answers. FindElementByID needs the longest
 * setup, as it combines two tables of different types and settles a clash by document order.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorLookups.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/support/NodeHolder.h"

namespace
{
// A symbol whose node is the given one, as the ID tables hold them.
QoSymbol SymbolOfNode(QoXMLData* node)
{
    QoSymbol symbol;
    QoXMLVal_entity::Create(symbol, node, QoSymbol());
    return symbol;
}

// A null node becomes an item without a node, so the tables below can state a missing side or a
// missing asker as nullptr.
QoInfoset_InformationItem Item(QoXMLData* node)
{
    return node ? QoInfoset_InformationItem::MakeElementItem(node, nullptr) : QoInfoset_InformationItem();
}
} // namespace

TEST(Lookups, FirstInDocumentOrder)
{
    // root( a( a1 a2( a21 ) ) b( b1 ) )
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* a = root->AppendNewElement(u"a", nullptr);
    QoXMLData* a1 = a->AppendNewElement(u"a1", nullptr);
    QoXMLData* a2 = a->AppendNewElement(u"a2", nullptr);
    QoXMLData* a21 = a2->AppendNewElement(u"a21", nullptr);
    QoXMLData* b = root->AppendNewElement(u"b", nullptr);
    QoXMLData* b1 = b->AppendNewElement(u"b1", nullptr);
    struct Row
    {
        QoXMLData* first;
        QoXMLData* second;
        QoXMLData* expected;
    };
    // Several pairs appear in both orders, since the answer must not depend on the order of the
    // arguments. An ancestor precedes its descendants, so a beats a21. The paths to a21 and b1
    // part below root, where a comes before b, so a21 wins. A missing side loses.
    const Row rows[] = {
        {a1, a2, a1},     {a2, a1, a1},     {a, a21, a},  {a21, a, a},     {a21, b1, a21},  {b1, a21, a21},
        {root, b1, root}, {b1, root, root}, {a2, a2, a2}, {nullptr, b, b}, {b, nullptr, b}, {a1, b, a1},
    };
    for (const Row& row : rows)
    {
        const QoInfoset_InformationItem answer = FirstInDocumentOrder(Item(row.first), Item(row.second));
        EXPECT_EQ(answer.GetNode(), row.expected) << "row " << (&row - rows);
    }
}

TEST(Lookups, LookUpElementIDAnswersElementsOnly)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* attribute = root->AppendNewAttribute(u"id", u"r");
    QoXMLDataIDTable table;
    table[QoString(u"r")] = SymbolOfNode(root);
    // An entry that leads to an attribute answers nothing; the attribute's owner element does not
    // stand in for it.
    table[QoString(u"attr")] = SymbolOfNode(attribute);
    table[QoString(u"none")] = QoSymbol();
    table[QoString(u"")] = SymbolOfNode(root);
    EXPECT_EQ(LookUpElementID(table, u"r").GetNode(), root);
    EXPECT_EQ(LookUpElementID(table, u"attr").GetNode(), nullptr);
    EXPECT_EQ(LookUpElementID(table, u"none").GetNode(), nullptr);
    EXPECT_EQ(LookUpElementID(table, u"missing").GetNode(), nullptr);
    EXPECT_EQ(LookUpElementID(table, u"R").GetNode(), nullptr);
    EXPECT_EQ(LookUpElementID(table, nullptr).GetNode(), root); // a null ID is the empty text
}

TEST(Lookups, FindAttributeByExpandedNameMatchesWholeNames)
{
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    // Binds ex, so that ex:lang has this namespace and the local name lang.
    root->AppendNewAttribute(u"xmlns:ex", u"http://example.org/");
    QoXMLData* plain = root->AppendNewAttribute(u"lang", u"en");
    QoXMLData* qualified = root->AppendNewAttribute(u"ex:lang", u"de");
    QoXMLData* text = root->AppendNewElement(u"child", u"text");
    struct Row
    {
        const QoXMLData* element;
        const char16_t* local;
        const char16_t* space;
        QoXMLData* expected;
    };
    // lan and langs show that a local name is not matched by prefix in either direction, and the
    // namespace without its last slash counts as another one. The variable text is the child
    // element, which has no attributes.
    const Row rows[] = {
        {root, u"lang", u"", plain},
        {root, u"lang", u"http://example.org/", qualified},
        {root, u"lan", u"", nullptr},
        {root, u"langs", u"", nullptr},
        {root, u"lang", u"http://example.org", nullptr},
        {text, u"lang", u"", nullptr},
        {nullptr, u"lang", u"", nullptr},
        {document.get(), u"lang", u"", nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindAttributeByExpandedName(row.element, row.local, row.space), row.expected)
            << std::string(row.local, row.local + std::char_traits<char16_t>::length(row.local));
}

TEST(Lookups, MakeFileURLSymbol)
{
    EXPECT_TRUE(MakeFileURLSymbol(QoSymbol(u"/data/onto.rdf")).EqualsText(u"file:///data/onto.rdf"));
    EXPECT_TRUE(MakeFileURLSymbol(QoSymbol()).IsNull());
}

// An ID can be known to the table that schema validation left on the document element and to the
// table of the asking node; the element earlier in document order wins.
TEST(Lookups, FindElementByIDAsksBothTables)
{
    // root( a( b[@id] ) c )
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* a = root->AppendNewElement(u"a", nullptr);
    QoXMLData* b = a->AppendNewElement(u"b", nullptr);
    QoXMLData* idOfB = b->AppendNewAttribute(u"id", u"x");
    QoXMLData* c = root->AppendNewElement(u"c", nullptr);

    QoSymbol record;
    // A reference into the record, so the entries made through it are in place when the record is
    // attached to root.
    QoXMLValIDTable& validated = GetElementPSVIIdTable(record);
    // These entries hold the attribute, yet the expected answer is b, its owner element; in the
    // plain table an attribute answers nothing.
    for (const char16_t* id : {u"onlyValidated", u"before", u"inside"})
        validated.DefineID(id, QoInfoset_InformationItem::FromAttributeNode(idOfB), false);
    // A reference to the name, not a definition, so looking it up finds nothing.
    validated.AddIDReference(u"referenced", Item(c), false);
    AttachPSVI(Item(root), record);

    QoXMLDataIDTable own;
    own[QoString(u"onlyOwn")] = SymbolOfNode(c);
    own[QoString(u"before")] = SymbolOfNode(c);
    own[QoString(u"inside")] = SymbolOfNode(a);
    // Set on c alone: b asks for onlyOwn and gets nothing, while both b and c reach the table on
    // root.
    Item(c).SetIDTable(own);

    struct Row
    {
        QoXMLData* asking;
        const char16_t* id;
        QoXMLData* expected;
    };
    // The ID before means c in the own table and b in the validated one; b lies inside a, ahead of
    // c, so b wins. The ID inside means a in the own table and b in the other; a contains b and so
    // starts first.
    const Row rows[] = {
        {c, u"onlyOwn", c},       {c, u"onlyValidated", b}, {c, u"before", b},
        {c, u"inside", a},        {c, u"missing", nullptr}, {c, u"referenced", nullptr},
        {b, u"onlyOwn", nullptr}, {b, u"before", b},        {nullptr, u"before", nullptr},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(FindElementByID(Item(row.asking), row.id).GetNode(), row.expected)
            << std::string(row.id, row.id + std::char_traits<char16_t>::length(row.id));
    }
}

TEST(Lookups, NamespaceDeclarationsInScope)
{
    // root(xmlns="u" xmlns:p="v" ( child(xmlns:p="w" @a) text ) )
    NodeHolder document = NewDocument();
    QoXMLData* root = document->AppendNewElement(u"root", nullptr);
    QoXMLData* defaultDeclaration = root->AppendNewAttribute(u"xmlns", u"u");
    QoXMLData* outerP = root->AppendNewAttribute(u"xmlns:p", u"v");
    QoXMLData* child = root->AppendNewElement(u"child", nullptr);
    QoXMLData* innerP = child->AppendNewAttribute(u"xmlns:p", u"w");
    QoXMLData* attribute = child->AppendNewAttribute(u"a", u"1");
    QoXMLData* text = root->AppendNewElement(u"other", u"text")->BeginChildren()->node;

    auto describe = [](const QoXMLValNamespaceDeclarationMap& map)
    {
        std::u16string out;
        // The map runs in order of prefix, so the text is stable: the empty prefix, then p, then
        // xml.
        for (const auto& [prefix, item] : map)
            out += std::u16string(prefix) + u"=" + item.GetNode()->GetText() + u";";
        return out;
    };
    const char16_t* xml = QoXMLDataStore::GetPredefinedXmlAttribute()->GetText();
    const std::u16string xmlEntry = u"xml=" + std::u16string(xml) + u";";
    EXPECT_EQ(describe(GetNamespaceDeclarationsOfNode(root)), u"=u;p=v;" + xmlEntry);
    EXPECT_EQ(describe(GetNamespaceDeclarationsOfNode(child)), u"=u;p=w;" + xmlEntry);
    // An attribute sees its element's declarations but not the default one, since an unprefixed
    // attribute name takes no namespace from xmlns.
    EXPECT_EQ(describe(GetNamespaceDeclarationsOfNode(attribute)), u"p=w;" + xmlEntry);
    // The items are the declaring attributes themselves, which tells the nearest declaration from
    // the one it hides.
    EXPECT_EQ(GetNamespaceDeclarationsOfNode(child).at(u"p").GetNode(), innerP);
    EXPECT_EQ(GetNamespaceDeclarationsOfNode(root).at(u"p").GetNode(), outerP);
    EXPECT_EQ(GetNamespaceDeclarationsOfNode(root).at(u"").GetNode(), defaultDeclaration);
    // A text node, the document and null get an empty map, without even the xml entry.
    EXPECT_TRUE(GetNamespaceDeclarationsOfNode(text).empty());
    EXPECT_TRUE(GetNamespaceDeclarationsOfNode(document.get()).empty());
    EXPECT_TRUE(GetNamespaceDeclarationsOfNode(nullptr).empty());
}
