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
#include <filesystem>
#include <random>

#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFCreateActions.h"
#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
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

// The terms the nodes register as they are shown (the type row, template label and comment rows, the
// owl:Thing of empty rows): registered at load, as a view showing the document has them.
const char16_t* const shownTerms[] = {
    QoRDFVocabularyOWL::psz_Thing,  QoRDFVocabularyRDF::psz_type,     QoRDFVocabularyRDFS::psz_Resource,
    QoRDFVocabularyRDFS::psz_label, QoRDFVocabularyRDFS::psz_comment,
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

// Values of the in-place editors besides names: numbers (cardinalities, literal values), language tags
// and datatypes, each with forms that must be refused or taken as plain text.
const char16_t* const numbers[] = {
    u"0",
    u"1",
    u"2",
    u"3",
    u"42",
    u"-1",
    u"1.5",
    u"007",
    u"4294967295",
    u"18446744073709551615",
    u"18446744073709551616",
    u"abc",
    u"",
    u"<a/>",
    u"text with blanks",
};
const char16_t* const tags[] = {
    u"en", u"de", u"en-US", u"fr-CA", u"", u"EN", u"not a tag", u"x", u"de-", u"123",
};
const char16_t* const datatypes[] = {
    u"xsd:integer",    u"xsd:string", u"xsd:nonNegativeInteger", u"http://www.w3.org/2001/XMLSchema#date",
    u"rdf:XMLLiteral", u"xsd:",       u"nosuchprefix:type",      u"",
    u"integer",
};

size_t EnvCount(const char* name, size_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

struct Figures
{
    size_t sequences = 0, runs = 0, succeeded = 0, refused = 0, notRun = 0, undos = 0, redos = 0;
    // Where the commands came from: command lists, item roles, drags, create and selection lists.
    size_t fromList = 0, fromRoles = 0, drags = 0, dragsMoved = 0, creates = 0, selections = 0;
};

// The OWL test documents (every folder, the manifests left out), in name order.
std::vector<std::string> OWLTestFiles()
{
    namespace fs = std::filesystem;
    const fs::path owl1 = fs::path(QO_TESTDATA_DIR) / "owl-tests" / "owl1";
    std::vector<std::string> files;
    if (!fs::exists(owl1))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(owl1))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".rdf" && !name.starts_with("Manifest") &&
            name != "OWLManifest.rdf")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}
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

        Record(action, node, "action " + std::to_string(pick), path, value);
    }

    static std::string Described(const QoRDFGUINode& node)
    {
        if (node.IsNull())
            return "(none)";
        const QoSymbol on = node.GetResource();
        return (on.IsClass(QoRDFStatement::GetClassRecord()) ? RDFStatementText(QoRDFStatement(on))
                                                             : RDFTermText(on)) +
               " (type " + std::to_string(node->GetType()) + ")";
    }

    // Runs the action as the views do and checks the contract: a step opens, a failure leaves the
    // model as it was, imported statements never change; the model stack follows the undo stack.
    void Record(const QoRDFGUIAction& action, const QoRDFGUINode& node, const std::string& what,
                QoRDFActionPath path, const std::u16string& value,
                const QoRDFGUINode& target = QoRDFGUINode(), const QoSymbol& targetResource = QoSymbol())
    {
        std::string name = what + " \"" + Utf8(std::u16string_view(action->caption.View())) + "\" (command " +
                           std::to_string(action->commandId) + ", category " +
                           std::to_string(action->GetCategory()) + ") on " + Described(node) + " path " +
                           std::to_string(static_cast<int>(path)) + " value \"" +
                           Utf8(std::u16string_view(value)) + "\"";
        if (path == QoRDFActionPath::Drop)
            name += " onto " + Described(target);
        ++figures.runs;
        log.push_back(name);
        const QoRDFActionRun run =
            RunRDFGUIAction(action, &undo, 0, path, QoSymbol(value.c_str()), target, targetResource);
        const std::string after = Snapshot();
        if (!importedLines.empty() && ImportedLines() != importedLines)
            Fail(name + ": an imported statement changed");
        if (!run.opened)
            Fail(name + ": no step opened");
        if (!run.ran)
            ++figures.notRun;
        else if (run.succeeded)
        {
            ++figures.succeeded;
            figures.dragsMoved += path == QoRDFActionPath::Drop ? 1 : 0;
        }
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
            commandMode ? RunCommand() : RunOne();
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

    // The imported statements, each as a line, sorted.
    std::vector<std::string> ImportedLines() const
    {
        std::vector<std::string> lines;
        for (const QoRDFResource& resource : Repository()->GetResources())
            for (const QoRDFStatement& statement : resource.GetStatements())
                if (statement.IsFromOtherDocument())
                    lines.push_back(RDFStatementText(statement));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // A random visible item: a top-level item of a random tab, then at random one of the children the
    // views expand (the three groups, labels and comments with their template rows, the type row and
    // the property rows of an individual), a few levels down. The nodes on the way are kept.
    QoRDFGUINode AnyVisibleNode(std::vector<QoRDFGUINode>& keep)
    {
        QoRDFGUINodeList tops;
        const bool blank = Chance(50);
        for (size_t tries = 0; tries < 4 && tops.empty(); ++tries)
        {
            switch (Below(4))
            {
            case 0:
                ListClasses(*context, &tops, blank);
                break;
            case 1:
                ListProperties(*context, &tops, blank);
                break;
            case 2:
                ListInstances(*context, &tops, blank);
                break;
            default:
                ListOntologies(*context, &tops, blank);
                break;
            }
        }
        if (tops.empty())
            return QoRDFGUINode();
        QoRDFGUINode node = tops[Below(tops.size())];
        keep.push_back(node);
        for (size_t depth = 0; depth < 6 && Chance(65); ++depth)
        {
            if (node->IsReference() && node->GetType() != QO_NODE_RESTRICTION_PROPERTY && depth > 0)
                break;
            QoRDFGUINodeList children;
            for (const QoRDFGUINodeList* group :
                 {&node->GetChildGroupA(), &node->GetChildGroupB(), &node->GetChildGroupC(),
                  &node->GetLabels(true), &node->GetComments(true)})
                children.insert(children.end(), group->begin(), group->end());
            if (node->HasPropertyRows(true))
            {
                std::vector<QoRDFGUINodeRow> rows;
                node->CollectPropertyRows(rows, true);
                for (const QoRDFGUINodeRow& row : rows)
                    for (const QoRDFGUINode& cell : {row.predicate, row.value})
                        if (!cell.IsNull())
                            children.push_back(cell);
            }
            const QoRDFGUINodeRow typeRow = node->MakeTypeRow();
            for (const QoRDFGUINode& cell : {typeRow.predicate, typeRow.value})
                if (!cell.IsNull())
                    children.push_back(cell);
            if (children.empty())
                break;
            keep.insert(keep.end(), children.begin(), children.end());
            // Lists (rdf:List, owl:oneOf, owl:unionOf, owl:intersectionOf) are few among the children:
            // they are taken more often, so that their members and drags come up.
            QoRDFGUINodeList lists;
            for (const QoRDFGUINode& child : children)
                if (IsListHolder(child))
                    lists.push_back(child);
            if (IsListHolder(node) && !node->GetChildGroupC().empty() && Chance(60))
            {
                const QoRDFGUINodeList& members = node->GetChildGroupC();
                return members[Below(members.size())];
            }
            node =
                !lists.empty() && Chance(50) ? lists[Below(lists.size())] : children[Below(children.size())];
        }
        return node;
    }

    static bool IsListHolder(const QoRDFGUINode& node)
    {
        const int32_t kind = node->GetKind();
        return kind == 26 || kind == 28 || kind == 40 || kind == 41;
    }

    // A value for an editor of the category: mostly of its own sort, now and then any.
    std::u16string ValueFor(int32_t category)
    {
        int sort = 0;
        if (category == QO_ACTION_SET_DATATYPE)
            sort = 1;
        else if (category == QO_ACTION_SET_LANGUAGE)
            sort = 2;
        else if (category == QO_ACTION_SET_VALUE)
            sort = 3;
        if (Chance(20))
            sort = static_cast<int>(Below(4));
        switch (sort)
        {
        case 1:
            return datatypes[Below(std::size(datatypes))];
        case 2:
            return tags[Below(std::size(tags))];
        case 3:
            return numbers[Below(std::size(numbers))];
        default:
            return AnyValue();
        }
    }

    // The path the views take for an action: menus for those that run without a value, the in-place
    // editor or the typed-value box for the others.
    QoRDFActionPath PathFor(const QoRDFGUIAction& action)
    {
        if (IsListedInMenu(action))
            return QoRDFActionPath::NodeMenu;
        return Chance(70) ? QoRDFActionPath::InPlaceEdit : QoRDFActionPath::TypedValue;
    }

    // One command as a user gives it: an entry of a visible node's command list, one of its roles (a
    // move as a drag within its list), a create action of a tab or an action over a selection.
    void RunCommand()
    {
        TakePools();
        std::vector<QoRDFGUINode> keep;
        const QoRDFGUINode node = AnyVisibleNode(keep);
        const size_t source = Below(100);
        if (node.IsNull() || source >= 85)
        {
            std::vector<QoRDFGUIAction> actions;
            if (source >= 95 && !node.IsNull())
            {
                // A selection of top-level items of one tab (mostly instances).
                QoRDFGUINodeList items;
                Chance(80) ? ListInstances(*context, &items, true) : ListClasses(*context, &items, true);
                std::vector<QoRDFGUINode> selection;
                for (size_t n = Below(4); n > 0 && !items.empty(); --n)
                    selection.push_back(items[Below(items.size())]);
                keep.insert(keep.end(), selection.begin(), selection.end());
                if (GetSelectionActions(*context, selection, actions) == 0)
                    return;
                ++figures.selections;
                Record(actions[Below(actions.size())], selection.empty() ? QoRDFGUINode() : selection[0],
                       "selection of " + std::to_string(selection.size()), QoRDFActionPath::MultiSelection,
                       u"");
                return;
            }
            const int32_t kinds[] = {QO_NODE_CLASS, QO_NODE_PROPERTY, QO_NODE_INDIVIDUAL, QO_NODE_ONTOLOGY,
                                     QO_ITEM_KIND_ALL_DIFFERENT};
            const int32_t kind = kinds[Below(std::size(kinds))];
            if (GetCreateActions(*context, kind, actions) == 0)
                return;
            ++figures.creates;
            Record(actions[Below(actions.size())], QoRDFGUINode(),
                   "create (tab " + std::to_string(kind) + ")", QoRDFActionPath::CreateMenu, u"");
            return;
        }
        if (source < 55)
        {
            std::vector<QoRDFGUIAction> actions;
            if (node->CollectActions(actions) == 0)
                return;
            const size_t pick = Below(actions.size());
            const QoRDFGUIAction action = actions[pick];
            const QoRDFActionPath path = PathFor(action);
            ++figures.fromList;
            Record(action, node, "list entry " + std::to_string(pick), path,
                   path == QoRDFActionPath::NodeMenu ? u"" : ValueFor(action->GetCategory()));
            return;
        }
        QoRDFGUIAction roles[15];
        std::vector<int> filled;
        node->CollectItemActions(roles);
        for (int role = 0; role < 15; ++role)
            if (!roles[role].IsNull())
                filled.push_back(role);
        if (filled.empty())
            return;
        // A drag is offered on list members only, few among the visible nodes: it is taken often where
        // it is offered.
        const int role = !roles[3].IsNull() && Chance(50) ? 3 : filled[Below(filled.size())];
        const QoRDFGUIAction action = roles[role];
        ++figures.fromRoles;
        if (action->GetCategory() == QO_ACTION_MOVE)
        {
            // A drag onto a row of the same list, past its end, or now and then onto a row elsewhere.
            ++figures.drags;
            const QoRDFGUINode list = action->node.GetParent();
            QoRDFGUINode target;
            if (Chance(10))
                target = keep[Below(keep.size())];
            else if (!list.IsNull() && !list->GetChildGroupC().empty() && Chance(85))
            {
                const QoRDFGUINodeList& rows = list->GetChildGroupC();
                target = rows[Below(rows.size())];
                if (!target->GetChildGroupC().empty() && Chance(20))
                    target = target->GetChildGroupC()[0];
            }
            Record(action, node, "drag (role 3)", QoRDFActionPath::Drop, u"", target,
                   target.IsNull() ? QoSymbol() : target.GetResource());
            return;
        }
        QoRDFActionPath path = PathFor(action);
        // Now and then a path the action is not meant for: it must not run, or keep the contract.
        if (Chance(3))
            path = static_cast<QoRDFActionPath>(Below(6));
        Record(action, node, "role " + std::to_string(role), path,
               path == QoRDFActionPath::NodeMenu ? u"" : ValueFor(action->GetCategory()));
    }

    struct Step
    {
        std::string before, after, name;
    };
    void RegisterShown()
    {
        for (const char16_t* predicate : groupPredicates)
            Repository()->RegisterResource(QoRDFResource(predicate));
        for (const char16_t* term : shownTerms)
            Repository()->RegisterResource(QoRDFResource(term));
    }

    bool commandMode = false;
    std::vector<std::string> importedLines;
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

// The commands as a user reaches them: a visible node's command list and roles, drags within lists,
// the create lists of the tabs and the actions over a selection, with the values their editors take.
// The documents: the shared ontologies, the OWL test documents and a fixture whose import brings in
// statements that no command may change. QO_EDITING_COMMAND_SEQUENCES sets the count (10,000 in the
// release run).
TEST_F(RDFEditingRandomTest, SeededCommandSequencesFromVisibleNodes)
{
    if (!RDFPeer::RapperAvailable() || !PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper or python3 is not installed";
    const bool full = RDFPeer::FullRun();
    const uint64_t seed = EnvCount("QO_EDITING_SEED", 20261215);
    const size_t count = EnvCount("QO_EDITING_COMMAND_SEQUENCES", full ? 10000 : 300);
    random.seed(seed);
    commandMode = true;

    struct Document
    {
        std::string path;
        QoRDFLanguageLevel level;
    };
    // The fixture (path empty) at every level; the ontologies without schema.org and the N-Triples
    // copies, and a share of the OWL test documents, each at a level the seed picks; in the release run
    // every ontology at every level and every OWL test document.
    std::vector<Document> documents;
    for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
        documents.push_back({"", level});
    const std::vector<std::string> ontologies = RDFPeer::OntologyFiles();
    for (size_t f = 0; f < ontologies.size(); ++f)
    {
        if (full)
        {
            for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
                documents.push_back({ontologies[f], level});
        }
        else if (!ontologies[f].ends_with(".nt") && !ontologies[f].ends_with("schemaorg-current-https.rdf"))
            documents.push_back({ontologies[f], static_cast<QoRDFLanguageLevel>((seed + f) % 5)});
    }
    const std::vector<std::string> tests = OWLTestFiles();
    for (size_t f = 0; f < tests.size(); ++f)
    {
        if (full || (seed + f) % 16 == 0)
            documents.push_back({tests[f], static_cast<QoRDFLanguageLevel>((seed / 3 + f) % 5)});
    }
    std::shuffle(documents.begin(), documents.end(), random);
    // Every document takes its share, at least one sequence.
    const size_t each = std::max<size_t>(1, count / documents.size());

    size_t skipped = 0, xmlLiteralDocuments = 0;
    RDFPeer::IsomorphismBatch batch;
    for (size_t d = 0; d < documents.size() || figures.sequences < count; ++d)
    {
        const Document& document = documents[d % documents.size()];
        const std::string path = document.path.empty() ? Path("people.rdf") : document.path;
        where = (document.path.empty() ? std::string("people.rdf (with its import)")
                                       : path.substr(path.rfind('/') + 1)) +
                " level " + std::to_string(document.level);
        // A document our reader refuses (the OWL tests hold syntax errors on purpose) has no model
        // to edit.
        auto load = [&]
        {
            if (document.path.empty())
            {
                LoadPeople(document.level);
                return true;
            }
            StartAtLevel(document.level);
            QoRDFLoadRequest request;
            request.storage = &storage;
            request.location = QoString::FromUTF8(path);
            request.notation = path.ends_with(".nt") ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
            request.namespaceImports = &namespaceImports;
            return LoadRDFDocument(context, request).loaded;
        };
        if (!load())
        {
            ++skipped;
            continue;
        }
        RegisterShown();
        importedLines = ImportedLines();
        if (document.path.empty() && importedLines.empty())
            Fail("the fixture's import brought no statements");
        const std::string original = Snapshot();
        if (RDFFreshFlagsSnapshot(Repository(), TF_COMPLETE) != original)
            Fail("the loaded type flags differ from a fresh computation");
        for (size_t i = 0; i < each && figures.sequences < count; ++i)
        {
            const size_t before = failures;
            RunSequence(original);
            if (failures != before && current != original)
            {
                load();
                RegisterShown();
                current = Snapshot();
            }
        }
        // Once a document: the model the sequences came back to is rapper's graph of the file.
        if (d < documents.size())
        {
            std::string rapper;
            // rapper writes rdf:XMLLiteral values in exclusive canonical form (end tags for empty
            // elements, the leading white space kept), which the reader does not match: those
            // documents are judged by the loaded snapshot alone, and counted.
            if (!RDFPeer::RapperGraph(path, rapper))
                Fail("rapper cannot read a file that we read");
            else if (rapper.find("http://www.w3.org/1999/02/22-rdf-syntax-ns#XMLLiteral>") !=
                     std::string::npos)
                ++xmlLiteralDocuments;
            else
                batch.Add(where, RDFPeer::KnownPeerDifferences(path, rapper),
                          RDFPeer::NTriples(RDFPeer::ModelGraph(Repository())));
        }
        if (d + 1 >= documents.size() && figures.sequences >= count)
            break;
        if (d > 4 * documents.size() + count)
            break;
    }
    for (const std::string& failure : batch.Failures())
        Fail("not rapper's graph after undoing all: " + failure);
    std::printf("%zu documents with XML literals not compared with rapper\n", xmlLiteralDocuments);
    std::printf(
        "seed %llu: %zu command sequences on %zu documents (%zu not readable), %zu runs (%zu succeeded, "
        "%zu refused, %zu not run on their path; %zu from command lists, %zu roles of which %zu "
        "drags (%zu moved), %zu create, %zu selection), %zu undos, %zu redos; failures: %zu\n",
        static_cast<unsigned long long>(seed), figures.sequences, documents.size(), skipped, figures.runs,
        figures.succeeded, figures.refused, figures.notRun, figures.fromList, figures.fromRoles,
        figures.drags, figures.dragsMoved, figures.creates, figures.selections, figures.undos, figures.redos,
        failures);
    EXPECT_GE(figures.sequences, count);
    EXPECT_EQ(failures, 0u);
}
