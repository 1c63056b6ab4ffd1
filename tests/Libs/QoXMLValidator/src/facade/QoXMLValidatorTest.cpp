/*
 * Exercises a validator facade through its public calls: recording errors and reading them back as
 * a report, tracking base locations, finding documents by location, parsing fragments and renewing
 * the root symbol space. Tests that need a facade build one of their own, so records and
 * registered documents do not carry over between them. Errors travel one path: a record goes in
 * through RecordException, joins or replaces the list, and comes out as text through
 * GetErrorReport. The counter behind unknown locations belongs to no single facade, so its test
 * reads the starting number instead of assuming one. Several tests depend on step order, since
 * they compare state before and after a reset, a pop or a scope's end.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorPath.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/support/NodeHolder.h"

namespace
{
// A symbol made without text gives a null pointer here, and building a std::u16string from null is
// undefined, so null is turned into empty text. Tests that must tell null from empty use IsNull
// instead.
std::u16string SymbolText(const QoSymbol& symbol)
{
    return symbol.c_str() ? std::u16string(symbol.c_str()) : std::u16string();
}

// Asks for a fresh report each time, so the text reflects the facade's records at the moment of
// the call.
std::u16string ReportText(QoXMLValidator& facade)
{
    QoXMLValidatorErrorReport report;
    facade.GetErrorReport(report, nullptr);
    return std::u16string(report.message.c_str());
}

// The value is fixed because the tests that use these records check kind, clause, node and order.
// The copy test overwrites it where the value itself matters.
QoXMLValidatorException MakeRecord(int32_t kind, const char16_t* clause, QoXMLData* node = nullptr)
{
    QoXMLValidatorException record(kind);
    record.clause = clause;
    record.node = node;
    record.value = QoSymbol(u"offending");
    return record;
}
} // namespace

TEST(ValidatorErrors, NewFacadeHasNoErrorAndANeutralReport)
{
    QoXMLValidator facade(nullptr, 52);
    EXPECT_FALSE(facade.HasError());
    EXPECT_EQ(facade.GetCurrentException(), nullptr);
    EXPECT_EQ(facade.GetVersion(), 1);
    EXPECT_EQ(facade.GetMode(), 52);
    QoXMLValidatorErrorReport report;
    // Set to a value the neutral report does not use, so the later check for 0 proves that
    // GetErrorReport overwrites what the caller left in the report.
    report.firstPosition = 9;
    facade.GetErrorReport(report, nullptr);
    EXPECT_EQ(report.kind, 0);
    EXPECT_EQ(std::u16string(report.message.c_str()), u"No error has been detected.");
    EXPECT_EQ(report.node, nullptr);
    EXPECT_TRUE(report.subject.IsNull());
    EXPECT_EQ(report.firstPosition, 0);
    // With no error the range is the widest one, from 0 to the largest signed 32-bit number.
    EXPECT_EQ(report.lastPosition, 2147483647);
    EXPECT_EQ(report.thirdNumber, 0);
}

TEST(ValidatorErrors, RecordingReplacesOrAppends)
{
    struct Row
    {
        bool append;
        std::vector<int32_t> kinds;
    };
    // Both rows record ElementValid and then ID. Without append the second record replaces the
    // first, leaving {ID}; with append the list keeps both in order of recording.
    const Row rows[] = {{false, {k_XMLVC_ID}}, {true, {k_XMLVC_ElementValid, k_XMLVC_ID}}};
    for (const Row& row : rows)
    {
        QoXMLValidator facade(nullptr, 52);
        facade.RecordException(MakeRecord(k_XMLVC_ElementValid, u"1"), row.append);
        facade.RecordException(MakeRecord(k_XMLVC_ID, u"2"), row.append);
        std::vector<int32_t> kept;
        for (const QoXMLValidatorException& record : facade.GetErrorList())
            kept.push_back(record.kind);
        EXPECT_EQ(kept, row.kinds) << "append " << row.append;
        // In both modes the current exception is the record added last, even when an earlier one
        // still stands in front of it in the list.
        ASSERT_NE(facade.GetCurrentException(), nullptr);
        EXPECT_EQ(facade.GetCurrentException()->kind, k_XMLVC_ID);
        EXPECT_TRUE(facade.HasError());
    }
}

TEST(ValidatorErrors, AbortIsNeverRecorded)
{
    QoXMLValidator facade(nullptr, 52);
    NodeHolder document = NewDocument();
    facade.RecordException(MakeRecord(k_XMLVC_ElementValid, u"2.2.type", document.get()), true);
    // Taken before the abort is raised, so the final comparison shows that offering the abort to
    // the facade leaves the report text as it was.
    const std::u16string before = ReportText(facade);
    try
    {
        RaiseAbort();
    }
    catch (const QoXMLValidatorException& caught)
    {
        EXPECT_EQ(caught.kind, 240);
        // The abort's kind has no name in the kind table, so code that prints kind names has to
        // accept null.
        EXPECT_EQ(GetValidatorExceptionKindName(caught.kind), nullptr);
        // Append is true, so an ordinary record would make the list two long. The size stays 1 and
        // the current exception stays ElementValid, which shows that RecordException drops this
        // kind itself.
        facade.RecordException(caught, true);
    }
    EXPECT_EQ(facade.GetErrorList().size(), 1u);
    EXPECT_EQ(facade.GetCurrentException()->kind, k_XMLVC_ElementValid);
    EXPECT_EQ(ReportText(facade), before);
}

// A report with records is the text of the first record's message line; a record that no analyser
// explains names its condition.
TEST(ValidatorErrors, ReportNamesTheFirstRecordAndIsRebuiltAfterEachRecord)
{
    QoXMLValidator facade(nullptr, 52);
    NodeHolder document = NewDocument();
    struct Row
    {
        int32_t kind;
        const char16_t* clause;
        const char16_t* text;
    };
    // The first row shows how a condition name is built: the kind's name, a slash and the clause,
    // with the space in "2.2 type" written as an underscore. The third row has a null clause,
    // which is accepted. Kind 47 falls back to 'internal_error', and its clause "x" does not
    // appear in the text.
    const Row rows[] = {
        {k_XMLVC_ElementValid, u"2.2 type",
         u"INTERNAL ERROR: No message for error condition 'XMLVC/ElementValid/2.2_type'."},
        {k_XMLWFC_XMLProduction, u"", u"This file is not well-formed."},
        {k_Load_UnableToDetermineSchemaKind, nullptr,
         u"Unable to determine schema type (DTD,W3C Schema) of this file - is this really a schema "
         u"document?"},
        {47, u"x", u"INTERNAL ERROR: No message for error condition 'internal_error'."},
    };
    for (const Row& row : rows)
    {
        // Append is false, so each row's record takes the place of the previous one and is the
        // first record when the report is built.
        facade.RecordException(MakeRecord(row.kind, row.clause, document.get()), false);
        QoXMLValidatorErrorReport first;
        facade.GetErrorReport(first, nullptr);
        // Asked for again with nothing recorded in between: building the report twice must give
        // the same text, neither emptied nor added to.
        QoXMLValidatorErrorReport second;
        facade.GetErrorReport(second, nullptr);
        EXPECT_EQ(first.kind, row.kind);
        EXPECT_EQ(std::u16string(first.message.c_str()), row.text);
        EXPECT_EQ(std::u16string(second.message.c_str()), row.text);
        EXPECT_EQ(first.node, document.get());
        EXPECT_EQ(first.lastPosition, 2147483647);
    }
    facade.ClearExceptions();
    EXPECT_EQ(ReportText(facade), u"No error has been detected.");
}

TEST(ValidatorErrors, ClearingEmptiesEveryRecordList)
{
    QoXMLValidator facade(nullptr, 52);
    facade.RecordException(MakeRecord(k_XMLVC_ID, u"1"), true);
    // Warnings and pending records are pushed straight into the lists the getters return, as those
    // getters give access to the facade's own lists. ClearExceptions has to empty all three.
    facade.GetWarningRecords().push_back(MakeRecord(k_XMLVC_IDREF, u"w"));
    facade.GetPendingRecords().push_back(MakeRecord(k_Schema_cvc_particle, u"p"));
    facade.ClearExceptions();
    EXPECT_FALSE(facade.HasError());
    EXPECT_TRUE(facade.GetErrorList().empty());
    EXPECT_TRUE(facade.GetWarningRecords().empty());
    EXPECT_TRUE(facade.GetPendingRecords().empty());
}

TEST(ValidatorExceptionRecord, CopiesShareSymbolsAndCopyNestedRecords)
{
    QoSymbol value(u"v");
    QoXMLValidatorException record = MakeRecord(k_Schema_cvc_elt, u"1");
    record.value = value;
    QoXMLValidatorException member = MakeRecord(k_Schema_cvc_type, u"3.1");
    member.detail = value;
    member.flags = QoXMLValidatorException::FlagCollected | QoXMLValidatorException::FlagMember;
    record.nested.push_back(member);
    record.grouped = true;
    // The baseline is read after the nested record is in place, so it already counts the
    // references held by record.value, member.detail and the nested copy of member.
    const uint64_t references = value.GetRefCount();
    {
        QoXMLValidatorException copy = record;
        // The copy adds two references to the shared symbol: one for its own value and one for the
        // detail of its nested record.
        EXPECT_EQ(value.GetRefCount(), references + 2);
        ASSERT_EQ(copy.nested.size(), 1u);
        EXPECT_EQ(copy.nested[0].kind, k_Schema_cvc_type);
        EXPECT_EQ(copy.nested[0].clause, member.clause);
        EXPECT_TRUE(copy.grouped);
        // Emptying the copy's list must leave the original's nested record alone, which the size
        // check after the scope confirms.
        copy.nested.clear();
    }
    EXPECT_EQ(value.GetRefCount(), references);
    ASSERT_EQ(record.nested.size(), 1u);
    EXPECT_TRUE(record.nested[0].detail.IsSame(value));

    // The shared empty record has readable text in clause and sourceFile. Neither may be null, as
    // the checks build strings from them directly.
    const QoXMLValidatorException& empty = QoXMLValidatorException::GetEmpty();
    EXPECT_EQ(empty.kind, 0);
    EXPECT_EQ(std::u16string(empty.clause), u"");
    EXPECT_EQ(std::u16string(empty.sourceFile), u"");
    EXPECT_EQ(empty.node, nullptr);
    EXPECT_TRUE(empty.nested.empty());

    const QoXMLValidatorExceptionValue v =
        QoXMLValidatorExceptionValue::MakeWithNumber(7, value, QoSymbol(u"d"));
    EXPECT_EQ(v.number, 7u);
    EXPECT_EQ(QoXMLValidatorExceptionValue::Make(value, QoSymbol()).number, 0u);
    // The position keeps the symbol's bare pointer, so the symbol must outlive it.
    const QoXMLValidatorExceptionPosition position = QoXMLValidatorExceptionPosition::Make(value, 3);
    EXPECT_EQ(position.symbol, value.GetPointer());
    EXPECT_EQ(value.GetRefCount(), references + 1); // v holds one; the position holds none
}

TEST(ValidatorExceptionRecord, SubjectSelectsAPart)
{
    QoXMLValidatorException record(k_Schema_cvc_elt);
    record.value = QoSymbol(u"value");
    record.detail = QoSymbol(u"detail");
    record.firstComponent = QoSymbol(u"first");
    record.secondComponent = QoSymbol(u"second");
    struct Row
    {
        int32_t subject;
        const char16_t* part;
    };
    // Subjects 1 to 4 pick value, detail, first and second component. Numbers outside that range,
    // here 0 and 9, select no part and read as empty.
    const Row rows[] = {{0, u""}, {1, u"value"}, {2, u"detail"}, {3, u"first"}, {4, u"second"}, {9, u""}};
    for (const Row& row : rows)
    {
        record.subject = row.subject;
        QoSymbol part;
        EXPECT_EQ(SymbolText(record.GetSubject(part)), row.part) << row.subject;
        // Reading comes before writing, so each row sees its original text first. For 0 and 9 the
        // write has no part to go to, and reading back still gives empty text.
        record.SetSubject(QoSymbol(u"new"));
        EXPECT_EQ(SymbolText(record.GetSubject(part)), row.subject >= 1 && row.subject <= 4 ? u"new" : u"");
    }
    EXPECT_TRUE(record.value.EqualsText(u"new"));
    EXPECT_TRUE(record.secondComponent.EqualsText(u"new"));
}

TEST(ValidatorBaseLocations, StackKeepsTheInnermostLast)
{
    QoXMLValidator facade(nullptr, 52);
    const QoSymbol a(u"file:///a.xml");
    const QoSymbol b(u"file:///b.ent");
    EXPECT_TRUE(facade.IsAtDocumentLevel());
    facade.PushBaseLocation(a);
    // One location on the stack is the document itself and still counts as document level; a
    // second one, such as an entity's, ends that.
    EXPECT_TRUE(facade.IsAtDocumentLevel());
    facade.PushBaseLocation(b);
    EXPECT_FALSE(facade.IsAtDocumentLevel());
    EXPECT_TRUE(facade.GetCurrentBaseLocation().EqualsText(u"file:///b.ent"));
    // Looked up with a newly made symbol, so the match goes by the location's text and not by
    // passing the same variable.
    EXPECT_TRUE(facade.IsBaseLocationOnStack(QoSymbol(u"file:///a.xml")));
    EXPECT_FALSE(facade.IsBaseLocationOnStack(QoSymbol(u"file:///c.xml")));
    facade.PopBaseLocation();
    EXPECT_TRUE(facade.GetCurrentBaseLocation().EqualsText(u"file:///a.xml"));
    facade.PopBaseLocation();
    // Popping the last entry empties the stack but leaves the current location at a.xml. The
    // current location and the stack are therefore separate state, and the next check finds a.xml
    // no longer on the stack.
    EXPECT_TRUE(facade.GetCurrentBaseLocation().EqualsText(u"file:///a.xml"));
    EXPECT_FALSE(facade.IsBaseLocationOnStack(a));
    facade.PopBaseLocation(); // nothing left: nothing happens
    EXPECT_TRUE(facade.IsAtDocumentLevel());
    // A reset empties the stack and keeps the current location.
    facade.PushBaseLocation(b);
    facade.Reset(false);
    EXPECT_FALSE(facade.IsBaseLocationOnStack(b));
    EXPECT_TRUE(facade.GetCurrentBaseLocation().EqualsText(u"file:///b.ent"));
}

TEST(ValidatorRegistry, UnknownLocationsAreCountedAcrossFacades)
{
    const QoSymbol first = QoXMLValidator::MakeUnknownLocation();
    ASSERT_EQ(SymbolText(first).rfind(u"Unknown-", 0), 0u);
    // The prefix "Unknown-" is 8 characters long, so the number starts at index 8.
    const std::u16string digits = SymbolText(first).substr(8);
    const unsigned long long n = std::stoull(std::string(digits.begin(), digits.end()));
    // Other code in the same process may have taken numbers already, so only a lower bound is
    // checked. If the first call gave "Unknown-3", the next has to give "Unknown-4".
    EXPECT_GE(n, 1u);
    const std::string next = "Unknown-" + std::to_string(n + 1);
    EXPECT_EQ(SymbolText(QoXMLValidator::MakeUnknownLocation()), std::u16string(next.begin(), next.end()));
}

TEST(ValidatorRegistry, DocumentsAreFoundBySameLocation)
{
    QoXMLValidator facade(nullptr, 52);
    NodeHolder first = NewDocument();
    NodeHolder second = NewDocument();
    facade.RegisterDocument(first.get(), QoSymbol(u"file:///data/./A/b.xml"));
    struct Row
    {
        const char16_t* location;
        bool found;
    };
    // Matching ignores the scheme's case, resolves "." and ".." segments and takes backslashes as
    // slashes. The case of the path counts, so /data/a differs from /data/A, and a fragment such
    // as #top makes another location. A null location finds nothing.
    const Row rows[] = {
        {u"file:///data/A/b.xml", true},      {u"FILE:///data/A/x/../b.xml", true},
        {u"file:///data/a/b.xml", false},     {u"file:\\\\\\data\\A\\b.xml", true},
        {u"file:///data/A/b.xml#top", false}, {nullptr, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(facade.FindDocument(QoSymbol(row.location)), row.found ? first.get() : nullptr)
            << (row.location ? std::string(row.location,
                                           row.location + std::char_traits<char16_t>::length(row.location))
                             : "null");
    // Registering the location again gives it the new document.
    facade.RegisterDocument(second.get(), QoSymbol(u"file:///data/A/b.xml"));
    EXPECT_EQ(facade.FindDocument(QoSymbol(u"file:///data/A/b.xml")), second.get());

    // The entry keeps the spelling of its first registration, with "./" in it, although the second
    // document was registered under the shorter form.
    EXPECT_EQ(SymbolText(facade.GetDocumentLocation(second.get())), u"file:///data/./A/b.xml");
    first->GetStore()->SetSourceURL(u"/tmp/first.xml");
    // The first document lost its entry to the second, so its location now comes from its store's
    // source URL. The third has neither and gives null.
    EXPECT_EQ(SymbolText(facade.GetDocumentLocation(first.get())),
              std::u16string(first->GetStore()->GetSourceURL()));
    NodeHolder third = NewDocument();
    EXPECT_TRUE(facade.GetDocumentLocation(third.get()).IsNull());
}

TEST(ValidatorRegistry, SameLocationIgnoresSchemeCaseAndBuiltInNameCase)
{
    struct Row
    {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    // For http the host's case is ignored but the path's is not. The built-in names ignore case
    // throughout, yet two different built-in files stay different.
    const Row rows[] = {
        {u"file:///x/y.xsd", u"file:///x/y.xsd", true},
        {u"file:///x/y.xsd", u"file:///x/Y.xsd", false},
        {u"HTTP://Example.ORG/s.xsd", u"http://example.org/s.xsd", true},
        {u"http://example.org/S.xsd", u"http://example.org/s.xsd", false},
        {u"morvane://ystream/XMLSchema.xsd", u"morvane://ystream/xmlschema.xsd", true},
        {u"Morvane://YStream/xml.xsd", u"morvane://ystream/XML.XSD", true},
        {u"morvane://ystream/xml.xsd", u"morvane://ystream/xinclude.xsd", false},
        {u"/a/./b/../c.dtd", u"/a/c.dtd", true},
        {u"", u"", true},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(SameLocation(row.a, row.b), row.same);
        // Compared in both directions, since the order of the arguments must not matter.
        EXPECT_EQ(SameLocation(row.b, row.a), row.same);
        // Locations that are the same also hash alike, so the registry finds them.
        if (row.same)
        {
            EXPECT_EQ(QoXMLValidatorPath::Make(QoSymbol(row.a), nullptr).GetHash(),
                      QoXMLValidatorPath::Make(QoSymbol(row.b), nullptr).GetHash());
        }
    }
    QoSymbol path = QoXMLValidatorPath::Make(QoSymbol(u"file:///p.xml"), nullptr);
    EXPECT_TRUE(path.IsClass(QoXMLValidatorPath::Impl::GetPathClass()));
    QoSymbol text;
    EXPECT_TRUE(path.GetValueText(text).EqualsText(u"file:///p.xml"));
}

TEST(ValidatorFragments, ParsedByKindOnTheContextsStore)
{
    NodeHolder dtd(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
    QoXMLDataStore* store = dtd->GetStore();
    const uint64_t references = store->refCount;
    {
        // The facade lives in an inner scope so that its fragments are gone before the store's
        // reference count is compared with the starting one.
        QoXMLValidator facade(nullptr, 52);
        struct Row
        {
            int32_t kind;
            const char16_t* text;
            int32_t rootKind; // 0: no root
            bool wellFormedError;
        };
        // Kind 0 parses declarations into a DTD fragment; kinds 1 and 2 give an XML fragment, and
        // kind 2 accepts text beside elements. Malformed text gives no root and an error with the
        // well-formedness prefix. Kind 5 also gives no root, but without that prefix.
        const Row rows[] = {
            {0, u"<!ELEMENT a (b|c)*><!ATTLIST a id ID #IMPLIED><!ENTITY e 'x'>", QoXMLDataKind::DTDFragment,
             false},
            {2, u"text <b>bold</b> &amp; more", QoXMLDataKind::XMLFragment, false},
            {1, u"<root/>", QoXMLDataKind::XMLFragment, false},
            {0, u"<!ELEMENT a (b|>", 0, true},
            {2, u"<b>open", 0, true},
            {5, u"<root/>", 0, false},
        };
        size_t owned = 0;
        for (const Row& row : rows)
        {
            QoSymbol error;
            QoXMLData* root = facade.ParseFragment(QoSymbol(row.text), row.kind, error, dtd.get(), false);
            SCOPED_TRACE(std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
            if (row.rootKind == 0)
            {
                EXPECT_EQ(root, nullptr);
                EXPECT_EQ(SymbolText(error).rfind(u"Well-formedness violation: ", 0) == 0,
                          row.wellFormedError)
                    << std::string(SymbolText(error).begin(), SymbolText(error).end());
                if (row.wellFormedError)
                {
                    // The prefix is 27 characters long, so a longer text means that the parser's
                    // own message follows it.
                    EXPECT_GT(SymbolText(error).size(), 27u);
                }
                continue;
            }
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(error.IsNull());
            EXPECT_EQ(root->GetKind(), row.rootKind);
            EXPECT_EQ(root->GetStore(), store);
            EXPECT_TRUE(root->HasChildren());
            // Counts the successful parses alone, because failed ones leave nothing for the facade
            // to own.
            ++owned;
        }
        EXPECT_EQ(facade.GetFragmentCount(), owned);
        QoSymbol error;
        EXPECT_EQ(facade.ParseFragment(QoSymbol(), 0, error, dtd.get(), false), nullptr);

        // A kept fragment belongs to the caller.
        QoXMLData* kept = facade.ParseFragment(QoSymbol(u"<!ENTITY k 'v'>"), 0, error, dtd.get(), true);
        ASSERT_NE(kept, nullptr);
        // The count is unchanged because the last argument was true: the facade does not track
        // this root, and the caller has to delete it.
        EXPECT_EQ(facade.GetFragmentCount(), owned);
        kept->DeleteSelf();
        // The facade deletes its own when it ends.
    }
    EXPECT_EQ(store->refCount, references);
    // Fragments use the context's store but are not attached to the context node as children.
    EXPECT_FALSE(dtd->HasChildren());
}

TEST(ValidatorFragments, WithoutContextAFragmentHasAStoreOfItsOwn)
{
    QoXMLValidator facade(nullptr, 52);
    QoSymbol error;
    QoXMLData* root = facade.ParseFragment(QoSymbol(u"<!ENTITY e 'x'>"), 0, error, nullptr, false);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(QoXMLDataStore::IsDefaultStore(root->GetStore()));
    // Deletes the fragment behind root, so root must not be used after this call.
    facade.DeleteFragments();
    EXPECT_EQ(facade.GetFragmentCount(), 0u);
}

TEST(ValidatorSymbolSpace, ResetStartsANewRootSpace)
{
    QoXMLValidator facade(nullptr, 52);
    // This handle keeps the old space alive after the facade lets go of it, which makes the later
    // call to old->GetOwner() valid.
    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> old = facade.GetRootSymbolSpace();
    ASSERT_FALSE(old.IsNull());
    EXPECT_EQ(old->GetOwner(), &facade);
    const QoSymbol set = old->GetSet();
    QoSymbol name;
    EXPECT_TRUE(set.GetName(name).EqualsText(u"/"));
    EXPECT_FALSE(set.SetFindText(u"/entities").IsNull());
    EXPECT_FALSE(set.SetFindText(u"/unresolved").IsNull());

    facade.Reset(false);
    EXPECT_TRUE(facade.GetRootSymbolSpace().IsSame(old));
    facade.Reset(true);
    EXPECT_FALSE(facade.GetRootSymbolSpace().IsSame(old));
    // The replaced space has its owner cleared, so whoever still holds it cannot reach the facade
    // through it.
    EXPECT_EQ(old->GetOwner(), nullptr);
    EXPECT_EQ(facade.GetRootSymbolSpace()->GetOwner(), &facade);
}

// Callers that hold only the interface reach the facade's own operations.
TEST(ValidatorInterface, OperationsReachTheFacade)
{
    QoXMLValidator facade(nullptr, 52);
    QoXMLValidatorInterface& face = facade;
    EXPECT_EQ(face.GetVersion(), 1);
    EXPECT_EQ(face.GetDependencies(), nullptr);
    // Addresses are compared to show that the interface hands out the facade's own object and not
    // a copy.
    EXPECT_EQ(&face.GetRootSymbolSpace(), &facade.GetRootSymbolSpace());
    EXPECT_EQ(&face.GetInfo(), &facade.GetInfo());

    NodeHolder document = NewDocument();
    face.RegisterDocument(document.get(), QoSymbol(u"file:///data/i.xml"));
    EXPECT_EQ(facade.FindDocument(QoSymbol(u"file:///data/i.xml")), document.get());

    // Recorded through the facade and read through the interface, the reverse of the document
    // registration above, so state is shared in both directions.
    facade.RecordException(MakeRecord(3, u"2.1"), false);
    QoXMLValidatorErrorReport viaInterface;
    face.GetErrorReport(viaInterface, nullptr);
    EXPECT_EQ(std::u16string(viaInterface.message.c_str()), ReportText(facade));
    EXPECT_EQ(viaInterface.kind, 3);
}
