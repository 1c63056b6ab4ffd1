// Every action of the list, object, restriction, member and literal families on every node of the OWL
// test documents about restrictions, cardinalities, value constraints, class connectives and
// all-different sets: each run either succeeds, and undo gives back exactly the snapshot before and
// redo the one after (with the type flags a fresh computation gives), or fails and leaves the model as
// it was; no statement read from another document changes.

#include <gtest/gtest.h>

#include <filesystem>

#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFLiteralActions.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFRestrictionActions.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "tests/rdf/editing/RDFEditActionSupport.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"

namespace
{

// Walks the node tree below each listed class, gathers the edits that fit each node as attempts,
// and runs them one at a time against the loaded model. AttemptsFor builds the list for one node;
// the test counts the attempts of a whole tree, then rebuilds the tree for each number and picks
// the attempt with that number. This relies on the walk and AttemptsFor giving the same order each
// time. A successful run is undone before the next, so one set of imported statements serves as
// the baseline for a whole file.
struct Attempt
{
    QoRDFGUIAction action;
    QoRDFActionPath path;
    std::u16string value;
    QoRDFGUINode target;
};

// The actions of this branch that apply to the node, with a value each.
std::vector<Attempt> AttemptsFor(const QoRDFGUINode& node)
{
    using namespace qordf_actions;
    std::vector<Attempt> attempts;
    // Puts a raw action into its handle; the defaults suit a menu command that needs neither typed
    // text nor a drop target.
    auto add = [&](QoRDFGUIActionImpl* action, QoRDFActionPath path = QoRDFActionPath::NodeMenu,
                   std::u16string value = u"", QoRDFGUINode target = QoRDFGUINode()) {
        attempts.push_back({QoRDFGUIAction(action), path, std::move(value), std::move(target)});
    };
    const int32_t type = node->GetType();
    const QoSymbol own = node->GetResource();
    // A node may stand for a whole statement instead of a resource; several groups below depend on
    // which it is.
    const bool statement = own.IsClass(QoRDFStatement::GetClassRecord());
    const QoRDFGUINode parent = node.GetParent();
    if (type == QO_NODE_RESTRICTION_PROPERTY)
    {
        add(new QoRDFGUIActionImpl_delete_restriction(node));
        add(new QoRDFGUIActionImpl_add_restriction_constraint(node, 35));
        // The three typed numbers, one of them negative, need not be accepted: the test takes a
        // refusal too, provided the model stays as it was.
        add(new QoRDFGUIActionImpl_set_restriction_SetCardinality(node, true), QoRDFActionPath::InPlaceEdit,
            u"2");
        add(new QoRDFGUIActionImpl_set_restriction_SetCardinality(node, false), QoRDFActionPath::InPlaceEdit,
            u"1");
        add(new QoRDFGUIActionImpl_set_restriction_SetCardinality(node, false), QoRDFActionPath::InPlaceEdit,
            u"-1");
        // owl:Thing is a class, not a property, so this tries a name of the wrong sort.
        add(new QoRDFGUIActionImpl_change_restriction_property(node), QoRDFActionPath::InPlaceEdit,
            u"http://www.w3.org/2002/07/owl#Thing");
    }
    if (type == QO_NODE_CARDINALITY_CONSTRAINT || (type == QO_NODE_RESTRICTION && statement))
        add(new QoRDFGUIActionImpl_delete_restriction_constraint(node));
    if (type == QO_NODE_LITERAL)
    {
        add(new QoRDFGUIActionImpl_set_literal_value(node), QoRDFActionPath::InPlaceEdit, u"7");
        add(new QoRDFGUIActionImpl_set_literal_type(node), QoRDFActionPath::InPlaceEdit, u"");
        add(new QoRDFGUIActionImpl_set_literal_language(node), QoRDFActionPath::InPlaceEdit, u"en");
    }
    if (statement && node->GetKind() >= 40 && node->GetKind() <= 41)
    {
        add(new ListAppendClass(node));
        add(new ListAppendRestriction(node));
        add(new QoRDFGUIActionImpl_list_append_literal(node));
        const QoRDFGUINodeList rows = node->GetChildGroupC();
        // Dropping the last row on the first needs two different rows, so shorter lists get no
        // move.
        if (rows.size() >= 2)
            add(new QoRDFGUIActionImpl_move_list_item(rows.back()), QoRDFActionPath::Drop, u"", rows.front());
    }
    // A root node has no parent statement from which an object could be removed.
    if (!parent.IsNull() && type != QO_NODE_LITERAL && type != QO_NODE_CARDINALITY_CONSTRAINT)
        add(new QoRDFGUIActionImpl_remove_object(node));
    if (node->IsStructuralPredicate() || (statement && type != QO_NODE_LITERAL))
    {
        add(new QoRDFGUIActionImpl_delete_predicate_reference(node));
        add(new QoRDFGUIActionImpl_AddObjectResource(node, nullptr, 0));
    }
    if (type == QO_NODE_CLASS && parent.IsNull())
    {
        attempts.push_back({MakeAddClassMemberAction(node), QoRDFActionPath::NodeMenu, u"", QoRDFGUINode()});
        add(new QoRDFGUIActionImpl_Add_label(node, QoSymbol(), QoSymbol()));
        add(new QoRDFGUIActionImpl_Add_Predicate(node));
    }
    return attempts;
}

// The statements of other documents, which no action may change.
std::string ImportedStatements(QoRDFRepository* repository)
{
    // The text follows the order of the predicate index, so a changed order of imported statements
    // counts as a difference as well.
    std::string text;
    for (const QoRDFStatement& statement : repository->GetPredicateIndex())
    {
        if (statement.IsFromOtherDocument())
            text += RDFStatementText(statement) + "\n";
    }
    return text;
}

} // namespace

class RDFEditActionsOwlTest : public RDFEditActionTestBase
{
};

TEST_F(RDFEditActionsOwlTest, EveryActionOnEveryNodeKeepsTheContract)
{
    const std::filesystem::path owl1 = std::filesystem::path(QO_TESTDATA_DIR) / "owl-tests" / "owl1";
    if (!std::filesystem::exists(owl1))
        QO_SKIP_OR_FAIL_UNDER_CI() << "missing " << owl1;
    std::vector<std::string> files;
    for (const char* folder : {"Restriction", "cardinality", "someValuesFrom", "allValuesFrom", "unionOf",
                               "intersectionOf", "oneOf", "AllDifferent", "distinctMembers"})
    {
        for (const auto& entry : std::filesystem::directory_iterator(owl1 / folder))
        {
            // rfind with position 0 tests for a prefix: files whose names begin with Manifest are
            // left out.
            if (entry.path().extension() == ".rdf" &&
                entry.path().filename().string().rfind("Manifest", 0) != 0)
                files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes the stride below pick the same files on each
    // run.
    std::sort(files.begin(), files.end());
    // A share in the ordinary run; every file in the release run.
    const size_t step = RDFPeer::FullRun() ? 1 : 3;
    size_t runs = 0, succeeded = 0;
    for (size_t f = 0; f < files.size(); f += step)
    {
        SCOPED_TRACE(files[f]);
        // Nodes and undo steps of the previous document are dropped before the next one is loaded.
        roots.clear();
        undo.manager.ClearAll();
        LoadFile(files[f], 3);
        // HasFailure also counts failed EXPECT checks, so a failure in one file ends the test once
        // the next file is loaded.
        if (HasFailure())
            return;
        const std::string imported = ImportedStatements(Repository());
        QoRDFGUINodeList classes;
        ListClasses(*context, &classes, false);
        for (const QoRDFGUINode& top : classes)
        {
            // Each attempt on freshly built nodes: an earlier run may have changed what they show.
            std::vector<size_t> counts;
            {
                // The inner block ends the probe tree's life before the first action runs.
                QoRDFGUINode probe = QoRDFGUINode::Create(top.GetResource(), 0, 0);
                size_t count = 0;
                RDFWalkTree(probe, [&](const QoRDFGUINode& node, int) { count += AttemptsFor(node).size(); });
                counts.push_back(count);
            }
            // Quadratic by design of the loop: a tree with n attempts is walked once to count and
            // once more for each k.
            for (size_t k = 0; k < counts[0]; ++k)
            {
                QoRDFGUINode fresh = QoRDFGUINode::Create(top.GetResource(), 0, 0);
                Attempt attempt;
                size_t index = 0;
                RDFWalkTree(fresh,
                            [&](const QoRDFGUINode& node, int)
                            {
                                for (Attempt& a : AttemptsFor(node))
                                {
                                    // The index runs on across nodes: if the first gives three
                                    // attempts and the second four, k = 4 picks the second attempt
                                    // of the second node.
                                    if (index++ == k)
                                        attempt = a;
                                }
                            });
                // A rebuilt tree that yields fewer attempts than the probe has no number k, and
                // the remaining numbers are skipped.
                if (attempt.action.IsNull())
                    break;
                SCOPED_TRACE(::testing::Message()
                             << typeid(*attempt.action.GetPointer()).name() << " #" << k);
                const std::string before = Snapshot();
                const QoRDFActionRun run =
                    RunRDFGUIAction(attempt.action, &undo, 0, attempt.path, QoSymbol(attempt.value.c_str()),
                                    attempt.target, attempt.target.GetResource());
                ++runs;
                // Checked straight after the run, before undo could hide a change.
                EXPECT_EQ(ImportedStatements(Repository()), imported);
                if (!run.succeeded)
                {
                    EXPECT_EQ(Snapshot(), before);
                    continue;
                }
                ++succeeded;
                const std::string after = Snapshot();
                // Flags kept up to date by the edit must equal those computed from scratch.
                EXPECT_EQ(after, RDFFreshFlagsSnapshot(Repository(), TF_COMPLETE));
                ASSERT_TRUE(undo.Undo());
                ASSERT_EQ(Snapshot(), before);
                ASSERT_TRUE(undo.Redo());
                ASSERT_EQ(Snapshot(), after);
                // The second undo leaves the model as the next attempt expects to find it.
                ASSERT_TRUE(undo.Undo());
                ASSERT_EQ(Snapshot(), before);
            }
        }
    }
    // Rounds up: ten files with a step of three are the indexes 0, 3, 6 and 9, so four documents.
    std::cout << "[ runs ] " << runs << " actions on " << (files.size() + step - 1) / step << " documents, "
              << succeeded << " succeeded\n";
    // Without this, a run in which all actions were refused would pass.
    EXPECT_GT(succeeded, 0u);
}
