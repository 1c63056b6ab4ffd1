/*
 * Checks how QoXMLValidator loads documents through a file store and what it reports when it
 * cannot. The tests write small files into a temporary folder, build a facade over a store and
 * call LoadDocument with a location, a kind number and an error symbol. They then look at the
 * returned node, the error text and how long each result lasts. Parsed trees belong to the store,
 * so facades sharing one get the same node and may end before it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorPath.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"

// A file store over a temporary folder of small files.
class ValidatorLoadTest : public ::testing::Test
{
protected:
    // gtest constructs a new fixture for every test, so each starts with its own copies of these
    // files and a store that has parsed nothing yet.
    ValidatorLoadTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance())
    {
        Write("doc.xml", "<?xml version='1.0'?><root a='1'><child/></root>");
        // The child element is never closed, so the end tag of root does not match the open
        // element.
        Write("broken.xml", "<root><child></root>");
        Write("decls.dtd", "<?xml version='1.0' encoding='UTF-8'?>\n<!ELEMENT root (child*)>\n"
                           "<!ATTLIST root a CDATA #IMPLIED>\n<!ENTITY % p 'x'>\n");
        // Text and several elements side by side have no single root, so this can be an external
        // entity but not a document.
        Write("text.ent", "some text <b>and markup</b> <i/> more");
        Write("broken.dtd", "<!ELEMENT root (child*>");
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    // Turns each byte of the path into one UTF-16 unit, which equals decoding it as UTF-8 for
    // ASCII paths only.
    std::u16string Location(const std::string& name) const
    {
        const std::string path = folder / name;
        return std::u16string(path.begin(), path.end());
    }

    static std::u16string Text(const QoSymbol& symbol)
    {
        // Building a u16string from a null pointer is undefined, so a symbol without text reads as
        // an empty string.
        return symbol.c_str() ? std::u16string(symbol.c_str()) : std::u16string();
    }

    // Declared before the store, so it is constructed first and destroyed only after the store.
    TempFolder folder;
    QoXMLFileStorage storage;
};

TEST_F(ValidatorLoadTest, LoadsEachKindOrExplainsWhyNot)
{
    struct Row
    {
        const char* file;
        int32_t kind;
        int32_t rootKind; // -1: no document
        // What the error text must start with; null in rows that load, where it is not read.
        const char16_t* errorStart;
    };
    const Row rows[] = {
        {"doc.xml", 1, QoXMLDataKind::XMLDocument, nullptr},
        {"decls.dtd", 0, QoXMLDataKind::DTDDocument, nullptr},
        {"text.ent", 2, QoXMLDataKind::XMLEntity, nullptr},
        {"broken.xml", 1, -1, u"Well-formedness violation: "},
        {"broken.dtd", 0, -1, u"Well-formedness violation: "},
        {"decls.dtd", 1, -1, u"Well-formedness violation: "},
        // Any kind: the first kind that parses, and the document's own text when none does.
        {"doc.xml", 5, QoXMLDataKind::XMLDocument, nullptr},
        {"decls.dtd", 5, QoXMLDataKind::DTDDocument, nullptr},
        {"text.ent", 5, QoXMLDataKind::XMLEntity, nullptr},
        {"broken.xml", 5, -1, u"Well-formedness violation: "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.file) + " kind " + std::to_string(row.kind));
        // A store of its own: the store keeps a parsed tree whatever kind is asked next.
        QoXMLFileStorage fresh(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&fresh, 52);
        QoSymbol error;
        const std::u16string location = Location(row.file);
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), row.kind, error, false, nullptr);
        if (row.rootKind < 0)
        {
            EXPECT_EQ(node, nullptr);
            // With position 0, rfind can match only at index 0, so a result of 0 means the text
            // starts with the prefix; otherwise it gives npos.
            EXPECT_EQ(Text(error).rfind(row.errorStart, 0), 0u)
                << std::string(Text(error).begin(), Text(error).end());
            EXPECT_GT(Text(error).size(), std::u16string(row.errorStart).size());
            continue;
        }
        ASSERT_NE(node, nullptr) << std::string(Text(error).begin(), Text(error).end());
        EXPECT_EQ(node->GetKind(), row.rootKind);
        EXPECT_TRUE(SameLocation(facade.GetDocumentLocation(node).c_str(), location.c_str()));
    }
}

TEST_F(ValidatorLoadTest, AnyKindReportsTheDocumentsTextWhenNothingParses)
{
    Write("garbage.txt", "<<<");
    QoXMLValidator facade(&storage, 52);
    QoSymbol asDocument;
    const std::u16string location = Location("garbage.txt");
    EXPECT_EQ(facade.LoadDocument(nullptr, location.c_str(), 1, asDocument, false, nullptr), nullptr);
    QoSymbol asAny;
    EXPECT_EQ(facade.LoadDocument(nullptr, location.c_str(), 5, asAny, false, nullptr), nullptr);
    // The any-kind load must keep the error of the attempt as a document, not that of whichever
    // other kind failed last.
    EXPECT_EQ(Text(asAny), Text(asDocument));
}

TEST_F(ValidatorLoadTest, MissingFilesAreNotWellFormednessErrors)
{
    for (const int32_t kind : {1, 5})
    {
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        const std::u16string location = Location("missing.xml");
        EXPECT_EQ(facade.LoadDocument(nullptr, location.c_str(), kind, error, false, nullptr), nullptr);
        EXPECT_FALSE(error.IsNull());
        EXPECT_NE(Text(error).rfind(u"Well-formedness violation: ", 0), 0u);
    }
}

TEST_F(ValidatorLoadTest, RegisteredDocumentsAndRepeatedLoads)
{
    QoXMLValidator facade(&storage, 52);
    const std::u16string location = Location("doc.xml");
    QoSymbol error;
    QoXMLData* first = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
    ASSERT_NE(first, nullptr);
    // The store keeps the document: a second load, by this facade or another, gives the same tree.
    EXPECT_EQ(facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr), first);
    QoXMLValidator other(&storage, 52);
    EXPECT_EQ(other.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr), first);

    // A registered location answers from the registry, without the store and without touching the
    // error text.
    QoXMLData* registered =
        facade.LoadDocument(nullptr, Location("decls.dtd").c_str(), 0, error, false, nullptr);
    ASSERT_NE(registered, nullptr);
    // The location is a URN that names no file in the folder, so the answer has to come from the
    // registry. The node is a DTD document while the load below asks for kind 1: a registered
    // document is returned whatever kind is asked.
    facade.RegisterDocument(registered, QoSymbol(u"urn:example:registered"));
    QoSymbol untouched(u"untouched");
    EXPECT_EQ(facade.LoadDocument(nullptr, u"urn:example:registered", 1, untouched, false, nullptr),
              registered);
    EXPECT_TRUE(untouched.EqualsText(u"untouched"));
}

TEST_F(ValidatorLoadTest, NothingToLoadLeavesTheErrorText)
{
    // Both loads below share this symbol, so the one check at the end shows that neither a missing
    // store nor a null location overwrites it.
    QoSymbol error(u"before");
    QoXMLValidator withoutStore(nullptr, 52);
    EXPECT_EQ(withoutStore.LoadDocument(nullptr, Location("doc.xml").c_str(), 1, error, false, nullptr),
              nullptr);
    QoXMLValidator facade(&storage, 52);
    EXPECT_EQ(facade.LoadDocument(nullptr, nullptr, 1, error, false, nullptr), nullptr);
    EXPECT_TRUE(error.EqualsText(u"before"));
}

TEST_F(ValidatorLoadTest, DocumentsOutliveTheFacade)
{
    // Only the raw pointer leaves the inner scope; reading through it afterwards relies on the
    // fixture's store still holding the tree.
    QoXMLData* node = nullptr;
    {
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        node = facade.LoadDocument(nullptr, Location("doc.xml").c_str(), 1, error, true, nullptr);
        ASSERT_NE(node, nullptr);
    }
    EXPECT_TRUE(node->HasChildren());
    EXPECT_EQ(node->GetKind(), QoXMLDataKind::XMLDocument);
}

// Many facades in turn over one store, as the readers of a session make them: each loads documents,
// parses a fragment, keeps an error and ends. The documents stay with the store; everything else a
// facade made ends with it (the sanitizers watch for leaks and stale memory).
TEST_F(ValidatorLoadTest, TenThousandFacadesInTurn)
{
    const std::u16string files[] = {Location("doc.xml"), Location("decls.dtd"), Location("text.ent")};
    const int32_t kinds[] = {1, 0, 2};
    QoXMLData* documents[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 10000; ++i)
    {
        QoXMLValidator facade(&storage, 52);
        // The file repeats every three rounds and the fifth argument every two, so six rounds
        // cover each pairing: doc.xml gets true at i = 0 and false at i = 3.
        const int which = i % 3;
        QoSymbol error;
        QoXMLData* node =
            facade.LoadDocument(nullptr, files[which].c_str(), kinds[which], error, i % 2 == 0, nullptr);
        ASSERT_NE(node, nullptr);
        // Rounds 0 to 2 remember the nodes; from round 3 on each load must return the remembered
        // one.
        if (documents[which] == nullptr)
            documents[which] = node;
        ASSERT_EQ(node, documents[which]);
        QoSymbol fragmentError;
        ASSERT_NE(facade.ParseFragment(QoSymbol(u"<!ENTITY e 'x'>"), 0, fragmentError, node, false), nullptr);
        // Neither this base location nor the exception recorded next is taken back, so the
        // facade's destructor runs with both still in place.
        facade.PushBaseLocation(QoSymbol(files[which]));
        facade.RecordException(QoXMLValidatorException(k_XMLVC_ElementValid), true);
    }
    EXPECT_EQ(documents[0]->GetKind(), QoXMLDataKind::XMLDocument);
    EXPECT_EQ(documents[1]->GetKind(), QoXMLDataKind::DTDDocument);
    EXPECT_EQ(documents[2]->GetKind(), QoXMLDataKind::XMLEntity);
    EXPECT_TRUE(documents[0]->HasChildren());
}
