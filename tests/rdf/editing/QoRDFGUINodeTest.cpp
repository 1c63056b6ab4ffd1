// Editing nodes: classification by level, attaching, names, the kind URIs, the weak parent link and
// the refresh that keeps the child objects the views still show.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFStatementActions.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

namespace
{

// A resource node whose group C lists one statement node per statement of its resource, and whose
// group A holds one cardinality-constraint node when the resource has an owl:minCardinality: enough
// of a tree to show the base's refresh and group rules.
class FixtureNode : public QoRDFGUIResourceNodeImpl
{
public:
    using QoRDFGUIResourceNodeImpl::QoRDFGUIResourceNodeImpl;

protected:
    void BuildChildGroupC(QoRDFGUINodeList& group) override
    {
        for (const QoRDFStatement& statement : resource.GetStatements())
        {
            QoRDFGUINode child = QoRDFGUINode::Create(statement, 0, 0);
            child->SetParent(this);
            group.push_back(child);
        }
    }
    void BuildChildGroupA(QoRDFGUINodeList& group) override
    {
        for (const QoRDFStatement& statement : resource.GetStatements())
        {
            if (statement.GetPredicate().GetURI().EqualsText(QoRDFVocabularyOWL::psz_minCardinality))
                group.push_back(QoRDFGUINode::Create(statement, QO_NODE_CARDINALITY_CONSTRAINT, 0));
        }
    }
    QoRDFGUINode MakeClone() override { return QoRDFGUINode(new FixtureNode(resource, kind, type)); }
};

QoRDFGUINode MakeFixtureNode(const QoRDFResource& resource)
{
    return QoRDFGUINode(new FixtureNode(resource, 0, 0));
}

} // namespace

class RDFGUINodeTest : public RDFEditingTestBase
{
};

TEST_F(RDFGUINodeTest, ClassificationFollowsTheLevel)
{
    using KT = std::pair<int32_t, int32_t>;
    struct Case
    {
        const char* uri;
        KT byLevel[5]; // RDF, RDFS, OWL Full, OWL DL, OWL Lite
    };
    const std::string ex = "http://example.org/people#";
    const Case cases[] = {
        // A class typed rdfs:Class: an individual at RDF, an RDFS class, an OWL class.
        {"#Agent", {{0, 3}, {2, 1}, {3, 1}, {3, 1}, {3, 1}}},
        {"#Person", {{0, 3}, {0, 3}, {3, 1}, {3, 1}, {3, 1}}},
        {"#enrolledIn", {{0, 3}, {0, 3}, {9, 2}, {9, 2}, {9, 2}}},
        {"#name", {{0, 3}, {0, 3}, {10, 2}, {10, 2}, {10, 2}}},
        {"#alice", {{0, 3}, {0, 3}, {6, 3}, {6, 3}, {6, 3}}},
        {"http://example.org/people", {{0, 3}, {0, 3}, {5, 14}, {5, 14}, {5, 14}}},
        {"http://www.w3.org/1999/02/22-rdf-syntax-ns#type", {{1, 10}, {1, 10}, {1, 10}, {1, 10}, {1, 10}}},
        {"http://www.w3.org/2000/01/rdf-schema#label", {{0, 3}, {46, 10}, {46, 10}, {46, 10}, {46, 10}}},
        {"http://www.w3.org/2000/01/rdf-schema#subClassOf", {{0, 3}, {38, 6}, {38, 6}, {38, 6}, {38, 6}}},
        {"http://www.w3.org/2000/01/rdf-schema#domain", {{0, 3}, {32, 7}, {32, 7}, {32, 7}, {32, 7}}},
        {"http://www.w3.org/2002/07/owl#imports", {{0, 3}, {0, 3}, {18, 10}, {18, 10}, {18, 10}}},
        {"http://www.w3.org/2002/07/owl#Thing", {{0, 3}, {0, 3}, {6, 1}, {6, 1}, {6, 1}}},
    };
    for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
    {
        LoadPeople(level, false);
        for (const Case& c : cases)
        {
            const std::string uri = c.uri[0] == '#' ? ex + (c.uri + 1) : c.uri;
            SCOPED_TRACE(uri + " at level " + std::to_string(level));
            QoRDFResource resource = Resource(uri);
            if (resource.IsNull())
                resource = Repository()->RegisterResource(QoRDFResource(QoString::FromUTF8(uri).c_str()));
            const QoRDFGUINode node = QoRDFGUINode::Create(resource, 0, 0);
            EXPECT_EQ(node->GetKindAndType(), c.byLevel[level]);
        }
    }
}

TEST_F(RDFGUINodeTest, StatementNodesClassifyByPredicateAndGivenFieldsStay)
{
    LoadPeople(3, false);
    const QoRDFStatement subClass =
        *Ex("Employee")
             .GetStatements()
             .equal_range(QoRDFStatement(QoRDFResource(QoRDFVocabularyRDFS::psz_subClassOf)))
             .first;
    const QoRDFGUINode statementNode = QoRDFGUINode::Create(subClass, 0, 0);
    EXPECT_EQ(statementNode->GetKindAndType(), std::make_pair(38, 6));
    EXPECT_FALSE(statementNode->IsDetached());
    EXPECT_TRUE(statementNode->IsLink());

    // A kind or type given at construction is never replaced, through refreshes either.
    const QoRDFGUINode fixed = QoRDFGUINode::Create(Ex("Person"), QO_NODE_PREDICATE, 0);
    EXPECT_EQ(fixed->GetKindAndType(), std::make_pair(3, 10));
    const QoRDFGUINode kindOnly = QoRDFGUINode::Create(Ex("Person"), 0, 59);
    EXPECT_EQ(kindOnly->GetKindAndType(), std::make_pair(59, 1));
    EXPECT_TRUE(fixed->Refresh(true));
    EXPECT_EQ(fixed->GetKindAndType(), std::make_pair(3, 10));

    // A template statement (not in the model) keeps what it was given and is detached.
    QoRDFStatement templateStatement;
    templateStatement.SetSubject(Ex("alice"));
    templateStatement.SetPredicate(Ex("name"));
    const QoRDFGUINode placeholder = QoRDFGUINode::Create(templateStatement, 0, 0);
    EXPECT_EQ(placeholder->GetKindAndType(), std::make_pair(0, 0));
    EXPECT_TRUE(placeholder->IsDetached());
    EXPECT_FALSE(placeholder->Refresh(true));

    // Neither a resource nor a statement: no node.
    EXPECT_TRUE(QoRDFGUINode::Create(QoSymbol(u"text"), 0, 0).IsNull());
    // A resource of no repository keeps the given fields.
    const QoRDFGUINode loose = QoRDFGUINode::Create(QoRDFResource(u"http://loose.example/x"), 0, 0);
    EXPECT_EQ(loose->GetKindAndType(), std::make_pair(0, 0));
    EXPECT_TRUE(loose->IsDetached());
    EXPECT_EQ(loose->GetLanguageLevel(), 0);
}

TEST_F(RDFGUINodeTest, KindURIsNamesAndNamespaces)
{
    EXPECT_EQ(RDFUtf8(QoRDFGUINodeImpl::GetKindURI(27)), "http://www.w3.org/1999/02/22-rdf-syntax-ns#_n");
    EXPECT_EQ(RDFUtf8(QoRDFGUINodeImpl::GetKindURI(4)), "");
    EXPECT_EQ(RDFUtf8(QoRDFGUINodeImpl::GetKindURI(59)), "http://www.w3.org/2002/07/owl#Restriction");
    EXPECT_EQ(RDFUtf8(QoRDFGUINodeImpl::GetKindURI(38)), "http://www.w3.org/2000/01/rdf-schema#subClassOf");

    LoadPeople(3, false);
    const QoRDFGUINode person = Node("Person");
    EXPECT_EQ(person->GetNameForm(), 1);
    EXPECT_EQ(RDFUtf8(person->GetNamespaceText()), "http://example.org/people#");
    EXPECT_EQ(RDFUtf8(person->GetDisplayName()), "ex:Person");
    EXPECT_EQ((person->GetFlags() & QoRDFGUINodeImpl::F_NO_PREFIX), 0);

    const QoRDFGUINode intersection = Node("Person", 0, 41);
    EXPECT_EQ(RDFUtf8(intersection->GetNamespaceText()), "http://www.w3.org/2002/07/owl#");

    // The anonymous restriction under Student: no name form of a URI, no namespace, shown unprefixed.
    QoRDFResource restriction;
    for (const QoRDFStatement& statement : Ex("Student").GetStatements())
    {
        const QoRDFResource object = statement.GetObjectIfResource();
        if (!object.IsNull() && object.GetKind() == QoRDFResource::KIND_ANONYMOUS)
            restriction = object;
    }
    ASSERT_FALSE(restriction.IsNull());
    const QoRDFGUINode blank = QoRDFGUINode::Create(restriction, 0, 0);
    EXPECT_EQ(blank->GetKindAndType(), std::make_pair(59, 1));
    EXPECT_EQ(blank->GetNameForm(), 2);
    EXPECT_TRUE(blank->GetNamespaceText().IsNull());
    EXPECT_EQ(RDFUtf8(blank->GetDisplayName()).rfind("blank node ", 0), 0u);
    EXPECT_NE((blank->GetFlags() & QoRDFGUINodeImpl::F_NO_PREFIX), 0);
}

TEST_F(RDFGUINodeTest, RefreshKeepsMatchingChildObjects)
{
    LoadPeople(3, false);
    QoRDFGUINode alice = MakeFixtureNode(Ex("alice"));
    const QoRDFGUINodeList before = alice->GetChildGroupC();
    ASSERT_EQ(before.size(), 3u); // rdf:type, enrolledIn, name
    for (const QoRDFGUINode& child : before)
        child->SetFlag(QoRDFGUINodeImpl::F_GROUP_C_EXPANDED, true);

    // One statement more, one less.
    QoRDFGUIAction add(new qordf_actions::AddSameAs(alice));
    ASSERT_TRUE(Run(add).succeeded);
    bool blocked = false;
    ASSERT_TRUE(RemoveMatchingStatements(Ex("alice"), Ex("enrolledIn"), Ex("cs101"), nullptr, blocked));

    ASSERT_TRUE(alice->Refresh(true));
    const QoRDFGUINodeList after = alice->GetChildGroupC();
    ASSERT_EQ(after.size(), 3u); // rdf:type, name, owl:sameAs
    int kept = 0;
    for (const QoRDFGUINode& child : after)
    {
        const bool old =
            std::any_of(before.begin(), before.end(), [&](const QoRDFGUINode& b) { return b.IsSame(child); });
        kept += old;
        // A kept child is the same object with its view state; the new one starts fresh.
        EXPECT_EQ((child->GetFlags() & QoRDFGUINodeImpl::F_GROUP_C_EXPANDED) != 0, old);
        EXPECT_EQ(child->GetParent().GetPointer(), alice.GetPointer());
        EXPECT_FALSE(child->IsDetached());
    }
    EXPECT_EQ(kept, 2);
    // The removed statement's node is detached and refuses a refresh.
    for (const QoRDFGUINode& child : before)
    {
        if (child->IsDetached())
        {
            EXPECT_FALSE(child->Refresh(false));
        }
    }
}

TEST_F(RDFGUINodeTest, GroupsOfConstraintsOnlyShowNoChildren)
{
    LoadPeople(3, false);
    QoRDFResource restriction;
    for (const QoRDFStatement& statement : Ex("Student").GetStatements())
    {
        const QoRDFResource object = statement.GetObjectIfResource();
        if (!object.IsNull() && object.GetKind() == QoRDFResource::KIND_ANONYMOUS)
            restriction = object;
    }
    QoRDFGUINode node = MakeFixtureNode(restriction);
    EXPECT_EQ(node->GetChildGroupA().size(), 1u);
    EXPECT_FALSE(node->HasChildGroupA());
    EXPECT_TRUE(node->HasChildGroupC());
    // An empty group is built again on the next request: it fills once the model has something.
    QoRDFGUINode course = MakeFixtureNode(Ex("cs101"));
    EXPECT_EQ(course->GetChildGroupA().size(), 0u);
}

TEST_F(RDFGUINodeTest, AChildThatOutlivesItsParentAnswersAsParentless)
{
    LoadPeople(3, false);
    QoRDFGUINode child;
    {
        QoRDFGUINode parent = Node("Student");
        child = Node("Person");
        child->SetParent(parent.GetPointer());
        EXPECT_TRUE(child->IsReference());
        EXPECT_FALSE(child->CanEdit()); // a named class shown under another item is a reference
        EXPECT_EQ(child.GetParent().GetPointer(), parent.GetPointer());
    }
    EXPECT_TRUE(child.GetParent().IsNull());
    EXPECT_FALSE(child->IsReference());
    EXPECT_TRUE(child->CanEdit());
    EXPECT_EQ(child->GetLanguageLevel(), 3);
    EXPECT_TRUE(child->Refresh(true));

    // Children share their parent's liveness; one moved to another parent follows that one only, and
    // one let go has none (the sanitizer run finds a token freed twice or never).
    QoRDFGUINode first = Node("Person"), second = Node("Person"), moved = Node("Person");
    {
        QoRDFGUINode old = Node("Student");
        QoRDFGUINode next = Node("Employee");
        for (const QoRDFGUINode& node : {first, second, moved})
            node->SetParent(old.GetPointer());
        moved->SetParent(next.GetPointer());
        second->SetParent(nullptr);
        old = QoRDFGUINode();
        EXPECT_TRUE(first.GetParent().IsNull());
        EXPECT_TRUE(second.GetParent().IsNull());
        EXPECT_EQ(moved.GetParent().GetPointer(), next.GetPointer());
        // A node that is its own parent still goes.
        next->SetParent(next.GetPointer());
    }
    EXPECT_TRUE(moved.GetParent().IsNull());

    // A statement node without parent and without repository stands at level 0.
    QoRDFStatement loose;
    loose.SetSubject(QoRDFResource(u"http://loose.example/s"));
    loose.SetPredicate(QoRDFResource(u"http://loose.example/p"));
    EXPECT_EQ(QoRDFGUINode::Create(loose, 0, 0)->GetLanguageLevel(), 0);
}
