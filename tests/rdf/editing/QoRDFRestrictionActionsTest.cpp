// The restriction actions through the restriction property rows of the views: add a restriction, add a
// constraint, set a cardinality bound, change the property, delete a constraint and delete a row's
// restrictions; with undo and redo to the exact snapshots and the refusals 15334, 15342, 15347 and
// 15491 leaving the model as it was.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFRestrictionActions.h"
#include "resources/resource.h"
#include "tests/rdf/editing/RDFEditActionSupport.h"

namespace
{

const char* const Restrictions = R"(
ex:B a owl:Class
ex:C a owl:Class
ex:S a owl:Class
ex:S rdfs:subClassOf ex:B
ex:S rdfs:subClassOf _:r1
_:r1 a owl:Restriction
_:r1 owl:onProperty ex:p
_:r1 owl:someValuesFrom ex:B
ex:S rdfs:subClassOf _:r2
_:r2 a owl:Restriction
_:r2 owl:onProperty ex:q
_:r2 owl:minCardinality "1"^^xsd:nonNegativeInteger
ex:S rdfs:subClassOf _:r3
_:r3 a owl:Restriction
_:r3 owl:onProperty ex:q
_:r3 owl:maxCardinality "3"^^xsd:nonNegativeInteger
ex:N a owl:Class
ex:N rdfs:subClassOf _:r4
_:r4 a owl:Restriction
_:r4 owl:onProperty ex:p
_:r4 owl:cardinality "2"^^xsd:nonNegativeInteger
ex:I a owl:Class
ex:I owl:intersectionOf _:l1
_:l1 rdf:first ex:B
_:l1 rdf:rest _:l2
_:l2 rdf:first _:r5
_:l2 rdf:rest rdf:nil
_:r5 a owl:Restriction
_:r5 owl:onProperty ex:p
_:r5 owl:allValuesFrom ex:B
ex:Q a owl:Class
ex:Q owl:equivalentClass _:r6
_:r6 a owl:Restriction
_:r6 owl:onProperty ex:q
_:r6 owl:hasValue ex:i
ex:R a owl:Class
ex:p a owl:ObjectProperty
ex:q a owl:ObjectProperty
ex:o a owl:ObjectProperty
ex:i a ex:B
)";

} // namespace

class RDFRestrictionActionsTest : public RDFEditActionTestBase
{
protected:
    // The effective bounds a fresh row of the property under the class shows, "min..max".
    std::string Bounds(const std::string& top, const std::string& row)
    {
        // Rows found earlier are let go first, so that the bounds come from a row looked up after
        // the last change and not from one built before it.
        roots.clear();
        const QoRDFCardinalityBounds bounds = Find(top, row).GetCardinalityBounds();
        // A missing bound prints as "-", so a minimum of 1 without a maximum reads "1..-".
        return (bounds.minimum.IsNull() ? std::string("-") : RDFUtf8(bounds.minimum)) + ".." +
               (bounds.maximum.IsNull() ? std::string("-") : RDFUtf8(bounds.maximum));
    }
};

using OWL = QoRDFVocabularyOWL;
using RDFS = QoRDFVocabularyRDFS;

TEST_F(RDFRestrictionActionsTest, AddRestriction)
{
    LoadTriples(Restrictions, 3);
    QoRDFGUIAction add(new QoRDFGUIActionImpl_add_restriction(GroupUnder("R", RDFS::psz_subClassOf)));
    EXPECT_EQ(add->GetCategory(), QO_ACTION_ADD_AND_RENAME);
    EXPECT_EQ(add->commandId, 15586);
    // Every blank node prints as _:b in these lines, so the new restriction matches whatever its
    // label is. Two blank nodes with the same change give the same line twice, and the expected
    // list must then hold it twice.
    RunAndCheck(add, {"+ _:b owl:onProperty owl:ObjectProperty", "+ _:b rdf:type owl:Restriction",
                      "+ ex:R rdfs:subClassOf _:b"});
    // Under rdfs:subClassOf only the placeholder property is reported, ready to be replaced by a
    // real one.
    ASSERT_EQ(add->created.size(), 1u);
    EXPECT_EQ(RDFShortTerm(add->created[0]), "owl:ObjectProperty");

    // Under another group the new restriction comes first, then its placeholder property.
    QoRDFGUIAction equivalent(new QoRDFGUIActionImpl_add_restriction(Find("Q", "9/49")));
    RunAndCheck(equivalent, {"+ _:b owl:onProperty owl:ObjectProperty", "+ _:b rdf:type owl:Restriction",
                             "+ ex:Q owl:equivalentClass _:b"});
    ASSERT_EQ(equivalent->created.size(), 2u);
    EXPECT_EQ(RDFShortTerm(equivalent->created[1]), "owl:ObjectProperty");
    EXPECT_FALSE(equivalent->created[0] == equivalent->created[1]);
}

// A new restriction starts on the placeholder owl:ObjectProperty. While one such restriction is
// still unnamed under ex:S, a second add is refused, and the refusal reports the existing
// placeholder in created, so that the view can lead the user to it.
TEST_F(RDFRestrictionActionsTest, SecondRestrictionBeforeNamingThePropertyIsRefused)
{
    LoadTriples(Restrictions, 3);
    ASSERT_TRUE(Run(QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction(Find("S", "6/38")))).succeeded);
    // The group is looked up anew, because the row used for the first add was built before that
    // restriction existed.
    roots.clear();
    QoRDFGUIAction again(new QoRDFGUIActionImpl_add_restriction(Find("S", "6/38")));
    RunAndRefuse(again, IDS_RDF_EDIT_CHOOSE_PROPERTY);
    ASSERT_EQ(again->created.size(), 1u);
    EXPECT_EQ(RDFShortTerm(again->created[0]), "owl:ObjectProperty");
}

TEST_F(RDFRestrictionActionsTest, AddConstraint)
{
    LoadTriples(Restrictions, 3);
    // Every restriction on ex:p under ex:S has its constraint: a second restriction takes the new one.
    QoRDFGUIAction all(new QoRDFGUIActionImpl_add_restriction_constraint(Find("S", "13/60 ex:p"), 35));
    EXPECT_EQ(all->commandId, 15596);
    EXPECT_EQ(all->GetCategory(), QO_ACTION_ADD);
    // The restriction on ex:p already has owl:someValuesFrom ex:B, so kind 35 cannot go into it. A
    // second restriction on ex:p is made instead, with owl:allValuesFrom still without an object.
    RunAndCheck(all, {"+ _:b owl:allValuesFrom (none)", "+ _:b owl:onProperty ex:p",
                      "+ _:b rdf:type owl:Restriction", "+ ex:S rdfs:subClassOf _:b"});
    // A restriction that is not shown by property holds one constraint.
    RunAndRefuse(
        QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(Find("I", "13/60 ex:p"), 36)),
        IDS_RDF_EDIT_ONE_CONSTRAINT);
    // The same rule through owl:equivalentClass: the only restriction there already has its
    // owl:hasValue.
    RunAndRefuse(
        QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(Find("Q", "13/60 ex:q"), 34)),
        IDS_RDF_EDIT_ONE_CONSTRAINT);
    // Captions and command ids by kind; the cardinality kinds have none.
    const std::pair<int32_t, int32_t> kinds[] = {{34, 15594}, {35, 15596}, {36, 15595}, {56, 0},
                                                 {57, 0},     {58, 0},     {7, 0}};
    // The constructor alone settles the command id, so an empty node is enough here and no action
    // is run. Kind 7 stands for the kinds that are neither a value constraint nor a cardinality,
    // and gets 0 as well.
    for (const auto& [kind, id] : kinds)
        EXPECT_EQ(QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(QoRDFGUINode(), kind))
                      ->commandId,
                  id)
            << kind;
}

TEST_F(RDFRestrictionActionsTest, CardinalityBoundsAreTheEffectiveOnes)
{
    LoadTriples(Restrictions, 3);
    // The two bounds come from two restrictions, the minimum 1 from one and the maximum 3 from the
    // other, yet one row shows them together. Under ex:N a single owl:cardinality of 2 gives both
    // ends.
    EXPECT_EQ(Bounds("S", "13/60 ex:q"), "1..3");
    EXPECT_EQ(Bounds("N", "13/60 ex:p"), "2..2");
    struct Case
    {
        const char* top;
        const char* row;
        // True sets the lower bound, false the upper one.
        bool minimum;
        // The text as typed; an empty text removes the bound.
        const char16_t* value;
        std::string after;
    };
    // Each case changes one end and keeps the other: a maximum of 5 on 2..2 gives 2..5, so the
    // exact cardinality is split. The ends are not compared, so a minimum of 3 on 2..2 gives 3..2.
    // A minimum of 0 is kept as 0 and not treated as a missing bound. The last value is 2^64 - 1,
    // the largest one accepted.
    const Case cases[] = {
        {"S", "13/60 ex:q", true, u"2", "2..3"},
        {"S", "13/60 ex:q", false, u"1", "1..1"},
        {"S", "13/60 ex:q", false, u"", "1..-"},
        {"S", "13/60 ex:q", true, u"0", "0..3"},
        {"N", "13/60 ex:p", true, u"3", "3..2"},
        {"N", "13/60 ex:p", false, u"5", "2..5"},
        {"N", "13/60 ex:p", true, u"2", "2..2"},
        {"S", "13/60 ex:q", true, u"18446744073709551615", "18446744073709551615..3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.top << (c.minimum ? " min " : " max ") << Utf8(std::u16string_view(c.value)));
        const std::string before = Snapshot();
        const std::string bounds = Bounds(c.top, c.row);
        QoRDFGUIAction set(
            new QoRDFGUIActionImpl_set_restriction_SetCardinality(Find(c.top, c.row), c.minimum));
        EXPECT_EQ(set->GetCategory(), QO_ACTION_SET_VALUE);
        EXPECT_TRUE(set->NeedsValue());
        const QoRDFActionRun run = Run(set, QoRDFActionPath::InPlaceEdit, c.value);
        ASSERT_TRUE(run.succeeded) << Utf8(set->message.View());
        EXPECT_EQ(Bounds(c.top, c.row), c.after);
        const std::string after = Snapshot();
        // The type flags kept up to date by the edit must agree with flags computed afresh from
        // the statements.
        EXPECT_EQ(after, RDFFreshFlagsSnapshot(Repository(), TF_COMPLETE));
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
        // The bounds are read again through a new row, which shows that undo restored the
        // restrictions themselves and not just the text of the snapshot.
        EXPECT_EQ(Bounds(c.top, c.row), bounds);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Snapshot(), after);
        // The last undo puts the model back for the next case, whose expected result counts from
        // the loaded bounds.
        ASSERT_TRUE(undo.Undo());
    }
    // Equal bounds make one owl:cardinality constraint typed xsd:nonNegativeInteger.
    ASSERT_TRUE(Run(QoRDFGUIAction(new QoRDFGUIActionImpl_set_restriction_SetCardinality(
                        Find("S", "13/60 ex:q"), false)),
                    QoRDFActionPath::InPlaceEdit, u"1")
                    .succeeded);
    roots.clear();
    // A maximum of 1 meets the existing minimum of 1, so the row ends up with one exact constraint
    // in place of the separate minimum and maximum.
    EXPECT_EQ(RDFGroupLines(Find("S", "13/60 ex:q")->GetChildGroupB()),
              std::vector<std::string>{"16/56 [owl:cardinality \"1\"^^xsd:nonNegativeInteger]"});
}

TEST_F(RDFRestrictionActionsTest, CardinalityRefusals)
{
    LoadTriples(Restrictions, 3);
    // Only plain digits count: a sign, a letter, a leading space and a decimal point are each
    // refused. The last text is 2^64, one more than the largest value accepted in the test above.
    for (const char16_t* text : {u"-1", u"2a", u"+3", u" 1", u"1.0", u"18446744073709551616"})
    {
        SCOPED_TRACE(Utf8(std::u16string_view(text)));
        RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_set_restriction_SetCardinality(
                         Find("S", "13/60 ex:q"), false)),
                     IDS_RDF_EDIT_BAD_CARDINALITY, QoRDFActionPath::InPlaceEdit, text);
    }
    // A single restriction that already has a value constraint takes no cardinality.
    RunAndRefuse(
        QoRDFGUIAction(new QoRDFGUIActionImpl_set_restriction_SetCardinality(Find("I", "13/60 ex:p"), true)),
        IDS_RDF_EDIT_ONE_CONSTRAINT, QoRDFActionPath::InPlaceEdit, u"1");
}

// The new property is written into the restrictions shown on the row; their constraints stay as
// they are. Each checked change is undone again, which is why ex:o is free for the second change
// and the row of ex:p can still be found for the refusals.
TEST_F(RDFRestrictionActionsTest, ChangeProperty)
{
    LoadTriples(Restrictions, 3);
    QoRDFGUIAction change(new QoRDFGUIActionImpl_change_restriction_property(Find("S", "13/60 ex:p")));
    EXPECT_EQ(change->GetCategory(), QO_ACTION_CHANGE_REFERENCE);
    RunAndCheck(change, {"+ _:b owl:onProperty ex:o", "- _:b owl:onProperty ex:p"},
                QoRDFActionPath::InPlaceEdit, u"http://example.org/g#o");
    // Both restrictions on ex:q under ex:S follow.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_change_restriction_property(Find("S", "13/60 ex:q"))),
                {"+ _:b owl:onProperty ex:o", "+ _:b owl:onProperty ex:o", "- _:b owl:onProperty ex:q",
                 "- _:b owl:onProperty ex:q"},
                QoRDFActionPath::InPlaceEdit, u"http://example.org/g#o");
    // ex:S already has restrictions on ex:q, and two rows of one property under one class would
    // merge, so the change is refused.
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_change_restriction_property(Find("S", "13/60 ex:p"))),
                 IDS_RDF_EDIT_RESTRICTION_EXISTS, QoRDFActionPath::InPlaceEdit, u"http://example.org/g#q");
    // No resource has this name. The action does not create the property, and it fails with no
    // message id to expect.
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_change_restriction_property(Find("S", "13/60 ex:p"))),
                 0, QoRDFActionPath::InPlaceEdit, u"http://example.org/g#missing");
    // The same property: nothing to do, nothing recorded.
    const std::string before = Snapshot();
    QoRDFGUIAction same(new QoRDFGUIActionImpl_change_restriction_property(Find("S", "13/60 ex:p")));
    EXPECT_TRUE(Run(same, QoRDFActionPath::InPlaceEdit, u"http://example.org/g#p").succeeded);
    EXPECT_EQ(Snapshot(), before);
}

// What goes with a constraint depends on how many restrictions share the row. On ex:p there is
// one, which survives without a constraint; on ex:q there are two, so the one that held the
// minimum is removed whole and the one with the maximum 3 remains.
TEST_F(RDFRestrictionActionsTest, DeleteConstraints)
{
    LoadTriples(Restrictions, 3);
    // The only constraint of a restriction: the restriction stays.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_delete_restriction_constraint(Find("S", "8/36"))),
                {"- _:b owl:someValuesFrom ex:B"});
    // One of two restrictions shown on one row: that restriction goes with its superclass statement.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_delete_restriction_constraint(Find("S", "16/58"))),
                {"- _:b owl:minCardinality \"1\"^^xsd:nonNegativeInteger", "- _:b owl:onProperty ex:q",
                 "- _:b rdf:type owl:Restriction", "- ex:S rdfs:subClassOf _:b"});
}

TEST_F(RDFRestrictionActionsTest, DeleteRestrictions)
{
    LoadTriples(Restrictions, 3);
    struct Case
    {
        const char* top;
        const char* row;
        std::vector<std::string> diff;
    };
    // In the list case the cell of the removed member goes and the cell before it now ends the
    // list. Its new "rdf:rest rdf:nil" does not show up as a change, since the removed cell had
    // the same line and both cells print as _:b.
    const Case cases[] = {
        // Two restrictions on ex:q, among other superclasses: their statements go.
        {"S",
         "13/60 ex:q",
         {"- _:b owl:maxCardinality \"3\"^^xsd:nonNegativeInteger",
          "- _:b owl:minCardinality \"1\"^^xsd:nonNegativeInteger", "- _:b owl:onProperty ex:q",
          "- _:b owl:onProperty ex:q", "- _:b rdf:type owl:Restriction", "- _:b rdf:type owl:Restriction",
          "- ex:S rdfs:subClassOf _:b", "- ex:S rdfs:subClassOf _:b"}},
        // The only superclass statement keeps its row without object.
        {"N",
         "13/60 ex:p",
         {"+ ex:N rdfs:subClassOf (none)", "- _:b owl:cardinality \"2\"^^xsd:nonNegativeInteger",
          "- _:b owl:onProperty ex:p", "- _:b rdf:type owl:Restriction", "- ex:N rdfs:subClassOf _:b"}},
        // A list member leaves the list.
        {"I",
         "13/60 ex:p",
         {"- _:b owl:allValuesFrom ex:B", "- _:b owl:onProperty ex:p", "- _:b rdf:first _:b",
          "- _:b rdf:rest _:b", "- _:b rdf:type owl:Restriction"}},
        // The object of a statement: the statement keeps its row.
        {"Q",
         "13/60 ex:q",
         {"+ ex:Q owl:equivalentClass (none)", "- _:b owl:hasValue ex:i", "- _:b owl:onProperty ex:q",
          "- _:b rdf:type owl:Restriction", "- ex:Q owl:equivalentClass _:b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.top);
        QoRDFGUIAction action(new QoRDFGUIActionImpl_delete_restriction(Find(c.top, c.row)));
        EXPECT_EQ(action->GetCategory(), QO_ACTION_DELETE);
        RunAndCheck(action, c.diff);
    }
}

// The row is put together by hand, since the views offer none for such a restriction. Each of the
// four actions has to notice this by itself and leave the model untouched.
TEST_F(RDFRestrictionActionsTest, MalformedRestrictionsOfferNothing)
{
    // A second owl:onProperty after the row's property: no entry, so every action fails unchanged.
    LoadTriples(std::string(Restrictions) + "ex:S rdfs:subClassOf _:bad\n_:bad a owl:Restriction\n"
                                            "_:bad owl:onProperty ex:o\n_:bad owl:onProperty ex:o\n",
                3);
    QoRDFGUINode row = QoRDFGUINode::Create(G("o"), QO_NODE_RESTRICTION_PROPERTY, 60);
    row->SetParent(Find("S", "6/38").GetPointer());
    roots.push_back(row);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(row, 35)), 0);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_delete_restriction(row)), 0);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_set_restriction_SetCardinality(row, true)), 0,
                 QoRDFActionPath::InPlaceEdit, u"1");
    // ex:C is in the model, so the change cannot fail for a missing target as it did with
    // ex:missing.
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_change_restriction_property(row)), 0,
                 QoRDFActionPath::InPlaceEdit, u"http://example.org/g#C");
}
