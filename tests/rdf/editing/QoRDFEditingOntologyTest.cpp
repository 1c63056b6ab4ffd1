// The editing actions on real ontologies, judged by peers: the model a file loads into is rapper's
// graph of it; every action on a sample of the nodes each level lists (all of them in the release
// run) changes exactly the triples its table names, blank nodes judged by rdflib's isomorphism;
// undo gives back the snapshot before, redo the one after.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "resources/resource.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"

// Loads ontologies and compares the resulting graphs and edits with what independent tools and a
// hand-written table expect. Loading is checked first, then the batch judge itself on small
// graphs, then the actions. For the actions, RunTable derives from the current graph the triples a
// run should add or remove, and Check performs the run, compares, and undoes it. Ground triples
// are compared at once, while graphs with blank nodes are collected in a batch and judged at the
// end. Check depends on the snapshot and graph taken after the load, so each run must leave the
// model as it found it.
class RDFEditingOntologyTest : public RDFEditingTestBase
{
};

TEST_F(RDFEditingOntologyTest, TheModelIsRappersGraphAtEveryLevel)
{
    if (!RDFPeer::RapperAvailable() || !PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper or python3 is not installed";
    // Pairs of graphs are gathered here and judged together in Failures, after the loops.
    RDFPeer::IsomorphismBatch batch;
    for (const std::string& path : RDFPeer::OntologyFiles())
    {
        SCOPED_TRACE(path);
        std::string rapper;
        ASSERT_TRUE(RDFPeer::RapperGraph(path, rapper));
        RDFPeer::Graph first;
        for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
        {
            LoadFile(path, level);
            const RDFPeer::Graph graph = RDFPeer::ModelGraph(Repository());
            if (level == 0)
            {
                first = graph;
                // The peer's output goes through KnownPeerDifferences first, so that the accepted
                // differences don't count as failures.
                batch.Add(path, RDFPeer::KnownPeerDifferences(path, rapper), RDFPeer::NTriples(graph));
            }
            else
                EXPECT_EQ(RDFPeer::CompareGround(first, graph), "") << "level " << level;
        }
    }
    const std::vector<std::string> failures = batch.Failures();
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

// The judge of the batches matches the blank-node groups of two graphs one to one: groups of the
// same size and names that are linked differently, a group split in two, a ground triple that
// differs, and one group matched twice all count as different graphs.
TEST(RDFPeerIsomorphismBatch, JudgesTheGroupsOfBlankNodesOneToOne)
{
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    // Both shapes have two triples with the same predicate, so counting triples can't tell them
    // apart: the cycle links two nodes both ways, the fork links one node to two others.
    const std::string cycle = "_:a <http://e/p> _:b .\n_:b <http://e/p> _:a .\n";
    const std::string fork = "_:c <http://e/p> _:d .\n_:c <http://e/p> _:e .\n";
    const struct
    {
        // The name also identifies the case in the failure lines, which begin with it.
        const char* name;
        std::string left, right;
        bool isomorphic;
    } cases[] = {
        {"relabelled", cycle + fork + "<http://e/s> <http://e/q> \"x\" .\n",
         "<http://e/s> <http://e/q> \"x\" .\n_:z <http://e/p> _:y .\n_:z <http://e/p> _:x .\n"
         "_:w <http://e/p> _:v .\n_:v <http://e/p> _:w .\n",
         true},
        {"linked otherwise", "_:a <http://e/p> _:b .\n_:b <http://e/q> _:a .\n",
         "_:a <http://e/p> _:b .\n_:a <http://e/q> _:b .\n", false},
        {"one group matched twice", cycle + fork, cycle + "_:w <http://e/p> _:v .\n_:v <http://e/p> _:w .\n",
         false},
        {"a group split", "_:x <http://e/p> <http://e/o> .\n_:x <http://e/q> <http://e/o> .\n",
         "_:x <http://e/p> <http://e/o> .\n_:y <http://e/q> <http://e/o> .\n", false},
        {"another name", cycle, "_:a <http://e/p> _:b .\n_:b <http://e/r> _:a .\n", false},
        {"another ground triple", cycle + "<http://e/s> <http://e/q> \"x\" .\n",
         cycle + "<http://e/s> <http://e/q> \"x\"@en .\n", false},
        {"a literal's type", "_:a <http://e/p> \"1\"^^<http://www.w3.org/2001/XMLSchema#int> .\n",
         "_:a <http://e/p> \"1\" .\n", false},
    };
    RDFPeer::IsomorphismBatch batch;
    for (const auto& c : cases)
        batch.Add(c.name, c.left, c.right);
    const std::vector<std::string> failures = batch.Failures();
    for (const auto& c : cases)
    {
        // Looks for a line starting with the case name and a space; position 0 makes rfind a
        // prefix test.
        const bool failed = std::any_of(failures.begin(), failures.end(), [&](const std::string& line)
                                        { return line.rfind(std::string(c.name) + " ", 0) == 0; });
        EXPECT_EQ(failed, !c.isomorphic) << c.name;
    }
    // Six of the seven cases differ, so an extra line, such as one under an unknown name, fails
    // here even if the checks per case pass.
    EXPECT_EQ(failures.size(), 6u);
}

namespace
{
using RDFPeer::Graph;
using RDFPeer::Triple;
namespace V
{
const std::string rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
const std::string owl = "http://www.w3.org/2002/07/owl#";
} // namespace V

// The angle brackets are part of a URI term in the graphs, so a bare URI would match no triple.
std::string Uri(const std::string& text)
{
    return "<" + text + ">";
}
std::string Uri16(const char16_t* text)
{
    return Uri(Utf8(std::u16string_view(text)));
}

// What a run must do: succeed and change the graph by these triples ("_:new..." stands for a blank
// node the run makes), or fail with the message and leave the model as it was.
struct Expected
{
    // When false, Check looks at the message and the unchanged snapshot and ignores the triples
    // below.
    bool succeeds = true;
    // A duplicate may be refused or added: either way the graph stays.
    bool eitherWay = false;
    // Must match exactly on an expected refusal; left empty, it demands that the action gave no
    // message.
    std::string message;
    // Apply takes the removed triples out before it puts the added ones in, so a triple in both
    // sets is present afterwards.
    Graph added, removed;
};

// A failure without a message: the view just runs the step back.
Expected Refused()
{
    Expected e;
    e.succeeds = false;
    return e;
}

// The types a delete strips by node type from a resource that has others.
std::set<std::string> StrippedTypes(int32_t nodeType)
{
    // A type missing from these sets counts as another type. A resource typed owl:Class and
    // owl:DeprecatedClass thus loses only the first when deleted as a class. An empty set turns
    // stripping off, and the delete is then judged as one of the whole resource.
    switch (nodeType)
    {
    case QO_NODE_CLASS:
        return {Uri(V::owl + "Class"), Uri(V::rdfs + "Class")};
    case QO_NODE_PROPERTY:
        return {Uri(V::rdf + "Property"),           Uri(V::owl + "DatatypeProperty"),
                Uri(V::owl + "FunctionalProperty"), Uri(V::owl + "InverseFunctionalProperty"),
                Uri(V::owl + "ObjectProperty"),     Uri(V::owl + "SymmetricProperty"),
                Uri(V::owl + "TransitiveProperty")};
    case QO_NODE_ONTOLOGY:
        return {Uri(V::owl + "Ontology")};
    case 17:
        return {Uri(V::owl + "AllDifferent")};
    default:
        return {};
    }
}

QoString LoadedText(unsigned id)
{
    QoString text;
    text.LoadString(id);
    return text;
}
QoString FormattedText(unsigned id, const char16_t* argument)
{
    QoString text;
    text.FormatResource(id, argument);
    return text;
}
std::string DeleteMessage()
{
    return Utf8(LoadedText(IDS_RDF_EDIT_CANNOT_DELETE).View());
}

// The first lines in which two snapshots differ. Most compare equal as they stand; only others are
// split and sorted, since the same lines may come in another order.
std::string SnapshotDiff(const std::string& expected, const std::string& actual)
{
    // An empty result means equal, here and after sorting, so callers compare with the empty
    // string.
    if (expected == actual)
        return std::string();
    auto split = [](const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Sorted lines let the diff work on content alone; snapshots that differ just in line
        // order yield no diff.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    std::string why;
    const std::vector<std::string> diff = RDFDiff(split(expected), split(actual));
    // Eight lines are enough to show the cause without flooding the log with a whole snapshot.
    for (size_t i = 0; i < diff.size() && i < 8; ++i)
        why += diff[i] + "\n";
    return why;
}

// Deleting r from the graph as the user sees it: with other types only the stripped ones go;
// otherwise r's triples and those of the anonymous blank nodes below it that nothing outside names;
// refused while another subject refers to r or r is a predicate.
Expected ExpectDelete(const Graph& graph, const std::string& r, int32_t nodeType)
{
    Expected e;
    const std::set<std::string> stripped = StrippedTypes(nodeType);
    const std::string type = Uri(V::rdf + "type");
    bool hasStatements = false, otherType = false;
    // One pass finds out whether r has statements of its own and types beyond the stripped ones,
    // and collects the type triples that would go in that case.
    for (const Triple& t : graph)
    {
        if (t.s != r)
            continue;
        hasStatements = true;
        if (t.p == type)
        {
            if (stripped.count(t.o))
                e.removed.insert(t);
            else
                otherType = true;
        }
    }
    // Returns before references to r are looked at: a resource that keeps other types survives, so
    // nothing that names it is left dangling. If r has none of the stripped types, the expected
    // change is empty.
    if (!stripped.empty() && hasStatements && otherType)
        return e;
    // The collected type triples belonged to the stripping case; the full delete builds its set
    // anew.
    e.removed.clear();
    std::vector<std::string> below;
    // Starting with r and adding each blank node once keeps cycles from running forever.
    std::set<std::string> seen{r};
    // Breadth-first search in which below is both result and queue. Index 0 stands for r and index
    // i for below[i - 1]; the bound is read again each time, so nodes appended on the way are
    // visited too.
    for (size_t i = 0; i <= below.size(); ++i)
    {
        // A copy, not a reference, because push_back in the inner loop may move the elements of
        // below.
        const std::string at = i == 0 ? r : below[i - 1];
        // Triples are ordered by subject first, and empty strings sort before all others, so this
        // starts at the first triple of the subject and stops where the subject changes.
        for (auto it = graph.lower_bound({at, "", ""}); it != graph.end() && it->s == at; ++it)
        {
            if (RDFPeer::IsAnonymous(it->o) && seen.insert(it->o).second)
                below.push_back(it->o);
        }
    }
    std::set<std::string> deletable(below.begin(), below.end());
    // Repeats until a pass changes nothing, because keeping one node can force others to stay.
    // With r -> _:a -> _:b and an outside subject naming _:a, first _:a is taken out of the set;
    // then _:b is named by a subject that stays, and is taken out as well. Blank nodes that name
    // just one another remain deletable.
    for (bool changed = true; changed;)
    {
        changed = false;
        for (const Triple& t : graph)
        {
            if (deletable.count(t.o) && t.s != r && !deletable.count(t.s))
            {
                deletable.erase(t.o);
                changed = true;
            }
        }
    }
    for (const Triple& t : graph)
    {
        // Use as a predicate refuses the delete whatever the subject. Use as an object does so
        // unless the subject is r itself or a blank node that goes with it.
        if (t.p == r || (t.o == r && t.s != r && !deletable.count(t.s)))
        {
            // Triples gathered so far may stay in removed, since a refused expectation isn't
            // applied.
            e.succeeds = false;
            e.message = DeleteMessage();
            return e;
        }
        if (t.s == r || deletable.count(t.s))
            e.removed.insert(t);
    }
    return e;
}

// Whether the views show the predicate as a relation group at the level: only there do the actions
// that fill in a new object of a group find or make their statement.
bool IsGroupAtLevel(const char16_t* predicate, QoRDFLanguageLevel level)
{
    // A string_view makes the comparisons below go by text; comparing the pointers would go by
    // address.
    const std::u16string_view p(predicate);
    using RDFS = QoRDFVocabularyRDFS;
    using OWL = QoRDFVocabularyOWL;
    // The levels build on one another: rdf:type is a group from level 0, the four RDFS predicates
    // from level 1 and the seven OWL ones from level 2. Predicates that take lists, such as
    // owl:unionOf, are groups at no level here.
    if (p == QoRDFVocabularyRDF::psz_type)
        return true;
    if (level == 0)
        return false;
    for (const char16_t* rdfs :
         {RDFS::psz_domain, RDFS::psz_range, RDFS::psz_subClassOf, RDFS::psz_subPropertyOf})
        if (p == rdfs)
            return true;
    if (level == 1)
        return false;
    for (const char16_t* owl :
         {OWL::psz_complementOf, OWL::psz_differentFrom, OWL::psz_disjointWith, OWL::psz_equivalentClass,
          OWL::psz_equivalentProperty, OWL::psz_inverseOf, OWL::psz_sameAs})
        if (p == owl)
            return true;
    return false;
}

// Works on sets, so adding a triple that is already there changes nothing; that is why a duplicate
// add expects the same graph.
Graph Apply(const Graph& before, const Expected& e)
{
    Graph after;
    for (const Triple& t : before)
        if (!e.removed.count(t))
            after.insert(t);
    after.insert(e.added.begin(), e.added.end());
    return after;
}

// Replaces the term wherever it occurs, as subject, predicate or object, and only where the whole
// term matches.
Graph Renamed(const Graph& graph, const std::string& from, const std::string& to)
{
    Graph out;
    auto rename = [&](const std::string& term) { return term == from ? to : term; };
    for (const Triple& t : graph)
        out.insert({rename(t.s), rename(t.p), rename(t.o)});
    return out;
}
} // namespace

class RDFEditingActionTableTest : public RDFEditingTestBase
{
protected:
    // One run of an action judged against its expectation; the model is left as before.
    void Check(const std::string& name, const QoRDFGUIAction& action, const Expected& e,
               QoRDFActionPath path = QoRDFActionPath::NodeMenu, const std::u16string& value = u"")
    {
        // An ASSERT in here leaves just this method; the test looks for fatal failures after each
        // table.
        SCOPED_TRACE(name);
        ++runs;
        const QoRDFActionRun run = Run(action, path, value);
        ASSERT_TRUE(run.ran);
        // Covers the demanded refusal and a duplicate that the action chose to refuse. A duplicate
        // it accepted goes on to the graph comparison below.
        if (!e.succeeds || (e.eitherWay && !run.succeeded))
        {
            EXPECT_FALSE(run.succeeded);
            // The wording is checked for demanded refusals alone, as the table names no message
            // for duplicates.
            if (!e.eitherWay)
            {
                EXPECT_EQ(Utf8(action->message.View()), e.message);
            }
            EXPECT_EQ(SnapshotDiff(before, Snapshot()), "");
            // Each check starts with an empty history, so the undo further down can only concern
            // its own run.
            undo.manager.ClearAll();
            return;
        }
        ASSERT_TRUE(run.succeeded) << Utf8(action->message.View());
        const Graph after = RDFPeer::ModelGraph(Repository());
        const Graph expected = Apply(graph, e);
        // A wrong ground triple is reported here, next to the action that caused it, without
        // waiting for the batch.
        const std::string ground = RDFPeer::CompareGround(expected, after);
        EXPECT_EQ(ground, "");
        // The expected graph may hold the label _:new where the model has a label of its own; the
        // isomorphism test matches the two by their links.
        batch.Add(name, RDFPeer::NTriples(expected, true), RDFPeer::NTriples(after, true));
        // Taken before undo, as the state that redo must bring back.
        const std::string snapshot = Snapshot();
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(SnapshotDiff(before, Snapshot()), "");
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(SnapshotDiff(snapshot, Snapshot()), "");
        // Back to the state before; the caller compares the snapshot once all runs on the node are done.
        ASSERT_TRUE(undo.Undo());
        undo.manager.ClearAll();
    }

    // A group node of the predicate under the node, as the views nest them.
    QoRDFGUINode Under(const QoRDFGUINode& owner, const char16_t* predicate)
    {
        // The group node carries the predicate alone; the subject of the edit is known through its
        // parent. Registering a predicate that is not in the model yet would come after the
        // baseline was taken, so a predicate used here also belongs in the list that the test
        // registers after loading.
        QoRDFResource resource = Repository()->RegisterResource(QoRDFResource(predicate));
        QoRDFGUINode group = QoRDFGUINode::Create(resource, 0, 0);
        group->SetParent(owner.GetPointer());
        return group;
    }

    void RunTable(const QoRDFGUINode& node, const std::string& where);

    // Set by the test after each load and valid for all runs on that document and level; Check
    // reads both and changes neither.
    std::string before;
    Graph graph;
    RDFPeer::IsomorphismBatch batch;
    size_t runs = 0;
    // Counts on through the whole test, so that the URIs made from it are not used twice.
    size_t renames = 0;
};

void RDFEditingActionTableTest::RunTable(const QoRDFGUINode& node, const std::string& where)
{
    using namespace qordf_actions;
    using RDFS = QoRDFVocabularyRDFS;
    using OWL = QoRDFVocabularyOWL;
    const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
    // The name of the resource in the form the graphs use, so it can be looked up and compared in
    // triples directly.
    const std::string r = RDFPeer::Term(resource);
    const int32_t type = node->GetType();
    const std::string name = where + " " + r;
    // The label stands for one and the same new node within an expectation: two triples with it
    // must share their blank node in the model too.
    const std::string newBlank = "_:new";
    const QoRDFLanguageLevel level = context->GetLanguageLevel();
    // A document that declares the vocabulary itself (owl.owl) gives its terms the type flags of
    // its own statements, and a term without its code is no group there.
    auto isGroup = [&](const char16_t* predicate)
    {
        const QoRDFResource term = Resource(Utf8(std::u16string_view(predicate)));
        const QoRDFVocabularyTerm* entry = LookUpVocabularyTerm(term.GetURI());
        return IsGroupAtLevel(predicate, level) && entry &&
               (term.GetTypeFlags() & entry->code) == entry->code;
    };
    auto IsGroup = isGroup;
    // The tag carries the action type as a value, so one generic lambda can build any action on
    // the node itself.
    auto make = [&](auto tag) { return QoRDFGUIAction(new typename decltype(tag)::type(node)); };
    // Does the same on a group node, for actions that fill in an object of a predicate.
    auto under = [&](const char16_t* predicate, auto tag)
    { return QoRDFGUIAction(new typename decltype(tag)::type(Under(node, predicate))); };

    // Adds: a statement without object is no triple; a default object is one.
    auto add = [&](const char* label, const QoRDFGUIAction& action, const char16_t* predicate,
                   const char16_t* object)
    {
        Expected e;
        if (object)
        {
            const Triple t{r, Uri16(predicate), Uri16(object)};
            // If the default triple is already in the graph, adding it can't change the graph, and
            // the action may refuse it.
            e.eitherWay = graph.count(t) != 0;
            e.added.insert(t);
        }
        Check(name + " " + label, action, e);
    };
    auto toggle = [&](const char* label, const QoRDFGUIAction& action, const char16_t* object)
    {
        // The current graph decides the direction: a type triple that is present must go, a
        // missing one must appear.
        Expected e;
        const Triple t{r, Uri(V::rdf + "type"), Uri16(object)};
        (graph.count(t) ? e.removed : e.added).insert(t);
        Check(name + " " + label, action, e);
    };
    auto set = [&](const char* label, const QoRDFGUIAction& action, const char16_t* predicate,
                   const char16_t* object)
    {
        // Unlike an add, this needs the predicate to be a group; where it is none, the run must be
        // refused without a message.
        Expected e;
        const Triple t{r, Uri16(predicate), Uri16(object)};
        e.eitherWay = graph.count(t) != 0;
        e.added.insert(t);
        Check(name + " " + label, action, IsGroup(predicate) ? e : Refused());
    };
    auto blank = [&](const char* label, const QoRDFGUIAction& action, const char16_t* predicate)
    {
        // Two triples appear together: the link from r to the new blank node and that node's type,
        // owl:Class.
        Expected e;
        e.added = {{r, Uri16(predicate), newBlank}, {newBlank, Uri(V::rdf + "type"), Uri(V::owl + "Class")}};
        Check(name + " " + label, action, IsGroup(predicate) ? e : Refused());
    };

    if (type == QO_NODE_CLASS)
    {
        add("AddSubClassOf", make(std::type_identity<AddSubClassOf>()), RDFS::psz_subClassOf, nullptr);
        // The list-valued predicates start with rdf:nil, the empty list, so the expected triple is
        // r, owl:intersectionOf, rdf:nil; an add with nullptr leaves the graph as it is.
        add("AddIntersectionOf", make(std::type_identity<AddIntersectionOf>()), OWL::psz_intersectionOf,
            QoRDFVocabularyRDF::psz_nil);
        add("AddEquivalentClass", make(std::type_identity<AddEquivalentClass>()), OWL::psz_equivalentClass,
            nullptr);
        add("AddUnionOf", make(std::type_identity<AddUnionOf>()), OWL::psz_unionOf,
            QoRDFVocabularyRDF::psz_nil);
        add("AddComplementOf", make(std::type_identity<AddComplementOf>()), OWL::psz_complementOf, nullptr);
        add("AddOneOf", make(std::type_identity<AddOneOf>()), OWL::psz_oneOf, QoRDFVocabularyRDF::psz_nil);
        add("AddDisjointWith", make(std::type_identity<AddDisjointWith>()), OWL::psz_disjointWith, nullptr);
        // Run on a class already marked as deprecated, this expects the mark to be removed.
        toggle("ToggleDeprecatedClass", make(std::type_identity<ToggleDeprecatedClass>()),
               OWL::psz_DeprecatedClass);
        set("SetSubClassOfClass", under(RDFS::psz_subClassOf, std::type_identity<SetSubClassOfClass>()),
            RDFS::psz_subClassOf, OWL::psz_Class);
        set("SetSubClassOfRDFSClass",
            under(RDFS::psz_subClassOf, std::type_identity<SetSubClassOfRDFSClass>()), RDFS::psz_subClassOf,
            RDFS::psz_Class);
        set("SetEquivalentClassClass",
            under(OWL::psz_equivalentClass, std::type_identity<SetEquivalentClassClass>()),
            OWL::psz_equivalentClass, OWL::psz_Class);
        set("SetComplementOfClass", under(OWL::psz_complementOf, std::type_identity<SetComplementOfClass>()),
            OWL::psz_complementOf, OWL::psz_Class);
        set("SetDisjointWithClass", under(OWL::psz_disjointWith, std::type_identity<SetDisjointWithClass>()),
            OWL::psz_disjointWith, OWL::psz_Class);
        // The blank variants are judged by isomorphism, since the label of the new node can't be
        // known beforehand.
        blank("BlankSubClassOf", under(RDFS::psz_subClassOf, std::type_identity<BlankSubClassOf>()),
              RDFS::psz_subClassOf);
        blank("BlankEquivalentClass",
              under(OWL::psz_equivalentClass, std::type_identity<BlankEquivalentClass>()),
              OWL::psz_equivalentClass);
        blank("BlankComplementOf", under(OWL::psz_complementOf, std::type_identity<BlankComplementOf>()),
              OWL::psz_complementOf);
        blank("BlankDisjointWith", under(OWL::psz_disjointWith, std::type_identity<BlankDisjointWith>()),
              OWL::psz_disjointWith);
        // A new restriction is more than a typed blank node: it must also name a property from the
        // start, and the expected one is owl:ObjectProperty.
        Expected restriction;
        restriction.added = {{r, Uri(V::rdfs + "subClassOf"), newBlank},
                             {newBlank, Uri(V::rdf + "type"), Uri(V::owl + "Restriction")},
                             {newBlank, Uri(V::owl + "onProperty"), Uri(V::owl + "ObjectProperty")}};
        Check(name + " RestrictionSubClassOf",
              under(RDFS::psz_subClassOf, std::type_identity<RestrictionSubClassOf>()),
              IsGroup(RDFS::psz_subClassOf) ? restriction : Refused());
    }
    else if (type == QO_NODE_PROPERTY)
    {
        add("AddSubPropertyOf", make(std::type_identity<AddSubPropertyOf>()), RDFS::psz_subPropertyOf,
            nullptr);
        add("AddDomain", make(std::type_identity<AddDomain>()), RDFS::psz_domain, nullptr);
        add("AddRange", make(std::type_identity<AddRange>()), RDFS::psz_range, nullptr);
        add("AddEquivalentProperty", make(std::type_identity<AddEquivalentProperty>()),
            OWL::psz_equivalentProperty, nullptr);
        add("AddInverseOf", make(std::type_identity<AddInverseOf>()), OWL::psz_inverseOf, nullptr);
        // The toggles are independent of one another: each expects just its own type triple to
        // change, even if the property has several of these types.
        toggle("ToggleFunctional", make(std::type_identity<ToggleFunctional>()), OWL::psz_FunctionalProperty);
        toggle("ToggleInverseFunctional", make(std::type_identity<ToggleInverseFunctional>()),
               OWL::psz_InverseFunctionalProperty);
        toggle("ToggleTransitive", make(std::type_identity<ToggleTransitive>()), OWL::psz_TransitiveProperty);
        toggle("ToggleSymmetric", make(std::type_identity<ToggleSymmetric>()), OWL::psz_SymmetricProperty);
        toggle("ToggleDeprecatedProperty", make(std::type_identity<ToggleDeprecatedProperty>()),
               OWL::psz_DeprecatedProperty);
        // One row per set action, with the triple it should make; the function pointer lets
        // actions of different classes share one table.
        struct SetCase
        {
            const char* label;
            const char16_t* predicate;
            const char16_t* object;
            QoRDFGUIAction (*make)(const QoRDFGUINode&);
        };
        // The inner lambda uses the tag only for its type and captures nothing, which is what
        // allows it to become a plain function pointer.
        auto of = [](auto tag) -> QoRDFGUIAction (*)(const QoRDFGUINode&) {
            return [](const QoRDFGUINode& group)
            { return QoRDFGUIAction(new typename decltype(tag)::type(group)); };
        };
        const SetCase sets[] = {
            {"SetDomainClass", RDFS::psz_domain, OWL::psz_Class, of(std::type_identity<SetDomainClass>())},
            {"SetDomainRDFSClass", RDFS::psz_domain, RDFS::psz_Class,
             of(std::type_identity<SetDomainRDFSClass>())},
            {"SetRangeClass", RDFS::psz_range, OWL::psz_Class, of(std::type_identity<SetRangeClass>())},
            {"SetRangeRDFSClass", RDFS::psz_range, RDFS::psz_Class,
             of(std::type_identity<SetRangeRDFSClass>())},
            {"SetRangeDatatype", RDFS::psz_range, RDFS::psz_Datatype,
             of(std::type_identity<SetRangeDatatype>())},
            {"SetSubPropertyOfObject", RDFS::psz_subPropertyOf, OWL::psz_ObjectProperty,
             of(std::type_identity<SetSubPropertyOfObject>())},
            {"SetSubPropertyOfDatatype", RDFS::psz_subPropertyOf, OWL::psz_DatatypeProperty,
             of(std::type_identity<SetSubPropertyOfDatatype>())},
            {"SetSubPropertyOfAnnotation", RDFS::psz_subPropertyOf, OWL::psz_AnnotationProperty,
             of(std::type_identity<SetSubPropertyOfAnnotation>())},
            {"SetSubPropertyOfOntology", RDFS::psz_subPropertyOf, OWL::psz_OntologyProperty,
             of(std::type_identity<SetSubPropertyOfOntology>())},
            {"SetSubPropertyOfProperty", RDFS::psz_subPropertyOf, QoRDFVocabularyRDF::psz_Property,
             of(std::type_identity<SetSubPropertyOfProperty>())},
            {"SetEquivalentPropertyObject", OWL::psz_equivalentProperty, OWL::psz_ObjectProperty,
             of(std::type_identity<SetEquivalentPropertyObject>())},
            {"SetEquivalentPropertyDatatype", OWL::psz_equivalentProperty, OWL::psz_DatatypeProperty,
             of(std::type_identity<SetEquivalentPropertyDatatype>())},
            {"SetInverseOfObject", OWL::psz_inverseOf, OWL::psz_ObjectProperty,
             of(std::type_identity<SetInverseOfObject>())},
            {"SetInverseOfDatatype", OWL::psz_inverseOf, OWL::psz_DatatypeProperty,
             of(std::type_identity<SetInverseOfDatatype>())},
        };
        // The group node is built under the predicate of the row, so the action and the expected
        // triple can't drift apart.
        for (const SetCase& c : sets)
            set(c.label, c.make(Under(node, c.predicate)), c.predicate, c.object);
    }
    else
    {
        // Reached by all nodes that are neither class nor property, ontologies as well as
        // instances.
        add("AddSameAs", make(std::type_identity<AddSameAs>()), OWL::psz_sameAs, nullptr);
        add("AddDifferentFrom", make(std::type_identity<AddDifferentFrom>()), OWL::psz_differentFrom,
            nullptr);
        add("AddDistinctMembers", make(std::type_identity<AddDistinctMembers>()), OWL::psz_distinctMembers,
            QoRDFVocabularyRDF::psz_nil);
        // On an instance already typed owl:Thing the triple is a duplicate, and the run may be
        // refused or accepted.
        add("AddTypeThing", make(std::type_identity<AddTypeThing>()), QoRDFVocabularyRDF::psz_type,
            OWL::psz_Thing);
    }

    // Rename to a new URI; to the name of another resource and to a malformed name it is refused.
    {
        // The increment comes first, so the names begin with N1, and no rename aims at a URI that
        // an earlier one used and undid.
        const std::string to = "http://example.org/renamed#N" + std::to_string(++renames);
        Expected e;
        // The whole graph is taken out and put back renamed, because r may occur in any position
        // of any triple. Triples without r are in both sets and so stay.
        e.removed = graph;
        e.added = Renamed(graph, r, Uri(to));
        // Widening the characters one by one is correct here because the URI is plain ASCII.
        Check(name + " Rename", QoRDFGUIAction(new QoRDFGUIActionImpl_rename_resource(node)), e,
              QoRDFActionPath::InPlaceEdit, std::u16string(to.begin(), to.end()));
        // Refused: no name, the name of another resource, a blank-node index that is none.
        const std::u16string taken(QoRDFVocabularyRDF::psz_type);
        // Each refusal is tied to its own message, so being refused for the wrong reason fails as
        // well.
        const std::pair<std::u16string, QoString> refusals[] = {
            {u"", LoadedText(IDS_RDF_RENAME_NAME_REQUIRED)},
            {taken, FormattedText(IDS_RDF_RENAME_URI_TAKEN, taken.c_str())},
            {u"blank node 0", FormattedText(IDS_RDF_RENAME_BAD_BLANK_INDEX, u"blank node 0")},
        };
        for (const auto& [bad, message] : refusals)
        {
            Expected refused;
            refused.succeeds = false;
            refused.message = Utf8(message.View());
            Check(name + " RenameRefused", QoRDFGUIAction(new QoRDFGUIActionImpl_rename_resource(node)),
                  refused, QoRDFActionPath::InPlaceEdit, bad);
        }
    }
    // Change the reference of the first statement that names another resource by its URI.
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        const QoRDFResource object = statement.GetObjectIfResource();
        // Passes over imported statements, literal objects, which come back null, and blank nodes;
        // what is left is an own statement that points to a URI.
        if (statement.IsFromOtherDocument() || object.IsNull() || object.GetKind() != QoRDFResource::KIND_URI)
            continue;
        // A row whose object is a list changes the member of the list cell: the list actions' part.
        if ((object.GetTypeFlags() & 1) == 0 && (object.GetTypeFlags() & TF_RDF_LIST) != 0)
            continue;
        // Rebuilds the nesting of the views, with the node above the statement's row and the row
        // above the object, since the action is given the object node and must find the statement
        // from there.
        QoRDFGUINode row = QoRDFGUINode::Create(statement, 0, 0);
        row->SetParent(node.GetPointer());
        QoRDFGUINode objectNode = QoRDFGUINode::Create(object, 0, 0);
        objectNode->SetParent(row.GetPointer());
        // A function, not one shared action, so that each of the checks below gets a fresh one.
        auto change = [&]
        { return QoRDFGUIAction(new QoRDFGUIActionImpl_change_statement_resource(objectNode, false)); };
        const Triple old{r, RDFPeer::Term(statement.GetPredicate()), RDFPeer::Term(object)};
        // To the resource itself, which exists at every level.
        Expected e;
        // Above level 0 a blank node can't be typed as a target, so an anonymous resource can't be
        // pointed at itself there.
        if (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS && context->GetLanguageLevel() != 0)
        {
            e.succeeds = false;
            e.message = Utf8(LoadedText(IDS_RDF_EDIT_BLANK_TARGET).View());
        }
        else
        {
            e.removed.insert(old);
            // If the statement already pointed to r, the removed and the added triple are the
            // same, and the expected graph is unchanged.
            e.added.insert({r, old.p, r});
        }
        // The typed value is the text a user sees for the resource, so finding a resource by its
        // display text is tested as well.
        Check(name + " ChangeReference", change(), e, QoRDFActionPath::TypedValue,
              std::u16string(GetResourceDisplayText(resource).View()));
        // To a name nothing has: made at the RDF level, refused above it.
        const std::u16string missing = u"http://example.org/nowhere#X";
        Expected m;
        if (context->GetLanguageLevel() == 0)
        {
            m.removed.insert(old);
            m.added.insert({r, old.p, Uri("http://example.org/nowhere#X")});
        }
        else
        {
            QoString text;
            text.FormatResource(IDS_RDF_EDIT_TARGET_MISSING, missing.c_str());
            m.succeeds = false;
            m.message = Utf8(text.View());
        }
        Check(name + " ChangeReferenceMissing", change(), m, QoRDFActionPath::TypedValue, missing);
        // To an anonymous blank node of the document: refused above the RDF level.
        for (const QoRDFResource& candidate : Repository()->GetResources())
        {
            // The resource itself is left out, as the check before this one has covered it.
            if (candidate.GetKind() != QoRDFResource::KIND_ANONYMOUS || candidate.IsSame(resource))
                continue;
            const QoString label = GetResourceDisplayText(candidate);
            Expected b;
            if (context->GetLanguageLevel() == 0)
            {
                b.removed.insert(old);
                b.added.insert({r, old.p, RDFPeer::Term(candidate)});
            }
            else
            {
                QoString text;
                text.LoadString(IDS_RDF_EDIT_BLANK_TARGET);
                b.succeeds = false;
                b.message = Utf8(text.View());
            }
            Check(name + " ChangeReferenceBlank", change(), b, QoRDFActionPath::TypedValue,
                  std::u16string(label.View()));
            // One blank node is enough; trying them all would multiply the runs on large files.
            break;
        }
        // Likewise, only the first statement that fits is changed for each node.
        break;
    }
    // The expectation is worked out from the graph as loaded, which still holds because the runs
    // before this one were undone.
    Check(name + " Delete", QoRDFGUIAction(new QoRDFGUIActionImpl_delete_resource(node)),
          ExpectDelete(graph, r, type));
}

TEST_F(RDFEditingActionTableTest, EveryActionOnTheListedNodesOfEachLevel)
{
    // rdflib judges the batch, so python3 is needed; rapper takes no part in this test.
    if (!PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    const bool full = RDFPeer::FullRun();
    const std::vector<std::string> files = RDFPeer::OntologyFiles();
    for (size_t f = 0; f < files.size(); ++f)
    {
        const std::string& path = files[f];
        // Outside the release run: each file at one level, the levels taken in turn; schema.org
        // and the N-Triples twins of the RDF/XML files left out.
        if (!full && (path.ends_with(".nt") || path.ends_with("schemaorg-current-https.rdf")))
            continue;
        for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
        {
            // In the ordinary run the position in the full list picks the level: file 7 runs at
            // level 2 alone. Files left out above keep their number, so they don't shift the
            // levels of the others.
            if (!full && level != static_cast<QoRDFLanguageLevel>(f % 5))
                continue;
            SCOPED_TRACE(path + " level " + std::to_string(level));
            LoadFile(path, level);
            // The predicate groups stand for resources the views have registered already.
            for (const char16_t* predicate :
                 {QoRDFVocabularyRDFS::psz_subClassOf, QoRDFVocabularyOWL::psz_equivalentClass,
                  QoRDFVocabularyOWL::psz_complementOf, QoRDFVocabularyOWL::psz_disjointWith,
                  QoRDFVocabularyRDFS::psz_domain, QoRDFVocabularyRDFS::psz_range,
                  QoRDFVocabularyRDFS::psz_subPropertyOf, QoRDFVocabularyOWL::psz_equivalentProperty,
                  QoRDFVocabularyOWL::psz_inverseOf})
                Repository()->RegisterResource(QoRDFResource(predicate));
            // Taken after the registrations, so that the baseline contains them and they don't
            // show up as changes made by an action.
            before = Snapshot();
            graph = RDFPeer::ModelGraph(Repository());
            using Lister = int64_t (*)(const QoRDFDocumentContext&, QoRDFGUINodeList*, bool);
            // The four listing functions share one signature, which lets a single loop serve all
            // kinds of node.
            const std::pair<const char*, Lister> lists[] = {
                {"class", &ListClasses},
                {"property", &ListProperties},
                {"instance", &ListInstances},
                {"ontology", &ListOntologies},
            };
            for (const auto& [kind, list] : lists)
            {
                QoRDFGUINodeList nodes;
                list(*context, &nodes, true);
                // A fixed sample: the node in the middle of the list; all of them in the release run.
                std::vector<size_t> sample;
                // Of five nodes, index 2 is taken; a single node gives index 0, and an empty list
                // gives no sample.
                for (size_t i = 0; i < nodes.size(); ++i)
                    if (full || i == nodes.size() / 2)
                        sample.push_back(i);
                for (size_t i : sample)
                {
                    const QoRDFGUINode node = nodes[i];
                    // Names the runs by file name, level and kind. If the path has no slash, rfind
                    // returns npos, adding one wraps to 0, and the whole path is used.
                    RunTable(node,
                             path.substr(path.rfind('/') + 1) + " L" + std::to_string(level) + " " + kind);
                    // Comparing once per node catches a last undo that did not bring the model
                    // back, before the next node is judged against a wrong baseline.
                    ASSERT_EQ(SnapshotDiff(before, Snapshot()), "");
                    // Fatal failures inside the table leave only the helpers, so without this test
                    // the loops would go on with a model in an unknown state.
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
    std::printf("action runs: %zu, graphs for rdflib: %zu\n", runs, batch.Size());
    // Differences in blank nodes surface only here, long after the run; the name given to the
    // batch leads back to the action.
    for (const std::string& failure : batch.Failures())
        ADD_FAILURE() << failure;
}
