/*
 * Writes small ontologies to a temporary folder, loads one and has its imports resolved, then
 * checks which classes, documents and problems result. The loader fills the repository and the
 * problem list; the resolvers take the imports from that repository, so the main document has to
 * be loaded first. Failed imports show up as entries in the list and, for owl:imports, in the
 * reporter's count. The catalog tests give the documents http addresses and load them with and
 * without a catalog that maps these to local files.
 */
#include "rdf/readers/QoRDFImports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ValidatorStartup.h"

namespace
{
// An entry as the output window shows it: text pieces as they are, model symbols by display text.
std::string ProblemText(const QoRDFProblemEntry& entry)
{
    QoString text;
    // A part with the class of a symbol made from plain text is appended as it is. Any other part
    // goes through FormatProblemSymbol, which shows a resource as its address in angle brackets.
    for (const QoSymbol& part : entry.parts)
        part.IsKindOf(QoSymbol(u"x").GetClass()) ? text.Append(part.c_str())
                                                 : FormatProblemSymbol(text, part);
    return text.ToUTF8String();
}
} // namespace

class RDFImportsTest : public ::testing::Test
{
protected:
    RDFImportsTest()
        : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()), repository(&hook)
    {
    }
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override
    {
        // The repository is emptied first, while the validator that its documents were loaded
        // under is still running. Clearing also parts resources from their statements, which
        // otherwise keep each other alive.
        repository.Clear();
        RestartValidator();
    }

    std::string Path(const std::string& name) const { return folder / name; }
    std::string URL(const std::string& name) const { return "file://" + Path(name); }

    // An ontology document: its ontology element with the imports, and one class.
    void WriteOntology(const std::string& name, const std::vector<std::string>& imports,
                       const std::string& extra = "")
    {
        // With no xml:base, rdf:about='' stands for the document itself, so the ontology gets the
        // address the file is loaded from. The extra text lands inside the rdf:RDF start tag, so
        // it may hold only attributes and must begin with a space.
        std::string body = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                           "xmlns:owl='http://www.w3.org/2002/07/owl#' xmlns:ex='http://a.example/ns#'" +
                           extra + "><owl:Ontology rdf:about=''>";
        for (const std::string& import : imports)
            body += "<owl:imports rdf:resource='" + import + "'/>";
        body += "</owl:Ontology><owl:Class rdf:about='http://a.example/" + name + "#C'/></rdf:RDF>";
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(Path(name), std::ios::binary) << body;
    }

    bool LoadMain(const std::string& name)
    {
        // The loader goes away after the call; what it read stays in the repository, and what it
        // had to report stays in problems.
        QoRDFXMLLoader loader(&repository, &problems);
        return loader.LoadFromLocation(&storage, QoString::FromUTF8(Path(name)).c_str(), false);
    }

    size_t Count(int32_t kind) const
    {
        return std::count_if(problems.begin(), problems.end(),
                             [kind](const QoRDFProblemEntry& e) { return e.kind == kind; });
    }

    bool Has(const std::string& name) const
    {
        // An import names the file by its URL and so does not create this resource. Only reading
        // the document itself does.
        return !repository.FindResourceByText(QoString::FromUTF8("http://a.example/" + name + "#C").c_str())
                    .IsNull();
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    // Declared before the repository, which takes its address: the hook is made first and
    // destroyed last.
    QoRDFSemanticRepositoryHook hook;
    QoRDFRepository repository;
    QoRDFProblemList problems;
};

TEST_F(RDFImportsTest, CycleLoadsEachDocumentOnce)
{
    // There are two loops, a with b and b with c. Each document must be loaded once, which gives
    // three, and meeting one that is already there must not count as a problem.
    WriteOntology("a.rdf", {URL("b.rdf")});
    WriteOntology("b.rdf", {URL("a.rdf"), URL("c.rdf")});
    WriteOntology("c.rdf", {URL("b.rdf")});
    ASSERT_TRUE(LoadMain("a.rdf"));
    QoRDFProblemReporter reporter(problems);
    ResolveOwlImports(&storage, &repository, &reporter, &QoRDFView_SettingsNSImports::Instance());
    EXPECT_TRUE(Has("b.rdf"));
    EXPECT_TRUE(Has("c.rdf"));
    EXPECT_EQ(repository.GetDocuments().size(), 3u);
    EXPECT_EQ(reporter.count, 0u);
    EXPECT_TRUE(problems.empty());
}

TEST_F(RDFImportsTest, FailingImportIsReportedOncePerResolution)
{
    // The remote document cannot be reached; the missing file cannot be read; d.rdf loads and types
    // no ontology of its own address, so a further pass runs.
    WriteOntology("a.rdf", {"http://remote.example/onto", URL("missing.rdf"), URL("d.rdf")});
    // The second owl:imports has a literal as its object. It names no document, and the counts
    // below leave no room for a problem about it.
    std::ofstream(Path("d.rdf"), std::ios::binary)
        << "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
           "xmlns:owl='http://www.w3.org/2002/07/owl#'><rdf:Description rdf:about='http://a.example/x'>"
           "<owl:imports rdf:resource='" +
               URL("e.rdf") + "'/><owl:imports>a literal</owl:imports></rdf:Description></rdf:RDF>";
    WriteOntology("e.rdf", {});
    ASSERT_TRUE(LoadMain("a.rdf"));
    QoRDFProblemReporter reporter(problems);
    ResolveOwlImports(&storage, &repository, &reporter, &QoRDFView_SettingsNSImports::Instance());
    EXPECT_TRUE(Has("e.rdf")) << "the second pass loads what the first added";
    // Two failures, the remote address and the missing file. They are not counted again by the
    // further pass that loads e.rdf.
    EXPECT_EQ(reporter.count, 2u);
    // Per failure the reader's entry and problem 33.
    EXPECT_EQ(Count(QoRDFProblemEntry::KIND_ERROR), 4u);
    // The entries stand in the order in which they were made, the reader's first and the import's
    // after it. The second text ends with a space because the address follows as a part of its
    // own.
    std::vector<std::string> texts;
    for (const QoRDFProblemEntry& entry : problems)
        texts.push_back(Utf8(entry.parts.at(0).c_str()));
    EXPECT_EQ(texts[0], "Unable to load RDF/XML from http://remote.example/onto");
    EXPECT_EQ(texts[1], "Can't import ontology from ");
}

TEST_F(RDFImportsTest, NamespaceImportListEntriesAndLevels)
{
    WriteOntology("local-copy.rdf", {});
    QoRDFView_SettingsNSImports list;
    // unused.rdf is never written, so taking this entry in place of the next one would lead to no
    // file.
    list.entries.push_back({u"http://a.example/other#", QoString::FromUTF8(Path("unused.rdf"))});
    list.entries.push_back({u"http://imports.example/onto", QoString::FromUTF8(Path("local-copy.rdf"))});

    // An owl:imports of a listed namespace reads the entry's file.
    WriteOntology("a.rdf", {"http://imports.example/onto"});
    ASSERT_TRUE(LoadMain("a.rdf"));
    // The resolver can be called without a reporter.
    ResolveOwlImports(&storage, &repository, nullptr, &list);
    EXPECT_TRUE(Has("local-copy.rdf"));

    // Namespace imports load only at RDF and RDFS: there a declared namespace loads once, even unused
    // and declared under two prefixes; a listed file that cannot be read gives the reader's entry
    // alone.
    WriteOntology("ns.rdf", {},
                  " xmlns:p1='http://imports.example/onto' xmlns:p2='http://imports.example/onto'"
                  " xmlns:gone='http://gone.example/onto'");
    // gone.rdf does not exist, which makes this the listed file that fails. The other namespaces
    // that ns.rdf declares, such as ex, have no entry in the list; they must neither load nor be
    // reported.
    list.entries.push_back({u"http://gone.example/onto", QoString::FromUTF8(Path("gone.rdf"))});
    const struct
    {
        QoRDFLanguageLevel level;
        bool loads;
    } levels[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& c : levels)
    {
        // Each level gets its own hook, repository and problem list, so nothing loaded at level 0
        // can make level 1 pass.
        QoRDFSemanticRepositoryHook nsHook;
        QoRDFRepository nsRepository(&nsHook);
        QoRDFProblemList nsProblems;
        QoRDFXMLLoader loader(&nsRepository, &nsProblems);
        ASSERT_TRUE(loader.LoadFromLocation(&storage, QoString::FromUTF8(Path("ns.rdf")).c_str(), false));
        // The level decides whether namespace imports load, so it has to be set before they are
        // resolved.
        nsHook.SetLanguageLevel(c.level);
        QoRDFProblemReporter reporter(nsProblems);
        ResolveNamespaceImports(&storage, &nsRepository, &reporter, &list);
        // At levels 0 and 1 these are ns.rdf and one local copy, despite the two prefixes. At the
        // higher levels only ns.rdf is there.
        EXPECT_EQ(nsRepository.GetDocuments().size(), c.loads ? 2u : 1u) << "level " << c.level;
        EXPECT_EQ(nsRepository.FindResourceByText(u"http://a.example/local-copy.rdf#C").IsNull(), !c.loads)
            << "level " << c.level;
        EXPECT_EQ(nsProblems.size(), c.loads ? 1u : 0u) << "level " << c.level;
        if (c.loads)
        {
            EXPECT_EQ(nsProblems[0].kind, QoRDFProblemEntry::KIND_ERROR);
            EXPECT_EQ(reporter.count, 0u) << "no problem 33 for a namespace import";
        }
        // TearDown empties only the fixture's repository, so this one is cleared here.
        nsRepository.Clear();
    }
}

// A multi-file ontology whose documents import each other by http IRIs, with real vocabularies as
// leaves: an XML catalog maps every IRI to a local copy, and the imports load through the store like
// any location. Without the catalog each import of the main document fails once, naming its IRI.
class RDFImportsCatalogTest : public RDFImportsTest
{
protected:
    struct Document
    {
        std::string iri;
        std::string file;
    };

    void WriteGenerated(const std::string& name, const std::string& iri,
                        const std::vector<std::string>& imports, int classes)
    {
        std::string body = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                           "xmlns:rdfs='http://www.w3.org/2000/01/rdf-schema#' "
                           "xmlns:owl='http://www.w3.org/2002/07/owl#' xml:base='" +
                           iri + "'>\n<owl:Ontology rdf:about=''>\n";
        for (const std::string& import : imports)
            body += "  <owl:imports rdf:resource='" + import + "'/>\n";
        body += "</owl:Ontology>\n";
        for (int i = 0; i < classes; ++i)
            body += "<owl:Class rdf:ID='C" + std::to_string(i) + "'><rdfs:label xml:lang='en'>C" +
                    std::to_string(i) + "</rdfs:label></owl:Class>\n";
        body += "</rdf:RDF>\n";
        std::ofstream(Path(name), std::ios::binary) << body;
    }

    // The documents, the main one first.
    std::vector<Document> MakeOntology()
    {
        const std::string base = "http://onto.example/";
        const std::string foaf = "http://xmlns.com/foaf/0.1/";
        const std::string skos = "http://www.w3.org/2004/02/skos/core";
        const std::string dcterms = "http://purl.org/dc/terms/";
        // The class counts differ so that the statement totals do too. A document gives one
        // statement for the ontology's type, one for each import and two for each class: a has 1 +
        // 3 + 10 = 14, b 17, c 9 and d 25. Statements filed under the wrong document would
        // therefore show. The imports again form loops, a with b and b with d.
        WriteGenerated("a.rdf", base + "a", {base + "b", base + "c", foaf}, 5);
        WriteGenerated("b.rdf", base + "b", {base + "a", base + "d"}, 7);
        WriteGenerated("c.rdf", base + "c", {base + "d", skos}, 3);
        WriteGenerated("d.rdf", base + "d", {base + "b", dcterms}, 11);
        std::vector<Document> documents = {{base + "a", Path("a.rdf")},
                                           {base + "b", Path("b.rdf")},
                                           {base + "c", Path("c.rdf")},
                                           {base + "d", Path("d.rdf")}};
        // These files are not written by the test and may be absent, so a test that reads them has
        // to look for them first.
        const std::string real = std::string(QO_TESTDATA_DIR) + "/ontologies/";
        for (const auto& [iri, file] : std::vector<std::pair<std::string, std::string>>{
                 {foaf, "foaf.rdf"}, {skos, "skos.rdf"}, {dcterms, "dcterms.rdf"}})
            documents.push_back({iri, real + file});
        return documents;
    }

    void WriteCatalog(const std::vector<Document>& documents)
    {
        std::string text = "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>\n";
        // A system entry matches the whole identifier, so the address must be spelled as in the
        // imports, including the slash at the end of FOAF and DC Terms. The file path has to be
        // absolute.
        for (const Document& document : documents)
            text += "  <system systemId='" + document.iri + "' uri='file://" + document.file + "'/>\n";
        text += "</catalog>\n";
        std::ofstream(Path("catalog.xml"), std::ios::binary) << text;
    }
};

TEST_F(RDFImportsCatalogTest, HttpImportsLoadThroughTheCatalog)
{
    const std::vector<Document> documents = MakeOntology();
    for (const Document& document : documents)
    {
        if (!std::filesystem::exists(document.file))
            GTEST_SKIP() << "the real ontologies are not in " << QO_TESTDATA_DIR;
    }
    WriteCatalog(documents);
    QoXMLCatalog catalog;
    // The catalog is still empty when the store gets its address. The store first reads
    // catalog.xml from its path, and ReadCatalogs then fills the catalog, which must happen before
    // the first http address is opened.
    QoXMLFileStorage store(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    {
        QoXMLFileError error;
        QoXMLData* document = store.LoadDocument(QoString::FromUTF8(Path("catalog.xml")).c_str(), 1, error,
                                                 nullptr, nullptr, nullptr, nullptr, false);
        ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();
        catalog.ReadCatalogs(document);
    }

    // The main document by its IRI, as the store opens it too.
    QoRDFXMLLoader loader(&repository, &problems);
    ASSERT_TRUE(loader.LoadFromLocation(&store, u"http://onto.example/a", false))
        << loader.message.ToUTF8String();
    QoRDFProblemReporter reporter(problems);
    ResolveOwlImports(&store, &repository, &reporter, &QoRDFView_SettingsNSImports::Instance());
    EXPECT_EQ(reporter.count, 0u);
    // The reader can add entries that the reporter does not count, so a count of 0 is not enough:
    // each entry left in the list fails the test and is shown.
    for (const QoRDFProblemEntry& entry : problems)
        ADD_FAILURE() << "problem: " << ProblemText(entry);
    // Seven documents, four generated and three real, although b and d are each imported twice.
    EXPECT_EQ(repository.GetDocuments().size(), documents.size());

    // Statements per document, against rapper's count of the same file under the same base.
    std::map<std::string, size_t> ours;
    for (const QoRDFStatement& statement : repository.GetPredicateIndex())
    {
        const QoSymbol& document = statement.GetDocument();
        // The document's text can be null. Such statements are counted under the empty name, which
        // matches none of the documents below.
        ++ours[document.c_str() ? QoString(document.c_str()).ToUTF8String() : std::string()];
    }
    const bool haveRapper = std::filesystem::exists("/usr/bin/rapper");
    // On a CI run a missing rapper is a failure; elsewhere only the comparison with it is left
    // out.
    if (!haveRapper && std::getenv("CI"))
        ADD_FAILURE() << "rapper is missing (raptor2-utils)";
    for (const Document& document : documents)
    {
        size_t count = 0;
        // A document may be recorded under its address, its path or its file URL, so the counts of
        // all three are added. The conditions are joined by "or", so a name is added at most once.
        for (const auto& [name, n] : ours)
            if (name == document.iri || name == document.file || name == "file://" + document.file)
                count += n;
        EXPECT_GT(count, 0u) << document.iri << " not loaded";
        if (!haveRapper)
            continue;
        std::string out;
        // rapper writes its count to the error stream, and 2>&1 brings it into out.
        ASSERT_EQ(ReaderRunPeer("rapper -c -i rdfxml " + ReaderQuote(document.file) + " " +
                                    ReaderQuote(document.iri) + " 2>&1",
                                out),
                  0);
        const size_t at = out.find("returned ");
        ASSERT_NE(at, std::string::npos) << out;
        // The 9 skips "returned " and stoul stops at the first character that is no digit, so
        // "returned 14 triples" gives 14.
        EXPECT_EQ(count, std::stoul(out.substr(at + 9))) << document.iri;
    }
}

TEST_F(RDFImportsCatalogTest, WithoutTheCatalogEachImportFailsOnceNamingItsIRI)
{
    const std::vector<Document> documents = MakeOntology();
    // Opened by its path, since the storage has no catalog to lead from the http address to the
    // file.
    ASSERT_TRUE(LoadMain("a.rdf"));
    QoRDFProblemReporter reporter(problems);
    ResolveOwlImports(&storage, &repository, &reporter, &QoRDFView_SettingsNSImports::Instance());
    // a.rdf imports b, c and FOAF; none can be read, so nothing further is tried.
    EXPECT_EQ(reporter.count, 3u);
    std::vector<std::string> named;
    for (const QoRDFProblemEntry& entry : problems)
    {
        const std::string text = ProblemText(entry);
        // Keeps the import entries and passes over the reader's own. The prefix is 27 characters
        // long, so the address and the closing dot remain.
        if (text.rfind("Can't import ontology from ", 0) == 0)
            named.push_back(text.substr(27));
    }
    // Compared as a list, so the order counts as well: the failures come in the order of the
    // imports in a.rdf.
    EXPECT_EQ(named, (std::vector<std::string>{"<http://onto.example/b>.", "<http://onto.example/c>.",
                                               "<http://xmlns.com/foaf/0.1/>."}));
    // A failed import leaves no document behind; only a.rdf is there.
    EXPECT_EQ(repository.GetDocuments().size(), 1u);
}
