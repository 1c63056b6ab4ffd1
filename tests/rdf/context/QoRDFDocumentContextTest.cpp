/*
 * Takes a document context through its life: newly made, loaded from RDF/XML or N-Triples,
 * switched between levels, given another base URI and written back. The load tests write small
 * files, load them through the fixture, and then ask the repository for resources, documents and
 * type flags and the context for its problems. A load replaces the context with one that has a new
 * model but keeps the level and prefix mode, so those are set before it. Loaders and writers made
 * by a context work on its repository, and the loaders report to its problem list, which is where
 * the tests look for results.
 */
#include "rdf/context/QoRDFDocumentContext.h"

#include <gtest/gtest.h>

#include "rdf/model/QoRDFUndo.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"
#include "tests/rdf/context/RDFContextTestSupport.h"

// A new context must be usable at once and yet look untouched, or an empty document would count as
// edited before the user did anything.
TEST(RDFDocumentContextTest, FreshContextDeclaresTheVocabulariesAndIsUnchanged)
{
    QoRDFDocumentContext context;
    QoRDFRepository* repository = context.GetRepository();
    struct Prefix
    {
        const char16_t* prefix;
        const char16_t* namespaceURI;
    };
    for (const Prefix& p : {Prefix{u"rdf", QO_RDF_NAMESPACE}, Prefix{u"rdfs", QO_RDFS_NAMESPACE},
                            Prefix{u"owl", QO_OWL_NAMESPACE}})
    {
        const QoRDFPrefixEntry* entry = repository->FindPrefixEntry(QoSymbol(p.prefix));
        // Stops the test here when the prefix is missing, since the entry is dereferenced on the
        // next line.
        ASSERT_NE(entry, nullptr) << Utf8(p.prefix);
        EXPECT_EQ(Utf8(entry->namespaceURI.c_str()), Utf8(p.namespaceURI));
    }
    // The three prefixes are declared as prefixes only: no statement comes with them.
    EXPECT_TRUE(repository->GetPredicateIndex().empty());
    EXPECT_EQ(context.GetLanguageLevel(), 2);
    // Declaring the built-in prefixes must not count as a change by the user, so both marks are
    // still clear afterwards.
    EXPECT_FALSE(repository->ArePrefixesChanged());
    EXPECT_FALSE(repository->IsRDFPrefixTouched());
    EXPECT_TRUE(context.GetProblems().empty());
    EXPECT_EQ(repository->GetHook(), context.GetHook());

    // The fronts work on this context's model and list.
    EXPECT_EQ(context.MakeXMLLoader().repository, repository);
    EXPECT_EQ(context.MakeXMLLoader().problems, &context.GetProblems());
    // The editor reads a document joined by xi:include with what the inclusions bring in.
    EXPECT_TRUE(context.MakeXMLLoader().resolveXIncludes);
    EXPECT_EQ(context.MakeNTLoader().problems, &context.GetProblems());
    const QoRDFXMLWriteContext write = context.MakeWriteContext();
    // Nothing has been written through this write context yet. A finished write gives
    // STATUS_WRITTEN instead, as the round-trip test further down expects.
    EXPECT_EQ(write.GetStatus(), 0);
    EXPECT_EQ(write.repository, repository);
    EXPECT_EQ(context.MakeNTWriter().repository, repository);
    EXPECT_TRUE(context.SetEncoding(QoSymbol(u"ISO-8859-1")));
    EXPECT_EQ(Utf8(context.GetEncoding().c_str()), "ISO-8859-1");
}

// Each of the three ontologies defines one class as its mark: #A in the main document, #B in the
// one named by owl:imports, #N in the one mapped to a namespace. Finding a class in the repository
// therefore tells that its document was read.
class RDFDocumentLoadTest : public RDFContextTestBase
{
protected:
    // A main document in both notations that imports one ontology and uses a namespace that the
    // namespace-import list maps to a file.
    void WriteDocuments()
    {
        Write("imported.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                              "xmlns:owl='http://www.w3.org/2002/07/owl#'>"
                              "<owl:Class rdf:about='http://imported.example/#B'/></rdf:RDF>");
        Write("vocab.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                           "xmlns:owl='http://www.w3.org/2002/07/owl#'>"
                           "<owl:Class rdf:about='http://ns.example/vocab#N'/></rdf:RDF>");
        // The import target is built with URL() because the file lies in a folder known only at
        // run time. The statement with ns:p is there to use the mapped namespace.
        Write("main.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                          "xmlns:owl='http://www.w3.org/2002/07/owl#' xmlns:ns='http://ns.example/vocab#'>\n"
                          "  <owl:Ontology rdf:about='http://main.example/'>\n"
                          "    <owl:imports rdf:resource='" +
                              URL("imported.rdf") +
                              "'/>\n"
                              "  </owl:Ontology>\n"
                              "  <owl:Class rdf:about='http://main.example/#A'/>\n"
                              "  <rdf:Description rdf:about='http://main.example/#x'><ns:p>v</ns:p>"
                              "</rdf:Description>\n"
                              "</rdf:RDF>\n");
        // The same ontology, class and value as in the RDF/XML text. N-Triples has no prefix
        // declarations, so the vocabulary namespace appears only inside the full URI of the
        // predicate.
        Write("main.nt", "<http://main.example/> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                         "<http://www.w3.org/2002/07/owl#Ontology> .\n"
                         "<http://main.example/> <http://www.w3.org/2002/07/owl#imports> <" +
                             URL("imported.rdf") +
                             "> .\n"
                             "<http://main.example/#A> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                             "<http://www.w3.org/2002/07/owl#Class> .\n"
                             "<http://main.example/#x> <http://ns.example/vocab#p> \"v\" .\n");
        // The entry only maps the namespace to a file. Whether that file is read depends on the
        // action, the notation and the level of the load.
        namespaceImports.entries.push_back(
            {QoString(u"http://ns.example/vocab#"), QoString::FromUTF8(Path("vocab.rdf"))});
    }
};

// Each row loads the main document afresh and states which of the two other documents must have
// come in and whether the consistency check ran.
TEST_F(RDFDocumentLoadTest, OnOpenActionDecidesWhichImportsAndChecksRun)
{
    WriteDocuments();
    struct Case
    {
        QoRDFNotation notation;
        int32_t action;
        QoRDFLanguageLevel level;
        bool owlImport;
        bool namespaceImport;
        bool checked;
    };
    // Action 0 reads the main document alone, 1 adds the imports, and 2 adds the check as well.
    // The namespace import comes in only for RDF/XML at level 1: the same load at level 2, or from
    // N-Triples, brings in the owl:imports document alone.
    const Case cases[] = {
        {QoRDFNotation::RDFXML, 0, 1, false, false, false},
        {QoRDFNotation::RDFXML, 1, 1, true, true, false},
        {QoRDFNotation::RDFXML, 2, 1, true, true, true},
        {QoRDFNotation::RDFXML, 1, 2, true, false, false},
        {QoRDFNotation::RDFXML, 2, 2, true, false, true},
        {QoRDFNotation::NTriples, 0, 1, false, false, false},
        {QoRDFNotation::NTriples, 1, 1, true, false, false},
        {QoRDFNotation::NTriples, 2, 1, true, false, true},
    };
    for (const Case& c : cases)
    {
        const bool xml = c.notation == QoRDFNotation::RDFXML;
        SCOPED_TRACE(std::string(xml ? "RDF/XML" : "N-Triples") + " action " + std::to_string(c.action) +
                     " level " + std::to_string(c.level));
        // Has to come before the load, which takes over the level of the context it replaces.
        StartAtLevel(c.level);
        const QoRDFLoadOutcome outcome = Load(xml ? "main.rdf" : "main.nt", c.notation, c.action);
        EXPECT_TRUE(outcome.loaded);
        EXPECT_EQ(context->GetLanguageLevel(), c.level);
        EXPECT_TRUE(Has("http://main.example/#A"));
        if (xml)
        {
            // The record's location is the base of the tree the reader took over.
            EXPECT_EQ(Utf8(context->GetMainBaseURI().c_str()), URL("main.rdf"));
        }
        EXPECT_EQ(Has("http://imported.example/#B"), c.owlImport);
        EXPECT_EQ(Has("http://ns.example/vocab#N"), c.namespaceImport);
        // The main document counts too. RDF/XML with action 1 at level 1 gives 1 + 1 + 1 = 3, and
        // action 0 gives 1.
        EXPECT_EQ(context->GetRepository()->GetDocuments().size(),
                  1u + (c.owlImport ? 1u : 0u) + (c.namespaceImport ? 1u : 0u));
        // The type flags are computed whatever the action, imports included.
        EXPECT_TRUE(Word("http://main.example/#A") & TF_OWL_CLASS);
        if (c.owlImport)
        {
            EXPECT_TRUE(Word("http://imported.example/#B") & TF_OWL_CLASS);
        }
        EXPECT_EQ(outcome.consistencyChecked, c.checked);
        // Below OWL DL the semantics check is the syntax summary alone.
        const std::vector<std::string> texts = RDFContextProblemTexts(context->GetProblems());
        // The exact comparison also shows that reading the imports left no entry behind.
        if (c.checked)
            EXPECT_EQ(texts, std::vector<std::string>{RDFContextWellFormed});
        else
            EXPECT_TRUE(texts.empty()) << texts.front();
    }
}

// The view keeps its settings when the document is loaded again, even in the other notation, while
// the model is built anew.
TEST_F(RDFDocumentLoadTest, RebuildKeepsLevelAndPrefixModeOfTheContextItReplaces)
{
    WriteDocuments();
    Load("main.rdf", QoRDFNotation::RDFXML);
    // The first build of a view: OWL Full, full URIs.
    EXPECT_EQ(context->GetLanguageLevel(), 2);
    EXPECT_NE(context->GetExpandPrefixes(), 0);
    // Both settings are moved away from what a first build gives (2 and non-zero), so that keeping
    // them can be told from falling back to those values.
    context->SetLanguageLevel(1);
    context->SetExpandPrefixes(0);
    const QoRDFDocumentContext* old = context.get();
    Load("main.nt", QoRDFNotation::NTriples);
    EXPECT_NE(context.get(), nullptr);
    EXPECT_EQ(context->GetLanguageLevel(), 1);
    EXPECT_EQ(context->GetExpandPrefixes(), 0);
    // A new model: nothing of the RDF/XML document's namespace remains.
    EXPECT_EQ(context->GetRepository()->FindPrefixEntry(QoSymbol(u"ns")), nullptr);
    (void)old;
}

// The same broken file is loaded twice, once with no context before it and once with one to
// replace. Only the second load computes the type flags after the failure.
TEST_F(RDFDocumentLoadTest, FailedFirstBuildLeavesTypeFlagsUncomputedButARebuildComputesThem)
{
    // The class is read before the error (rdf:about with rdf:ID) ends the read.
    Write("broken.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                        "xmlns:owl='http://www.w3.org/2002/07/owl#' xml:base='http://b.example/'>"
                        "<owl:Class rdf:about='http://b.example/#A'/>"
                        "<rdf:Description rdf:about='#x' rdf:ID='y'/></rdf:RDF>");
    // The order matters: the first round needs the context still unset, and StartAtLevel in the
    // second provides the one that the load replaces.
    for (const bool first : {true, false})
    {
        SCOPED_TRACE(first ? "first build" : "rebuild");
        if (!first)
            StartAtLevel(2);
        // Action 2 asks for the check, but a failed read must not get that far, so the outcome
        // reports neither a load nor a check.
        const QoRDFLoadOutcome outcome = Load("broken.rdf", QoRDFNotation::RDFXML, 2);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_FALSE(outcome.consistencyChecked);
        // What was read before the error stays in the model. The flag word is looked up next, so
        // the class has to be there.
        ASSERT_TRUE(Has("http://b.example/#A"));
        // The word is zero after the first build and non-zero after the rebuild.
        EXPECT_EQ(Word("http://b.example/#A") != 0, !first);
        ASSERT_FALSE(context->GetProblems().empty());
        EXPECT_EQ(context->GetProblems().back().kind, QoRDFProblemEntry::KIND_ERROR);
        // The error's position survives while the context lives.
        EXPECT_FALSE(RDFContextProblemText(context->GetProblems().back()).empty());
        // Done after the last look at the problem entries, whose positions are only good while the
        // context lives. It also leaves the second round without the context of the first.
        context.reset();
    }
}

// Even with the action that asks for imports and the check, a file that cannot be opened must give
// a single error and no follow-up entries.
TEST_F(RDFDocumentLoadTest, MissingDocumentFailsWithOneErrorInEitherNotation)
{
    for (const QoRDFNotation notation : {QoRDFNotation::RDFXML, QoRDFNotation::NTriples})
    {
        // Makes each round a first build, so that nothing of the previous notation carries over.
        context.reset();
        const QoRDFLoadOutcome outcome = Load("absent.file", notation, 2);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_FALSE(outcome.consistencyChecked);
        ASSERT_EQ(context->GetProblems().size(), 1u);
        EXPECT_EQ(context->GetProblems()[0].kind, QoRDFProblemEntry::KIND_ERROR);
        EXPECT_TRUE(context->GetRepository()->GetResources().empty());
    }
}

// Calls the loader directly, because the request must be marked as a new document. No file of that
// name is written by the test, and the load still succeeds.
TEST_F(RDFDocumentLoadTest, NewDocumentTakesTheDefaultEncodingAndReadsNothing)
{
    QoRDFLoadRequest request;
    request.storage = &storage;
    request.location = u"Untitled1.rdf";
    request.newDocument = true;
    // Asks for the check on purpose: for a new document the action is passed over, and the outcome
    // must say that no check ran.
    request.onOpenAction = 2;
    request.defaultEncoding = QoSymbol(u"UTF-16");
    const QoRDFLoadOutcome outcome = LoadRDFDocument(context, request);
    EXPECT_TRUE(outcome.loaded);
    EXPECT_FALSE(outcome.consistencyChecked);
    EXPECT_EQ(Utf8(context->GetEncoding().c_str()), "UTF-16");
    EXPECT_TRUE(context->GetRepository()->GetResources().empty());
    EXPECT_TRUE(context->GetProblems().empty());
}

// Follows the number of documents: three after the load at level 1 with action 1, two after
// ReloadImports, and the namespace document back after ReloadAllRDFImports.
TEST_F(RDFDocumentLoadTest, ReloadImportsDropsAndReadsTheImportsAgain)
{
    WriteDocuments();
    StartAtLevel(1);
    Load("main.rdf", QoRDFNotation::RDFXML, 1);
    ASSERT_EQ(context->GetRepository()->GetDocuments().size(), 3u);
    // A marker entry. It has to be gone after the reload, which shows that the reload starts with
    // an empty list.
    context->GetProblems().push_back(QoRDFProblemEntry(QoSymbol(), QoRDFProblemEntry::KIND_WARNING));
    context->ReloadImports(&storage, &namespaceImports);
    // Only owl:imports come back; the namespace import waits for the menu command.
    EXPECT_TRUE(context->GetProblems().empty());
    EXPECT_TRUE(Has("http://imported.example/#B"));
    EXPECT_FALSE(Has("http://ns.example/vocab#N"));
    EXPECT_EQ(context->GetRepository()->GetDocuments().size(), 2u);
    // Reads both kinds of import again and computes the type flags, so the class of the namespace
    // document and that of the main document both carry theirs.
    ReloadAllRDFImports(*context, &storage, &namespaceImports);
    EXPECT_TRUE(Has("http://ns.example/vocab#N"));
    EXPECT_TRUE(Word("http://ns.example/vocab#N") & TF_OWL_CLASS);
    EXPECT_TRUE(Word("http://main.example/#A") & TF_OWL_CLASS);
}

// Steps through the levels below OWL DL on one loaded model. The answer is well-formed each time,
// and the flags must be there after every change.
TEST_F(RDFDocumentLoadTest, LevelChangeRecomputesFlagsAndRunsTheSyntaxCheck)
{
    WriteDocuments();
    Load("main.rdf", QoRDFNotation::RDFXML);
    // A marker again: the exact comparison in the loop fails if the level change keeps old entries
    // instead of replacing them.
    context->GetProblems().push_back(QoRDFProblemEntry(QoSymbol(), QoRDFProblemEntry::KIND_WARNING));
    for (const QoRDFLanguageLevel level : {0, 1, 2})
    {
        EXPECT_TRUE(ChangeRDFLanguageLevel(*context, level));
        EXPECT_EQ(context->GetLanguageLevel(), level);
        EXPECT_EQ(RDFContextProblemTexts(context->GetProblems()),
                  std::vector<std::string>{RDFContextWellFormed});
        EXPECT_TRUE(Word("http://main.example/#A") & TF_OWL_CLASS);
    }
}

// Only URIs with a path from a root can serve as a base here. The urn: and mailto: forms, relative
// text and empty text are refused, and a space is stored escaped, so "a b" becomes "a%20b".
TEST(RDFDocumentContextTest, MainBaseURIFromTextTakesOnlyRootedURIs)
{
    struct Case
    {
        const char16_t* text;
        const char* stored; // null: refused
    };
    const Case cases[] = {
        {u"http://example.org/onto", "http://example.org/onto"},
        {u"http://example.org/a b", "http://example.org/a%20b"},
        {u"file:///home/user/x.rdf", "file:///home/user/x.rdf"},
        {u"urn:isbn:123", nullptr},
        {u"mailto:someone@example.org", nullptr},
        {u"relative/path", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        QoRDFDocumentContext context;
        // Gives a known earlier value, so that a refusal can be seen to keep it and an undo to
        // bring it back.
        context.GetRepository()->SetMainDocumentBaseURI(QoSymbol(u"http://old.example/"));
        // Collects the change for undo. The backward run below is made for refused texts too,
        // where it must leave the old base in place.
        QoRDFUndoStep step;
        EXPECT_EQ(context.SetMainBaseURIFromText(QoSymbol(c.text), &step), c.stored != nullptr);
        EXPECT_EQ(Utf8(context.GetMainBaseURI().c_str()), c.stored ? c.stored : "http://old.example/");
        // The change is one undoable part.
        QoRDFUndoStep::PerformBackwards(&step, nullptr);
        EXPECT_EQ(Utf8(context.GetMainBaseURI().c_str()), "http://old.example/");
    }
}

// Adds nothing to the base class. The test framework takes the suite name from the fixture class,
// so the writing test is listed under a name of its own.
class RDFDocumentWriteTest : public RDFContextTestBase
{
};

// A document that was loaded and not edited must be written back character for character, in both
// notations.
TEST_F(RDFDocumentWriteTest, BothNotationsComeBackInTheirSourceForm)
{
    // Holds what a rewrite from the bare statements would lose: a comment, a blank line between
    // two properties and the indentation.
    const std::string xml = "<?xml version=\"1.0\"?>\n"
                            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                            "xmlns:ex=\"http://w.example/ns#\">\n"
                            "  <!-- kept -->\n"
                            "  <rdf:Description rdf:about=\"http://w.example/#s\">\n"
                            "    <ex:p>one</ex:p>\n"
                            "\n"
                            "    <ex:q rdf:resource=\"http://w.example/#o\"/>\n"
                            "  </rdf:Description>\n"
                            "</rdf:RDF>\n";
    // The q statement stands before the p statement on purpose: a writer that sorted by predicate
    // would swap them. The comments and the blank line must keep their places too.
    const std::string nt = "# header\n\n"
                           "<http://w.example/#s> <http://w.example/ns#q> <http://w.example/#o> .\n"
                           "# before p\n"
                           "<http://w.example/#s> <http://w.example/ns#p> \"one\" .\n";
    Write("w.rdf", xml);
    Write("w.nt", nt);

    ASSERT_TRUE(Load("w.rdf", QoRDFNotation::RDFXML).loaded);
    QoRDFXMLWriteContext write = context->MakeWriteContext();
    QoXMLData* written = WriteRDFXML(write, QoString::FromUTF8(Path("w.rdf")).c_str());
    ASSERT_NE(written, nullptr);
    // The status is read from the write context used for the call, so it has to be a named object
    // and not a temporary.
    EXPECT_EQ(write.GetStatus(), QoRDFXMLWriteContext::STATUS_WRITTEN);
    EXPECT_EQ(Utf8(SerializeRDFXMLDocument(written)), xml);

    ASSERT_TRUE(Load("w.nt", QoRDFNotation::NTriples).loaded);
    QoRDFNTWriterHolder holder = context->MakeNTWriter();
    holder.WriteNTriplesPositions(0);
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(
        new QoRDFSerializingToNTBufferImpl(holder.repository, 64));
    std::u16string text;
    // The text comes in pieces: First gives the first window, Next the following ones, and null
    // ends the loop. The length of a piece is the distance between the window's start and end, not
    // a terminator in the data.
    for (const char16_t* data = buffer->First(); data != nullptr; data = buffer->Next())
        text.append(data, static_cast<size_t>(buffer->windowEnd - buffer->windowStart));
    EXPECT_EQ(Utf8(text), nt);
    EXPECT_TRUE(context->GetProblems().empty());
}

TEST_F(RDFDocumentLoadTest, NotWellFormedMainDocumentPointsAtTheScannersLine)
{
    // The same broken text as the main document and as an import: both entries carry the line.
    Write("bad.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                     "  <rdf:Description rdf:about='http://b.example/#x'/>\n"
                     "  <rdf:Description rdf:about='http://b.example/#y'>\n"
                     "</rdf:RDF>\n");
    const QoRDFLoadOutcome outcome = Load("bad.rdf", QoRDFNotation::RDFXML, 0);
    EXPECT_FALSE(outcome.loaded);
    ASSERT_EQ(context->GetProblems().size(), 1u);
    const QoRDFProblemEntry& entry = context->GetProblems()[0];
    EXPECT_EQ(entry.kind, QoRDFProblemEntry::KIND_ERROR);
    // The text never became a usable tree, so the position has no node and carries the line number
    // alone.
    EXPECT_EQ(GetProblemSourcePosition(entry.subject), (std::pair<QoXMLData*, uint32_t>(nullptr, 4)));

    // A list of its own keeps the entries of the second read apart from the one already in the
    // context's list.
    QoRDFProblemList imported;
    QoRDFXMLLoader loader(context->GetRepository(), &imported);
    EXPECT_FALSE(loader.LoadFromLocation(&storage, QoString::FromUTF8(Path("bad.rdf")).c_str(), true));
    ASSERT_EQ(imported.size(), 1u);
    // Compares the two positions with each other, so a main document and an import must report the
    // same place for the same fault.
    EXPECT_EQ(GetProblemSourcePosition(imported[0].subject), GetProblemSourcePosition(entry.subject));
}
