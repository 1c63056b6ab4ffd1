/*
 * Checks that a step of recorded actions, run backwards, restores the RDF model, and that the step
 * filled meanwhile does the change again. An edit is handed a step and puts its reverse actions
 * there; PerformBackwards runs them last to first and passes each one the target step, if there is
 * one, for its own reverse. Logging actions show the order and the ownership, random edits
 * compared as text snapshots show exactness, and a small provider shows the steps moving between
 * the stacks of the undo manager.
 */
#include "rdf/model/QoRDFUndo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

#define EX u"http://example.org/"

// An action that logs when it runs and records its mirror into the step it is given.
class LoggedAction : public QoRDFUndoAction
{
public:
    LoggedAction(std::vector<std::string>& log_, std::string name_, int* deletions_ = nullptr)
        : log(log_), name(std::move(name_)), deletions(deletions_)
    {
    }
    // The counter belongs to the test and must outlive the step, because the step deletes the
    // actions it was given.
    ~LoggedAction() override
    {
        if (deletions)
            ++*deletions;
    }
    void Perform(QoRDFUndoStep* step) override
    {
        log.push_back(name);
        // With no step the action still runs but leaves nothing behind that could reverse it.
        if (step)
        {
            // rfind at position 0 is a test for the prefix. "A" records "unA" and "unA" records
            // "A" again, so names switch between two forms and don't grow. The mirror is made
            // without the deletions counter and is therefore not counted.
            const bool redo = name.rfind("un", 0) == 0;
            QoRDFUndoStep::AddAction(new LoggedAction(log, redo ? name.substr(2) : "un" + name), step);
        }
    }

private:
    // An action and the mirrors made from it write to the same log, so one vector shows the order
    // across several steps.
    std::vector<std::string>& log;
    std::string name;
    int* deletions;
};

TEST(RDFUndoStepTest, BackwardsIntoAFreshStepAndBackAgain)
{
    std::vector<std::string> log;
    QoRDFUndoStep empty, target;
    // Running an empty step is allowed and adds no part to the target.
    QoRDFUndoStep::PerformBackwards(&empty, &target);
    EXPECT_EQ(target.GetPartCount(), 0);

    QoRDFUndoStep done;
    for (const char* name : {"A", "B", "C"})
        QoRDFUndoStep::AddAction(new LoggedAction(log, name), &done);
    QoRDFUndoStep undone;
    // The actions run as C, B, A and their mirrors are added in that order, so undone holds unC,
    // unB, unA. Run backwards in turn, it starts with unA, which is the order in which the edits
    // were first made.
    QoRDFUndoStep::PerformBackwards(&done, &undone);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(done.GetPartCount(), 3) << "the source is not changed";
    log.clear();
    QoRDFUndoStep redone;
    QoRDFUndoStep::PerformBackwards(&undone, &redone);
    EXPECT_EQ(log, (std::vector<std::string>{"unA", "unB", "unC"})) << "replayed in the first order";
    log.clear();
    // redone was filled as A, B, C and so logs C, B, A, the same as the first undo: another round
    // trip changes nothing in the order.
    QoRDFUndoStep::PerformBackwards(&redone, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
}

TEST(RDFUndoStepTest, ActionsAreDeletedOnceWithTheirParts)
{
    std::vector<std::string> log;
    int deletions = 0;
    {
        // The step lives in a scope of its own so that its destructor runs before the last checks.
        // It deletes C, which was added after DeleteParts, and the count goes from 2 to 3.
        QoRDFUndoStep step;
        QoRDFUndoStep::AddAction(new LoggedAction(log, "A", &deletions), &step);
        QoRDFUndoStep::AddAction(new LoggedAction(log, "B", &deletions), &step);
        QoRDFUndoStep::PerformBackwards(&step, nullptr);
        // Running a step leaves its parts in place, so they are still there to delete. The step is
        // empty afterwards but can be used again.
        step.DeleteParts();
        EXPECT_EQ(deletions, 2);
        EXPECT_EQ(step.GetPartCount(), 0);
        QoRDFUndoStep::PerformBackwards(&step, nullptr);
        QoRDFUndoStep::AddAction(new LoggedAction(log, "C", &deletions), &step);
    }
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"})) << "a deleted action never runs";
}

// A canonical text of a small graph: every statement of every subject with its flags, every
// resource's name, kind and save bits, every literal's text, kind and type.
class Snapshot
{
public:
    explicit Snapshot(const std::vector<QoRDFResource>& resources,
                      const std::vector<QoRDFStatement>& statements,
                      const std::vector<QoRDFLiteral>& literals)
    {
        for (const QoRDFResource& r : resources)
        {
            text += "R " + RDFNarrow(r.GetURI()) + " " + std::to_string(r.GetKind()) + " " +
                    std::to_string(r.GetSaveBits()) + " " +
                    std::to_string(r.IsContainerMembershipProperty()) + "\n";
            // Triples as a set: undoing a removal puts a statement after the others of its
            // predicate, not back at its old place among them.
            std::vector<std::string> lines;
            for (const QoRDFStatement& s : r.GetStatements())
                lines.push_back("  " + Describe(s) + "\n");
            std::sort(lines.begin(), lines.end());
            for (const std::string& line : lines)
                text += line;
        }
        // Statements are listed apart from their subjects too. One that has been taken out of its
        // subject no longer shows up above, yet its object and change bits must still be restored.
        for (const QoRDFStatement& s : statements)
            text += "S " + Describe(s) + " in " + std::to_string(s.IsInserted()) + "\n";
        // A literal may be the object of no statement at the moment, so its text and changed flag
        // are compared here as well.
        for (const QoRDFLiteral& l : literals)
            text += "L " + DescribeLiteral(l) + " " + std::to_string(l.IsChanged()) + "\n";
    }
    std::string text;

private:
    // Resources are named by their index in the test's list, objects by identity.
    static std::string DescribeLiteral(const QoRDFLiteral& l)
    {
        std::string out = "\"" + RDFNarrow(l.GetText()) + "\"/" + std::to_string(l.GetKind()) + "/" +
                          RDFNarrow(l.GetLanguageOrDatatype());
        // Undo has to bring back the datatype object as well as the datatype's name; the suffix
        // makes a literal that has only the name differ from one that has both.
        if (l.GetXSDDatatype())
            out += "/bound";
        return out;
    }
    static std::string Describe(const QoRDFStatement& s)
    {
        std::string out =
            RDFNarrow(s.GetSubject().GetURI()) + " " + RDFNarrow(s.GetPredicate().GetURI()) + " ";
        // Every kind other than a literal is read through GetObjectResource. The number after k
        // keeps kinds apart that would give the same text.
        if (s.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            out += DescribeLiteral(QoRDFLiteral::Of(s.GetObject()));
        else
            out += RDFNarrow(s.GetObjectResource().GetURI());
        return out + " k" + std::to_string(s.GetObjectKind()) + " c" + std::to_string(s.GetChangeBits());
    }
};

// Seeded random edits through every setter that needs no repository, one step per edit: each step
// run backwards restores the snapshot before it, and the step so made redoes it exactly.
TEST(RDFUndoPropertyTest, EveryEditUndoesAndRedoesExactly)
{
    // The seeds are fixed, so a run repeats the same 720 edits, 60 for each seed, and the seed in
    // the trace with the operation in the message is enough to find a failing edit again.
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // The modulo gives the same picks with any standard library, which
        // std::uniform_int_distribution does not promise. n must not be 0.
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        RDFGraphHolder graph;
        std::vector<QoRDFResource> resources;
        // The fifth resource, rdf:_1, serves as a predicate and as an object. Picks for subjects
        // and for renaming use pick(4), indexes 0 to 3, and so leave it out.
        for (const char16_t* uri : {EX u"a", EX u"b", EX u"c", EX u"d", QO_RDF_NAMESPACE u"_1"})
            resources.push_back(graph.Make(uri));
        std::vector<QoRDFLiteral> literals = {
            QoRDFLiteral::Create(u"12", QO_XSD_DATATYPE_NAMESPACE u"int", {}),
            QoRDFLiteral::Create(u"hello", {}, u"en"),
            QoRDFLiteral::Create(u"plain", {}, {}),
        };
        std::vector<QoRDFStatement> statements;
        // Predicates are never renamed here: renaming a predicate re-sorts its statements through
        // the repository, which these resources are not in.
        std::vector<QoRDFResource> predicates = {resources[4], graph.Make(EX u"p"), graph.Make(EX u"q")};
        // Even rounds get a resource as object and odd ones a literal. Picks may repeat, so two
        // statements can hold the same triple.
        for (int i = 0; i < 6; ++i)
            statements.push_back(
                MakeRDFStatement(resources[pick(4)], predicates[pick(3)],
                                 i % 2 ? QoSymbol(literals[pick(3)]) : QoSymbol(resources[pick(5)])));
        // Together with the types below these give valid and invalid pairs: "0042" and "-7" are
        // integers, "x" is not, and "true" fits the boolean.
        const std::vector<const char16_t*> texts = {u"0042", u"x", u"true", u"", u"-7"};
        const std::vector<const char16_t*> types = {QO_XSD_DATATYPE_NAMESPACE u"int",
                                                    QO_XSD_DATATYPE_NAMESPACE u"boolean",
                                                    QO_RDF_NAMESPACE u"XMLLiteral", EX u"type", u""};
        // EX "a" is the first name of resources[0], so a rename can hit a name that is already in
        // use or change nothing. "_02" differs from "_2" by its leading zero.
        const std::vector<const char16_t*> names = {EX u"n1", EX u"a", QO_RDF_NAMESPACE u"_2",
                                                    QO_RDF_NAMESPACE u"_02", u"qordfnode:q"};
        for (int edit = 0; edit < 60; ++edit)
        {
            const std::string before = Snapshot(resources, statements, literals).text;
            QoRDFUndoStep step;
            // The picks are references into the vectors, so an operation must not add to or remove
            // from those vectors. All three are drawn in each round, whether the operation uses
            // them or not.
            QoRDFStatement& s = statements[pick(statements.size())];
            QoRDFLiteral& l = literals[pick(literals.size())];
            QoRDFResource& r = resources[pick(resources.size())];
            const int operation = static_cast<int>(pick(12));
            switch (operation)
            {
            case 0:
                l.SetText(QoSymbol(texts[pick(texts.size())]), &step);
                break;
            case 1:
                l.SetLanguage(QoSymbol(pick(2) ? u"de" : u""), &step);
                break;
            case 2:
                l.SetDatatype(QoSymbol(types[pick(types.size())]), &step);
                break;
            case 3:
                // The pick can be the literal that the statement already holds. Such an edit
                // without effect must still undo and redo to the same text.
                s.SetObjectLiteral(literals[pick(literals.size())], &step);
                break;
            case 4:
                s.SetObjectResource(r, &step);
                break;
            case 5:
                s.ClearObject(&step);
                break;
            case 6:
                s.SetPredicate(predicates[pick(predicates.size())], &step);
                break;
            case 7:
                // The target may be the subject the statement already has, and the statement may
                // have been taken out in an earlier round. Both values of the last argument are
                // tried.
                s.MoveToSubject(resources[pick(4)], nullptr, &step, pick(2) != 0);
                break;
            case 8:
                // Kind and name are drawn independently, so each name is tried under both kinds,
                // whatever its form.
                resources[pick(4)].SetURI(pick(2) ? QoRDFResource::KIND_URI : QoRDFResource::KIND_NODE_ID,
                                          QoSymbol(names[pick(names.size())]), &step);
                break;
            case 9:
            {
                QoRDFResource subject = s.GetSubject();
                QoRDFStatementIterator at = subject.FindStatement(s);
                // The iterator is empty when an earlier round has already removed the statement.
                // The step then stays empty, and undo and redo have to leave the snapshot as it
                // is.
                if (!at.IsEmpty())
                    subject.RemoveStatement(at, &step);
                break;
            }
            case 10:
                // Back into its own subject: inserting sets the subject without recording it.
                if (!s.IsInserted())
                    s.GetSubject().InsertStatement(s, nullptr, &step);
                break;
            // pick(12) gives 0 to 11, so this branch is operation 11.
            default:
                s.SetObjectXMLLiteral(QoSymbol(u"<a/>"), &step);
                break;
            }
            const std::string after = Snapshot(resources, statements, literals).text;
            QoRDFUndoStep redo;
            // The actions restore the old state and record the way forward into redo in the same
            // run.
            QoRDFUndoStep::PerformBackwards(&step, &redo);
            ASSERT_EQ(Snapshot(resources, statements, literals).text, before)
                << "undo of operation " << operation;
            QoRDFUndoStep again;
            // After this the edit is in force again, and the next round builds on it. That is how
            // operation 10 comes to find statements that an earlier operation 9 took out. The step
            // named again is filled but not run.
            QoRDFUndoStep::PerformBackwards(&redo, &again);
            ASSERT_EQ(Snapshot(resources, statements, literals).text, after)
                << "redo of operation " << operation;
        }
    }
}

TEST(RDFUndoTest, DatatypeOverALanguageUndoesToTheLanguage)
{
    QoRDFLiteral l = QoRDFLiteral::Create(u"x", {}, u"en");
    // The flag is set to false before the edit so that the last check can show undo bringing it
    // back to false.
    l.SetChanged(false);
    QoRDFUndoStep step;
    l.SetDatatype(QoSymbol(QO_XSD_DATATYPE_NAMESPACE u"string"), &step);
    // Here kind 2 is the literal with a datatype and kind 1 the one with a language. The datatype
    // takes the language's place, so undo has to bring back "en" and also drop the bound datatype.
    EXPECT_EQ(l.GetKind(), 2);
    QoRDFUndoStep::PerformBackwards(&step, nullptr);
    EXPECT_EQ(l.GetKind(), 1);
    EXPECT_EQ(RDFText(l.GetLanguage()), u"en");
    EXPECT_EQ(l.GetXSDDatatype(), nullptr);
    EXPECT_FALSE(l.IsChanged());
}

// The RDF steps in the undo manager, as the view drives them.
class RDFProvider : public QoUndoProvider
{
public:
    QoUndoManager* GetUndoManager() override { return &manager; }
    // Undo and Redo cast the manager's steps to QoRDFUndoStep without a check. This holds because
    // the steps come from here or are made as reverse below.
    morvane::utility::UndoStep* CreateUndoStep() override { return new QoRDFUndoStep(); }
    void Undo()
    {
        // There must be a step to undo, since top is used unchecked. PopUndo takes it off the
        // stack without deleting it: it still has to run, and it is deleted at the end.
        auto* top = static_cast<QoRDFUndoStep*>(manager.GetUndoTop());
        auto* reverse = new QoRDFUndoStep();
        manager.PopUndo();
        QoRDFUndoStep::PerformBackwards(top, reverse);
        manager.PushRedo(reverse);
        delete top;
    }
    void Redo()
    {
        // The same exchange in the other direction: a step leaves one stack and its reverse goes
        // onto the other, so an Undo followed by a Redo keeps the undo depth.
        auto* top = static_cast<QoRDFUndoStep*>(manager.GetRedoTop());
        auto* reverse = new QoRDFUndoStep();
        manager.PopRedo();
        QoRDFUndoStep::PerformBackwards(top, reverse);
        manager.PushUndo(reverse);
        delete top;
    }
    QoUndoManager manager;
};

TEST(RDFUndoTest, EditsThroughTheUndoManager)
{
    RDFGraphHolder graph;
    RDFProvider provider;
    QoRDFResource s = graph.Make(EX u"s"), p = graph.Make(EX u"p");
    QoRDFLiteral l = QoRDFLiteral::Create(u"one", {}, {});
    for (const char16_t* text : {u"two", u"three"})
    {
        // Each scope of begin makes one step, so the two texts can be undone one at a time.
        QoUndoStepBegin begin(&provider, 0);
        ASSERT_TRUE(begin.IsOpen());
        l.SetText(QoSymbol(text), static_cast<QoRDFUndoStep*>(begin.GetStep()));
    }
    {
        QoUndoStepBegin begin(&provider, 0);
        QoRDFStatement st;
        // Two edits go into one step here, and a single Undo has to take back both.
        st.SetPredicate(p, static_cast<QoRDFUndoStep*>(begin.GetStep()));
        s.InsertStatement(st, nullptr, static_cast<QoRDFUndoStep*>(begin.GetStep()));
    }
    EXPECT_EQ(provider.manager.GetUndoDepth(), 3);
    // Takes back the insertion; the second Undo turns "three" into "two". The redos then run the
    // other way, text first and statement last.
    provider.Undo();
    EXPECT_FALSE(s.HasStatements());
    provider.Undo();
    EXPECT_EQ(RDFText(l.GetText()), u"two");
    provider.Redo();
    EXPECT_EQ(RDFText(l.GetText()), u"three");
    provider.Redo();
    EXPECT_TRUE(s.HasStatements());
    // Two undos and two redos leave the stacks as they were after the edits, three steps to undo
    // and none to redo.
    EXPECT_EQ(provider.manager.GetUndoDepth(), 3);
    EXPECT_FALSE(provider.manager.CanRedo());
}

} // namespace

#undef EX
