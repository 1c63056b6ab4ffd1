// The command lists of the nodes by node type, kind, level and model state, and the item actions by
// where a node stands; the item-view queries and the handles' small operations.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFActionLists.h"
#include "rdf/editing/QoRDFItemViewQueries.h"
#include "tests/rdf/editing/RDFActionListSupport.h"

namespace
{

// Subjects come in pairs that differ by one fact. ex:K has no rdfs:subClassOf and ex:S has one,
// ex:op2 is bare where ex:op has its domain, range and parent property, and ex:u has no rdf:type
// where ex:i has one. A new triple on one of them can change the expected lists of several tests.
const char* const ListFixture = R"(
ex:K a owl:Class
ex:S a owl:Class
ex:S rdfs:subClassOf ex:K
ex:S owl:intersectionOf rdf:nil
ex:R a rdfs:Class
ex:R rdfs:subClassOf ex:R2
ex:R2 a rdfs:Class
ex:op a owl:ObjectProperty
ex:op rdfs:domain ex:K
ex:op rdfs:range ex:K
ex:op rdfs:subPropertyOf ex:op2
ex:op2 a owl:ObjectProperty
ex:dp a owl:DatatypeProperty
ex:dp rdfs:range xsd:string
ex:dp rdfs:subPropertyOf ex:dp2
ex:dp2 a owl:DatatypeProperty
ex:ap a owl:AnnotationProperty
ex:rp a rdf:Property
ex:i a ex:K
ex:u ex:dp "x"
ex:AD a owl:AllDifferent
ex:DR a owl:DataRange
ex:fp a owl:ObjectProperty
ex:fp a owl:FunctionalProperty
)";

// Lines of the statement-action instances, as RDFActionLine writes them.
const std::string SubClassOf = "add_resource_statement_T 15550 c0 rdfs:subClassOf -";
// Predicates that take a list are expected with rdf:nil, the empty list, as their object. Those
// that take a single class or property end in a dash, as no object is fixed beforehand.
const std::string IntersectionOf = "add_resource_statement_T 15551 c0 owl:intersectionOf rdf:nil";
const std::string EquivalentClass = "add_resource_statement_T 15552 c0 owl:equivalentClass -";
const std::string UnionOf = "add_resource_statement_T 15553 c0 owl:unionOf rdf:nil";
const std::string ComplementOf = "add_resource_statement_T 15554 c0 owl:complementOf -";
const std::string OneOf = "add_resource_statement_T 15555 c0 owl:oneOf rdf:nil";
const std::string DisjointWith = "add_resource_statement_T 15556 c0 owl:disjointWith -";
const std::string SameAs = "add_resource_statement_T 15345 c0 owl:sameAs -";
const std::string DifferentFrom = "add_resource_statement_T 15346 c0 owl:differentFrom -";
// The toggles name a complete rdf:type statement, predicate and object, so both parts belong to
// the expected text.
const std::string DeprecatedClass = "toggle_resource_statement_T 0 c0 rdf:type owl:DeprecatedClass";
const std::string DeprecatedProperty = "toggle_resource_statement_T 0 c0 rdf:type owl:DeprecatedProperty";
const std::string SubPropertyOf = "add_resource_statement_T 15557 c0 rdfs:subPropertyOf -";
const std::string Domain = "add_resource_statement_T 15558 c0 rdfs:domain -";
const std::string Range = "add_resource_statement_T 15559 c0 rdfs:range -";
const std::string EquivalentProperty = "add_resource_statement_T 15560 c0 owl:equivalentProperty -";
const std::string InverseOf = "add_resource_statement_T 15561 c0 owl:inverseOf -";
// An add action whose object is fixed, unlike the other rdf:type lines, which are toggles.
const std::string TypeThing = "add_resource_statement_T 15597 c0 rdf:type owl:Thing";
const std::string AddPredicate = "Add_Predicate 15587 c1";
const std::string AddAnnotation = "Add_AnnotationProperty 15494 c1";
const std::string NewInstance = "Add_Class_Member 15389 c1";
const std::string AddRestriction = "add_restriction 15586 c1";

} // namespace

// Loads a small document at a chosen language level, builds nodes over its resources and turns the
// offered commands into text lines, so that a whole list can be compared at once and a failure
// shows which command differs.
class RDFActionListsTest : public RDFEditingTestBase
{
protected:
    void LoadAt(QoRDFLanguageLevel level)
    {
        // The same path is written on each call. That works although the file store keeps what it
        // read under a path, because the text is the same constant each time; a text that varies
        // has to go through LoadTriples.
        Write("l.nt", RDFCompactNTriples(ListFixture));
        LoadFile(Path("l.nt"), level);
    }
    void LoadTriples(const char* triples, QoRDFLanguageLevel level)
    {
        // A name of its own for each text: the file store keeps what it read under a path.
        const std::string name = "t" + std::to_string(++loads) + ".nt";
        // The counter is raised before use, so the first text of a test goes to t1.nt and the
        // second to t2.nt.
        Write(name, RDFCompactNTriples(triples));
        LoadFile(Path(name), level);
    }
    // Takes the name after the ex: prefix, so L("K") stands for the ex:K of the fixtures.
    QoRDFResource L(const std::string& local) const { return Resource("http://example.org/g#" + local); }
    // The two zeros leave node type and kind to be worked out from the resource's statements at
    // the current level. The same resource can therefore give another node after a reload at
    // another level.
    QoRDFGUINode N(const std::string& local) const { return QoRDFGUINode::Create(L(local), 0, 0); }
    // The group node of the predicate under the resource's node; the owner is kept alive with it.
    QoRDFGUINode GroupOf(const std::string& local, const char16_t* predicate)
    {
        // The group gets its parent as a plain pointer, so the owner is stored in the test object
        // first. A local owner would be gone when the caller asks the group for its actions.
        owners.push_back(N(local));
        const QoRDFResource resource = Repository()->FindResourceByText(predicate);
        // The predicate has to occur in the loaded document, as the lookup does not register it. A
        // failure here is recorded, but the function still goes on to return a node.
        EXPECT_FALSE(resource.IsNull());
        QoRDFGUINode group = QoRDFGUINode::Create(resource, 0, 0);
        // The node is created over the predicate's own resource, so it is the parent that ties it
        // to one subject. The expected lists depend on that owner, for example on whether it is an
        // object or a datatype property.
        group->SetParent(owners.back().GetPointer());
        return group;
    }
    static std::vector<std::string> Actions(const QoRDFGUINode& node)
    {
        std::vector<QoRDFGUIAction> actions;
        // The returned count is checked against the vector here, so each test that goes through
        // Actions covers it as well.
        const int64_t count = node.CollectActions(actions);
        EXPECT_EQ(count, static_cast<int64_t>(actions.size()));
        return RDFActionLines(actions);
    }
    // Holds the parents that GroupOf hands out by pointer. It may be cleared once no group made
    // from them is in use.
    QoRDFGUINodeList owners;
    int loads = 0;
};

// Compares complete lists in their order, so a command that moves within the list fails the test
// just as a missing one does.
TEST_F(RDFActionListsTest, ResourceListsByTypeLevelAndStatements)
{
    using V = std::vector<std::string>;
    struct Case
    {
        // The levels are numbered 0 for RDF, 1 for RDFS, 2 for OWL Full, 3 for OWL DL and 4 for
        // OWL Lite, so a higher OWL number means a more restricted language.
        QoRDFLanguageLevel level;
        const char* node;
        V expected;
    };
    // ex:K shows the effect of the level. At 2 it has 12 commands, with owl:sameAs,
    // owl:differentFrom and the general predicate command. At 3 an annotation command replaces
    // those three, which leaves 10. At 4 owl:unionOf, owl:complementOf, owl:oneOf and
    // owl:disjointWith go too, which leaves 6.
    const Case cases[] = {
        // Classes: the level decides the terms, a relation-set predicate the resource already has
        // goes to its group, owl:intersectionOf (outside every set) stays.
        {1, "R", {AddAnnotation}},
        {1, "R2", {SubClassOf, AddAnnotation}},
        {2,
         "K",
         {SubClassOf, IntersectionOf, EquivalentClass, UnionOf, ComplementOf, OneOf, DisjointWith,
          DeprecatedClass, SameAs, DifferentFrom, AddPredicate, NewInstance}},
        {3,
         "K",
         {SubClassOf, IntersectionOf, EquivalentClass, UnionOf, ComplementOf, OneOf, DisjointWith,
          DeprecatedClass, AddAnnotation, NewInstance}},
        {3,
         "S",
         {IntersectionOf, EquivalentClass, UnionOf, ComplementOf, OneOf, DisjointWith, DeprecatedClass,
          AddAnnotation, NewInstance}},
        {4, "K", {SubClassOf, IntersectionOf, EquivalentClass, DeprecatedClass, AddAnnotation, NewInstance}},
        // Properties: a datatype property never offers owl:inverseOf; an annotation property has no
        // list of its own below OWL Full.
        {3,
         "op2",
         {SubPropertyOf, Domain, Range, EquivalentProperty, InverseOf, DeprecatedProperty, AddAnnotation}},
        {3, "op", {EquivalentProperty, InverseOf, DeprecatedProperty, AddAnnotation}},
        {3, "dp2", {SubPropertyOf, Domain, Range, EquivalentProperty, DeprecatedProperty, AddAnnotation}},
        {4, "dp2", {SubPropertyOf, Domain, Range, EquivalentProperty, DeprecatedProperty, AddAnnotation}},
        {3, "ap", {AddAnnotation}},
        {2,
         "ap",
         {SubPropertyOf, Domain, Range, EquivalentProperty, InverseOf, DeprecatedProperty, SameAs,
          DifferentFrom, AddPredicate}},
        {1, "rp", {SubPropertyOf, Domain, Range, AddAnnotation}},
        // Individuals: owl:Thing only while there is no rdf:type, at RDFS too.
        {3, "i", {AddPredicate, SameAs, DifferentFrom, AddAnnotation}},
        {3, "u", {AddPredicate, TypeThing, SameAs, DifferentFrom, AddAnnotation}},
        {1, "u", {AddPredicate, TypeThing}},
        {0, "u", {AddPredicate}},
        // All-different sets and data ranges.
        {3, "AD", {"add_resource_statement_T 15492 c0 owl:distinctMembers rdf:nil"}},
        {3, "DR", {OneOf}},
        // Below the OWL levels a data range is an individual.
        {1, "DR", {AddPredicate}},
    };
    // The table is ordered by subject and not by level. Walking the levels outside and the cases
    // inside needs five loads for the twenty cases. A case with a level above 4 would be passed
    // over without a failure.
    for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
    {
        bool loaded = false;
        for (const Case& c : cases)
        {
            if (c.level != level)
                continue;
            // Loads on the first case of the level; the later cases of that level read the same
            // model, which is possible because collecting actions is all they do with it.
            if (!loaded)
                LoadAt(level);
            loaded = true;
            EXPECT_EQ(Actions(N(c.node)), c.expected) << "level " << level << " " << c.node;
        }
    }
}

// Here the node stands for a predicate under an owner, so the commands add another object to a
// relation that exists already. Owner, predicate and level together choose the list.
TEST_F(RDFActionListsTest, GroupListsByPredicateOwnerAndLevel)
{
    using RDF = QoRDFVocabularyRDF;
    using RDFS = QoRDFVocabularyRDFS;
    using V = std::vector<std::string>;
    struct Case
    {
        QoRDFLanguageLevel level;
        const char* owner;
        const char16_t* predicate;
        V expected;
    };
    // For rdfs:subClassOf of ex:S, level 3 offers a named class, an anonymous class and a
    // restriction. Level 4 drops the anonymous class and creates the restriction through another
    // command, set_statement_restriction_T, so the two levels differ in more than length.
    const Case cases[] = {
        {1, "R", RDFS::psz_subClassOf, {"set_statement_resource_T 15567 c1 rdfs:subClassOf rdfs:Class"}},
        {3,
         "S",
         RDFS::psz_subClassOf,
         {"set_statement_resource_T 15567 c1 rdfs:subClassOf owl:Class",
          "set_statement_blanknode_T 15585 c0 rdfs:subClassOf owl:Class", AddRestriction}},
        {4,
         "S",
         RDFS::psz_subClassOf,
         {"set_statement_resource_T 15567 c1 rdfs:subClassOf owl:Class",
          "set_statement_restriction_T 15586 c1 rdfs:subClassOf owl:Restriction"}},
        // rdfs:subPropertyOf by the owner's kind of property.
        {3,
         "op",
         RDFS::psz_subPropertyOf,
         {"set_statement_resource_T 15568 c1 rdfs:subPropertyOf owl:ObjectProperty"}},
        {3,
         "dp",
         RDFS::psz_subPropertyOf,
         {"set_statement_resource_T 15568 c1 rdfs:subPropertyOf owl:DatatypeProperty"}},
        // rdfs:range of a datatype property: a datatype, and below OWL Lite a data range.
        {3,
         "dp",
         RDFS::psz_range,
         {"set_statement_resource_T 15497 c1 rdfs:range rdfs:Datatype",
          "set_statement_resource 15569 c0 rdfs:range owl:DataRange"}},
        {4, "dp", RDFS::psz_range, {"set_statement_resource_T 15497 c1 rdfs:range rdfs:Datatype"}},
        {3,
         "op",
         RDFS::psz_range,
         {"set_statement_resource_T 15567 c1 rdfs:range owl:Class", AddRestriction}},
        {3,
         "op",
         RDFS::psz_domain,
         {"set_statement_resource_T 15567 c1 rdfs:domain owl:Class", AddRestriction}},
        // The rdf:type group: an anonymous class, at the RDFS level too.
        {3,
         "i",
         RDF::psz_type,
         {"AddObjectResource 15567 c1 owl:Class", "set_statement_resource 15585 c0 rdf:type owl:Class",
          AddRestriction}},
        {1,
         "u",
         RDF::psz_type,
         {"AddObjectResource 15567 c1 rdfs:Class", "set_statement_resource 15585 c0 rdf:type rdfs:Class",
          AddRestriction}},
        // Other predicate groups: a resource, a blank node, and at the RDF level a literal and a list.
        {0,
         "u",
         RDF::psz_type,
         {"AddObjectResource 15592 c1 rdfs:Resource", "AddObjectResource 15588 c0 -",
          "AddObjectLiteral 15593 c1", "AddObjectList 15348 c0"}},
    };
    for (const Case& c : cases)
    {
        LoadAt(c.level);
        // The group is a temporary that ends with this statement, while its owner stays in the
        // owners list until after the comparison.
        EXPECT_EQ(Actions(GroupOf(c.owner, c.predicate)), c.expected)
            << "level " << c.level << " " << c.owner << " " << RDFUtf8(QoSymbol(c.predicate));
        // Lets go of this case's owner before the next round loads another document.
        owners.clear();
    }
}

TEST_F(RDFActionListsTest, NestedAndReadOnlyNodesOfferNoList)
{
    LoadAt(3);
    // A named class shown under another node is only referred to there.
    QoRDFGUINode s = N("S");
    // Group A of a node holds its relation groups, here the one for rdfs:subClassOf, and group C
    // of that relation group holds the rows, here the parent class. The handle s has to stay in
    // scope while its descendants are used.
    QoRDFGUINode sub = s->GetChildGroupA().at(0);
    QoRDFGUINode k = sub->GetChildGroupC().at(0);
    // The text is node type, slash, kind and then the label, so this is a node of type 1 and kind
    // 3.
    EXPECT_EQ(RDFNodeLine(k), "1/3 ex:K");
    EXPECT_FALSE(k->CanEdit());
    EXPECT_TRUE(Actions(k).empty());
    // The array has one slot for each role, and an action stands at the index of its role instead
    // of being packed to the front. The return value counts the filled slots: 2 here, for slots 0
    // and 2.
    QoRDFGUIAction roles[15];
    // Nested under an editable parent: the reference can be changed or removed.
    EXPECT_EQ(k->CollectItemActions(roles), 2);
    EXPECT_EQ(RDFRoleLines(roles),
              (std::vector<std::string>{"0: remove_object 0 c5", "2: change_statement_resource 0 c3 v"}));
    // Types without a list.
    for (int32_t type : {4, 8, 11, 12, 15, 16})
    {
        // With a type and a kind given, the node keeps them instead of deriving them from ex:K
        // being a class. This reaches types that a plain class node would not show.
        QoRDFGUINode node = QoRDFGUINode::Create(L("K"), type, 3);
        std::vector<QoRDFGUIAction> actions;
        EXPECT_EQ(node.CollectActions(actions), 0) << type;
    }
}

TEST_F(RDFActionListsTest, ItemActionsOfTopLevelNodes)
{
    LoadAt(3);
    QoRDFGUIAction roles[15];
    QoRDFGUINode k = N("K");
    // A top-level named class: delete, rename, add comment, add label.
    EXPECT_EQ(k->CollectItemActions(roles), 4);
    EXPECT_EQ(RDFRoleLines(roles),
              (std::vector<std::string>{"0: delete_resource 0 c5", "1: rename_resource 0 c4 v",
                                        "13: Add_comment 15590 c2", "14: Add_label 15591 c2"}));
    // An object property gets the four toggles, a datatype property only the functional one.
    QoRDFGUIAction objectRoles[15];
    N("op")->CollectItemActions(objectRoles);
    EXPECT_EQ(RDFRoleLines(objectRoles),
              (std::vector<std::string>{
                  "0: delete_resource 0 c5", "1: rename_resource 0 c4 v",
                  "4: toggle_resource_statement_T 0 c0 rdf:type owl:FunctionalProperty",
                  "5: toggle_resource_statement_T 0 c0 rdf:type owl:InverseFunctionalProperty",
                  "6: toggle_resource_statement_T 0 c0 rdf:type owl:TransitiveProperty",
                  "7: toggle_resource_statement_T 0 c0 rdf:type owl:SymmetricProperty",
                  "13: Add_comment 15590 c2", "14: Add_label 15591 c2"}));
    QoRDFGUIAction datatypeRoles[15];
    N("dp")->CollectItemActions(datatypeRoles);
    // Five is the four actions a top-level class has as well, plus the functional toggle, which is
    // looked up in slot 4 on the next line.
    EXPECT_EQ(RDFRoleLines(datatypeRoles).size(), 5u);
    EXPECT_FALSE(datatypeRoles[4].IsNull());
}

TEST_F(RDFActionListsTest, ItemViewQueries)
{
    struct Case
    {
        QoRDFLanguageLevel level;
        const char* node;
        // One bit for each characteristic: 15 is 1 + 2 + 4 + 8, all four of them. At level 3 a
        // datatype property keeps just bit 1, whereas at OWL Full it has all four.
        uint32_t mask;
    };
    for (const Case& c : {Case{3, "dp", 1u}, Case{2, "dp", 15u}, Case{3, "op", 15u}, Case{3, "ap", 15u}})
    {
        LoadAt(c.level);
        EXPECT_EQ(GetApplicableCharacteristics(N(c.node)), c.mask) << c.node << " at " << c.level;
    }
    // Sets the level for the checks below, so that they do not depend on which case the loop
    // happened to end with.
    LoadAt(3);
    // The vocabulary term itself never shows a checked box.
    const QoRDFGUINode term = QoRDFGUINode::Create(
        GetOrRegisterResource(Repository(), QoRDFVocabularyOWL::psz_FunctionalProperty), 0, 0);
    // The node of owl:FunctionalProperty names the characteristic and does not have it, in
    // contrast to ex:fp, which is typed with it. Its mask is 0 for the same reason, as checked at
    // the end.
    EXPECT_FALSE(IsFunctionalShown(term));
    EXPECT_TRUE(IsFunctionalShown(N("fp")));
    EXPECT_FALSE(IsSymmetricShown(N("fp")) || IsTransitiveShown(N("fp")) ||
                 IsInverseFunctionalShown(N("fp")));
    EXPECT_EQ(GetApplicableCharacteristics(term), 0u);
}

// ex:p has four restrictions, two with a minimum and two with a maximum, and ex:q has one with an
// exact number. The results have to combine the restrictions of one property without mixing the
// two properties.
TEST_F(RDFActionListsTest, CardinalityBoundsAreTheEffectiveOnes)
{
    // Rows of one property under a class's rdfs:subClassOf group: every restriction on it counts.
    const char* const fixture = R"(
ex:C a owl:Class
ex:C rdfs:subClassOf _:a
ex:C rdfs:subClassOf _:b
ex:C rdfs:subClassOf _:c
ex:C rdfs:subClassOf _:d
ex:C rdfs:subClassOf _:e
_:a a owl:Restriction
_:a owl:onProperty ex:p
_:a owl:minCardinality "1"^^xsd:nonNegativeInteger
_:b a owl:Restriction
_:b owl:onProperty ex:p
_:b owl:maxCardinality "3"^^xsd:nonNegativeInteger
_:c a owl:Restriction
_:c owl:onProperty ex:p
_:c owl:maxCardinality "many"^^xsd:nonNegativeInteger
_:d a owl:Restriction
_:d owl:onProperty ex:p
_:d owl:minCardinality "00002"^^xsd:nonNegativeInteger
_:e a owl:Restriction
_:e owl:onProperty ex:q
_:e owl:cardinality "2"^^xsd:nonNegativeInteger
ex:p a owl:ObjectProperty
ex:q a owl:ObjectProperty
)";
    // The name differs from those used by LoadAt and LoadTriples, as the store would otherwise
    // answer with the text it read under that path before.
    Write("b.nt", RDFCompactNTriples(fixture));
    LoadFile(Path("b.nt"), 3);
    QoRDFGUINode c = N("C");
    QoRDFGUINode sub = c->GetChildGroupA().at(0);
    auto bounds = [&](const std::string& property)
    {
        for (const QoRDFGUINode& node : sub->GetChildGroupC())
        {
            // Type 13 with kind 60 is the row of a restricted property. The first row with the
            // wanted label is asked.
            if (RDFNodeLine(node) == "13/60 ex:" + property)
            {
                // For ex:p the minimums are 1 and 00002. By value 2 is larger, so the text 00002
                // is returned unchanged, though as plain text it would sort before 1. Of the
                // maximums 3 and many, only 3 is a number.
                const QoRDFCardinalityBounds b = node.GetCardinalityBounds();
                return RDFUtf8(b.minimum) + ".." + RDFUtf8(b.maximum);
            }
        }
        // Written as std::string because a lambda with a deduced result needs the same type in
        // each return. The text makes a missing row readable in the failure message.
        return std::string("(no row)");
    };
    // The largest minimum (a number with leading zeros compares as its value), the smallest numeric
    // maximum; the text that is no number is not taken once a number was.
    EXPECT_EQ(bounds("p"), "00002..3");
    // owl:cardinality sets both ends, so an exact 2 gives 2..2.
    EXPECT_EQ(bounds("q"), "2..2");
    // An empty handle can be asked too and gives a null minimum.
    EXPECT_TRUE(QoRDFGUINode().GetCardinalityBounds().minimum.IsNull());
}

TEST_F(RDFActionListsTest, HandlesNamesAndLiteralNodes)
{
    EXPECT_EQ(std::u16string(GetNodeTypeName(13)), u"Restriction property");
    EXPECT_EQ(std::u16string(GetNodeTypeName(0)), u"UnknownKind");
    // The result is used to build a std::u16string, which must not get a null pointer, so a type
    // without a name has to give an empty text. That holds for the types 15 and 16 as well as for
    // the numbers -1 and 99.
    for (int32_t type : {15, 16, -1, 99})
        EXPECT_EQ(std::u16string(GetNodeTypeName(type)), u"") << type;
    const QoRDFGUIAction none;
    EXPECT_TRUE(none.GetResultItems().empty());
    // Compares addresses and not contents: two empty handles have to return a reference to the
    // same empty list, one that does not live inside either handle.
    EXPECT_EQ(&none.GetResultItems(), &QoRDFGUIAction().GetResultItems());
    // Executing an empty handle reports failure through its result, with or without a value, and
    // gets by without a target.
    EXPECT_FALSE(none.Execute(nullptr));
    EXPECT_FALSE(none.ExecuteWithValue(QoSymbol(u"x"), nullptr));

    const char* const fixture = R"(
ex:s ex:p "plain"
ex:s ex:q "tagged"@en
ex:s ex:r "5"^^xsd:integer
ex:s ex:x "<a/>"^^rdf:XMLLiteral
)";
    std::string triples = RDFCompactNTriples(fixture);
    // The compact form types literals in the XML Schema namespace only.
    const std::string schemaXML = "<http://www.w3.org/2001/XMLSchema#XMLLiteral>";
    // If the compact form ever stopped writing this datatype, find would return npos and replace
    // would throw std::out_of_range, so the test cannot go on with a wrong document.
    triples.replace(triples.find(schemaXML), schemaXML.size(),
                    "<http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral>");
    Write("n.nt", triples);
    LoadFile(Path("n.nt"), 3);
    std::vector<std::string> lines;
    for (const QoRDFStatement& statement : L("s").GetStatements())
    {
        // Kind 0 lets the literal decide: plain and language-tagged text become kind 43, a typed
        // literal 44 and an XML literal 45.
        const QoRDFGUINode node = CreateLiteralNode(statement, 0);
        // Builds the node line followed by text, language and datatype separated by bars. An
        // absent part leaves its place empty, so the tagged literal ends in tagged|en| with no
        // datatype.
        lines.push_back(RDFNodeLine(node) + " " + RDFUtf8(GetNodeLiteralText(node)) + "|" +
                        RDFUtf8(GetNodeLiteralLanguage(node)) + "|" + RDFUtf8(GetNodeLiteralDatatype(node)));
        EXPECT_TRUE(node.IsPropertyNode());
        EXPECT_FALSE(node.HasChildGroupC());
    }
    // The rows are expected in the order in which the document states them.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "4/43 [ex:p \"plain\"] plain||", "4/43 [ex:q \"tagged\"@en] tagged|en|",
                         "4/44 [ex:r \"5\"^^xsd:integer] 5||http://www.w3.org/2001/XMLSchema#integer",
                         "4/45 [ex:x \"<a/>\"^^rdf:XMLLiteral] <a/>||rdf:XMLLiteral"}));
    // The datatype by the document's own prefixes only: this one declares none for XML Schema.
    // A kind given by the creator stays.
    EXPECT_EQ(CreateLiteralNode(*L("s").GetStatements().begin(), 46)->GetKind(), 46);
}

TEST_F(RDFActionListsTest, HandleForwardsItemActionsAndKeepsExpansionBits)
{
    Write("e.nt", RDFCompactNTriples("ex:s ex:p \"v\"\n"));
    LoadFile(Path("e.nt"), 3);
    const QoRDFGUINode node = CreateLiteralNode(*L("s").GetStatements().begin(), 0);
    QoRDFGUIAction byHandle[15];
    QoRDFGUIAction byNode[15];
    // The handle and the node behind it must agree on the number of actions first; the loop then
    // compares them slot by slot.
    EXPECT_EQ(node.CollectItemActions(byHandle), node->CollectItemActions(byNode));
    for (int role = 0; role < 15; ++role)
    {
        EXPECT_EQ(byHandle[role].IsNull(), byNode[role].IsNull()) << role;
        // The command id is compared for filled slots only, as an empty slot has no action to ask.
        if (!byHandle[role].IsNull())
        {
            EXPECT_EQ(byHandle[role].GetCommandId(), byNode[role].GetCommandId()) << role;
        }
    }

    // Each setter takes the low bit of its value and leaves the other bit and the node's own flags.
    node->SetPlaceholder(true);
    struct Case
    {
        bool groupC;
        // Numbers above 1 are used on purpose: 3 and 5 have the low bit set, 2 has not. A setter
        // that tested for non-zero would go wrong on 2, and one that stored the whole number could
        // change neighbouring flags.
        uint32_t value;
        bool expectC;
        bool expectAB;
    };
    node.SetGroupCExpanded(1);
    // The cases build on each other, so their order matters. Starting with C open and AB closed, 3
    // opens AB, 2 closes AB, 2 closes C, 5 opens C and 1 opens AB again.
    for (const Case& c :
         {Case{false, 3, true, true}, Case{false, 2, true, false}, Case{true, 2, false, false},
          Case{true, 5, true, false}, Case{false, 1, true, true}})
    {
        if (c.groupC)
            node.SetGroupCExpanded(c.value);
        else
            node.SetGroupsABExpanded(c.value);
        EXPECT_EQ(node.IsGroupCExpanded(), c.expectC) << c.value;
        EXPECT_EQ(node.AreGroupsABExpanded(), c.expectAB) << c.value;
        EXPECT_TRUE(node->IsPlaceholder());
    }
    // An exact comparison, so it also shows that the steps above left no other flag behind. Both
    // expansion bits are set after the last case, and the placeholder flag was never touched.
    EXPECT_EQ(node->GetFlags(), QoRDFGUINodeImpl::F_GROUP_C_EXPANDED |
                                    QoRDFGUINodeImpl::F_GROUPS_AB_EXPANDED | QoRDFGUINodeImpl::F_PLACEHOLDER);
}

// A row stands for one statement. Depending on predicate and level it offers members for the list
// that is the statement's object, or an object for a statement that has none yet.
TEST_F(RDFActionListsTest, StatementRowListsByPredicateLevelAndObject)
{
    const char* const fixture = R"(
ex:U a owl:Class
ex:U owl:unionOf _:u
_:u rdf:first ex:K
_:u rdf:rest rdf:nil
ex:I a owl:Class
ex:I owl:intersectionOf _:i
_:i rdf:first ex:K
_:i rdf:rest rdf:nil
ex:O a owl:Class
ex:O owl:oneOf _:o
_:o rdf:first ex:x
_:o rdf:rest rdf:nil
ex:K a owl:Class
ex:op a owl:ObjectProperty
ex:dp a owl:DatatypeProperty
ex:x ex:dp "v"
ex:onto a owl:Ontology
ex:onto owl:versionInfo "1"
ex:R a owl:Restriction
ex:R owl:onProperty ex:op
ex:R owl:cardinality "1"^^xsd:nonNegativeInteger
)";
    using V = std::vector<std::string>;
    const std::string listClass = "list_append_T 15567 c1";
    const std::string listAnonymous = "list_append_blanknode_T 15585 c0";
    const std::string listRestriction = "ListAdd_Restriction_T 15586 c1";
    const std::string resourceObject = "AddObjectResource 15592 c1 owl:Thing";
    const std::string blankObject = "AddObjectResource 15588 c0 -";
    const std::string listObject = "AddObjectList 15348 c0";
    const std::string literalObject = "AddObjectLiteral 15593 c1";
    struct Case
    {
        QoRDFLanguageLevel level;
        const char* subject;
        const char* predicate; // the row of the subject's statement with this predicate
        // Also tells the two ex:dp statements of ex:x apart, the one with the value from the
        // document and the one added without an object.
        bool objectless;       // a statement of the predicate without object, added for the case
        V expected;
    };
    const std::string owl = "http://www.w3.org/2002/07/owl#";
    const std::string g = "http://example.org/g#";
    // At level 4 a union or an enumeration offers nothing more, while an intersection still takes
    // a named class or a restriction but no anonymous class. owl:versionInfo is the one row here
    // that offers a further literal although its statement has an object.
    const Case cases[] = {
        {3, "U", "unionOf", false, {listClass, listAnonymous, listRestriction}},
        {4, "U", "unionOf", false, {}},
        {3, "I", "intersectionOf", false, {listClass, listAnonymous, listRestriction}},
        {4, "I", "intersectionOf", false, {listClass, listRestriction}},
        {3, "O", "oneOf", false, {"list_append_T 15570 c1"}},
        {4, "O", "oneOf", false, {}},
        // Object-less rows of user properties.
        {3, "x", "op", true, {resourceObject, blankObject, listObject}},
        {3, "x", "dp", true, {literalObject}},
        {1,
         "x",
         "dp",
         true,
         {"AddObjectResource 15592 c1 rdfs:Resource", blankObject, listObject, literalObject}},
        // A row with an object offers nothing more; owl:versionInfo at OWL DL a literal only.
        {3, "x", "dp", false, {}},
        {3, "onto", "versionInfo", false, {literalObject}},
        // Ontology properties without object: an ontology.
        {3, "onto", "imports", true, {"AddObjectResource 15393 c1 owl:Ontology"}},
    };
    for (const Case& c : cases)
    {
        // Loads anew for each case, because some cases add a statement to the model that the later
        // ones must not see.
        LoadTriples(fixture, c.level);
        // The names op and dp get the namespace of the test document, all others that of OWL. The
        // conversion to std::string matters, as comparing the plain pointers would not compare the
        // texts.
        const std::string predicateURI =
            (std::string(c.predicate) == "op" || std::string(c.predicate) == "dp" ? g : owl) + c.predicate;
        // Registers the predicate if needed: owl:imports occurs nowhere in the document, so a mere
        // lookup would not find it.
        const QoRDFResource predicate =
            GetOrRegisterResource(Repository(), QoString::FromUTF8(predicateURI).c_str());
        const QoRDFResource subject = L(c.subject);
        if (c.objectless)
        {
            // The file format has no way to write a statement without an object, so it is created
            // in the loaded model.
            ASSERT_FALSE(
                CreateStatement(Repository(), subject, predicate, QoRDFResource(), nullptr).IsNull());
        }
        QoRDFStatement statement;
        for (const QoRDFStatement& s : subject.GetStatements())
        {
            // Matches when the statement lacks an object exactly if the case asks for that.
            // Without this second condition ex:x with ex:dp could pick the wrong one of its two
            // statements.
            if (s.GetPredicate().IsSame(predicate) &&
                (s.GetObjectKind() == QoRDFStatement::OBJECT_NONE) == c.objectless)
                statement = s;
        }
        ASSERT_FALSE(statement.IsNull()) << c.subject << " " << c.predicate;
        // Kept in a variable of its own because the row refers to it by plain pointer until the
        // comparison is done.
        QoRDFGUINode owner = N(c.subject);
        QoRDFGUINode row = QoRDFGUINode::Create(statement, 0, 0);
        row->SetParent(owner.GetPointer());
        EXPECT_EQ(Actions(row), c.expected) << "level " << c.level << " " << c.subject << " " << c.predicate
                                            << (c.objectless ? " (no object)" : "");
    }
    // owl:oneOf of a data range: a literal member.
    LoadTriples("ex:D a owl:DataRange\nex:D owl:oneOf _:d\n_:d rdf:first \"a\"\n_:d rdf:rest rdf:nil\n", 3);
    QoRDFGUINode range = N("D");
    // On failure the message lists the triples of the model, which shows whether loading or node
    // creation went wrong.
    ASSERT_FALSE(range.IsNull()) << ::testing::PrintToString(RDFMainTriples(Repository()));
    EXPECT_EQ(range->GetKindAndType(), std::make_pair(37, int32_t(QO_NODE_RELATION)));
    QoRDFGUINode one;
    for (const QoRDFGUINode& child : range->GetChildGroupC())
    {
        // Picks the owl:oneOf row by its kind, 28, so that the check does not depend on its
        // position among the children.
        if (child->GetKind() == 28)
            one = child;
    }
    ASSERT_FALSE(one.IsNull());
    // The members of a data range are values, so the command appends a literal. For the class ex:O
    // above, the same predicate offers list_append_T instead.
    EXPECT_EQ(Actions(one), V{"list_append_literal 15593 c1"});
}

TEST_F(RDFActionListsTest, StatementRowItemActions)
{
    LoadAt(3);
    // A cardinality constraint row deletes through the predicate-row deletion.
    const char* const fixture = R"(
ex:C a owl:Class
ex:C rdfs:subClassOf _:r
_:r a owl:Restriction
_:r owl:onProperty ex:p
_:r owl:cardinality "1"^^xsd:nonNegativeInteger
ex:p a owl:ObjectProperty
ex:x ex:p ex:y
)";
    LoadTriples(fixture, 3);
    QoRDFGUINode c = N("C");
    QoRDFGUINode property = c->GetChildGroupA().at(0)->GetChildGroupC().at(0);
    // Stops the test if the path led to another node, before group B of that node is read below.
    ASSERT_EQ(RDFNodeLine(property), "13/60 ex:p");
    QoRDFGUINode cardinality = property->GetChildGroupB().at(0);
    QoRDFGUIAction roles[15];
    // A constraint row offers its deletion and nothing else, so a single slot is filled.
    EXPECT_EQ(cardinality->CollectItemActions(roles), 1);
    EXPECT_EQ(RDFRoleLines(roles), std::vector<std::string>{"0: delete_predicate_reference 0 c5"});
    // A user property row: delete and rename the predicate.
    QoRDFGUINode x = N("x");
    // ex:x has no rdf:type, and the row of its one statement comes first in group C.
    QoRDFGUINode row = x->GetChildGroupC().at(0);
    QoRDFGUIAction rowRoles[15];
    EXPECT_EQ(row->CollectItemActions(rowRoles), 2);
    EXPECT_EQ(RDFRoleLines(rowRoles),
              (std::vector<std::string>{"0: delete_predicate_reference 0 c5", "2: Rename_Predicate 0 c3 v"}));
}

// Compares two places where a restriction appears: directly as a row under rdfs:subClassOf, and
// inside a restriction node under owl:equivalentClass. Both restrictions have one constraint
// already, but only the first place offers more.
TEST_F(RDFActionListsTest, RestrictionPropertyRows)
{
    const char* const fixture = R"(
ex:C a owl:Class
ex:C rdfs:subClassOf _:r
ex:C owl:equivalentClass _:e
_:r a owl:Restriction
_:r owl:onProperty ex:p
_:r owl:allValuesFrom ex:C
_:e a owl:Restriction
_:e owl:onProperty ex:q
_:e owl:someValuesFrom ex:C
ex:p a owl:ObjectProperty
ex:q a owl:ObjectProperty
)";
    for (QoRDFLanguageLevel level : {3, 4})
    {
        LoadTriples(fixture, level);
        QoRDFGUINode c = N("C");
        // Under the rdfs:subClassOf group every constraint kind is offered (below OWL Lite hasValue too).
        QoRDFGUINode p = c->GetChildGroupA().at(0)->GetChildGroupC().at(0);
        ASSERT_EQ(RDFNodeLine(p), "13/60 ex:p");
        std::vector<std::string> expected = {"add_restriction_constraint 15596 c0",
                                             "add_restriction_constraint 15595 c0"};
        // The third constraint command is expected at level 3 only, so the list has three entries
        // there and two at level 4.
        if (level == 3)
            expected.push_back("add_restriction_constraint 15594 c0");
        EXPECT_EQ(Actions(p), expected) << level;
        QoRDFGUIAction roles[15];
        // Slots 0 and 2 delete the restriction and change its property. Slots 11 and 12 both hold
        // the command that sets a cardinality, so they can be told apart by their role and not by
        // the command name.
        EXPECT_EQ(p->CollectItemActions(roles), 4);
        EXPECT_EQ(
            RDFRoleLines(roles),
            (std::vector<std::string>{"0: delete_restriction 0 c5", "2: change_restriction_property 0 c3 v",
                                      "11: set_restriction_SetCardinality 0 c6 v",
                                      "12: set_restriction_SetCardinality 0 c6 v"}));
        // Inside a restriction node whose restriction already has its constraint: nothing more.
        QoRDFGUINode equivalent;
        for (const QoRDFGUINode& child : c->GetChildGroupC())
        {
            // Finds the owl:equivalentClass row by kind 49; the restriction node lies below it,
            // and the property row below that.
            if (child->GetKind() == 49)
                equivalent = child;
        }
        ASSERT_FALSE(equivalent.IsNull());
        QoRDFGUINode restriction = equivalent->GetChildGroupC().at(0);
        QoRDFGUINode q = restriction->GetChildGroupC().at(0);
        ASSERT_EQ(RDFNodeLine(q), "13/60 ex:q");
        // _:e has its owl:someValuesFrom, and this row stands for that one restriction, so no
        // further constraint is offered.
        EXPECT_TRUE(Actions(q).empty());
        // The constraint row deletes itself.
        QoRDFGUIAction constraintRoles[15];
        // Group B of the property row holds its constraints. The deletion has a command of its own
        // here, unlike the cardinality row in the test before, which is deleted as a predicate
        // reference.
        EXPECT_EQ(q->GetChildGroupB().at(0)->CollectItemActions(constraintRoles), 1);
        EXPECT_EQ(RDFRoleLines(constraintRoles),
                  std::vector<std::string>{"0: delete_restriction_constraint 0 c5"});
    }
}
