// The view bases apart from any window: update scopes and their one notification, the text a view
// gives and commits, the inspector pointer and the kinds the application supports.

#include <gtest/gtest.h>

#include "Libs/qocore/QoEncodingNames.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoView.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace view_test
{
// Derives from QoDocument alone, so a view on it finds no XML document and has no text and no undo
// manager.
class PlainDocument : public QoDocument
{
public:
    PlainDocument() : QoDocument(nullptr) {}
    QoString GetPathName() const override { return QoString(); }
    QoXMLView* GetActiveView() override { return nullptr; }
    QoString GetTitle() const override { return QoString(); }
    bool OpenDocument(const QoString&) override { return true; }
    void CloseDocument() override {}
    bool IsModified() const override { return false; }
};

class TextDocument : public QoXMLDocument
{
public:
    TextDocument() : QoXMLDocument(nullptr) {}
    QoString GetPathName() const override { return QoString(); }
    QoXMLView* GetActiveView() override { return nullptr; }
    QoString GetTitle() const override { return QoString(); }
    bool OpenDocument(const QoString&) override { return true; }
    void CloseDocument() override {}
    bool IsModified() const override { return false; }
    bool OnOpened(bool, bool, int) override { return true; }
};

// Keeps the events in the order they arrive, so a test compares the whole list and sees a missing,
// an extra or a repeated event.
class Events : public QoDocumentListener
{
public:
    Events() : QoDocumentListener(0xFFFF) {}
    void OnDocumentEvent(uint16_t event) override { events.push_back(event); }
    void OnNotifierDestroyed() override {}
    std::vector<uint16_t> events;
};

class TestView : public QoXMLView
{
public:
    morvane::utility::UndoStep* CreateUndoStep() override { return nullptr; }
    int GetViewKind() override { return kind; }
    void Invalidate(bool) override {}
    void SuspendRedraw() override {}
    void ResumeRedraw(bool) override {}
    bool EnableWindows(bool) override { return true; }
    bool HoldsOwnText() override { return ownText; }
    // HoldsOwnText and GetText follow the same flag and must agree: with it set, a commit writes
    // "own text" into the document; without it, the base fetches the text from the document.
    QoString GetText() override { return ownText ? QoString(u"own text") : QoXMLView::GetText(); }
    void OnUpdateEnded() override { ++ended; }

    int kind = 1;
    bool ownText = false;
    int ended = 0;
};

class Inspector : public QoXSLInspector
{
public:
    void FillValues(std::vector<QoString>& values, int argument) override
    {
        values.push_back(QoString(argument == 7 ? u"seven" : u"other"));
    }
    void FillResults(std::vector<QoString>&) override {}
    void Unregister(QoXSLInspectorEvents*) override { ++unregistered; }
    int unregistered = 0;
};

TEST(QoViewTest, NestedScopesNotifyOnceWhenTheOutermostEnds)
{
    TextDocument document;
    Events events;
    document.AddDocumentListener(&events);
    TestView view;
    view.SetDocument(&document);
    {
        QoViewUpdateCmdUIBegin outer(&view, true);
        {
            QoViewUpdateCmdUIBegin middle(&view, true);
            {
                QoViewUpdateCmdUIBegin inner(&view, true);
                // Made with false, this scope is left out of the count: four scopes are open and
                // the depth is 3.
                QoViewUpdateCmdUIBegin uncounted(&view, false);
                EXPECT_EQ(3, view.GetUpdateDepth());
            }
            EXPECT_TRUE(events.events.empty());
        }
        EXPECT_EQ(1, view.GetUpdateDepth());
        EXPECT_EQ(0, view.ended);
    }
    EXPECT_EQ(0, view.GetUpdateDepth());
    EXPECT_EQ(1, view.ended);
    EXPECT_EQ(std::vector<uint16_t>{QoDocument::EventNotifyA}, events.events);
    // A scope without a view must do nothing, both here and when it ends at the close of the test.
    QoViewUpdateCmdUIBegin none(nullptr, true);
    // events is declared after document and so is destroyed before it; without this call the
    // document would keep a pointer to a listener that is gone.
    document.RemoveDocumentListener(&events);
}

TEST(QoViewTest, ActivationTellsTheDocument)
{
    TextDocument document;
    Events events;
    document.AddDocumentListener(&events);
    TestView view;
    view.OnActivate(true, false);
    view.SetDocument(&document);
    view.OnActivate(false, true);
    view.OnActivate(true, false);
    // Three calls leave one event: the first comes before the view has a document to tell, and the
    // second passes false.
    EXPECT_EQ(std::vector<uint16_t>{QoDocument::EventActivateView}, events.events);
    document.RemoveDocumentListener(&events);
}

TEST(QoViewTest, TextAndCommit)
{
    TestView view;
    EXPECT_TRUE(view.GetText().IsEmpty()) << "no document";
    PlainDocument plain;
    view.SetDocument(&plain);
    EXPECT_TRUE(view.GetText().IsEmpty()) << "not an XML document";
    EXPECT_EQ(nullptr, view.GetUndoManager());

    TextDocument document;
    document.SetText(u"<a/>");
    view.SetDocument(&document);
    EXPECT_EQ(QoString(u"<a/>"), view.GetText());
    EXPECT_EQ(document.GetUndoManager(), view.GetUndoManager());
    // Starts as true, so the check below proves that the commit sets it and does not just leave
    // it.
    bool failed = true;
    EXPECT_TRUE(view.CommitToDocument(failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(u"<a/>", document.GetText()) << "a view without its own text leaves the document alone";

    view.ownText = true;
    EXPECT_TRUE(view.CommitToDocument(failed));
    EXPECT_EQ(u"own text", document.GetText());
}

TEST(QoViewTest, InspectorAndKinds)
{
    Inspector registered, other;
    {
        TestView view;
        view.SetInspector(&registered);
        // Word of another inspector's end must not clear the pointer; the same call with the
        // view's own inspector does so further down.
        view.OnInspectorDestroyed(&other);
        EXPECT_EQ(&registered, view.GetInspector());
        // A report with true fills no values; the same one with false does, and its 7 reaches
        // FillValues, which turns it into "seven".
        view.OnInspectorReport(&registered, true, 7);
        EXPECT_TRUE(view.GetInspectorValues().empty());
        view.OnInspectorReport(&registered, false, 7);
        EXPECT_EQ(std::vector<QoString>{QoString(u"seven")}, view.GetInspectorValues());
    }
    EXPECT_EQ(1, registered.unregistered) << "a view unregisters from its inspector when it goes";
    TestView view;
    view.SetInspector(&registered);
    view.OnInspectorDestroyed(&registered);
    EXPECT_EQ(nullptr, view.GetInspector());

    // std::pair is written out in the first element because a bare {2, false} gives the loop no
    // type to deduce; the rest are converted to it.
    for (const auto& [kind, supported] : {std::pair{1, true}, {2, false}, {3, true}, {9, false}, {10, true}})
    {
        view.kind = kind;
        EXPECT_EQ(supported, view.IsKindSupported()) << kind;
    }
}

TEST(QoViewTest, SetEncodingGivesTheRecordTheNamesNumber)
{
    TextDocument document;
    TestView view;
    view.SetDocument(&document);
    // Without a file record nothing happens.
    view.SetEncoding(QoString(u"UTF-8"));
    QoXMLFileStorageRecord record(QoResourceIdentifier(u"/data/x.rdf"), nullptr, nullptr);
    document.SetFileRecord(&record);
    for (const char16_t* name : {u"ISO-8859-1", u"utf-16le", u"windows-1252", u"no such encoding"})
    {
        view.SetEncoding(QoString(name));
        // The expected number comes from the same lookup, so this shows that the view and the
        // record agree. The checks after the loop pin down the values: an unknown name gives 0,
        // and a known one something else.
        EXPECT_EQ(GetEncodingIdFromName(name), record.GetEncodingId()) << QoString(name).ToUTF8String();
    }
    EXPECT_EQ(0, record.GetEncodingId());
    view.SetEncoding(QoString(u"ISO-8859-1"));
    EXPECT_NE(0, record.GetEncodingId());
    // The record is declared after the document and is destroyed first, so the document must not
    // be left pointing to it.
    document.SetFileRecord(nullptr);
}

TEST(QoViewTest, DataBreakpointsAreCopiedAndRemovedByTheirBinding)
{
    TestView view;
    int first = 0, second = 0, unbound = 0;
    // The integers serve as identities, and just their addresses matter to the test. b and c share
    // one, so a removal by it has two candidates.
    MarkwrightXMLBreakpointData a(nullptr, &first), b(nullptr, &second), c(nullptr, &second);
    a.setFlags = 3;
    a.enabledFlags = 1;
    b.name = QoString(u"b");
    // This record is in the list before SetBreakpoints. That call replaces the content, so the
    // count is 3 and not 4, and &unbound finds nothing afterwards.
    view.GetBreakpoints().Append(std::make_unique<MarkwrightXMLBreakpointData>(nullptr, &unbound));
    EXPECT_EQ(3u, view.SetBreakpoints({&a, &b, &c}));
    QoXMLViewBreakpoints& list = view.GetBreakpoints();
    ASSERT_EQ(3u, list.GetCount()) << "the old records went";
    EXPECT_EQ(3, list.GetAt(0)->setFlags);
    EXPECT_EQ(1, list.GetAt(0)->enabledFlags);
    EXPECT_EQ(QoString(u"b"), list.GetAt(1)->name);
    EXPECT_EQ(-1, list.GetAt(0)->GetNodeKind()) << "no node";
    EXPECT_EQ(nullptr, list.GetAt(3));

    EXPECT_FALSE(view.RemoveBreakpointFor(&unbound));
    EXPECT_EQ(3u, list.GetCount());
    // The first bound to the object goes; the entries behind it move up.
    EXPECT_TRUE(view.RemoveBreakpointFor(&second));
    // b, the first bound to &second, has gone, and c has moved from index 2 to 1; its empty name
    // tells it from b.
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(&first, static_cast<MarkwrightXMLBreakpointData*>(list.GetAt(0))->GetBinding());
    EXPECT_TRUE(list.GetAt(1)->name.IsEmpty());
    list.RemoveAt(5);
    EXPECT_EQ(2u, list.GetCount()) << "an index outside the list does nothing";
}
} // namespace view_test
