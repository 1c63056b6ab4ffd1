// The overview listings by level, the expected properties of a class, the language-tag choices and
// problem-link targets on the small ontology.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFResourceListing.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

class RDFListingsTest : public RDFEditingTestBase
{
protected:
    std::vector<std::string> Uris(const QoRDFGUINodeList& nodes) const
    {
        std::vector<std::string> uris;
        for (const QoRDFGUINode& node : nodes)
            uris.push_back(RDFUtf8(QoRDFResource::Of(node.GetResource()).GetURI()));
        std::sort(uris.begin(), uris.end());
        return uris;
    }
};

TEST_F(RDFListingsTest, ListingsByLevel)
{
    const std::string ex = "http://example.org/people#";
    struct Case
    {
        QoRDFLanguageLevel level;
        std::vector<std::string> classes, properties;
        size_t ontologies;
    };
    const Case cases[] = {
        {0, {}, {}, 0},
        {1, {ex + "Agent"}, {}, 0},
        {2,
         {ex + "Agent", ex + "Course", ex + "Employee", ex + "Person", ex + "Student"},
         {ex + "enrolledIn", ex + "knows", ex + "name"},
         1},
        {3,
         {ex + "Course", ex + "Employee", ex + "Person", ex + "Student"},
         {ex + "enrolledIn", ex + "knows", ex + "name"},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        LoadPeople(c.level, false);
        QoRDFGUINodeList classes, properties, ontologies, instances, blankClasses;
        ListClasses(*context, &classes, false);
        ListProperties(*context, &properties, false);
        ListOntologies(*context, &ontologies, false);
        ListInstances(*context, &instances, false);
        EXPECT_EQ(Uris(classes), c.classes);
        EXPECT_EQ(Uris(properties), c.properties);
        EXPECT_EQ(ontologies.size(), c.ontologies);
        for (const QoRDFGUINode& node : classes)
            EXPECT_EQ(node->GetType(), QO_NODE_CLASS);
        // The anonymous restriction is a class only with blank nodes shown, and only at OWL.
        EXPECT_EQ(ListClasses(*context, &blankClasses, true),
                  static_cast<int64_t>(c.classes.size() + (c.level >= 2 ? 1 : 0)));
        const std::vector<std::string> shown = Uris(instances);
        EXPECT_NE(std::find(shown.begin(), shown.end(), ex + "alice"), shown.end());
        // At RDF every resource but the vocabulary is an instance; at RDFS an OWL class is one too.
        EXPECT_EQ(std::find(shown.begin(), shown.end(), ex + "Person") != shown.end(), c.level <= 1);
    }
    // A null vector lists nothing.
    EXPECT_EQ(ListInstancesOfClass(*context, nullptr, true, Node("Student")), 0);
    QoRDFGUINodeList students, domains, properties;
    EXPECT_EQ(ListInstancesOfClass(*context, &students, true, Node("Student")), 1);
    EXPECT_EQ(ListDomainsOfProperty(*context, &domains, true, Node("enrolledIn")), 1);
    EXPECT_EQ(ListPropertiesOfClass(*context, &properties, true, Node("Student")), 1);
}

TEST_F(RDFListingsTest, ClassProperties)
{
    LoadPeople(3, false);
    ClassPropertyMap map;
    CollectClassProperties(Ex("Student"), map, true);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second.minimum, 1u);
    EXPECT_EQ(map.begin()->second.maximum, ~uint64_t(0)); // the restriction's entry stays
    map.clear();
    CollectClassProperties(Ex("Person"), map, true);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.begin()->first.IsSame(Ex("name")));
    EXPECT_EQ(map.begin()->second.maximum, 0u);
}

TEST_F(RDFListingsTest, LanguageCodes)
{
    EXPECT_EQ(FillLanguageCodeSet(nullptr), 0);
    QoRDFLanguageCodeSet set{QoSymbol(u"zz-old")};
    ASSERT_EQ(FillLanguageCodeSet(&set), 560);
    for (const char16_t* code : {u"be", u"ine", u"mak", u"ssw", u"aa", u"zun"})
        EXPECT_EQ(set.count(QoSymbol(code)), 1u);
    EXPECT_EQ(set.count(QoSymbol(u"zz-old")), 0u);
    // The fixture's tags are en and de (built in) and plain literals: the empty entry comes first.
    LoadPeople(3, false);
    EXPECT_EQ(CollectLanguageTags(*context, &set), 561);
    EXPECT_EQ(RDFUtf8(*set.begin()), "");
}

TEST_F(RDFListingsTest, ProblemTargets)
{
    LoadPeople(3, false);
    std::vector<QoSymbol> path{QoSymbol(u"stale")};
    // A named resource is its own root with an empty path.
    QoRDFProblemTarget target = CollectProblemTargets(*context, Ex("Person"), path);
    EXPECT_TRUE(target.root == QoSymbol(Ex("Person")));
    EXPECT_FALSE(target.detached);
    EXPECT_TRUE(path.empty());
    // A statement of the restriction below Student climbs to Student.
    QoRDFResource restriction;
    for (const QoRDFStatement& statement : Ex("Student").GetStatements())
    {
        if (!statement.GetObjectIfResource().IsNull() &&
            statement.GetObjectResource().GetKind() == QoRDFResource::KIND_ANONYMOUS)
            restriction = statement.GetObjectResource();
    }
    target = CollectProblemTargets(*context, *restriction.GetStatements().begin(), path);
    EXPECT_TRUE(target.root == QoSymbol(Ex("Student")));
    // A removed statement, and a resource of no repository, are detached.
    const QoRDFStatement removed = *Ex("bob").GetStatements().begin();
    bool blocked = false;
    ASSERT_TRUE(
        RemoveMatchingStatements(Ex("bob"), removed.GetPredicate(), removed.GetObject(), nullptr, blocked));
    target = CollectProblemTargets(*context, removed, path);
    EXPECT_TRUE(target.detached);
    EXPECT_TRUE(target.root.IsNull());
    EXPECT_TRUE(CollectProblemTargets(*context, QoRDFResource(u"http://loose.example/"), path).detached);
}
