#include "rdf/readers/QoRDFImports.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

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
        repository.Clear();
        RestartValidator();
    }

    std::string Path(const std::string& name) const { return folder / name; }
    std::string URL(const std::string& name) const { return "file://" + Path(name); }

    // An ontology document: its ontology element with the imports, and one class.
    void WriteOntology(const std::string& name, const std::vector<std::string>& imports,
                       const std::string& extra = "")
    {
        std::string body = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                           "xmlns:owl='http://www.w3.org/2002/07/owl#' xmlns:ex='http://a.example/ns#'" +
                           extra + "><owl:Ontology rdf:about=''>";
        for (const std::string& import : imports)
            body += "<owl:imports rdf:resource='" + import + "'/>";
        body += "</owl:Ontology><owl:Class rdf:about='http://a.example/" + name + "#C'/></rdf:RDF>";
        std::ofstream(Path(name), std::ios::binary) << body;
    }

    bool LoadMain(const std::string& name)
    {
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
        return !repository.FindResourceByText(QoString::FromUTF8("http://a.example/" + name + "#C").c_str())
                    .IsNull();
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    QoRDFSemanticRepositoryHook hook;
    QoRDFRepository repository;
    QoRDFProblemList problems;
};

TEST_F(RDFImportsTest, CycleLoadsEachDocumentOnce)
{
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
    EXPECT_EQ(reporter.count, 2u);
    // Per failure the reader's entry and problem 33.
    EXPECT_EQ(Count(QoRDFProblemEntry::KIND_ERROR), 4u);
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
    list.entries.push_back({u"http://a.example/other#", QoString::FromUTF8(Path("unused.rdf"))});
    list.entries.push_back({u"http://imports.example/onto", QoString::FromUTF8(Path("local-copy.rdf"))});

    // An owl:imports of a listed namespace reads the entry's file.
    WriteOntology("a.rdf", {"http://imports.example/onto"});
    ASSERT_TRUE(LoadMain("a.rdf"));
    ResolveOwlImports(&storage, &repository, nullptr, &list);
    EXPECT_TRUE(Has("local-copy.rdf"));

    // Namespace imports load only at RDF and RDFS: there a declared namespace loads once, even unused
    // and declared under two prefixes; a listed file that cannot be read gives the reader's entry
    // alone.
    WriteOntology("ns.rdf", {},
                  " xmlns:p1='http://imports.example/onto' xmlns:p2='http://imports.example/onto'"
                  " xmlns:gone='http://gone.example/onto'");
    list.entries.push_back({u"http://gone.example/onto", QoString::FromUTF8(Path("gone.rdf"))});
    const struct
    {
        QoRDFLanguageLevel level;
        bool loads;
    } levels[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& c : levels)
    {
        QoRDFSemanticRepositoryHook nsHook;
        QoRDFRepository nsRepository(&nsHook);
        QoRDFProblemList nsProblems;
        QoRDFXMLLoader loader(&nsRepository, &nsProblems);
        ASSERT_TRUE(loader.LoadFromLocation(&storage, QoString::FromUTF8(Path("ns.rdf")).c_str(), false));
        nsHook.SetLanguageLevel(c.level);
        QoRDFProblemReporter reporter(nsProblems);
        ResolveNamespaceImports(&storage, &nsRepository, &reporter, &list);
        EXPECT_EQ(nsRepository.GetDocuments().size(), c.loads ? 2u : 1u) << "level " << c.level;
        EXPECT_EQ(nsRepository.FindResourceByText(u"http://a.example/local-copy.rdf#C").IsNull(), !c.loads)
            << "level " << c.level;
        EXPECT_EQ(nsProblems.size(), c.loads ? 1u : 0u) << "level " << c.level;
        if (c.loads)
        {
            EXPECT_EQ(nsProblems[0].kind, QoRDFProblemEntry::KIND_ERROR);
            EXPECT_EQ(reporter.count, 0u) << "no problem 33 for a namespace import";
        }
        nsRepository.Clear();
    }
}
