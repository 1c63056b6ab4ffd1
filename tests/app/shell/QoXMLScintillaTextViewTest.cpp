// The XML text view in a document frame of the program's own process: the document's text loaded
// whole and coloured by the XML lexer, the modified flag following the component's save point, the
// end tag that a deleted "/" leaves missing, the caret's position text, the caret classes, and the
// size limit above which a text stays uncoloured.

#include <gtest/gtest.h>

#include <wx/stc/stc.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "platform/mfc/WinApp.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace
{
class ViewTestApp : public CWinApp
{
public:
    ViewTestApp() : CWinApp(u"ViewTest") {}
};

class XMLTextViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<ViewTestApp>();
        docTemplate =
            new CMultiDocTemplate(1, RUNTIME_CLASS(OntoforgeDoc), RUNTIME_CLASS(OntoforgeChildFrame),
                                  RUNTIME_CLASS(QoXMLScintillaTextView), u"\nOntology\nOntology\n");
        app->AddDocTemplate(docTemplate);
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        mainHandle = main->GetSafeHwnd();
        app->m_pMainWnd = main;
        main->MoveWindow(20, 20, 800, 600);
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (IsWindow(mainHandle))
        {
            app->CloseAllDocuments(FALSE);
            main->DestroyWindow();
        }
        app.reset();
        QoPumpFor(20);
    }

    QoXMLScintillaTextView* Open(const std::u16string& text)
    {
        doc = dynamic_cast<OntoforgeDoc*>(docTemplate->CreateNewDocument());
        if (doc == nullptr)
            return nullptr;
        doc->SetTitle(u"sample.rdf");
        doc->SetViewKind(1);
        doc->SetText(text);
        CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
        if (frame == nullptr)
            return nullptr;
        docTemplate->InitialUpdateFrame(frame, doc, TRUE);
        QoPumpFor(40);
        childFrame = dynamic_cast<OntoforgeChildFrame*>(frame);
        return dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
    }
    static std::u16string Text(QoXMLScintillaTextView* view)
    {
        return std::u16string(view->GetText().View());
    }

    SettingsSandbox sandbox;
    std::unique_ptr<ViewTestApp> app;
    CMultiDocTemplate* docTemplate = nullptr;
    CMDIFrameWnd* main = nullptr;
    HWND mainHandle = nullptr;
    OntoforgeDoc* doc = nullptr;
    OntoforgeChildFrame* childFrame = nullptr;
};

TEST_F(XMLTextViewTest, RealOntologyLoadsWholeAndColouredByTheXMLLexer)
{
    std::u16string text;
    const std::filesystem::path file = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies" / "foaf.rdf";
    if (!QoDecodeTestFile(file, text))
        QO_SKIP_OR_FAIL_UNDER_CI() << "no " << file;
    QoXMLScintillaTextView* view = Open(text);
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(Text(view) == text);
    EXPECT_EQ(1, view->GetLanguageKind());
    ASSERT_NE(nullptr, view->GetConfigBuilder());
    EXPECT_FALSE(view->CanUndo());
    EXPECT_FALSE(doc->IsModified());

    view->Colourise(0, -1);
    wxStyledTextCtrl* control = QoScintillaControl(view);
    ASSERT_NE(nullptr, control);
    // The colours of the defaults: element names #800000, attribute names #FF0000, punctuation #0000FF,
    // comments #808080.
    const size_t element = text.find(u"<rdf:RDF") + 1;
    EXPECT_EQ(1, view->GetStyleAt(static_cast<Sci_Position>(element)));
    EXPECT_EQ(wxColour(0x80, 0, 0), control->StyleGetForeground(1));
    EXPECT_EQ(wxColour(0xFF, 0, 0), control->StyleGetForeground(3));
    EXPECT_EQ(wxColour(0, 0, 0xFF), control->StyleGetForeground(6));
    EXPECT_EQ(wxColour(0x80, 0x80, 0x80), control->StyleGetForeground(10));
    EXPECT_GT(control->GetMarginWidth(0), 0) << "line numbers";
    EXPECT_NE(0, control->GetFoldLevel(1) & wxSTC_FOLDLEVELHEADERFLAG) << "the root element folds";
}

TEST_F(XMLTextViewTest, TypingMarksTheDocumentModifiedAndUndoClearsIt)
{
    QoXMLScintillaTextView* view = Open(u"<r>\n  <a/>\n</r>\n");
    ASSERT_NE(nullptr, view);
    view->GotoPos(3);
    view->ScintillaAccessor::InsertText(3, QoString(u"x"));
    QoPumpFor(20);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(std::u16string::npos, childFrame->QoGetWindowText().find(u" *"));
    view->Undo();
    QoPumpFor(20);
    EXPECT_EQ(u"<r>\n  <a/>\n</r>\n", Text(view));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::u16string::npos, childFrame->QoGetWindowText().find(u" *"));
}

TEST_F(XMLTextViewTest, DeletedSlashOfAnEmptyElementTagAddsItsEndTag)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* deleteFrom; // the "/" (or more) to delete starts here
        int count;
        const char16_t* result;
        int caretAfterOpen; // caret: just after the ">" of the changed tag, or -1 (unchanged rule)
    };
    const Case cases[] = {
        {u"<r>\n  <rdf:type rdf:resource=\"#x\"/>\n</r>\n", u"/>", 1,
         u"<r>\n  <rdf:type rdf:resource=\"#x\"></rdf:type>\n</r>\n", 1},
        {u"<r><a/></r>", u"/>", 1, u"<r><a></a></r>", 1},
        // The next end tag on the line already names the element.
        {u"<r><a/></a></r>", u"/>", 1, u"<r><a></a></r>", -1},
        // More than the "/" deleted: no end tag.
        {u"<r><a x='1'/></r>", u"'/", 2, u"<r><a x='1></r>", -1},
    };
    for (const Case& c : cases)
    {
        QoXMLScintillaTextView* view = Open(c.text);
        ASSERT_NE(nullptr, view);
        view->Colourise(0, -1);
        const std::u16string text(c.text);
        const Sci_Position at = static_cast<Sci_Position>(text.find(c.deleteFrom));
        view->SetSel(at, at + c.count);
        view->Clear();
        QoPumpFor(60);
        EXPECT_EQ(Utf8(c.result), Utf8(Text(view))) << Utf8(c.text);
        if (c.caretAfterOpen > 0)
        {
            EXPECT_EQ(at + 1, view->GetCurrentPos()) << "caret between the tags: " << Utf8(c.text);
        }
        app->CloseAllDocuments(FALSE);
        QoPumpFor(20);
    }
}

TEST_F(XMLTextViewTest, PositionTextAndCaretClasses)
{
    QoXMLScintillaTextView* view = Open(u"<a x=\"1\">t</a>\nsecond\n\nfourth");
    ASSERT_NE(nullptr, view);
    view->Colourise(0, -1);
    view->SetCaret(view->PositionFromLineNumber(3));
    EXPECT_EQ(QoString(u"Ln 3, Col 1"), view->GetPositionText(-1));
    EXPECT_EQ(QoString(u"Ln 2, Col 4"), view->GetPositionText(view->PositionFromLineNumber(2) + 3));
    // Caret before each unit of the first line: name, attributes, value, content, end tag.
    struct Case
    {
        Sci_Position at;
        int kind;
    };
    const Case cases[] = {{1, 1}, {3, 2}, {6, 2}, {9, 3}, {11, 4}, {12, 4}};
    for (const Case& c : cases)
    {
        view->SetCaret(c.at);
        EXPECT_EQ(c.kind, view->ClassifyCaretPosition()) << c.at;
    }
}

TEST_F(XMLTextViewTest, TextsAboveTheSizeLimitStayUncoloured)
{
    GetXMLTextViewSettings()->entryHelperFileSizeLimit = 1;
    const std::u16string unit = u"<a>x</a>\n";
    std::u16string text;
    while (text.size() + unit.size() <= 1048576)
        text += unit;
    text += std::u16string(1048576 - text.size(), u' ');
    QoXMLScintillaTextView* atLimit = Open(text);
    ASSERT_NE(nullptr, atLimit);
    EXPECT_NE(nullptr, atLimit->GetConfigBuilder()) << "exactly the limit is configured";
    EXPECT_EQ(1, atLimit->GetLanguageKind());
    app->CloseAllDocuments(FALSE);
    QoPumpFor(20);

    text += u" ";
    QoXMLScintillaTextView* above = Open(text);
    ASSERT_NE(nullptr, above);
    EXPECT_EQ(nullptr, above->GetConfigBuilder());
    EXPECT_EQ(2, above->GetLanguageKind());
    EXPECT_TRUE(Text(above) == text);
    above->Colourise(0, -1);
    EXPECT_EQ(0, above->GetStyleAt(1));
}

// Breakpoints on the editing component: moved by typed edits, marked at each paint in the colours
// of their state over the range less its last unit, and the empty list paints nothing.
TEST_F(XMLTextViewTest, BreakpointsFollowEditsAndAreMarkedByState)
{
    QoXMLScintillaTextView* view = Open(u"<r>\n  <item a='1'/>\n</r>\n");
    ASSERT_NE(nullptr, view);
    QoPumpFor(50);
    EXPECT_TRUE(view->GetSelectionMarks().empty()) << "no breakpoints, no marks";

    // Breakpoint set and enabled, trace point set and disabled: red with a grey frame.
    MarkwrightXMLBreakpointText source(view, 6, 12);
    source.setFlags = 3;
    source.enabledFlags = 1;
    ASSERT_EQ(u"<item ", std::u16string(source.GetText().View()));
    EXPECT_EQ(1u, view->SetBreakpoints({&source}));
    // A real paint marks it.
    view->Invalidate(true);
    ASSERT_TRUE(QoPumpUntil([&] { return !view->GetSelectionMarks().empty(); }));
    auto marks = view->GetSelectionMarks();
    ASSERT_EQ(1u, marks.size());
    ASSERT_EQ(1u, marks.at(1).size());
    EXPECT_EQ(0x0000FF, marks.at(1)[0].colour1);
    EXPECT_EQ(0x808080, marks.at(1)[0].colour2);
    EXPECT_EQ(2, marks.at(1)[0].startColumn);
    EXPECT_EQ(7, marks.at(1)[0].endColumn) << "the mark ends with the range's last unit";

    // Typing before it moves it; the next paint marks it where it went.
    view->SetCaret(0);
    view->ReplaceSelectionEx(QoString(u"<!-- c -->\n"), true, false);
    auto* moved = static_cast<MarkwrightXMLBreakpointText*>(view->GetBreakpoints().GetAt(0));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(17, moved->GetStart());
    EXPECT_EQ(u"<item ", std::u16string(moved->GetText().View()));
    moved->enabledFlags = 0;
    view->PaintBreakpoints();
    marks = view->GetSelectionMarks();
    ASSERT_EQ(1u, marks.size());
    ASSERT_EQ(1u, marks.count(2));
    EXPECT_EQ(0x808080, marks.at(2)[0].colour1) << "nothing enabled: grey";

    // A read-only attempt is forgotten at the paint.
    view->SetReadOnly(true);
    view->Send(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>("x"));
    EXPECT_TRUE(view->WasReadOnlyAttemptSeen());
    view->PaintBreakpoints();
    EXPECT_FALSE(view->WasReadOnlyAttemptSeen());
    view->SetReadOnly(false);

    // An edit inside its name removes it, and its mark goes with the next paint.
    view->SetSel(19, 19);
    view->ReplaceSelectionEx(QoString(u"x"), true, false);
    EXPECT_EQ(0u, view->GetBreakpoints().GetCount());
    view->PaintBreakpoints();
    EXPECT_TRUE(view->GetSelectionMarks().empty());
}
} // namespace
