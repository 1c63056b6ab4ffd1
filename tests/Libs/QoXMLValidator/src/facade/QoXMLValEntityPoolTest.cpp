/*
 * Tests the validators' entity pool, the start-up that creates and ends it, and the loading of
 * built-in documents through a file store. The pool is one shared object whose records, factory
 * and spent preparations outlast a single call, so the fixture restarts it around each test. Probe
 * validators record what the pool does to them. The later tests join a store and a facade: the
 * facade loads, and the store's records show what is kept and what depends on the pool.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLNamespaceConstraintHandler.h"
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/store/QoXMLValidatorDocumentInfo.h"
#include "tests/Libs/QoXMLValidator/src/facade/QoXMLValTestValidators.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace
{
// A string built from a null pointer is undefined behaviour, so null text is turned into an empty
// string.
std::u16string PoolText(const QoString& text)
{
    return text.c_str() ? std::u16string(text.c_str()) : std::u16string();
}

// A validator that only counts what the pool does with it.
class PoolProbeValidator : public QoXMLValTestValidatorStub<QoXMLValidatorImpl>
{
public:
    PoolProbeValidator(int code, QoXMLValidator* owner, const QoSymbol& entity)
        : QoXMLValTestValidatorStub(owner, entity), code(code)
    {
    }
    // Only counted, so a test can tell the calls that reset a validator from those that do not.
    void Reset() override { ++resets; }
    int GetKind() const override { return code; }
    // Keeps the flags of each call in order; the length of the list is the number of preparations.
    // It reports success, so a refusal seen in a test comes from the pool.
    bool Prepare(uint32_t flags) override
    {
        prepared.push_back(flags);
        return true;
    }

    int code;
    int resets = 0;
    std::vector<uint32_t> prepared;
};

} // namespace

// Every test starts from the pool as start-up makes it.
class EntityPoolTest : public ::testing::Test
{
protected:
    // The pool is fetched after the restart because the shutdown ends the former one; a pointer
    // taken earlier would dangle.
    void SetUp() override
    {
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        pool = QoXMLVal_EntityPool::Instance();
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override
    {
        // Later tests find the pool as start-up makes it.
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
    }
    // Until this is called, the pool's validators are not probes and must not be cast to them. The
    // factory passes on the code the pool asks for, which GetKind then returns.
    void UseProbes()
    {
        pool->SetValidatorFactory([](int code, QoXMLValidator* owner, const QoSymbol& entity)
                                  { return new PoolProbeValidator(code, owner, entity); });
    }

    QoXMLVal_EntityPool* pool = nullptr;
};

// Built-in locations match whatever their case, with backslashes for slashes and with a "./" step
// in them. A miss gives a reference to one shared empty record.
TEST_F(EntityPoolTest, FindByLocationAsTheFacadeComparesLocations)
{
    const struct
    {
        const char16_t* asked;
        const char16_t* expectedNamespace; // null: the empty record
    } rows[] = {
        {u"morvane://ystream/XMLSchema.xsd", u"http://www.w3.org/2001/XMLSchema"},
        {u"MORVANE://YSTREAM/XMLSCHEMA.XSD", u"http://www.w3.org/2001/XMLSchema"},
        {u"morvane:\\\\ystream\\XMLSchema.xsd", u"http://www.w3.org/2001/XMLSchema"},
        {u"morvane://ystream/xmlschema-INSTANCE.xsd", u"http://www.w3.org/2001/XMLSchema-instance"},
        {u"morvane://ystream/./xml.xsd", u"http://www.w3.org/XML/1998/namespace"},
        {u"morvane://ystream/XInclude.xsd", u"http://www.w3.org/2001/XInclude"},
        {u"morvane://ystream/XMLSchema.dtd", nullptr},
        {u"/usr/share/xml/XMLSchema.xsd", nullptr},
        {u"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& row : rows)
    {
        // The trace text needs a real string, so the null row gets a label of its own.
        SCOPED_TRACE(row.asked ? Utf8(row.asked) : std::string("(null)"));
        const QoXMLVal_EntityPool::DocumentRecord& record = pool->FindByLocation(row.asked);
        if (row.expectedNamespace == nullptr)
        {
            // Compares addresses: a miss must give the shared record itself, not just one that
            // looks empty.
            EXPECT_EQ(&record, &QoXMLVal_EntityPool::EmptyRecord());
            EXPECT_TRUE(record.location.IsEmpty());
            continue;
        }
        EXPECT_EQ(PoolText(record.targetNamespace), row.expectedNamespace);
        // In a fresh pool a record only describes its document: nothing is loaded, and no entity
        // or loader is attached.
        EXPECT_EQ(record.state, QoXMLVal_EntityPool::StateNotLoaded);
        EXPECT_TRUE(record.entity.IsNull());
        EXPECT_EQ(record.loader, nullptr);
    }
}

// Unlike locations, namespace names are compared with their case and to their full length, so
// "xmlschema" and a trailing "#" both miss. The locations found are in lower case, which is how
// the pool holds those of its own documents.
TEST_F(EntityPoolTest, FindByNamespaceMatchesWholeNamesExactly)
{
    const struct
    {
        const char16_t* name;
        const char16_t* location; // null: the empty record
        int validatorKind;
    } rows[] = {
        {u"http://www.w3.org/2001/XMLSchema", u"morvane://ystream/xmlschema.xsd", 2},
        {u"http://www.w3.org/2001/XMLSchema-instance", u"morvane://ystream/xmlschema-instance.xsd", 0},
        {u"http://www.w3.org/XML/1998/namespace", u"morvane://ystream/xml.xsd", 0},
        {u"http://www.w3.org/2001/XInclude", u"morvane://ystream/xinclude.xsd", 0},
        {u"http://www.w3.org/2001/xmlschema", nullptr, 0},
        {u"http://www.w3.org/2001/XMLSchema#", nullptr, 0},
        {u"", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    for (const auto& row : rows)
    {
        const QoXMLVal_EntityPool::DocumentRecord& record = pool->FindByNamespace(row.name);
        if (row.location == nullptr)
        {
            EXPECT_TRUE(record.location.IsEmpty());
            continue;
        }
        EXPECT_EQ(PoolText(record.location), row.location);
        // Only the schema namespace has a validator to prepare, kind 2; the other three records
        // have 0.
        EXPECT_EQ(record.validatorKind, row.validatorKind);
    }
    EXPECT_EQ(pool->GetDocuments().size(), 4u);
    EXPECT_EQ(PoolText(QoString(pool->GetWhiteSpaceName().c_str())), u"whiteSpace");
}

TEST_F(EntityPoolTest, AddedDocumentsKeepTheFirstRecordOfALocation)
{
    // Four built-in records and this one make five. The next call differs only in the case of the
    // scheme, so it counts as the same location and is dropped, and "urn:a" stays.
    pool->AddDocument(QoXMLVal_EntityPool::DocumentRecord(u"File:///tmp/A.xsd", u"urn:a", 0));
    pool->AddDocument(QoXMLVal_EntityPool::DocumentRecord(u"file:///tmp/A.xsd", u"urn:other", 0));
    EXPECT_EQ(pool->GetDocuments().size(), 5u);
    EXPECT_EQ(PoolText(pool->FindByLocation(u"file:///tmp/A.xsd").targetNamespace), u"urn:a");
    // Paths keep their case outside the built-in documents.
    EXPECT_TRUE(pool->FindByLocation(u"file:///tmp/a.xsd").location.IsEmpty());
    // Both searches must lead to the same record, whichever of its two keys is used.
    EXPECT_EQ(PoolText(pool->FindByNamespace(u"urn:a").location),
              PoolText(pool->FindByLocation(u"file:///tmp/A.xsd").location));
    // FindRecord answers a miss with the end position, not with the empty record.
    EXPECT_EQ(pool->FindRecord(QoXMLVal_EntityPool::DocumentRecord(u"file:///tmp/b.xsd", nullptr, 0)),
              pool->End());
}

TEST_F(EntityPoolTest, WithoutValidatorClassesEveryKindAnswersNull)
{
    // Start-up installs the XML 1.0 validator: a pool without a factory has no class at all.
    pool->SetValidatorFactory(nullptr);
    // CreateValidator and NewValidator both answer null here and do not throw, so their callers
    // have to test the result.
    QoXMLValidator facade(nullptr, 52);
    EXPECT_EQ(pool->CreateValidator(1, QoSymbol(u"1.0"), &facade, QoSymbol(), nullptr), nullptr);
    EXPECT_EQ(pool->CreateValidator(16, QoSymbol(u"1.0"), &facade, QoSymbol(), nullptr), nullptr);
    EXPECT_EQ(pool->NewValidator(1, &facade, QoSymbol()), nullptr);
    // The refused preparation still spends the record's one preparation.
    const QoXMLVal_EntityPool::DocumentRecord copy = pool->FindByLocation(u"morvane://ystream/XMLSchema.xsd");
    // The copy was taken before the call and keeps its kind 2, while the pool's own record drops
    // to 0. That is why the next line searches again and does not look at the copy.
    EXPECT_FALSE(pool->PrepareDocument(copy, &facade, 0));
    EXPECT_EQ(pool->FindByLocation(u"morvane://ystream/XMLSchema.xsd").validatorKind, 0);
}

// The pool keeps one validator for each kind and lends it out: a second request gives the same
// object, bound to the new caller and reset again. The first caller's pointer stays usable but now
// works for the second facade.
TEST_F(EntityPoolTest, OneValidatorPerKindReboundAndResetForEachCaller)
{
    UseProbes();
    QoXMLValidator first(nullptr, 52);
    QoXMLValidator second(nullptr, 52);
    QoXMLValidatorImpl* a = pool->CreateValidator(16, QoSymbol(u"1.0"), &first, QoSymbol(), nullptr);
    QoXMLValidatorImpl* b = pool->CreateValidator(16, QoSymbol(u"1.0"), &second, QoSymbol(), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->GetOwner(), &second);
    // One reset for each of the two requests.
    EXPECT_EQ(static_cast<PoolProbeValidator*>(b)->resets, 2);
    EXPECT_EQ(b->GetKind(), QoXMLVal_EntityPool::CodeSchemaValidator);
    QoXMLValidatorImpl* xml = pool->CreateValidator(1, QoSymbol(u"1.0"), &first, QoSymbol(), nullptr);
    // Kind 1 has its own validator, so asking for it leaves the one of kind 16 as it was.
    EXPECT_NE(xml, a);
    EXPECT_EQ(xml->GetKind(), QoXMLVal_EntityPool::CodeXMLValidator);
    // GetValidator hands back the validator that CreateValidator made for this kind.
    EXPECT_EQ(pool->GetValidator(1), xml);
}

// The version must be exactly "1.0": a trailing blank or an empty text is refused like "1.1". The
// kind of validator asked for decides which record is raised.
TEST_F(EntityPoolTest, OnlyVersionOneIsAccepted)
{
    UseProbes();
    QoXMLValidator facade(nullptr, 52);
    const struct
    {
        int kind;
        const char16_t* version;
        int32_t raised; // 0: accepted
        const char16_t* clause;
    } rows[] = {
        {1, u"1.0", 0, nullptr},
        {16, u"1.0", 0, nullptr},
        {1, u"1.1", k_XMLWFC_XMLProduction, u"VersionNum"},
        {1, u"1.0 ", k_XMLWFC_XMLProduction, u"VersionNum"},
        {1, u"", k_XMLWFC_XMLProduction, u"VersionNum"},
        {16, u"1.1", k_Schema_VersionNum, u""},
    };
    for (const auto& row : rows)
    {
        try
        {
            QoXMLValidatorImpl* made =
                pool->CreateValidator(row.kind, QoSymbol(row.version), &facade, QoSymbol(), nullptr);
            // Reached only when nothing was thrown, so a row that expects a refusal fails here.
            EXPECT_EQ(row.raised, 0) << "accepted";
            EXPECT_NE(made, nullptr);
        }
        catch (const QoXMLValidatorException& caught)
        {
            EXPECT_EQ(caught.kind, row.raised);
            // A record may have no clause. It is read as empty text, which is what the schema row
            // expects.
            EXPECT_EQ(std::u16string(caught.clause ? caught.clause : u""), row.clause);
            // The record carries the refused version as it was given, blank included.
            EXPECT_EQ(std::u16string(caught.value.c_str()), row.version);
        }
    }
}

// Preparing a document creates the validator its record names and passes the flags on, but does
// not reset it as CreateValidator does. It also sets the record's kind to 0, which makes each
// later attempt answer false.
TEST_F(EntityPoolTest, PreparationHappensOnceAndWithoutReset)
{
    UseProbes();
    QoXMLValidator facade(nullptr, 52);
    const QoXMLVal_EntityPool::DocumentRecord copy = pool->FindByLocation(u"morvane://ystream/XMLSchema.xsd");
    ASSERT_EQ(copy.validatorKind, 2);
    EXPECT_TRUE(pool->PrepareDocument(copy, &facade, 0x10000));
    // The record named kind 2, so the validator is found under that number.
    auto* probe = static_cast<PoolProbeValidator*>(pool->GetValidator(2));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->prepared, std::vector<uint32_t>{0x10000});
    EXPECT_EQ(probe->resets, 0);
    EXPECT_EQ(probe->GetOwner(), &facade);
    EXPECT_EQ(pool->FindByLocation(u"morvane://ystream/XMLSchema.xsd").validatorKind, 0);
    EXPECT_FALSE(pool->PrepareDocument(pool->FindByLocation(u"morvane://ystream/XMLSchema.xsd"), &facade, 0));
    // This record has had kind 0 from the start, so there is nothing to prepare and the answer is
    // false at once.
    EXPECT_FALSE(pool->PrepareDocument(pool->FindByLocation(u"morvane://ystream/xml.xsd"), &facade, 0));
    // Neither refused call reached the validator.
    EXPECT_EQ(probe->prepared.size(), 1u);
}

// The pool stands in the store's graph without belonging to it: a store that ends lets go of it.
TEST_F(EntityPoolTest, IsTheStoresGraphElementButNotItsProperty)
{
    EXPECT_EQ(GetValidatorEntityPool(), pool);
    {
        // The store takes the pool into its graph when it is built. The inner block ends the store
        // while the pool lives on, so the checks below can see the link dissolved.
        QoXMLFileStorage store(nullptr, nullptr, GetValidatorEntityPool(),
                               &QoIODefaultEventHandler::Instance());
        EXPECT_TRUE(pool->IsRegistered());
        // Marking the pool as changed must not remove it: the same object is still there on the
        // next line.
        store.MarkChangedAndNotify(pool, false);
        EXPECT_EQ(QoXMLVal_EntityPool::Instance(), pool);
    }
    EXPECT_FALSE(pool->IsRegistered());
    EXPECT_EQ(GetValidatorEntityPool(), pool);
}

namespace
{
// The observer is a plain function and cannot carry state, so its notes go into this variable,
// which the test clears first.
std::vector<std::string> shutdownOrder;
void NoteShutdown(const char* object)
{
    shutdownOrder.emplace_back(object);
}
} // namespace

TEST(ValidatorStartup, ObjectsEndInReverseOrderAndStartAgain)
{
    // This test has no fixture to start things for it; the call makes sure the objects exist
    // whatever ran before.
    QoXMLValStartup::Start();
    ASSERT_TRUE(QoXMLValStartup::IsStarted());
    QoXMLValidatorInfoDefaultImpl* info = QoXMLValStartup::GetDefaultInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsDefault());
    EXPECT_TRUE(info->GetComponent().IsNull());
    EXPECT_EQ(info->GetComponentCategory(), 0);
    EXPECT_EQ(QoXMLValStartup::GetEntityPool(), QoXMLVal_EntityPool::Instance());
    // Start-up also installs the namespace handler, the last of its three objects and so the first
    // to end.
    EXPECT_EQ(GetNamespaceConstraintHandler(), &TNamespaceConstraintExceptionHandler::Instance());

    shutdownOrder.clear();
    QoXMLValStartup::SetShutdownObserver(&NoteShutdown);
    QoXMLValStartup::Shutdown();
    // The second call finds nothing left to end; otherwise the list below would hold more than its
    // three names.
    QoXMLValStartup::Shutdown();
    // Taken away before the facade starts the objects again, so nothing is noted outside the part
    // under test.
    QoXMLValStartup::SetShutdownObserver(nullptr);
    EXPECT_EQ(shutdownOrder, (std::vector<std::string>{"namespace-constraint exception handler",
                                                       "entity pool", "default validator information"}));
    // After the shutdown each accessor answers null, so no pointer to an ended object can be
    // fetched.
    EXPECT_EQ(GetNamespaceConstraintHandler(), nullptr);
    EXPECT_FALSE(QoXMLValStartup::IsStarted());
    EXPECT_EQ(QoXMLVal_EntityPool::Instance(), nullptr);
    EXPECT_EQ(GetValidatorEntityPool(), nullptr);
    EXPECT_EQ(QoXMLValStartup::GetDefaultInfo(), nullptr);

    // A facade starts them again; its information is the default object until a run gives another.
    QoXMLValidator facade(nullptr, 52);
    EXPECT_TRUE(QoXMLValStartup::IsStarted());
    EXPECT_EQ(facade.GetInfo().GetPointer(), QoXMLValStartup::GetDefaultInfo());
    // The default information is shared but names one validator as its owner, here the facade just
    // built.
    EXPECT_EQ(facade.GetInfo()->GetValidator(), &facade);
}

TEST(ValidatorStartup, AFacadeThatEndsIsNoLongerTheOwnerOfTheDefaultInformation)
{
    // Kept as a plain pointer across the end of the facade. It stays valid because the object
    // belongs to start-up, which is not shut down in between.
    QoXMLValidatorInfoInterface* info = nullptr;
    {
        QoXMLValidator facade(nullptr, 52);
        info = facade.GetInfo().GetPointer();
        ASSERT_EQ(info->GetValidator(), &facade);
    }
    // The facade has to withdraw itself when it ends, or the shared object would point to a dead
    // one.
    EXPECT_EQ(info->GetValidator(), nullptr);
}

// ---- built-in documents through the file store ----

namespace
{
// Writes each tree with the same options, so two documents can be compared as text even when they
// are separate trees.
std::u16string PoolWrite(QoXMLData* node)
{
    QoXMLDataWriteOptions options(0, u"\t", true, false, u"\n", nullptr, false, false, 0, true);
    QoString out;
    long long position = 0;
    node->WriteXML(out, position, 0, &options);
    return std::u16string(out.View());
}

// Widens char by char, so the path is expected to be plain ASCII.
std::u16string U16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}
} // namespace

// Every built-in document loads through the store under its morvane://ystream/ name (any case) and
// reads as the W3C's own file does; the names of built-in documents have no case.
TEST(BuiltInDocuments, LoadThroughTheStoreEqualToTheW3CFiles)
{
    // The reference files lie in a folder beside the test data. Without them the test is skipped,
    // not failed, as there is nothing to compare with.
    const std::filesystem::path w3c = std::filesystem::path(QO_TESTDATA_DIR).parent_path() / "w3c";
    if (!std::filesystem::exists(w3c / "XMLSchema.xsd"))
        GTEST_SKIP() << "the W3C files are not at " << w3c;
    // Declared in this order so that the facade ends before the store it uses, and the store
    // before its catalog.
    QoXMLCatalog catalog;
    QoXMLFileStorage store(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&store, 52);

    // The row with a public identifier gives only a bare file name, so the identifier must find
    // the built-in DTD. The last row loads xml.xsd again with kind 5.
    const struct
    {
        const char16_t* publicId;
        const char16_t* location;
        int32_t kind;
        const char* file;
    } rows[] = {
        {nullptr, u"morvane://ystream/XMLSchema.xsd", 1, "XMLSchema.xsd"},
        {nullptr, u"morvane://ystream/XMLSchema-instance.xsd", 1, "XMLSchema-instance.xsd"},
        {nullptr, u"morvane://ystream/xml.xsd", 1, "xml.xsd"},
        {nullptr, u"morvane://ystream/XINCLUDE.xsd", 1, "XInclude.xsd"},
        {u"-//W3C//DTD XMLSCHEMA 200102//EN", u"XMLSchema.dtd", 0, "XMLSchema.dtd"},
        {nullptr, u"morvane://ystream/datatypes.dtd", 0, "datatypes.dtd"},
        {nullptr, u"morvane://ystream/xml.xsd", 5, "xml.xsd"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        QoSymbol error;
        QoXMLData* builtIn = facade.LoadDocument(row.publicId, row.location, row.kind, error, false, nullptr);
        ASSERT_NE(builtIn, nullptr) << Utf8(error.c_str());
        EXPECT_TRUE(error.IsNull());
        // The plain file is loaded with kind 1 where the row says 5, so both ways of loading
        // xml.xsd are held against the same text.
        QoXMLData* original = facade.LoadDocument(nullptr, U16((w3c / row.file).string()).c_str(),
                                                  row.kind == 5 ? 1 : row.kind, error, false, nullptr);
        ASSERT_NE(original, nullptr);
        // Two different trees, so the comparison below is not of a document with itself.
        EXPECT_NE(builtIn, original);
        EXPECT_EQ(PoolWrite(builtIn), PoolWrite(original));
        // Two empty texts would also be equal; the size shows that real content was read.
        EXPECT_GT(PoolWrite(builtIn).size(), 1000u);
    }

    // The DTD found by its public identifier names datatypes.dtd beside itself.
    QoSymbol error;
    QoXMLData* schemaDTD =
        facade.LoadDocument(u"-//W3C//DTD XMLSCHEMA 200102//EN", u"XMLSchema.dtd", 0, error, false, nullptr);
    ASSERT_NE(schemaDTD, nullptr);
    // The store finds the record from the tree, and the record gives the identifier that relative
    // names are resolved against.
    QoXMLFileStorageRecord* record = store.FindRecordByTree(schemaDTD);
    ASSERT_NE(record, nullptr);
    QoString beside;
    store.ResolveWithBase(beside, u"datatypes.dtd", record->GetIdentifierText().c_str());
    EXPECT_EQ(std::u16string(beside.c_str()), u"morvane://ystream/datatypes.dtd");
    // Compares pointers: the resolved name and the written one must lead to a single loaded tree.
    EXPECT_EQ(facade.LoadDocument(nullptr, beside.c_str(), 0, error, false, nullptr),
              facade.LoadDocument(nullptr, u"morvane://ystream/datatypes.dtd", 0, error, false, nullptr));
}

TEST(BuiltInDocuments, LoadsKeepTheDocumentsTheirPoolRecordsStillNeed)
{
    // The pool must exist before the loads, as the checks below use its records and its instance.
    QoXMLValStartup::Start();
    QoXMLFileStorage store(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&store, 52);
    QoSymbol error;
    QoXMLData* schema =
        facade.LoadDocument(nullptr, u"morvane://ystream/XMLSchema.xsd", 1, error, false, nullptr);
    ASSERT_NE(schema, nullptr);
    QoXMLFileStorageRecord* record = store.FindRecordByTree(schema);
    ASSERT_NE(record, nullptr);
    // The hold argument was false, so this one keep comes from the pool's need of the document.
    EXPECT_EQ(record->GetKeepCount(), 1);
    // Not a pool document: nothing keeps it without the hold flag.
    QoXMLData* dtd =
        facade.LoadDocument(nullptr, u"morvane://ystream/datatypes.dtd", 0, error, false, nullptr);
    ASSERT_NE(dtd, nullptr);
    EXPECT_EQ(store.FindRecordByTree(dtd)->GetKeepCount(), 0);
    // Held: kept, and dependent on the pool, which joins this graph for it.
    QoXMLData* held = facade.LoadDocument(nullptr, u"morvane://ystream/xml.xsd", 1, error, true, nullptr);
    ASSERT_NE(held, nullptr);
    QoXMLFileStorageRecord* heldRecord = store.FindRecordByTree(held);
    EXPECT_EQ(heldRecord->GetKeepCount(), 1);
    // The store was built without a pool, so the registration can only have come with the loads
    // above.
    EXPECT_TRUE(QoXMLVal_EntityPool::Instance()->IsRegistered());
    // A change of the pool must reach what depends on it: the flag on the held document's record
    // proves the link between the two.
    store.MarkChanged(QoXMLVal_EntityPool::Instance(), false);
    EXPECT_NE(heldRecord->GetFlags() & QoDependenciesElement::FlagDependencyChanged, 0u);
}
