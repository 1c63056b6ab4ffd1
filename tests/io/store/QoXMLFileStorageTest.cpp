/*
 * Drives a QoXMLFileStorage against files written into a StoreFolder and checks the rules its
 * records keep: one record per location, what a failed load or save leaves behind, when a change
 * on disk is reported, and how text and trees pass to and from files. The fixtures hold a folder,
 * a handler and a store of their own, so tests share no records. Most cases open, load or save
 * through the store and then judge the outcome by a look-up, the element count or the bytes in the
 * file. The last part moves the working folder of the process to test relative paths, and compares
 * indexed look-ups with plain walks over the records after random steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/store/QoXMLCatalog.h"
#include "tests/io/store/StoreTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfilestoragetest
{
namespace
{
using namespace storetest;

// Wraps a string in a memory frame buffer; the length goes along, so no terminator is relied on.
// The argument is often a temporary that dies with the calling statement, while
// OwnSaveIsNotAChange saves the buffer one statement later, so the buffer must not depend on the
// string's own memory.
QoTextFrameBuffer MemoryText(const std::u16string& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

// gtest builds a new fixture object for each TEST_F, so the store starts with no elements; the
// exact element and edge counts in the tests rest on that.
class StoreTest : public ::testing::Test
{
protected:
    // The file need not exist for a record to be opened: several tests open names they never
    // write. A null `created` is accepted when the caller does not care whether the record is new.
    QoXMLFileStorageRecord* Open(const std::string& name, bool* created = nullptr)
    {
        return store.OpenRecord(folder.Location(name).c_str(), nullptr, nullptr, created);
    }
    // Looks a location up with no owner, so no dependency edge is added, and with false as the
    // last argument, so that records switched off with SetEnabled(false) are found as well. That
    // makes it fit for asking whether the store still holds a record at all.
    QoXMLFileStorageRecord* Find(const QoString& location)
    {
        QoXMLFileError error;
        return store.FindRecord(location.c_str(), nullptr, error, false);
    }
    // A record that has read its file, as a loaded document's record has.
    QoXMLFileStorageRecord* Loaded(const std::string& name, const std::string& bytes, time_t time)
    {
        // The file is written and dated before the record reads it, so the record takes the fixed
        // time. Dating it after LoadText would look like a change made by another program and be
        // reported by CollectChangedRecords.
        StoreFolder::Write(folder.File(name), bytes);
        SetFileTime(folder.File(name), time);
        QoXMLFileStorageRecord* record = Open(name);
        QoTextFrameBuffer text;
        record->LoadText(text, true, nullptr, nullptr);
        return record;
    }

    // Members are destroyed in reverse order, so the store goes first, while the handler it holds
    // by pointer is still alive. Keep `store` last: declared earlier, it would outlive its
    // handler.
    StoreFolder folder;
    KeepMarkHandler handler;
    QoXMLFileStorage store{nullptr, nullptr, nullptr, &handler};
};

TEST_F(StoreTest, OpeningTwiceGivesTheSameRecord)
{
    bool created = false;
    QoXMLFileStorageRecord* first = Open("a.xml", &created);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(first->IsEnabled());
    // An .xml name gives document kind 1, and the .dtd name opened at the end gives 0, although
    // neither file has been written: the name alone decides.
    EXPECT_EQ(first->GetDocumentKind(), 1);
    EXPECT_EQ(first->GetStorage(), &store);

    // Both flags are set by hand so that the second Open can be seen to clear them. The pointer
    // stays the same and GetFlags() drops to 0.
    first->SetFlags(QoDependenciesElement::FlagChanged | QoDependenciesElement::FlagDependencyChanged, true);
    QoXMLFileStorageRecord* second = Open("a.xml", &created);
    EXPECT_EQ(second, first);
    EXPECT_FALSE(created);
    EXPECT_EQ(second->GetFlags(), 0u);
    EXPECT_EQ(store.GetElementCount(), 1u);
    EXPECT_EQ(Open("b.dtd")->GetDocumentKind(), 0);
}

TEST_F(StoreTest, LocalPathsCompareExactly)
{
    // On this system the names differ only in case and still name two files.
    QoXMLFileStorageRecord* lower = Open("onto.owl");
    QoXMLFileStorageRecord* upper = Open("ONTO.owl");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(Find(folder.Location("onto.owl")), lower);
    EXPECT_EQ(Find(folder.Location("ONTO.owl")), upper);
    // No folding of "." segments.
    EXPECT_EQ(Find(storetest::U16(folder.Path().string() + "/./onto.owl")), nullptr);
    // An empty location matches nothing, even with two records in the store.
    EXPECT_EQ(Find(QoString()), nullptr);
}

TEST_F(StoreTest, FileURLsFindTheRecordOfTheirPath)
{
    QoXMLFileStorageRecord* record = Open("a b.xml");
    // "%20" decodes to the space in "a b.xml", so the URL and the plain path name one file.
    // Without the decoding the store would make a second record and the count would be 2.
    const QoString url = storetest::U16("file://" + folder.Path().string() + "/a%20b.xml");
    EXPECT_EQ(store.OpenRecord(url.c_str(), nullptr, nullptr, nullptr), record);
    EXPECT_EQ(store.GetElementCount(), 1u);
}

TEST_F(StoreTest, OtherLocationsCompareAsPaths)
{
    // Scheme and host without case, a backslash as '/', the path itself exactly.
    QoXMLFileStorageRecord* record =
        store.OpenRecord(u"http://example.org/Onto/a.owl", nullptr, nullptr, nullptr);
    EXPECT_EQ(Find(QoString(u"HTTP://EXAMPLE.ORG/Onto/a.owl")), record);
    EXPECT_EQ(Find(QoString(u"http:\\\\example.org\\Onto\\a.owl")), record);
    EXPECT_EQ(Find(QoString(u"http://example.org/onto/a.owl")), nullptr);
    // Dot segments stay significant for these locations too: "/Onto/./a.owl" and "/Onto/a.owl" are
    // two locations.
    EXPECT_EQ(Find(QoString(u"http://example.org/Onto/./a.owl")), nullptr);
}

TEST_F(StoreTest, FindWithOwnerAddsTheDependencyAndTracks)
{
    QoXMLFileStorageRecord* record = Open("a.xml");
    FakeDocument document;
    store.AddElement(&document);
    // Tracking is on only around the one look-up, so the list of touched elements holds the record
    // found there and nothing from Open or AddElement before it.
    store.SetRecordTracking(true);
    QoXMLFileError error;
    EXPECT_EQ(store.FindRecord(folder.Location("a.xml").c_str(), &document, error, false), record);
    store.SetRecordTracking(false);
    ASSERT_EQ(store.GetTouchedElements().size(), 1u);
    EXPECT_EQ(store.GetTouchedElements()[0], record);
    EXPECT_EQ(store.GetEdgeCount(), 1u);

    // Closing the document releases the record that only it used.
    EXPECT_EQ(store.MarkChangedAndNotify(&document, true), 2);
    EXPECT_EQ(Find(folder.Location("a.xml")), nullptr);
}

TEST_F(StoreTest, InactiveRecordsAreFoundOnlyWhenAsked)
{
    QoXMLFileStorageRecord* record = Open("a.xml");
    record->SetEnabled(false);
    QoXMLFileError error;
    // The two flags read in opposite ways: true hides a disabled record in FindRecord, while false
    // hides it in FindRecordByURL. Mixing them up would bring inactive records back into ordinary
    // look-ups.
    EXPECT_EQ(store.FindRecord(folder.Location("a.xml").c_str(), nullptr, error, true), nullptr);
    EXPECT_EQ(store.FindRecordByURL(folder.Location("a.xml").c_str(), false, nullptr), nullptr);
    EXPECT_EQ(Find(folder.Location("a.xml")), record);
}

TEST_F(StoreTest, ReopeningAnInactiveRecordDropsItsContent)
{
    StoreFolder::Write(folder.File("a.xml"), "<a/>");
    // The record is given everything a reopening has to drop: text, a tree, a maintainer that is
    // not its own, and an edge from the record of b.xml. Each of them is checked again after the
    // second Open.
    QoXMLFileStorageRecord* record = Open("a.xml");
    QoTextFrameBuffer text;
    record->LoadText(text, true, nullptr, nullptr);
    // SetDocument hands the tree over to the record; the test does not delete it, and it must not
    // be used once the record has been reopened.
    record->SetDocument(CreateDocumentNodeForKind(1));
    record->UseNeutralMaintainer();
    QoXMLFileStorageRecord* user = Open("b.xml");
    store.AddDependency(user, record);
    record->SetEnabled(false);

    // The same record object comes back, so pointers to it remain usable, but it returns as empty
    // as a new one and without users: the edge count falls from 1 to 0.
    EXPECT_EQ(Open("a.xml"), record);
    EXPECT_FALSE(record->HasTextBuffer());
    EXPECT_EQ(record->GetDocumentNode(), nullptr);
    EXPECT_TRUE(record->HasOwnMaintainer());
    EXPECT_EQ(store.GetEdgeCount(), 0u);
}

TEST_F(StoreTest, LoadTextBufferCopiesTheTextIntoMemory)
{
    StoreFolder::Write(folder.File("a.xml"), "<a>text</a>");
    FakeDocument document;
    store.AddElement(&document);
    QoTextFrameBuffer text;
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    store.LoadTextBuffer(text, folder.Location("a.xml").c_str(), error, &record, &document, nullptr, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(TextOf(text), "<a>text</a>");
    // Kind 1 is also what a record reports after SaveTextAs from a memory buffer, so here it shows
    // that the text no longer hangs on the open file.
    EXPECT_EQ(text->GetSourceKind(), 1);
    EXPECT_EQ(record->GetTextBufferKind(), 1);
    EXPECT_EQ(store.GetEdgeCount(), 1u);
    store.RemoveUnregistered(store.GetTouchedElements());
}

TEST_F(StoreTest, FailedTextLoadOfANewLocationLeavesNoRecord)
{
    // Reporting is switched on beforehand so that two things can be seen after the failure: the
    // store leaves the setting as it found it, and no messages stay filed under the location that
    // could not be read.
    handler.SetReportingEnabled(true);
    QoTextFrameBuffer text;
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    store.LoadTextBuffer(text, folder.Location("missing.xml").c_str(), error, &record, nullptr, nullptr,
                         nullptr);
    EXPECT_FALSE(text);
    // The location was new to the store, so the failed load must leave the caller a null pointer
    // rather than one to a record that is gone.
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindNotFound);
    EXPECT_EQ(store.GetElementCount(), 0u);
    EXPECT_TRUE(handler.IsReportingEnabled());
    EXPECT_EQ(handler.GetMessages(QoResourceIdentifier(folder.Location("missing.xml").c_str())), nullptr);
}

TEST_F(StoreTest, FailedTextLoadOfAnOpenLocationKeepsTheRecord)
{
    // Opening the location first is what differs from the test above: a record that existed before
    // the load outlives its failure, since others may hold pointers to it.
    QoXMLFileStorageRecord* record = Open("missing.xml");
    QoTextFrameBuffer text;
    QoXMLFileError error;
    store.LoadTextBuffer(text, folder.Location("missing.xml").c_str(), error, nullptr, nullptr, nullptr,
                         nullptr);
    EXPECT_FALSE(text);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindNotFound);
    EXPECT_EQ(Find(folder.Location("missing.xml")), record);
}

TEST_F(StoreTest, SaveTextAsWritesAndRegisters)
{
    QoXMLFileError error;
    QoIOEncoderOptions encode;
    encode.spec.name = u"UTF-8";
    // Two conversions are checked at once. U+00E9 becomes the two UTF-8 bytes C3 A9, and the lone
    // carriage return at the end becomes the requested line end "\n".
    QoXMLFileStorageRecord* record =
        store.SaveTextAs(MemoryText(u"<a>\u00E9</a>\r"), folder.Location("new.xml").c_str(), error, nullptr,
                         nullptr, QoIOAccessOptions(), encode, u"\n");
    ASSERT_NE(record, nullptr) << error.GetMessage().ToUTF8String();
    EXPECT_EQ(StoreFolder::Read(folder.File("new.xml")), "<a>\xC3\xA9</a>\n");
    EXPECT_EQ(Find(folder.Location("new.xml")), record);
    EXPECT_TRUE(record->IsBacked());
    EXPECT_TRUE(record->FileExists());
    EXPECT_EQ(record->GetDocumentNode(), nullptr);
    EXPECT_EQ(record->GetTextBufferKind(), 1);

    // A given record moves to the new location.
    QoXMLFileStorageRecord* moved =
        store.SaveTextAs(MemoryText(u"<b/>"), folder.Location("other.xml").c_str(), error, record, nullptr,
                         QoIOAccessOptions(), encode, nullptr);
    EXPECT_EQ(moved, record);
    EXPECT_EQ(record->GetIdentifierText().ToUTF8String(), folder.File("other.xml"));
    EXPECT_EQ(StoreFolder::Read(folder.File("other.xml")), "<b/>");
    EXPECT_EQ(Find(folder.Location("new.xml")), nullptr);
}

TEST_F(StoreTest, FailedSaveTextAsKeepsTheOldFile)
{
    StoreFolder::Write(folder.File("a.xml"), "<old/>");
    QoXMLFileError error;
    QoIOEncoderOptions encode;
    // An encoding name that cannot be resolved makes the save fail. The old bytes must still be
    // there afterwards, so the store may not empty the target before it knows that it can write,
    // and no record may be left for the attempt.
    encode.spec.name = u"x-no-such-encoding";
    EXPECT_EQ(store.SaveTextAs(MemoryText(u"<new/>"), folder.Location("a.xml").c_str(), error, nullptr,
                               nullptr, QoIOAccessOptions(), encode, nullptr),
              nullptr);
    EXPECT_NE(error.GetKind(), QoXMLFileError::KindNone);
    EXPECT_EQ(StoreFolder::Read(folder.File("a.xml")), "<old/>");
    EXPECT_EQ(store.GetElementCount(), 0u);
}

// --- changes on disk ---

TEST_F(StoreTest, FileChangedByAnotherProgramIsReportedOnce)
{
    QoXMLFileStorageRecord* record = Loaded("a.xml", "<a/>", 1000000000);
    // A collection straight after loading has to come back empty; otherwise the report further
    // down could be a leftover of the load rather than the change.
    QoChangedRecords none;
    store.CollectChangedRecords(none);
    EXPECT_EQ(none.GetCount(), 0u);

    StoreFolder::Write(folder.File("a.xml"), "<a>changed</a>");
    // The date is set 100 seconds later explicitly, so the result does not depend on the clock or
    // on how fast the test runs.
    SetFileTime(folder.File("a.xml"), 1000000100);
    QoChangedRecords changed;
    store.CollectChangedRecords(changed);
    ASSERT_EQ(changed.GetCount(), 1u);
    EXPECT_EQ(changed.GetRecord(0), record);
    EXPECT_EQ(record->GetChangeState().changed, 1);

    // The file-alert logic takes the new times; the same change is not reported again.
    changed.RefreshAll();
    QoChangedRecords again;
    store.CollectChangedRecords(again);
    EXPECT_EQ(again.GetCount(), 0u);
}

TEST_F(StoreTest, ChangeWithinTheSameSecondIsSeen)
{
    Loaded("a.xml", "<a/>", 1000000000);
    StoreFolder::Write(folder.File("a.xml"), "<b/>");
    // The new time lies half a second after the old one, within the same whole second, and "<a/>"
    // and "<b/>" are both four bytes long. Neither a comparison in whole seconds nor the size
    // could show this change; only the finer part of the file time does.
    SetFileTime(folder.File("a.xml"), 1000000000, 500000000);
    QoChangedRecords changed;
    store.CollectChangedRecords(changed);
    EXPECT_EQ(changed.GetCount(), 1u);
}

TEST_F(StoreTest, OwnSaveIsNotAChange)
{
    QoXMLFileStorageRecord* record = Loaded("a.xml", "<a/>", 1000000000);
    record->SetTextBuffer(MemoryText(u"<a>saved</a>"));
    QoXMLFileError error;
    // Saving gives the file a new time. The record has to take that time over itself, or its own
    // write would come back as a change made by someone else.
    ASSERT_TRUE(record->Save(error, nullptr));
    QoChangedRecords changed;
    store.CollectChangedRecords(changed);
    EXPECT_EQ(changed.GetCount(), 0u);
}

TEST_F(StoreTest, VanishedFileIsReportedOnce)
{
    QoXMLFileStorageRecord* record = Loaded("a.xml", "<a/>", 1000000000);
    std::filesystem::remove(folder.File("a.xml"));
    QoChangedRecords first;
    store.CollectChangedRecords(first);
    ASSERT_EQ(first.GetCount(), 1u);
    // Starting at -1 shows that the 0 really comes from GetFileTime. The first collection has
    // already set the time of the vanished file to 0, and so the second one stays silent without a
    // RefreshAll in between.
    int64_t time = -1;
    record->GetFileTime(time);
    EXPECT_EQ(time, 0);
    QoChangedRecords second;
    store.CollectChangedRecords(second);
    EXPECT_EQ(second.GetCount(), 0u);
}

TEST_F(StoreTest, OnlyWatchedBackedRecordsAreReportedWhileChecksAreOn)
{
    // Three records whose files all get a new date, of which one may be reported: a.xml is not
    // watched, b.xml is no longer backed, and c.xml is left as loaded.
    QoXMLFileStorageRecord* unwatched = Loaded("a.xml", "<a/>", 1000000000);
    unwatched->SetWatched(false);
    QoXMLFileStorageRecord* unbacked = Loaded("b.xml", "<b/>", 1000000000);
    unbacked->ClearBacked();
    Loaded("c.xml", "<c/>", 1000000000);
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        SetFileTime(folder.File(name), 1000000100);

    // A collection while checks are off must not take over the new file times either. If it did,
    // c.xml would look unchanged in the second collection and the change would be lost.
    store.SetChangeChecksEnabled(false);
    QoChangedRecords off;
    store.CollectChangedRecords(off);
    EXPECT_EQ(off.GetCount(), 0u);
    store.SetChangeChecksEnabled(true);
    QoChangedRecords on;
    store.CollectChangedRecords(on);
    ASSERT_EQ(on.GetCount(), 1u);
    EXPECT_EQ(on.GetRecord(0)->GetIdentifierText().ToUTF8String(), folder.File("c.xml"));
}

TEST_F(StoreTest, ChangedRecordsPutLinkedRecordsFirst)
{
    QoXMLFileStorageRecord* a = Open("a.xml");
    QoXMLFileStorageRecord* b = Open("b.xml");
    QoXMLFileStorageRecord* c = Open("c.xml");
    QoXMLFileStorageRecord* d = Open("d.xml");
    QoChangedRecords list;
    // The flags after the record are link, modified and changed. Records with a link go to the
    // front, and within both groups the order of adding holds: a, b, c, d become b, d, a, c. The
    // link flag is set for b and d, the modified flag for b and c, hence both counts of 2.
    list.Add(a, false, false, true);
    list.Add(b, true, true, true);
    list.Add(c, false, true, true);
    list.Add(d, true, false, false);
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetRecord(0), b);
    EXPECT_EQ(list.GetRecord(1), d);
    EXPECT_EQ(list.GetRecord(2), a);
    EXPECT_EQ(list.GetRecord(3), c);
    EXPECT_EQ(list.GetLinkedCount(), 2u);
    EXPECT_EQ(list.GetModifiedCount(), 2u);
    // Add also writes the flags into the record's own change state: d was added as linked but not
    // changed, so it shows changed 0 and hasLink 1.
    EXPECT_EQ(d->GetChangeState().changed, 0);
    EXPECT_EQ(d->GetChangeState().hasLink, 1);
}

TEST_F(StoreTest, ChangedDocumentsAreToldThroughTheProductStore)
{
    FakeApplication application;
    OntoforgeXMLFileStorage product(nullptr, &application);
    // With an application given, the base folder comes from it and ends in a slash; without one it
    // is the folder of the running program, as BaseFolderWithoutApplicationIsTheProgramFolder
    // checks.
    EXPECT_EQ(product.GetBaseFolder().ToUTF8String(), "/opt/ontoforge/");
    QoXMLFileStorageRecord* record =
        product.OpenRecord(folder.Location("a.xml").c_str(), nullptr, nullptr, nullptr);
    FakeDocument accepting;
    FakeDocument refusing;
    refusing.acceptsOutsideChanges = false;
    QoXMLFileStorageRecord* other =
        product.OpenRecord(folder.Location("b.xml").c_str(), nullptr, nullptr, nullptr);
    record->SetDocumentLink(&accepting);
    other->SetDocumentLink(&refusing);
    // Both records get the same state, so the different counts can only come from
    // acceptsOutsideChanges. The call still returns true although one of the two documents
    // refuses.
    QoXMLFileStorageChangeState state;
    state.changed = 1;
    state.hasLink = 1;
    record->SetChangeState(state);
    other->SetChangeState(state);
    EXPECT_TRUE(product.ReloadChangedRecords({record, other}));
    EXPECT_EQ(accepting.outsideChanges, 1);
    EXPECT_EQ(refusing.outsideChanges, 0);
    // The documents are locals declared after the product store, so they are destroyed before it.
    // Clearing the links first keeps the records from pointing to dead documents while the store
    // is taken down.
    record->SetDocumentLink(nullptr);
    other->SetDocumentLink(nullptr);
}

TEST_F(StoreTest, ARecordLeavingTheProductStoresGraphTellsItsDocument)
{
    FakeApplication application;
    OntoforgeXMLFileStorage product(nullptr, &application);
    QoXMLFileStorageRecord* record =
        product.OpenRecord(folder.Location("a.xml").c_str(), nullptr, nullptr, nullptr);
    QoXMLFileStorageRecord* other =
        product.OpenRecord(folder.Location("b.xml").c_str(), nullptr, nullptr, nullptr);
    FakeDocument document;
    FakeDocument bystander;
    record->SetDocumentLink(&document);
    other->SetDocumentLink(&bystander);
    // Changed without its dependencies: taken out of the graph, not released.
    EXPECT_EQ(product.MarkChangedAndNotify(record, false), 1);
    EXPECT_EQ(document.removals, 1);
    // The second record with a linked document shows that only the document of the record that
    // leaves is told, not every document in the store.
    EXPECT_EQ(bystander.removals, 0);
    record->SetDocumentLink(nullptr);
    other->SetDocumentLink(nullptr);
    // Taken out of the graph but not released, the record belongs to the test now; the store's
    // destruction would no longer free it.
    delete record;
}

TEST_F(StoreTest, ProductStoreFilesRecordsWithDocumentsUnderTheCurrentDocument)
{
    FakeApplication application;
    OntoforgeXMLFileStorage product(nullptr, &application);
    QoXMLFileStorageRecord* plain =
        product.CreateRecord(QoResourceIdentifier(folder.Location("a.xml").c_str()));
    product.AddRecord(plain);
    QoXMLFileStorageRecord* withTree =
        product.CreateRecord(QoResourceIdentifier(folder.Location("b.xml").c_str()));
    // The tree has to be in place before AddRecord. Both records are added in the same way, and
    // only the one that holds a tree at that moment turns up in the application's current
    // document.
    withTree->SetDocument(CreateDocumentNodeForKind(1));
    product.AddRecord(withTree);
    ASSERT_EQ(application.document.GetRecords().size(), 1u);
    EXPECT_EQ(application.document.GetRecords()[0], withTree);
}

TEST_F(StoreTest, ListenersHearOfAddedRecords)
{
    struct Listener : QoXMLFileStorageListener
    {
        void OnRecordAdded(QoXMLFileStorageRecord* record) override { added.push_back(record); }
        std::vector<QoXMLFileStorageRecord*> added;
    } listener;
    store.AddListener(&listener);
    QoXMLFileStorageRecord* record = Open("a.xml");
    // Three openings, one notice: this one finds the record that exists already, and the opening
    // of b.xml comes after the listener has been removed.
    Open("a.xml");
    store.RemoveListener(&listener);
    Open("b.xml");
    ASSERT_EQ(listener.added.size(), 1u);
    EXPECT_EQ(listener.added[0], record);
}

TEST_F(StoreTest, UntitledRecordsAreFoundByFileName)
{
    QoXMLFileStorageRecord* backed = Loaded("a.xml", "<a/>", 1000000000);
    QoXMLFileStorageRecord* untitled =
        store.CreateRecordAndAdd(QoResourceIdentifier(u"http://host/dir/Untitled1.xml"), nullptr);
    EXPECT_EQ(store.FindRecordByName(u"Untitled1.xml"), untitled);
    // The file name is compared with case, so "untitled1.xml" does not find "Untitled1.xml". A
    // record backed by a file is passed over even when its name fits, which is why a.xml is found
    // only after ClearBacked.
    EXPECT_EQ(store.FindUntitledRecord(u"untitled1.xml"), nullptr);
    EXPECT_EQ(store.FindUntitledRecord(u"a.xml"), nullptr);
    backed->ClearBacked();
    EXPECT_EQ(store.FindUntitledRecord(u"a.xml"), backed);
}

TEST_F(StoreTest, ReleaseByLocation)
{
    Open("a.xml");
    // The result is the number of records released: 0 for a location no record has, 1 for the one
    // that is open, and 0 for a null record, which is accepted.
    EXPECT_EQ(store.ReleaseRecordByURL(folder.Location("b.xml").c_str()), 0);
    EXPECT_EQ(store.ReleaseRecordByURL(folder.Location("a.xml").c_str()), 1);
    EXPECT_EQ(store.GetElementCount(), 0u);
    EXPECT_EQ(store.ReleaseRecord(nullptr, true), 0);
}

TEST_F(StoreTest, FirstElementAndRecordIteration)
{
    // The first element stands where the product's store has the validator's pool.
    QoDependenciesElement* first = new QoDependenciesElement();
    {
        QoXMLFileStorage withPool(nullptr, nullptr, first, &handler);
        // The first element counts as an element but is no record, so the count is 1 while the
        // iteration over records finds none.
        EXPECT_EQ(withPool.GetElementCount(), 1u);
        EXPECT_EQ(withPool.FirstRecord(), nullptr);
        QoXMLFileStorageRecord* a =
            withPool.OpenRecord(folder.Location("a.xml").c_str(), nullptr, nullptr, nullptr);
        QoXMLFileStorageRecord* b =
            withPool.OpenRecord(folder.Location("b.xml").c_str(), nullptr, nullptr, nullptr);
        std::vector<QoXMLFileStorageRecord*> seen;
        // NextRecord goes on from a position kept in the store, the one CurrentRecord reads, so
        // only one such iteration can run at a time. The order of a and b is left open; the test
        // asks only that both turn up.
        for (QoXMLFileStorageRecord* r = withPool.FirstRecord(); r; r = withPool.NextRecord())
        {
            EXPECT_EQ(withPool.CurrentRecord(), r);
            seen.push_back(r);
        }
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
        EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
    }
    // The graph released the first element with everything else (the sanitizers see a leak
    // otherwise).
}

TEST(StoreKinds, MapDocumentKind)
{
    KeepMarkHandler handler;
    QoXMLFileStorage store(nullptr, nullptr, nullptr, &handler);
    // Type -1 gives 5 and type 1 gives 0 whatever the flag is; for type 0 the flag chooses between
    // 1 (set) and 2 (not set). A type beyond the low ones, such as 7, gives 1.
    const struct
    {
        int type;
        bool flag;
        int kind;
    } cases[] = {{-1, false, 5}, {-1, true, 5}, {0, true, 1},  {0, false, 2}, {1, false, 0},
                 {1, true, 0},   {2, false, 1}, {3, false, 3}, {7, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(store.MapDocumentKind(c.type, c.flag), c.kind) << c.type << " " << c.flag;

    // The extension counts without regard to case, but it needs its dot: a file named just "dtd"
    // is kind 1.
    EXPECT_EQ(store.KindFromName(u"/x/catalog.DTD"), 0);
    EXPECT_EQ(store.KindFromName(u"/x/a.dtd"), 0);
    EXPECT_EQ(store.KindFromName(u"/x/a.xml"), 1);
    EXPECT_EQ(store.KindFromName(u"/x/dtd"), 1);
}

TEST(StoreKinds, DocumentNodesByKind)
{
    // Asking for a kind and reading it back from the tree are not inverse. Kinds 3 and 5 build an
    // ordinary XML document, which reads back as 1, so code that needs the requested kind has to
    // keep it apart from the tree.
    const struct
    {
        int kind;
        int treeKind;
        int nodeKind;
    } cases[] = {{0, 0, QoXMLDataKind::DTDDocument},
                 {1, 1, QoXMLDataKind::XMLDocument},
                 {2, 2, QoXMLDataKind::XMLEntity},
                 {3, 1, QoXMLDataKind::XMLDocument},
                 {5, 1, QoXMLDataKind::XMLDocument}};
    for (const auto& c : cases)
    {
        QoXMLData* node = CreateDocumentNodeForKind(c.kind);
        EXPECT_EQ(node->GetKind(), c.nodeKind) << c.kind;
        EXPECT_EQ(DocumentKindOfTree(node), c.treeKind) << c.kind;
        delete node;
    }
    // A null tree reads as 5, the same value that LoadDocument takes as the request to choose the
    // kind from the name.
    EXPECT_EQ(DocumentKindOfTree(nullptr), 5);
}

TEST(StoreKinds, BaseFolderWithoutApplicationIsTheProgramFolder)
{
    KeepMarkHandler handler;
    QoXMLFileStorage store(nullptr, nullptr, nullptr, &handler);
    const std::string folder = store.GetBaseFolder().ToUTF8String();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::filesystem::path(folder + "x").parent_path(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
}
} // namespace

// --- documents ---

namespace
{
// Adds whole-document loading to the store fixture. Ownership of trees matters in these tests: a
// tree held by a record must not be deleted by the test, while one the store did not take over
// must be.
class DocumentTest : public StoreTest
{
protected:
    QoXMLData* Load(const std::string& name, int kind, QoXMLFileStorageRecord** record = nullptr,
                    bool copyToMemory = false)
    {
        // The error is shared by the calls of a test, so it is emptied first; what it holds after
        // Load then belongs to that load alone. `record` stays optional.
        error = QoXMLFileError();
        return store.LoadDocument(folder.Location(name).c_str(), kind, error, record, nullptr, nullptr,
                                  nullptr, copyToMemory);
    }

    QoXMLFileError error;
};

TEST_F(DocumentTest, KindFiveChoosesByExtension)
{
    StoreFolder::Write(folder.File("grammar.dtd"), "<!ELEMENT a (#PCDATA)>");
    StoreFolder::Write(folder.File("CATALOG.DTD"), "<!ELEMENT b EMPTY>");
    StoreFolder::Write(folder.File("doc.xml"), "<a>text</a>");
    // Kind 5 leaves the choice to the file name. The record then carries the kind that was settled
    // on, 0 or 1, and not the 5 it was asked with.
    const struct
    {
        const char* name;
        int treeKind;
    } cases[] = {{"grammar.dtd", 0}, {"CATALOG.DTD", 0}, {"doc.xml", 1}};
    for (const auto& c : cases)
    {
        QoXMLFileStorageRecord* record = nullptr;
        QoXMLData* document = Load(c.name, 5, &record);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->GetDocumentKind(), c.treeKind) << c.name;
        // The text read from the file is not kept, only the tree.
        EXPECT_FALSE(record->HasTextBuffer()) << c.name;
        ASSERT_NE(document, nullptr) << c.name << ": " << error.GetMessage().ToUTF8String();
        EXPECT_EQ(DocumentKindOfTree(document), c.treeKind) << c.name;
        EXPECT_EQ(record->GetDocumentNode(), document);
    }
}

// A DTD file loads as a DTD document: its text declaration, declarations, references and sections.
TEST_F(DocumentTest, DTDFilesLoadAsDTDDocuments)
{
    StoreFolder::Write(folder.File("part.mod"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<!ENTITY % on \"INCLUDE\">\n"
                                                "<![%on;[<!ELEMENT a ANY>]]>\n"
                                                "<![INCLUDE[<!ELEMENT b (a)*>]]><![IGNORE[<!ELEMENT c>]]>\n");
    // The extension .mod says nothing about a DTD, so kind 0 has to be asked for explicitly here;
    // kind 5 would go by the name.
    QoXMLFileStorageRecord* record = nullptr;
    QoXMLData* document = Load("part.mod", 0, &record);
    ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();
    EXPECT_EQ(document->GetKind(), QoXMLDataKind::DTDDocument);
    EXPECT_EQ(record->GetDocumentKind(), 0);
    int sections = 0;
    // Conditional sections are kept in the tree as text nodes that begin with '<', unlike the line
    // breaks between declarations. The three are the one whose keyword is the reference %on;, the
    // INCLUDE section and the IGNORE section, so even ignored content is preserved.
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
        if (pos->node->GetKind() == QoXMLDataKind::Text && pos->node->GetText()[0] == u'<')
            ++sections;
    EXPECT_EQ(sections, 3);

    // A broken DTD fails with the scanner's message.
    StoreFolder::Write(folder.File("broken.dtd"), "<!ELEMENT a EMPTY>\n<![INCLUDE[<!ELEMENT b EMPTY>");
    EXPECT_EQ(Load("broken.dtd", 5), nullptr);
    EXPECT_EQ(error.GetMessage().ToUTF8String(), "More characters are grammatically required");
}

TEST_F(DocumentTest, LoadingAgainGivesTheSameTree)
{
    StoreFolder::Write(folder.File("doc.xml"), "<a/>");
    QoXMLData* first = Load("doc.xml", 1);
    ASSERT_NE(first, nullptr);
    // The second load returns the tree the record already holds instead of parsing the file anew,
    // so pointers into the first result are not pulled away by a second caller.
    EXPECT_EQ(Load("doc.xml", 1), first);
    EXPECT_EQ(store.FindRecordByTree(first)->GetIdentifierText().ToUTF8String(), folder.File("doc.xml"));
    EXPECT_EQ(store.FindRecordByTree(nullptr), nullptr);
}

// Blank text between elements is left out unless the store keeps it; then loading and parsing
// again both keep it.
TEST_F(DocumentTest, BlankTextBetweenElementsOnlyWhenKept)
{
    // Two files with equal content are needed: loading dropped.xml a second time would only return
    // the tree already held, whatever the new setting is.
    StoreFolder::Write(folder.File("dropped.xml"), "<a> <b/>\n</a>");
    StoreFolder::Write(folder.File("kept.xml"), "<a> <b/>\n</a>");
    // Writes the root's children as letters, t for text and e for anything else. "<a> <b/>\n</a>"
    // gives "e" when blank text is dropped and "tet" when the space and the line break are kept.
    const auto kinds = [](QoXMLData* document)
    {
        std::string out;
        QoXMLData* root = document->GetFirstChildElement();
        for (QoXMLDataChildPos pos = root->BeginChildren(); !root->IsEnd(pos); pos = pos->next)
            out += pos->node->GetKind() == QoXMLDataKind::Text ? "t" : "e";
        return out;
    };
    QoXMLData* dropped = Load("dropped.xml", 1);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(kinds(dropped), "e");

    store.SetKeepBlankText(true);
    QoXMLFileStorageRecord* record = nullptr;
    QoXMLData* kept = Load("kept.xml", 1, &record);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kinds(kept), "tet");
    const std::u16string edited = u"<a><b/>\t<b/></a>";
    record->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(edited.data(), edited.size(), true)));
    bool changed = false;
    // The setting holds for parsing edited text as well: "<b/>\t<b/>" gives "ete", with the tab as
    // a text node. `kept` can still be used because the document node survives the parse.
    ASSERT_TRUE(record->ReparseDocument(&changed, 6));
    EXPECT_EQ(kinds(kept), "ete");
}

TEST_F(DocumentTest, CopyToMemoryKeepsTheText)
{
    StoreFolder::Write(folder.File("doc.xml"), "<a>text</a>");
    QoXMLFileStorageRecord* record = nullptr;
    // With the copy asked for, the record keeps its text beside the tree; by default the text is
    // dropped after parsing, as KindFiveChoosesByExtension checks.
    ASSERT_NE(Load("doc.xml", 1, &record, true), nullptr);
    QoTextFrameBuffer text;
    record->GetTextBuffer(text);
    EXPECT_EQ(record->GetTextBufferKind(), 1);
    EXPECT_EQ(TextOf(text), "<a>text</a>");
}

TEST_F(DocumentTest, FailedReadOfANewLocationLeavesNoRecord)
{
    handler.SetReportingEnabled(true);
    // A value that is neither null nor a real record, so that the test can see the failed load
    // write null over it. It is never dereferenced.
    QoXMLFileStorageRecord* record = reinterpret_cast<QoXMLFileStorageRecord*>(1);
    EXPECT_EQ(Load("missing.xml", 1, &record), nullptr);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindNotFound);
    EXPECT_EQ(store.GetElementCount(), 0u);
    EXPECT_TRUE(handler.IsReportingEnabled());
}

TEST_F(DocumentTest, FailedReadOfAnOpenLocationKeepsItsRecord)
{
    // The record was there before the load, so the failure may only fill the error and not remove
    // it.
    QoXMLFileStorageRecord* record = Open("missing.xml");
    EXPECT_EQ(Load("missing.xml", 1), nullptr);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindNotFound);
    EXPECT_EQ(Find(folder.Location("missing.xml")), record);
}

TEST_F(DocumentTest, ParseErrorKeepsTheRecordAndFillsTheError)
{
    // The element b is never closed. In contrast to a file that cannot be read, a file that is
    // read but does not parse keeps its new record, and the caller gets it along with the error.
    StoreFolder::Write(folder.File("bad.xml"), "<a><b></a>");
    QoXMLFileStorageRecord* record = nullptr;
    EXPECT_EQ(Load("bad.xml", 1, &record), nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindScanner);
    EXPECT_FALSE(error.GetMessage().IsEmpty());
    EXPECT_EQ(Find(folder.Location("bad.xml")), record);
}

TEST_F(DocumentTest, OwnerKeepsTheDocumentRecord)
{
    StoreFolder::Write(folder.File("doc.xml"), "<a/>");
    FakeDocument document;
    store.AddElement(&document);
    QoXMLFileStorageRecord* record = nullptr;
    ASSERT_NE(store.LoadDocument(folder.Location("doc.xml").c_str(), 1, error, &record, &document, nullptr,
                                 nullptr, false),
              nullptr);
    // ReleaseRecord gives way to users: while the document depends on the record it releases
    // nothing and returns 0. Closing the document then takes both out, hence the 2.
    EXPECT_EQ(store.ReleaseRecord(record, true), 0); // the document still uses it
    EXPECT_EQ(store.MarkChangedAndNotify(&document, true), 2);
    EXPECT_EQ(Find(folder.Location("doc.xml")), nullptr);
}
} // namespace

// --- trees written back ---

namespace
{
using namespace storetest;

// The text of a file read back through a fresh store, as another session would see it.
std::string DecodedText(const QoString& location)
{
    KeepMarkHandler handler;
    QoXMLFileStorage store(nullptr, nullptr, nullptr, &handler);
    // The record is new and holds neither text nor tree, so GetTextBuffer has to read and decode
    // the file. That shows what really reached the disk and not what the test's own store still
    // has in memory.
    QoXMLFileStorageRecord* record = store.OpenRecord(location.c_str(), nullptr, nullptr, nullptr);
    QoTextFrameBuffer text;
    record->GetTextBuffer(text);
    return TextOf(text);
}

// The caller owns the new tree until a store takes it over, which StoreNewTree does on success and
// SaveDocumentAs when its last argument is true. In the other cases the test has to delete it.
QoXMLData* NewTree(const char16_t* rootName)
{
    QoXMLData* tree = CreateDocumentNodeForKind(1);
    tree->AppendNewElement(rootName, nullptr);
    return tree;
}

TEST_F(DocumentTest, TreeEditsReachTheFileInItsEncoding)
{
    // UTF-16 little endian with a mark and CRLF line ends.
    std::u16string source =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a>\r\n<b>\u00E9</b>\r\n</a>\r\n";
    std::string bytes("\xFF\xFE");
    // Each unit is written low byte first, as the mark FF FE announces: U+00E9 becomes the bytes
    // E9 00.
    for (char16_t c : source)
        bytes += static_cast<char>(c & 0xFF), bytes += static_cast<char>(c >> 8);
    StoreFolder::Write(folder.File("doc.xml"), bytes);
    QoXMLFileStorageRecord* record = nullptr;
    QoXMLData* document = Load("doc.xml", 1, &record);
    ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();

    // Edits the tree and not the text, so that Save has to produce the text from the tree and put
    // it back into the encoding, mark and line ends the file had.
    document->GetFirstChildElement()->SetAttribute(u"id", u"x");
    ASSERT_TRUE(record->Save(error, nullptr)) << error.GetMessage().ToUTF8String();
    EXPECT_EQ(record->GetDocumentNode(), document);
    EXPECT_FALSE(record->HasTextBuffer()); // the serialised text was only lent for the save

    const std::string saved = StoreFolder::Read(folder.File("doc.xml"));
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    // Starts behind the two bytes of the mark and joins each pair, low byte first. The casts to
    // unsigned char matter: where char is signed, a byte such as E9 would otherwise be
    // sign-extended and spoil the high half.
    for (size_t i = 2; i + 1 < saved.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(saved[i]) |
                                      (static_cast<unsigned char>(saved[i + 1]) << 8));
    EXPECT_NE(text.find(u"<a id=\"x\">"), std::u16string::npos);
    EXPECT_NE(text.find(u"\u00E9"), std::u16string::npos);
    // Each line end has to be a full pair: a CR with an LF after it and an LF with a CR before it.
    // Either check alone would let one kind of stray line end through.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\r')
        {
            EXPECT_EQ(text[i + 1], u'\n') << "lone CR at " << i;
        }
        else if (text[i] == u'\n')
        {
            EXPECT_EQ(text[i - 1], u'\r') << "lone LF at " << i;
        }
    }

    // The record reads its own file again on request and sees the edit.
    QoTextFrameBuffer reread;
    record->GetTextBuffer(reread);
    EXPECT_NE(TextOf(reread).find("<a id=\"x\">"), std::string::npos);
    // Neither the save nor reading the file again may leave the record looking changed from
    // outside.
    QoChangedRecords changed;
    store.CollectChangedRecords(changed);
    EXPECT_EQ(changed.GetCount(), 0u);
}

TEST_F(DocumentTest, TextEditsReachTheTree)
{
    StoreFolder::Write(folder.File("doc.xml"), "<a><b/></a>");
    QoXMLFileStorageRecord* record = nullptr;
    QoXMLData* document = Load("doc.xml", 1, &record);
    ASSERT_NE(document, nullptr);

    const std::u16string edited = u"<a><c id=\"y\"/></a>";
    record->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(edited.data(), edited.size(), true)));
    bool changed = false;
    // Parses the record's current text into the tree it already holds. The document node stays,
    // but its content is new, so the test fetches the root again and uses nothing it might have
    // taken from the old children.
    ASSERT_TRUE(record->ReparseDocument(&changed, 6));
    EXPECT_TRUE(changed);
    EXPECT_EQ(record->GetDocumentNode(), document); // the same node, new children
    QoXMLData* root = document->GetFirstChildElement();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetFirstChildElement(), nullptr);
    EXPECT_EQ(std::u16string_view(root->GetFirstChildElement()->GetAttributeValue(u"id", u"")), u"y");

    // A text that does not parse leaves the error with the record.
    const std::u16string broken = u"<a><c></a>";
    record->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(broken.data(), broken.size(), true)));
    // The parse reports only failure; the reason stays with the record until FillFileError copies
    // it out.
    EXPECT_FALSE(record->ReparseDocument(&changed, 6));
    QoXMLFileError parseError;
    record->FillFileError(parseError);
    EXPECT_EQ(parseError.GetKind(), QoXMLFileError::KindScanner);

    // Stale content is parsed again when the document is asked for.
    record->SetTextBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(edited.data(), edited.size(), true)));
    // Switching the record off marks its content as stale. GetDocument then parses the text set
    // just before, and the id "y" shows that the good text has replaced the broken one.
    record->SetEnabled(false);
    QoXMLData* updated = record->GetDocument(false);
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(std::u16string_view(
                  updated->GetFirstChildElement()->GetFirstChildElement()->GetAttributeValue(u"id", u"")),
              u"y");
}

TEST_F(DocumentTest, StoreNewTreeWritesAndRegisters)
{
    QoXMLData* tree = NewTree(u"onto");
    QoString errorText;
    QoXMLFileStorageRecord* record = store.StoreNewTree(folder.Location("new.xml").c_str(), tree, errorText);
    ASSERT_NE(record, nullptr) << errorText.ToUTF8String();
    // On success the record owns the tree, so the test does not delete it.
    EXPECT_EQ(record->GetDocumentNode(), tree);
    EXPECT_EQ(Find(folder.Location("new.xml")), record);
    EXPECT_TRUE(record->IsBacked());
    EXPECT_NE(DecodedText(folder.Location("new.xml")).find("<onto"), std::string::npos);

    // Again, over the same record: the record stays, its tree is replaced.
    QoXMLData* second = NewTree(u"other");
    // The first tree belonged to the record and gives way to the second here, so `tree` must not
    // be used after this call.
    EXPECT_EQ(store.StoreNewTree(folder.Location("new.xml").c_str(), second, errorText), record);
    EXPECT_EQ(record->GetDocumentNode(), second);
    EXPECT_NE(DecodedText(folder.Location("new.xml")).find("<other"), std::string::npos);
}

TEST_F(DocumentTest, StoreNewTreeFailureLeavesNoRecordAndTheTreeWithTheCaller)
{
    handler.SetReportingEnabled(true);
    QoXMLData* tree = NewTree(u"onto");
    QoString errorText;
    // The folders in this path do not exist, so the write itself has to fail, after the tree has
    // already been handed to the call.
    const QoString location = folder.Location("no/such/folder/new.xml");
    EXPECT_EQ(store.StoreNewTree(location.c_str(), tree, errorText), nullptr);
    EXPECT_FALSE(errorText.IsEmpty());
    EXPECT_EQ(store.GetElementCount(), 0u);
    EXPECT_EQ(handler.GetMessages(QoResourceIdentifier(location.c_str())), nullptr);
    EXPECT_EQ(DocumentKindOfTree(tree), 1); // still alive (ASan would object otherwise)
    // Ownership passes only on success. Here the caller still has the tree and must free it; the
    // same delete after a successful call would free it twice.
    delete tree;
}

TEST_F(DocumentTest, SaveDocumentAs)
{
    QoXMLDataTextOptions settings;
    QoIOEncoderOptions encode;
    encode.spec.name = u"UTF-8";

    // Without keeping the tree the record holds neither tree nor text afterwards.
    QoXMLData* tree = NewTree(u"kept");
    QoXMLFileStorageRecord* record =
        store.SaveDocumentAs(tree, folder.Location("a.xml").c_str(), error, nullptr, nullptr,
                             QoIOAccessOptions(), encode, settings, u"\n", false);
    ASSERT_NE(record, nullptr) << error.GetMessage().ToUTF8String();
    EXPECT_EQ(record->GetDocumentNode(), nullptr);
    EXPECT_FALSE(record->HasTextBuffer());
    EXPECT_TRUE(record->IsBacked());
    EXPECT_NE(StoreFolder::Read(folder.File("a.xml")).find("<kept"), std::string::npos);
    EXPECT_EQ(StoreFolder::Read(folder.File("a.xml")).find('\r'), std::string::npos);
    // Saved with false as the last argument, the tree stayed with the caller. The one saved with
    // true further down is not deleted here, because the record owns it.
    delete tree;

    // Keeping it, the record owns the tree and serves its text.
    QoXMLData* owned = NewTree(u"owned");
    EXPECT_EQ(store.SaveDocumentAs(owned, folder.Location("a.xml").c_str(), error, nullptr, nullptr,
                                   QoIOAccessOptions(), encode, settings, u"\n", true),
              record);
    EXPECT_EQ(record->GetDocumentNode(), owned);
    QoTextFrameBuffer text;
    record->GetTextBuffer(text);
    EXPECT_NE(TextOf(text).find("<owned"), std::string::npos);

    // A failed write gives no record and leaves the store alone.
    QoXMLData* lost = NewTree(u"x");
    // The failed call takes nothing over, so `lost` is deleted below, and the count of 1 is the
    // record of a.xml from the saves before.
    EXPECT_EQ(store.SaveDocumentAs(lost, folder.Location("no/such/b.xml").c_str(), error, nullptr, nullptr,
                                   QoIOAccessOptions(), encode, settings, nullptr, false),
              nullptr);
    EXPECT_NE(error.GetKind(), QoXMLFileError::KindNone);
    EXPECT_EQ(store.GetElementCount(), 1u);
    delete lost;
}
} // namespace

// --- relative paths ---

namespace
{
// The working folder of the process moved to a folder for the test, and back at its end.
class WorkingFolder
{
public:
    // The working folder belongs to the whole process. The old one is read in the initialiser,
    // before the body changes it, and the destructor puts it back even when a failed ASSERT leaves
    // the test early.
    explicit WorkingFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

TEST(StoreLocationText, RelativeLocalPathsBecomeAbsoluteInTheWorkingFolder)
{
    StoreFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    // Declared after `folder`, so it is destroyed first: the process has left the folder again
    // before StoreFolder's destructor runs.
    const WorkingFolder here(folder.Path() / "sub");
    const std::string cwd = folder.File("sub");
    // Only relative local paths are changed. "a/./b/../c.xml" loses the "." and lets ".." cancel
    // "b", which gives "/a/c.xml" below the working folder. With "set.zip|zip/a/../b.xml" the
    // front is made absolute but the dots stay. A leading slash, a scheme, a server name, a drive
    // letter or an empty text comes back as given, so "/abs/./x.xml" keeps its dot.
    const struct
    {
        const char16_t* location;
        std::string expected;
    } cases[] = {
        {u"onto.owl", cwd + "/onto.owl"},
        {u"./onto.owl", cwd + "/onto.owl"},
        {u"a/./b/../c.xml", cwd + "/a/c.xml"},
        {u"../up.xml", folder.File("up.xml")},
        {u"set.zip|zip/a/../b.xml", cwd + "/set.zip|zip/a/../b.xml"},
        {u"/abs/./x.xml", "/abs/./x.xml"},
        {u"http://host/x.owl", "http://host/x.owl"},
        {u"file:///tmp/x.owl", "file:///tmp/x.owl"},
        {u"morvane://ystream/xml.xsd", "morvane://ystream/xml.xsd"},
        {u"//server/share/x.xml", "//server/share/x.xml"},
        {u"C:\\x.xml", "C:\\x.xml"},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoAbsoluteLocalLocation(c.location).ToUTF8String(), c.expected)
            << QoString(c.location).ToUTF8String();
}

// A caller's relative path names the file in the working folder, not one beside the program, in every
// store operation and with or without a catalog; the record is known by the absolute path.
TEST(StoreLocationText, RelativePathsReachTheFileInTheWorkingFolder)
{
    StoreFolder folder;
    StoreFolder::Write(folder.File("onto.owl"), "<onto/>");
    const WorkingFolder here(folder.Path());
    KeepMarkHandler handler;
    QoXMLCatalog catalog;
    QoXMLFileStorage plain(nullptr, nullptr, nullptr, &handler);
    QoXMLFileStorage catalogued(&catalog, nullptr, nullptr, &handler);
    // The same steps run once without and once with a catalog, since a location takes its way
    // through the catalog when there is one and has to end at the same absolute path.
    for (QoXMLFileStorage* store : {&plain, &catalogued})
    {
        SCOPED_TRACE(store == &plain ? "without a catalog" : "with a catalog");
        QoString resolved;
        store->ResolveLocation(resolved, u"onto.owl", nullptr);
        EXPECT_EQ(resolved.ToUTF8String(), folder.File("onto.owl"));

        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        QoXMLData* tree =
            store->LoadDocument(u"./onto.owl", 5, error, &record, nullptr, nullptr, nullptr, false);
        ASSERT_NE(tree, nullptr) << error.GetMessage().ToUTF8String();
        EXPECT_EQ(record->GetIdentifierText().ToUTF8String(), folder.File("onto.owl"));
        EXPECT_EQ(store->FindRecordByURL(u"onto.owl", false, nullptr), record);
        // Set to true so that the false afterwards must have been written by OpenRecord.
        // "./onto.owl" and "onto.owl" lead to one absolute path and so to one record.
        bool created = true;
        EXPECT_EQ(store->OpenRecord(u"onto.owl", nullptr, nullptr, &created), record);
        EXPECT_FALSE(created);

        QoTextFrameBuffer text;
        store->LoadTextBuffer(text, u"onto.owl", error, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(TextOf(text), "<onto/>");

        QoIOEncoderOptions encode;
        encode.spec.name = u"UTF-8";
        // Each store saves under its own name; with a shared one the second pass could succeed on
        // the file left by the first.
        const std::string name = store == &plain ? "saved1.xml" : "saved2.xml";
        QoXMLFileStorageRecord* saved =
            store->SaveTextAs(MemoryText(u"<saved/>"), storetest::U16(name).c_str(), error, nullptr, nullptr,
                              QoIOAccessOptions(), encode, nullptr);
        ASSERT_NE(saved, nullptr) << error.GetMessage().ToUTF8String();
        EXPECT_EQ(saved->GetIdentifierText().ToUTF8String(), folder.File(name));
        EXPECT_EQ(StoreFolder::Read(folder.File(name)), "<saved/>");
    }
}

// The store finds records through an index. Whatever happens to the records (added, added twice under
// one location, renamed, given, replaced or robbed of their tree, released, destroyed, their identifier
// changed behind the store's back), every look-up answers what a walk over the records in the graph's
// order answers: the first record whose identifier names the location (local paths exactly, other
// locations as paths), the first record that holds the tree.
class StoreIndexTest : public ::testing::Test
{
protected:
    // The plain answer the index is measured against: the first match in the graph's order. It
    // moves the store's own iteration position, so it must not be called from inside another
    // FirstRecord/NextRecord loop.
    QoXMLFileStorageRecord* WalkByLocation(const QoString& location)
    {
        const bool local = location.View().starts_with(u"/");
        for (QoXMLFileStorageRecord* r = store.FirstRecord(); r; r = store.NextRecord())
        {
            const QoString& identifier = r->GetIdentifierText();
            // A local path is told by its leading slash and compared exactly. For other locations
            // both sides must be non-local before ArePathsEqual decides, so a local record never
            // answers for a URL.
            const bool same = local ? identifier.View() == location.View()
                                    : !identifier.View().starts_with(u"/") &&
                                          QoString::ArePathsEqual(identifier.c_str(), location.c_str(), false);
            if (same)
                return r;
        }
        return nullptr;
    }
    // Expects a tree that is not null: a null would match the first record that holds no tree,
    // which is not what FindRecordByTree(nullptr) answers.
    QoXMLFileStorageRecord* WalkByTree(QoXMLData* tree)
    {
        for (QoXMLFileStorageRecord* r = store.FirstRecord(); r; r = store.NextRecord())
            if (r->GetDocumentNode() == tree)
                return r;
        return nullptr;
    }
    // A copy of the pointers, so that the body of a loop over it may do look-ups and walks of its
    // own. It is out of date as soon as a record is released or deleted, which is why each step
    // takes a new one.
    std::vector<QoXMLFileStorageRecord*> Records()
    {
        std::vector<QoXMLFileStorageRecord*> all;
        for (QoXMLFileStorageRecord* r = store.FirstRecord(); r; r = store.NextRecord())
            all.push_back(r);
        return all;
    }

    StoreFolder folder;
    KeepMarkHandler handler;
    QoXMLFileStorage store{nullptr, nullptr, nullptr, &handler};
};

TEST_F(StoreIndexTest, LookUpsAnswerAsAWalkOverTheRecordsDoes)
{
    // The locations come in near pairs. The local a.xml and A.xml are two locations, the two
    // spellings of the host with a.xml are one, A.xml on that host is another, and the urn pair
    // differs only in a backslash against a slash. Such pairs show an index whose keys are too
    // coarse or too fine.
    const std::vector<QoString> locations = {
        folder.Location("a.xml"),
        folder.Location("A.xml"),
        folder.Location("b.dtd"),
        folder.Location("sub/a.xml"),
        storetest::U16("http://host.example/a.xml"),
        storetest::U16("HTTP://HOST.example/a.xml"),
        storetest::U16("http://host.example/A.xml"),
        storetest::U16("urn:x:\\a"),
        storetest::U16("urn:x:/a"),
    };
    // A fixed seed, and a plain remainder instead of a library distribution: the numbers of
    // mt19937 are laid down by the standard, while those of a distribution may differ between
    // libraries. A step number from a failure message can thus be reached again.
    std::mt19937 random(2718);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    std::set<QoXMLData*> trees; // every tree a record was given, still held or not
    size_t checks = 0;
    for (int step = 0; step < 600; ++step)
    {
        const std::vector<QoXMLFileStorageRecord*> records = Records();
        QoXMLFileStorageRecord* some = records.empty() ? nullptr : records[pick(records.size())];
        const QoString& location = locations[pick(locations.size())];
        // Without a record only cases 0 and 1 can be drawn, which create one; the others use
        // `some` and would meet a null pointer.
        switch (pick(some ? 9 : 2))
        {
        case 0: // a record of its own, or a second one under a location already held
            store.CreateRecordAndAdd(QoResourceIdentifier(location.c_str()), nullptr);
            break;
        case 1: // a record without a location yet
            store.CreateRecordAndAdd(QoResourceIdentifier(), nullptr);
            break;
        case 2:
            some->SetIdentifierText(location.c_str());
            break;
        case 3:
        {
            QoXMLData* tree = CreateDocumentNodeForKind(1);
            trees.insert(tree);
            some->SetDocument(tree);
            break;
        }
        case 4:
            // TakeDocument gives the tree to the caller, who has to free it. Its address stays in
            // `trees` until the end of the step, where only the address is compared.
            delete some->TakeDocument();
            break;
        case 5:
            some->SetDocumentKind(1);
            some->EnsureDocumentNode();
            // Here the record makes the node itself, so the test has to ask for it to get it into
            // the set.
            trees.insert(some->GetDocumentNode());
            break;
        case 6:
            // No element depends on these records, so a release always takes exactly one away.
            // `some` and the snapshot `records` must not be used after this or after the delete
            // below.
            EXPECT_EQ(store.ReleaseRecord(some, true), 1);
            break;
        case 7:
            // Destroys the record without asking the store, so its destruction alone has to make
            // the index forget it; an entry left behind would give a dangling pointer to the next
            // look-up.
            delete some;
            break;
        case 8:
            // A record that has not shown its identifier text yet takes a new identifier without the
            // store being told.
        {
            QoString path;
            // An empty path picks the records still without a location, as case 1 makes them.
            // GetIdentifier returns a reference, so the assignment goes around SetIdentifierText
            // and the index must notice it by itself at the next look-up.
            some->GetIdentifier().GetFilePath(path);
            if (path.IsEmpty())
                some->GetIdentifier() = QoResourceIdentifier(location.c_str());
            break;
        }
        }
        // All nine locations are tried after every step, not only the one just used, because a
        // change to one record can uncover or hide another one under the same location.
        for (const QoString& wanted : locations)
        {
            QoXMLFileError error;
            QoXMLFileStorageRecord* found = store.FindRecord(wanted.c_str(), nullptr, error, false);
            ASSERT_EQ(found, WalkByLocation(wanted)) << "step " << step << ": " << wanted.ToUTF8String();
            ++checks;
        }
        for (QoXMLFileStorageRecord* record : Records())
            if (QoXMLData* tree = record->GetDocumentNode())
                trees.insert(tree);
        for (QoXMLData* tree : trees)
        {
            // Only trees still held are compared: a freed tree's address may come back for a new one.
            QoXMLFileStorageRecord* holder = WalkByTree(tree);
            if (holder != nullptr)
            {
                ASSERT_EQ(store.FindRecordByTree(tree), holder) << "step " << step;
            }
        }
        // Addresses no record holds are dropped. They may belong to freed trees, so they are
        // compared but never dereferenced.
        std::erase_if(trees, [this](QoXMLData* tree) { return WalkByTree(tree) == nullptr; });
    }
    // 600 steps with nine locations make 5400 look-ups, so the bound of 5000 shows that the loop
    // ran its full length.
    EXPECT_GT(checks, 5000u);
    EXPECT_GT(store.GetElementCount(), 0u);
}

TEST_F(StoreIndexTest, OfTwoRecordsUnderOneLocationTheGraphsFirstIsFound)
{
    const QoString location = folder.Location("twice.xml");
    QoXMLFileStorageRecord* one = store.CreateRecordAndAdd(QoResourceIdentifier(location.c_str()), nullptr);
    QoXMLFileStorageRecord* two = store.CreateRecordAndAdd(QoResourceIdentifier(location.c_str()), nullptr);
    // Which of the two comes first is asked of the graph and not taken from the order of creation,
    // so the test holds for any order the graph keeps.
    QoXMLFileStorageRecord* first = store.FirstRecord();
    QoXMLFileStorageRecord* second = first == one ? two : one;
    QoXMLFileError error;
    EXPECT_EQ(store.FindRecord(location.c_str(), nullptr, error, false), first);
    // Renamed away and back, the first stays the first.
    first->SetIdentifierText(folder.Location("elsewhere.xml").c_str());
    // The index has to know both records under the location; one that kept only the first would
    // find nothing here.
    EXPECT_EQ(store.FindRecord(location.c_str(), nullptr, error, false), second);
    first->SetIdentifierText(location.c_str());
    EXPECT_EQ(store.FindRecord(location.c_str(), nullptr, error, false), first);
    // One tree held by both: the first holds it for the look-up.
    QoXMLData* tree = CreateDocumentNodeForKind(1);
    // The second record gets the tree first, so that the answer changes when the first gets it
    // too. That shows the graph's order deciding and not the order of the assignments.
    second->SetDocument(tree);
    EXPECT_EQ(store.FindRecordByTree(tree), second);
    first->SetDocument(tree);
    EXPECT_EQ(store.FindRecordByTree(tree), first);
    // Both records hold one tree for a moment. Taking it from the first without deleting it leaves
    // the second as the only owner, so it is not freed twice at the end.
    first->TakeDocument();
    EXPECT_EQ(store.FindRecordByTree(tree), second);
    // A look-up leaves an iteration over the records where it was.
    EXPECT_EQ(store.FirstRecord(), first);
    EXPECT_EQ(store.FindRecord(location.c_str(), nullptr, error, false), first);
    EXPECT_EQ(store.FindRecordByTree(tree), second);
    // The look-up by tree has just answered with the second record, yet the position still stands
    // at the first, and NextRecord goes on from there.
    EXPECT_EQ(store.CurrentRecord(), first);
    EXPECT_EQ(store.NextRecord(), second);
}
} // namespace

} // namespace qoxmlfilestoragetest
