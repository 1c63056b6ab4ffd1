/*
 * Drives the QoXMLValidator facade over small documents written to a temporary folder and checks
 * which passes a run makes, in which order and with which flag word. The entity pool's factory
 * hands the facade recording validators, which append to the shared runLog as the run calls them;
 * a test then compares that log, as text, with the expected sequence. Switches beside the log make
 * a pass raise or start a nested run. They are globals, so SetUp restarts the library and resets
 * them, and a test loads its document before it clears the log. Error records, infoset, entities
 * and the helpers for DOCTYPE declarations are checked against the same documents.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationRun.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorInfo.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/Libs/QoXMLValidator/src/facade/QoXMLValTestValidators.h"
#include "tests/support/TempFolder.h"

// Recording validators: each pass a run hands to a validator is logged with the flag word it gets.
namespace
{
using RunEntry = std::pair<std::string, uint32_t>;
// One log for both validators and the hinting facade, so the order between different objects, and
// between an outer and a nested run, shows up as one sequence.
std::vector<RunEntry> runLog;
bool runStrictFails = false;               // strict DTD attempts (bit 0x40) raise
bool runStrictContentFails = false;        // strict attempts on the content (0x100040) raise
QoXMLValidator* runNestedFacade = nullptr; // the schema validator loads a second schema nested
// Read only while runNestedFacade is set, which is why SetUp clears just the facade pointer.
QoXMLData* runNestedDocument = nullptr;
QoSymbol runRegistered;      // what the schema validator registered in the facade at hand
bool runSchemaFails = false; // the schema load raises after making its component

// Stands in for the DTD validator. It logs a call first and raises afterwards, so a failing
// attempt still appears in the expected logs.
class RunRecordingXMLValidator : public QoXMLValTestXMLValidator
{
public:
    using QoXMLValTestXMLValidator::QoXMLValTestXMLValidator;
    // A reset has no flag word; 0 fills the second half of the entry. A "reset" also marks the
    // moment a run or an entry object takes hold of this validator.
    void Reset() override { runLog.emplace_back("reset", 0); }
    void ValidateNode(QoXMLData* node, uint32_t runFlags) override
    {
        runLog.emplace_back("dtd", runFlags);
        // For the caller word 0x6500184 the strict DTD attempt gets 0x200144 and raises under
        // runStrictFails alone; the strict content attempt gets 0x100144 and raises under either
        // switch. The tolerant words 0x400104 and 0x100104 lack bit 0x40, so they pass under both.
        if ((runStrictFails && (runFlags & 0x40)) ||
            (runStrictContentFails && (runFlags & 0x100040) == 0x100040))
            RaiseValidationError(k_XMLVC_ElementValid, u"RunTest", 1, nullptr, QoXMLValidatorExceptionValue(),
                                 this, node);
    }
    QoInfoset_InformationItem BuildInfoset(QoXMLData* node, bool flag) override
    {
        // Logs the validator's own flags and not a parameter, because the infoset is built under
        // the caller's full word: 0x6500184 here, where the content pass before it was given the
        // masked 0x100104.
        runLog.emplace_back("infoset", GetFlags());
        return QoXMLValTestXMLValidator::BuildInfoset(node, flag);
    }
};

// Stands in for the schema validator. It parses no schema: it hands out a fixed symbol as the
// component and remembers one registration, which is enough to see when a run prepares, loads,
// registers or validates an instance.
class RunRecordingSchemaValidator : public QoXMLValTestValidatorStub<QoXMLVal_SchemaValidator>
{
public:
    using QoXMLValTestValidatorStub::QoXMLValTestValidatorStub;
    // Answers true, so the run takes the built-in document as prepared; the first run in
    // BuiltInDocumentsArePreparedOnce then logs this entry and nothing else.
    bool Prepare(uint32_t runFlags) override
    {
        runLog.emplace_back("prepare", runFlags);
        return true;
    }
    void ValidateDocument(QoXMLData*, uint32_t runFlags) override
    {
        runLog.emplace_back("instance", runFlags);
    }
    void LoadSchemaDocument(QoSymbol& schema, QoXMLData*, uint32_t runFlags) override
    {
        runLog.emplace_back("schema", runFlags);
        // The component must be assigned before the raise below: AFailedSchemaLoadKeepsWhatItMade
        // expects to find it in the entity although the load failed.
        schema = QoSymbol(u"schema");
        if (runSchemaFails)
            RaiseValidationError(k_Schema_cvc_elt, u"RunTest", 2, u"1", QoXMLValidatorExceptionValue(), this,
                                 nullptr);
        if (runNestedFacade != nullptr && (runFlags & QoXMLValidator::RunNested) == 0)
        {
            // The pointer is cleared before the nested run starts, because that run comes back
            // into this method on the same facade. Together with the test of RunNested it limits
            // the nesting to one level.
            QoXMLValidator* facade = std::exchange(runNestedFacade, nullptr);
            facade->PrepareValidation(runNestedDocument,
                                      QoXMLValidator::NestedReferencedSchemaFlags(runFlags));
            // Logs the number of error records in place of a flag word, so "nested done" with 0
            // says that the nested run ended without a record.
            runLog.emplace_back("nested done", facade->GetErrorList().size());
        }
    }
    // Ignores both arguments: once any schema is registered, each later lookup finds it. Tests
    // that expect a "register" entry from a further run must therefore release runRegistered
    // first.
    QoSymbol FindRegisteredSchema(const QoSymbol&, QoXMLValidatorSymbolSpaceImpl*) override
    {
        return runRegistered;
    }
    void RegisterSchema(const QoSymbol& schema, QoXMLValidatorSymbolSpaceImpl*, bool) override
    {
        runLog.emplace_back("register", 0);
        runRegistered = schema;
    }
    QoSymbol GetTargetNamespace(const QoSymbol&) override { return QoSymbol(u"urn:t"); }
    // No expected log holds a "mark" entry, so a compared run that reached this method would fail
    // its test.
    void MarkSymbolSpaceEntities(QoXMLValidatorSymbolSpaceImpl*) override { runLog.emplace_back("mark", 0); }
};

// A facade whose documents carry schema-location hints.
class RunHintingFacade : public QoXMLValidator
{
public:
    using QoXMLValidator::QoXMLValidator;
    // The two switches are separate so that a document can have hints that lead to no schema:
    // hints true with loads false is the failing case, both true the working one.
    bool hints = false;
    bool loads = false;

protected:
    bool FindSchemaLocationHints(QoXMLData* element) override { return element != nullptr && hints; }
    // The answer tells the run whether a schema was loaded. With true the instance pass follows
    // later in the run; with false the run records k_Load_UnableToDetermineReferencedSchema.
    bool LoadSchemasFromHints(QoXMLData*, uint32_t runFlags) override
    {
        runLog.emplace_back("hints", runFlags);
        return loads;
    }
};

} // namespace

// Gives each test its own documents and a freshly started library whose pool creates the recording
// validators. Tests make their facades over the shared storage.
class ValidationRunTest : public ::testing::Test
{
protected:
    // The documents differ in what steers a run: no DOCTYPE, an internal subset, version 1.1, a
    // bare DTD, and two schemas. The schemas need different target namespaces, since one is loaded
    // inside the load of the other.
    ValidationRunTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance())
    {
        Write("plain.xml", "<root a='1'><child/></root>");
        Write("doctype.xml", "<!DOCTYPE root [<!ELEMENT root EMPTY>]><root/>");
        Write("v11.xml", "<?xml version='1.1'?><root/>");
        Write("decls.dtd", "<!ELEMENT root EMPTY>");
        Write("schema.xsd",
              "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'/>");
        Write("other.xsd",
              "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:o'/>");
    }
    void SetUp() override
    {
        // Shutdown comes before Start so that entities and validators of an earlier test are not
        // met again. The factory has to be set before a test creates a facade, or its runs would
        // not reach the recording validators.
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
        QoXMLVal_EntityPool::Instance()->SetValidatorFactory(
            [](int code, QoXMLValidator* owner, const QoSymbol& entity) -> QoXMLValidatorImpl*
            {
                // Any code other than CodeXMLValidator gets the schema validator, so the factory
                // never answers null.
                if (code == QoXMLVal_EntityPool::CodeXMLValidator)
                    return new RunRecordingXMLValidator(owner, entity);
                return new RunRecordingSchemaValidator(owner, entity);
            });
        runLog.clear();
        runStrictFails = false;
        runStrictContentFails = false;
        runNestedFacade = nullptr;
        runRegistered.Release();
        runSchemaFails = false;
    }
    void TearDown() override
    {
        // Starts the library over once more, so that tests running after this one do not begin
        // with the entities and the factory set up here.
        QoXMLValStartup::Shutdown();
        QoXMLValStartup::Start();
    }

    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the bytes as given on every platform. The stream is a temporary,
        // closed at the end of the statement, so the file is complete before a Load reads it.
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    // Loads a file of the folder through the facade. The kind is 1 for XML documents and 0 for a
    // bare DTD such as decls.dtd. A failure is reported here but null is still returned, so
    // callers that go on to use the node assert it themselves.
    QoXMLData* Load(QoXMLValidator& facade, const std::string& name, int32_t kind = 1)
    {
        const std::string path = folder / name;
        // Widens the path one char at a time, which gives the right text as long as the path is
        // ASCII.
        const std::u16string location(path.begin(), path.end());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), kind, error, false, nullptr);
        EXPECT_NE(node, nullptr) << name;
        // A fresh tree for every run: the infoset flag of a store would end the next run early.
        if (node && node->GetStore())
            node->GetStore()->SetInfosetBuilt(false);
        return node;
    }

    // Declared before the storage, so it is destroyed after it and the files outlast the object
    // that reads them.
    TempFolder folder;
    QoXMLFileStorage storage;
};

namespace
{
// Turns a log into one line such as "reset 0; dtd 0x100104; ", so that a failed comparison shows
// the whole sequence with the words in hexadecimal, where the bits can be read.
std::string RunShown(const std::vector<RunEntry>& log)
{
    std::string text;
    // The longest word, 0xffffffff, takes ten characters and the terminator; zero prints as a
    // plain 0 without a prefix.
    char word[16];
    for (const RunEntry& entry : log)
    {
        snprintf(word, sizeof word, "%#x", entry.second);
        text += entry.first + " " + word + "; ";
    }
    return text;
}
} // namespace

// Every caller word of the run and the words each pass receives.
TEST_F(ValidationRunTest, EachCallerHandsItsPassesTheirWords)
{
    // The constants are the words the facade's entry methods start a run with. A pass gets the
    // word masked, plus bits for its own kind: V & 0x7008833F is 0x104, and 0x100000 makes that
    // 0x100104. The strict attempts use the mask 0x7008832F, which drops bit 0x10 as well, and add
    // 0x40.
    constexpr uint32_t V = 0x6500184;
    constexpr uint32_t I = 0x16100184;
    constexpr uint32_t H = 0x6500184 | 0x1800000;
    constexpr uint32_t X = 0x6500184 | 0x20;
    // Comes to 0x6517D00, the word other tests pass to PrepareValidation directly. The schema load
    // gets S & 0x700FFF3F, which is 0x17D00. A adds 0x40000080 to it, and its schema load gets
    // 0x40017D00.
    constexpr uint32_t S = 0x400000 | 0x6100100 | 0x17C00;
    constexpr uint32_t A = 0x40000080 | 0x400000 | 0x6100100 | 0x17C00;
    // D and DI lack bits 0x4000000 and 0x100, which is why the DTD rows expect no infoset entry.
    constexpr uint32_t D = 0x600040;
    constexpr uint32_t DI = 0x600048;
    // One run: the document, the switches, the entry method to call, and the log expected of it.
    // An errorKind of 0 means that the run must succeed. The closing "reset" of calls 4 to 6 is
    // left out of the table and added in the loop.
    struct Row
    {
        const char* name;
        const char* file;
        int32_t kind;
        bool strictFails;
        bool hints;
        int call; // 0 Validate, 1 with information, 2 with hints, 3 with the extra flag, 4 as schema, 5 any
                  // kind, 6 any kind with information
        std::vector<RunEntry> expected;
        int32_t errorKind;
    };
    // The DOCTYPE rows show the attempts in order: strict DTD, then strict content. When the
    // strict DTD attempt fails, a reset and a tolerant attempt with 0x400000 follow before the
    // content is tried; a failed strict content attempt is followed by its tolerant one without a
    // reset. A document without a DOCTYPE goes straight to the tolerant content pass. The last row
    // logs nothing because the run stops before its first pass.
    const Row rows[] = {
        {"plain document",
         "plain.xml",
         1,
         false,
         false,
         0,
         {{"reset", 0}, {"dtd", (V & 0x7008833F) | 0x100000}, {"infoset", V}},
         0},
        {"DOCTYPE: strict attempts pass",
         "doctype.xml",
         1,
         false,
         false,
         0,
         {{"reset", 0},
          {"dtd", (V & 0x7008832F) | 0x200040},
          {"dtd", (V & 0x7008832F) | 0x100040},
          {"infoset", V}},
         0},
        {"DOCTYPE: strict attempts fail, tolerant ones follow",
         "doctype.xml",
         1,
         true,
         false,
         0,
         {{"reset", 0},
          {"dtd", (V & 0x7008832F) | 0x200040},
          {"reset", 0},
          {"dtd", (V & 0x7008833F) | 0x400000},
          {"dtd", (V & 0x7008832F) | 0x100040},
          {"dtd", (V & 0x7008833F) | 0x100000},
          {"infoset", V}},
         0},
        {"with grammar information",
         "plain.xml",
         1,
         false,
         false,
         1,
         {{"reset", 0}, {"dtd", (I & 0x7008833F) | 0x100000}, {"infoset", I}},
         0},
        {"with hints that load a schema",
         "plain.xml",
         1,
         false,
         true,
         2,
         {{"reset", 0},
          {"hints", (H & 0x7008833F) | 0x800000},
          {"dtd", (H & 0x7008833F) | 0x100000},
          {"infoset", H},
          {"instance", (H & 0x7008833F) | 0x100000}},
         0},
        {"with the extra flag",
         "doctype.xml",
         1,
         false,
         false,
         3,
         {{"reset", 0},
          {"dtd", (X & 0x7008832F) | 0x200040},
          {"dtd", (X & 0x7008832F) | 0x100040},
          {"infoset", X}},
         0},
        {"as a schema document",
         "schema.xsd",
         1,
         false,
         false,
         4,
         {{"reset", 0},
          {"dtd", (S & 0x7008837F) | 0x100000},
          {"infoset", S},
          {"schema", S & 0x700FFF3F},
          {"register", 0}},
         0},
        {"any kind: a schema document",
         "schema.xsd",
         1,
         false,
         false,
         5,
         {{"reset", 0},
          {"dtd", (A & 0x7008833F) | 0x100000},
          {"infoset", A},
          {"schema", A & 0x700FFF3F},
          {"register", 0}},
         0},
        {"any kind: a DTD",
         "decls.dtd",
         0,
         false,
         false,
         5,
         {{"reset", 0}, {"dtd", (D & 0x7008833F) | 0x200040}},
         0},
        {"any kind with information: a DTD",
         "decls.dtd",
         0,
         false,
         false,
         6,
         {{"reset", 0}, {"dtd", (DI & 0x7008833F) | 0x200040}},
         0},
        {"any kind: neither", "plain.xml", 1, false, false, 5, {}, k_Load_UnableToDetermineSchemaKind},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new facade for each row, so no error record or infoset of the row before can influence
        // the result.
        RunHintingFacade facade(&storage, 52);
        facade.hints = facade.loads = row.hints;
        QoXMLData* node = Load(facade, row.file, row.kind);
        ASSERT_NE(node, nullptr);
        // Cleared after Load, so the log holds the run alone. The registration is released because
        // both schema rows expect a "register" entry, which a schema left over from the row before
        // would suppress.
        runLog.clear();
        runRegistered.Release();
        runStrictFails = row.strictFails;
        bool ok = true;
        QoXMLData* answered = nullptr;
        switch (row.call)
        {
        case 0:
            answered = facade.Validate(node, false, false, false);
            break;
        case 1:
            answered = facade.Validate(node, true, false, false);
            break;
        case 2:
            answered = facade.Validate(node, false, true, false);
            break;
        case 3:
            answered = facade.Validate(node, false, false, true);
            break;
        case 4:
            ok = facade.ValidateAsSchemaDocument(node, 0);
            break;
        case 5:
            ok = facade.ValidateDocumentOfAnyKind(node, false, 0);
            break;
        default:
            ok = facade.ValidateDocumentOfAnyKind(node, true, 0);
            break;
        }
        // A run that leaves the facade an entry object ends with the DTD validator lent to it again.
        std::vector<RunEntry> expected = row.expected;
        // Calls 0 to 3 go through Validate and expect no such entry. A failed run leaves no entry
        // object either, so the row with an errorKind is left as it stands.
        if (row.call >= 4 && row.errorKind == 0)
            expected.emplace_back("reset", 0);
        EXPECT_EQ(RunShown(runLog), RunShown(expected));
        EXPECT_EQ(facade.HasError() ? facade.GetCurrentException()->kind : 0, row.errorKind);
        EXPECT_EQ(ok, row.errorKind == 0);
        if (row.call <= 3)
        {
            // The infoset the run built is the facade's, and Validate answers its document node.
            EXPECT_EQ(answered, node);
            EXPECT_EQ(facade.GetValidatedInfoset().GetNode(), node);
        }
        // A failed run must not leave a validated node behind, so the facade answers null for it.
        EXPECT_EQ(facade.GetValidatedNode(), row.errorKind == 0 ? node : nullptr);
    }
}

TEST_F(ValidationRunTest, TheRecordsOfTheRunKeepTheirSourceLines)
{
    // Each row makes one run fail at a different place. A line of 0 means that neither the line
    // nor the source file is compared. The clause is null where the record carries none.
    const struct
    {
        const char* name;
        const char* file;
        uint32_t runFlags; // 0: hints without a schema
        bool element;      // the run gets the document element
        int32_t kind;
        int32_t line;
        const char16_t* clause;
    } rows[] = {
        {"DOCTYPE required and missing", "plain.xml", 0x6300184, false,
         k_Load_UnableToDetermineReferencedSchema, 1313, nullptr},
        {"schema required and missing", "plain.xml", 0x6D00184, false,
         k_Load_UnableToDetermineReferencedSchema, 1313, nullptr},
        {"hints without a schema", "plain.xml", 0, false, k_Load_UnableToDetermineReferencedSchema, 1280,
         nullptr},
        {"neither a DTD nor a document", "plain.xml", 0x400000, true, k_XMLWFC_XMLProduction, 1239, nullptr},
        {"version 1.1", "v11.xml", 0x6500184, false, k_XMLWFC_XMLProduction, 0, u"VersionNum"},
        {"any kind: neither", "plain.xml", 1, false, k_Load_UnableToDetermineSchemaKind, 1881, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        RunHintingFacade facade(&storage, 52);
        facade.hints = row.runFlags == 0;
        QoXMLData* node = Load(facade, row.file);
        ASSERT_NE(node, nullptr);
        QoXMLData* target = row.element ? node->GetFirstChildElement() : node;
        bool ok = false;
        // Tested first, since the flag word of this row is not used. The word 0 is then free to
        // select the run with hints.
        if (row.kind == k_Load_UnableToDetermineSchemaKind)
            ok = facade.ValidateDocumentOfAnyKind(node, false, 0);
        else if (row.runFlags == 0)
            ok = facade.PrepareValidation(node, 0x6500184 | 0x800000);
        else
            ok = facade.PrepareValidation(target, row.runFlags);
        EXPECT_FALSE(ok);
        ASSERT_TRUE(facade.HasError());
        const QoXMLValidatorException& record = *facade.GetCurrentException();
        EXPECT_EQ(record.kind, row.kind);
        if (row.line != 0)
        {
            // Line and file go together: they identify the place that raised the error, and
            // callers may see both in the record.
            EXPECT_EQ(record.sourceLine, row.line);
            EXPECT_EQ(std::u16string(record.sourceFile), u"Libs\\QoXMLValidator\\src\\QoXMLValidator");
        }
        EXPECT_EQ(std::u16string(record.clause ? record.clause : u""),
                  std::u16string(row.clause ? row.clause : u""));
        EXPECT_EQ(facade.GetErrorList().size(), 1u);
    }
}

// A run inside a run (a schema document that a schema references) adds to the outer run's records
// instead of clearing them, and leaves its infoset alone.
TEST_F(ValidationRunTest, ANestedRunLeavesTheOuterErrorStateAlone)
{
    QoXMLValidator facade(&storage, 52);
    QoXMLData* outer = Load(facade, "schema.xsd");
    QoXMLData* inner = Load(facade, "other.xsd");
    ASSERT_TRUE(outer && inner);

    // Puts a record into the facade as if an outer run had made it, so that the effect of the
    // nested run on it can be seen.
    facade.RecordException(QoXMLValidatorException(k_XMLVC_ElementValid), false);
    // The DTD pass of a nested run over an element keeps its record in place of the list.
    EXPECT_FALSE(facade.PrepareValidation(inner->GetFirstChildElement(), 0x400001));
    ASSERT_EQ(facade.GetErrorList().size(), 1u);
    EXPECT_EQ(facade.GetErrorList()[0].kind, k_XMLWFC_XMLProduction);

    // Called with false, this replaces what the list held: the two records counted below are this
    // one and the one of the nested run, without the k_XMLWFC_XMLProduction from before.
    facade.RecordException(QoXMLValidatorException(k_XMLVC_ElementValid), false);
    runLog.clear();
    // Bit 0x800000 demands a schema that other.xsd does not refer to, so the nested run fails and
    // has a record to add.
    EXPECT_FALSE(facade.PrepareValidation(inner, QoXMLValidator::RunNestedSchemaLoad | 0x800000));
    ASSERT_EQ(facade.GetErrorList().size(), 2u);
    EXPECT_EQ(facade.GetErrorList()[0].kind, k_XMLVC_ElementValid);
    EXPECT_EQ(facade.GetErrorList()[1].kind, k_Load_UnableToDetermineReferencedSchema);

    // An outer schema load whose validator loads a referenced schema document nested.
    runLog.clear();
    runNestedFacade = &facade;
    runNestedDocument = inner;
    EXPECT_TRUE(facade.ValidateAsSchemaDocument(outer, 0));
    // The two records from above are gone: the outer run is not nested, so it starts with an empty
    // list.
    EXPECT_FALSE(facade.HasError());
    constexpr uint32_t S = 0x6517D00;
    // The schema validator passes its own word 0x17D00 to NestedReferencedSchemaFlags. None of
    // those bits survive the mask 0x700E823E, so N is 0x6510D81; its DTD pass gets 0x100101 and
    // its schema load 0x10D01.
    constexpr uint32_t N = ((S & 0x700FFF3F) & 0x700E823E) | 0x6510D81;
    // There is one "register" for two schema loads. The nested load registers first, and when the
    // outer one looks for a registered schema, the recording validator already answers with one.
    const std::vector<RunEntry> expected = {
        {"reset", 0},    {"dtd", (S & 0x7008837F) | 0x100000},
        {"infoset", S},  {"schema", S & 0x700FFF3F},
        {"reset", 0},    {"dtd", (N & 0x7008833F) | 0x100000},
        {"infoset", N},  {"schema", N & 0x700FFF3F},
        {"register", 0}, {"nested done", 0},
        {"reset", 0}, // the entry object of the outer run binds the DTD validator
    };
    EXPECT_EQ(RunShown(runLog), RunShown(expected));
    // The infoset stays that of the outer document, while the validated node is the one of the
    // nested run, which set it last.
    EXPECT_EQ(facade.GetValidatedInfoset().GetNode(), outer);
    EXPECT_EQ(facade.GetValidatedNode(), inner);
}

// The words of the nested loads (and of the XInclude processor's own facade) over documents without
// a DOCTYPE: each nested word adds to the records of the run around it and leaves them otherwise.
TEST_F(ValidationRunTest, NestedLoadsHandTheirPassesTheirWords)
{
    // The second row starts from 0x40017D00, the word a schema load receives when
    // ValidateDocumentOfAnyKind runs it.
    const struct
    {
        const char* name;
        const char* file;
        uint32_t word;
        bool schemaDocument;
    } rows[] = {
        {"built-in schema document of a schema", "schema.xsd", QoXMLValidator::RunNestedSchemaLoad, true},
        {"schema document referenced by a schema", "schema.xsd",
         QoXMLValidator::NestedReferencedSchemaFlags(0x40017D00), true},
        {"the XInclude schema of the root symbol space", "schema.xsd",
         QoXMLValidator::RunNestedXIncludeSchema, true},
        {"the schema of a namespace met in a QName", "schema.xsd", QoXMLValidator::RunNestedQNameSchema,
         true},
        {"a document of the XInclude processor", "plain.xml", QoXMLValidator::RunXIncludeFacade, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        QoXMLValidator facade(&storage, 52);
        QoXMLData* node = Load(facade, row.file);
        ASSERT_NE(node, nullptr);
        const bool nested = (row.word & QoXMLValidator::RunNested) != 0;
        // The record made beforehand separates the two cases: a nested run has to keep it, any
        // other run has to drop it.
        facade.RecordException(QoXMLValidatorException(k_XMLVC_ElementValid), false);
        runLog.clear();
        runRegistered.Release();
        const bool ok = facade.PrepareValidation(node, row.word);
        const uint32_t F = row.word;
        std::vector<RunEntry> expected = {{"reset", 0}};
        // Bit 0x40, the request for validity, reaches the content pass only when the word lacks
        // 0x80: the mask 0x7008833F clears it and 0x7008837F lets it through.
        expected.emplace_back("dtd", (F & 0x80) ? (F & 0x7008833F) | 0x100000 : (F & 0x7008837F) | 0x100000);
        // The infoset needs both bits, 0x4000000 and 0x100; one of them alone is not enough.
        if ((F & 0x4000100) == 0x4000100)
            expected.emplace_back("infoset", F);
        if (row.schemaDocument)
        {
            expected.emplace_back("schema", F & 0x700FFF3F);
            expected.emplace_back("register", 0);
        }
        // Not nested, the run leaves an entry object, which binds the DTD validator.
        if (!nested)
            expected.emplace_back("reset", 0);
        EXPECT_EQ(RunShown(runLog), RunShown(expected));
        // A nested run keeps the outer record; any other run starts without records.
        EXPECT_EQ(ok, !nested);
        EXPECT_EQ(facade.GetErrorList().size(), nested ? 1u : 0u);
        EXPECT_EQ(facade.GetValidatedInfoset().GetNode(), nested ? nullptr : node);
    }
}

namespace
{
// Grammar information that says it is not the default, so it can be told from the information a
// full reset puts back.
class RunGrammarInfo : public QoXMLValidatorInfoInterface
{
public:
    using QoXMLValidatorInfoInterface::QoXMLValidatorInfoInterface;
    bool IsDefault() const override { return false; }
};
} // namespace

// With grammar information the run takes the installed object's grammar: a schema grammar counts as
// loaded, so the instance pass runs, and the grammar entity's bit 0x40 joins the run's word.
TEST_F(ValidationRunTest, WithGrammarInformationTheInstalledGrammarIsUsed)
{
    QoXMLValidator facade(&storage, 52);
    QoXMLData* node = Load(facade, "plain.xml");
    QoSymbol grammar;
    // The grammar is an entity of its own with a location unlike the document's. Kind and flags
    // are set by hand, so the run finds a schema grammar without any "schema" entry in the log.
    QoXMLVal_entity::Create(grammar, node, QoSymbol(u"urn:grammar"));
    QoXMLVal_entity(grammar).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
    QoXMLVal_entity(grammar).SetValidationFlags(0x40);
    QoRefHandle<QoXMLValidatorInfoInterface> info(new RunGrammarInfo(grammar, nullptr));
    facade.SetInfo(info);
    EXPECT_EQ(info->GetValidator(), &facade);
    EXPECT_EQ(facade.GetInfo().GetPointer(), info.GetPointer());

    runLog.clear();
    EXPECT_EQ(facade.Validate(node, true, false, false), node);
    // F is 0x161001C4. Bit 0x40 shows in the infoset entry alone: the mask 0x7008833F removes it
    // for the other two passes, which both get 0x10100104.
    constexpr uint32_t F = 0x16100184 | 0x40;
    const std::vector<RunEntry> expected = {{"reset", 0},
                                            {"dtd", (F & 0x7008833F) | 0x100000},
                                            {"infoset", F},
                                            {"instance", (F & 0x7008833F) | 0x100000}};
    EXPECT_EQ(RunShown(runLog), RunShown(expected));
    EXPECT_FALSE(facade.HasError());

    // A full reset puts the default information back.
    facade.Reset(true);
    EXPECT_TRUE(facade.GetInfo()->IsDefault());
}

TEST_F(ValidationRunTest, AFailedRunStillGivesADocumentItsPlainInfoset)
{
    RunHintingFacade facade(&storage, 52);
    // loads stays false, so the run finds hints, loads nothing from them and fails before its
    // content pass.
    facade.hints = true;
    QoXMLData* node = Load(facade, "plain.xml");
    runLog.clear();
    EXPECT_EQ(facade.Validate(node, false, true, false), node);
    constexpr uint32_t H = 0x6500184 | 0x1800000;
    // The first two entries are the failed run. Validate then goes on with a plain pass, 0x400000,
    // and builds the infoset with 0x6000100, so the caller still gets its document node. The
    // failed run's record stays, and the facade holds no validated infoset.
    const std::vector<RunEntry> expected = {{"reset", 0},
                                            {"hints", (H & 0x7008833F) | 0x800000},
                                            {"reset", 0},
                                            {"dtd", 0x400000},
                                            {"infoset", 0x6000100}};
    EXPECT_EQ(RunShown(runLog), RunShown(expected));
    ASSERT_TRUE(facade.HasError());
    EXPECT_EQ(facade.GetCurrentException()->sourceLine, 1280);
    EXPECT_EQ(facade.GetValidatedInfoset().GetNode(), nullptr);

    // A store whose infoset is built answers at once.
    node->GetStore()->SetInfosetBuilt(true);
    runLog.clear();
    EXPECT_EQ(facade.Validate(node, false, false, false), node);
    EXPECT_TRUE(runLog.empty());
    // A null node is answered with null.
    EXPECT_EQ(facade.Validate(nullptr, false, false, false), nullptr);
}

// A caller that asks for validity (bit 0x40) keeps the strict attempts' records; the tolerant
// attempts still follow. After a failed strict DTD attempt no strict content attempt runs.
TEST_F(ValidationRunTest, WithValidityAskedForStrictRecordsAreKept)
{
    // The word is 0x65001C4. Its bit 0x40 is masked out of the pass words, so they equal those for
    // 0x6500184; what changes is that a strict failure now counts as an error of the run.
    constexpr uint32_t W = 0x6500184 | 0x40;
    const struct
    {
        const char* name;
        int failing; // 0 none, 1 every strict attempt, 2 only the strict content attempt
        std::vector<RunEntry> expected;
        size_t records;
    } rows[] = {
        {"strict attempts pass",
         0,
         {{"reset", 0},
          {"dtd", (W & 0x7008832F) | 0x200040},
          {"dtd", (W & 0x7008832F) | 0x100040},
          {"infoset", W}},
         0},
        {"the strict DTD attempt fails",
         1,
         {{"reset", 0},
          {"dtd", (W & 0x7008832F) | 0x200040},
          {"reset", 0},
          {"dtd", (W & 0x7008833F) | 0x400000},
          {"dtd", (W & 0x7008833F) | 0x100000},
          {"infoset", W}},
         1},
        {"only the strict content attempt fails",
         2,
         {{"reset", 0},
          {"dtd", (W & 0x7008832F) | 0x200040},
          {"dtd", (W & 0x7008832F) | 0x100040},
          {"dtd", (W & 0x7008833F) | 0x100000},
          {"infoset", W}},
         1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        QoXMLValidator facade(&storage, 52);
        QoXMLData* node = Load(facade, "doctype.xml");
        ASSERT_NE(node, nullptr);
        runLog.clear();
        runStrictFails = row.failing == 1;
        runStrictContentFails = row.failing == 2;
        // The run answers false as soon as a record is kept, even though the tolerant attempts
        // passed.
        EXPECT_EQ(facade.PrepareValidation(node, W), row.records == 0);
        EXPECT_EQ(RunShown(runLog), RunShown(row.expected));
        ASSERT_EQ(facade.GetErrorList().size(), row.records);
        if (row.records != 0)
        {
            EXPECT_EQ(facade.GetErrorList().front().kind, k_XMLVC_ElementValid);
        }
        // The infoset is built all the same.
        EXPECT_EQ(facade.GetValidatedInfoset().GetNode(), node);
    }
    runStrictContentFails = false;
}

TEST_F(ValidationRunTest, ASecondRunStartsWithAnEmptyErrorList)
{
    QoXMLValidator facade(&storage, 52);
    QoXMLData* plain = Load(facade, "plain.xml");
    // The word demands a DOCTYPE, which plain.xml does not have; this leaves the record that the
    // next run has to clear.
    EXPECT_FALSE(facade.PrepareValidation(plain, 0x6300184));
    EXPECT_TRUE(facade.HasError());
    // Bit 0x20000 switches XBRL mode on for this run. The last run, without the bit, shows that
    // the mode is set anew each time and does not stick.
    EXPECT_TRUE(facade.PrepareValidation(plain, 0x6500184 | 0x20000));
    EXPECT_FALSE(facade.HasError());
    EXPECT_TRUE(facade.GetErrorList().empty());
    EXPECT_TRUE(facade.IsXBRLMode());
    EXPECT_TRUE(facade.PrepareValidation(plain, 0x6500184));
    EXPECT_FALSE(facade.IsXBRLMode());
}

// A schema document whose load fails keeps the component made so far, and its record.
TEST_F(ValidationRunTest, AFailedSchemaLoadKeepsWhatItMade)
{
    QoXMLValidator facade(&storage, 52);
    QoXMLData* schema = Load(facade, "schema.xsd");
    // Makes the schema validator raise after it has assigned the component, the state in which a
    // real load would stop halfway.
    runSchemaFails = true;
    EXPECT_FALSE(facade.ValidateAsSchemaDocument(schema, 0));
    ASSERT_TRUE(facade.HasError());
    EXPECT_EQ(facade.GetCurrentException()->kind, k_Schema_cvc_elt);
    // Entities are filed in the root symbol space under the location of their document, so the
    // half-loaded one can be looked up after the failure.
    QoXMLVal_entity entity(facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(schema)));
    ASSERT_NE(entity.GetImpl(), nullptr);
    EXPECT_EQ(std::u16string(entity.GetImpl()->schema.c_str()), u"schema");
    // Not loaded as a schema: its kind stays that of a document, and nothing was registered.
    EXPECT_EQ(entity.GetKind(), QoXMLVal_entityImpl::KindXMLDocument);
    EXPECT_TRUE(runRegistered.IsNull());
}

TEST_F(ValidationRunTest, EntitiesAreMadeOnceAndKnowTheirKind)
{
    QoXMLValidator facade(&storage, 52);
    QoXMLData* schema = Load(facade, "schema.xsd");
    // A bare DTD has no document element and is loaded with kind 0.
    QoXMLData* dtd = Load(facade, "decls.dtd", 0);
    EXPECT_TRUE(facade.ValidateAsSchemaDocument(schema, 0));
    EXPECT_TRUE(facade.ValidateDocumentOfAnyKind(dtd, false, 0));
    const QoSymbol schemaLocation = facade.GetDocumentLocation(schema);
    QoXMLVal_entity schemaEntity(facade.GetRootSymbolSpace()->FindEntity(schemaLocation));
    QoXMLVal_entity dtdEntity(facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(dtd)));
    ASSERT_NE(schemaEntity.GetImpl(), nullptr);
    ASSERT_NE(dtdEntity.GetImpl(), nullptr);
    EXPECT_EQ(schemaEntity.GetKind(), QoXMLVal_entityImpl::KindXMLSchema);
    EXPECT_EQ(std::u16string(schemaEntity.GetImpl()->schema.c_str()), u"schema");
    EXPECT_EQ(dtdEntity.GetKind(), QoXMLVal_entityImpl::KindDTD);
    EXPECT_EQ(std::u16string(dtdEntity.GetImpl()->doctype.c_str()), u"DOCTYPE");
    // The store of the document knows where it came from.
    EXPECT_TRUE(std::u16string(schema->GetStore()->GetSourceURL()).ends_with(u"/schema.xsd"));
    // A second run finds the same entity.
    QoXMLVal_entityImpl* first = schemaEntity.GetImpl();
    EXPECT_TRUE(facade.ValidateAsSchemaDocument(schema, 0));
    // Compares the implementation pointers: an equal location or kind would not show that the
    // entity was reused.
    EXPECT_EQ(QoXMLVal_entity(facade.GetRootSymbolSpace()->FindEntity(schemaLocation)).GetImpl(), first);
}

// A built-in document of the pool is prepared by its validator once; afterwards the pool says there is
// nothing more to load for it.
TEST_F(ValidationRunTest, BuiltInDocumentsArePreparedOnce)
{
    QoXMLValidator facade(&storage, 52);
    QoSymbol error;
    QoXMLData* builtIn =
        facade.LoadDocument(nullptr, u"morvane://ystream/XMLSchema.xsd", 1, error, false, nullptr);
    ASSERT_NE(builtIn, nullptr);
    runLog.clear();
    EXPECT_TRUE(facade.PrepareValidation(builtIn, 0x6517D00));
    // The whole log is this one entry: no reset, no DTD pass and no schema load.
    EXPECT_EQ(RunShown(runLog), RunShown({{"prepare", 0x6517D00}}));
    // The preparation is spent: the next run loads the document as any schema document and the pool
    // keeps what it made.
    runLog.clear();
    EXPECT_TRUE(facade.PrepareValidation(builtIn, 0x6517D00));
    EXPECT_FALSE(runLog.empty());
    // The pool's record is taken after the second run, since it is that load which gives it its
    // state, entity, loader and target namespace.
    const QoXMLVal_EntityPool::DocumentRecord& record =
        QoXMLVal_EntityPool::Instance()->FindByLocation(u"morvane://ystream/XMLSchema.xsd");
    EXPECT_EQ(record.state, QoXMLVal_EntityPool::StateLoaded);
    EXPECT_EQ(QoXMLVal_entity(record.entity).GetKind(), QoXMLVal_entityImpl::KindXMLSchema);
    EXPECT_EQ(record.loader, QoXMLVal_EntityPool::Instance()->GetValidator(2));
    EXPECT_EQ(std::u16string(record.targetNamespace.c_str()), u"http://www.w3.org/2001/XMLSchema");
    // Loaded: a later run does no work on it, in this facade or another one, but leave the facade the
    // document's entry object (which binds the DTD validator).
    runLog.clear();
    EXPECT_TRUE(facade.PrepareValidation(builtIn, 0x6517D00));
    EXPECT_EQ(RunShown(runLog), RunShown({{"reset", 0}}));
    QoXMLValidator other(&storage, 52);
    runLog.clear();
    // The other facade has to find no schema registered, or the "register" entry expected of it
    // would not appear. It registers the component the pool already holds and loads nothing.
    runRegistered.Release();
    EXPECT_TRUE(other.PrepareValidation(builtIn, 0x6517D00));
    EXPECT_EQ(RunShown(runLog), RunShown({{"register", 0}, {"reset", 0}}));
    EXPECT_EQ(AsInfoImpl(other.GetInfo().GetPointer())->GetEntityKind(), QoXMLVal_entityImpl::KindXMLSchema);
}

// Needs neither documents nor a started library, so it does without the fixture.
TEST(ValidationRunHelpers, DoctypesLiteralsAndDocumentKinds)
{
    // Quotes are removed only as a matching pair: a single quote character or two different ones
    // leave the text unchanged, and "'a b'" becomes "a b". Empty and null input both give an empty
    // text whose c_str() is not null, as the std::u16string built from it requires.
    EXPECT_EQ(std::u16string(StripLiteralQuotes(u"'").c_str()), u"'");
    EXPECT_EQ(std::u16string(StripLiteralQuotes(u"\"\"").c_str()), u"");
    EXPECT_EQ(std::u16string(StripLiteralQuotes(u"'a\"").c_str()), u"'a\"");
    EXPECT_EQ(std::u16string(StripLiteralQuotes(u"'a b'").c_str()), u"a b");
    EXPECT_EQ(std::u16string(StripLiteralQuotes(u"").c_str()), u"");
    EXPECT_EQ(std::u16string(StripLiteralQuotes(nullptr).c_str()), u"");
    // Null is accepted for the node and for both results; the answer is false, and the kind of a
    // null node is 0.
    EXPECT_FALSE(FindDoctypeDeclaration(nullptr, nullptr, nullptr));
    EXPECT_EQ(GetDocumentValidatorKind(nullptr), 0);
}

TEST_F(ValidationRunTest, DoctypeDeclarationsAndTheirIdentifiers)
{
    Write("public.xml", "<!DOCTYPE root PUBLIC \"-//X//DTD Y//EN\" 'y.dtd'><root/>");
    Write("system.xml", "<!DOCTYPE root SYSTEM \"s.dtd\" [<!ELEMENT root EMPTY>]><root/>");
    Write("late.xml", "<root/>");
    QoXMLValidator facade(&storage, 52);
    // The answer says whether the node has a DOCTYPE, the list holds its external identifiers. The
    // two are independent: doctype.xml has an internal subset alone, so it answers true with an
    // empty list. The kinds expected are 1 for a document, 16 for a schema document and 4 for a
    // DTD.
    const struct
    {
        const char* file;
        bool answer;
        bool found;
        const char16_t* publicId;
        const char16_t* systemId;
        int kind;
    } rows[] = {
        {"public.xml", true, true, u"-//X//DTD Y//EN", u"y.dtd", 1},
        {"system.xml", true, true, nullptr, u"s.dtd", 1},
        {"doctype.xml", true, true, nullptr, nullptr, 1},
        {"late.xml", false, false, nullptr, nullptr, 1},
        {"schema.xsd", false, false, nullptr, nullptr, 16},
        {"decls.dtd", false, false, nullptr, nullptr, 4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        QoXMLData* node = Load(facade, row.file, std::string(row.file).ends_with(".dtd") ? 0 : 1);
        ASSERT_NE(node, nullptr);
        std::vector<QoXMLValExternalIdentifier> list;
        bool found = false;
        EXPECT_EQ(FindDoctypeDeclaration(node, &list, &found), row.answer);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(GetDocumentValidatorKind(node), row.kind);
        if (row.publicId == nullptr && row.systemId == nullptr)
        {
            EXPECT_TRUE(list.empty());
            // Without an external identifier there is no list entry to look at.
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        // A SYSTEM declaration has no public identifier, and its c_str() may be null, so it is
        // compared as empty text. Rows that get this far all have a system identifier.
        EXPECT_EQ(std::u16string(list[0].publicId.c_str() ? list[0].publicId.c_str() : u""),
                  std::u16string(row.publicId ? row.publicId : u""));
        EXPECT_EQ(std::u16string(list[0].systemId.c_str()), row.systemId);
        EXPECT_EQ(list[0].node->GetKind(), QoXMLDataKind::ExternalID);
        // The identifier node answers for itself.
        std::vector<QoXMLValExternalIdentifier> again;
        EXPECT_TRUE(FindDoctypeDeclaration(list[0].node, &again, &found));
        // found was true from the call on the document, so false here shows that the call writes
        // it anew: the identifier is answered, but no DOCTYPE was found below this node.
        EXPECT_FALSE(found);
        EXPECT_EQ(again.size(), 1u);
    }
}
