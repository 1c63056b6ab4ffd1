/*
 * Checks the maintainer, which keeps the text of a store record and its document tree in step.
 * Going one way, a record's text is parsed into a tree when the document is asked for or the
 * maintainer is told to update; going the other way, a maintainer buffer writes the tree out as
 * text in windows. The tests put text into a record from memory or from a file, trigger one of the
 * two directions and compare the outcome. Whether a parse happens depends on the state of the
 * record, on the store's permission and on the maintainer installed, and the two helper classes
 * make the last two controllable.
 */
#include "io/store/QoXMLDataMaintainer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/store/QoXMLDataMaintainerBufferImpl.h"
#include "tests/Libs/xmldata/src/JSONTestSupport.h"
#include "tests/io/store/StoreTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatamaintainertest
{
namespace
{
using namespace storetest;

// These values go to SetDocumentKind and decide whether a record's text is parsed and written as
// XML or as JSON.
constexpr int KindXML = 1;
constexpr int KindJSON = 3;

// Callers often pass a temporary string that is gone before the record gets parsed, so the buffer
// must not depend on the argument staying alive.
QoTextFrameBuffer MemoryText(const std::u16string& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

// A store that can refuse parsing and counts the serialiser notices.
class MaintainerStore : public QoXMLFileStorage
{
public:
    explicit MaintainerStore(QoIOEventHandler* handler) : QoXMLFileStorage(nullptr, nullptr, nullptr, handler)
    {
    }
    bool MayParseRecord(QoXMLFileStorageRecord*) override { return mayParse; }
    // The expectations run whenever XML text is produced through this store, so a change of the
    // default indentation or line break fails the tests that serialise XML, even those that do not
    // look at the layout.
    void OnTextSerializerPrepared(QoXMLFileStorageRecord*, const QoXMLDataTextOptions& options) override
    {
        ++prepared;
        EXPECT_TRUE(options.indentation == u"\t");
        EXPECT_TRUE(options.lineBreak == u"\r");
    }

    bool mayParse = true;
    int prepared = 0;
};

// The maintainer a text view installs: it parses whenever its text was edited since the last parse.
class EditingMaintainer : public QoXMLDataMaintainerParsingBase
{
public:
    explicit EditingMaintainer(QoXMLFileStorageRecord* record) : record(record) {}
    QoXMLFileStorageRecord* GetRecord() override { return record; }
    // A missing tree counts as a reason to parse as well, so the first request works without
    // setting the flag, and after a failed parse the next request tries again.
    bool NeedsUpdate() override { return edited || record->GetDocumentNode() == nullptr; }
    // Clearing the flag here ends the cycle: if it stayed set, every later request would parse the
    // old text again and overwrite changes made in the tree.
    void OnUpdated() override
    {
        edited = false;
        ++updates;
    }

    QoXMLFileStorageRecord* record;
    bool edited = false;
    int updates = 0;
};

// The whole text of a buffer, window by window.
std::u16string ReadAll(QoFrameBufferImpl<char16_t>& buffer)
{
    std::u16string text;
    // First goes back to the start of the text, whatever window the buffer stands on, and a null
    // pointer ends the loop. The window bounds are positions in the whole text, so their
    // difference is the number of characters that data points to.
    for (const char16_t* data = buffer.First(); data != nullptr; data = buffer.Next())
        text.append(data, buffer.windowEnd - buffer.windowStart);
    return text;
}

// Reading the buffer can itself cause the parse: for a record that has text but no tree yet, the
// tree is built first and then written out. Mode 0 asks for the text of the tree.
std::u16string MaintainedText(QoXMLDataMaintainer* maintainer)
{
    QoRefHandle<QoXMLDataMaintainerBufferImpl> buffer(CreateMaintainerBuffer(maintainer, 0));
    return ReadAll(*buffer);
}

std::string RootName(QoXMLData* document)
{
    QoXMLDataElement* root = document != nullptr ? document->GetFirstChildElement() : nullptr;
    return root != nullptr ? JSONTest::Narrow(root->GetName()) : std::string("(none)");
}

class MaintainerTest : public ::testing::Test
{
protected:
    // No file is written for the name; it only gives the record a location, and the text buffer
    // stands in for the file's content. Tests that need several records pass different names, so
    // that they do not open the same location twice.
    QoXMLFileStorageRecord* Record(const std::u16string& text, int kind, const std::string& name = "doc")
    {
        bool created = false;
        QoXMLFileStorageRecord* record =
            store.OpenRecord(folder.Location(name).c_str(), nullptr, nullptr, &created);
        record->SetDocumentKind(kind);
        record->SetTextBuffer(MemoryText(text));
        return record;
    }

    StoreFolder folder;
    KeepMarkHandler handler;
    MaintainerStore store{&handler};
};

TEST_F(MaintainerTest, ParsesOnceAndNotAgainWhileTheRecordIsActive)
{
    // Passing true lets GetDocument bring the tree up to date, which here means the first parse.
    QoXMLFileStorageRecord* record = Record(u"<a/>", KindXML);
    QoXMLData* first = record->GetDocument(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RootName(first), "a");

    // A record with a tree that is active keeps its tree, whatever its text says now.
    record->SetTextBuffer(MemoryText(u"<b/>"));
    EXPECT_FALSE(record->GetMaintainer()->Update());
    EXPECT_EQ(record->GetDocument(true), first);
    EXPECT_EQ(RootName(first), "a");

    // Asking for the updated document hands out the same tree, again without parsing the newer
    // text.
    QoXMLDataMaintainerDocument updated;
    record->GetMaintainer()->GetUpdatedDocument(updated);
    EXPECT_EQ(updated.node, first);
    EXPECT_EQ(updated.position, 0u);
}

TEST_F(MaintainerTest, ReparsingKeepsTheNodeObject)
{
    QoXMLFileStorageRecord* record = Record(u"<a><x/></a>", KindXML);
    QoXMLData* held = record->GetDocument(true);
    ASSERT_NE(held, nullptr);

    record->SetTextBuffer(MemoryText(u"<b attr=\"v\"><c>text</c><d/></b>"));
    // While the record is active its tree would be kept and Update would return false, as in the
    // test above. Disabling the record is what lets the new text in.
    record->SetEnabled(false);
    EXPECT_TRUE(record->GetMaintainer()->Update());
    // Code that holds the document pointer across a parse stays valid and sees the new content.
    // The root element is fetched only after the update, because what lies below the document
    // belongs to the new text.
    EXPECT_EQ(record->GetDocumentNode(), held);
    EXPECT_EQ(RootName(held), "b");
    QoXMLDataElement* root = held->GetFirstChildElement();
    EXPECT_EQ(JSONTest::Narrow(root->GetAttributeValue(u"attr", u"")), "v");
    EXPECT_EQ(JSONTest::Narrow(root->GetFirstChildElement()->GetText()), "text");
    EXPECT_EQ(record->GetScannerError().kind, QoXMLScannerError::KindNone);
}

TEST_F(MaintainerTest, AFailedParseLeavesNoTreeAndTheScannerError)
{
    struct Case
    {
        const char16_t* good;
        const char16_t* bad;
        int kind;
        uint64_t position;
    };
    // Positions count characters from 0. In <a> the end tag is missed at the end of the text,
    // which is 3 characters long. In {"a":} the colon is at 4, and the brace found in place of a
    // value is at 5.
    const Case cases[] = {
        {u"<a/>", u"<a>", KindXML, 3},
        {u"{\"a\":1}", u"{\"a\":}", KindJSON, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The kind becomes part of the name, so the two rows work on separate records.
        QoXMLFileStorageRecord* record = Record(c.good, c.kind, "doc" + std::to_string(c.kind));
        ASSERT_NE(record->GetDocument(true), nullptr);

        record->SetTextBuffer(MemoryText(c.bad));
        record->SetEnabled(false);
        // The parse failure is not an exception: the maintainer did its update.
        EXPECT_TRUE(record->GetMaintainer()->Update());
        EXPECT_EQ(record->GetDocumentNode(), nullptr);
        EXPECT_EQ(record->GetScannerError().kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(record->GetScannerError().position, c.position);

        // Mended text parses again and clears the error.
        record->SetTextBuffer(MemoryText(c.good));
        ASSERT_NE(record->GetDocument(true), nullptr);
        EXPECT_EQ(record->GetScannerError().kind, QoXMLScannerError::KindNone);
    }
}

TEST_F(MaintainerTest, JSONRecordsGetTheTreeOfTheirText)
{
    // A JSON array has no element of its own in the tree: its items become siblings that repeat
    // the member's name, here a twice. An object becomes an element with its members as children.
    QoXMLFileStorageRecord* record = Record(u"{\"a\":[1,2],\"b\":{\"c\":\"x\"}}", KindJSON);
    QoXMLData* document = record->GetDocument(true);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(JSONTest::Dump(document), "a=1 a=2 b{c=x}");
}

TEST_F(MaintainerTest, StoreThatRefusesParsingStopsTheUpdate)
{
    QoXMLFileStorageRecord* record = Record(u"<a/>", KindXML);
    store.mayParse = false;
    EXPECT_FALSE(record->GetMaintainer()->Synchronize());
    EXPECT_EQ(record->GetDocument(true), nullptr);
    // The refusal is asked for anew at each attempt and leaves no mark on the record, so allowing
    // the parse is enough for the next Synchronize to succeed.
    store.mayParse = true;
    EXPECT_TRUE(record->GetMaintainer()->Synchronize());
    EXPECT_NE(record->GetDocumentNode(), nullptr);
}

TEST_F(MaintainerTest, NeutralMaintainerNeverParses)
{
    QoXMLFileStorageRecord* record = Record(u"<a/>", KindXML);
    // The neutral maintainer is still tied to its record but has no parse to offer, so the tree
    // stays missing even when the document is requested with true.
    record->UseNeutralMaintainer();
    EXPECT_FALSE(record->GetMaintainer()->Synchronize());
    EXPECT_EQ(record->GetDocument(true), nullptr);
    EXPECT_EQ(record->GetMaintainer()->GetRecord(), record);
}

TEST_F(MaintainerTest, ReadErrorsReachTheCallerOfSynchronize)
{
    bool created = false;
    QoXMLFileStorageRecord* record =
        store.OpenRecord(folder.Location("missing.xml").c_str(), nullptr, nullptr, &created);
    record->SetDocumentKind(KindXML);
    // This record has no text buffer, so its text must come from a file that does not exist. Both
    // calls that try to parse pass the read error on, while GetDocument(false) only returns the
    // tree at hand and therefore gives null without throwing.
    EXPECT_THROW(record->GetMaintainer()->Synchronize(), QoIOError);
    EXPECT_THROW(record->GetDocument(true), QoIOError);
    EXPECT_EQ(record->GetDocument(false), nullptr);
}

TEST_F(MaintainerTest, BufferSerialisesTheTreeAsXMLOrJSON)
{
    QoXMLFileStorageRecord* xml = Record(u"<a><b>x</b></a>", KindXML, "x.xml");
    // The document has not been requested before this point; serialising makes the record parse
    // its text.
    const std::u16string xmlText = MaintainedText(xml->GetMaintainer());
    EXPECT_NE(xmlText.find(u"<b>x</b>"), std::u16string::npos) << JSONTest::Narrow(xmlText);
    EXPECT_EQ(store.prepared, 1);

    QoXMLFileStorageRecord* json = Record(u"{\"a\":1}", KindJSON, "j.json");
    // JSON uses the same layout as the options checked in MaintainerStore: a carriage return
    // between lines and a tab for each level.
    EXPECT_EQ(JSONTest::Narrow(MaintainedText(json->GetMaintainer())), "{\r\t\"a\": 1\r}");
    // The serialiser notice is for XML text only.
    EXPECT_EQ(store.prepared, 1);

    QoRefHandle<QoXMLDataMaintainerBufferImpl> buffer(CreateMaintainerBuffer(json->GetMaintainer(), 0));
    EXPECT_EQ(buffer->GetSourceKind(), 1);
    EXPECT_EQ(buffer->GetSourceObject(), json->GetMaintainer());
    // The mode given at creation shows in the source kind: mode 0 reports 1 and mode 2 reports 4.
    QoRefHandle<QoXMLDataMaintainerBufferImpl> modeBuffer(CreateMaintainerBuffer(json->GetMaintainer(), 2));
    EXPECT_EQ(modeBuffer->GetSourceKind(), 4);
}

TEST_F(MaintainerTest, BufferWithoutATreeIsEmpty)
{
    // The missing end tag makes the parse fail, so there is no tree to write. The size is then a
    // real 0, not the -1 that stands for an unknown size.
    QoXMLFileStorageRecord* record = Record(u"<a>", KindXML);
    QoRefHandle<QoXMLDataMaintainerBufferImpl> buffer(CreateMaintainerBuffer(record->GetMaintainer(), 0));
    EXPECT_EQ(buffer->First(), nullptr);
    EXPECT_FALSE(buffer->Load(0));
    EXPECT_EQ(buffer->GetByteSize(), 0);
}

TEST_F(MaintainerTest, BufferShowsTheTreeAlsoWhenNothingNeededAnUpdate)
{
    // The tree is current, so the maintainer has nothing to do; its text is still the tree's.
    QoXMLFileStorageRecord* record = Record(u"[1,2]", KindJSON);
    ASSERT_NE(record->GetDocument(true), nullptr);
    EXPECT_EQ(JSONTest::Narrow(MaintainedText(record->GetMaintainer())), "[\r\t1, 2\r]");
    // Changing the maintainer leaves the tree in the record, and a maintainer that does not parse
    // can still have it written out.
    record->UseNeutralMaintainer();
    EXPECT_EQ(JSONTest::Narrow(MaintainedText(record->GetMaintainer())), "[\r\t1, 2\r]");
}

TEST_F(MaintainerTest, ByteSizeCountsTheWholeTextAndStaysAtTheFirstWindow)
{
    // Enough items for several windows of 65536 characters.
    for (int kind : {KindXML, KindJSON})
    {
        SCOPED_TRACE(kind);
        std::u16string text = kind == KindJSON ? u"[" : u"<list>";
        for (int i = 0; i < 20000; ++i)
        {
            const std::u16string item = u"item" + std::u16string(1, u'a' + i % 26);
            // An XML item takes 12 characters, as in <i>itema</i>, which makes 240013 with the
            // list tags. A JSON item takes 7 and a comma, 160001 in all with the brackets. Both
            // exceed two windows, 131072 characters, even before the serialiser adds any layout.
            text +=
                kind == KindJSON ? (i > 0 ? u"," : u"") + (u"\"" + item + u"\"") : u"<i>" + item + u"</i>";
        }
        text += kind == KindJSON ? u"]" : u"</list>";
        QoXMLFileStorageRecord* record = Record(text, kind, "big" + std::to_string(kind));
        QoRefHandle<QoXMLDataMaintainerBufferImpl> buffer(CreateMaintainerBuffer(record->GetMaintainer(), 0));
        const std::u16string whole = ReadAll(*buffer);
        ASSERT_GT(whole.size(), 2 * 65536u);

        ASSERT_NE(buffer->First(), nullptr);
        // The size is in bytes, two for each UTF-16 unit. Finding it means going through the whole
        // text, so the lines after this check that the buffer is back on its first window with
        // usable data.
        EXPECT_EQ(buffer->GetByteSize(), static_cast<int64_t>(whole.size() * 2));
        EXPECT_EQ(buffer->windowStart, 0u);
        EXPECT_GT(buffer->windowEnd, 0u);
        ASSERT_NE(buffer->window, nullptr);
        EXPECT_EQ(buffer->window[0], whole[0]);

        // Standing on a later window the size is not known without losing the place.
        ASSERT_NE(buffer->Next(), nullptr);
        EXPECT_EQ(buffer->GetByteSize(), -1);
        // Read to the end, the buffer can be read again from the start.
        EXPECT_EQ(JSONTest::Narrow(ReadAll(*buffer)), JSONTest::Narrow(whole));
    }
}

// The text and the tree of a record stay in step whichever side is edited.
TEST_F(MaintainerTest, TextAndTreeStayInStepAfterEditsOnEitherSide)
{
    // The JSON row leaves rootAfterTextEdit null because its tree is compared through Dump and not
    // by the name of a root element.
    struct Case
    {
        int kind;
        const char16_t* original;
        const char16_t* editedText;
        const char* rootAfterTextEdit;
    };
    const Case cases[] = {
        {KindXML, u"<a><b>x</b></a>", u"<c><b>y</b><b>z</b></c>", "c"},
        {KindJSON, u"{\"b\":\"x\"}", u"{\"b\":[\"y\",\"z\"],\"c\":{\"d\":1}}", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        QoXMLFileStorageRecord* record = Record(c.original, c.kind, "step" + std::to_string(c.kind));
        // The view lives on the stack of one loop pass while the record refers to it, so the
        // record must be given another maintainer before the pass ends.
        EditingMaintainer view(record);
        record->SetMaintainer(&view);
        ASSERT_NE(record->GetDocument(true), nullptr);

        // Text side: the view's text changes, the next request for the document parses it.
        record->SetTextBuffer(MemoryText(c.editedText));
        view.edited = true;
        QoXMLData* document = record->GetDocument(true);
        ASSERT_NE(document, nullptr);
        // The first update came from the missing tree and the second from the edited flag. Unlike
        // in the tests with the default maintainer, the record need not be disabled, since this
        // view's own NeedsUpdate decides.
        EXPECT_EQ(view.updates, 2);
        if (c.kind == KindXML)
            EXPECT_EQ(RootName(document), c.rootAfterTextEdit);
        else
            EXPECT_EQ(JSONTest::Dump(document), "b=y b=z c{d=1}");

        // Tree side: a value changes in the tree, the maintained text shows it.
        QoXMLData* b = document->FindElementByName(u"b", true);
        ASSERT_NE(b, nullptr);
        b->DeleteAllChildren();
        b->SetText(u"edited");
        // The record's text buffer still holds the text from before the tree edit. Since the last
        // update cleared the edited flag and there is a tree, nothing is parsed here and the edit
        // survives to be written out.
        const std::u16string text = MaintainedText(&view);
        EXPECT_NE(text.find(u"edited"), std::u16string::npos) << JSONTest::Narrow(text);

        // And that text, parsed again, gives the edited tree.
        const std::string editedTree = JSONTest::Dump(document);
        record->SetTextBuffer(MemoryText(text));
        view.edited = true;
        QoXMLData* again = record->GetDocument(true);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(JSONTest::Dump(again), editedTree);
        // Takes the view out of the record before it goes out of scope.
        record->UseParsingMaintainer();
    }
}
// The same through a real file: the tree of a file, edited, goes back into the file as text that
// reads as the edited tree.
TEST_F(MaintainerTest, TreeEditsReachTheFileAndReadBackTheSame)
{
    // The two escaped bytes are the UTF-8 form of the accented e, so the test also covers decoding
    // on reading and encoding on saving.
    StoreFolder::Write(folder.File("data.json"), "{\"name\":\"caf\xC3\xA9\",\"tags\":[\"a\",\"b\"],\"n\":3}");
    bool created = false;
    QoXMLFileStorageRecord* record =
        store.OpenRecord(folder.Location("data.json").c_str(), nullptr, nullptr, &created);
    record->SetDocumentKind(KindJSON);
    QoXMLData* document = record->GetDocument(true);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(JSONTest::Dump(document), "name=caf\u00e9 tags=a tags=b n=3");

    document->FindElementByName(u"n", false)->SetText(u"4");
    // The array gave two elements named tags, and the search returns the first, so only a turns
    // into z and b stays.
    document->FindElementByName(u"tags", false)->SetText(u"z");
    const std::string edited = JSONTest::Dump(document);
    QoRefHandle<QoXMLDataMaintainerBufferImpl> buffer(CreateMaintainerBuffer(record->GetMaintainer(), 0));
    // Save writes the record's text and not its tree, so the edited tree has to be serialised and
    // set as the text first.
    record->SetTextBuffer(MemoryText(ReadAll(*buffer)));
    QoXMLFileError error;
    ASSERT_TRUE(record->Save(error, nullptr));

    bool reopened = false;
    // A second store has no open record for this location, so its tree can only come from the file
    // that was saved.
    MaintainerStore other{&handler};
    QoXMLFileStorageRecord* fresh =
        other.OpenRecord(folder.Location("data.json").c_str(), nullptr, nullptr, &reopened);
    fresh->SetDocumentKind(KindJSON);
    QoXMLData* again = fresh->GetDocument(true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(JSONTest::Dump(again), edited);
    // Fixes the edited content itself; the comparison above would also pass if both trees were
    // wrong in the same way.
    EXPECT_EQ(edited, "name=caf\u00e9 tags=z tags=b n=4");
}
} // namespace

} // namespace qoxmldatamaintainertest
