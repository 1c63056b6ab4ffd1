/*
 * Checks a single record of the store against real files: decoding and saving, encodings and
 * marks, text and byte buffers, file times, document trees and validator information. Tests that
 * need a file write it to the folder and get their record from Open, while tests of plain state
 * build a record directly with an empty identifier. The fakes steer the outcome: refuseWrite on
 * the handler, next and owned on the validator store, confirmReload on the application. Documents
 * linked to a record are locals of the test, so the link is cleared before they go out of scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLDataMaintainer.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/io/store/StoreTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfilestoragerecordtest
{
namespace
{
using namespace storetest;

// Wraps a text in a memory buffer of the kind SetTextBuffer takes, so that a test can replace the
// content of a record without a file.
QoTextFrameBuffer MemoryText(const std::u16string& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

class RecordTest : public ::testing::Test
{
protected:
    // The record of a file, registered in the store as the store's own open does it.
    QoXMLFileStorageRecord* Open(const std::string& name)
    {
        // The file need not exist: opening registers the record and a missing file shows when it
        // is read, as ReadingAMissingFileThrows checks. The created flag is not looked at, since a
        // test may open a name again.
        bool created = false;
        return store.OpenRecord(folder.Location(name).c_str(), nullptr, nullptr, &created);
    }

    StoreFolder folder;
    KeepMarkHandler handler;
    // Declared after the handler and the folder so that it is destroyed before them; it keeps a
    // pointer to the handler.
    ValidatorStore store{&handler};
};

// Reading a file and writing the unchanged text back gives the same bytes: the encoding, the mark
// and the line ends are those that were read.
struct RoundTripCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::string bytes;
    const char* encoding; // as the record reports it after reading
    bool bom;
    // In the cases below this is 1 for UTF-16 with the low byte first, 2 with the high byte first,
    // and 0 for the encodings of single bytes.
    int byteOrder;
};

class RecordRoundTripTest : public RecordTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RecordRoundTripTest, SaveWritesBackTheBytesThatWereRead)
{
    const RoundTripCase& c = GetParam();
    StoreFolder::Write(folder.File("doc.xml"), c.bytes);
    QoXMLFileStorageRecord* record = Open("doc.xml");
    QoTextFrameBuffer text;
    // The true keeps the text in memory. The file is overwritten before the save, and a text still
    // tied to the file would no longer be the one that was read.
    record->LoadText(text, true, nullptr, nullptr);
    EXPECT_EQ(record->GetEncodingSpec().name.ToUTF8String(), c.encoding);
    EXPECT_EQ(record->GetHasBOM(), c.bom);
    EXPECT_EQ(record->GetEncodingSpec().byteOrder, c.byteOrder);

    // Through another location first, so that the original is not what is read back.
    StoreFolder::Write(folder.File("doc.xml"), "overwritten");
    QoXMLFileError error;
    ASSERT_TRUE(record->Save(error, nullptr)) << error.GetMessage().ToUTF8String();
    EXPECT_EQ(StoreFolder::Read(folder.File("doc.xml")), c.bytes);
    // After the save the file holds what the record holds, so the record counts as backed again.
    EXPECT_TRUE(record->IsBacked());
}

// The two bytes C3 A9 are one character outside ASCII, so a save in a wrong encoding changes the
// bytes and is noticed.
const std::string kBody = "<a>\n <b>\xC3\xA9</b>\n</a>\n";

// The UTF-16 texts contain zero bytes, so their length is given: a string built from the literal
// alone would end at the first zero. The first has 2 bytes of mark and 10 characters of 2 bytes,
// which makes 22; the second has a bare line feed, so 9 characters and 20 bytes. The Latin-1 case
// has no mark, and its declaration tells the encoding.
INSTANTIATE_TEST_SUITE_P(
    Encodings, RecordRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Utf8Lf", "<?xml version=\"1.0\"?>\n" + kBody, "UTF-8", false, 0},
        RoundTripCase{"Utf8BomCrlf",
                      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a>\r\n <b>\xC3\xA9</b>\r\n</a>\r\n", "UTF-8",
                      true, 0},
        RoundTripCase{"Utf8Cr", "<a>\r <b>x</b>\r</a>\r", "UTF-8", false, 0},
        RoundTripCase{"Utf16LeBom", std::string("\xFF\xFE<\0a\0>\0\r\0\n\0\xE9\0<\0/\0a\0>\0", 22), "UTF-16",
                      true, 1},
        RoundTripCase{"Utf16BeBom", std::string("\xFE\xFF\0<\0a\0>\0\n\0\xE9\0<\0/\0a\0>", 20), "UTF-16",
                      true, 2},
        RoundTripCase{"Latin1Declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xE9</a>\n",
                      "ISO-8859-1", false, 0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST_F(RecordTest, DefaultHandlerWritesAMarkForUTF16)
{
    // The default handler wants a mark for every encoding but UTF-8; the encoder must get that
    // decision, or a UTF-16 file would lose its mark on every save.
    QoIODefaultEventHandler& defaults = QoIODefaultEventHandler::Instance();
    // The fixture's store uses a KeepMarkHandler, so this test needs a store of its own to get the
    // decision of the default handler.
    QoXMLFileStorage plain(nullptr, nullptr, nullptr, &defaults);
    // 2 bytes of mark and 4 characters of 2 bytes make 10.
    const std::string bytes("\xFF\xFE<\0a\0/\0>\0", 10);
    StoreFolder::Write(folder.File("u16.xml"), bytes);
    QoXMLFileStorageRecord* record =
        plain.OpenRecord(folder.Location("u16.xml").c_str(), nullptr, nullptr, nullptr);
    QoTextFrameBuffer text;
    record->LoadText(text, true, nullptr, nullptr);
    QoXMLFileError error;
    ASSERT_TRUE(record->Save(error, nullptr));
    EXPECT_EQ(StoreFolder::Read(folder.File("u16.xml")), bytes);
}

TEST_F(RecordTest, DecodingRecordsEncodingLineEndAndSizes)
{
    StoreFolder::Write(folder.File("a.xml"), "\xEF\xBB\xBF<a>\r\n</a>");
    QoXMLFileStorageRecord* record = Open("a.xml");
    QoTextFrameBuffer text;
    record->LoadText(text, true, nullptr, nullptr);
    EXPECT_EQ(TextOf(text), "<a>\r\n</a>");
    EXPECT_EQ(std::u16string_view(record->GetLineEnd()), u"\r\n");
    EXPECT_EQ(record->GetTextBufferKind(), 1); // kept in memory
    // "<a>", the two characters of the line end and "</a>" make 3 + 2 + 4 = 9. The mark is not
    // part of the text, but it counts in the source size below, 9 + 3 = 12.
    EXPECT_EQ(record->GetDecodedSize(), 9u);
    EXPECT_EQ(record->GetSourceSize(), 12u);
    EXPECT_FALSE(record->HasByteBuffer());
    EXPECT_TRUE(record->IsBacked());
    EXPECT_TRUE(record->IsEnabled());
    EXPECT_TRUE(record->FileExists());

    // Reading the bytes drops the text, and the other way round.
    QoByteFrameBuffer bytes;
    // The record holds either the text or the bytes. Loading one kind releases the other, and
    // GetTextBuffer then decodes again, with the same result as the first time.
    record->LoadBytes(bytes);
    EXPECT_TRUE(record->HasByteBuffer());
    EXPECT_FALSE(record->HasTextBuffer());
    record->GetTextBuffer(text);
    EXPECT_EQ(TextOf(text), "<a>\r\n</a>");
    EXPECT_FALSE(record->HasByteBuffer());
}

TEST_F(RecordTest, BytesAreCopiedUnchanged)
{
    // 3 bytes, the 8 characters of " binary " and 3 more bytes make 14. The zero at the start
    // needs the explicit length, and the mark at the end would suffer if the content were treated
    // as text.
    const std::string bytes("\x00\x01\xFF binary \xEF\xBB\xBF", 14);
    StoreFolder::Write(folder.File("blob.bin"), bytes);
    QoXMLFileStorageRecord* record = Open("blob.bin");
    QoByteFrameBuffer loaded;
    record->LoadBytes(loaded);
    // The record holds bytes at this point, so the save copies them with no decoding or encoding
    // in between.
    ASSERT_TRUE(record->SaveTo(QoResourceIdentifier(folder.Location("copy.bin").c_str()), nullptr, true));
    EXPECT_EQ(StoreFolder::Read(folder.File("copy.bin")), bytes);
}

TEST_F(RecordTest, RecordWithoutIdentifierReadsNothing)
{
    // An empty identifier names nothing to read. Both getters then leave the buffer empty and do
    // not throw, unlike a record whose file is missing.
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    QoTextFrameBuffer text;
    record.GetTextBuffer(text);
    EXPECT_FALSE(text);
    QoByteFrameBuffer bytes;
    record.GetByteBuffer(bytes);
    EXPECT_FALSE(bytes);
    EXPECT_FALSE(record.IsBacked());
}

TEST_F(RecordTest, ReadingAMissingFileThrows)
{
    QoXMLFileStorageRecord* record = Open("missing.xml");
    QoTextFrameBuffer text;
    // The failure comes as an exception and not as an empty buffer. The record must not keep a
    // half-made text buffer, or the next call would take it for the content.
    const QoIOError error = CatchIOError([&] { record->GetTextBuffer(text); });
    EXPECT_TRUE(error.IsNotFound());
    EXPECT_FALSE(record->HasTextBuffer());
}

TEST_F(RecordTest, RefusedWriteLeavesTheFileAlone)
{
    StoreFolder::Write(folder.File("a.xml"), "<a/>");
    QoXMLFileStorageRecord* record = Open("a.xml");
    record->SetTextBuffer(MemoryText(u"<b/>"));
    // Set after the text is replaced, so the save has something to write and fails just because
    // the handler refuses. The caller sees false and an error kind, the handler is asked once, and
    // the old content stays.
    handler.refuseWrite = true;
    QoXMLFileError error;
    EXPECT_FALSE(record->Save(error, nullptr));
    EXPECT_NE(error.GetKind(), QoXMLFileError::KindNone);
    EXPECT_EQ(handler.continueQuestions, 1);
    EXPECT_EQ(StoreFolder::Read(folder.File("a.xml")), "<a/>");
}

// Where the folder takes no new file, a text still read from the file itself is saved in place,
// and whole, whether the reading shares the file with writers or not.
TEST_F(RecordTest, StreamedTextSavedInPlaceIsWrittenWhole)
{
    // The elements take 7 characters each plus the digits of the number, together 228,890 bytes,
    // and 7 more for the outer tags. A text this long cannot be in memory as a whole when the save
    // begins to write over its own source.
    std::string bytes = "<a>";
    for (int i = 0; i < 20000; ++i)
        bytes += "<b>" + std::to_string(i) + "</b>"; // more than a window of the file buffer
    bytes += "</a>";
    for (const uint32_t shareMode : {1u, 3u})
    {
        SCOPED_TRACE("input share mode " + std::to_string(shareMode));
        // A name for each share mode, so that the second round gets a record and a file of its
        // own.
        const std::string name = "a" + std::to_string(shareMode) + ".xml";
        StoreFolder::Write(folder.File(name), bytes);
        chmod(folder.File(name).c_str(), 0666);
        // The folder allows no new file while the file itself stays writable. A save by way of a
        // temporary file beside it is thereby ruled out, and the record has to write in place.
        chmod(folder.Path().c_str(), 0555);
        QoXMLFileStorageRecord* record = Open(name);
        QoIOAccessOptions access;
        access.inputShareMode = shareMode;
        record->SetDefaults(&access, nullptr);
        QoTextFrameBuffer text;
        record->LoadText(text, false, nullptr, nullptr);
        // Makes sure the case is the intended one: if the text were already in memory, saving in
        // place would put nothing at risk.
        ASSERT_EQ(record->GetTextBufferKind(), QoFrameBufferImpl<char16_t>::SourceLocation);
        text.Release(); // only the record reads the file
        QoXMLFileError error;
        bool saved = false;
        // Permission bits do not hold back the superuser, so as root the save would still be able
        // to create a file in the folder.
        RunUnprivileged([&] { saved = record->Save(error, nullptr); });
        // Restored before the checks, because the next round has to create its file in this
        // folder.
        chmod(folder.Path().c_str(), 0700);
        EXPECT_TRUE(saved) << error.GetMessage().ToUTF8String();
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two texts
        // of over 200,000 characters.
        EXPECT_TRUE(StoreFolder::Read(folder.File(name)) == bytes) << "the file lost its content";
    }
}

TEST_F(RecordTest, UnknownDeclaredEncodingFailsTheSaveAndKeepsTheFile)
{
    StoreFolder::Write(folder.File("a.xml"), "<a/>");
    QoXMLFileStorageRecord* record = Open("a.xml");
    // The name in the declaration decides the encoding of a save. With an unknown one the save has
    // to fail before the file is touched, since there is no way to write the text as declared.
    record->SetTextBuffer(MemoryText(u"<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><b/>"));
    QoIOEncodingSpec spec;
    EXPECT_FALSE(record->DetermineSaveEncoding(spec)); // the default answer names no replacement
    QoXMLFileError error;
    EXPECT_FALSE(record->Save(error, nullptr));
    EXPECT_EQ(error.GetKind(), QoXMLFileError::KindEncode);
    EXPECT_EQ(StoreFolder::Read(folder.File("a.xml")), "<a/>");
}

TEST_F(RecordTest, DeclaredEncodingWinsOverTheOneRead)
{
    StoreFolder::Write(folder.File("a.xml"), "<a/>");
    QoXMLFileStorageRecord* record = Open("a.xml");
    QoTextFrameBuffer text;
    record->LoadText(text, true, nullptr, nullptr);
    // The file was read as UTF-8, where this character takes the bytes C3 A9. The new declaration
    // asks for ISO-8859-1, so it is written as the single byte E9, and the record reports the new
    // encoding afterwards.
    record->SetTextBuffer(MemoryText(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00E9</a>"));
    QoXMLFileError error;
    ASSERT_TRUE(record->Save(error, nullptr));
    EXPECT_EQ(StoreFolder::Read(folder.File("a.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>");
    EXPECT_EQ(record->GetEncodingSpec().name.ToUTF8String(), "ISO-8859-1");
}

TEST_F(RecordTest, EncodeIntoWritesWhatASaveWould)
{
    StoreFolder::Write(folder.File("a.xml"), "<a>\r\n\xC3\xA9</a>");
    QoXMLFileStorageRecord* record = Open("a.xml");
    FakeOutput output(&handler);
    // The text was not loaded before, so the record reads the file by itself. The line end and the
    // encoding found there are used for the output.
    ASSERT_TRUE(record->EncodeInto(output));
    EXPECT_EQ(output.bytes, "<a>\r\n\xC3\xA9</a>");
}

TEST_F(RecordTest, ByteOrderFlags)
{
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    const struct
    {
        int set;
        int order;
        int flags;
    } cases[] = {{1, 1, 1}, {2, 2, 2}, {4, 3, 4}, {8, 4, 8}, {0, 0, 0}};
    // The order counts from 1 while the flags are single bits, so order n has the flag 1 shifted
    // left by n - 1: order 3 gives 4 and order 4 gives 8. With 0 there is no order and no flag.
    for (const auto& c : cases)
    {
        record.SetByteOrderFlags(c.set);
        EXPECT_EQ(record.GetEncodingSpec().byteOrder, c.order) << c.set;
        EXPECT_EQ(record.GetByteOrderFlags(), c.flags) << c.set;
    }
    record.SetByteOrderFlags(2);
    // 3 would be the flags 1 and 2 together, which is no single order, so the order 2 set just
    // before has to stay.
    record.SetByteOrderFlags(3); // not a flag value: unchanged
    EXPECT_EQ(record.GetEncodingSpec().byteOrder, 2);
}

TEST_F(RecordTest, EncodingIds)
{
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    EXPECT_EQ(record.GetEncodingId(), 0);
    record.GetEncodingSpec().name = u"UTF-8";
    const int id = record.GetEncodingId();
    EXPECT_NE(id, 0);
    // Emptied so that the name checked below can only come from the id.
    record.GetEncodingSpec().name.Clear();
    record.SetEncodingId(id);
    EXPECT_EQ(record.GetEncodingSpec().name.ToUTF8String(), "UTF-8");
    // An id that belongs to no encoding empties the name and does not leave the earlier UTF-8 in
    // place.
    record.SetEncodingId(-12345);
    EXPECT_TRUE(record.GetEncodingSpec().name.IsEmpty());
}

TEST_F(RecordTest, Suspension)
{
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    // Ending without a beginning stays at 0. If the count went to -1, the three beginnings below
    // would leave 1 after one end and not 2.
    EXPECT_EQ(record.EndSuspend(), 0);
    EXPECT_FALSE(record.IsSuspended());
    record.BeginSuspend();
    record.BeginSuspend();
    record.BeginSuspend();
    // Returns how many suspensions are still open, 3 - 1 = 2, and the record stays suspended until
    // the count is 0. ResetSuspend drops the remaining ones at once.
    EXPECT_EQ(record.EndSuspend(), 2);
    EXPECT_TRUE(record.IsSuspended());
    record.ResetSuspend();
    EXPECT_FALSE(record.IsSuspended());
}

// A record has maintainers of its own and may also point to one that belongs elsewhere. The test
// keeps the first one as parsing and checks after each call which of them is current.
TEST_F(RecordTest, MaintainerChoice)
{
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    QoXMLFileStorageRecord other(QoResourceIdentifier(), &handler, &store);
    QoXMLDataMaintainer* parsing = record.GetMaintainer();
    EXPECT_TRUE(record.HasOwnMaintainer());
    // Null does not leave the record without a maintainer: it switches to another of its own,
    // which still refers to this record.
    record.SetMaintainer(nullptr);
    EXPECT_NE(record.GetMaintainer(), parsing);
    EXPECT_EQ(record.GetMaintainer()->GetRecord(), &record);
    EXPECT_TRUE(record.HasOwnMaintainer());

    // Adopting picks this record's own maintainer of the same choice; a foreign one is shared.
    record.AdoptMaintainerOf(&other);
    EXPECT_EQ(record.GetMaintainer(), parsing);
    other.UseNeutralMaintainer();
    // Now other uses its neutral maintainer, so the record takes its own neutral one. Taking the
    // pointer of other would make the maintainer work on the wrong record, which the GetRecord
    // check would show.
    record.AdoptMaintainerOf(&other);
    EXPECT_EQ(record.GetMaintainer()->GetRecord(), &record);
    EXPECT_NE(record.GetMaintainer(), parsing);
    QoXMLDataMaintainerNeutral foreign(&other);
    other.SetMaintainer(&foreign);
    record.AdoptMaintainerOf(&other);
    EXPECT_EQ(record.GetMaintainer(), &foreign);
    EXPECT_FALSE(record.HasOwnMaintainer());
    // With no record to follow, the current choice stays.
    record.AdoptMaintainerOf(nullptr);
    EXPECT_EQ(record.GetMaintainer(), &foreign);
}

TEST_F(RecordTest, DisplayPathMarksAModifiedDocument)
{
    QoXMLFileStorageRecord* record = Open("a.xml");
    FakeDocument document;
    record->SetDocumentLink(&document);
    EXPECT_EQ(record->GetDisplayPath().ToUTF8String(), folder.File("a.xml"));
    document.modified = true;
    // The star belongs to the display path alone. GetFilePathText must stay without it, since it
    // names the file.
    EXPECT_EQ(record->GetDisplayPath().ToUTF8String(), folder.File("a.xml") + " *");
    EXPECT_EQ(record->GetFilePathText().ToUTF8String(), folder.File("a.xml"));
    record->SetDocumentLink(nullptr);
}

TEST_F(RecordTest, FileInformationOnlyForLocalFiles)
{
    QoXMLFileStorageRecord server(QoResourceIdentifier(u"http://example.org/a.owl"), &handler, &store);
    server.SetFileTime(42);
    // A server location has no local file to ask, so the time set by hand survives the refresh.
    server.RefreshOwnFileInfo(false);
    int64_t time = 0;
    server.GetFileTime(time);
    EXPECT_EQ(time, 42);
    EXPECT_FALSE(server.FileExists());

    StoreFolder::Write(folder.File("a.xml"), "<a/>");
    // 1,000,000,000 seconds are 10,000,000,000,000,000 units, and 250,000,000 ns add 2,500,000.
    // The fraction shows that the part below a second is kept.
    SetFileTime(folder.File("a.xml"), 1000000000, 250000000);
    QoXMLFileStorageRecord* local = Open("a.xml");
    local->GetFileTime(time);
    EXPECT_EQ(time, 10000000002500000); // 100 ns units
    EXPECT_TRUE(local->FileExists());
    ASSERT_TRUE(local->GetCurrentFileTime(time));
    EXPECT_EQ(time, 10000000002500000); // 100 ns units
    std::filesystem::remove(folder.File("a.xml"));
    // This asks the file system anew and reports the missing file by returning false. The record's
    // own information is refreshed separately below before FileExists is asked.
    EXPECT_FALSE(local->GetCurrentFileTime(time));
    local->RefreshOwnFileInfo(true);
    EXPECT_FALSE(local->FileExists());
}

TEST_F(RecordTest, ReleaseDeletesTheFileWhenAsked)
{
    StoreFolder::Write(folder.File("temp.xml"), "<a/>");
    QoXMLFileStorageRecord* record = Open("temp.xml");
    // Setting the flag deletes nothing by itself; the file goes when the record is released.
    record->SetDeletesFileOnRelease(true);
    EXPECT_EQ(store.ReleaseRecord(record, true), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("temp.xml")));
}

TEST_F(RecordTest, EnsureDocumentNodeByKind)
{
    const struct
    {
        int kind;
        bool made;
        int treeKind;
    } cases[] = {{0, true, 0}, {1, true, 1}, {2, true, 2}, {3, true, 1}, {5, false, 5}};
    // Kinds 0, 1 and 2 get a tree of the same kind, and kind 3 gets one of kind 1. For kind 5 no
    // node is made and the tree is still reported as 5. Each row has a new record, so no node is
    // left from the row before.
    for (const auto& c : cases)
    {
        QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
        record.SetDocumentKind(c.kind);
        EXPECT_EQ(record.EnsureDocumentNode(), c.made) << c.kind;
        EXPECT_EQ(DocumentKindOfTree(record.GetDocumentNode()), c.treeKind) << c.kind;
    }
}

TEST_F(RecordTest, SetDocumentDestroysTheOldTreeAndTheAttachments)
{
    struct Counted : QoEmptyVirtualClass
    {
        explicit Counted(int* count) : count(count) {}
        // Counts destructions through a pointer to a variable of the test. The variable is
        // declared before the record, so it still exists when the record is destroyed.
        ~Counted() override { ++*count; }
        int* count;
    };
    int destroyed = 0;
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    record.SetAttachmentA(new Counted(&destroyed));
    record.SetAttachmentD(new Counted(&destroyed));
    QoXMLData* first = CreateDocumentNodeForKind(1);
    record.SetDocument(first);
    record.SetDocument(first); // the same node: nothing goes
    EXPECT_EQ(destroyed, 0);
    // Another node replaces the old one, so first must not be used from here on. The two
    // attachments go with the old tree, which brings the count to 2.
    record.SetDocument(CreateDocumentNodeForKind(1));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(record.GetAttachmentA(), nullptr);
    QoXMLData* taken = record.TakeDocument();
    EXPECT_EQ(record.GetDocumentNode(), nullptr);
    // Taking the document passes ownership to the caller, and the record is left without a node.
    delete taken;
}

// --- validator information ---

TEST_F(RecordTest, RenameDropsValidatorInfoWhenTheExtensionChanges)
{
    // The extensions are compared without regard to case: from "a.xml" to "b.XML" the information
    // stays, while ".XSD" or no extension at all drops it. The linked document is told to reset
    // just when the information goes.
    const struct
    {
        const char* to;
        bool dropped;
    } cases[] = {{"b.XML", false}, {"b.xml", false}, {"b.XSD", true}, {"b", true}};
    for (const auto& c : cases)
    {
        int destroyed = 0;
        QoXMLFileStorageRecord* record = Open("a.xml");
        FakeDocument document;
        record->SetDocumentLink(&document);
        // The store hands out this object at the next GetValidatorInfo, so it has to be set before
        // that call.
        store.next = new FakeValidatorInfo(0, &destroyed);
        ASSERT_NE(record->GetValidatorInfo(0), nullptr);
        record->SetIdentifierText(folder.Location(c.to).c_str());
        EXPECT_EQ(record->PeekValidatorInfo() == nullptr, c.dropped) << c.to;
        EXPECT_EQ(destroyed, c.dropped ? 1 : 0) << c.to;
        EXPECT_EQ(document.validatorResets, c.dropped ? 1 : 0) << c.to;
        EXPECT_EQ(record->GetIdentifierText().ToUTF8String(), folder.File(c.to));
        record->SetDocumentLink(nullptr);
        // Releasing the renamed record lets the next round start from a new one. The checks on
        // destroyed stand above, since they concern the rename and not the release.
        store.ReleaseRecord(record, true);
    }
}

// The record lets go of the information in both rounds, but destroys it just when the store said
// it is owned. In the other round the object is still alive after the record is gone, and the test
// deletes it.
TEST_F(RecordTest, ValidatorInfoIsDestroyedOnlyWhenOwned)
{
    for (bool owned : {true, false})
    {
        int destroyed = 0;
        FakeValidatorInfo* info = new FakeValidatorInfo(2, &destroyed);
        {
            QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
            // What GetValidatorInfo will receive, the object and whether the record owns it, must
            // be in place before the call below.
            store.next = info;
            store.owned = owned;
            record.GetValidatorInfo(0);
            record.SetDocumentKind(1); // from 5: the information goes
            EXPECT_EQ(record.PeekValidatorInfo(), nullptr);
            EXPECT_EQ(destroyed, owned ? 1 : 0);
        }
        if (!owned)
        {
            EXPECT_EQ(destroyed, 0);
            delete info;
        }
    }
    store.owned = true;
}

TEST_F(RecordTest, ResetValidatorInfoByStateBits)
{
    int destroyed = 0;
    QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &store);
    store.next = new FakeValidatorInfo(2, &destroyed);
    record.GetValidatorInfo(0);
    // The information has state 2, and the mask 1 | 4 is 5, which shares no bit with 2, so nothing
    // is dropped. The mask 2 matches and destroys it.
    record.ResetValidatorInfo(1 | 4);
    EXPECT_NE(record.PeekValidatorInfo(), nullptr);
    record.ResetValidatorInfo(2);
    EXPECT_EQ(record.PeekValidatorInfo(), nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RecordTest, CheckValidatorInfoAsksTheApplicationForStaleInformation)
{
    FakeApplication application;
    // The store of the fixture is built without an application, so a second one is needed that has
    // someone to ask.
    ValidatorStore withApplication(&handler, &application);
    // State 4 drops the information without a question. State 1 asks once, and the answer decides
    // whether it goes. State 2 keeps it and asks nothing, even with an application that would have
    // agreed.
    const struct
    {
        int state;
        bool confirm;
        bool dropped;
        int questions;
    } cases[] = {{4, false, true, 0}, {1, false, false, 1}, {1, true, true, 1}, {2, true, false, 0}};
    for (const auto& c : cases)
    {
        int destroyed = 0;
        application.confirmReload = c.confirm;
        // The application is shared by the rows, so the count starts again for each of them.
        application.reloadQuestions = 0;
        QoXMLFileStorageRecord record(QoResourceIdentifier(), &handler, &withApplication);
        withApplication.next = new FakeValidatorInfo(c.state, &destroyed);
        record.GetValidatorInfo(0);
        QoString text;
        record.CheckValidatorInfo(text);
        EXPECT_EQ(record.PeekValidatorInfo() == nullptr, c.dropped) << c.state;
        EXPECT_EQ(application.reloadQuestions, c.questions) << c.state;
    }
}
} // namespace

} // namespace qoxmlfilestoragerecordtest
