/*
 * Checks the RDF repository by driving it through its public calls and comparing the whole graph
 * before and after. Small builders make statements, the repository registers their resources and
 * indexes them by predicate, and RepositorySnapshot turns the result into text that also carries
 * markers for a broken index. Undo tests take one snapshot, record an edit in a QoRDFUndoStep, run
 * the step backwards and expect the first text again. Look-ups with a fast path are held against a
 * plain walk over the index. The last tests load N-Triples vocabularies and repeat the checks on
 * them.
 */
#include "rdf/model/QoRDFRepository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

// A bare literal, so that REPO_NS u"s" is joined by the compiler into one char16_t string. It is
// undefined again further down, and the code after that point has to spell its names out.
#define REPO_NS u"http://example.org/r#"

// A statement, not yet in the repository, of the given document.
QoRDFStatement NewStatement(const char16_t* s, const char16_t* p, const char16_t* o,
                            const QoSymbol& document = {})
{
    // Each call makes new resource objects, even for a URI the repository already holds. Tests
    // rely on this: AddStatement has to replace them with the registered objects, and a statement
    // that reaches a subject by another way keeps the unregistered ones.
    QoRDFStatement statement;
    statement.SetSubject(QoRDFResource(s));
    statement.SetPredicate(QoRDFResource(p));
    statement.SetObjectResource(QoRDFResource(o));
    statement.SetDocument(document);
    return statement;
}

// The literal gets neither language nor datatype and the statement names no document. Since a
// literal is no resource, adding such a statement registers at most two resources.
QoRDFStatement NewLiteralStatement(const char16_t* s, const char16_t* p, const char16_t* text)
{
    QoRDFStatement statement;
    statement.SetSubject(QoRDFResource(s));
    statement.SetPredicate(QoRDFResource(p));
    statement.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(text), {}, {}));
    return statement;
}

// The canonical state of a repository: triples as a set, registry, prefixes, flags and documents;
// the predicate index must be exactly the union of the registered resources' statement sets.
std::string RepositorySnapshot(const QoRDFRepository& repository)
{
    // fromSets gathers the address of each statement met in a subject's own set; it is the
    // reference against which the predicate index is compared below.
    std::vector<std::string> triples;
    std::vector<const void*> fromSets;
    std::string out;
    // The resource lines are written in the order of the registry and not sorted here, so a
    // registry that comes back in another order after an undo shows up as a different snapshot.
    for (const QoRDFResource& r : repository.GetResources())
    {
        // Kind and save bits are part of the text, so an undo that restores the triples but leaves
        // a resource marked differently still fails the comparison.
        out += "R " + RDFNarrow(r.GetURI()) + " k" + std::to_string(r.GetKind()) + " s" +
               std::to_string(r.GetSaveBits()) + "\n";
        for (const QoRDFStatement& s : r.GetStatements())
        {
            // A literal is written in quotes with its language or datatype behind a slash,
            // anything else by its URI. A literal x and a resource named x therefore give
            // different lines.
            std::string object = s.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL
                                     ? "\"" + RDFNarrow(QoRDFLiteral::Of(s.GetObject()).GetText()) + "\"/" +
                                           RDFNarrow(QoRDFLiteral::Of(s.GetObject()).GetLanguageOrDatatype())
                                     : RDFNarrow(s.GetObjectResource().GetURI());
            // The change bits go in as well, which makes undo answerable for them. WRONG SUBJECT
            // marks a statement standing in the set of a resource other than its subject;
            // UNREGISTERED marks a predicate object that is not the one the registry returns for
            // its URI.
            triples.push_back(
                RDFNarrow(s.GetSubject().GetURI()) + " " + RDFNarrow(s.GetPredicate().GetURI()) + " " +
                object + " c" + std::to_string(s.GetChangeBits()) +
                (s.GetSubject().IsSame(r) ? "" : " WRONG SUBJECT") +
                (repository.FindResource(s.GetPredicate()).IsSame(s.GetPredicate()) ? "" : " UNREGISTERED"));
            fromSets.push_back(s.GetPointer());
        }
    }
    // Sorting hides the order of statements within a set. Undo may put a statement back behind
    // others of the same predicate, and that must not count as a difference here; tests that care
    // about the order compare the runs themselves.
    std::sort(triples.begin(), triples.end());
    for (const std::string& t : triples)
        out += "T " + t + "\n";
    // The comparison is by address and keeps repeats, so it notices a statement indexed twice, one
    // left behind after removal, and an equal triple standing in for the right object.
    std::vector<const void*> indexed;
    for (const QoRDFStatement& s : repository.GetPredicateIndex())
        indexed.push_back(s.GetPointer());
    std::sort(indexed.begin(), indexed.end());
    std::sort(fromSets.begin(), fromSets.end());
    if (indexed != fromSets)
        out += "INDEX DIFFERS FROM THE STATEMENT SETS\n";
    // Equal members do not settle the order. This second check walks neighbouring entries with the
    // statement ordering, which would be broken if a predicate were renamed while its statements
    // stayed in place. Both messages begin with INDEX, the word the tests search for.
    if (!std::is_sorted(repository.GetPredicateIndex().begin(), repository.GetPredicateIndex().end(),
                        std::less<QoRDFStatement>()))
        out += "INDEX OUT OF ORDER\n";
    // Prefixes and documents keep the order in which the repository lists them, so undo has to
    // restore their positions too.
    for (const QoRDFPrefixEntry& e : repository.GetPrefixes())
        out += "P " + RDFNarrow(e.prefix) + "=" + RDFNarrow(e.namespaceURI) + "\n";
    out += "flags " + std::to_string(repository.ArePrefixesChanged()) +
           std::to_string(repository.IsRDFPrefixTouched()) + " base " +
           RDFNarrow(repository.GetMainDocumentBaseURI()) + "\n";
    for (const QoSymbol& d : repository.GetDocuments())
        out += "D " + RDFNarrow(d) + "\n";
    return out;
}

// Contrasts one statement added between BeginDocument and EndDocument with one added afterwards:
// the first must look unmodified, the second must carry change bits.
TEST(RDFRepositoryTest, AddStatementRegistersAllThreeAndLoadingLeavesNoChangeFlags)
{
    QoRDFRepository repository;
    const QoSymbol document(u"file:///main.rdf");
    // From here until EndDocument the repository counts as loading, and additions do not set
    // change flags.
    ASSERT_TRUE(repository.BeginDocument(document));
    QoRDFStatement loaded = NewLiteralStatement(REPO_NS u"s", REPO_NS u"p", u"v");
    ASSERT_TRUE(repository.AddStatement(loaded));
    repository.EndDocument(document);
    // Two, for s and p: the object is a literal and takes no place in the registry.
    EXPECT_EQ(repository.GetResources().size(), 2u);
    EXPECT_EQ(loaded.GetChangeBits(), 0);
    EXPECT_FALSE(QoRDFLiteral::Of(loaded.GetObject()).IsChanged());
    EXPECT_FALSE(loaded.GetSubject().IsStatementsChanged());
    // The same statement object is offered again. An equal triple in a new object would be
    // accepted, as the batch test below shows.
    EXPECT_FALSE(repository.AddStatement(loaded)) << "inserted already";

    QoRDFStatement edited = NewStatement(REPO_NS u"s", REPO_NS u"q", REPO_NS u"o");
    ASSERT_TRUE(repository.AddStatement(edited));
    // The subject s is known already, so only q and o are new: 2 + 2 = 4.
    EXPECT_EQ(repository.GetResources().size(), 4u);
    EXPECT_TRUE(edited.GetSubject().IsSame(loaded.GetSubject())) << "merged into the registered subject";
    EXPECT_NE(edited.GetChangeBits(), 0);
    // The statement now refers to the registered object, so a handle taken from it and one from a
    // look-up are the same resource.
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"o").IsSame(edited.GetObjectResource()));
    EXPECT_EQ(repository.GetPredicateIndex().size(), 2u);
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"none").IsNull());
}

// Two objects with one URI meet in the registry: the first one stays and takes over the statements
// of the second. The loop runs this in both modes because the bookkeeping differs between them.
TEST(RDFRepositoryTest, RegisteringASecondObjectMergesItsStatements)
{
    for (const bool loading : {false, true})
    {
        SCOPED_TRACE(loading ? "loading" : "editing");
        QoRDFRepository repository;
        // The first object is registered without statements; the second is built apart from the
        // repository with one statement and the top-level mark, so whatever first holds later came
        // through the merge.
        QoRDFResource first = repository.RegisterResource(QoRDFResource(REPO_NS u"x"));
        QoRDFResource second(REPO_NS u"x");
        QoRDFStatement statement;
        statement.SetPredicate(QoRDFResource(REPO_NS u"p"));
        second.InsertStatement(statement);
        second.SetTopLevel(true);
        // The empty document name switches to loading without naming a real document.
        if (loading)
            repository.BeginDocument(QoSymbol());
        // The return value is the object to go on with. A caller that kept using second would hold
        // a resource whose statements have been taken away.
        EXPECT_TRUE(repository.RegisterResource(second).IsSame(first));
        repository.EndDocument(QoSymbol());
        EXPECT_FALSE(second.HasStatements());
        ASSERT_EQ(first.GetStatements().size(), 1u);
        // The mark for a merged statement is set while editing and left off while loading, the
        // opposite of the top-level status in the next check.
        EXPECT_EQ(statement.IsMovedByMerge(), !loading);
        EXPECT_EQ(first.IsTopLevel(), loading) << "status merged only while loading";
        EXPECT_EQ(repository.GetPredicateIndex().size(), 1u);
    }
    // A resource that already belongs to one repository is handed back unchanged by another: its
    // owner stays the first, and the second registers nothing.
    QoRDFRepository one, two;
    QoRDFResource r = one.RegisterResource(QoRDFResource(REPO_NS u"y"));
    EXPECT_TRUE(two.RegisterResource(r).IsSame(r));
    EXPECT_EQ(r.GetRepository(), &one);
    EXPECT_TRUE(two.GetResources().empty());
}

// Walks through the document list and the two counters, then through Clear, which has to reset
// both kinds of state.
TEST(RDFRepositoryTest, DocumentsAndCounters)
{
    QoRDFRepository repository;
    const QoSymbol doc(u"file:///a.rdf");
    EXPECT_TRUE(repository.BeginDocument(doc));
    repository.EndDocument(doc);
    // A false result tells the caller not to read the file again. The empty name just below is
    // still accepted, and the merge test uses it more than once.
    EXPECT_FALSE(repository.BeginDocument(doc)) << "a document is read once";
    EXPECT_TRUE(repository.BeginDocument(QoSymbol()));
    repository.EndDocument(QoSymbol());
    // Document numbers start at 1, while the numbers for temporary names start at 0.
    EXPECT_EQ(repository.NextDocumentNumber(), 1);
    EXPECT_EQ(repository.NextDocumentNumber(), 2);
    EXPECT_EQ(repository.NextDocumentNumber(), 3);
    EXPECT_EQ(repository.NextTemporaryNameNumber(), 0u);
    EXPECT_EQ(repository.NextTemporaryNameNumber(), 1u);
    // The list then has two entries after a.rdf, the empty document and b.rdf.
    repository.ReplaceMainDocument(QoSymbol(u"file:///b.rdf"));
    EXPECT_EQ(repository.GetDocuments().size(), 2u);
    repository.Clear();
    // Both counters begin anew after Clear: the next document number is 1 and not 4, and the next
    // temporary number 0 and not 2.
    EXPECT_EQ(repository.NextDocumentNumber(), 1);
    EXPECT_EQ(repository.NextTemporaryNameNumber(), 0u);
    EXPECT_TRUE(repository.GetDocuments().empty());
}

// Handles may outlive the repository. The test keeps a subject and its statement beyond both Clear
// and the destruction of the repository.
TEST(RDFRepositoryTest, ClearLeavesHeldResourcesAliveAndDetached)
{
    QoRDFResource held;
    QoRDFStatement statement = NewStatement(REPO_NS u"s", REPO_NS u"p", REPO_NS u"o");
    {
        // The inner block ends the life of the repository while held and statement are still in
        // use.
        QoRDFRepository repository;
        repository.AddStatement(statement);
        held = statement.GetSubject();
        repository.Clear();
        // Subject and statement refer to each other, so Clear empties the subject's set and with
        // it unties the pair; it also takes the repository pointer away, which would otherwise
        // dangle after the block.
        EXPECT_FALSE(held.HasStatements());
        EXPECT_EQ(held.GetRepository(), nullptr);
        EXPECT_TRUE(repository.GetPredicateIndex().empty());
    }
    // The name belongs to the resource itself and can still be read when the repository is gone.
    EXPECT_TRUE(held.GetURI().EqualsText(REPO_NS u"s"));
}

// Follows a statement through the three ways a removal can end: without a step, undone through its
// step, and with a step that is destroyed without being run.
TEST(RDFRepositoryTest, RemovingImportedStatements)
{
    QoRDFRepository repository;
    const QoSymbol main(u"file:///main.rdf"), imported(u"file:///imp.rdf");
    // Set before the additions, since the test whether a statement comes from another document
    // depends on which document is the main one.
    repository.SetMainDocument(main);
    QoRDFStatement fromImport = NewStatement(REPO_NS u"s", REPO_NS u"p", REPO_NS u"o", imported);
    QoRDFStatement fromMain = NewStatement(REPO_NS u"s", REPO_NS u"q", REPO_NS u"o", main);
    repository.AddStatement(fromImport);
    repository.AddStatement(fromMain);
    EXPECT_TRUE(fromImport.IsFromOtherDocument());
    EXPECT_FALSE(fromMain.IsFromOtherDocument());

    QoRDFResource s = fromImport.GetSubject();
    // Removal goes through the subject and needs the statement's position in the subject's set,
    // which FindStatement supplies.
    QoRDFStatementIterator at = s.FindStatement(fromImport);
    s.RemoveStatement(at);
    EXPECT_TRUE(repository.GetRemovedStatements().empty()) << "dropped at once without a step";

    repository.AddStatement(fromImport);
    // Taken after the statement has been added again, so that the reference already includes the
    // change bits of that second addition.
    const std::string before = RepositorySnapshot(repository);
    {
        QoRDFUndoStep step;
        // The position is looked up again because the earlier one belonged to an entry that has
        // since left the set.
        at = s.FindStatement(fromImport);
        s.RemoveStatement(at, &step);
        // With a step the statement is parked: it leaves the graph but stays on the repository's
        // list of removed statements until the step is run or destroyed.
        EXPECT_TRUE(fromImport.IsHeldForUndo());
        EXPECT_EQ(repository.GetRemovedStatements().size(), 1u);
        // The null second argument means that no redo is recorded.
        QoRDFUndoStep::PerformBackwards(&step, nullptr);
        EXPECT_FALSE(fromImport.IsHeldForUndo());
        EXPECT_TRUE(fromImport.GetSubject().IsSame(s));
        EXPECT_TRUE(repository.GetRemovedStatements().empty());
        EXPECT_EQ(RepositorySnapshot(repository), before);
    }
    {
        // An undo entry dropped unperformed takes its statement off the list.
        QoRDFUndoStep step;
        at = s.FindStatement(fromMain);
        s.RemoveStatement(at, &step);
        EXPECT_EQ(repository.GetRemovedStatements().size(), 1u);
    }
    EXPECT_TRUE(repository.GetRemovedStatements().empty());
    EXPECT_FALSE(fromMain.IsHeldForUndo());
}

// A predicate's URI is the sort key of the predicate index and of the subjects' statement sets. A
// rename has to take the affected statements out and put them back in both, or later searches
// would miss them.
TEST(RDFRepositoryTest, RenamingAPredicateResortsItsStatementsEverywhere)
{
    QoRDFRepository repository;
    // Gives nine statements, three per subject, in the order m, p, y. Renaming p to z moves its
    // statement from the middle to the end of each set, a change a wrong order cannot hide.
    for (const char16_t* subject : {REPO_NS u"a", REPO_NS u"b", REPO_NS u"c"})
    {
        repository.AddStatement(NewStatement(subject, REPO_NS u"m", REPO_NS u"o"));
        repository.AddStatement(NewStatement(subject, REPO_NS u"p", REPO_NS u"o"));
        repository.AddStatement(NewStatement(subject, REPO_NS u"y", REPO_NS u"o"));
    }
    QoRDFResource p = repository.FindResourceByText(REPO_NS u"p");
    const std::string clean = RepositorySnapshot(repository);
    QoRDFUndoStep step;
    // A name in use is refused. The same step is then used for the rename that succeeds, and
    // running it back must still lead exactly to the clean state.
    EXPECT_FALSE(p.SetURISymbol(QoSymbol(REPO_NS u"m"), &step)) << "taken";
    ASSERT_TRUE(p.SetURISymbol(QoSymbol(REPO_NS u"z"), &step));
    const std::string renamed = RepositorySnapshot(repository);
    // The marker words of the snapshot begin with INDEX, so not finding that word means that the
    // index matches the sets and is in order.
    EXPECT_EQ(renamed.find("INDEX"), std::string::npos) << renamed;
    for (const QoRDFResource& r : repository.GetResources())
    {
        EXPECT_TRUE(
            std::is_sorted(r.GetStatements().begin(), r.GetStatements().end(), std::less<QoRDFStatement>()));
        if (r.HasStatements())
        {
            // After the rename the order is m, y, z, so the last statement of each subject must be
            // the one of the renamed predicate.
            EXPECT_TRUE(std::prev(r.GetStatements().end())->GetPredicate().IsSame(p));
        }
    }
    // A statement built from a predicate alone serves as search key; count then gives the length
    // of that predicate's run, here one statement for each of a, b and c.
    EXPECT_EQ(repository.GetPredicateIndex().count(QoRDFStatement(p)), 3u);
    // Running a step backwards writes the opposite edits into the second step. Running that one
    // backwards in turn brings the rename back.
    QoRDFUndoStep redo;
    QoRDFUndoStep::PerformBackwards(&step, &redo);
    EXPECT_EQ(RepositorySnapshot(repository), clean);
    QoRDFUndoStep::PerformBackwards(&redo, nullptr);
    EXPECT_EQ(RepositorySnapshot(repository), renamed);
}

// Checks that the look-up table by name is kept up to date by rename, registration,
// unregistration, undo and Clear.
TEST(RDFRepositoryTest, LookupByNameFollowsRenamesAndRemovals)
{
    QoRDFRepository repository;
    repository.AddStatement(NewStatement(REPO_NS u"a", REPO_NS u"p", REPO_NS u"o"));
    QoRDFResource a = repository.FindResourceByText(REPO_NS u"a");
    ASSERT_FALSE(a.IsNull());
    // A second object of a registered name is answered with the registered one.
    EXPECT_TRUE(repository.RegisterResource(QoRDFResource(REPO_NS u"a")).IsSame(a));

    // After the rename the old name must find nothing and the new name must find the same object,
    // not a copy.
    QoRDFUndoStep step;
    ASSERT_TRUE(a.SetURISymbol(QoSymbol(REPO_NS u"renamed"), &step));
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"a").IsNull());
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"renamed").IsSame(a));
    // The old name is free again: a new resource takes it.
    QoRDFResource other = repository.RegisterResource(QoRDFResource(REPO_NS u"a"));
    EXPECT_FALSE(other.IsSame(a));
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"a").IsSame(other));
    // The name has to be free again before the undo below, which returns a to it.
    ASSERT_TRUE(repository.UnregisterResourceByURI(other));
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"a").IsNull());

    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"a").IsSame(a));
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"renamed").IsNull());
    // The three are a, p and o; neither the temporary second a nor the name renamed may remain.
    EXPECT_EQ(repository.GetResources().size(), 3u);

    // The table must be emptied together with the registry. An entry left over would answer for a
    // name of the old graph, or get in the way when the same names are registered next.
    repository.Clear();
    for (const char16_t* name : {REPO_NS u"a", REPO_NS u"p", REPO_NS u"o"})
        EXPECT_TRUE(repository.FindResourceByText(name).IsNull());
    repository.AddStatement(NewStatement(REPO_NS u"a", REPO_NS u"p", REPO_NS u"o"));
    EXPECT_EQ(repository.GetResources().size(), 3u);
    EXPECT_FALSE(repository.FindResourceByText(REPO_NS u"o").IsNull());
}

TEST(RDFRepositoryTest, LookupByNameSurvivesManyRemovalsInAnyOrder)
{
    // Enough names that the look-up table grows several times and its runs of neighbouring entries
    // are long; names leave in a scrambled order, some come back, and every look-up must still find
    // exactly the names registered, also the empty one (a resource named by nothing).
    QoRDFRepository repository;
    // With the three special names added below, 3003 names are in play.
    constexpr int kNames = 3000;
    std::vector<std::u16string> names;
    for (int i = 0; i < kNames; ++i)
    {
        const std::string digits = std::to_string(i);
        // Digits are plain ASCII, so copying them unit by unit into a char16_t string gives the
        // right text.
        names.push_back(REPO_NS u"n" + std::u16string(digits.begin(), digits.end()));
    }
    // Names that differ only past the first units, and names that are prefixes of others.
    names.push_back(REPO_NS);
    // This name is a proper prefix of all the numbered ones, so a comparison that stops at the
    // shorter length would confuse them.
    names.push_back(REPO_NS u"n");
    names.push_back(u"x");
    // held, registered and names share one index: name i is expected to find the object held[i]
    // while registered[i] is true.
    std::vector<QoRDFResource> held;
    for (const std::u16string& name : names)
        held.push_back(repository.RegisterResource(QoRDFResource(name.c_str())));
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The fixed seed makes the generator deliver the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(21);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> registered(names.size(), true);
    // Tests one expectation for each name: the very object held if it is registered, null if it is
    // not. Misses are counted and reported once, which keeps a broken table from printing
    // thousands of failures.
    auto expectAll = [&](const char* when)
    {
        size_t missed = 0;
        for (size_t i = 0; i < names.size(); ++i)
        {
            const QoRDFResource found = repository.FindResourceByText(names[i].c_str());
            if (registered[i] ? !found.IsSame(held[i]) : !found.IsNull())
                ++missed;
        }
        EXPECT_EQ(missed, 0u) << when;
    };
    for (size_t k = 0; k < order.size(); ++k)
    {
        ASSERT_TRUE(repository.UnregisterResourceByURI(held[order[k]]));
        registered[order[k]] = false;
        // Every third name removed comes back as a new object of the same name.
        if (k % 3 == 0)
        {
            // The new object replaces the old one in held, so that a look-up which still returned
            // the removed object would count as a miss.
            held[order[k]] = repository.RegisterResource(QoRDFResource(names[order[k]].c_str()));
            registered[order[k]] = true;
        }
        // With 3003 names this is k = 1501, when about a third of those removed so far have
        // returned.
        if (k == order.size() / 2)
            expectAll("half way");
    }
    expectAll("at the end");
    // Steps 0, 3, 6 up to 3000 bring a name back, so 1001 resources should remain.
    EXPECT_EQ(repository.GetResources().size(),
              static_cast<size_t>(std::count(registered.begin(), registered.end(), true)));
    EXPECT_TRUE(repository.FindResource(QoRDFResource()).IsNull());
}

TEST(RDFRepositoryTest, PredicateIndexKeepsInsertionOrderWithinARunThroughRemovals)
{
    // Each run of one predicate in the index holds its statements in the order they went in, the
    // same whether a statement goes in behind the run's last one or by a search from the root.
    QoRDFRepository repository;
    // Keeps the statements in the order they went in, and keeps removed ones alive so that
    // positions in the vector stay fixed for removeAt.
    std::vector<QoRDFStatement> added;
    auto add = [&](const char16_t* subject, const char16_t* predicate)
    {
        QoRDFStatement statement = NewStatement(subject, predicate, REPO_NS u"o");
        EXPECT_TRUE(repository.AddStatement(statement));
        added.push_back(statement);
    };
    // Compares the run found in the index with the statements of that predicate in insertion
    // order. The key is fetched by name each time, because a rename changes which URIs exist.
    auto expectRun = [&](const char16_t* predicate)
    {
        const QoRDFResource key = repository.FindResourceByText(predicate);
        // An ASSERT leaves the lambda, not the whole test, and demands that the lambda returns
        // void.
        ASSERT_FALSE(key.IsNull());
        auto [first, last] = repository.GetPredicateIndex().equal_range(QoRDFStatement(key));
        std::vector<const void*> run;
        for (auto it = first; it != last; ++it)
            run.push_back(it->GetPointer());
        std::vector<const void*> expected;
        for (const QoRDFStatement& statement : added)
        {
            // Removed statements stay in added but are no longer inserted, so they drop out of the
            // expected run here.
            if (statement.IsInserted() && RDFText(statement.GetPredicate().GetURI()) == predicate)
                expected.push_back(statement.GetPointer());
        }
        EXPECT_EQ(run, expected) << RDFNarrow(QoSymbol(predicate));
    };
    auto removeAt = [&](size_t index)
    {
        QoRDFResource subject = added[index].GetSubject();
        QoRDFStatementIterator at = subject.FindStatement(added[index]);
        ASSERT_TRUE(subject.RemoveStatement(at));
    };
    // The twelve statements get the positions 0 to 11, three for each subject: p stands at 0, 3, 6
    // and 9.
    for (const char16_t* subject : {REPO_NS u"a", REPO_NS u"b", REPO_NS u"c", REPO_NS u"d"})
    {
        add(subject, REPO_NS u"p");
        add(subject, REPO_NS u"q");
        add(subject, REPO_NS u"z");
    }
    // The run's last statement leaves, then one in the middle; more go in behind.
    removeAt(9);
    // Position 9 was the p statement of d, the last of its run, and 3 is that of b. The run is
    // then a, c, and the later additions for e and g have to follow behind c.
    removeAt(3);
    add(REPO_NS u"e", REPO_NS u"p");
    // This starts a run of its own, with a single statement that is both its first and its last.
    add(REPO_NS u"e", REPO_NS u"m");
    // A run's last statement takes another object of the same predicate URI, then leaves.
    QoRDFStatement swapped = added.back();
    QoRDFUndoStep step;
    // The URI stays m but the object standing for it changes, so the statement's sort position
    // does not move. Anything that remembers the end of a run has to cope with this exchange and
    // with the removal that follows.
    swapped.SetPredicate(QoRDFResource(REPO_NS u"m"), &step);
    removeAt(added.size() - 1);
    // Whatever the index remembered about the end of the m run is now out of date: the statement
    // just removed was the only one in it.
    add(REPO_NS u"f", REPO_NS u"m");
    add(REPO_NS u"g", REPO_NS u"m");
    add(REPO_NS u"g", REPO_NS u"p");
    for (const char16_t* predicate : {REPO_NS u"m", REPO_NS u"p", REPO_NS u"q", REPO_NS u"z"})
        expectRun(predicate);
    const std::string snapshot = RepositorySnapshot(repository);
    EXPECT_EQ(snapshot.find("INDEX"), std::string::npos) << snapshot;

    // A predicate renamed leaves and re-enters the index as one run, in the order it had.
    QoRDFResource p = repository.FindResourceByText(REPO_NS u"p");
    // The name y is unused and sorts between q and z. The whole run of p moves there and must keep
    // the order a, c, e, g.
    ASSERT_TRUE(p.SetURISymbol(QoSymbol(REPO_NS u"y")));
    add(REPO_NS u"h", REPO_NS u"y");
    expectRun(REPO_NS u"y");
    // Clear takes the statements out of the index; added is emptied with it, so the next run is
    // expected to hold just the two new statements.
    repository.Clear();
    added.clear();
    add(REPO_NS u"a", REPO_NS u"p");
    add(REPO_NS u"b", REPO_NS u"p");
    expectRun(REPO_NS u"p");
}

TEST(RDFRepositoryTest, PredicateIndexTakesABatchBehindTheRunsItHolds)
{
    // Statements added between two reads of the index go in as one batch: each behind the
    // statements of its predicate URI already there, in the order they came, whichever object
    // stands for the predicate.
    QoRDFRepository repository;
    std::vector<QoRDFStatement> added;
    // The list is deliberately not sorted, and pp begins with p: the two must form separate runs
    // although one URI is the start of the other.
    const std::vector<const char16_t*> predicates = {REPO_NS u"q", REPO_NS u"p", REPO_NS u"z", REPO_NS u"pp"};
    auto add = [&](int i)
    {
        // Seven subjects and four predicates repeat together after 28 steps, so statements 0 and
        // 28 are the same triple, sa q o. Both are kept, as separate statements with a place each
        // in the run.
        const std::u16string subject = std::u16string(REPO_NS u"s") + char16_t(u'a' + i % 7);
        QoRDFStatement statement =
            NewStatement(subject.c_str(), predicates[i % predicates.size()], REPO_NS u"o");
        EXPECT_TRUE(repository.AddStatement(statement));
        added.push_back(statement);
    };
    // The first read of the index in here takes in the statements that have been waiting. How many
    // calls of add lie between two calls of expectRuns therefore decides the size of a batch.
    auto expectRuns = [&]()
    {
        for (const char16_t* predicate : predicates)
        {
            std::vector<const void*> expected;
            for (const QoRDFStatement& statement : added)
            {
                if (RDFText(statement.GetPredicate().GetURI()) == predicate)
                    expected.push_back(statement.GetPointer());
            }
            // Fetched anew for each predicate, since the range below is made of iterators into
            // this very set.
            const QoRDFStatementSet& index = repository.GetPredicateIndex();
            auto [first, last] = index.equal_range(QoRDFStatement(repository.FindResourceByText(predicate)));
            std::vector<const void*> run;
            for (auto it = first; it != last; ++it)
                run.push_back(it->GetPointer());
            EXPECT_EQ(run, expected) << RDFNarrow(QoSymbol(predicate));
        }
        EXPECT_TRUE(std::is_sorted(repository.GetPredicateIndex().begin(),
                                   repository.GetPredicateIndex().end(), std::less<QoRDFStatement>()));
    };
    // Forty statements go into an empty index; the fifty that follow form a batch that meets runs
    // already there.
    for (int i = 0; i < 40; ++i)
        add(i);
    expectRuns();
    for (int i = 40; i < 90; ++i)
        add(i);
    // A statement whose predicate is a second, unregistered object of a registered URI.
    QoRDFResource subject = repository.FindResourceByText(REPO_NS u"sa");
    QoRDFStatement second;
    // Inserted through the subject and not through AddStatement, so the predicate object is not
    // exchanged for the registered one. The check after the insertion makes sure of this, since
    // otherwise the case would test nothing.
    second.SetPredicate(QoRDFResource(REPO_NS u"p"));
    second.SetObjectResource(QoRDFResource(REPO_NS u"o"));
    ASSERT_TRUE(subject.InsertStatement(second));
    ASSERT_FALSE(second.GetPredicate().IsSame(repository.FindResourceByText(REPO_NS u"p")));
    added.push_back(second);
    // Eight more statements of the ordinary kind come behind the odd one in the same batch, two of
    // them under p.
    for (int i = 90; i < 98; ++i)
        add(i);
    expectRuns();
    // 90 + 1 + 8 = 99 statements, repeated triples included.
    EXPECT_EQ(repository.GetPredicateIndex().size(), added.size());
    // A removal while statements wait takes out exactly its own.
    QoRDFStatementIterator at = subject.FindStatement(added[7]);
    // Statements 7 and 98 both belong to sa, as 7 and 98 are multiples of 7. The position found
    // for statement 7 is used after this insertion into the same set, so it has to stay valid
    // across it.
    add(98);
    ASSERT_TRUE(subject.RemoveStatement(at));
    // Erasing keeps the order of the others, which is the order expected in the runs.
    added.erase(added.begin() + 7);
    expectRuns();
}

TEST(RDFRepositoryTest, StatementsWithPredicateAreTheIndexRunWhetherMergedOrWaiting)
{
    // The look-up by predicate reads the waiting list while nothing is merged, and the index once
    // something is: both give the run that equal_range over the merged index gives, in its order,
    // with a second, unregistered object of a predicate URI counted as that predicate.
    QoRDFRepository repository;
    // As in the batch test, p and pp check that a URI which begins with another is not taken for
    // it.
    const std::vector<const char16_t*> predicates = {REPO_NS u"q", REPO_NS u"p", REPO_NS u"z", REPO_NS u"pp"};
    auto add = [&](int i)
    {
        const std::u16string subject = std::u16string(REPO_NS u"s") + char16_t(u'a' + i % 5);
        EXPECT_TRUE(repository.AddStatement(
            NewStatement(subject.c_str(), predicates[(i * 3) % predicates.size()], REPO_NS u"o")));
    };
    // Asks with a newly made resource that is not registered, so the answer has to be found by URI
    // and not by object.
    auto collect = [&](const char16_t* uri)
    {
        std::vector<QoRDFStatement> statements;
        repository.CollectStatementsWithPredicate(QoRDFResource(uri), statements);
        std::vector<const void*> pointers;
        for (const QoRDFStatement& statement : statements)
            pointers.push_back(statement.GetPointer());
        return pointers;
    };
    // Reads the index itself, which merges the waiting statements. It may therefore run only after
    // collect has been called for the state under test.
    auto fromIndex = [&](const char16_t* uri)
    {
        std::vector<const void*> pointers;
        auto [first, last] = repository.GetPredicateIndex().equal_range(QoRDFStatement(QoRDFResource(uri)));
        for (auto it = first; it != last; ++it)
            pointers.push_back(it->GetPointer());
        return pointers;
    };
    std::vector<const char16_t*> asked = predicates;
    // The last name asked for has no statements; its answer has to be empty on both ways.
    asked.push_back(REPO_NS u"absent");
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 30; ++i)
            add(round * 30 + i);
        QoRDFResource subject = repository.FindResourceByText(REPO_NS u"sb");
        QoRDFStatement second;
        second.SetPredicate(QoRDFResource(REPO_NS u"p"));
        second.SetObjectResource(QoRDFResource(REPO_NS u"o2"));
        // The object o2 and the predicate object are both left as they are, because the statement
        // goes straight into the subject.
        ASSERT_TRUE(subject.InsertStatement(second));
        for (int i = 30; i < 40; ++i)
            add(round * 30 + i);
        // Round 0: everything waits; round 1: the first round is merged and the second waits.
        std::vector<std::vector<const void*>> collected;
        // The answers for all names are gathered first. Comparing each with fromIndex at once
        // would merge the list after the first name, and the others would no longer test the
        // waiting state.
        for (const char16_t* uri : asked)
            collected.push_back(collect(uri));
        // A filtered walk: the statements of every subject but "sa", which cuts each run.
        const QoRDFResource skipped = repository.FindResourceByText(REPO_NS u"sa");
        // The filter looks at the subject, which is not what the index is sorted by, so it takes
        // statements out of the middle of the runs.
        const auto keep = [&skipped](const QoRDFStatement& statement)
        { return !statement.GetSubject().IsSame(skipped); };
        std::vector<QoRDFStatement> kept;
        repository.CollectIndexedStatements(keep, kept);
        EXPECT_TRUE(repository.HasIndexedStatements());
        for (size_t k = 0; k < asked.size(); ++k)
            EXPECT_EQ(collected[k], fromIndex(asked[k])) << round << " " << RDFNarrow(QoSymbol(asked[k]));
        std::vector<const void*> keptPointers;
        std::vector<const void*> walked;
        for (const QoRDFStatement& statement : kept)
            keptPointers.push_back(statement.GetPointer());
        // The reference for the filtered walk: the same test applied by hand over the merged
        // index, in index order.
        for (const QoRDFStatement& statement : repository.GetPredicateIndex())
        {
            if (keep(statement))
                walked.push_back(statement.GetPointer());
        }
        EXPECT_EQ(keptPointers, walked) << round;
        // A round adds 40 statements and the odd one, 41 in all. Eight of them belong to sa, one
        // in five of the 40, so 33 remain, and 66 after the second round.
        EXPECT_EQ(walked.size(), round == 0 ? 33u : 66u);
        // Entry 1 is p. Of 40 consecutive numbers i, the ten with i % 4 equal to 3 give (i * 3) %
        // 4 = 1; the statement with the unregistered predicate makes it 11.
        EXPECT_EQ(collected[1].size(), round == 0 ? 11u : 22u);
        EXPECT_TRUE(collected.back().empty());
    }
    // Clear has to empty the merged index as well as anything still waiting.
    repository.Clear();
    EXPECT_FALSE(repository.HasIndexedStatements());
    EXPECT_TRUE(collect(REPO_NS u"p").empty());
}

// The subject decides which repository indexes a statement. Moving the statement must take it out
// of one index and put it into the other, with neither keeping an entry of its own.
TEST(RDFRepositoryTest, StatementMovedToASubjectOfAnotherRepositoryMovesBetweenTheIndexes)
{
    QoRDFRepository first;
    QoRDFRepository second;
    QoRDFStatement moving = NewStatement(REPO_NS u"a", REPO_NS u"p", REPO_NS u"o");
    ASSERT_TRUE(first.AddStatement(moving));
    // A second statement with the same subject and predicate stays behind, so taking out the wrong
    // entry of the run would be noticed.
    ASSERT_TRUE(first.AddStatement(NewStatement(REPO_NS u"a", REPO_NS u"p", REPO_NS u"o2")));
    ASSERT_TRUE(second.AddStatement(NewStatement(REPO_NS u"b", REPO_NS u"q", REPO_NS u"o")));
    const QoRDFResource b = second.FindResourceByText(REPO_NS u"b");
    QoRDFUndoStep step;
    moving.MoveToSubject(b, nullptr, &step, true);
    // The first repository keeps the statement with o2; the second has its own statement and the
    // moved one.
    EXPECT_EQ(first.GetPredicateIndex().size(), 1u);
    EXPECT_EQ(second.GetPredicateIndex().size(), 2u);
    EXPECT_EQ(RepositorySnapshot(first).find("INDEX"), std::string::npos) << RepositorySnapshot(first);
    EXPECT_EQ(RepositorySnapshot(second).find("INDEX"), std::string::npos) << RepositorySnapshot(second);
    // Removed where it now stands, it leaves that index only.
    QoRDFResource subject = b;
    QoRDFStatementIterator at = subject.FindStatement(moving);
    ASSERT_TRUE(subject.RemoveStatement(at));
    EXPECT_EQ(second.GetPredicateIndex().size(), 1u);
    // The count of the first repository must not change again: the statement had already left it.
    EXPECT_EQ(first.GetPredicateIndex().size(), 1u);
    // To a subject of no repository: it leaves the index it was in.
    QoRDFStatement other = *first.FindResourceByText(REPO_NS u"a").StatementsBegin();
    // This subject is registered nowhere, so the move has an index to leave but none to enter.
    QoRDFResource loose(REPO_NS u"loose");
    other.MoveToSubject(loose, nullptr, nullptr, false);
    EXPECT_TRUE(first.GetPredicateIndex().empty());
    // No repository breaks the cycle of an unregistered subject and its statements.
    loose.GetImpl()->clear();
}

TEST(RDFRepositoryTest, MakeAnonymousSkipsTakenNames)
{
    QoRDFRepository repository;
    // Occupies the first name the counter would produce, so that the next anonymous name has to be
    // 00000001.
    repository.RegisterResource(QoRDFResource(u"qordftemp:00000000"));
    QoRDFResource blank = repository.RegisterResource(QoRDFResource(REPO_NS u"b"));
    // No repository is passed. The resource is registered already, and its new name is checked
    // against that registry and found there afterwards.
    blank.MakeAnonymous(nullptr);
    EXPECT_EQ(RDFText(blank.GetURI()), u"qordftemp:00000001");
    EXPECT_EQ(blank.GetKind(), 3);
    EXPECT_TRUE(repository.FindResourceByText(u"qordftemp:00000001").IsSame(blank));
    QoRDFResource loose;
    loose.MakeAnonymous(nullptr);
    // A resource outside a repository gets a name with a different beginning. Calling rfind with
    // position 0 asks whether the text starts with the given one.
    EXPECT_EQ(RDFText(loose.GetURI()).rfind(u"qordfnumbered:", 0), 0u);
}

// Runs Delete with several option masks on one small graph and checks the returned mask, whether
// the resource is still registered and how many statements are left; then undoes it.
TEST(RDFRepositoryTest, DeleteReports)
{
    struct Case
    {
        // A mask of the bits 1, 2, 4 and 8 that says what Delete may take away; report is a mask
        // of the same bits for what it found standing in the way.
        uint32_t options;
        uint32_t report;
        bool registered;
        size_t statementsLeft;
    };
    // The rows explain each other. Options 5 leave one use in place, reported as 2, and the
    // resource stays registered, reported as 8. Options 7 cover that use too: nothing is left and
    // nothing is reported. Adding 8 to the 7 removes the same statements but leaves the resource
    // registered.
    const Case cases[] = {
        {0, 1 | 2 | 4 | 8, true, 4},
        {5, 2 | 8, true, 1},
        {7, 0, false, 0},
        {1 | 2 | 4 | 8, 0, true, 0},
        // Own statements are reported but do not keep the resource registered.
        {6, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        QoRDFRepository repository;
        // The resource C takes part in four statements: twice as subject, once as predicate and
        // once as object. No removal at all therefore leaves four.
        repository.AddStatement(NewStatement(REPO_NS u"C", REPO_NS u"label", REPO_NS u"x"));
        repository.AddStatement(NewStatement(REPO_NS u"C", REPO_NS u"seeAlso", REPO_NS u"y"));
        repository.AddStatement(NewStatement(REPO_NS u"i", REPO_NS u"C", REPO_NS u"z"));    // C as predicate
        repository.AddStatement(NewStatement(REPO_NS u"j", REPO_NS u"type", REPO_NS u"C")); // C as object
        QoRDFResource cls = repository.FindResourceByText(REPO_NS u"C");
        const std::string before = RepositorySnapshot(repository);
        QoRDFUndoStep step;
        // The step records the whole deletion, the statements as well as the unregistering, so one
        // backward run below has to restore it.
        EXPECT_EQ(cls.Delete(c.options, &step), c.report);
        EXPECT_EQ(!repository.FindResource(cls).IsNull(), c.registered);
        EXPECT_EQ(repository.GetPredicateIndex().size(), c.statementsLeft);
        QoRDFUndoStep::PerformBackwards(&step, nullptr);
        EXPECT_EQ(RepositorySnapshot(repository), before);
    }
    // A null resource has nothing to delete and reports nothing.
    EXPECT_EQ(QoRDFResource().Delete(7), 0u);
}

// Delete reads the statements that name the resource from its predicate run and its own set when
// no statement holds it as object, and from the whole index otherwise. A statement outside the
// repository that holds the resource as object sends the same delete down the full walk: both ways
// must answer alike and leave the same graph, on graphs with every kind of use, imported ones too.
TEST(RDFRepositoryTest, DeleteWithoutObjectUsesAnswersAsTheFullWalk)
{
    const QoSymbol main(u"file:///m"), other(u"file:///o");
    // One small graph, described by its triples, with C as the resource to be deleted in each of
    // them.
    struct Shape
    {
        const char* name;
        // Statements of the main document, then of the other (imported) one: s p o, "" for none.
        std::vector<std::array<const char16_t*, 3>> own, imported;
    };
    // None of the graphs uses C as an object. That is what makes the short way possible, and the
    // holder statement below is then the one thing that rules it out.
    const Shape shapes[] = {
        {"own statements only", {{REPO_NS u"C", REPO_NS u"label", REPO_NS u"x"}}, {}},
        {"used as predicate",
         {{REPO_NS u"C", REPO_NS u"label", REPO_NS u"x"}, {REPO_NS u"i", REPO_NS u"C", REPO_NS u"z"}},
         {}},
        {"its own predicate", {{REPO_NS u"C", REPO_NS u"C", REPO_NS u"x"}}, {}},
        {"an imported own statement",
         {{REPO_NS u"C", REPO_NS u"label", REPO_NS u"x"}},
         {{REPO_NS u"C", REPO_NS u"seeAlso", REPO_NS u"y"}}},
        {"imported use as predicate",
         {{REPO_NS u"C", REPO_NS u"label", REPO_NS u"x"}},
         {{REPO_NS u"i", REPO_NS u"C", REPO_NS u"z"}}},
        {"no statements", {{REPO_NS u"i", REPO_NS u"C", REPO_NS u"z"}}, {}},
    };
    for (const Shape& shape : shapes)
    {
        // Sixteen masks cover each combination of the four option bits. With six graphs and two
        // ways this makes 192 deletions.
        for (uint32_t options = 0; options < 16; ++options)
        {
            SCOPED_TRACE(std::string(shape.name) + ", options " + std::to_string(options));
            // Indexed by heldElsewhere: entry 0 is the result without an object use, entry 1 the
            // result with one.
            std::string outcome[2];
            for (const bool heldElsewhere : {false, true})
            {
                QoRDFRepository repository;
                repository.SetMainDocument(main);
                using Part = std::pair<QoSymbol, const std::vector<std::array<const char16_t*, 3>>*>;
                // Loads the main document first and the imported one second, each between its own
                // begin and end, so the statements carry no change bits and the imported ones can
                // be told by their document.
                for (const Part& part : {Part(main, &shape.own), Part(other, &shape.imported)})
                {
                    repository.BeginDocument(part.first);
                    for (const auto& t : *part.second)
                        repository.AddStatement(NewStatement(t[0], t[1], t[2], part.first));
                    repository.EndDocument(part.first);
                }
                QoRDFResource cls = repository.FindResourceByText(REPO_NS u"C");
                ASSERT_FALSE(cls.IsNull());
                // Never inserted anywhere, so it appears in no snapshot. It still counts as an
                // object use as long as it lives, which is what steers Delete to the full walk.
                QoRDFStatement holder;
                if (heldElsewhere)
                    holder.SetObjectResource(cls);
                EXPECT_EQ(cls.GetObjectUses(), heldElsewhere ? 1u : 0u);
                const std::string before = RepositorySnapshot(repository);
                QoRDFUndoStep step;
                const uint32_t report = cls.Delete(options, &step);
                // Written down before the undo. It combines the report, the registration and the
                // complete graph, so the two ways may not differ in any of them.
                outcome[heldElsewhere] = std::to_string(report) + " registered " +
                                         std::to_string(!repository.FindResource(cls).IsNull()) + "\n" +
                                         RepositorySnapshot(repository);
                QoRDFUndoStep::PerformBackwards(&step, nullptr);
                EXPECT_EQ(RepositorySnapshot(repository), before);
            }
            EXPECT_EQ(outcome[0], outcome[1]);
        }
    }
}

// The object-use count follows every statement that takes, changes or drops the resource as its
// object, inserted or not; past its largest value it stays there, so that it never reads as fewer.
TEST(RDFRepositoryTest, ObjectUsesCountEveryStatementHoldingTheResource)
{
    // Two statements share the object o; the test then changes, removes and multiplies such
    // statements and follows the count.
    QoRDFRepository repository;
    repository.AddStatement(NewStatement(REPO_NS u"a", REPO_NS u"p", REPO_NS u"o"));
    repository.AddStatement(NewStatement(REPO_NS u"b", REPO_NS u"p", REPO_NS u"o"));
    QoRDFResource o = repository.FindResourceByText(REPO_NS u"o");
    QoRDFResource a = repository.FindResourceByText(REPO_NS u"a");
    EXPECT_EQ(o.GetObjectUses(), 2u);
    EXPECT_EQ(a.GetObjectUses(), 0u);
    // The copy is a handle to the statement in the graph, so the changes below are made to that
    // statement.
    QoRDFStatement first = *a.GetStatements().begin();
    first.SetObjectResource(o); // the same object again
    EXPECT_EQ(o.GetObjectUses(), 2u);
    // One use moves from o to a, and both counts have to change.
    first.SetObjectResource(a);
    EXPECT_EQ(o.GetObjectUses(), 1u);
    EXPECT_EQ(a.GetObjectUses(), 1u);
    // A literal replaces the resource, which ends its use.
    first.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(u"t"), {}, {}));
    EXPECT_EQ(a.GetObjectUses(), 0u);
    {
        // Removed and held for undo, the statement still holds it; gone, it no longer does.
        QoRDFUndoStep step;
        QoRDFResource b = repository.FindResourceByText(REPO_NS u"b");
        QoRDFStatementIterator at = b.StatementsBegin();
        ASSERT_TRUE(b.RemoveStatement(at, &step));
        EXPECT_EQ(o.GetObjectUses(), 1u);
    }
    // The end of the block destroyed the step, and with it the last statement that held o.
    EXPECT_EQ(o.GetObjectUses(), 0u);

    // Five more than the count can express. The statements are never inserted, as being held is
    // enough to be counted.
    std::vector<QoRDFStatement> many(QO_RDF_MANY_OBJECT_USES + 5);
    for (QoRDFStatement& statement : many)
        statement.SetObjectResource(o);
    EXPECT_EQ(o.GetObjectUses(), QO_RDF_MANY_OBJECT_USES);
    // Just one holder is left, but from the limit the true number can no longer be known. Staying
    // there is the harmless side: a count that is too high costs a longer search, one that is too
    // low would let Delete overlook a use.
    many.resize(1);
    EXPECT_EQ(o.GetObjectUses(), QO_RDF_MANY_OBJECT_USES);
}

// The first statement of the index whose object is the given one, by a walk over the whole index.
QoRDFStatement FirstWithObjectByWalk(const QoRDFRepository& repository, const QoSymbol& object)
{
    // The slow but plain answer that the fast look-up is measured against. It compares the address
    // of the object, so an equal literal in another object does not match, and it passes over
    // statements without an object, which could otherwise match a null symbol.
    for (const QoRDFStatement& statement : repository.GetPredicateIndex())
    {
        if (statement.GetObjectKind() != QoRDFStatement::OBJECT_NONE &&
            statement.GetObject().GetPointer() == object.GetPointer())
            return statement;
    }
    // A null statement means that no statement in the index names the object.
    return QoRDFStatement();
}

// The statements listed as holding a resource as object: each exactly once, and their number the
// exact object-use count while that is exact.
void ExpectObjectUseList(const QoRDFResource& resource)
{
    // Follows the chain that runs through the statements themselves. It includes statements that
    // are in no index, so it may be longer than what a walk over the index finds.
    std::vector<const void*> listed;
    for (const QoRDFStatementImpl* use = resource.GetFirstObjectUse(); use; use = use->nextUse)
    {
        EXPECT_EQ(use->object.GetPointer(), resource.GetPointer());
        listed.push_back(use);
    }
    // After sorting, a statement listed twice would stand beside itself.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
    // At the limit the count no longer says how many there are, so the length can be compared only
    // below it.
    if (resource.GetObjectUses() < QO_RDF_MANY_OBJECT_USES)
    {
        EXPECT_EQ(listed.size(), resource.GetObjectUses());
    }
}

TEST(RDFRepositoryTest, FirstStatementWithObjectIsTheFirstInIndexOrder)
{
    // Several statements name the same blank node; the first in the index wins: the predicate
    // URI first, then the order in which they went into the run of their predicate.
    QoRDFRepository repository;
    // The node takes its name with the help of the repository but is not registered by that, so
    // the next line registers it and goes on with the object returned.
    QoRDFResource blank;
    blank.MakeAnonymous(&repository);
    blank = repository.RegisterResource(blank);
    const QoRDFResource p = repository.RegisterResource(QoRDFResource(REPO_NS u"p"));
    const QoRDFResource q = repository.RegisterResource(QoRDFResource(REPO_NS u"q"));
    // Makes the statement and places it in the subject's set through MakeRDFStatement; all share
    // the same node as object.
    auto name = [&](const char16_t* subject, const QoRDFResource& predicate)
    { return MakeRDFStatement(repository.RegisterResource(QoRDFResource(subject)), predicate, blank); };
    // The order of creation is chosen to mislead: the statement under q comes first of all, and
    // within p the subject z comes before b. Neither age alone nor the name of the subject may
    // decide.
    const QoRDFStatement underQ = name(REPO_NS u"a", q);
    const QoRDFStatement firstP = name(REPO_NS u"z", p);
    const QoRDFStatement secondP = name(REPO_NS u"b", p);
    const QoRDFStatement thirdP = name(REPO_NS u"c", p);
    // Three checks at each stage: the expected statement, agreement with the walk over the index,
    // and a sound list of uses.
    auto expectFirst = [&](const QoRDFStatement& expected, const char* when)
    {
        const QoRDFStatement found = repository.FindFirstStatementWithObject(blank);
        EXPECT_TRUE(found.IsSame(expected)) << when;
        EXPECT_TRUE(found.IsSame(FirstWithObjectByWalk(repository, blank))) << when;
        ExpectObjectUseList(blank);
    };
    expectFirst(firstP, "p before q, the first of p's run");

    // With a step the statement can return; with null it leaves for good, although the local
    // handles keep the object itself alive.
    auto remove = [&](const QoRDFStatement& statement, QoRDFUndoStep* step)
    {
        QoRDFResource subject = statement.GetSubject();
        QoRDFStatementIterator at = subject.FindStatement(statement);
        ASSERT_TRUE(subject.RemoveStatement(at, step));
    };
    QoRDFUndoStep removal;
    remove(firstP, &removal);
    expectFirst(secondP, "the first removed");
    // Undone, it goes in behind the run: it is no longer the first.
    QoRDFUndoStep redo;
    // The run of p was b, c and becomes b, c, z, so b stays in front although z was there before
    // it.
    QoRDFUndoStep::PerformBackwards(&removal, &redo);
    expectFirst(secondP, "the first back, at the run's end");
    remove(secondP, nullptr);
    expectFirst(thirdP, "the second gone for good");
    // The redo step removes z once more. Of the p statements only c is left, which was first
    // already.
    QoRDFUndoStep::PerformBackwards(&redo, nullptr);
    expectFirst(thirdP, "the first removed again");
    remove(thirdP, nullptr);
    expectFirst(underQ, "p's run holds none");
    // Re-inserted into its subject: behind the run again, yet the only one of p.
    QoRDFResource c = repository.FindResourceByText(REPO_NS u"c");
    // The handle thirdP kept the statement alive after its removal, so the same object can go in
    // again.
    ASSERT_TRUE(c.InsertStatement(thirdP));
    expectFirst(thirdP, "re-inserted");
    // The object changed away and back.
    QoRDFUndoStep change;
    // A temporary copy gets round the const of the handle; the change is made to the shared
    // statement. With q as its object, the statement no longer counts as naming the node.
    QoRDFStatement(thirdP).SetObjectResource(q, &change);
    expectFirst(underQ, "the object changed");
    QoRDFUndoStep::PerformBackwards(&change, nullptr);
    expectFirst(thirdP, "the change undone");
    // Moved under another predicate: it leaves p's run for the end of q's.
    QoRDFStatement(thirdP).SetPredicate(q);
    // The run of q is now a, c, in the order of arrival, so the older statement under q wins.
    expectFirst(underQ, "moved to q behind the one there");

    // Not in this index: a statement of an unregistered subject, and one of another repository.
    QoRDFResource loose(REPO_NS u"loose");
    // Its subject is in no repository, so the statement is on the node's list of uses but in no
    // index. The look-up has to pass over it.
    MakeRDFStatement(loose, p, blank);
    QoRDFRepository other;
    // The predicate here is named a and sorts before p and q. Were the statement of the other
    // repository considered, it would win.
    MakeRDFStatement(other.RegisterResource(QoRDFResource(REPO_NS u"d")),
                     other.RegisterResource(QoRDFResource(REPO_NS u"a")), blank);
    expectFirst(underQ, "statements outside the index");
    // Empties the set by hand, since subject and statement hold each other and no repository will
    // untie them.
    loose.GetImpl()->clear();

    // A literal keeps no list: it is looked for over the index, and found.
    QoRDFResource d = repository.RegisterResource(QoRDFResource(REPO_NS u"d"));
    // The same symbol object is used for the statement and for the first question, because a
    // literal is matched by identity.
    const QoSymbol literal = QoRDFLiteral::Create(QoSymbol(u"t"), {}, {});
    const QoRDFStatement withLiteral = MakeRDFStatement(d, q, literal);
    EXPECT_TRUE(repository.FindFirstStatementWithObject(literal).IsSame(withLiteral));
    EXPECT_TRUE(
        repository.FindFirstStatementWithObject(QoRDFLiteral::Create(QoSymbol(u"t"), {}, {})).IsNull())
        << "the same object, not an equal one";
    EXPECT_TRUE(repository.FindFirstStatementWithObject(QoSymbol()).IsNull());
    // The resource d is a subject but never an object.
    EXPECT_TRUE(repository.FindFirstStatementWithObject(d).IsNull());
}

TEST(RDFRepositoryTest, FirstStatementWithObjectAnswersAsTheWalkThroughRandomEdits)
{
    // Random statements naming a few shared objects, removed, re-inserted, re-pointed, moved
    // between predicates and subjects, renamed predicates, undone and redone at random: after each
    // edit the first statement naming each object is the one a walk over the index finds.
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        // The seed alone determines the sequence of edits, so the seed and round printed on
        // failure are enough to find a case again.
        std::mt19937 random(seed);
        // The argument must not be 0, as it is used as a divisor; the callers test for empty
        // containers first.
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        QoRDFRepository repository;
        std::vector<QoRDFResource> objects;
        for (int i = 0; i < 3; ++i)
        {
            QoRDFResource blank;
            blank.MakeAnonymous(&repository);
            objects.push_back(repository.RegisterResource(blank));
        }
        // Three blank nodes and one named resource share the object role, so each of them collects
        // many uses.
        objects.push_back(repository.RegisterResource(QoRDFResource(REPO_NS u"o")));
        std::vector<QoRDFResource> predicates;
        for (const char16_t* uri : {REPO_NS u"p", REPO_NS u"q", REPO_NS u"r"})
            predicates.push_back(repository.RegisterResource(QoRDFResource(uri)));
        std::vector<QoRDFResource> subjects;
        for (const char16_t* uri : {REPO_NS u"a", REPO_NS u"b", REPO_NS u"c", REPO_NS u"d"})
            subjects.push_back(repository.RegisterResource(QoRDFResource(uri)));
        subjects.push_back(objects[0]); // a blank node that names others
        // Holds each statement ever made, also those removed since, so that a later round can
        // insert one again.
        std::vector<QoRDFStatement> statements;
        // Both stacks have their newest step at the back. A later edit does not empty redo, so an
        // older redo step may be run on a graph that has changed in the meantime.
        std::vector<std::unique_ptr<QoRDFUndoStep>> undo;
        std::vector<std::unique_ptr<QoRDFUndoStep>> redo;
        int renames = 0;
        for (int round = 0; round < 300; ++round)
        {
            // Each round records into a step of its own, which is put on the undo stack even if
            // the chosen edit did not apply and the step stayed empty.
            auto step = std::make_unique<QoRDFUndoStep>();
            const size_t what = pick(8);
            // Two of the eight numbers stand for an insertion, so the graph tends to grow. The
            // first round has nothing to edit and always inserts.
            if (what <= 1 || statements.empty())
            {
                QoRDFStatement statement;
                statement.SetPredicate(predicates[pick(predicates.size())]);
                statement.SetObjectResource(objects[pick(objects.size())]);
                subjects[pick(subjects.size())].InsertStatement(statement, nullptr, step.get());
                statements.push_back(statement);
            }
            else
            {
                QoRDFStatement statement = statements[pick(statements.size())];
                QoRDFResource subject = statement.GetSubject();
                if (what == 2 && statement.IsInserted())
                {
                    // The position must be found before the removal, which is asked for by
                    // position and not by statement.
                    QoRDFStatementIterator at = subject.FindStatement(statement);
                    subject.RemoveStatement(at, step.get());
                }
                else if (what == 3 && !statement.IsInserted() && !statement.IsHeldForUndo() &&
                         !subject.IsNull())
                    subject.InsertStatement(statement, nullptr, step.get());
                else if (what == 4)
                    statement.SetObjectResource(objects[pick(objects.size())], step.get());
                else if (what == 5 && statement.IsInserted())
                {
                    // Hands SetPredicate the statement's place in its subject's set, found while
                    // the old predicate still applies. The set is sorted by predicate, so a search
                    // after the change would look elsewhere.
                    QoRDFStatementIterator at = subject.FindStatement(statement);
                    statement.SetPredicate(predicates[pick(predicates.size())], step.get(), &at);
                }
                else if (what == 6 && statement.IsInserted())
                    statement.MoveToSubject(subjects[pick(subjects.size())], nullptr, step.get(), false);
                else if (what == 7 && !undo.empty())
                {
                    // One time in three, if there is something to redo. The opposite edits go into
                    // the round's own step, which lands on the undo stack below and so makes the
                    // redo undoable again.
                    if (pick(3) == 0 && !redo.empty())
                    {
                        QoRDFUndoStep::PerformBackwards(redo.back().get(), step.get());
                        redo.pop_back();
                    }
                    else
                    {
                        // The undo writes its opposite into a new step for the redo stack. The
                        // round's own step is dropped, or an empty entry would lie on top of the
                        // undo stack.
                        auto back = std::make_unique<QoRDFUndoStep>();
                        QoRDFUndoStep::PerformBackwards(undo.back().get(), back.get());
                        undo.pop_back();
                        redo.push_back(std::move(back));
                        step.reset();
                    }
                }
                else if (what == 7 && renames < 3)
                {
                    // A predicate renamed: its statements re-enter the index as one run.
                    const std::u16string uri =
                        std::u16string(REPO_NS u"renamed") + char16_t(u'0' + renames++);
                    predicates[pick(predicates.size())].SetURISymbol(QoSymbol(uri), step.get());
                }
            }
            // Null after an undo, which has put its step on the other stack.
            if (step)
                undo.push_back(std::move(step));
            for (const QoRDFResource& object : objects)
            {
                // The walk needs the index in its current state, so it is done anew for each
                // object after each round.
                const QoRDFStatement expected = FirstWithObjectByWalk(repository, object);
                const QoRDFStatement found = repository.FindFirstStatementWithObject(object);
                ASSERT_TRUE(found.IsSame(expected))
                    << "seed " << seed << " round " << round << " op " << what;
                ExpectObjectUseList(object);
            }
        }
        // Undone to the start, no statement names any of them.
        redo.clear();
        // Newest first: a step can be run back only on the graph that the later steps have already
        // been taken from.
        while (!undo.empty())
        {
            QoRDFUndoStep::PerformBackwards(undo.back().get(), nullptr);
            undo.pop_back();
        }
        for (const QoRDFResource& object : objects)
            EXPECT_TRUE(repository.FindFirstStatementWithObject(object).IsNull()) << "seed " << seed;
        // Subjects that belong to no repository have their sets emptied by hand, because the
        // destruction of the repository would not reach them.
        for (QoRDFStatement& statement : statements)
            if (QoRDFResourceImpl* impl = statement.GetSubject().GetImpl(); impl && !impl->repository)
                impl->clear();
    }
}

// The array of the registry follows every registration, removal, rename and clearing, in
// registry order.
TEST(RDFRepositoryTest, RegistryStaysInURIOrderWhateverTheOrderOfRegistration)
{
    // A document names its resources in all sorts of orders; the registry holds them sorted by
    // their URI text and finds each, also after the one registered last leaves and its neighbours
    // come and go.
    struct Case
    {
        // Printed with a failure to tell which order of registration was in use.
        const char* name;
        std::vector<int> numbers;
    };
    std::vector<int> ascending(600), descending(600), shuffled(600);
    // One chained assignment fills three lists: ascending and shuffled get i at position i,
    // descending gets it at 599 - i. The last list is mixed afterwards.
    for (int i = 0; i < 600; ++i)
        ascending[i] = descending[599 - i] = shuffled[i] = i;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const Case cases[] = {{"ascending", ascending}, {"descending", descending}, {"shuffled", shuffled}};
    // The numbers are not padded, so text order differs from number order: C10 comes before C2.
    // Even the ascending list therefore does not arrive in sorted order.
    auto nameOf = [](int number)
    {
        const std::string digits = std::to_string(number);
        return REPO_NS u"C" + std::u16string(digits.begin(), digits.end());
    };
    for (const Case& c : cases)
    {
        QoRDFRepository repository;
        std::set<std::u16string> expected;
        QoRDFResource last;
        for (int number : c.numbers)
        {
            // After the loop this is the resource registered last: C599 for the ascending list, C0
            // for the descending one.
            last = repository.RegisterResource(QoRDFResource(nameOf(number).c_str()));
            expected.insert(nameOf(number));
            // A name met again is the resource registered first.
            EXPECT_TRUE(repository.RegisterResource(QoRDFResource(nameOf(number).c_str())).IsSame(last));
        }
        // The last one leaves; names right beside it and at both ends come.
        ASSERT_TRUE(repository.UnregisterResourceByURI(last));
        // The handle still has its URI after the resource left the registry, so the name can be
        // taken from it.
        expected.erase(RDFText(last.GetURI()));
        // The first name sorts right behind the one that left, as C5990 behind C599; A and Z go to
        // the two ends; the last brings the name itself back. If the longer name is already taken,
        // as C50 would be for C5, the registry and the set both keep their single entry.
        for (const std::u16string& added : {RDFText(last.GetURI()) + u"0", std::u16string(REPO_NS u"A"),
                                            std::u16string(REPO_NS u"Z"), RDFText(last.GetURI())})
        {
            repository.RegisterResource(QoRDFResource(added.c_str()));
            expected.insert(added);
        }
        std::vector<std::u16string> held;
        for (const QoRDFResource& resource : repository.GetResources())
            held.push_back(RDFText(resource.GetURI()));
        // The set of strings sorts by code units and is built without the registry, so it gives an
        // independent order to compare with.
        EXPECT_EQ(held, std::vector<std::u16string>(expected.begin(), expected.end())) << c.name;
        size_t missed = 0;
        for (const std::u16string& name : expected)
            missed += repository.FindResourceByText(name.c_str()).IsNull() ? 1 : 0;
        EXPECT_EQ(missed, 0u) << c.name;
    }
}

// The repository offers its resources also as an array of pointers. The test compares it with the
// registry after each kind of change, so an array built once and not renewed would be noticed.
TEST(RDFRepositoryTest, ResourceArrayFollowsTheRegistry)
{
    QoRDFRepository repository;
    // Compares addresses in sequence: the same resources in another order count as different.
    auto same = [&]
    {
        std::vector<const void*> expected, array;
        for (const QoRDFResource& resource : repository.GetResources())
            expected.push_back(resource.GetPointer());
        for (const QoRDFResource* resource : repository.GetResourceArray())
            array.push_back(resource->GetPointer());
        return expected == array;
    };
    EXPECT_TRUE(same());
    repository.AddStatement(NewStatement(REPO_NS u"m", REPO_NS u"p", REPO_NS u"o"));
    EXPECT_TRUE(same());
    // Brings in a and z. The new a belongs in front of the others, so adding at the end of the
    // array would not be enough.
    repository.AddStatement(NewStatement(REPO_NS u"a", REPO_NS u"p", REPO_NS u"z"));
    EXPECT_TRUE(same());
    QoRDFUndoStep step;
    QoRDFResource a = repository.FindResourceByText(REPO_NS u"a");
    // Moves the resource from the front of the order to its end without changing the number of
    // entries.
    ASSERT_TRUE(a.SetURISymbol(QoSymbol(REPO_NS u"zz"), &step));
    EXPECT_TRUE(same());
    // Recorded in the same step as the rename. The single backward run below has to undo the
    // deletion first and the rename after it.
    EXPECT_EQ(a.Delete(7, &step), 0u);
    EXPECT_TRUE(same());
    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    EXPECT_TRUE(same());
    // The names a, m, o, p and z; p was shared by both statements.
    EXPECT_EQ(repository.GetResourceArray().size(), 5u);
    repository.Clear();
    EXPECT_TRUE(same());
    EXPECT_TRUE(repository.GetResourceArray().empty());
}

// Removing a document takes out its statements and those resources that nothing else keeps. The
// graph has one resource for each reason to stay and two without a reason.
TEST(RDFRepositoryTest, RemoveDocumentKeepsWhatTheMainDocumentHolds)
{
    QoRDFRepository repository;
    const QoSymbol main(u"file:///main.rdf"), imported(u"file:///imp.rdf");
    repository.SetMainDocument(main);
    // A document has to be in the list to be removable, and reading it, even without content, puts
    // it there.
    for (const QoSymbol& d : {main, imported})
    {
        repository.BeginDocument(d);
        repository.EndDocument(d);
    }
    repository.AddStatement(NewStatement(REPO_NS u"s", REPO_NS u"p", REPO_NS u"shared", main));
    // The resource shared is the subject here and the object of the main document's statement, so
    // it loses its own statement but has to stay.
    repository.AddStatement(NewStatement(REPO_NS u"shared", REPO_NS u"q", REPO_NS u"only", imported));
    repository.AddStatement(NewStatement(REPO_NS u"top", REPO_NS u"q", REPO_NS u"info", imported));
    // The top-level mark and the source information below keep top and info registered although
    // their one statement goes.
    repository.FindResourceByText(REPO_NS u"top").SetTopLevel(true);
    repository.FindResourceByText(REPO_NS u"info").SetSourceInfo(QoSymbol(u"x"));
    const std::string before = RepositorySnapshot(repository);
    QoRDFUndoStep step;
    // An unknown document and the empty name are refused. Both get the same step as the real
    // removal, whose undo must still restore the exact state.
    EXPECT_FALSE(repository.RemoveDocument(QoSymbol(u"file:///none.rdf"), &step));
    EXPECT_FALSE(repository.RemoveDocument(QoSymbol(), &step));
    ASSERT_TRUE(repository.RemoveDocument(imported, &step));
    // Of the three statements only that of the main document is left.
    EXPECT_EQ(repository.GetPredicateIndex().size(), 1u);
    // The resources only and q were used by the imported statements alone and bear no mark, so
    // they go with them.
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"only").IsNull());
    EXPECT_TRUE(repository.FindResourceByText(REPO_NS u"q").IsNull());
    EXPECT_FALSE(repository.FindResourceByText(REPO_NS u"shared").IsNull());
    EXPECT_FALSE(repository.FindResourceByText(REPO_NS u"top").IsNull());
    EXPECT_FALSE(repository.FindResourceByText(REPO_NS u"info").IsNull());
    EXPECT_EQ(repository.GetDocuments().size(), 1u);
    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    EXPECT_EQ(RepositorySnapshot(repository), before);
}

// Every setter, one step per edit, on a registered graph: each step run backwards into a fresh step
// restores the snapshot, and that step run again brings the edit back.
TEST(RDFRepositoryUndoPropertyTest, EveryEditUndoesAndRedoesExactly)
{
    // Ten seeds with 50 edits each. The edits build on each other, so later ones meet graphs that
    // no hand-written case would produce.
    for (unsigned seed = 1; seed <= 10; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        // The repository gets a plain pointer to the hook, so the hook has to be destroyed after
        // it. Owning pointers are used here so that the end of the test can choose the order.
        auto hook = std::make_unique<QoRDFSemanticRepositoryHook>();
        auto repository = std::make_unique<QoRDFRepository>(hook.get());
        auto history = std::make_unique<std::vector<std::unique_ptr<QoRDFUndoStep>>>();
        const QoSymbol main(u"file:///m"), other(u"file:///o");
        repository->SetMainDocument(main);
        // The first three names serve as subjects and the last three as predicates, while objects
        // are drawn from all six. A predicate can therefore also be an object.
        const char16_t* names[] = {REPO_NS u"a", REPO_NS u"b", REPO_NS u"c",
                                   REPO_NS u"p", REPO_NS u"q", QO_RDF_NAMESPACE u"_1"};
        for (const QoSymbol& d : {main, other})
        {
            repository->BeginDocument(d);
            for (int i = 0; i < 6; ++i)
                repository->AddStatement(NewStatement(names[pick(3)], names[3 + pick(3)], names[pick(6)], d));
            repository->EndDocument(d);
        }
        repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QO_RDF_NAMESPACE)));
        // New names mixed with names in use, so that some renames succeed and others are refused.
        // A refused edit must also undo and redo cleanly.
        const char16_t* uris[] = {REPO_NS u"n", REPO_NS u"a", REPO_NS u"p", QO_RDF_NAMESPACE u"_2",
                                  REPO_NS u"x"};
        for (int edit = 0; edit < 50; ++edit)
        {
            const std::string before = RepositorySnapshot(*repository);
            auto step = std::make_unique<QoRDFUndoStep>();
            // Copies, because the edits below change the registry and the index. They also keep
            // the picked resource and statement alive during the edit.
            std::vector<QoRDFResource> resources(repository->GetResources().begin(),
                                                 repository->GetResources().end());
            std::vector<QoRDFStatement> statements(repository->GetPredicateIndex().begin(),
                                                   repository->GetPredicateIndex().end());
            QoRDFResource r = resources.empty() ? QoRDFResource() : resources[pick(resources.size())];
            QoRDFStatement s = statements.empty() ? QoRDFStatement() : statements[pick(statements.size())];
            // The numbers 0 to 18 have cases of their own; 19 falls to the default.
            const int operation = static_cast<int>(pick(20));
            // The literal cases test for null first, since the picked statement may have a
            // resource as its object.
            const QoRDFLiteral literal = s.IsNull() ? QoRDFLiteral() : QoRDFLiteral::Of(s.GetObject());
            switch (operation)
            {
            case 0:
                if (!s.IsNull() && !resources.empty())
                    s.SetPredicate(resources[pick(resources.size())], step.get());
                break;
            case 1:
                if (!s.IsNull() && !resources.empty())
                    s.SetObjectResource(resources[pick(resources.size())], step.get());
                break;
            case 2:
                if (!s.IsNull())
                    s.SetObjectLiteral(QoRDFLiteral::Create(u"t", QO_XSD_DATATYPE_NAMESPACE u"int", {}),
                                       step.get());
                break;
            case 3:
                if (!s.IsNull() && !resources.empty())
                    s.MoveToSubject(resources[pick(resources.size())], nullptr, step.get(), true);
                break;
            case 4:
                r.SetURISymbol(QoSymbol(uris[pick(5)]), step.get());
                break;
            // The text forms are for resources that are no predicate (new ones and blank nodes).
            case 5:
                if (repository->GetPredicateIndex().count(QoRDFStatement(r)) == 0)
                    r.SetURIText(uris[pick(5)], step.get());
                break;
            case 6:
                if (repository->GetPredicateIndex().count(QoRDFStatement(r)) == 0)
                    r.MakeAnonymous(nullptr, step.get());
                break;
            case 7:
                // Any combination of the four option bits, including none.
                r.Delete(static_cast<uint32_t>(pick(16)), step.get());
                break;
            case 8:
                // The new statement names no document, unlike those loaded at the start, and may
                // use names that earlier edits have removed.
                repository->AddStatement(NewStatement(names[pick(3)], names[3 + pick(3)], uris[pick(5)]),
                                         step.get());
                break;
            case 9:
                if (!s.IsNull())
                {
                    QoRDFResource subject = s.GetSubject();
                    QoRDFStatementIterator at = subject.FindStatement(s);
                    subject.RemoveStatement(at, step.get());
                }
                break;
            case 10:
                repository->SetMainDocumentBaseURI(QoSymbol(uris[pick(5)]), step.get());
                break;
            case 11:
                // May take away the main document too. The lists of resources and statements can
                // become empty by this, which is why the picks above allow for null.
                repository->RemoveDocument(pick(2) ? other : main, step.get());
                break;
            case 12:
                if (pick(2))
                    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(REPO_NS)), step.get());
                else
                    repository->DeletePrefix(QoSymbol(pick(2) ? u"ex" : u"rdf"), step.get());
                break;
            case 13:
                if (!literal.IsNull())
                    QoRDFLiteral(literal).SetText(QoSymbol(pick(2) ? u"0042" : u"x"), step.get());
                break;
            case 14:
                if (!literal.IsNull())
                    QoRDFLiteral(literal).SetLanguage(QoSymbol(pick(2) ? u"de" : u""), step.get());
                break;
            case 15:
                if (!literal.IsNull())
                    QoRDFLiteral(literal).SetDatatype(
                        QoSymbol(pick(2) ? QO_XSD_DATATYPE_NAMESPACE u"boolean" : REPO_NS u"own"),
                        step.get());
                break;
            case 16:
                if (const QoRDFPrefixEntry* entry =
                        repository->FindPrefixEntry(QoSymbol(pick(2) ? u"ex" : u"rdf")))
                {
                    // A changed copy is passed in, still with the old prefix; the new prefix goes
                    // along separately. In half of the cases the namespace changes as well.
                    QoRDFPrefixEntry changed = *entry;
                    if (pick(2))
                        changed.namespaceURI = QoSymbol(REPO_NS u"other/");
                    repository->ChangePrefix(changed, QoSymbol(pick(2) ? u"ex2" : u"r"), step.get());
                }
                break;
            case 17:
                repository->RegisterResource(QoRDFResource(uris[pick(5)]), step.get());
                break;
            case 18:
            {
                // Renames as the user types them: prefixed names, blank-node forms, relative names.
                const char16_t* typed[] = {u"ex:renamed", u"blank node 7", u"_:typed",
                                           u"#local",     u"ex:a",         u""};
                QoString message;
                if (!r.IsNull() && repository->GetPredicateIndex().count(QoRDFStatement(r)) == 0)
                    SetResourceNameFromText(repository.get(), r, typed[pick(6)], step.get(), true, message);
                break;
            }
            default:
                // Only what no statement uses is unregistered directly; Delete covers the rest.
                if (!r.IsNull() && !r.HasStatements() &&
                    repository->GetPredicateIndex().count(QoRDFStatement(r)) == 0 &&
                    std::none_of(statements.begin(), statements.end(),
                                 [&](const QoRDFStatement& x) { return x.GetObject().IsSame(r); }))
                    repository->UnregisterResourceByURI(r, step.get());
                break;
            }
            // Three states are compared: before the edit, after it, and the graph itself. The
            // markers are searched first, so that a broken index is reported as such and not as a
            // failed undo.
            const std::string after = RepositorySnapshot(*repository);
            ASSERT_EQ(after.find("INDEX"), std::string::npos) << "operation " << operation << "\n" << after;
            ASSERT_EQ(after.find("UNREGISTERED"), std::string::npos) << "operation " << operation << "\n"
                                                                     << after;
            auto redo = std::make_unique<QoRDFUndoStep>();
            QoRDFUndoStep::PerformBackwards(step.get(), redo.get());
            ASSERT_EQ(RepositorySnapshot(*repository), before) << "undo of operation " << operation;
            // The redo leaves the graph as the edit had made it, so the next round goes on from
            // there.
            auto again = std::make_unique<QoRDFUndoStep>();
            QoRDFUndoStep::PerformBackwards(redo.get(), again.get());
            ASSERT_EQ(RepositorySnapshot(*repository), after) << "redo of operation " << operation;
            // Steps already run are kept too, together with the statements and resources they may
            // hold, to be destroyed at the end in the order chosen there.
            history->push_back(std::move(step));
            history->push_back(std::move(redo));
            history->push_back(std::move(again));
        }
        // Either order of destruction: the leak checker and the address checker judge.
        if (seed % 2)
            history.reset();
        // With an odd seed the history has gone first and the second reset does nothing; with an
        // even seed the steps outlive the repository. The hook goes last in both cases.
        repository.reset();
        history.reset();
        hook.reset();
    }
}

} // namespace

#undef REPO_NS

namespace
{

// An unregistered resource keeps its statements for the undo that may bring it back; whichever of
// the repository and the undo history goes first, nothing is left behind for the leak checker.
TEST(RDFRepositoryTest, UnregisteredResourceWithStatementsLeavesNoLeak)
{
    // Both runs end with the same two resets; the flag decides only whether the step is destroyed
    // ahead of the repository.
    for (const bool historyFirst : {true, false})
    {
        auto repository = std::make_unique<QoRDFRepository>();
        QoRDFStatement statement;
        statement.SetSubject(QoRDFResource(u"http://example.org/r#s"));
        statement.SetPredicate(QoRDFResource(u"http://example.org/r#p"));
        repository->AddStatement(statement);
        auto step = std::make_unique<QoRDFUndoStep>();
        // The result 1 reports the resource's own statement, which does not keep it registered;
        // the null look-up below confirms that. The step now holds a resource together with its
        // statement.
        EXPECT_EQ(repository->FindResourceByText(u"http://example.org/r#s").Delete(6, step.get()), 1u);
        EXPECT_TRUE(repository->FindResourceByText(u"http://example.org/r#s").IsNull());
        if (historyFirst)
            step.reset();
        repository.reset();
        step.reset();
    }
}

} // namespace

#include <filesystem>
#include <fstream>

#include "Libs/qocore/QoUTF8.h"
#include "rdf/model/QoRDFURI.h"
#include "tests/support/TestPaths.h"

namespace
{

// One term of an N-Triples line: <uri>, _:label or a literal (kept as its raw text); the readers
// come later, this is only enough for the shared vocabularies.
bool NextNTriplesTerm(const std::string& line, size_t& at, std::string& term)
{
    // The caller's position moves on past blanks and, at the end, past the term, so three calls in
    // a row read subject, predicate and object.
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    // A full stop ends the triple and a number sign begins a comment. Both give false, as does the
    // end of the line.
    if (at >= line.size() || line[at] == '.' || line[at] == '#')
        return false;
    size_t end = at;
    if (line[at] == '<')
        end = line.find('>', at) + 1;
    else if (line[at] == '"')
    {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. For "a b"@en the first loop stops at the closing quote and the second goes on
        // to the next blank, which leaves the language tag in the term.
        end = at + 1;
        while (end < line.size() && line[end] != '"')
            end += line[end] == '\\' ? 2 : 1;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
    }
    else
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
    // The delimiters stay in the term, and the callers tell the kind of term by its first
    // character.
    term = line.substr(at, end - at);
    at = end;
    return true;
}

// Turns a term with its delimiters into a resource of its own, registered nowhere yet. The term
// must not be empty, as its first character is read.
QoRDFResource NTriplesResource(const std::string& term)
{
    QoRDFResource resource;
    if (term[0] == '<')
        return QoRDFResource::FromURI(QoSymbol(QoUTF8::Decode(term.substr(1, term.size() - 2))));
    // Without the angle bracket the term is taken for a blank node and loses two characters, so
    // _:b1 gives the label b1.
    resource.SetNodeID(QoSymbol(QoUTF8::Decode(term.substr(2))));
    return resource;
}

// Reads the triples of one N-Triples file into the repository as its main document.
size_t LoadNTriplesFile(const std::filesystem::path& path, QoRDFRepository& repository,
                        const QoSymbol& document)
{
    // The whole file is read as one loading phase, so the resources end up without change marks,
    // which a test below checks.
    repository.BeginDocument(document);
    repository.SetMainDocument(document);
    std::ifstream in(path);
    std::string line;
    size_t triples = 0;
    while (std::getline(in, line))
    {
        size_t at = 0;
        std::string s, p, o;
        // The terms are read from left to right and the first failure ends the attempt. Blank
        // lines, comments and lines with fewer than three terms are passed over this way.
        if (!NextNTriplesTerm(line, at, s) || !NextNTriplesTerm(line, at, p) ||
            !NextNTriplesTerm(line, at, o))
            continue;
        QoRDFStatement statement;
        statement.SetSubject(NTriplesResource(s));
        statement.SetPredicate(NTriplesResource(p));
        // The raw term becomes the text, with quotes and any suffix, and language and datatype
        // stay empty. Two literals that differ only in their tag thus remain different.
        if (o[0] == '"')
            statement.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(QoUTF8::Decode(o)), {}, {}));
        else
            statement.SetObjectResource(NTriplesResource(o));
        statement.SetDocument(document);
        // Counts what the repository accepted, so that the caller can compare the number with the
        // size of the index.
        if (repository.AddStatement(statement))
            ++triples;
    }
    repository.EndDocument(document);
    return triples;
}

// Runs the index, the name handling and the removal of a document on larger graphs, one repository
// for each file.
TEST(RDFRepositoryTest, RealVocabulariesFillARepository)
{
    const std::filesystem::path folder = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    // The data lies outside the program, so its absence skips the test and does not fail it.
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "the shared test data is absent: " << folder;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        if (item.path().extension() != ".nt")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        QoRDFRepository repository;
        repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QO_RDF_NAMESPACE)));
        const QoSymbol document(QoUTF8::Decode("file://" + item.path().string()));
        const size_t triples = LoadNTriplesFile(item.path(), repository, document);
        // Guards against a file that is present but hardly read, for which the later checks would
        // pass with nothing to look at.
        EXPECT_GT(triples, 50u);
        const std::string snapshot = RepositorySnapshot(repository);
        EXPECT_EQ(snapshot.find("INDEX"), std::string::npos);
        EXPECT_EQ(snapshot.find("UNREGISTERED"), std::string::npos);
        EXPECT_EQ(repository.GetPredicateIndex().size(), triples) << "every triple, duplicates too";
        for (const QoRDFResource& r : repository.GetResources())
        {
            EXPECT_FALSE(r.IsURIChanged()) << "loaded resources are not edits";
            // Blank nodes have no URI of their own to parse or abbreviate.
            if (r.GetKind() != QoRDFResource::KIND_URI)
                continue;
            // Every URI of the vocabularies is written as a URI: the lenient parse keeps its text.
            QoResourceIdentifier id = MakeURIFromSymbol(QoSymbol());
            ParseURIFromSymbolLenient(id, r.GetURI());
            EXPECT_TRUE(IsRootedURI(id)) << RDFNarrow(r.GetURI());
            // A URI that cannot be divided into namespace and local name has no prefixed form.
            if (repository.SplitNamespace(r.GetURI()).IsNull())
                continue;
            // This call may declare a new prefix for the namespace and so changes the repository.
            // The snapshot for the undo is therefore taken after the loop.
            const QoSymbol name = repository.Abbreviate(r.GetURI(), true);
            // Expanding the prefixed name has to return the very text it was made from.
            EXPECT_EQ(RDFText(repository.Expand(name)), RDFText(r.GetURI()));
        }
        // Removing the document takes everything out again, and undo brings it back (with the
        // prefixes that the abbreviations above declared).
        const std::string full = RepositorySnapshot(repository);
        QoRDFUndoStep step;
        ASSERT_TRUE(repository.RemoveDocument(document, &step));
        EXPECT_TRUE(repository.GetPredicateIndex().empty());
        // The document was the only source, so the registry has to be empty as well as the index.
        EXPECT_TRUE(repository.GetResources().empty());
        QoRDFUndoStep::PerformBackwards(&step, nullptr);
        // Compared inside EXPECT_TRUE so that a failure prints the short message below and not two
        // complete snapshots.
        EXPECT_TRUE(RepositorySnapshot(repository) == full)
            << "the removal of the document is not undone exactly";
    }
}

// The vocabularies as a user sees them: type flags computed, every resource shown by its prefixed
// name once its namespace has a prefix, and renamed through typed names with undo.
TEST(RDFRepositoryTest, RealVocabulariesDisplayAndRename)
{
    const std::filesystem::path folder = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "the shared test data is absent: " << folder;
    // Added up over the files and checked once at the end, because a single vocabulary may define
    // few classes.
    size_t classes = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        if (item.path().extension() != ".nt")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        // Declared before the repository that points to it, and so destroyed after it.
        QoRDFSemanticRepositoryHook hook;
        auto repository = std::make_unique<QoRDFRepository>(&hook);
        const QoSymbol document(QoUTF8::Decode("file://" + item.path().string()));
        ASSERT_GT(LoadNTriplesFile(item.path(), *repository, document), 50u);
        // The flags are computed after loading, in one pass over the finished graph, and are read
        // in the loop below.
        ComputeAllTypeFlags(repository.get());
        size_t renamed = 0;
        // A copy, because the renames below move resources within the registry while the loop is
        // running.
        std::vector<QoRDFResource> resources(repository->GetResources().begin(),
                                             repository->GetResources().end());
        for (QoRDFResource& r : resources)
        {
            const uint32_t flags = r.GetTypeFlags();
            if ((flags & 1) == 0 && (flags & (TF_OWL_CLASS | TF_RDFS_CLASS)) != 0)
                ++classes;
            if (r.GetKind() != QoRDFResource::KIND_URI)
            {
                // Set to the opposite of the expected value, which proves that the call writes it.
                // The named resources further down do the same with true.
                bool raw = false;
                EXPECT_FALSE(GetResourceDisplayText(r, &raw).IsEmpty());
                EXPECT_TRUE(raw);
                continue;
            }
            if (repository->SplitNamespace(r.GetURI()).IsNull())
                continue;
            // Declares a prefix for the namespace if there is none, so the display functions
            // called next can use it.
            const QoSymbol name = repository->Abbreviate(r.GetURI(), true);
            bool raw = true;
            EXPECT_EQ(GetResourceDisplayText(r, &raw).ToUTF8String(), RDFNarrow(name));
            EXPECT_FALSE(raw) << RDFNarrow(r.GetURI());
            const std::string shown = GetResourceDisplayName(r).ToUTF8String();
            EXPECT_EQ(shown, RDFNarrow(name)) << "with a prefix both names are the prefixed name";

            // A rename through the typed prefixed name of a fresh local name, undone; the name of
            // another resource is refused.
            if (repository->GetPredicateIndex().count(QoRDFStatement(r)) != 0 || renamed >= 20)
                continue;
            // The part before the colon: for ex:C this is ex, and the typed name becomes
            // ex:renamedByTest.
            const std::string prefix = RDFNarrow(name).substr(0, RDFNarrow(name).find(':'));
            const std::u16string fresh = QoUTF8::Decode(prefix + ":renamedByTest");
            QoRDFUndoStep step;
            QoString message;
            // An empty message stands for success. The next two checks make sure that the resource
            // is found under its new URI and that this URI shortens to the typed name.
            SetResourceNameFromText(repository.get(), r, fresh.c_str(), &step, false, message);
            EXPECT_TRUE(message.IsEmpty()) << message.ToUTF8String();
            EXPECT_TRUE(repository->FindResourceByURI(r.GetURI()).IsSame(r));
            EXPECT_EQ(RDFText(repository->Abbreviate(r.GetURI(), false)), fresh);
            // The undo also sets the fresh name free, which the next resource with the same prefix
            // will ask for.
            QoRDFUndoStep::PerformBackwards(&step, nullptr);
            EXPECT_TRUE(r.GetURI() == QoSymbol(repository->Expand(name)));
            // Tries the name of the first resource in the list. It has to be refused with a
            // message, unless the resource is that first one and merely gets its own name again.
            SetResourceNameFromText(repository.get(), r, RDFText(resources.front().GetURI()).c_str(), nullptr,
                                    false, message);
            EXPECT_EQ(message.IsEmpty(), resources.front().IsSame(r));
            ++renamed;
        }
        // At least one resource must have passed the filters, or the rename part would have tested
        // nothing.
        EXPECT_GT(renamed, 0u);
        // Ends the repository while the copied handles in resources are still alive, so they have
        // to survive it.
        repository.reset();
    }
    EXPECT_GT(classes, 40u) << "the vocabularies' classes get their class bits";
}

} // namespace
