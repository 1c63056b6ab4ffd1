// Seeded random edits on the real ontologies: a random node (named, blank, predicate group, object
// row), a random action on it with a value taken from the document's names, a new name or a malformed
// one, each run as the views run it; undo and redo at random points, and at the end of a sequence
// undo of everything. A failed run leaves the model as it was; every undo and redo gives back the
// snapshot it must; the model at the end is the loaded one, whose graph rdflib finds isomorphic to
// rapper's reading and whose type flags are those a fresh computation gives.
//
// QO_EDITING_SEED picks the seed, QO_EDITING_SEQUENCES the number of sequences; the release run
// (QO_EDITING_FULL=1) takes every document at every level and 10,000 sequences.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFRestrictionActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"

namespace RDFRandom
{
using Maker = QoRDFGUIAction (*)(const QoRDFGUINode&);

template <class Action> QoRDFGUIAction Make(const QoRDFGUINode& node)
{
    return QoRDFGUIAction(new Action(node));
}

// Every statement action of the menus, whatever node it is offered on: an action that does not fit
// its node must refuse and leave the model as it was.
const Maker statementActions[] = {
    &Make<qordf_actions::AddSubClassOf>,
    &Make<qordf_actions::AddIntersectionOf>,
    &Make<qordf_actions::AddEquivalentClass>,
    &Make<qordf_actions::AddUnionOf>,
    &Make<qordf_actions::AddComplementOf>,
    &Make<qordf_actions::AddOneOf>,
    &Make<qordf_actions::AddDisjointWith>,
    &Make<qordf_actions::AddSubPropertyOf>,
    &Make<qordf_actions::AddDomain>,
    &Make<qordf_actions::AddRange>,
    &Make<qordf_actions::AddEquivalentProperty>,
    &Make<qordf_actions::AddInverseOf>,
    &Make<qordf_actions::AddSameAs>,
    &Make<qordf_actions::AddDifferentFrom>,
    &Make<qordf_actions::AddDistinctMembers>,
    &Make<qordf_actions::AddTypeThing>,
    &Make<qordf_actions::ToggleFunctional>,
    &Make<qordf_actions::ToggleInverseFunctional>,
    &Make<qordf_actions::ToggleTransitive>,
    &Make<qordf_actions::ToggleSymmetric>,
    &Make<qordf_actions::ToggleDeprecatedClass>,
    &Make<qordf_actions::ToggleDeprecatedProperty>,
    &Make<qordf_actions::SetSubClassOfClass>,
    &Make<qordf_actions::SetSubClassOfRDFSClass>,
    &Make<qordf_actions::SetEquivalentClassClass>,
    &Make<qordf_actions::SetComplementOfClass>,
    &Make<qordf_actions::SetDisjointWithClass>,
    &Make<qordf_actions::SetDomainClass>,
    &Make<qordf_actions::SetDomainRDFSClass>,
    &Make<qordf_actions::SetRangeClass>,
    &Make<qordf_actions::SetRangeRDFSClass>,
    &Make<qordf_actions::SetRangeDatatype>,
    &Make<qordf_actions::SetSubPropertyOfObject>,
    &Make<qordf_actions::SetSubPropertyOfDatatype>,
    &Make<qordf_actions::SetSubPropertyOfAnnotation>,
    &Make<qordf_actions::SetSubPropertyOfOntology>,
    &Make<qordf_actions::SetSubPropertyOfProperty>,
    &Make<qordf_actions::SetEquivalentPropertyObject>,
    &Make<qordf_actions::SetEquivalentPropertyDatatype>,
    &Make<qordf_actions::SetInverseOfObject>,
    &Make<qordf_actions::SetInverseOfDatatype>,
    &Make<qordf_actions::BlankSubClassOf>,
    &Make<qordf_actions::BlankEquivalentClass>,
    &Make<qordf_actions::BlankComplementOf>,
    &Make<qordf_actions::BlankDisjointWith>,
    &Make<qordf_actions::RestrictionSubClassOf>,
};
static_assert(std::size(statementActions) == 46);

// The list, object, restriction, annotation and member actions that run without a value.
const Maker moreActions[] = {
    &Make<QoRDFGUIActionImpl_Add_Predicate>,
    [](const QoRDFGUINode& n)
    { return QoRDFGUIAction(new QoRDFGUIActionImpl_AddObjectResource(n, nullptr, 0)); },
    [](const QoRDFGUINode& n) {
        return QoRDFGUIAction(
            new QoRDFGUIActionImpl_AddObjectResource(n, QoRDFVocabularyOWL::psz_Thing, 15592));
    },
    &Make<QoRDFGUIActionImpl_AddObjectLiteral>,
    &Make<QoRDFGUIActionImpl_AddObjectList>,
    &Make<QoRDFGUIActionImpl_delete_predicate_reference>,
    &Make<QoRDFGUIActionImpl_remove_object>,
    &Make<qordf_actions::ListAppendClass>,
    &Make<qordf_actions::ListAppendAnonymousClass>,
    &Make<qordf_actions::ListAppendRestriction>,
    &Make<QoRDFGUIActionImpl_list_append_literal>,
    &Make<QoRDFGUIActionImpl_add_restriction>,
    [](const QoRDFGUINode& n)
    { return QoRDFGUIAction(new QoRDFGUIActionImpl_add_restriction_constraint(n, 36)); },
    &Make<QoRDFGUIActionImpl_delete_restriction>,
    &Make<QoRDFGUIActionImpl_delete_restriction_constraint>,
    [](const QoRDFGUINode& n)
    { return QoRDFGUIAction(new QoRDFGUIActionImpl_Add_label(n, QoSymbol(), QoSymbol())); },
    [](const QoRDFGUINode& n)
    { return QoRDFGUIAction(new QoRDFGUIActionImpl_Add_comment(n, QoSymbol(), QoSymbol(u"en"))); },
    [](const QoRDFGUINode& n)
    {
        return QoRDFGUIAction(
            new QoRDFGUIActionImpl_add_ontology_property(n, 15395, QoRDFVocabularyOWL::psz_imports));
    },
    &Make<QoRDFGUIActionImpl_Add_OntologyProperty>,
    &Make<QoRDFGUIActionImpl_Add_AnnotationProperty>,
    [](const QoRDFGUINode& n) {
        return QoRDFGUIAction(
            new QoRDFGUIActionImpl_Add_list_member(15592, n, QoRDFVocabularyOWL::psz_Thing));
    },
    &MakeAddClassMemberAction,
};

// The predicates the views show as relation groups.
const char16_t* const groupPredicates[] = {
    QoRDFVocabularyRDF::psz_type,
    QoRDFVocabularyRDFS::psz_subClassOf,
    QoRDFVocabularyRDFS::psz_subPropertyOf,
    QoRDFVocabularyRDFS::psz_domain,
    QoRDFVocabularyRDFS::psz_range,
    QoRDFVocabularyOWL::psz_equivalentClass,
    QoRDFVocabularyOWL::psz_complementOf,
    QoRDFVocabularyOWL::psz_disjointWith,
    QoRDFVocabularyOWL::psz_equivalentProperty,
    QoRDFVocabularyOWL::psz_inverseOf,
    QoRDFVocabularyOWL::psz_sameAs,
    QoRDFVocabularyOWL::psz_differentFrom,
};

// Names no resource may take, or that name nothing.
const char16_t* const malformedNames[] = {
    u"",
    u" ",
    u"blank node 0",
    u"blank node 4294967297",
    u"http://exa mple.org/a b",
    u"nosuchprefix:Thing",
    u"::",
    u"<http://example.org/x>",
    u"\"a literal\"",
    u"_:",
    u"rdf:",
    u"#",
    u"\xFFFF\xD800",
};

size_t EnvCount(const char* name, size_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

struct Figures
{
    size_t sequences = 0, runs = 0, succeeded = 0, refused = 0, notRun = 0, undos = 0, redos = 0;
};
} // namespace RDFRandom

using namespace RDFRandom;

class RDFEditingRandomTest : public RDFEditingTestBase
{
protected:
    // A number below n.
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random); }
    bool Chance(unsigned percent) { return Below(100) < percent; }

    void LoadDocument(const std::string& path, QoRDFLanguageLevel level)
    {
        LoadFile(path, level);
        // The predicate groups stand for resources the views have registered already.
        for (const char16_t* predicate : groupPredicates)
            Repository()->RegisterResource(QoRDFResource(predicate));
    }

    // A failure, reported with the steps of its sequence that led to it (once a sequence).
    void Fail(const std::string& what)
    {
        ++failures;
        std::string steps;
        if (!logged)
        {
            for (const std::string& step : log)
                steps += "  " + step + "\n";
            logged = true;
        }
        if (failures <= 20)
            ADD_FAILURE() << where << ": " << what
                          << (steps.empty() ? "" : "steps of the sequence:\n" + steps);
    }

    QoRDFResource AnyResource(bool blank)
    {
        std::vector<QoRDFResource>& pool = blank ? blanks : named;
        if (pool.empty())
            return QoRDFResource();
        return pool[Below(pool.size())];
    }

    // The resources as the model holds them now.
    void TakePools()
    {
        named.clear();
        blanks.clear();
        for (const QoRDFResource& resource : Repository()->GetResources())
            (resource.GetKind() == QoRDFResource::KIND_URI ? named : blanks).push_back(resource);
    }

    // A random node where the views show one: a resource (named or blank), a predicate group under
    // one, or the object of one of its statements under the statement's row.
    QoRDFGUINode AnyNode(std::vector<QoRDFGUINode>& keep)
    {
        const size_t form = Below(4);
        QoRDFResource owner = AnyResource(form == 1 && !blanks.empty());
        if (owner.IsNull())
            owner = AnyResource(false);
        QoRDFGUINode node = QoRDFGUINode::Create(owner, 0, 0);
        if (form < 2)
            return node;
        keep.push_back(node);
        std::vector<QoRDFStatement> statements;
        for (const QoRDFStatement& statement : owner.GetStatements())
            statements.push_back(statement);
        if (form == 2)
        {
            QoRDFResource predicate;
            if (!statements.empty() && Chance(50))
                predicate = statements[Below(statements.size())].GetPredicate();
            else
                predicate =
                    Repository()->FindResourceByText(groupPredicates[Below(std::size(groupPredicates))]);
            // A group predicate renamed or deleted by an earlier step is no longer there.
            if (predicate.IsNull())
                return node;
            QoRDFGUINode group = QoRDFGUINode::Create(predicate, 0, 0);
            group->SetParent(node.GetPointer());
            return group;
        }
        std::vector<QoRDFStatement> withObject;
        for (const QoRDFStatement& statement : statements)
            if (!statement.GetObjectIfResource().IsNull())
                withObject.push_back(statement);
        if (withObject.empty())
            return node;
        const QoRDFStatement statement = withObject[Below(withObject.size())];
        QoRDFGUINode row = QoRDFGUINode::Create(statement, 0, 0);
        row->SetParent(node.GetPointer());
        if (Chance(25))
            return row;
        keep.push_back(row);
        QoRDFGUINode object = QoRDFGUINode::Create(statement.GetObjectIfResource(), 0, 0);
        object->SetParent(row.GetPointer());
        return object;
    }

    // A name for the value path: one of the document, a new one, or a malformed one.
    std::u16string AnyValue()
    {
        switch (Below(4))
        {
        case 0:
        {
            const QoRDFResource resource = AnyResource(Chance(20));
            if (!resource.IsNull())
                return std::u16string(GetResourceDisplayText(resource).View());
            [[fallthrough]];
        }
        case 1:
        {
            const QoRDFResource resource = AnyResource(false);
            if (!resource.IsNull())
                return std::u16string(resource.GetURI().c_str());
            [[fallthrough]];
        }
        case 2:
        {
            const std::string name = "http://example.org/random#N" + std::to_string(++newNames);
            return std::u16string(name.begin(), name.end());
        }
        default:
            return malformedNames[Below(std::size(malformedNames))];
        }
    }

    // One action on one node, run under the contract; the model stack follows the undo stack.
    void RunOne()
    {
        TakePools();
        std::vector<QoRDFGUINode> keep;
        const QoRDFGUINode node = AnyNode(keep);
        if (node.IsNull())
            return;
        QoRDFGUIAction action;
        QoRDFActionPath path = QoRDFActionPath::NodeMenu;
        std::u16string value;
        const size_t pick = Below(std::size(statementActions) + 6 + std::size(moreActions) + 3);
        const size_t more = std::size(statementActions) + 6;
        if (pick < std::size(statementActions))
            action = statementActions[pick](node);
        else if (pick >= more && pick < more + std::size(moreActions))
            action = moreActions[pick - more](node);
        else if (pick >= more)
        {
            // The value-taking ones: a predicate's new name, a cardinality, a restriction's property.
            path = QoRDFActionPath::InPlaceEdit;
            value = AnyValue();
            if (pick == more + std::size(moreActions))
                action = QoRDFGUIAction(new QoRDFGUIActionImpl_Rename_Predicate(node));
            else if (pick == more + std::size(moreActions) + 1)
            {
                action =
                    QoRDFGUIAction(new QoRDFGUIActionImpl_set_restriction_SetCardinality(node, Chance(50)));
                if (Chance(70))
                    value = Chance(10) ? u"18446744073709551615"
                                       : std::u16string(1, static_cast<char16_t>(u'0' + Below(4)));
            }
            else
                action = QoRDFGUIAction(new QoRDFGUIActionImpl_change_restriction_property(node));
        }
        else if (pick < std::size(statementActions) + 2)
        {
            action = QoRDFGUIAction(new QoRDFGUIActionImpl_rename_resource(node));
            path = QoRDFActionPath::InPlaceEdit;
            value = AnyValue();
        }
        else if (pick < std::size(statementActions) + 4)
            action = QoRDFGUIAction(new QoRDFGUIActionImpl_delete_resource(node));
        else
        {
            action = QoRDFGUIAction(new QoRDFGUIActionImpl_change_statement_resource(node, Chance(20)));
            path = QoRDFActionPath::TypedValue;
            value = AnyValue();
        }
        // Now and then a path the action is not meant for: it must not run, or keep the contract.
        if (Chance(5))
            path = static_cast<QoRDFActionPath>(Below(6));

        const QoSymbol on = node.GetResource();
        const std::string name =
            "action " + std::to_string(pick) + " \"" + Utf8(std::u16string_view(action->caption.View())) +
            "\" on " +
            (on.IsClass(QoRDFStatement::GetClassRecord()) ? RDFStatementText(QoRDFStatement(on))
                                                          : RDFTermText(on)) +
            " (type " + std::to_string(node->GetType()) + ") value \"" + Utf8(std::u16string_view(value)) +
            "\"";
        ++figures.runs;
        log.push_back(name);
        const QoRDFActionRun run = Run(action, path, value);
        const std::string after = Snapshot();
        if (!run.opened)
            Fail(name + ": no step opened");
        if (!run.ran)
            ++figures.notRun;
        else if (run.succeeded)
            ++figures.succeeded;
        else
            ++figures.refused;
        if (!run.succeeded && after != current)
            Fail(name + ": failed and left the model changed\n" + Diff(current, after));
        done.push_back({current, after, name});
        undone.clear();
        current = after;
    }

    void UndoOne()
    {
        const Step step = done.back();
        done.pop_back();
        ++figures.undos;
        log.push_back("undo");
        if (!undo.Undo())
            return Fail("undo of " + step.name + ": no step");
        current = Snapshot();
        if (current != step.before)
            Fail("undo of " + step.name + "\n" + Diff(step.before, current));
        undone.push_back(step);
    }

    void RedoOne()
    {
        const Step step = undone.back();
        undone.pop_back();
        ++figures.redos;
        log.push_back("redo");
        if (!undo.Redo())
            return Fail("redo of " + step.name + ": no step");
        current = Snapshot();
        if (current != step.after)
            Fail("redo of " + step.name + "\n" + Diff(step.after, current));
        done.push_back(step);
    }

    // One sequence from the loaded model back to it.
    void RunSequence(const std::string& original)
    {
        current = original;
        log.clear();
        logged = false;
        const size_t length = 1 + Below(8);
        for (size_t i = 0; i < length; ++i)
        {
            RunOne();
            if (!done.empty() && Chance(25))
            {
                for (size_t n = 1 + Below(3); n > 0 && !done.empty(); --n)
                    UndoOne();
            }
            if (!undone.empty() && Chance(50))
            {
                for (size_t n = 1 + Below(2); n > 0 && !undone.empty(); --n)
                    RedoOne();
            }
        }
        while (!done.empty())
            UndoOne();
        if (current != original)
            Fail("after undoing all\n" + Diff(original, current));
        const std::string fresh = RDFFreshFlagsSnapshot(Repository(), TF_COMPLETE);
        if (fresh != current)
            Fail("type flags after undoing all differ from a fresh computation\n" + Diff(fresh, current));
        undo.manager.ClearAll();
        undone.clear();
        ++figures.sequences;
    }

    static std::string Diff(const std::string& expected, const std::string& actual)
    {
        auto split = [](const std::string& text)
        {
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        std::string why;
        const std::vector<std::string> diff = RDFDiff(split(expected), split(actual));
        for (size_t i = 0; i < diff.size() && i < 8; ++i)
            why += diff[i] + "\n";
        return why;
    }

    struct Step
    {
        std::string before, after, name;
    };
    std::mt19937_64 random;
    std::vector<QoRDFResource> named, blanks;
    std::vector<Step> done, undone;
    std::string current;
    std::string where;
    std::vector<std::string> log;
    bool logged = false;
    size_t newNames = 0;
    size_t failures = 0;
    Figures figures;
};

TEST_F(RDFEditingRandomTest, SeededSequencesKeepTheContractAndUndoToTheLoadedGraph)
{
    if (!RDFPeer::RapperAvailable() || !PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper or python3 is not installed";
    const bool full = RDFPeer::FullRun();
    const uint64_t seed = EnvCount("QO_EDITING_SEED", 20240611);
    const size_t count = EnvCount("QO_EDITING_SEQUENCES", full ? 10000 : 60);
    random.seed(seed);

    // The documents and levels: all of them in the release run; else the RDF/XML files without
    // schema.org, each at a level the seed picks.
    std::vector<std::pair<std::string, QoRDFLanguageLevel>> documents;
    const std::vector<std::string> files = RDFPeer::OntologyFiles();
    for (size_t f = 0; f < files.size(); ++f)
    {
        if (full)
        {
            for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
                documents.emplace_back(files[f], level);
        }
        else if (!files[f].ends_with(".nt") && !files[f].ends_with("schemaorg-current-https.rdf"))
            documents.emplace_back(files[f], static_cast<QoRDFLanguageLevel>((seed + f) % 5));
    }
    const size_t each = (count + documents.size() - 1) / documents.size();

    RDFPeer::IsomorphismBatch batch;
    for (const auto& [path, level] : documents)
    {
        where = path.substr(path.rfind('/') + 1) + " level " + std::to_string(level);
        LoadDocument(path, level);
        const std::string original = Snapshot();
        if (RDFFreshFlagsSnapshot(Repository(), TF_COMPLETE) != original)
            Fail("the loaded type flags differ from a fresh computation");
        for (size_t i = 0; i < each && figures.sequences < count; ++i)
        {
            const size_t before = failures;
            RunSequence(original);
            // A model that did not come back is loaded again, so that one fault is reported once.
            if (failures != before && current != original)
            {
                LoadDocument(path, level);
                current = Snapshot();
                if (current != original)
                    Fail("loaded again, the model differs from the first load\n" + Diff(original, current));
            }
        }
        // The model the sequences came back to is rapper's graph of the file.
        std::string rapper;
        if (!RDFPeer::RapperGraph(path, rapper))
            Fail("rapper cannot read the file");
        else
            batch.Add(where, RDFPeer::KnownPeerDifferences(path, rapper),
                      RDFPeer::NTriples(RDFPeer::ModelGraph(Repository())));
    }
    for (const std::string& failure : batch.Failures())
        Fail("not rapper's graph after undoing all: " + failure);
    std::printf(
        "seed %llu: %zu sequences on %zu documents, %zu runs (%zu succeeded, %zu refused, %zu not run "
        "on their path), %zu undos, %zu redos; failures: %zu\n",
        static_cast<unsigned long long>(seed), figures.sequences, documents.size(), figures.runs,
        figures.succeeded, figures.refused, figures.notRun, figures.undos, figures.redos, failures);
    EXPECT_GE(figures.sequences, count);
    EXPECT_EQ(failures, 0u);
}
