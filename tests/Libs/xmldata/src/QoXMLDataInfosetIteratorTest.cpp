#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatainfosetiteratortest
{
using namespace xmldatatest;

namespace
{
// A node of the document's store, not linked anywhere: "@name=value", "\"text\"" or an element name.
QoXMLData* IteratorNewNode(QoXMLData* doc, const std::string& form)
{
    QoXMLDataStore* store = doc->GetStore();
    QoXMLData* node = nullptr;
    if (form[0] == '@')
    {
        const size_t eq = form.find('=');
        node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Attribute, store);
        node->SetName(QoString::FromUTF8(form.substr(1, eq - 1)));
        node->SetText(QoString::FromUTF8(form.substr(eq + 1)));
    }
    else if (form[0] == '"')
    {
        node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Text, store);
        node->SetText(QoString::FromUTF8(form.substr(1, form.size() - 2)));
    }
    else
    {
        node = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Element, store);
        node->SetName(QoString::FromUTF8(form));
    }
    return node;
}

// Links nodes in the given order, whatever their kinds (the list operations put attributes first).
void IteratorLinkInOrder(QoXMLData* parent, std::initializer_list<QoXMLData*> nodes)
{
    QoXMLDataChildList* list = parent->GetChildList();
    for (QoXMLData* node : nodes)
    {
        list->LinkBefore(list->End(), QoXMLDataChildList::NewEntry(node));
        node->SetParent(parent);
    }
}

QoXMLData* IteratorAddMember(QoXMLData* owner, QoXMLData* member)
{
    owner->GetOrCreateDocumentContext()->AddMember(member);
    member->SetParent(owner);
    return member;
}

std::string IteratorLabel(const QoXMLData* node)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::Attribute:
        return "@" + Utf8(node->GetName());
    case QoXMLDataKind::Text:
        return "\"" + Utf8(node->GetText()) + "\"";
    default:
        return Utf8(node->GetName());
    }
}

std::string IteratorWalk(QoXMLData* node)
{
    QoXMLDataInfosetIterator it;
    node->NewChildIterator(it);
    std::string out;
    for (it.First(); it.IsValid(); it.Next())
        out += (out.empty() ? "" : " ") + IteratorLabel(it.Current());
    return out;
}

class InfosetIteratorTest : public ::testing::Test
{
public:
    QoXMLData* Node(const std::string& form) { return IteratorNewNode(&doc, form); }
    QoXMLData* Element(const char* name)
    {
        QoXMLData* e = Node(name);
        doc.AppendChild(e);
        return e;
    }

    QoXMLDataXMLDocStruct doc;
};

TEST_F(InfosetIteratorTest, NullHandleAndEmptyNode)
{
    QoXMLDataInfosetIterator none;
    none.First();
    none.Next();
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Current(), nullptr);
    EXPECT_EQ(IteratorWalk(Element("e")), "");
}

TEST_F(InfosetIteratorTest, OnlyLeadingAttributesComeFirst)
{
    QoXMLData* e = Element("e");
    IteratorLinkInOrder(e, {Node("@a=1"), Node("\"t\""), Node("@b=2")});
    EXPECT_EQ(IteratorWalk(e), "@a \"t\" @b");
}

TEST_F(InfosetIteratorTest, PhasesOverOwnChildrenAndMembers)
{
    // {own children} + {members} -> walk
    struct Row
    {
        std::initializer_list<const char*> own;
        std::initializer_list<const char*> members;
        bool expanded;
        const char* walk;
    };
    const Row rows[] = {
        // Members that are not attributes take the place of the own other children.
        {{"@a=1", "e"}, {"@d=2", "\"x\""}, false, "@a @d \"x\""},
        {{"@a=1", "e"}, {"@d=2"}, false, "@a @d e"},
        {{"@a=1", "e", "\"t\""}, {}, false, "@a e \"t\""},
        {{}, {"@d=2", "\"x\""}, false, "@d \"x\""},
        {{}, {"f"}, false, "f"},
        // An attribute member goes before the first member, whenever it was added.
        {{"e"}, {"\"x\"", "@d=2"}, false, "@d \"x\""},
        // An expanded node yields its members alone.
        {{"@a=1", "e"}, {"\"x\"", "f"}, true, "\"x\" f"},
        {{"@a=1", "e"}, {}, true, ""},
    };
    for (const Row& row : rows)
    {
        QoXMLData* e = Element("e");
        for (const char* form : row.own)
            IteratorLinkInOrder(e, {Node(form)});
        for (const char* form : row.members)
            IteratorAddMember(e, Node(form));
        if (row.expanded)
            e->GetOrCreateDocumentContext()->SetExpanded(true);
        EXPECT_EQ(IteratorWalk(e), row.walk) << row.walk;
    }
}

TEST_F(InfosetIteratorTest, ExpandedNodesAreReplacedByTheirContent)
{
    QoXMLData* e = Element("e");
    QoXMLData* empty = Node("\"gone\"");
    QoXMLData* full = Node("\"ref\"");
    IteratorLinkInOrder(e, {Node("@a=1"), Node("before"), empty, full, Node("after")});
    empty->GetOrCreateDocumentContext()->SetExpanded(true);
    full->GetOrCreateDocumentContext()->SetExpanded(true);
    IteratorAddMember(full, Node("p"));
    QoXMLData* q = IteratorAddMember(full, Node("q"));
    // Expansions nest: q stands for r and s.
    q->GetOrCreateDocumentContext()->SetExpanded(true);
    IteratorAddMember(q, Node("r"));
    IteratorAddMember(q, Node("s"));
    EXPECT_EQ(IteratorWalk(e), "@a before p r s after");
}

TEST_F(InfosetIteratorTest, CopiesOfAHandleMoveApart)
{
    QoXMLData* e = Element("e");
    QoXMLData* full = Node("\"ref\"");
    IteratorLinkInOrder(e, {Node("a"), full, Node("d")});
    full->GetOrCreateDocumentContext()->SetExpanded(true);
    IteratorAddMember(full, Node("b"));
    IteratorAddMember(full, Node("c"));

    QoXMLDataInfosetIterator first;
    e->NewChildIterator(first);
    first.First();
    first.Next(); // on b, inside the expansion
    QoXMLDataInfosetIterator second = first;
    EXPECT_EQ(first.GetImpl(), second.GetImpl());
    second.Next();
    EXPECT_NE(first.GetImpl(), second.GetImpl());
    EXPECT_EQ(IteratorLabel(first.Current()), "b");
    EXPECT_EQ(IteratorLabel(second.Current()), "c");
    second.Next();
    EXPECT_EQ(IteratorLabel(second.Current()), "d");
    // The nested walk was shared too: moving the first copy on leaves the second where it is.
    first.Next();
    EXPECT_EQ(IteratorLabel(first.Current()), "c");
    EXPECT_EQ(IteratorLabel(second.Current()), "d");
    first.Next();
    first.Next();
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(second.IsValid());
}
} // namespace

} // namespace qoxmldatainfosetiteratortest
