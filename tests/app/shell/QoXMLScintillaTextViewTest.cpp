// The XML text view in a document frame of the program's own process: the document's text loaded
// whole and coloured by the XML lexer, the modified flag following the component's save point, the
// end tag that a deleted "/" leaves missing, the caret's position text, the caret classes, the
// size limit above which a text stays uncoloured, and the lexer and colours of each text language.

#include <gtest/gtest.h>

#include <wx/stc/stc.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "gui/textview/QoTextViewColorSettings.h"
#include "gui/textview/QoXMLFontSettings.h"
#include "gui/textview/QoXMLTextViewSettings.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "settings/QoSettings.h"
#include "tests/support/TempFolder.h"
#include "platform/mfc/WinApp.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace
{
class XMLTextViewTest : public TextViewFrameFixture
{
protected:
    XMLTextViewTest() : TextViewFrameFixture(u"ViewTest", 800, 600) {}

    QoXMLScintillaTextView* Open(const std::u16string& text)
    {
        CFrameWnd* frame = OpenTextFrame(text, u"sample.rdf");
        if (frame == nullptr)
            return nullptr;
        childFrame = dynamic_cast<OntoforgeChildFrame*>(frame);
        return dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
    }
    static std::u16string Text(QoXMLScintillaTextView* view)
    {
        return std::u16string(view->GetText().View());
    }

    SettingsSandbox sandbox;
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

// Keys typed before the end tag comes (select all, a click elsewhere) move the caret: the end tag still
// follows the tag whose "/" went, and the selection made since stays.
TEST_F(XMLTextViewTest, DeletedSlashAddsItsEndTagThoughTheCaretMovedAtOnce)
{
    const std::u16string text = u"<r><a/>\n<b/>\n</r>\n";
    QoXMLScintillaTextView* view = Open(text);
    ASSERT_NE(nullptr, view);
    view->Colourise(0, -1);
    const Sci_Position at = static_cast<Sci_Position>(text.find(u"/>"));
    view->SetSel(at, at + 1);
    view->Clear();
    // Before the toolkit's next turn: the caret before the other empty tag's ">".
    const Sci_Position other = static_cast<Sci_Position>(text.find(u"/>", size_t(at) + 2)) - 1;
    view->SetSel(other, other);
    QoPumpFor(60);
    EXPECT_EQ(u"<r><a></a>\n<b/>\n</r>\n", Text(view));
    EXPECT_EQ(other + 4, view->GetCurrentPos()) << "the caret moved by the end tag inserted before it";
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

// A change of the view settings or of "TextFonts" reaches a shown view at once: margins, wrapping and
// the font, without reopening the document.
TEST_F(XMLTextViewTest, SettingsChangesApplyAtOnce)
{
    QoXMLScintillaTextView* view = Open(u"<r>\n  <a x='1'/>\n</r>\n");
    ASSERT_NE(nullptr, view);
    wxStyledTextCtrl* control = QoScintillaControl(view);
    ASSERT_NE(nullptr, control);
    ASSERT_GT(control->GetMarginWidth(0), 0);
    ASSERT_GT(control->GetMarginWidth(2), 0);
    ASSERT_NE(wxSTC_WRAP_NONE, control->GetWrapMode());

    QoXMLTextViewSettings* settings = GetXMLTextViewSettings();
    settings->lineNumberMargin = false;
    settings->foldingMargin = false;
    settings->textWordWrap = false;
    QoSettings::Instance().NotifyDependents(settings);
    EXPECT_EQ(0, control->GetMarginWidth(0)) << "line numbers";
    EXPECT_EQ(0, control->GetMarginWidth(2)) << "fold margin";
    EXPECT_GT(control->GetMarginWidth(1), 0) << "bookmarks stay";
    EXPECT_EQ(wxSTC_WRAP_NONE, control->GetWrapMode());

    settings->lineNumberMargin = true;
    settings->textWordWrap = true;
    QoSettings::Instance().NotifyDependents(settings);
    EXPECT_GT(control->GetMarginWidth(0), 0);
    EXPECT_NE(wxSTC_WRAP_NONE, control->GetWrapMode());

    QoXMLTextFontSettings* fonts = GetXMLTextFontSettings();
    LOGFONTW font = fonts->GetFontSetting(0).logFont;
    const std::u16string face = u"DejaVu Serif";
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), char16_t(0));
    std::copy(face.begin(), face.end(), font.lfFaceName);
    font.lfHeight = -24;
    fonts->GetFontSetting(0).logFont = font;
    QoSettings::Instance().NotifyDependents(fonts);
    EXPECT_EQ(wxString("DejaVu Serif"), control->StyleGetFaceName(1));
    EXPECT_EQ(wxString("DejaVu Serif"), control->StyleGetFaceName(wxSTC_STYLE_DEFAULT));
    EXPECT_GT(control->StyleGetSize(1), 12) << "24 pixels high";
}

namespace
{
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Enter, as the keyboard gives it to the component.
void PressEnter(QoXMLScintillaTextView* view)
{
    wxStyledTextCtrl* control = QoScintillaControl(view);
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_RETURN;
    down.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(down);
}
} // namespace

// Files with CR, LF or CR LF line ends, and one with a single line of a megabyte: read through their
// file record, Enter typed in the view, the view's text saved by the record to its file. Each file is
// the input byte for byte but for the line end that Enter inserted, of the file's own kind, and the
// indentation copied after it.
TEST_F(XMLTextViewTest, EnterKeepsTheFilesLineEndsAndTheSaveChangesNothingElse)
{
    TempFolder folder;
    std::string megabyteLine = "<r a=\"";
    while (megabyteLine.size() < 1048576)
        megabyteLine += "0123456789\u00E9abcdef \xC3\xA9 ";
    megabyteLine += "\"/>";
    struct Case
    {
        const char* name;
        std::string lineEnd;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"lf.rdf", "\n", "<r>\n  <a x='1'/>\n  <b>\xC3\xA9t\xC3\xA9</b>\n</r>\n"},
        {"cr.rdf", "\r", "<r>\r  <a x='1'/>\r  <b>\xC3\xA9t\xC3\xA9</b>\r</r>\r"},
        {"crlf.rdf", "\r\n", "<r>\r\n  <a x='1'/>\r\n  <b>\xC3\xA9t\xC3\xA9</b>\r\n</r>\r\n"},
        {"long.rdf", "\n", megabyteLine},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder.Path() / c.name;
        WriteBytes(path, c.body);
        QoXMLFileStorageRecord record(QoResourceIdentifier(QoString::FromUTF8(path.string()).c_str()),
                                      nullptr, nullptr);
        QoTextFrameBuffer loaded;
        record.LoadText(loaded, true, nullptr, nullptr);
        std::u16string text;
        for (const char16_t* window = loaded->First(); window != nullptr; window = loaded->Next())
            text.append(window, size_t(loaded->windowEnd - loaded->windowStart));
        QoXMLScintillaTextView* view = Open(text);
        ASSERT_NE(nullptr, view);
        ASSERT_TRUE(Text(view) == text);
        // Enter inside the first element's text or attribute value.
        const size_t at = c.body.find('a') + 1;
        view->SetCaret(static_cast<Sci_Position>(at));
        PressEnter(view);
        QoPumpFor(30);

        record.SetTextBuffer(view->GetTextBuffer());
        QoXMLFileError error;
        ASSERT_TRUE(record.Save(error, nullptr));
        std::string expected = c.body;
        // Every unit before the caret is ASCII, so the byte position is the unit position. The new
        // line takes the indentation of the line it was split from.
        const size_t lineStart = c.body.find_last_of("\r\n", at) + 1;
        const std::string indentation =
            c.body.substr(lineStart, c.body.find_first_not_of(" \t", lineStart) - lineStart);
        expected.insert(at, c.lineEnd + indentation);
        const std::string saved = ReadBytes(path);
        ASSERT_EQ(expected.size(), saved.size());
        EXPECT_TRUE(expected == saved)
            << "first difference at byte "
            << std::mismatch(expected.begin(), expected.end(), saved.begin()).first - expected.begin();
        app->CloseAllDocuments(FALSE);
        QoPumpFor(20);
    }
}
} // namespace

namespace
{
wxColour FromColorRef(uint32_t colour)
{
    return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// One view given each text language in turn: the text is styled by that language's lexer (the
// program's own through the component's container, keyword lists included, or the component's C
// lexer), its styles wear the colours of the language's colour group, and its blocks fold.
TEST_F(XMLTextViewTest, EachTextLanguageIsStyledByItsLexerInItsColours)
{
    QoXMLScintillaTextView* view = Open(u"<r/>\n");
    ASSERT_NE(nullptr, view);
    wxStyledTextCtrl* control = QoScintillaControl(view);
    ASSERT_NE(nullptr, control);
    QoTextViewColorSettings* xml = GetTextViewColorSettingsXML();
    QoTextViewColorSettings* css = GetTextViewColorSettingsCSS();
    QoTextViewColorSettings* json = GetTextViewColorSettingsJSON();
    QoTextViewColorSettings* cpp = GetTextViewColorSettingsCPP();
    struct Unit
    {
        const char16_t* at; // the unit is the first of this text in the document
        int style;
        QoTextViewColorSettings* group; // null: no colour checked
        uint32_t entry;
    };
    struct Case
    {
        int language;
        int kind;
        std::u16string text;
        std::vector<Unit> units;
        bool folds; // the first line is a fold header
    };
    const Case cases[] = {
        {1,
         1,
         u"<a b='1'>\n x\n</a>",
         {{u"a b", 1, xml, 0}, {u"b=", 3, xml, 1}, {u"x", 5, nullptr, 0}},
         true},
        {2,
         3,
         u"for $x in (1, 2)\nreturn <r>{$x}</r>",
         {{u"for", 16, xml, 9}, {u"$x in", 18, xml, 11}, {u"return", 16, nullptr, 0}, {u"r>", 1, xml, 0}},
         false},
        {8,
         4,
         u"{\"\u00E9\u00E9\": true,\n \"n\": [1, null]\n}",
         {{u"\"\u00E9", 1, json, 1}, {u"true", 4, json, 4}, {u"1,", 3, json, 3}, {u"null", 4, nullptr, 0}},
         true},
        {9,
         7,
         u"p {\n color: red;\n colr: 1;\n}",
         {{u"p ", 1, css, 1}, {u"color", 6, css, 6}, {u"colr", 7, css, 7}},
         true},
        {3, 4, u"int x; // c\n", {{u"int", 5, cpp, 8}, {u"// c", 2, cpp, 1}}, false},
        {4, 0, u"<a b='1'/> int x;", {{u"a b", 0, nullptr, 0}, {u"int", 0, nullptr, 0}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        view->SetText(QoString(c.text.c_str()));
        view->SetTextLanguage(c.language, false, false);
        QoPumpFor(20);
        EXPECT_EQ(c.kind, view->GetLanguageKind());
        ASSERT_EQ(c.text, Text(view));
        for (const Unit& unit : c.units)
        {
            const size_t at = c.text.find(unit.at);
            ASSERT_NE(std::u16string::npos, at) << Utf8(unit.at);
            EXPECT_EQ(unit.style, view->GetStyleAt(static_cast<Sci_Position>(at))) << Utf8(unit.at);
            if (unit.group != nullptr)
            {
                EXPECT_EQ(FromColorRef(*unit.group->GetForeColor(unit.entry)),
                          control->StyleGetForeground(unit.style))
                    << Utf8(unit.at);
            }
        }
        EXPECT_EQ(c.folds, (control->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG) != 0);
    }

    // An edit in a JSON text is styled again by the JSON lexer.
    view->SetText(QoString(u"{\"a\": 1}"));
    view->SetTextLanguage(8, false, false);
    view->ScintillaAccessor::InsertText(1, QoString(u"\"k\": false, "));
    view->Colourise(0, -1);
    QoPumpFor(20);
    const std::u16string edited = Text(view);
    ASSERT_EQ(u"{\"k\": false, \"a\": 1}", edited);
    EXPECT_EQ(1, view->GetStyleAt(1)) << "the new key";
    EXPECT_EQ(4, view->GetStyleAt(static_cast<Sci_Position>(edited.find(u"false"))));
    EXPECT_EQ(1, view->GetStyleAt(static_cast<Sci_Position>(edited.find(u"\"a\""))));
}
} // namespace
