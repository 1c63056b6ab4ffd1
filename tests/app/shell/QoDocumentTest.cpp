// The document framework apart from any window: events and their listeners, the path texts, the
// questions before a reload, removal by the store; the framework's silent message boxes; the
// command line and the untitled names of the program.

#include <gtest/gtest.h>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "app/shell/OntoforgeApp.h"
#include "app/shell/QoApplication.h"
#include "app/shell/QoDocument.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/MessageBox.h"

namespace document_test
{
// The framework with no user interface: message boxes answer by their buttons.
class SilentApplication : public QoApplication
{
public:
    SilentApplication() { SetSilent(true); }
    QoDocument* GetActiveDocument() override { return nullptr; }
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    // Lets a test choose whether a document removed by the store is kept or closed.
    bool KeepRemovedDocument(QoDocument*) override { return keepRemoved; }
    bool keepRemoved = false;
};

// Keeps path and title in plain members and counts reloads and closes. Assigning a member directly
// raises no event; going through the setter does, because it ends in the base class.
class TestDocument : public QoDocument
{
public:
    explicit TestDocument(QoApplication* application) : QoDocument(application) {}
    QoString GetPathName() const override { return path; }
    void SetPathName(const QoString& text) override
    {
        // Stored before the base class raises the event, so a listener that asks for the path
        // while being told gets the new one.
        path = text;
        QoDocument::SetPathName(text);
    }
    bool IsModified() const override { return modified; }
    bool Reload(QoXMLFileError&) override
    {
        ++reloads;
        return true;
    }
    QoXMLView* GetActiveView() override { return nullptr; }
    QoString GetTitle() const override { return title; }
    void SetTitle(const QoString& text) override
    {
        title = text;
        QoDocument::SetTitle(text);
    }
    bool OpenDocument(const QoString&) override { return true; }
    void CloseDocument() override { ++closes; }

    QoString path;
    QoString title;
    bool modified = false;
    int reloads = 0;
    int closes = 0;
};

// Records the events it receives in order. Given a notifier, it removes itself from it during its
// first event, which tests removal in the middle of a notification. It does not own the notifier.
class RecordingListener : public QoDocumentListener
{
public:
    explicit RecordingListener(uint16_t mask, QoDocument_EventNotifier* leaveFrom = nullptr)
        : QoDocumentListener(mask), notifier(leaveFrom)
    {
    }
    void OnDocumentEvent(uint16_t event) override
    {
        events.push_back(event);
        if (notifier != nullptr)
            notifier->RemoveDocumentListener(this);
    }
    void OnNotifierDestroyed() override { ++destroyed; }

    std::vector<uint16_t> events;
    int destroyed = 0;
    QoDocument_EventNotifier* notifier;
};
} // namespace document_test

using namespace document_test;

class DocumentTest : public testing::Test
{
protected:
    // Declared before the document, which holds a pointer to it, and so destroyed after it.
    SilentApplication application;
    TestDocument document{&application};
};

TEST_F(DocumentTest, SuffixReplacementTakesTheFileNamesLastDotAndAlwaysRaisesItsEvent)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* expected;
    };
    // A dot in a folder name is passed over, as in /my.dir, and a dot that begins the file name is
    // no suffix, so .hidden stays whole. Only the last suffix goes: onto.v2.rdf becomes
    // onto.v2.nt.
    const Case cases[] = {
        {u"/data/onto.rdf", u"/data/onto.nt"},       {u"/my.dir/onto.rdf", u"/my.dir/onto.nt"},
        {u"/data/onto.v2.rdf", u"/data/onto.v2.nt"}, {u"/data/noext", u"/data/noext"},
        {u"/data/.hidden", u"/data/.hidden"},
    };
    for (const Case& c : cases)
    {
        RecordingListener listener(TestDocument::EventSuffix);
        document.AddDocumentListener(&listener);
        document.path = c.path;
        document.title = u"onto.rdf";
        document.ReplaceSuffix(u".nt");
        EXPECT_EQ(document.path, QoString(c.expected)) << QoString(c.path).ToUTF8String();
        // The title is handled apart from the path: it changes from onto.rdf to onto.nt even in
        // the cases where the path has no suffix to replace.
        EXPECT_EQ(document.title, QoString(u"onto.nt"));
        EXPECT_EQ(listener.events, std::vector<uint16_t>{TestDocument::EventSuffix});
        // The listener ends with this round while the document lives on, so it has to be taken off
        // the list first.
        document.RemoveDocumentListener(&listener);
    }
}

TEST_F(DocumentTest, ExtensionIsThePathsInLowerCaseElseTheDefaultOfTheDocumentsType)
{
    document.path = u"/data/x.RDF";
    EXPECT_EQ(document.GetExtension(), QoString(u"rdf"));
    document.path = u"/data/x";
    // With no dot in the path, the type index decides: 1 gives dtd and 0 gives xml.
    document.SetDocumentTypeIndex(1);
    EXPECT_EQ(document.GetExtension(), QoString(u"dtd"));
    document.SetDocumentTypeIndex(0);
    EXPECT_EQ(document.GetExtension(), QoString(u"xml"));
}

TEST_F(DocumentTest, LocationIsTheTitleWithoutARecordAndAPathForAFileURL)
{
    document.title = u"Untitled1";
    document.path = u"/data/x.rdf";
    EXPECT_EQ(document.GetLocation(), QoString(u"Untitled1"));
    // From here on the document has a record, and the location switches from the title to the path
    // although neither was changed.
    QoXMLFileStorageRecord record(QoResourceIdentifier(u"/data/x.rdf"), nullptr, nullptr);
    document.SetFileRecord(&record);
    EXPECT_EQ(document.GetLocation(), QoString(u"/data/x.rdf"));
    // A file URL is turned into a plain path: the scheme is dropped and %20 becomes a space.
    document.path = u"file:///data/a%20b.rdf";
    EXPECT_EQ(document.GetLocation(), QoString(u"/data/a b.rdf"));
    // The record is local to this test and the fixture's document outlives it, so the link is cut
    // before the record goes.
    document.SetFileRecord(nullptr);
}

TEST_F(DocumentTest, ListenersGetOnlyTheEventsOfTheirMask)
{
    RecordingListener listener(TestDocument::EventModified | TestDocument::EventPathName);
    document.AddDocumentListener(&listener);
    document.SetModified(true);
    document.SetPathName(u"/data/x.rdf");
    document.SetTitle(u"x.rdf");
    document.ShowView(1, false, false);
    document.ActivateView(nullptr);
    document.SetDocumentTypeIndex(3);
    document.ReplaceSuffix(u".nt");
    // The second path event comes from ReplaceSuffix, which stores the changed path through
    // SetPathName. The calls between the two path changes must leave no trace with this mask.
    EXPECT_EQ(listener.events,
              (std::vector<uint16_t>{TestDocument::EventModified, TestDocument::EventPathName,
                                     TestDocument::EventPathName}));
    document.RemoveDocumentListener(&listener);
}

TEST_F(DocumentTest, AListenerMayLeaveWhileToldAndTheRestAreToldOfTheEnd)
{
    // On the heap so that it can be deleted while both listeners are still alive to be told.
    auto* doomed = new TestDocument(&application);
    RecordingListener leaving(TestDocument::EventTitle, doomed);
    RecordingListener staying(TestDocument::EventTitle);
    // The one that leaves is added first: when it removes itself during the event for "a", the
    // listener after it must not be skipped.
    doomed->AddDocumentListener(&leaving);
    doomed->AddDocumentListener(&staying);
    doomed->SetTitle(u"a");
    doomed->SetTitle(u"b");
    EXPECT_EQ(leaving.events.size(), 1u);
    EXPECT_EQ(staying.events.size(), 2u);
    delete doomed;
    // The listener that left is no longer on the list, so only the other hears of the document's
    // end.
    EXPECT_EQ(leaving.destroyed, 0);
    EXPECT_EQ(staying.destroyed, 1);
}

TEST_F(DocumentTest, ReloadIsAskedOnlyWithARecord)
{
    QoXMLFileError error;
    // Without a record the answer is false and Reload is never reached, even though this
    // application would say Yes.
    EXPECT_FALSE(document.AskReload(false, error));
    EXPECT_EQ(document.reloads, 0);
    QoXMLFileStorageRecord record(QoResourceIdentifier(u"/data/x.rdf"), nullptr, nullptr);
    document.SetFileRecord(&record);
    // SetFileRecord links both ways: the record points back to its document, and passing null
    // below clears that pointer again.
    EXPECT_EQ(record.GetDocumentLink(), &document);
    // A silent application answers Yes.
    EXPECT_TRUE(document.AskReload(true, error));
    EXPECT_EQ(document.reloads, 1);
    document.SetFileRecord(nullptr);
    EXPECT_EQ(record.GetDocumentLink(), nullptr);
}

TEST_F(DocumentTest, ADocumentGoingAwayLeavesAnotherDocumentsRecordAlone)
{
    QoXMLFileStorageRecord record(QoResourceIdentifier(u"/data/x.rdf"), nullptr, nullptr);
    {
        // The inner block ends this document while the record and the fixture's document live on.
        // Its destructor may clear the record's link only if the link still points to itself;
        // otherwise the second document would lose its record.
        TestDocument other(&application);
        other.SetFileRecord(&record);
        document.SetFileRecord(&record); // the record now belongs to this one
        EXPECT_EQ(record.GetDocumentLink(), &document);
    }
    EXPECT_EQ(record.GetDocumentLink(), &document);
    document.SetFileRecord(nullptr);
}

TEST_F(DocumentTest, RemovalByTheStoreClosesTheDocumentUnlessTheApplicationKeepsIt)
{
    RecordingListener listener(TestDocument::EventRemoved);
    document.AddDocumentListener(&listener);
    document.NotifyRemoved();
    EXPECT_EQ(document.closes, 1);
    // Keeping the document only prevents the close; the event is still raised, as the count of
    // three at the end shows.
    application.keepRemoved = true;
    document.NotifyRemoved();
    EXPECT_EQ(document.closes, 1);
    // The store tells the document through its graph element.
    application.keepRemoved = false;
    // The cast calls through the base class that the store knows. The effect is the same as
    // NotifyRemoved: one more close and one more event.
    static_cast<QoDocumentDependenciesElement&>(document).OnRecordRemoved();
    EXPECT_EQ(document.closes, 2);
    EXPECT_EQ(listener.events.size(), 3u);
    document.RemoveDocumentListener(&listener);
}

TEST(ApplicationTest, MessageBoxesWithoutAUserInterfaceAnswerByTheirButtons)
{
    SilentApplication application;
    struct Case
    {
        unsigned type;
        int answer;
    };
    // The answer is the agreeing button where there is one, Ignore for Abort/Retry/Ignore and
    // Cancel for Retry/Cancel; none answers Retry, so a caller that loops on it comes to an end.
    // The last two cases add icon, default-button and modality flags, which must be masked off
    // first: MB_DEFBUTTON2 makes No the default, yet the answer stays Yes.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_ABORTRETRYIGNORE, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO, IDYES},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2, IDYES},
        {MB_RETRYCANCEL | MB_SYSTEMMODAL | MB_HELP, IDCANCEL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(application.MessageBox(u"text", c.type, 0, nullptr), c.answer) << c.type;
}

TEST(ApplicationTest, BusyTextsArePoppedOneAtATime)
{
    SilentApplication application;
    application.PushBusyText(u"Loading");
    application.PushBusyText(u"Checking");
    application.PushBusyText(u"Loading");
    // A pop removes one matching text, the earliest, and not simply the newest: Loading, Checking,
    // Loading becomes Checking, Loading.
    application.PopBusyText(u"Loading");
    ASSERT_EQ(application.GetBusyTexts().size(), 2u);
    EXPECT_EQ(application.GetBusyTexts()[0], QoString(u"Checking"));
    EXPECT_EQ(application.GetBusyTexts()[1], QoString(u"Loading"));
    application.PopBusyText(u"Checking");
    application.PopBusyText(u"Loading");
    EXPECT_TRUE(application.GetBusyTexts().empty());
}

TEST(CommandLineTest, FilesAreKeptInOrderAndFlagsAreNot)
{
    OntoforgeCommandLineInfo info;
    // The two flags say whether the parameter is a switch and whether it is the last one. The base
    // class has room for a single file name, so the names are collected in files.
    info.ParseParam(u"a.rdf", FALSE, FALSE);
    info.ParseParam(u"nologo", TRUE, FALSE);
    info.ParseParam(u"b.nt", FALSE, FALSE);
    info.ParseParam(u"c.owl", FALSE, TRUE);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.files, (std::vector<std::u16string>{u"a.rdf", u"b.nt", u"c.owl"}));
    // The splash screen stays off after nologo, although more file names are parsed behind it.
    EXPECT_FALSE(info.m_bShowSplash);

    // Relative names are the starting folder's; rooted paths and URLs stay as given.
    OntoforgeCommandLineInfo started;
    // Has to be set before parsing, since each name is completed as it is added. The first object
    // was given no start folder, so its a.rdf stayed relative.
    started.startFolder = u"/start";
    started.ParseParam(u"a.rdf", FALSE, FALSE);
    started.ParseParam(u"/abs/b.nt", FALSE, FALSE);
    started.ParseParam(u"http://host/c.owl", FALSE, TRUE);
    EXPECT_EQ(started.files,
              (std::vector<std::u16string>{u"/start/a.rdf", u"/abs/b.nt", u"http://host/c.owl"}));

    OntoforgeCommandLineInfo none;
    // With nothing parsed the command is still FileNew; a file name is what turns it into
    // FileOpen.
    EXPECT_EQ(none.m_nShellCommand, CCommandLineInfo::FileNew);
    EXPECT_TRUE(none.files.empty());
}

TEST(DocumentTemplateTest, UntitledNamesCountUpOnlyWhenAsked)
{
    OntoforgeDocTemplate docTemplate;
    // False only looks at the next name, while true also uses it up. So the first two calls both
    // give Untitled1, the third gives Untitled2, and the last sees Untitled3 without taking it.
    EXPECT_EQ(docTemplate.GetNextUntitledName(false), u"Untitled1");
    EXPECT_EQ(docTemplate.GetNextUntitledName(true), u"Untitled1");
    EXPECT_EQ(docTemplate.GetNextUntitledName(true), u"Untitled2");
    EXPECT_EQ(docTemplate.GetNextUntitledName(false), u"Untitled3");
}

TEST(ApplicationTest, ARelativeLocationOpensWholeHoweverLong)
{
    // Catches the location at the point of opening, so the test sees the resolved text and no
    // document is created.
    class RecordingApplication : public SilentApplication
    {
    public:
        QoDocument* OpenLocation(const QoString& url, int, int) override
        {
            opened = url;
            return nullptr;
        }
        QoString opened;
    } application;
    QoXMLFileStorageRecord base(QoResourceIdentifier(u"/data/dir/base.rdf"), nullptr, nullptr);
    // The name has 304 characters and the base folder adds 10, so the result of 314 would not fit
    // a buffer of MAX_PATH, which is 260.
    const std::u16string name = std::u16string(300, u'n') + u".rdf";
    // The name replaces the last part of the base record's path: base.rdf goes and /data/dir/
    // stays.
    application.OpenRelativeLocation(&base, QoString(name.c_str()), -1);
    EXPECT_EQ(application.opened, QoString((u"/data/dir/" + name).c_str()));
}
