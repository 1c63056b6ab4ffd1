/*
 * Reads small RDF/XML documents through QoRDFXMLLoader and compares the resulting repository with
 * the expected triples, prefixes, problem entries and source positions. The fixture writes a text
 * into a temporary folder, loads it either by its location or as a cloned tree, and gathers the
 * outcome in a Read, which the tests then compare. A base address has to be set on the document's
 * store before the loader runs, because relative references are resolved against it. Table-driven
 * tests cover the mapping, remembered texts, errors, warnings and entities. The later tests
 * measure the same reader against the W3C manifest and against rapper and rdflib, and skip or fail
 * under CI when a needed tool or data folder is absent.
 */
#include "rdf/readers/QoRDFXMLLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/readers/QoRDFReaderCommon.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ValidatorStartup.h"

// This is a macro rather than a constant so that the compiler joins it with the literals beside
// it: "<" RX_RDF "type>" becomes one string inside the case tables, also where a const char* is
// needed.
#define RX_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"

// gtest builds a new fixture object for each test, so folder, storage and fileNumber start afresh
// and no document loaded by one test is met by the next through the storage.
class RDFXMLLoaderTest : public ::testing::Test
{
protected:
    RDFXMLLoaderTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    // The two restarts bracket the test body. gtest calls TearDown also after an ASSERT has ended
    // the body early, so the validator is put back on that path too.
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override { RestartValidator(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        // Binary mode writes the line feeds as they stand, on which the tests that count lines or
        // compare the file's bytes rely. The stream is a temporary, so it is flushed and closed at
        // the end of this statement and the file is complete before its path is returned. A name
        // used twice overwrites the earlier file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Reads a file as the main document (or an import); with a base the file's store reads
    // relative references against it.
    struct Read
    {
        // A Read is passed in by reference and filled in place, and it outlives the loader that
        // filled it. What a test looks at after the read must therefore be copied here or be owned
        // by something that stays.
        QoRDFRepository repository;
        QoRDFProblemList problems;
        bool ok = false;
        std::string message;
        // A plain pointer that owns nothing. It is valid as long as the tree it points into is,
        // which for a failed tree read is what keep below sees to.
        QoXMLData* errorNode = nullptr;
        // Shares ownership of the tree of a failed read. The loader is a local of ReadTree, so
        // without this share errorNode and the nodes named by the problem entries could dangle
        // once ReadTree returns.
        std::shared_ptr<QoRDFSourceTree> keep;
        std::vector<std::string> Lines() const { return ReaderGraphLines(repository); }
        size_t Count(int32_t kind) const
        {
            // Counts the entries of one kind alone, so a test can ask for exactly one error and
            // still tolerate warnings beside it.
            return std::count_if(problems.begin(), problems.end(),
                                 [kind](const QoRDFProblemEntry& e) { return e.kind == kind; });
        }
    };

    void ReadFile(Read& read, const std::string& path, const std::string& base = "", bool isImport = false)
    {
        const QoString location = QoString::FromUTF8(path);
        // The document is loaded into the storage first, so that its store exists and can be given
        // the base. The loader below is handed the same storage and location and so works with
        // that store. When this first load fails, as it does for malformed text, the node is null,
        // the base is passed over, and the loader is left to report the fault itself.
        if (!base.empty())
        {
            QoXMLValidator facade(&storage, 52);
            QoSymbol error;
            if (QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(),
                                                      QoXMLValidator::KindXMLDocument, error, false, nullptr))
                node->GetStore()->SetBaseURI(QoString::FromUTF8(base).c_str());
        }
        QoRDFXMLLoader loader(&read.repository, &read.problems);
        read.ok = loader.LoadFromLocation(&storage, location.c_str(), isImport);
        // The message is turned into a string of the Read's own because the loader ends with this
        // function.
        read.message = Utf8(loader.message);
        read.errorNode = loader.errorNode;
    }

    // Reads a text as the program reads its main document: from a tree of its own, which the
    // reader takes over.
    void ReadTree(Read& read, const std::string& text, const std::string& name = "tree.rdf")
    {
        // This helper returns void because ASSERT_NE below leaves it with a plain return. That
        // return ends the helper and not the test, so the caller goes on with ok still false and
        // must check it.
        const QoString location = QoString::FromUTF8(Write(name, text));
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        QoXMLData* stored = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                                error, false, nullptr);
        ASSERT_NE(stored, nullptr) << Utf8(error.c_str());
        // The same base as ReadText uses, so a text gives the same expected triples whether it is
        // read from its file or as a tree. It is set before the clone is made.
        stored->GetStore()->SetBaseURI(u"http://a.example/doc");
        QoRDFXMLLoader loader(&read.repository, &read.problems);
        // The loader receives a clone and takes it over, while the stored document stays with the
        // storage. Passing the stored node itself would give one tree two owners.
        read.ok = loader.LoadFromTree(&storage, stored->Clone(false), false);
        read.message = Utf8(loader.message);
        read.errorNode = loader.errorNode;
        read.keep = loader.failedTree;
    }

    void ReadText(Read& read, const std::string& text, const std::string& name = "doc.rdf")
    {
        ReadFile(read, Write(name, text), "http://a.example/doc");
    }

    // Members are destroyed in reverse order of declaration, so the storage goes before the folder
    // that holds the files it loaded. Keep the two in this order.
    TempFolder folder;
    QoXMLFileStorage storage;
    // Incremented before use to give the files of a looping test names of their own. A repeated
    // name would overwrite the file and address a location that the shared storage may already
    // hold.
    int fileNumber = 0;
};

namespace
{
std::string RX(const std::string& body, const std::string& extra = "")
{
    // The extra text lands directly behind the last namespace declaration, so it must begin with a
    // space, as in " xmlns:e2='...'". The attributes here are quoted with apostrophes, which lets
    // the C++ literals go without escapes.
    return "<rdf:RDF xmlns:rdf='" RX_RDF "' xmlns:ex='http://a.example/ns#'" + extra + ">" + body +
           "</rdf:RDF>";
}
} // namespace

TEST_F(RDFXMLLoaderTest, MapsTheConstructs)
{
    // One document body and the triples it has to give. An empty list is used by the collection
    // case, which the loop checks by number instead.
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<std::string> lines; // canonical: blank nodes renamed
    };
    // In the first case the element name ex:C gives the rdf:type triple, the language 'en' set on
    // the node element reaches the literal "abc" of its child, and '#o' is resolved against the
    // base. The rdf:li case numbers two items _1 and _2 under the first container and starts at _1
    // again under the second, which shows that the counter belongs to the node element and not to
    // the document.
    const Case cases[] = {
        {"typed node, literal with language, resource",
         RX("<ex:C rdf:about='s' xml:lang='en'><ex:p>abc</ex:p><ex:q rdf:resource='#o'/></ex:C>"),
         {"<http://a.example/s> <" RX_RDF "type> <http://a.example/ns#C>",
          "<http://a.example/s> <http://a.example/ns#p> \"abc\"@en",
          "<http://a.example/s> <http://a.example/ns#q> <http://a.example/doc#o>"}},
        {"a literal is all the character data, comments skipped",
         RX("<rdf:Description rdf:about='s'><ex:p>abc<!--x--> def<?pi x?>!</ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> \"abc def!\""}},
        {"text beside a CDATA section",
         RX("<rdf:Description rdf:about='s'><ex:p>a<![CDATA[<b>]]>c</ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> \"a<b>c\""}},
        {"white space only gives that white space",
         RX("<rdf:Description rdf:about='s'><ex:p>  </ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> \"  \""}},
        {"white space around a nested node element is passed over",
         RX("<rdf:Description rdf:about='s'><ex:p>\n  <rdf:Description "
            "rdf:about='o'/>\n</ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> <http://a.example/o>"}},
        {"typed literal drops the language",
         RX("<rdf:Description rdf:about='s' xml:lang='en'><ex:p rdf:datatype='http://www.w3.org/2001/"
            "XMLSchema#int'>1</ex:p><ex:e/></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#e> \"\"@en",
          "<http://a.example/s> <http://a.example/ns#p> \"1\"^^<http://www.w3.org/2001/XMLSchema#int>"}},
        {"rdf:li counts per node element",
         RX("<rdf:Seq rdf:about='s'><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Seq>"
            "<rdf:Bag rdf:about='t'><rdf:li>c</rdf:li></rdf:Bag>"),
         {"<http://a.example/s> <" RX_RDF "_1> \"a\"", "<http://a.example/s> <" RX_RDF "_2> \"b\"",
          "<http://a.example/s> <" RX_RDF "type> <" RX_RDF "Seq>",
          "<http://a.example/t> <" RX_RDF "_1> \"c\"",
          "<http://a.example/t> <" RX_RDF "type> <" RX_RDF "Bag>"}},
        {"collection of two",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:parseType='Collection'><rdf:Description rdf:about='a'/>"
            "<rdf:Description rdf:about='b'/></ex:p></rdf:Description>"),
         {}},
        {"empty collection and reification",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:ID='r' rdf:parseType='Collection'/></rdf:Description>"),
         {"<http://a.example/doc#r> <" RX_RDF "object> <" RX_RDF "nil>",
          "<http://a.example/doc#r> <" RX_RDF "predicate> <http://a.example/ns#p>",
          "<http://a.example/doc#r> <" RX_RDF "subject> <http://a.example/s>",
          "<http://a.example/doc#r> <" RX_RDF "type> <" RX_RDF "Statement>",
          "<http://a.example/s> <http://a.example/ns#p> <" RX_RDF "nil>"}},
        {"resource and property attributes",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o' ex:q='v'/></rdf:Description>"),
         {"<http://a.example/o> <http://a.example/ns#q> \"v\"",
          "<http://a.example/s> <http://a.example/ns#p> <http://a.example/o>"}},
        {"XML literal keeps its line feeds and declares what it uses",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:parseType='Literal'><ex:a x='1'>t\nu</ex:a></ex:p>"
            "</rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> \"<ex:a xmlns:ex=\"http://a.example/ns#\" "
          "x=\"1\">t\nu"
          "</ex:a>\"^^<" RX_RDF "XMLLiteral>"}},
        {"IRIs outside ASCII are percent-encoded, keeping their fragment",
         RX("<rdf:Description rdf:ID='D\u00fcrst'><ex:p rdf:resource='a b#c\u00e9'/></rdf:Description>"),
         {"<http://a.example/doc#D%c3%bcrst> <http://a.example/ns#p> <http://a.example/a%20b#c%c3%a9>"}},
        {"single node element without rdf:RDF",
         "<ex:C xmlns:ex='http://a.example/ns#' xmlns:rdf='" RX_RDF "' rdf:nodeID='n1' ex:p='v'/>",
         {"_:n1 <" RX_RDF "type> <http://a.example/ns#C>", "_:n1 <http://a.example/ns#p> \"v\""}},
    };
    for (const Case& c : cases)
    {
        Read read;
        ReadText(read, c.body, "case" + std::to_string(++fileNumber) + ".rdf");
        // A refused read ends the whole test here, since comparing its lines would say nothing
        // beyond the message already printed.
        ASSERT_TRUE(read.ok) << c.name << ": " << read.message;
        // A collection of n members gives one triple that points at the list and two for each
        // member, its rdf:first and its rdf:rest. For the members a and b that is 1 + 2 * 2 = 5,
        // the last rdf:rest being rdf:nil. The list nodes are blank, so the number is checked and
        // not the text.
        if (std::string(c.name) == "collection of two")
        {
            EXPECT_EQ(read.Lines().size(), 5u) << c.name;
            continue;
        }
        // Both sides go through the same renaming, so a blank node written as _:n1 in the table
        // matches whatever name the repository gave it.
        EXPECT_EQ(ReaderCanonicalLines(read.Lines()), ReaderCanonicalLines(c.lines)) << c.name;
    }
}

// References are expanded in character data and attribute values: the predefined ones, character
// references and the entities the document declares (in values, names of namespaces and bases).
TEST_F(RDFXMLLoaderTest, ReferencesAreExpanded)
{
    Read read;
    // The entity w is declared as 'wo&#x72;d', where the character reference stands for 'r', so
    // '&w; &w;' gives "word word" and '&w;&#38;' gives "word&". '&ex;o' expands to a rooted
    // address and is not resolved against the base, whereas 's&amp;t' becomes the relative 's&t'
    // and is. The comment inside ex:q splits the text into two nodes, whose expanded parts must be
    // joined to "c<>d".
    ReadText(read, "<!DOCTYPE rdf:RDF [<!ENTITY ex 'http://a.example/ns#'><!ENTITY w 'wo&#x72;d'>]>\n" +
                       RX("<rdf:Description rdf:about='s&amp;t'><ex:p>a&amp;b&#x2014;</ex:p>"
                          "<ex:q>c&lt;<!--x-->&gt;d</ex:q><ex:r rdf:resource='&ex;o'/><ex:w>&w; &w;</ex:w>"
                          "</rdf:Description><rdf:Description rdf:about='&ex;x&#xFC;' ex:a='&w;&#38;'/>",
                          " xmlns:e2='&ex;e2/'"));
    ASSERT_TRUE(read.ok) << read.message;
    // There are no blank nodes here, so the lines are compared as they come, and the list has to
    // stand in the order in which Lines gives them.
    EXPECT_EQ(read.Lines(), (std::vector<std::string>{
                                "<http://a.example/ns#x\u00fc> <http://a.example/ns#a> \"word&\"",
                                "<http://a.example/s&t> <http://a.example/ns#p> \"a&b\u2014\"",
                                "<http://a.example/s&t> <http://a.example/ns#q> \"c<>d\"",
                                "<http://a.example/s&t> <http://a.example/ns#r> <http://a.example/ns#o>",
                                "<http://a.example/s&t> <http://a.example/ns#w> \"word word\""}));
    const QoRDFPrefixEntry* declared = read.repository.FindPrefixEntry(QoSymbol(u"e2"));
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(Utf8(declared->namespaceURI.c_str()), "http://a.example/ns#e2/");

    // The program's tree keeps its texts as written: the reader reads the expanded values only.
    Read fromTree;
    ReadTree(fromTree, RX("<rdf:Description rdf:about='s'><ex:p>a&amp;b&#x2014;</ex:p></rdf:Description>"));
    ASSERT_TRUE(fromTree.ok) << fromTree.message;
    EXPECT_EQ(fromTree.Lines(),
              (std::vector<std::string>{"<http://a.example/s> <http://a.example/ns#p> \"a&b\u2014\""}));
    // Searches the tree depth first and stops at the first node that still holds the text with its
    // references unexpanded. It is a std::function because the lambda calls itself by name, which
    // a plain auto variable would not allow. Nodes without text, without a child list or with an
    // empty child entry are stepped over.
    std::function<bool(const QoXMLData*)> holdsWritten = [&](const QoXMLData* node)
    {
        if (node->GetText() && Utf8(node->GetText()) == "a&amp;b&#x2014;")
            return true;
        if (const QoXMLDataChildList* children = node->GetChildListConst())
            for (QoXMLDataChildPos at = children->Begin(); at != children->End(); at = at->next)
                if (at->node && holdsWritten(at->node))
                    return true;
        return false;
    };
    // The tree comes from the repository and not from the Read, since after a successful read it
    // is the repository that knows the tree it was filled from.
    const QoXMLData* tree = GetRepositoryDocument(fromTree.repository.GetRepositoryInfo());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(holdsWritten(tree));
}

// The reader remembers what it worked out for a text (a resolved reference, a checked namespace):
// what depends on more than the text must still come out per element.
TEST_F(RDFXMLLoaderTest, RepeatedTextsKeepTheirContext)
{
    // A null message means the read must succeed, and then the lines and the number of warnings
    // are compared. With a message the read must fail with exactly that text, and the lines are
    // left empty because they are not looked at.
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
        const char* message; // the error, when the read must fail
        size_t warnings = 0;
    };
    const Case cases[] = {
        {"one relative reference under three bases, twice each",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o'/><ex:p rdf:resource='http://b.example/o'/>"
            "</rdf:Description>"
            "<rdf:Description rdf:about='s' xml:base='http://c.example/dir/'><ex:q rdf:resource='o'/>"
            "<ex:q rdf:resource='o'/></rdf:Description>"
            "<rdf:Description rdf:about='s'><ex:r rdf:resource='o' xml:base='http://d.example/x'/>"
            "<ex:r rdf:resource='o'/><ex:p rdf:resource='http://b.example/o'/></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> <http://a.example/o>",
          "<http://a.example/s> <http://a.example/ns#p> <http://b.example/o>",
          "<http://a.example/s> <http://a.example/ns#r> <http://a.example/o>",
          "<http://a.example/s> <http://a.example/ns#r> <http://d.example/o>",
          "<http://c.example/dir/s> <http://a.example/ns#q> <http://c.example/dir/o>"},
         nullptr},
        {"one fragment reference under two bases, in turn",
         RX("<rdf:Description rdf:about='#s'><ex:p rdf:resource='#o'/></rdf:Description>"
            "<rdf:Description rdf:about='#s' xml:base='http://c.example/doc'><ex:q rdf:resource='#o'/>"
            "<ex:q rdf:resource='#o'/></rdf:Description>"
            "<rdf:Description rdf:about='#s'><ex:p rdf:resource='#o'/><ex:p rdf:resource='#s'/>"
            "</rdf:Description>"),
         {"<http://a.example/doc#s> <http://a.example/ns#p> <http://a.example/doc#o>",
          "<http://a.example/doc#s> <http://a.example/ns#p> <http://a.example/doc#s>",
          "<http://c.example/doc#s> <http://a.example/ns#q> <http://c.example/doc#o>"},
         nullptr},
        {"sibling elements holding bases of their own, one the same text again, one relative to another",
         RX("<rdf:Description rdf:about='#s' xml:base='http://c.example/doc'><ex:p rdf:resource='#o'/>"
            "<ex:p rdf:resource='o'/></rdf:Description>"
            "<rdf:Description rdf:about='#s' xml:base='http://d.example/doc'><ex:p rdf:resource='#o'/>"
            "</rdf:Description>"
            "<rdf:Description rdf:about='#t' xml:base='http://c.example/doc'><ex:p rdf:resource='#o'/>"
            "<ex:q xml:base='sub/x' rdf:resource='#o'/><ex:r rdf:resource='o'/></rdf:Description>"),
         {"<http://c.example/doc#s> <http://a.example/ns#p> <http://c.example/doc#o>",
          "<http://c.example/doc#s> <http://a.example/ns#p> <http://c.example/o>",
          "<http://c.example/doc#t> <http://a.example/ns#p> <http://c.example/doc#o>",
          "<http://c.example/doc#t> <http://a.example/ns#q> <http://c.example/sub/x#o>",
          "<http://c.example/doc#t> <http://a.example/ns#r> <http://c.example/o>",
          "<http://d.example/doc#s> <http://a.example/ns#p> <http://d.example/doc#o>"},
         nullptr},
        {"one prefix bound to other namespaces in turn",
         RX("<rdf:Description rdf:about='s'><ex:p>1</ex:p>"
            "<ex:p xmlns:ex='http://b.example/ns#'>2</ex:p><ex:p>3</ex:p>"
            "<ex:p xmlns:ex='http://b.example/ns#'>4</ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> \"1\"",
          "<http://a.example/s> <http://a.example/ns#p> \"3\"",
          "<http://a.example/s> <http://b.example/ns#p> \"2\"",
          "<http://a.example/s> <http://b.example/ns#p> \"4\""},
         nullptr},
        {"a namespace that is fine once is fine again, another one still fails",
         RX("<rdf:Description rdf:about='s'><ex:p>1</ex:p><ex:p>2</ex:p>"
            "<r:p xmlns:r='" RX_RDF "x'>3</r:p></rdf:Description>"),
         {},
         "Base URI '" RX_RDF "x' begins with the reserved RDF namespace URI."},
        {"a reference resolved under one base fails under an opaque one",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o'/></rdf:Description>"
            "<rdf:Description rdf:about='http://a.example/s' xml:base='urn:x'><ex:p rdf:resource='o'/>"
            "</rdf:Description>"),
         {},
         "Relative URI 'o' contains a path despite an opaque base URI."},
        {"a typed node's prefix bound to other namespaces in turn",
         RX("<ex:C rdf:about='a'/><ex:C xmlns:ex='http://b.example/ns#' rdf:about='b'/><ex:C rdf:about='c'/>"
            "<ex:D rdf:about='d'/>"),
         {"<http://a.example/a> <" RX_RDF "type> <http://a.example/ns#C>",
          "<http://a.example/b> <" RX_RDF "type> <http://b.example/ns#C>",
          "<http://a.example/c> <" RX_RDF "type> <http://a.example/ns#C>",
          "<http://a.example/d> <" RX_RDF "type> <http://a.example/ns#D>"},
         nullptr},
        {"languages of nested scopes, again after an inner one",
         RX("<rdf:Description rdf:about='s' xml:lang='en' ex:a='0'><ex:p>1</ex:p><ex:p xml:lang='de'>2</ex:p>"
            "<ex:p>3</ex:p><ex:p xml:lang=''>4</ex:p></rdf:Description>"
            "<rdf:Description rdf:about='t' xml:lang='fr'><ex:p>5</ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#a> \"0\"@en",
          "<http://a.example/s> <http://a.example/ns#p> \"1\"@en",
          "<http://a.example/s> <http://a.example/ns#p> \"2\"@de",
          "<http://a.example/s> <http://a.example/ns#p> \"3\"@en",
          "<http://a.example/s> <http://a.example/ns#p> \"4\"",
          "<http://a.example/t> <http://a.example/ns#p> \"5\"@fr"},
         nullptr},
        {"a reference used as object and subject, then defined by rdf:ID",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='#i'/><ex:p "
            "rdf:resource='#i'/></rdf:Description>"
            "<rdf:Description rdf:about='#i'><ex:q rdf:resource='s'/></rdf:Description>"
            "<rdf:Description rdf:ID='i'><ex:r rdf:resource='#i'/></rdf:Description>"),
         {"<http://a.example/doc#i> <http://a.example/ns#q> <http://a.example/s>",
          "<http://a.example/doc#i> <http://a.example/ns#r> <http://a.example/doc#i>",
          "<http://a.example/s> <http://a.example/ns#p> <http://a.example/doc#i>"},
         nullptr},
        {"an rdf:ID given twice fails though its reference was met before",
         RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='#i'/></rdf:Description>"
            "<rdf:Description rdf:ID='i'/><rdf:Description rdf:ID='i'/>"),
         {},
         "Duplicate ID 'i'."},
        {"one name as an unqualified attribute and an element of the default namespace",
         RX("<rdf:Description xmlns='http://a.example/d#' about='http://a.example/s'><about>1</about>"
            "</rdf:Description><rdf:Description xmlns='http://a.example/d#' about='http://a.example/t'>"
            "<about>2</about></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/d#about> \"1\"",
          "<http://a.example/t> <http://a.example/d#about> \"2\""},
         nullptr,
         2},
        {"a scope with a language only, then a declaration below it",
         RX("<rdf:Description rdf:about='s' xml:lang='en'><ex:p xmlns:ex='http://b.example/ns#'>1</ex:p>"
            "<ex:p>2</ex:p></rdf:Description><rdf:Description "
            "rdf:about='t'><ex:p>3</ex:p></rdf:Description>"),
         {"<http://a.example/s> <http://a.example/ns#p> \"2\"@en",
          "<http://a.example/s> <http://b.example/ns#p> \"1\"@en",
          "<http://a.example/t> <http://a.example/ns#p> \"3\""},
         nullptr},
        {"a name met again warns again",
         RX("<rdf:Description rdf:about='s'><rdf:foo>1</rdf:foo><rdf:foo>2</rdf:foo></rdf:Description>"),
         {"<http://a.example/s> <" RX_RDF "foo> \"1\"", "<http://a.example/s> <" RX_RDF "foo> \"2\""},
         nullptr,
         2},
    };
    for (const Case& c : cases)
    {
        Read read;
        ReadText(read, c.body, "repeat" + std::to_string(++fileNumber) + ".rdf");
        if (c.message)
        {
            EXPECT_FALSE(read.ok) << c.name;
            EXPECT_EQ(read.message, c.message) << c.name;
            continue;
        }
        ASSERT_TRUE(read.ok) << c.name << ": " << read.message;
        EXPECT_EQ(read.Lines(), c.lines) << c.name;
        // Warnings belong to the place and not to the text: two rdf:foo elements must give two
        // entries, although the name was already known at the second. A case without a number
        // expects none.
        EXPECT_EQ(read.Count(QoRDFProblemEntry::KIND_WARNING), c.warnings) << c.name;
    }
}

// No fixture is needed, because the functions under test work on a text alone. The quick test may
// refuse a text that the full one accepts, but what it accepts the full one must accept too, so
// the check below runs in that direction.
TEST(RDFXMLPlainRootedURITest, OnlyTextsThatTheFullTestTakesAsRooted)
{
    struct Case
    {
        const char16_t* text;
        bool plain;
    };
    const Case cases[] = {
        {u"http://a.example/x#y", true},
        {u"HTTP://A.example", true},
        {u"http://", true},
        {u"http:///path", true},
        {u"http://[::1]:80/a?b=c#d#e", true},
        {u"ht-tp.1+x://h/../../p", true},
        {u"file://host/dir/f.rdf", true},
        {u"a://x/y", false}, // a drive letter
        {u"C://x", false},
        {u"urn:isbn:1", false},
        {u"http:/x", false}, // rooted, but no authority: the full test decides
        {u"1ab://x/y", false},
        {u"http://a b/", false},
        {u"http://a/%20", true},
        {u"http://a/%zz", false},
        {u"http://a/b|zip/c", false},
        {u"http://a/\\b", false},
        {u"http://a/\u00fc", false},
        {u"//a/b", false},
        {u"", false},
    };
    for (const Case& c : cases)
    {
        const std::string name = Utf8(c.text);
        EXPECT_EQ(IsPlainRootedURIText(c.text, std::char_traits<char16_t>::length(c.text)), c.plain) << name;
        // Texts that are not plain are not given to the full test, since its answer may go either
        // way: "http:/x" is rooted and yet not plain.
        if (c.plain)
        {
            QoResourceIdentifier identifier;
            EXPECT_TRUE(QoRDFParseRootedURI(QoSymbol(c.text), identifier)) << name;
        }
    }
}

// An entity bomb in the text of a property element that the DTD declares: the content check reads
// every reference again, and the run's expansion budget ends the read at once with its error; nothing
// is recorded.
TEST_F(RDFXMLLoaderTest, EntityBombInADeclaredPropertyEndsTheRead)
{
    // Nine levels of ten references each stand above l0, so &l9; would expand to 10^9 copies of
    // 'lol', three thousand million characters, from a declaration of a few hundred bytes.
    std::string laughs = "<!ENTITY l0 'lol'>";
    for (int i = 1; i <= 9; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    const std::string document = "<!DOCTYPE rdf:RDF [<!ELEMENT ex:p (#PCDATA)>" + laughs + "]>" +
                                 RX("<rdf:Description rdf:about='s'><ex:p>&l9;</ex:p></rdf:Description>");
    Read read;
    ReadText(read, document, "bomb.rdf");
    EXPECT_FALSE(read.ok);
    // The message names '&l9;', the reference written in the document, and not one of the inner
    // entities at which the budget ran out.
    EXPECT_EQ(read.message, "Validator recursion limit reached. Entity substitution failed - '&l9;'")
        << "the expansion budget stopped the read, at the reference it names";
    EXPECT_EQ(read.Count(QoRDFProblemEntry::KIND_ERROR), 1u);
    EXPECT_TRUE(read.repository.GetDocuments().empty());
    // Without the declaration the same bomb ends the same way.
    Read undeclared;
    // A file name of its own keeps this read from meeting the document that the storage may hold
    // for bomb.rdf.
    ReadText(undeclared,
             "<!DOCTYPE rdf:RDF [" + laughs + "]>" +
                 RX("<rdf:Description rdf:about='s'><ex:p>&l9;</ex:p></rdf:Description>"),
             "undeclared.rdf");
    EXPECT_FALSE(undeclared.ok);
    EXPECT_EQ(undeclared.message, read.message);
}

TEST_F(RDFXMLLoaderTest, ErrorsEndTheReadAtTheirNode)
{
    // The node name tells which attribute or element the error has to point at. It is null where
    // the fault lies in character data, and the node is then not checked.
    struct Case
    {
        std::string body;
        const char* message;
        const char* nodeName; // name of the node the error points at
    };
    // Where two things clash, the error stands at the later one: with rdf:about='a' rdf:nodeID='b'
    // it points at rdf:nodeID, and with a literal followed by a nested element at that element. In
    // the last case the unprefixed attribute 'bad' has no namespace, so the message quotes an
    // empty base URI.
    const Case cases[] = {
        {RX("<rdf:Description rdf:about='s'/>", " ex:bad='1'"),
         "The RDF element must not have attributes except namespace definitions.", "ex:bad"},
        {RX("<rdf:Description rdf:ID='a'/><rdf:Description rdf:ID='a'/>"), "Duplicate ID 'a'.",
         "rdf:Description"},
        {RX("<rdf:Description rdf:ID='1a'/>"), "ID value '1a' does not match XML-NS production 'NCName'.",
         "rdf:ID"},
        {RX("<rdf:Description rdf:about='a' rdf:nodeID='b'/>"),
         "Duplicate subject specification by attribute 'rdf:nodeID'.", "rdf:nodeID"},
        {RX("text"), "An XML element was expected.", nullptr},
        {RX("<rdf:Description rdf:about='" RX_RDF "li'/>"),
         "URI '" RX_RDF "li' is disallowed for a node element.", "rdf:about"},
        // A syntax name as a node element's own name, at the top, as an object and in a collection;
        // rdf:li keeps its own message.
        {RX("<rdf:RDF/>"), "URI '" RX_RDF "RDF' is disallowed for a node element.", "rdf:RDF"},
        {RX("<rdf:bagID rdf:about='s'/>"), "URI '" RX_RDF "bagID' is disallowed for a node element.",
         "rdf:bagID"},
        {RX("<rdf:Description rdf:about='s'><ex:p><rdf:aboutEachPrefix/></ex:p></rdf:Description>"),
         "URI '" RX_RDF "aboutEachPrefix' is disallowed for a node element.", "rdf:aboutEachPrefix"},
        {RX("<rdf:Description rdf:about='s'><ex:p rdf:parseType='Collection'><rdf:Description/>"
            "<rdf:datatype/></ex:p></rdf:Description>"),
         "URI '" RX_RDF "datatype' is disallowed for a node element.", "rdf:datatype"},
        {RX("<rdf:li/>"), "Element 'rdf:li' is not allowed here.", "rdf:li"},
        {RX("<rdf:Description rdf:about='s'>x<ex:p/></rdf:Description>"),
         "Only whitespace characters are allowed here.", nullptr},
        {RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o'>x</ex:p></rdf:Description>"),
         "Only whitespace characters are allowed here.", nullptr},
        {RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o' ex:q='v'>x</ex:p></rdf:Description>"),
         "A property element with property attributes must be empty.", nullptr},
        {RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o' rdf:datatype='http://a.example/d'/>"
            "</rdf:Description>"),
         "Attribute 'rdf:datatype' conflicts with other attributes on this property element.",
         "rdf:datatype"},
        {RX("<rdf:Description rdf:about='s'><ex:p>a<rdf:Description/></ex:p></rdf:Description>"),
         "Object can only be a literal OR a resource.", "rdf:Description"},
        {RX("<rdf:Description "
            "rdf:about='s'><ex:p><rdf:Description/><rdf:Description/></ex:p></rdf:Description>"),
         "Multiple object resources are not allowed.", "rdf:Description"},
        {RX("<rdf:Description rdf:about='s'><rdf:Description/></rdf:Description>"),
         "URI '" RX_RDF "Description' is disallowed for a property element.", "rdf:Description"},
        {RX("<rdf:Description rdf:about='s' rdf:li='x'/>"), "Attribute 'rdf:li' is not allowed here.",
         "rdf:li"},
        {RX("<u:p xmlns:u='urn:x'/>"), "Base URI 'urn:x' is not in absolute form.", "u:p"},
        {RX("<rdf:Description bad='1'/>"), "Base URI '' is not in absolute form.", "bad"},
    };
    for (const Case& c : cases)
    {
        Read read;
        ReadText(read, c.body, "case" + std::to_string(++fileNumber) + ".rdf");
        EXPECT_FALSE(read.ok) << c.body;
        EXPECT_EQ(read.message, c.message) << c.body;
        // Exactly one error entry, although a warning may stand beside it. More than one would
        // mean that the read went on after its first error.
        ASSERT_EQ(read.Count(QoRDFProblemEntry::KIND_ERROR), 1u) << c.body;
        if (c.nodeName)
        {
            // This must be an ASSERT, since the next line reads the node's name through the
            // pointer.
            ASSERT_NE(read.errorNode, nullptr) << c.body;
            EXPECT_EQ(Utf8(read.errorNode->GetName()), c.nodeName) << c.body;
        }
        EXPECT_TRUE(read.repository.GetDocuments().empty()) << "the document is not recorded as read";
    }
}

TEST_F(RDFXMLLoaderTest, WarningsDoNotStopTheRead)
{
    Read read;
    // Read as a tree because the loop below asks the problem entries for a node, and the position
    // of an entry leads back to a node of the program's tree.
    ReadTree(read, RX("<rdf:Description about='s' type='http://a.example/C'><rdf:foo>x</rdf:foo>"
                      "<ex:p rdf:parseType='Weird'><b/></ex:p></rdf:Description>"));
    ASSERT_TRUE(read.ok) << read.message;
    std::vector<std::string> warnings;
    for (const QoRDFProblemEntry& entry : read.problems)
    {
        // Returns at the first entry that is not a warning, so the list compared below is the full
        // list of problems, in the order they were found. The attribute 'type' appears in it
        // twice: once for being unqualified and once for serving as a property attribute.
        ASSERT_EQ(entry.kind, QoRDFProblemEntry::KIND_WARNING);
        warnings.push_back(Utf8(entry.parts.at(0).c_str()));
        EXPECT_NE(GetProblemSourcePosition(entry.subject).first, nullptr) << warnings.back();
    }
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Unqualified attribute 'about' is deprecated.",
                                        "Unqualified attribute 'type' is deprecated.",
                                        "Unqualified property attribute 'type' is deprecated.",
                                        "'foo' is not among the standard RDF properties.",
                                        "'Weird' is unknown and will be treatet as parse type 'Literal'."}));
    EXPECT_EQ(read.Lines().size(), 3u);
}

TEST_F(RDFXMLLoaderTest, BlankNodesPrefixesAndDocuments)
{
    // One node is named and refers to itself, and two have no name. The two kinds are looked up
    // differently below, and the same body is used again for the import.
    const std::string body = RX("<rdf:Description rdf:nodeID='n'><ex:p rdf:nodeID='n'/></rdf:Description>"
                                "<rdf:Description><ex:p>1</ex:p></rdf:Description>"
                                "<rdf:Description><ex:p>2</ex:p></rdf:Description>",
                                " xmlns='http://a.example/default#'");
    const std::string path = Write("main.rdf", body);
    // The repository and the loader are made here instead of through ReadFile, because several
    // reads in a row must go into the same repository.
    QoRDFRepository repository;
    QoRDFProblemList problems;
    QoRDFXMLLoader loader(&repository, &problems);
    ASSERT_TRUE(loader.LoadFromLocation(&storage, QoString::FromUTF8(path).c_str(), false))
        << Utf8(loader.message);
    // Text written as rdf:nodeID='n' is found under the scheme qordfnode in the main document. The
    // import further down yields qordfnode1 for the same name, so equal names in two documents
    // remain two nodes.
    EXPECT_FALSE(repository.FindResourceByText(u"qordfnode:n").IsNull());
    int anonymous = 0;
    for (const QoRDFResource& r : repository.GetResources())
        anonymous += Utf8(r.GetURI().c_str()).rfind("qordftemp:", 0) == 0;
    EXPECT_EQ(anonymous, 2);
    // An ASSERT, so a missing ex prefix stops the test before the rest is compared.
    ASSERT_NE(repository.FindPrefixEntry(QoSymbol(u"ex")), nullptr);
    EXPECT_NE(repository.FindPrefixEntry(QoSymbol()), nullptr)
        << "the default namespace, with the empty prefix";
    EXPECT_EQ(repository.GetMainDocument().c_str(), repository.GetDocuments().begin()->c_str());
    // Read again: nothing is added. An import names its nodes by its scope.
    const size_t count = ReaderGraphLines(repository).size();
    ASSERT_TRUE(loader.LoadFromLocation(&storage, QoString::FromUTF8(path).c_str(), false));
    EXPECT_EQ(ReaderGraphLines(repository).size(), count);
    const std::string imported = Write("imported.rdf", body);
    ASSERT_TRUE(loader.LoadFromLocation(&storage, QoString::FromUTF8(imported).c_str(), true));
    EXPECT_FALSE(repository.FindResourceByText(u"qordfnode1:n").IsNull());
    // A remote location cannot be reached: one failure entry, nothing read.
    problems.clear();
    EXPECT_FALSE(loader.LoadFromLocation(&storage, u"http://a.example/remote.rdf", true));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(Utf8(loader.message), "Unable to load RDF/XML from http://a.example/remote.rdf");
}

TEST_F(RDFXMLLoaderTest, MainTreeRecordsWhereThingsWereWritten)
{
    const std::string path = Write("tree.rdf", "<?xml version='1.0' encoding='UTF-8'?>\n" +
                                                   RX("<rdf:Description rdf:about='http://a.example/s'>"
                                                      "<ex:p>v</ex:p></rdf:Description>"));
    // The document is stored first and then cloned, as in ReadTree. It is written out here because
    // the test needs the pointer to the clone for the comparison below.
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    QoXMLData* stored = facade.LoadDocument(nullptr, QoString::FromUTF8(path).c_str(),
                                            QoXMLValidator::KindXMLDocument, error, false, nullptr);
    ASSERT_NE(stored, nullptr);
    // The program hands over a tree of its own: a copy of the stored one here.
    QoXMLData* tree = stored->Clone(false);
    ASSERT_NE(tree, nullptr);
    QoRDFRepository repository;
    QoRDFProblemList problems;
    QoRDFXMLLoader loader(&repository, &problems);
    ASSERT_TRUE(loader.LoadFromTree(&storage, tree, false)) << Utf8(loader.message);
    // Compares pointers: the repository must refer to the very tree that was handed over and not
    // to a copy of it. This is also why the test does not delete the tree.
    EXPECT_EQ(GetRepositoryDocument(repository.GetRepositoryInfo()), tree);
    EXPECT_EQ(Utf8(repository.GetEncoding().c_str()), "UTF-8");
    const QoRDFResource s = repository.FindResourceByText(u"http://a.example/s");
    ASSERT_FALSE(s.IsNull());
    EXPECT_TRUE(s.IsTopLevel());
    ASSERT_NE(GetResourceNode(s.GetSourceInfo()), nullptr);
    // The subject is traced to the attribute that names it, rdf:about, and not to the element that
    // carries the attribute.
    EXPECT_EQ(Utf8(GetResourceNode(s.GetSourceInfo())->GetName()), "rdf:about");
    ASSERT_EQ(s.GetStatements().size(), 1u);
    // The source info is a symbol from which GetStatementPredicateNode leads back to a node. For
    // this statement that is the property element ex:p.
    const QoSymbol& info = s.GetStatements().begin()->GetSourceInfo();
    ASSERT_NE(GetStatementPredicateNode(info), nullptr);
    EXPECT_EQ(Utf8(GetStatementPredicateNode(info)->GetName()), "ex:p");
}

// The W3C RDF/XML suite, driven by its manifest, each case read with its manifest address as base:
// eval cases give a graph isomorphic to their result, negative cases an error; rapper and rdflib
// read the same files. The peer comparisons run as suites of their own, each within the time a
// suite may take.
class RDFXMLSuiteTest : public RDFXMLLoaderTest
{
};
class RDFXMLOntologiesTest : public RDFXMLLoaderTest
{
};

namespace rdfxmltest_detail
{
// A peer's N-Triples as canonical lines; false when they do not read.
bool PeerLines(const std::string& ntriples, std::vector<std::string>& lines)
{
    // The peer's triples go into a repository of their own, so they cannot mix with the graph
    // under test, and their problems are dropped. The lines are filled even when the load fails,
    // so a caller has to look at the result before using them. Passing both sides through the same
    // line functions is what makes them comparable.
    QoRDFRepository peer;
    QoRDFProblemList ignored;
    QoRDFNTLoader nt(&peer, &ignored);
    const bool ok = nt.Load(ReaderTextSource(ReaderUnescapeIRIs(ntriples), u"/tmp/peer.nt"), false, false);
    lines = ReaderCanonicalLines(ReaderGraphLines(peer));
    return ok;
}

// The reader percent-encodes, as UTF-8 with lower-case digits, what an IRI of the line may not
// hold as it stands.
std::string EncodeIRIs(const std::string& line)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    bool inIRI = false;
    int term = 0;
    for (const char c : line)
    {
        // An opening '<' counts as an IRI until three IRIs have been closed or a quotation mark
        // has been met. After the quotation mark term is 3, so a '<' inside the literal opens
        // nothing, and a datatype IRI behind the literal is copied as it stands. Blank nodes do
        // not raise the count.
        if (term < 3 && !inIRI && c == '<')
            inIRI = true;
        else if (inIRI && c == '>')
        {
            inIRI = false;
            ++term;
        }
        else if (!inIRI && c == '"')
            term = 3; // the literal's text is not an IRI
        // The cast matters where char is signed: bytes from 0x80 on would be negative, the
        // comparison would fail and the shift would give an index below zero. As an example, 'ü'
        // is the bytes C3 BC and comes out as %c3%bc.
        const auto byte = static_cast<unsigned char>(c);
        if (inIRI && byte >= 0x80)
        {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        else
            out += c;
    }
    return out;
}

// An XML literal's character data of white space only taken out: what stands between two tags, or
// between a tag and the start or end of the literal.
std::string WithoutWhiteSpaceBetweenTags(const std::string& line)
{
    // The first and the last quotation mark enclose the literal even when its markup holds further
    // ones. A line without any gives npos twice, so open equals close and the line is returned as
    // it is, and so is a literal of another type.
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    if (open == close || line.find("XMLLiteral>", close) == std::string::npos)
        return line;
    // The group takes the '>' or the start of the literal and "$1" puts it back, while the '<' is
    // only looked at and so stays in place. Thus "<a> <b/> x </a>" becomes "<a><b/> x </a>": the
    // blanks beside the x stay because other text stands next to them. Being static, the
    // expression is compiled once.
    static const std::regex blank(R"((^|>)[ \t\r\n]+(?=<|$))");
    return line.substr(0, open + 1) +
           std::regex_replace(line.substr(open + 1, close - open - 1), blank, "$1") + line.substr(close);
}

// Cases the reader treats otherwise on purpose, by cause.
enum class Cause
{
    IRIsEncoded,      // IRIs are taken rooted, with characters outside ASCII percent-encoded
    LiteralWhiteSpace // an XML literal is not canonicalised: the tree leaves out white space
                      // between elements
};

const std::map<std::string, Cause>& ListedCases()
{
    // The keys are the names from the manifest. The suite uses the list in both directions: a
    // failing case must be on it with a cause that explains the difference, and a case on it must
    // still fail.
    static const std::map<std::string, Cause> listed = {
        {"rdfms-difference-between-ID-and-about-test2", Cause::IRIsEncoded},
        {"rdfms-difference-between-ID-and-about-test3", Cause::IRIsEncoded},
        {"rdfms-xml-literal-namespaces-test001", Cause::LiteralWhiteSpace},
        {"rdfms-xml-literal-namespaces-test002", Cause::LiteralWhiteSpace},
    };
    return listed;
}

// One manifest entry: path is where the file lies on disk, base the published address it is read
// against. The result stays empty for a negative case, which has no graph to compare.
struct SuiteCase
{
    std::string name;
    bool eval = false;
    std::string path;
    std::string base;
    std::string result; // the eval case's expected N-Triples file
};
} // namespace rdfxmltest_detail

TEST_F(RDFXMLSuiteTest, W3CRDFXMLSuite)
{
    using namespace rdfxmltest_detail;
    // This local hides the fixture's temporary folder of the same name. The suite's files are read
    // where they lie, and nothing is written.
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/rdf-tests/rdf11/rdf-xml";
    std::string manifest;
    if (!ReaderReadFile(folder + "/manifest.ttl", manifest))
        GTEST_SKIP() << "the W3C RDF/XML suite is not in " << folder;
    // Without rapper the test still runs against the manifest, and the comparison with that peer
    // is left out.
    const bool haveRapper = std::filesystem::exists("/usr/bin/rapper");
    const std::string address = "https://w3c.github.io/rdf-tests/rdf/rdf11/rdf-xml/";
    // The three groups are the entry's name, its type and its action file. The middle part
    // advances one character at a time and halts before a line that starts with "<#", so an entry
    // without an action cannot borrow that of the next one. [\s\S] is used because a dot does not
    // match a line feed.
    const std::regex entry(
        R"(<#([^>]+)>\s+a\s+rdft:(TestXMLEval|TestXMLNegativeSyntax)\s*;(?:(?!\n<#)[\s\S])*?mf:action\s+<([^>]+)>)");
    std::vector<SuiteCase> cases;
    std::vector<ReaderPeerFile> files;
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
         it != std::sregex_iterator(); ++it)
    {
        SuiteCase c;
        c.name = (*it)[1];
        c.eval = (*it)[2] == "TestXMLEval";
        c.path = folder + "/" + std::string((*it)[3]);
        c.base = address + std::string((*it)[3]);
        if (c.eval)
        {
            // The result may stand anywhere in the entry.
            const size_t start = static_cast<size_t>(it->position(0));
            const size_t end = manifest.find("\n<#", start + 1);
            const std::string block =
                manifest.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::smatch result;
            ASSERT_TRUE(std::regex_search(block, result, std::regex(R"(mf:result\s+<([^>]+)>)"))) << c.name;
            c.result = folder + "/" + std::string(result[1]);
        }
        // files and cases are filled in step, so index i means the same document in both, and in
        // what the peers return for files.
        files.push_back({c.path, c.base});
        cases.push_back(c);
    }
    // One call hands over the whole list of files. The vector stays empty without rapper, so the
    // loop may index it only behind haveRapper, just as rdflib is used only when it is not empty.
    const std::vector<std::optional<std::string>> rapper =
        haveRapper ? ReaderRapperRead(files, "rdfxml") : std::vector<std::optional<std::string>>();
    const std::vector<std::optional<std::string>> rdflib = ReaderRdflibRead(files, "xml");
    int asManifest = 0, rapperAgrees = 0, rdflibAgrees = 0;
    std::string rapperDiffers, rdflibDiffers;
    std::map<std::string, std::string> failures;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const SuiteCase& c = cases[i];
        Read read;
        ReadFile(read, c.path, c.base);
        // Computed for refused reads as well, but then it is used neither for pass nor for
        // agreement, since both look at read.ok first.
        const std::vector<std::string> ours = ReaderCanonicalLines(read.Lines());
        std::vector<std::string> expected;
        bool pass = false;
        if (c.eval)
        {
            std::string expectedText;
            ASSERT_TRUE(ReaderReadFile(c.result, expectedText)) << c.name;
            ASSERT_TRUE(PeerLines(expectedText, expected)) << c.name;
            pass = read.ok && ours == expected;
        }
        else
            pass = !read.ok && read.Count(QoRDFProblemEntry::KIND_ERROR) == 1;
        asManifest += pass;
        if (!pass)
            failures[c.name] = !read.ok ? "refused: " + read.message : c.eval ? "other triples" : "accepted";

        // A peer agrees when it refuses what we refuse, or reads the same graph.
        auto agrees = [&](bool peerOk, const std::string& ntriples)
        {
            std::vector<std::string> theirs;
            // When both refuse, the output is not looked at and the answer is true. When one alone
            // refuses, it is false. Only when both accept are the peer's triples read and
            // compared, and output that does not read counts as a difference.
            return peerOk == read.ok && (!read.ok || (PeerLines(ntriples, theirs) && theirs == ours));
        };
        if (haveRapper)
        {
            const bool same = agrees(rapper[i].has_value(), rapper[i].value_or(""));
            rapperAgrees += same;
            rapperDiffers += same ? "" : " " + c.name;
        }
        if (!rdflib.empty())
        {
            const bool same = agrees(rdflib[i].has_value(), rdflib[i].value_or(""));
            rdflibAgrees += same;
            rdflibDiffers += same ? "" : " " + c.name;
        }

        // A listed case behaves as its cause says.
        const auto listed = ListedCases().find(c.name);
        // Leaves the iteration for unlisted cases, so what follows runs for the listed ones alone.
        // A check meant for the whole suite has to stand above this line.
        if (listed == ListedCases().end())
            continue;
        switch (listed->second)
        {
        case Cause::IRIsEncoded:
        {
            std::vector<std::string> encoded;
            for (const std::string& line : expected)
                encoded.push_back(EncodeIRIs(line));
            // Guards the listing itself: if encoding changed nothing, the expected lines would
            // hold no character outside ASCII and the cause given for this case would not apply.
            EXPECT_NE(encoded, expected) << c.name << ": nothing to encode";
            // The encoded lines go through the canonical form again because their text has changed
            // since PeerLines made it.
            EXPECT_EQ(ours, ReaderCanonicalLines(encoded)) << c.name;
            break;
        }
        case Cause::LiteralWhiteSpace:
        {
            std::vector<std::string> trimmed;
            for (const std::string& line : expected)
                trimmed.push_back(WithoutWhiteSpaceBetweenTags(line));
            EXPECT_EQ(ours, ReaderCanonicalLines(trimmed)) << c.name;
            break;
        }
        }
    }
    // Under CI a missing peer is a failure, so the comparison cannot drop out unnoticed. Elsewhere
    // the summary line mentions it and the test goes on.
    if (rdflib.empty() && qo_test::UnderCI())
        ADD_FAILURE() << "rdflib (python3-rdflib) is not installed under CI: not compared";
    std::printf("RDF/XML suite: %zu cases, %d as the manifest says; rapper agrees on %d, rdflib on %d%s\n",
                cases.size(), asManifest, rapperAgrees, rdflibAgrees,
                rdflib.empty() ? " (rdflib is not installed)" : "");
    for (const auto& [name, why] : failures)
        std::printf("  %s: %s\n", name.c_str(), why.c_str());
    std::printf("rapper differs on:%s\nrdflib differs on:%s\n", rapperDiffers.c_str(), rdflibDiffers.c_str());
    // The fixed number notices when the expression above no longer matches some entries; those
    // would otherwise drop out of the loop without a failure.
    EXPECT_EQ(cases.size(), 173u);
    // Every case either agrees with the manifest or is listed with its cause.
    for (const auto& [name, why] : failures)
        EXPECT_TRUE(ListedCases().count(name)) << name << ": " << why;
    for (const auto& [name, cause] : ListedCases())
        EXPECT_TRUE(failures.count(name)) << name << " now passes: take it off the list";
}

// Every RDF/XML file of the shared ontologies, with their DOCTYPE entities and xml:lang, gives the
// triples rdflib gives and those rapper gives. Where the two peers differ, rapper leaves the
// language in scope off the literals of property attributes; a node element's property attributes
// carry it, so those triples differ from rapper's by their language alone.
TEST_F(RDFXMLOntologiesTest, OntologiesAgreeWithThePeers)
{
    using namespace rdfxmltest_detail;
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/ontologies";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no ontologies in " << folder;
    // Unlike in the suite test, rapper is required here, since the check below is a comparison
    // with its lines.
    if (!std::filesystem::exists("/usr/bin/rapper"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper is not installed";
    std::vector<ReaderPeerFile> files;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        const std::string extension = item.path().extension();
        // The peers get the file's own address as base. ReadFile is called without a base further
        // down, so the reader resolves against the document's location, and the two have to mean
        // the same address.
        if (extension == ".rdf" || extension == ".rdfs" || extension == ".owl")
            files.push_back({item.path().string(), "file://" + item.path().string()});
    }
    // A directory is listed in no fixed order; sorting by path keeps the printed report the same
    // from run to run.
    std::sort(files.begin(), files.end(),
              [](const ReaderPeerFile& a, const ReaderPeerFile& b) { return a.path < b.path; });
    ASSERT_FALSE(files.empty());
    const std::vector<std::optional<std::string>> rapper = ReaderRapperRead(files, "rdfxml");
    const std::vector<std::optional<std::string>> rdflib = ReaderRdflibRead(files, "xml");
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string& path = files[i].path;
        const std::string name = std::filesystem::path(path).filename();
        Read read;
        ReadFile(read, path);
        EXPECT_TRUE(read.ok) << name << ": " << read.message;
        const std::vector<std::string> ours = ReaderCanonicalLines(read.Lines());
        std::vector<std::string> theirs;
        // The result at this index is dereferenced next, so a file that rapper refused has to end
        // the test here.
        ASSERT_TRUE(rapper[i].has_value()) << name << ": rapper refused it";
        ASSERT_TRUE(PeerLines(*rapper[i], theirs)) << name << ": rapper's output";
        std::vector<std::string> missing, extra;
        // set_difference needs both ranges sorted, so this relies on the order that
        // ReaderCanonicalLines gives. missing holds what rapper alone has, extra what the reader
        // alone has.
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                            std::back_inserter(missing));
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                            std::back_inserter(extra));
        // Each of our differing triples is one of rapper's with the language added.
        std::vector<std::string> withoutLanguage;
        // Takes off a language tag at the very end of a line: an extra line ending in "x"@en
        // becomes one ending in "x", which must then be found among the missing ones. An '@'
        // elsewhere in the line stays.
        static const std::regex language(R"(@[A-Za-z0-9-]+$)");
        for (const std::string& line : extra)
            withoutLanguage.push_back(std::regex_replace(line, language, ""));
        // Cutting the tags can change how the lines sort, and the vectors are compared position by
        // position, so the order is restored first. When the graphs are equal, both vectors are
        // empty and the check holds as well.
        std::sort(withoutLanguage.begin(), withoutLanguage.end());
        EXPECT_EQ(withoutLanguage, missing)
            << name << ": " << missing.size() << " missing, " << extra.size()
            << " extra; first missing: " << (missing.empty() ? "" : missing[0])
            << "; first extra: " << (extra.empty() ? "" : extra[0]);
        if (!rdflib.empty())
        {
            std::vector<std::string> fromRdflib;
            ASSERT_TRUE(rdflib[i].has_value()) << name << ": rdflib refused it";
            ASSERT_TRUE(PeerLines(*rdflib[i], fromRdflib)) << name << ": rdflib's output";
            // No allowance is made for rdflib: the lines must be equal, language tags included.
            EXPECT_TRUE(fromRdflib == ours) << name << ": not the triples rdflib gives";
        }
        std::printf("%s: %zu triples; rapper %zu (%zu differ by the language of a property attribute)%s\n",
                    name.c_str(), ours.size(), theirs.size(), extra.size(),
                    rdflib.empty() ? "" : ", as rdflib");
    }
}

// Same-document references ("#name") against bases of every shape, also nested xml:base and a name
// repeated under two bases. A plain name and one with an escape ("#%41", resolved in full) give the
// same text before the '#'; where rapper reads the base as we do, the graph is rapper's. The other
// bases part from rapper for the causes listed, and a listed difference must still be there.
TEST_F(RDFXMLLoaderTest, FragmentReferencesResolveAsTheFullResolution)
{
    if (!std::filesystem::exists("/usr/bin/rapper"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper is not installed";
    // Each base is paired with the reason why the result differs from rapper's, or with null where
    // the two graphs must be equal.
    const std::pair<const char*, const char*> bases[] = {
        {"http://a.example/doc", nullptr},
        {"http://a.example/doc#old", nullptr},
        {"http://A.Example:80/d%7Eoc", nullptr},
        {"file:///tmp/some%20folder/x.rdf", nullptr},
        {"http://a.example/dir/../doc?q=1",
         "the base's dot segments are removed as it is read; rapper keeps them"},
        {"http://a.example", nullptr},
        {"http://a.example?q=1", nullptr},
        {"urn:isbn:0451450523", "the N-Triples reader refuses the opaque IRIs of rapper's answer"},
        {"http://a.example/d\xC3\xA9j\xC3\xA0/", nullptr},
        {"http://\xE4\xBE\x8B\xE3\x81\x88.example/\xC3\xA4/doc?\xC3\xA9", nullptr},
    };
    std::vector<ReaderPeerFile> files;
    for (const auto& [base, cause] : bases)
    {
        // The first and the last description use the document's base, and the one between them has
        // a base of its own with the same '#a' and '#b-1.x_~Z'. This shows whether a fragment
        // remembered under one base leaks into the other, and whether the outer base is back in
        // force afterwards.
        const std::string body =
            "<rdf:Description rdf:about='#a'><ex:p rdf:resource='#b-1.x_~Z'/>"
            "<ex:q rdf:resource='#a'/><ex:r rdf:resource='#%41'/></rdf:Description>"
            "<rdf:Description xml:base='http://b.example/other' rdf:about='#a'>"
            "<ex:p rdf:resource='#b-1.x_~Z'/></rdf:Description>"
            "<rdf:Description rdf:about='#a'><ex:s rdf:resource='#c'/></rdf:Description>";
        // The number of files so far serves as file number. One file is added per base, so index i
        // in the loop below means the same entry in files, bases and rapper.
        const std::string path = Write("fragments" + std::to_string(files.size()) + ".rdf", RX(body));
        files.push_back({path, base});
    }
    const std::vector<std::optional<std::string>> rapper = ReaderRapperRead(files, "rdfxml");
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string& base = files[i].base;
        Read read;
        ReadFile(read, files[i].path, base);
        // A refused read has no lines to look at. For a base without a listed reason the refusal
        // is reported by the check of read.ok further down.
        if (read.ok)
        {
            // "<X#a> <ns#r> <Y#%41>": X and Y are the same text.
            const std::vector<std::string> lines = read.Lines();
            const auto r = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) {
                                            return line.find("<http://a.example/ns#r>") != std::string::npos;
                                        });
            ASSERT_NE(r, lines.end()) << base;
            const std::string subject = r->substr(1, r->find("#a>") - 1);
            EXPECT_NE(r->find("<" + subject + "#%41>"), std::string::npos) << base << ": " << *r;
            // Three triples from the first description and one from each of the other two.
            EXPECT_EQ(lines.size(), 5u) << base;
        }
        std::vector<std::string> theirs;
        // When rapper gave nothing, PeerLines is not called and theirs stays empty, so it may be
        // compared only where rapperRead is true.
        const bool rapperRead = rapper[i].has_value() && rdfxmltest_detail::PeerLines(*rapper[i], theirs);
        if (bases[i].second != nullptr)
        {
            // A listed difference that has vanished comes off the list.
            const bool agrees = rapperRead && read.ok && ReaderCanonicalLines(read.Lines()) == theirs;
            EXPECT_FALSE(agrees) << base << ": now as rapper reads it, no longer \"" << bases[i].second
                                 << '"';
            std::printf("%s: differs from rapper: %s\n", base.c_str(), bases[i].second);
            continue;
        }
        ASSERT_TRUE(rapperRead) << base;
        EXPECT_TRUE(read.ok) << base << ": " << read.message;
        EXPECT_EQ(ReaderCanonicalLines(read.Lines()), theirs) << base;
    }
}

// Truncated, mis-nested and mis-escaped files, and RDF errors: one error entry, nothing read, the
// entry at the line or node of the fault, and the file as it was.
TEST_F(RDFXMLLoaderTest, BadInputGivesOneErrorEntry)
{
    struct Case
    {
        const char* name;
        std::string text;
        uint32_t line; // where the entry points in the file
    };
    const std::string head = "<rdf:RDF xmlns:rdf='" RX_RDF "' xmlns:ex='http://a.example/ns#'>\n"
                             "<rdf:Description rdf:about='s'>\n";
    const Case cases[] = {
        {"truncated", head + "<ex:p>v</ex:p>\n", 4},
        {"mis-nested", head + "<ex:p>v</rdf:Description></ex:p>\n</rdf:RDF>", 3},
        {"bare ampersand", head + "\n<ex:p>a & b</ex:p>\n</rdf:Description></rdf:RDF>", 4},
        {"undeclared entity", head + "<ex:p>&undeclared;</ex:p>\n</rdf:Description></rdf:RDF>", 3},
        {"less-than in a value", head + "<ex:p ex:q='a<b'/>\n</rdf:Description></rdf:RDF>", 3},
        {"text beside a resource",
         head + "<ex:p rdf:resource='o'>\n\ntext</ex:p>\n</rdf:Description></rdf:RDF>", 3},
        {"error in an entity's text",
         "<!DOCTYPE rdf:RDF [<!ENTITY bad '<ex:p rdf:resource=\"o\">t</ex:p>'>]>\n" + head +
             "\n&bad;\n</rdf:Description></rdf:RDF>",
         3}, // the element around the reference
        {"second subject",
         head + "</rdf:Description>\n<rdf:Description rdf:about='a'\n rdf:ID='b'/></rdf:RDF>", 5},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write("bad" + std::to_string(++fileNumber) + ".rdf", c.text);
        Read read;
        ReadFile(read, path, "http://a.example/doc");
        EXPECT_FALSE(read.ok) << c.name;
        // The whole list is counted here and not the errors alone, so a warning beside the error
        // would fail the case too.
        ASSERT_EQ(read.problems.size(), 1u) << c.name;
        EXPECT_EQ(read.problems[0].kind, QoRDFProblemEntry::KIND_ERROR) << c.name;
        EXPECT_FALSE(read.message.empty()) << c.name;
        EXPECT_TRUE(read.Lines().empty()) << c.name;
        EXPECT_EQ(GetProblemSourcePosition(read.problems[0].subject).second, c.line)
            << c.name << ": " << read.message;
        std::string after;
        // The file is read back and compared with what Write put there, which shows that neither
        // the load nor the error handling wrote to it.
        ASSERT_TRUE(ReaderReadFile(path, after));
        EXPECT_EQ(after, c.text) << c.name << ": the file is untouched";
    }
    // A syntax error of the RDF in the program's tree: the entry's position is the node.
    Read read;
    ReadTree(read, RX("<rdf:Description rdf:about='s'><ex:p rdf:resource='o'>text</ex:p></rdf:Description>"));
    EXPECT_FALSE(read.ok);
    ASSERT_EQ(read.problems.size(), 1u);
    // For a file the second part, the line, was checked. For the program's tree it is the first
    // part that counts, a node, and it must be the same one the loader names as errorNode. The
    // Read still holds the failed tree, so the pointer is valid here.
    const auto [node, line] = GetProblemSourcePosition(read.problems[0].subject);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, read.errorNode);
    EXPECT_EQ(read.Lines().size(), 0u);
}

TEST_F(RDFXMLLoaderTest, RecursiveOrBrokenEntitiesEndTheReadWithOneError)
{
    // Entities that refer to themselves, directly or in a ring, or whose text does not parse in its
    // place: the read ends with one error that names what went wrong, whether the text comes from a
    // file or from the program's tree (whose report outlives the run that made it). The error stands
    // at the reference that started the expansion, on the line where xmllint reports it, not at a
    // declaration nor without a place.
    struct Case
    {
        const char* name;
        std::string text;
        const char* message;
        uint32_t line;
    };
    const Case cases[] = {
        {"ring of three",
         "<!DOCTYPE doc [\n<!ENTITY e1 \"&e2;\">\n<!ENTITY e2 \"&e3;\">\n<!ENTITY e3 \"&e1;\">\n]>\n<doc>&e1;</doc>\n",
         "General parsed entity 'e1' directly or indirectly references itself.", 6},
        {"ring in an attribute",
         "<!DOCTYPE doc [\n<!ENTITY e1 \"&e2;\">\n<!ENTITY e2 \"&e3;\">\n<!ENTITY e3 \"&e1;\">\n]>\n"
         "<doc a=\"&e1;\"></doc>\n",
         "General parsed entity 'e1' directly or indirectly references itself.", 6},
        {"entity referring to itself", "<!DOCTYPE doc [\n<!ENTITY e \"&e;\">\n]>\n\n<doc>&e;</doc>\n",
         "General parsed entity 'e' directly or indirectly references itself.", 5},
        {"ring met below the root",
         "<!DOCTYPE doc [\n<!ENTITY a \"x&b;\">\n<!ENTITY b \"&a;\">\n]>\n<doc>\n<p>text</p>\n\n"
         "<p q=\"v\">&a;</p>\n</doc>\n",
         "General parsed entity 'a' directly or indirectly references itself.", 8},
        {"entity closing an element it did not open",
         "<!DOCTYPE doc [\n<!ENTITY e \"</foo><foo>\">\n]>\n<doc>\n<foo>&e;</foo>\n</doc>\n",
         "Entity substitution failed - 'Well-formedness violation: Character '/' is grammatically unexpected'",
         5},
    };
    // The line of an offset into the text.
    const auto lineAt = [](const std::string& text, int64_t offset)
    { return uint32_t(1 + std::count(text.begin(), text.begin() + offset, '\n')); };
    for (const Case& c : cases)
    {
        Read fromFile;
        // The counter is raised for both reads of a case, so the file and the tree come from
        // different locations in the shared storage.
        ReadFile(fromFile, Write("ring" + std::to_string(++fileNumber) + ".xml", c.text), "http://a.example/doc");
        EXPECT_FALSE(fromFile.ok) << c.name;
        EXPECT_EQ(fromFile.message, c.message) << c.name;
        ASSERT_EQ(fromFile.problems.size(), 1u) << c.name;
        EXPECT_EQ(GetProblemSourcePosition(fromFile.problems[0].subject).second, c.line) << c.name;

        Read fromTree;
        ReadTree(fromTree, c.text, "tree" + std::to_string(++fileNumber) + ".xml");
        EXPECT_FALSE(fromTree.ok) << c.name;
        EXPECT_EQ(fromTree.message, c.message) << c.name;
        ASSERT_EQ(fromTree.problems.size(), 1u) << c.name;
        // The program's tree: the error's node, which starts on the reference's line.
        const QoXMLData* node = GetProblemSourcePosition(fromTree.problems[0].subject).first;
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node, fromTree.errorNode) << c.name;
        // lineAt steps this far into the text from its beginning, so a negative start would lead
        // outside the string; the ASSERT stops before that.
        ASSERT_GE(node->GetSourceStart(), 0) << c.name;
        EXPECT_EQ(lineAt(c.text, node->GetSourceStart()), c.line) << c.name;
    }
}
