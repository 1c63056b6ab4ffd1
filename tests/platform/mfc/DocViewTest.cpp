/*
 * Tests how an MDI application's documents, templates, frames, views and commands work together,
 * seen through small Dv classes derived from the framework's own. Those classes write what happens
 * to them into one shared trail, and a test clears it, performs a step and compares the entries.
 * The fixture builds an application, one template and a main frame for each test, then closes what
 * is left and checks that no document is still alive. Static switches in the document class make
 * opening fail or saving be refused. Menus and dropped files are driven by toolkit events or calls
 * made by hand, so the results can be checked without a user.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Registry.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"

namespace
{
// What the test classes did, in order.
std::vector<std::string>& Trail()
{
    // Built on first use and kept for the whole process, so entries carry over from test to test
    // unless they are cleared; SetUp does that.
    static std::vector<std::string> trail;
    return trail;
}

// The entries of the trail that start with the word.
std::vector<std::string> TrailOf(const std::string& word)
{
    // The blank added to the word keeps "open" from matching an entry that starts with "opened".
    // With position 0, rfind looks at the start of the entry only, so this is a plain prefix test,
    // and the order of the trail is kept.
    std::vector<std::string> entries;
    for (const std::string& entry : Trail())
        if (entry.rfind(word + " ", 0) == 0)
            entries.push_back(entry);
    return entries;
}

// Commands: each level handles the commands from dvViewCommand up to its own, so the first level
// that has a handler is the one that must run it.
constexpr UINT dvViewCommand = 32800;
// The ids must stay consecutive, because the message maps use them as ranges with the same lower
// end: the view takes 32800 only, the document 32800 to 32801, and so on up to the application
// with 32800 to 32804.
constexpr UINT dvDocCommand = 32801;
constexpr UINT dvChildCommand = 32802;
constexpr UINT dvMainCommand = 32803;
constexpr UINT dvAppCommand = 32804;
// One past the application's range and in no message map, so no level runs it.
constexpr UINT dvNobodysCommand = 32805;
constexpr UINT dvDisabledCommand = 32806; // the document disables it; the application would run it

// The handlers and the expected values both use this text, so they cannot drift apart. The id is
// given as its distance from dvViewCommand: "child frame" with 32802 gives "child frame ran 2".
std::string Ran(const char* level, UINT id)
{
    return std::string(level) + " ran " + std::to_string(id - dvViewCommand);
}

// Counts its living objects, records opens and save questions, and can be told to fail either. It
// handles the view's command as well as its own, which shows whether the view is asked first.
class DvDoc : public CDocument
{
    // Lets the template create the object from its RUNTIME_CLASS, which is how documents, views
    // and child frames come into being here. DvMain has no such macro because the fixture creates
    // it with new.
    DECLARE_DYNCREATE(DvDoc)
public:
    DvDoc() { ++alive; }
    ~DvDoc() override { --alive; }
    BOOL OnNewDocument() override
    {
        ++newCalls;
        return CDocument::OnNewDocument();
    }
    BOOL OnOpenDocument(LPCWSTR path) override
    {
        // Recorded before the switch is looked at, so an open that is made to fail leaves an entry
        // too.
        Trail().push_back("open " + Utf8(path));
        return failOpen ? FALSE : CDocument::OnOpenDocument(path);
    }
    // Replaces the base class's question instead of calling it, so no dialog can appear and the
    // modified flag plays no part. FALSE makes the caller give up closing.
    BOOL SaveModified() override
    {
        Trail().push_back("save " + Utf8(GetTitle()));
        return refuseSave ? FALSE : TRUE;
    }

    int newCalls = 0;
    // Shared by all documents. SetUp resets the two switches but not this count, which has to come
    // back to 0 by itself by the end of each test.
    static inline int alive = 0;
    static inline bool failOpen = false;
    static inline bool refuseSave = false;

protected:
    DECLARE_MESSAGE_MAP()
    void OnCommand(UINT id) { Trail().push_back(Ran("document", id)); }
    // Answers for dvDisabledCommand, for which the application has a command handler. Without this
    // answer the item would be enabled on account of that handler.
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
};

IMPLEMENT_DYNCREATE(DvDoc, CDocument)
BEGIN_MESSAGE_MAP(DvDoc, CDocument)
ON_COMMAND_RANGE(dvViewCommand, dvDocCommand, OnCommand)
ON_UPDATE_COMMAND_UI(dvDisabledCommand, OnUpdateDisabled)
END_MESSAGE_MAP()

class DvView : public CView
{
    DECLARE_DYNCREATE(DvView)
public:
    // The counter is not reset between tests, so a view's number depends on what ran before. Tests
    // read the number from the view and do not write it out.
    DvView() : number(++made) {}
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override
    {
        // A null sender, or one of another class, casts to null and is written as "nobody". View 2
        // told by view 1 with hint 7 gives "view 2 updated by 1, hint 7".
        auto* from = dynamic_cast<DvView*>(sender);
        Trail().push_back("view " + std::to_string(number) + " updated by " +
                          (from != nullptr ? std::to_string(from->number) : std::string("nobody")) +
                          ", hint " + std::to_string(hint));
        CView::OnUpdate(sender, hint, hintObject);
    }

    int number;
    int initialUpdates = 0;
    static inline int made = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void OnCommand(UINT id) { Trail().push_back(Ran("view", id)); }
};

IMPLEMENT_DYNCREATE(DvView, CView)
BEGIN_MESSAGE_MAP(DvView, CView)
ON_COMMAND_RANGE(dvViewCommand, dvViewCommand, OnCommand)
END_MESSAGE_MAP()

std::string FrameName(CWnd* window)
{
    // The cast gives null both for a null window and for one that is not an MDI child, so both are
    // written as "null".
    auto* child = dynamic_cast<CMDIChildWnd*>(window);
    return child != nullptr ? Utf8(child->GetFrameText()) : std::string("null");
}

class DvChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(DvChild)
public:
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override
    {
        // The entry names this frame first, then the activated and the deactivated one: "Sheet3
        // off (Sheet1, Sheet3)" is Sheet3 being told that Sheet1 takes over.
        Trail().push_back(FrameName(this) + (activate ? " on" : " off") + " (" + FrameName(activated) + ", " +
                          FrameName(deactivated) + ")");
        CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    }

protected:
    DECLARE_MESSAGE_MAP()
    void OnCommand(UINT id) { Trail().push_back(Ran("child frame", id)); }
};

IMPLEMENT_DYNCREATE(DvChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(DvChild, CMDIChildWnd)
ON_COMMAND_RANGE(dvViewCommand, dvChildCommand, OnCommand)
END_MESSAGE_MAP()

class DvMain : public CMDIFrameWnd
{
protected:
    DECLARE_MESSAGE_MAP()
    void OnCommand(UINT id) { Trail().push_back(Ran("main frame", id)); }
};

BEGIN_MESSAGE_MAP(DvMain, CMDIFrameWnd)
ON_COMMAND_RANGE(dvViewCommand, dvMainCommand, OnCommand)
END_MESSAGE_MAP()

class DvApp : public CWinApp
{
public:
    // This name ends the main window's title, as in "Sheet1 - Dv", and stands there alone when no
    // document is open.
    DvApp() : CWinApp(u"Dv") {}

protected:
    DECLARE_MESSAGE_MAP()
    void OnCommand(UINT id) { Trail().push_back(Ran("application", id)); }
};

// The second range gives dvDisabledCommand a handler, so when the command is found disabled, the
// cause is the document's update handler and not a missing command handler.
BEGIN_MESSAGE_MAP(DvApp, CWinApp)
ON_COMMAND_RANGE(dvViewCommand, dvAppCommand, OnCommand)
ON_COMMAND_RANGE(dvDisabledCommand, dvDisabledCommand, OnCommand)
END_MESSAGE_MAP()

// An application with one template and an MDI frame as its main window.
class DocViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Trail().clear();
        DvDoc::failOpen = false;
        DvDoc::refuseSave = false;
        app = std::make_unique<DvApp>();
        // The second part of the string, "Sheet", is the base of new documents' names: Sheet1,
        // Sheet2. The template is handed to the application on the next line and is not deleted by
        // the tests.
        docTemplate = new CMultiDocTemplate(1, RUNTIME_CLASS(DvDoc), RUNTIME_CLASS(DvChild),
                                            RUNTIME_CLASS(DvView), u"Window\nSheet\nSheet file\n");
        app->AddDocTemplate(docTemplate);
        main = new DvMain;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        // Kept apart from the pointer because a test may close the main window. The handle can
        // then still be asked about, while the frame object must no longer be touched.
        mainHandle = main->GetSafeHwnd();
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // Skipped when the test has closed the main window itself. Otherwise the documents go
        // first, while their frames still have a main frame around them, then the window, then the
        // application.
        if (IsWindow(mainHandle))
        {
            app->CloseAllDocuments(FALSE);
            main->DestroyWindow();
        }
        app.reset();
        QoPumpFor(20);
        // Comes after the application is gone and events have been pumped, so it also catches a
        // document that nobody closed.
        EXPECT_EQ(0, DvDoc::alive) << "documents left behind";
    }

    // A null path asks for a new, empty document. The result is null if none could be made, so
    // tests check it before they use it.
    DvDoc* New() { return dynamic_cast<DvDoc*>(app->OpenDocumentFile(nullptr)); }
    // Gives null for a null document or an index past the last view, so a test fails at its
    // expectation instead of reading outside the list.
    static DvView* ViewOf(CDocument* doc, size_t index = 0)
    {
        return doc != nullptr && index < doc->QoGetViews().size()
                   ? dynamic_cast<DvView*>(doc->QoGetViews()[index])
                   : nullptr;
    }
    // Finds the frame by way of the view, so the index counts views: for a document shown in two
    // frames, 0 is the first frame and 1 the second. It is looked up anew at each call, so it
    // follows frames that close.
    static DvChild* FrameOf(CDocument* doc, size_t index = 0)
    {
        DvView* view = ViewOf(doc, index);
        return view != nullptr ? dynamic_cast<DvChild*>(view->GetParentFrame()) : nullptr;
    }
    // Joins the tab texts in notebook order with a bar between them, such as "Sheet1|Sheet2". No
    // tabs give an empty string.
    std::string Tabs() const
    {
        std::string tabs;
        wxAuiNotebook* notebook = main->QoGetNotebook();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            tabs += (i > 0 ? "|" : "") + notebook->GetPageText(i).utf8_string();
        return tabs;
    }
    std::string SelectedTab() const
    {
        wxAuiNotebook* notebook = main->QoGetNotebook();
        const int selection = notebook->GetSelection();
        // The test for wxNOT_FOUND has to come before the cast, since that negative value would
        // become a huge page index.
        return selection == wxNOT_FOUND ? std::string("none")
                                        : notebook->GetPageText(size_t(selection)).utf8_string();
    }
    std::string MainTitle() const { return Utf8(main->QoGetWindowText()); }

    std::unique_ptr<DvApp> app;
    CMultiDocTemplate* docTemplate = nullptr;
    DvMain* main = nullptr;
    HWND mainHandle = nullptr;
};

// --- Documents and templates ---

TEST_F(DocViewTest, NewDocumentsAreNumberedFromTheDocString)
{
    DvDoc* first = New();
    DvDoc* second = New();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(u"Sheet1", first->GetTitle());
    EXPECT_EQ(u"Sheet2", second->GetTitle());
    EXPECT_EQ("Sheet1|Sheet2", Tabs());

    // A template without texts calls its documents Untitled.
    auto* plain =
        new CMultiDocTemplate(2, RUNTIME_CLASS(DvDoc), RUNTIME_CLASS(DvChild), RUNTIME_CLASS(DvView));
    app->AddDocTemplate(plain);
    // Goes to the template directly, so the application has no choice to make between its two
    // templates. The number is 1 although two documents are open, because each template counts its
    // own.
    CDocument* untitled = plain->OpenDocumentFile(nullptr);
    ASSERT_NE(nullptr, untitled);
    EXPECT_EQ(u"Untitled1", untitled->GetTitle());
    EXPECT_EQ(plain, untitled->GetDocTemplate());
    EXPECT_EQ(2u, docTemplate->QoGetDocuments().size());
    EXPECT_EQ(1u, plain->QoGetDocuments().size());
}

TEST_F(DocViewTest, NewDocumentHasAFrameAndAView)
{
    DvDoc* doc = New();
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(1, doc->newCalls);
    EXPECT_EQ(docTemplate, doc->GetDocTemplate());
    EXPECT_EQ(std::vector<CDocument*>{doc}, docTemplate->QoGetDocuments());
    ASSERT_EQ(1u, doc->QoGetViews().size());
    DvView* view = ViewOf(doc);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(doc, view->GetDocument());
    EXPECT_EQ(1, view->initialUpdates);
    DvChild* frame = FrameOf(doc);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(main, frame->GetMDIFrame());
    EXPECT_EQ(view, frame->GetActiveView());
    EXPECT_EQ(doc, frame->GetActiveDocument());
    // The main frame must reach the same child, document and view as the document does through its
    // view list, both by the MDI calls and by the general frame calls.
    EXPECT_EQ(frame, main->MDIGetActive());
    EXPECT_EQ(doc, main->GetActiveDocument());
    EXPECT_EQ(frame, main->GetActiveFrame());
    EXPECT_EQ("Sheet1", Tabs());
    EXPECT_EQ("Sheet1 - Dv", MainTitle());
}

TEST_F(DocViewTest, OpenedDocumentTakesItsFileNameAndAFailedOpenLeavesNothing)
{
    CDocument* doc = app->OpenDocumentFile(u"/data/\u00FCber.owl");
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(u"\u00FCber.owl", doc->GetTitle());
    EXPECT_EQ(u"/data/\u00FCber.owl", doc->GetPathName());
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the b and e of "ber" are such digits. The two bytes C3 BC are the UTF-8 form of U+00FC.
    EXPECT_EQ(std::vector<std::string>{"open /data/\xC3\xBC"
                                       "ber.owl"},
              TrailOf("open"));
    EXPECT_EQ("\xC3\xBC"
              "ber.owl",
              Tabs());

    DvDoc::failOpen = true;
    EXPECT_EQ(nullptr, app->OpenDocumentFile(u"/data/broken.owl"));
    // The failed document was created before its open was tried, so a count of 1 shows that it was
    // deleted again and only the first is left.
    EXPECT_EQ(1, DvDoc::alive);
    EXPECT_EQ(std::vector<CDocument*>{doc}, docTemplate->QoGetDocuments());
    EXPECT_EQ("\xC3\xBC"
              "ber.owl",
              Tabs());
    EXPECT_EQ(FrameOf(doc), main->MDIGetActive());
}

TEST_F(DocViewTest, ClosingTheLastFrameOfADocumentDeletesIt)
{
    DvDoc* first = New();
    DvDoc* second = New();
    ASSERT_NE(nullptr, second);
    // SendMessage returns after the message has been handled, so the results can be checked at
    // once, without pumping events.
    FrameOf(first)->SendMessage(WM_CLOSE);
    EXPECT_EQ(1, DvDoc::alive);
    EXPECT_EQ(std::vector<CDocument*>{second}, docTemplate->QoGetDocuments());
    EXPECT_EQ("Sheet2", Tabs());
    // The document was never marked as modified: closing calls SaveModified anyway and leaves the
    // decision to it.
    EXPECT_EQ(std::vector<std::string>{"save Sheet1"}, TrailOf("save"));

    // Destroyed without being asked: the document goes with its last view all the same.
    FrameOf(second)->DestroyWindow();
    EXPECT_EQ(0, DvDoc::alive);
    EXPECT_TRUE(docTemplate->QoGetDocuments().empty());
    EXPECT_EQ("", Tabs());
    EXPECT_EQ(nullptr, main->MDIGetActive());
    EXPECT_EQ(nullptr, main->GetActiveDocument());
    EXPECT_EQ("Dv", MainTitle());
}

TEST_F(DocViewTest, ADocumentWithTwoFramesLivesUntilTheLastCloses)
{
    DvDoc* doc = New();
    ASSERT_NE(nullptr, doc);
    CFrameWnd* firstFrame = FrameOf(doc);
    CFrameWnd* secondFrame = docTemplate->CreateNewFrame(doc, firstFrame);
    ASSERT_NE(nullptr, secondFrame);
    // The second step of adding a frame: CreateNewFrame only makes the frame and its view, and
    // this call gives the view its initial update and brings the frame to the front.
    docTemplate->InitialUpdateFrame(secondFrame, doc);
    ASSERT_EQ(2u, doc->QoGetViews().size());
    EXPECT_EQ(secondFrame, main->MDIGetActive());
    EXPECT_EQ("Sheet1|Sheet1", Tabs());

    // Opening the frames has left update and activation entries, which would spoil the check for
    // an empty trail below.
    Trail().clear();
    // The second frame is the active one, so closing this one changes no activation and adds no
    // entry of that kind either.
    firstFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(1, DvDoc::alive);
    EXPECT_EQ(1u, doc->QoGetViews().size());
    EXPECT_TRUE(Trail().empty()) << "only the last frame asks to save";
    secondFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(0, DvDoc::alive);
    // The whole trail is compared: the last child is not told that it goes inactive when there is
    // no other to take over.
    EXPECT_EQ(std::vector<std::string>{"save Sheet1"}, Trail());
}

TEST_F(DocViewTest, RefusingToSaveKeepsTheFrameAndTheMainWindow)
{
    DvDoc* doc = New();
    ASSERT_NE(nullptr, doc);
    // DvDoc's SaveModified ignores the flag. It is set for the main window's close further down,
    // which asks the modified documents.
    doc->SetModifiedFlag();
    DvDoc::refuseSave = true;
    FrameOf(doc)->SendMessage(WM_CLOSE);
    EXPECT_EQ(1, DvDoc::alive);
    EXPECT_EQ("Sheet1", Tabs());

    // The toolkit's close request of the main window asks every modified document first.
    main->QoGetTopFrame()->Close();
    EXPECT_TRUE(IsWindow(mainHandle));
    EXPECT_EQ(main, app->m_pMainWnd);
    EXPECT_EQ(1, DvDoc::alive);

    DvDoc::refuseSave = false;
    main->QoGetTopFrame()->Close();
    // The frame object may be gone from here on, so only the handle and the application are asked.
    EXPECT_FALSE(IsWindow(mainHandle));
    EXPECT_EQ(nullptr, app->m_pMainWnd);
    EXPECT_EQ(0, DvDoc::alive);
}

TEST_F(DocViewTest, FileCloseAsksToSaveThenClosesEveryFrameOfTheActiveDocument)
{
    CCmdUI state;
    state.m_nID = ID_FILE_CLOSE;
    state.DoUpdate(main, TRUE);
    EXPECT_FALSE(state.m_enabled) << "nothing to close";

    DvDoc* other = New();
    // Opened last and so the active document, which is the one the command has to act on; the
    // other must survive.
    DvDoc* doc = New();
    ASSERT_NE(nullptr, doc);
    CFrameWnd* secondFrame = docTemplate->CreateNewFrame(doc, FrameOf(doc));
    ASSERT_NE(nullptr, secondFrame);
    docTemplate->InitialUpdateFrame(secondFrame, doc);
    EXPECT_EQ("Sheet1|Sheet2|Sheet2", Tabs());
    // The same object is used again, so the update must also turn m_enabled back on after the
    // first call left it off.
    state.DoUpdate(main, TRUE);
    EXPECT_TRUE(state.m_enabled);

    // A refused save keeps the document and both its frames.
    DvDoc::refuseSave = true;
    Trail().clear();
    // The result is 1 although nothing was closed: it tells that the command found a handler, not
    // that the close went through.
    EXPECT_EQ(1, main->SendMessage(WM_COMMAND, ID_FILE_CLOSE));
    EXPECT_EQ(std::vector<std::string>{"save Sheet2"}, TrailOf("save"));
    EXPECT_EQ(2, DvDoc::alive);
    EXPECT_EQ("Sheet1|Sheet2|Sheet2", Tabs());

    DvDoc::refuseSave = false;
    Trail().clear();
    EXPECT_EQ(1, main->SendMessage(WM_COMMAND, ID_FILE_CLOSE));
    EXPECT_EQ(std::vector<std::string>{"save Sheet2"}, TrailOf("save")) << "asked once, not per frame";
    EXPECT_EQ(1, DvDoc::alive);
    EXPECT_EQ(std::vector<CDocument*>{other}, docTemplate->QoGetDocuments());
    EXPECT_EQ("Sheet1", Tabs());
    QoPumpFor(20);

    // The menu item runs it too.
    main->QoSetMenu({{0, u"&File", {{ID_FILE_CLOSE, u"&Close", {}}}}});
    wxFrame* top = main->QoGetTopFrame();
    wxMenu* file = top->GetMenuBar()->GetMenu(0);
    // The toolkit looks labels up without the ampersand. The item's id is taken from the menu and
    // not assumed to equal ID_FILE_CLOSE.
    const int closeItem = file->FindItem("Close");
    ASSERT_NE(wxNOT_FOUND, closeItem);
    // Stands for the user opening the menu, which is the moment the items' states are brought up
    // to date. The same event is sent again at the end.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, file);
    open.SetEventObject(top);
    top->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(file->IsEnabled(closeItem));
    wxCommandEvent chosen(wxEVT_MENU, closeItem);
    chosen.SetEventObject(top);
    top->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(0, DvDoc::alive);
    EXPECT_EQ("", Tabs());
    top->GetEventHandler()->ProcessEvent(open);
    EXPECT_FALSE(file->IsEnabled(closeItem)) << "greyed once no document is left";
}

TEST_F(DocViewTest, CloseAllDocuments)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(nullptr, New());
    app->CloseAllDocuments(FALSE);
    EXPECT_EQ(0, DvDoc::alive);
    EXPECT_TRUE(docTemplate->QoGetDocuments().empty());
    EXPECT_EQ(0u, main->QoGetNotebook()->GetPageCount());
    EXPECT_TRUE(main->QoGetChildren().empty());
    EXPECT_EQ(nullptr, main->MDIGetActive());
    EXPECT_TRUE(IsWindow(mainHandle));
}

TEST_F(DocViewTest, WalksOverDocumentsAndViews)
{
    EXPECT_EQ(nullptr, docTemplate->GetFirstDocPosition());
    DvDoc* first = New();
    DvDoc* second = New();
    DvDoc* third = New();
    ASSERT_NE(nullptr, third);
    // Gives the middle document two views, so the walk over views has more than one step while the
    // walk over documents must still meet this document once.
    CFrameWnd* frame = docTemplate->CreateNewFrame(second, FrameOf(second));
    ASSERT_NE(nullptr, frame);
    docTemplate->InitialUpdateFrame(frame, second);

    std::vector<CDocument*> docs;
    // GetNextDoc takes the position by reference and moves it on, setting it to null after the
    // last document, so the loop has no step of its own.
    for (POSITION position = docTemplate->GetFirstDocPosition(); position != nullptr;)
        docs.push_back(docTemplate->GetNextDoc(position));
    EXPECT_EQ((std::vector<CDocument*>{first, second, third}), docs);

    std::vector<CView*> views;
    for (POSITION position = second->GetFirstViewPosition(); position != nullptr;)
        views.push_back(second->GetNextView(position));
    EXPECT_EQ((std::vector<CView*>{ViewOf(second, 0), ViewOf(second, 1)}), views);
    EXPECT_NE(views[0], views[1]);

    // A walk that is already at its end gives null and stays there.
    POSITION end = nullptr;
    EXPECT_EQ(nullptr, second->GetNextView(end));
    EXPECT_EQ(nullptr, end);
}

TEST_F(DocViewTest, UpdateAllViewsSkipsTheSender)
{
    DvDoc* doc = New();
    ASSERT_NE(nullptr, doc);
    CFrameWnd* frame = docTemplate->CreateNewFrame(doc, FrameOf(doc));
    ASSERT_NE(nullptr, frame);
    docTemplate->InitialUpdateFrame(frame, doc);
    const std::string first = std::to_string(ViewOf(doc, 0)->number);
    const std::string second = std::to_string(ViewOf(doc, 1)->number);

    Trail().clear();
    // The sender has already shown its own change, so only the other view is told. The hint is
    // passed through as it is.
    doc->UpdateAllViews(ViewOf(doc, 0), 7);
    EXPECT_EQ(std::vector<std::string>{"view " + second + " updated by " + first + ", hint 7"}, Trail());
    Trail().clear();
    // Without a sender no view is skipped, and they are told in the order of the document's view
    // list.
    doc->UpdateAllViews(nullptr, 8);
    EXPECT_EQ((std::vector<std::string>{"view " + first + " updated by nobody, hint 8",
                                        "view " + second + " updated by nobody, hint 8"}),
              Trail());
}

TEST_F(DocViewTest, ShellCommands)
{
    // As constructed, the command line asks for a new document, which is why Sheet1 appears.
    CCommandLineInfo nothing;
    EXPECT_TRUE(app->ProcessShellCommand(nothing));
    ASSERT_EQ(1u, docTemplate->QoGetDocuments().size());
    EXPECT_EQ(u"Sheet1", docTemplate->QoGetDocuments()[0]->GetTitle());

    CCommandLineInfo open;
    open.m_nShellCommand = CCommandLineInfo::FileOpen;
    open.m_strFileName = u"/data/a.owl";
    EXPECT_TRUE(app->ProcessShellCommand(open));
    EXPECT_EQ("Sheet1|a.owl", Tabs());

    DvDoc::failOpen = true;
    open.m_strFileName = u"/data/b.owl";
    EXPECT_FALSE(app->ProcessShellCommand(open));

    CCommandLineInfo print;
    print.m_nShellCommand = CCommandLineInfo::FilePrint;
    print.m_strFileName = u"/data/c.owl";
    EXPECT_FALSE(app->ProcessShellCommand(print));
    // Neither the failed open nor the print command may leave a tab behind.
    EXPECT_EQ("Sheet1|a.owl", Tabs());
}

TEST_F(DocViewTest, OpenedFilesGoOnTheRecentList)
{
    TempFolder folder;
    // Set before the calls below that use the registry, so that the test's entries go to the
    // temporary folder. The hives are forgotten here and again at the end so that nothing loaded
    // from one place is used for another.
    setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
    QoRegistryForgetHives();
    app->SetRegistryKey(u"Morvane Tests");
    app->LoadStdProfileSettings(4);
    app->OpenDocumentFile(u"/data/a.owl");
    app->OpenDocumentFile(u"/data/b.owl");
    New();
    // The newest file comes first. The new document has no path and so adds nothing.
    EXPECT_EQ((std::vector<std::u16string>{u"/data/b.owl", u"/data/a.owl"}), app->QoGetRecentFiles());
    QoRegistryForgetHives();
    unsetenv("MORVANE_REGISTRY_DIR");
}

// --- The MDI frame ---

TEST_F(DocViewTest, ChildFramesAreTabsInOrderAndActivationIsTold)
{
    DvDoc* first = New();
    DvDoc* second = New();
    DvDoc* third = New();
    ASSERT_NE(nullptr, third);
    EXPECT_EQ("Sheet1|Sheet2|Sheet3", Tabs());
    EXPECT_EQ((std::vector<CMDIChildWnd*>{FrameOf(first), FrameOf(second), FrameOf(third)}),
              main->QoGetChildren());
    BOOL filled = FALSE;
    // The optional argument tells whether the child is maximized. A child shown as a tab fills its
    // area, so the answer is TRUE.
    EXPECT_EQ(FrameOf(third), main->MDIGetActive(&filled));
    EXPECT_TRUE(filled);
    EXPECT_EQ("Sheet3", SelectedTab());

    Trail().clear();
    main->MDIActivate(FrameOf(first));
    EXPECT_EQ(FrameOf(first), main->MDIGetActive());
    EXPECT_EQ("Sheet1", SelectedTab());
    // The old child is told before the new one, and both get the same pair of frames: the
    // activated, then the deactivated.
    EXPECT_EQ((std::vector<std::string>{"Sheet3 off (Sheet1, Sheet3)", "Sheet1 on (Sheet1, Sheet3)"}),
              Trail());
    EXPECT_EQ("Sheet1 - Dv", MainTitle());

    Trail().clear();
    // Three calls that must change nothing: the child that is active already, a window that is not
    // an MDI child, and null.
    main->MDIActivate(FrameOf(first));
    main->MDIActivate(main);
    main->MDIActivate(nullptr);
    EXPECT_TRUE(Trail().empty()) << "no change, no news";
    EXPECT_EQ(FrameOf(first), main->MDIGetActive());

    // The user picks a tab.
    main->QoGetNotebook()->SetSelection(1);
    EXPECT_EQ(FrameOf(second), main->MDIGetActive());
    // Changing the notebook's selection must have the same effect as MDIActivate, with the same
    // entries in the same order.
    EXPECT_EQ((std::vector<std::string>{"Sheet1 off (Sheet2, Sheet1)", "Sheet2 on (Sheet2, Sheet1)"}),
              Trail());
    EXPECT_EQ("Sheet2 - Dv", MainTitle());
    EXPECT_EQ(second, main->GetActiveDocument());

    FrameOf(third)->MDIActivate();
    EXPECT_EQ(FrameOf(third), main->MDIGetActive());
}

TEST_F(DocViewTest, DestroyingAChildRemovesItsTabAndTheActiveOneMovesOn)
{
    DvDoc* first = New();
    DvDoc* second = New();
    DvDoc* third = New();
    ASSERT_NE(nullptr, third);
    main->MDIActivate(FrameOf(second));

    Trail().clear();
    FrameOf(second)->SendMessage(WM_CLOSE);
    EXPECT_EQ("Sheet1|Sheet3", Tabs());
    CMDIChildWnd* active = main->MDIGetActive();
    ASSERT_NE(nullptr, active);
    // The closed child was in the middle, so there is a neighbour on each side. Which one takes
    // over is left open, and the checks below use whichever it is.
    EXPECT_TRUE(active == FrameOf(first) || active == FrameOf(third));
    EXPECT_EQ(Utf8(active->GetFrameText()), SelectedTab());
    ASSERT_FALSE(Trail().empty());
    // The frame that was active is already gone, so the deactivated one is given as null. Only the
    // last entry is compared because the question to save is in the trail as well.
    EXPECT_EQ(SelectedTab() + " on (" + SelectedTab() + ", null)", Trail().back());
    EXPECT_EQ(SelectedTab() + " - Dv", MainTitle());

    // Another child than the active one: the active one stays.
    CMDIChildWnd* other = active == FrameOf(first) ? FrameOf(third) : FrameOf(first);
    Trail().clear();
    other->DestroyWindow();
    EXPECT_EQ(active, main->MDIGetActive());
    // With one child left, the joined tab texts are just that child's title.
    EXPECT_EQ(Utf8(active->GetFrameText()), Tabs());
    EXPECT_TRUE(Trail().empty());
    EXPECT_EQ(1, DvDoc::alive);
}

TEST_F(DocViewTest, TabTextFollowsTheDocumentTitle)
{
    DvDoc* first = New();
    DvDoc* second = New();
    ASSERT_NE(nullptr, second);
    first->SetTitle(u"Renamed \u00FC");
    EXPECT_EQ("Renamed \xC3\xBC|Sheet2", Tabs());
    EXPECT_EQ("Sheet2 - Dv", MainTitle()) << "the title of an inactive child is not the main window's";
    // FALSE keeps the path off the recent files list. The title becomes the last part of the path,
    // "saved.owl".
    second->SetPathName(u"/data/saved.owl", FALSE);
    EXPECT_EQ("Renamed \xC3\xBC|saved.owl", Tabs());
    EXPECT_EQ("saved.owl - Dv", MainTitle());
}

TEST_F(DocViewTest, WindowLogHasALinePerChangeOfTheTabs)
{
    TempFolder folder;
    const std::string log = folder / "windows.log";
    // Set before the first document is opened, so that the log has a line for each change, and
    // removed at the end so that later tests do not write to it.
    setenv("QO_WINDOW_LOG", log.c_str(), 1);
    auto lastLine = [&]
    {
        std::string text = TempFolder::Read(log);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // With a single line there is no line break to find, and npos + 1 wraps to 0, which gives
        // the whole text. For "a\nb" the break is at 1 and the result is "b".
        return text.substr(text.find_last_of('\n') + 1);
    };
    DvDoc* first = New();
    DvDoc* second = New();
    ASSERT_NE(nullptr, second);
    // A line holds the active child's title, a tab character and the list of all tabs. With no
    // child left, both sides are empty and only the tab character remains.
    EXPECT_EQ("Sheet2\tSheet1|Sheet2", lastLine());
    main->MDIActivate(FrameOf(first));
    EXPECT_EQ("Sheet1\tSheet1|Sheet2", lastLine());
    first->SetTitle(u"Renamed");
    EXPECT_EQ("Renamed\tRenamed|Sheet2", lastLine());
    FrameOf(first)->SendMessage(WM_CLOSE);
    EXPECT_EQ("Sheet2\tSheet2", lastLine());
    FrameOf(second)->SendMessage(WM_CLOSE);
    EXPECT_EQ("\t", lastLine());
    unsetenv("QO_WINDOW_LOG");
}

TEST_F(DocViewTest, FilesDroppedOnTheMainWindowAreOpenedInOrder)
{
    main->DragAcceptFiles(TRUE);
    auto* target = dynamic_cast<wxFileDropTarget*>(main->QoGetTopFrame()->GetDropTarget());
    ASSERT_NE(nullptr, target);
    wxArrayString names;
    names.Add("/data/x.owl");
    // Converted explicitly, because a plain narrow literal would be read in the current locale's
    // encoding.
    names.Add(wxString::FromUTF8("/data/\xC3\xBC.rdf"));
    EXPECT_TRUE(target->OnDropFiles(0, 0, names));
    // The documents are waited for, as they need not be open yet when OnDropFiles returns.
    ASSERT_TRUE(QoPumpUntil([&] { return docTemplate->QoGetDocuments().size() == 2; }));
    EXPECT_EQ("x.owl|\xC3\xBC.rdf", Tabs());
    EXPECT_EQ((std::vector<std::string>{"open /data/x.owl", "open /data/\xC3\xBC.rdf"}), TrailOf("open"));
}

// --- Command routing ---

TEST_F(DocViewTest, CommandsGoToTheViewDocumentChildFrameMainFrameAndApplication)
{
    ASSERT_NE(nullptr, New());
    struct Case
    {
        UINT id;
        std::vector<std::string> ran;
    };
    const std::vector<Case> cases = {
        {dvViewCommand, {Ran("view", dvViewCommand)}},
        {dvDocCommand, {Ran("document", dvDocCommand)}},
        {dvChildCommand, {Ran("child frame", dvChildCommand)}},
        {dvMainCommand, {Ran("main frame", dvMainCommand)}},
        {dvAppCommand, {Ran("application", dvAppCommand)}},
        {dvNobodysCommand, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id - dvViewCommand);
        Trail().clear();
        // Sent to the main frame each time, yet the view, document and child frame are asked
        // before it. The result is 1 if some level ran the command and 0 if none did.
        const LRESULT handled = main->SendMessage(WM_COMMAND, c.id);
        EXPECT_EQ(c.ran, Trail());
        EXPECT_EQ(c.ran.empty() ? 0 : 1, handled);
    }

    // Without a document, the commands of the levels that are gone reach the next handler.
    app->CloseAllDocuments(FALSE);
    Trail().clear();
    main->SendMessage(WM_COMMAND, dvViewCommand);
    // The main frame's range also takes in the view's command, so with the three inner levels gone
    // it is the first with a handler.
    EXPECT_EQ(std::vector<std::string>{Ran("main frame", dvViewCommand)}, Trail());
}

TEST_F(DocViewTest, UpdatingACommandsStateDoesNotRunIt)
{
    ASSERT_NE(nullptr, New());
    struct Case
    {
        UINT id;
        BOOL enabled;
        BOOL answered; // an update handler answered
    };
    // A command with a handler counts as enabled without any update handler answering. One that
    // nobody handles is disabled only because DoUpdate is asked to do so, and the last one because
    // the document answers.
    const std::vector<Case> cases = {
        {dvViewCommand, TRUE, FALSE},     {dvDocCommand, TRUE, FALSE}, {dvChildCommand, TRUE, FALSE},
        {dvMainCommand, TRUE, FALSE},     {dvAppCommand, TRUE, FALSE}, {dvNobodysCommand, FALSE, FALSE},
        {dvDisabledCommand, FALSE, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id - dvViewCommand);
        Trail().clear();
        CCmdUI ui;
        ui.m_nID = c.id;
        EXPECT_EQ(c.answered, ui.DoUpdate(main, TRUE));
        EXPECT_EQ(c.enabled, ui.m_enabled);
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty trail.
        EXPECT_TRUE(Trail().empty()) << "a handler ran: " << Trail().front();
    }
    CCmdUI keep;
    keep.m_nID = dvNobodysCommand;
    keep.DoUpdate(main, FALSE);
    EXPECT_TRUE(keep.m_enabled) << "not disabled unless asked";
}

TEST_F(DocViewTest, MenuItemsRunCommandsAndShowTheirStates)
{
    ASSERT_NE(nullptr, New());
    main->QoSetMenu(
        {{0,
          u"&Edit",
          {{dvDocCommand, u"&Document", {}},
           {0, u"", {}},
           {dvNobodysCommand, u"&Nobody", {}},
           {0, u"&More", {{dvDisabledCommand, u"D&isabled", {}}, {dvAppCommand, u"&App", {}}}}}}});
    Trail().clear();
    wxFrame* top = main->QoGetTopFrame();
    wxMenuBar* bar = top->GetMenuBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(1u, bar->GetMenuCount());
    wxMenu* edit = bar->GetMenu(0);
    const int documentItem = edit->FindItem("Document");
    const int nobodyItem = edit->FindItem("Nobody");
    // The search goes into submenus too, so the items below "More" are found from the top menu.
    const int disabledItem = edit->FindItem("Disabled");
    const int appItem = edit->FindItem("App");
    ASSERT_NE(wxNOT_FOUND, documentItem);
    ASSERT_NE(wxNOT_FOUND, disabledItem);
    ASSERT_NE(wxNOT_FOUND, appItem);

    wxMenuEvent open(wxEVT_MENU_OPEN, 0, edit);
    open.SetEventObject(top);
    // Opening the top menu must set the states of the items in the submenu as well, as the checks
    // for "Disabled" and "App" show.
    top->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(edit->IsEnabled(documentItem));
    EXPECT_FALSE(edit->IsEnabled(nobodyItem));
    EXPECT_FALSE(edit->IsEnabled(disabledItem));
    EXPECT_TRUE(edit->IsEnabled(appItem));
    EXPECT_TRUE(Trail().empty());

    for (int item : {documentItem, appItem})
    {
        wxCommandEvent chosen(wxEVT_MENU, item);
        chosen.SetEventObject(top);
        top->GetEventHandler()->ProcessEvent(chosen);
    }
    EXPECT_EQ((std::vector<std::string>{Ran("document", dvDocCommand), Ran("application", dvAppCommand)}),
              Trail());

    // A popup menu of a window in the frame keeps the states its owner gave, though its items' ids
    // are those of items of the menu bar.
    wxMenu popup;
    popup.Append(documentItem, "Off by its owner");
    popup.Append(nobodyItem, "On by its owner");
    // Each popup item gets the opposite of its state in the menu bar, where the document's item is
    // on and nobody's is off. A refresh that went by id alone would therefore flip both.
    popup.Enable(documentItem, false);
    wxMenuEvent popupOpen(wxEVT_MENU_OPEN, 0, &popup);
    popupOpen.SetEventObject(top);
    top->GetEventHandler()->ProcessEvent(popupOpen);
    EXPECT_FALSE(popup.IsEnabled(documentItem));
    EXPECT_TRUE(popup.IsEnabled(nobodyItem));
}
} // namespace
