// The text view's find and replace dialogs over a document frame of the program's own process: the
// view's commands open them, their buttons drive the accessor's searches, and what they find and
// replace on real ontologies is compared with GNU sed on the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/weakref.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filefn.h>
#include <wx/stc/stc.h>

#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/ScintillaFindDialog.h"
#include "gui/textview/ScintillaReplaceDialog.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"

namespace
{
using FindForm = ScintillaFindDialogFull;
using ReplaceForm = ScintillaReplaceDialogFull;

// A box that nobody answers is closed after a second or two, and the test fails: no test waits for
// ever.
class UnexpectedBoxes : public wxTimer
{
public:
    UnexpectedBoxes() { Start(1500); }

private:
    void Notify() override
    {
        wxDialog* open = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxDialog*>(window); box != nullptr && box->IsModal())
                open = box;
        if (open != nullptr && open == seen.get())
        {
            ADD_FAILURE() << "a message box nobody answers: " << open->GetTitle().utf8_string();
            wxKeyEvent event(wxEVT_CHAR_HOOK);
            event.m_keyCode = WXK_ESCAPE;
            event.SetEventObject(open);
            open->GetEventHandler()->ProcessEvent(event);
            open = nullptr;
        }
        seen = open;
    }
    // Null once the box is gone, so that a later box at the same address is not taken for it.
    wxWeakRef<wxDialog> seen;
};

std::string SedReadBack(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GNU sed's output for the script over the text (C locale: bytes).
std::string Sed(const std::string& script, const std::string& text, const std::string& options = "")
{
    TempFolder folder;
    const std::filesystem::path in = folder.Path() / "in.txt";
    const std::filesystem::path out = folder.Path() / "out.txt";
    std::ofstream(in, std::ios::binary) << text;
    std::ofstream(folder.Path() / "script.sed", std::ios::binary) << script << "\n";
    const std::string command = "LC_ALL=C sed " + options + " -f '" +
                                (folder.Path() / "script.sed").string() + "' '" + in.string() + "' > '" +
                                out.string() + "'";
    if (std::system(command.c_str()) != 0)
        return "(sed failed)";
    return SedReadBack(out);
}

// The 0-based lines that are ASCII only.
std::set<long> AsciiLines(const std::string& text)
{
    std::set<long> lines;
    std::istringstream in(text);
    long n = 0;
    for (std::string line; std::getline(in, line); ++n)
        if (std::all_of(line.begin(), line.end(), [](char c) { return (unsigned char)c < 0x80; }))
            lines.insert(n);
    return lines;
}

void SaveDialogPicture(CWnd* dialog, const std::string& name)
{
    wxWindow* window = dialog->QoGetWxWindow();
    while (window != nullptr && !window->IsTopLevel())
        window = window->GetParent();
    ASSERT_NE(window, nullptr);
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    if (!wxDirExists(folder))
        wxMkdir(folder);
    window->Raise();
    window->Refresh();
    window->Update();
    // The X server paints on its own time.
    QoPumpFor(1000);
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(bitmap.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG));
}

} // namespace

class SearchDialogTest : public TextViewFrameFixture
{
protected:
    SearchDialogTest() : TextViewFrameFixture(u"SearchDialogTest", 900, 700) {}

    void SetUp() override
    {
        TextViewFrameFixture::SetUp();
        // Each test starts with the application's search settings as a new run has them.
        QoGetTextSearchParams() = QoUtilSearchParams();
        QoGetTextSearchKinds() = ScintillaSearchKinds{0, 1, 1, 1, 1, 1, 1, 1, 1};
        FindForm::matchCase = FindForm::wholeWord = FindForm::regularExpression = 0;
        ReplaceForm::matchCase = ReplaceForm::wholeWord = ReplaceForm::regularExpression =
            ReplaceForm::inSelection = 0;
    }
    void TearDown() override
    {
        for (bool replace : {false, true})
            if (view != nullptr && view->GetOpenSearchDialog(replace) != nullptr)
                view->GetOpenSearchDialog(replace)->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(20);
        TextViewFrameFixture::TearDown();
    }

    QoXMLScintillaTextView* Open(const std::u16string& text)
    {
        CloseEarlierDocuments();
        CFrameWnd* frame = OpenTextFrame(text, u"search.rdf");
        if (frame == nullptr)
            return nullptr;
        view = dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
        return view;
    }
    // A real ontology, or the test ends (skipped, or failed under CI).
    bool OpenOntology(const char* name, std::u16string& text)
    {
        const std::filesystem::path file = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies" / name;
        if (!QoDecodeTestFile(file, text))
            return false;
        return Open(text) != nullptr;
    }

    ScintillaSearchDialog* OpenDialog(bool replace)
    {
        view->SendMessage(WM_COMMAND, replace ? ID_EDIT_REPLACE : ID_EDIT_FIND);
        QoPumpFor(30);
        return view->GetOpenSearchDialog(replace);
    }
    std::u16string Text() const { return std::u16string(view->GetText().View()); }

    static void Type(ScintillaSearchDialog* dialog, int id, const std::u16string& text)
    {
        CWnd* control = dialog->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        if (auto* edit = dynamic_cast<CEdit*>(control))
            edit->QoType(text);
        else if (auto* combo =
                     dynamic_cast<wxComboBox*>(static_cast<QoNativeControl*>(control)->QoGetNative()))
            combo->SetValue(wxString(Utf8(text).c_str(), wxConvUTF8));
        QoPumpFor(5);
    }
    static void Click(ScintillaSearchDialog* dialog, int id)
    {
        auto* control = dynamic_cast<QoNativeControl*>(dialog->GetDlgItem(id));
        ASSERT_NE(control, nullptr) << id;
        control->QoClick();
    }
    static bool Enabled(ScintillaSearchDialog* dialog, int id)
    {
        CWnd* control = dialog->GetDlgItem(id);
        return control != nullptr && control->IsWindowEnabled();
    }
    static std::u16string ItemText(ScintillaSearchDialog* dialog, int id)
    {
        return dialog->GetDlgItem(id)->QoGetWindowText();
    }
    static std::vector<std::u16string> ListItems(ScintillaSearchDialog* dialog, int id)
    {
        auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(id));
        std::vector<std::u16string> items(size_t(combo != nullptr ? combo->GetCount() : 0));
        for (size_t i = 0; i < items.size(); ++i)
            combo->GetLBText(int(i), items[i]);
        return items;
    }
    static BOOL PressEnter(ScintillaSearchDialog* dialog)
    {
        MSG message{dialog->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
        return static_cast<CWnd*>(dialog)->PreTranslateMessage(&message);
    }
    // Presses the button until the selection stops moving (the wrap question answered Cancel); the
    // selections found, in order.
    std::vector<std::pair<long long, long long>> Collect(ScintillaSearchDialog* dialog, int button)
    {
        std::vector<std::pair<long long, long long>> found;
        QoBoxAnswers answers(std::vector<int>(1, IDCANCEL));
        for (;;)
        {
            Click(dialog, button);
            std::pair<long long, long long> now{view->GetSelectionStart(), view->GetSelectionEnd()};
            if (!found.empty() && found.back() == now)
                break;
            if (now.first == now.second && found.empty())
                break;
            found.push_back(now);
        }
        return found;
    }

    SettingsSandbox sandbox;
    std::unique_ptr<wxTimer> unexpected = std::make_unique<UnexpectedBoxes>();
    QoXMLScintillaTextView* view = nullptr;
};

// Forwards and backwards with the options, on a real ontology: the matches are those a plain scan of
// the text finds, in order.
TEST_F(SearchDialogTest, FindNextAndPreviousVisitEveryMatchWithTheOptions)
{
    std::u16string text;
    if (!OpenOntology("foaf.rdf", text))
        QO_SKIP_OR_FAIL_UNDER_CI() << "no foaf.rdf in the test data";
    struct Case
    {
        const char16_t* pattern;
        bool matchCase;
        bool wholeWord;
    };
    const Case cases[] = {
        {u"Person", true, false}, {u"person", false, false}, {u"Person", true, true}, {u"foaf", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.pattern));
        // The expected matches: every occurrence (case folded to ASCII when case is off), whole words
        // only where asked.
        auto fold = [&](char16_t ch) -> char16_t
        { return !c.matchCase && ch < 128 ? char16_t(std::tolower(ch)) : ch; };
        const std::u16string pattern(c.pattern);
        std::vector<std::pair<long long, long long>> expected;
        for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
        {
            bool same = true;
            for (size_t k = 0; k < pattern.size() && same; ++k)
                same = fold(text[at + k]) == fold(pattern[k]);
            auto word = [](char16_t ch) { return std::iswalnum(ch) || ch == u'_'; };
            if (same && c.wholeWord)
                same = (at == 0 || !word(text[at - 1])) &&
                       (at + pattern.size() == text.size() || !word(text[at + pattern.size()]));
            if (same)
                expected.emplace_back(at, at + pattern.size());
        }
        ASSERT_FALSE(expected.empty());

        view->SetSel(0, 0);
        ScintillaSearchDialog* dialog = OpenDialog(false);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, FindForm::ComboId, pattern);
        dialog->CheckDlgButton(FindForm::MatchCaseId, c.matchCase ? BST_CHECKED : BST_UNCHECKED);
        dialog->CheckDlgButton(FindForm::WholeWordId, c.wholeWord ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(Collect(dialog, FindForm::FindNextId), expected);

        view->SetSel(Sci_Position(text.size()), Sci_Position(text.size()));
        std::vector<std::pair<long long, long long>> backwards = Collect(dialog, FindForm::FindPreviousId);
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(backwards, expected);
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
}

// Regular expressions find the lines GNU sed finds, on the ASCII lines of real ontologies.
TEST_F(SearchDialogTest, RegularExpressionsFindTheLinesSedFinds)
{
    std::u16string text;
    if (!OpenOntology("foaf.rdf", text))
        QO_SKIP_OR_FAIL_UNDER_CI() << "no foaf.rdf in the test data";
    const std::string bytes = Utf8(text);
    const std::set<long> ascii = AsciiLines(bytes);
    struct Case
    {
        const char16_t* pattern; // the dialog's syntax
        const char* sed;         // GNU sed's basic syntax
        bool matchCase;
    };
    const Case cases[] = {
        {u"\\<rdfs:", "\\<rdfs:", true},
        {u"^ *<owl:", "^ *<owl:", true},
        {u"[0-9][0-9]*", "[0-9][0-9]*", true},
        {u"foaf:[A-Z][a-z]+", "foaf:[A-Z][a-z]\\+", true},
        {u"resource=\"[^\"]*#", "resource=\"[^\"]*#", true},
        {u"\\(ab\\).*\\1", "\\(ab\\).*\\1", false},
        {u"/>$", "\\/>$", true},
        {u"LABEL", "LABEL", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.pattern));
        std::set<long> expected;
        std::istringstream numbers(
            Sed(std::string("/") + c.sed + "/" + (c.matchCase ? "" : "I") + "=", bytes, "-n"));
        // With -n sed prints only each matching line's number.
        std::set<long> numbered;
        for (std::string l; std::getline(numbers, l);)
            if (!l.empty() && std::all_of(l.begin(), l.end(), ::isdigit))
                numbered.insert(std::stol(l) - 1);
        for (long n : numbered)
            if (ascii.count(n) != 0)
                expected.insert(n);
        ASSERT_FALSE(expected.empty());

        view->SetSel(0, 0);
        ScintillaSearchDialog* dialog = OpenDialog(false);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, FindForm::ComboId, c.pattern);
        dialog->CheckDlgButton(FindForm::RegularExpressionId, BST_CHECKED);
        dialog->CheckDlgButton(FindForm::MatchCaseId, c.matchCase ? BST_CHECKED : BST_UNCHECKED);
        std::set<long> lines;
        for (auto [start, end] : Collect(dialog, FindForm::FindNextId))
        {
            const long at = long(view->LineFromPosition(Sci_Position(start)));
            if (ascii.count(at) != 0)
                lines.insert(at);
        }
        EXPECT_EQ(lines, expected);
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
}

// Replace All gives the text GNU sed gives, reports its count, and one undo takes all of it back.
TEST_F(SearchDialogTest, ReplaceAllEqualsSedAndIsOneUndoStep)
{
    std::u16string text;
    if (!OpenOntology("foaf.rdf", text))
        QO_SKIP_OR_FAIL_UNDER_CI() << "no foaf.rdf in the test data";
    const std::string bytes = Utf8(text);
    struct Case
    {
        const char16_t* pattern;
        const char16_t* replacement;
        bool regularExpression;
        const char* sed;
    };
    const Case cases[] = {
        {u"foaf:", u"FOAF:", false, "s/foaf:/FOAF:/g"},
        {u"\\(rdfs\\):\\([a-z]*\\)", u"\\2-\\1", true, "s/\\(rdfs\\):\\([a-z]*\\)/\\2-\\1/g"},
        {u"^ *", u"", true, "s/^ *//"},
        {u"\\<owl", u"OWL", true, "s/\\<owl/OWL/g"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.pattern));
        ASSERT_EQ(Utf8(Text()), bytes);
        ScintillaSearchDialog* dialog = OpenDialog(true);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, ReplaceForm::ComboId, c.pattern);
        Type(dialog, ReplaceForm::ReplacementId, c.replacement);
        dialog->CheckDlgButton(ReplaceForm::RegularExpressionId,
                               c.regularExpression ? BST_CHECKED : BST_UNCHECKED);
        dialog->CheckDlgButton(ReplaceForm::MatchCaseId, BST_CHECKED);
        QoBoxLog log;
        {
            QoBoxAnswers answers({IDOK});
            Click(dialog, ReplaceForm::ReplaceAllId);
        }
        const std::string expected = Sed(c.sed, bytes);
        EXPECT_EQ(Utf8(Text()), expected);
        const std::vector<std::string> boxes = log.Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Replaced ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find("of '" + Utf8(c.pattern) + "'."), std::string::npos) << boxes[0];
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
        view->Undo();
        EXPECT_EQ(Utf8(Text()), bytes) << "one undo takes the whole replacement back";
    }
}

// The count in the report: one occurrence in the singular, none in the plural.
TEST_F(SearchDialogTest, ReplaceAllReportsTheCount)
{
    ASSERT_NE(Open(u"<a>one</a>\n<b>two</b>\n"), nullptr);
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"one", "Replaced 1 occurrence of 'one'."},
        {u"three", "Replaced 0 occurrences of 'three'."},
        {u">", "Replaced 4 occurrences of '>'."},
    };
    for (auto [pattern, report] : cases)
    {
        ScintillaSearchDialog* dialog = OpenDialog(true);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, ReplaceForm::ComboId, pattern);
        Type(dialog, ReplaceForm::ReplacementId, pattern);
        QoBoxLog log;
        {
            QoBoxAnswers answers({IDOK});
            Click(dialog, ReplaceForm::ReplaceAllId);
        }
        const std::vector<std::string> boxes = log.Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].substr(0, boxes[0].find('\t')), report);
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
}

// "$" with a single Replace puts the replacement before the line end, which stays; each further
// Replace takes the next line. Both line-end kinds; a last line without one has no line end to find.
TEST_F(SearchDialogTest, ReplaceAtLineEndKeepsTheLines)
{
    for (const char16_t* eol : {u"\n", u"\r\n"})
    {
        const std::u16string e(eol);
        ASSERT_NE(Open(u"a" + e + u"b" + e + u"c"), nullptr);
        view->SetSel(0, 0);
        ScintillaSearchDialog* dialog = OpenDialog(true);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, ReplaceForm::ComboId, u"$");
        Type(dialog, ReplaceForm::ReplacementId, u";");
        dialog->CheckDlgButton(ReplaceForm::RegularExpressionId, BST_CHECKED);
        Click(dialog, ReplaceForm::ReplaceId);
        EXPECT_EQ(Text(), u"a;" + e + u"b" + e + u"c");
        Click(dialog, ReplaceForm::ReplaceId);
        EXPECT_EQ(Text(), u"a;" + e + u"b;" + e + u"c");
        // The last line has no line end: nothing ends it, so nothing is found there.
        {
            QoBoxAnswers answers({IDCANCEL});
            Click(dialog, ReplaceForm::ReplaceId);
        }
        EXPECT_EQ(Text(), u"a;" + e + u"b;" + e + u"c");
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
}

// The first Replace selects the next match, the second replaces it and selects the one after; a
// selection that is not the search text is not replaced (basic form).
TEST_F(SearchDialogTest, ReplaceSelectsFirstThenReplaces)
{
    ASSERT_NE(Open(u"x cat y cat z cat\n"), nullptr);
    view->SetSel(0, 1);
    ScintillaSearchDialog* dialog = OpenDialog(true);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, ReplaceForm::ComboId, u"cat");
    Type(dialog, ReplaceForm::ReplacementId, u"dog");
    Click(dialog, ReplaceForm::ReplaceId);
    EXPECT_EQ(Text(), u"x cat y cat z cat\n");
    EXPECT_EQ(view->GetSelectionStart(), 2);
    EXPECT_EQ(view->GetSelectionEnd(), 5);
    Click(dialog, ReplaceForm::ReplaceId);
    EXPECT_EQ(Text(), u"x dog y cat z cat\n");
    EXPECT_EQ(view->GetSelectionStart(), 8);
    EXPECT_EQ(view->GetSelectionEnd(), 11);
    EXPECT_EQ(QoGetTextSearchParams().replaceHistory.front().View(), u"dog");
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    QoPumpFor(10);

    // The basic form: a selection other than the search text stays; the next match is selected.
    view->SetFullEditor(false);
    view->SetSel(0, 1);
    dialog = OpenDialog(true);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dynamic_cast<ScintillaReplaceDialogBasic*>(dialog), nullptr);
    Type(dialog, ScintillaReplaceDialogBasic::TextId, u"CAT");
    Type(dialog, ScintillaReplaceDialogBasic::ReplacementId, u"cow");
    Click(dialog, ScintillaReplaceDialogBasic::ReplaceId);
    EXPECT_EQ(Text(), u"x dog y cat z cat\n");
    EXPECT_EQ(view->GetSelectionStart(), 8);
    Click(dialog, ScintillaReplaceDialogBasic::ReplaceId);
    EXPECT_EQ(Text(), u"x dog y cow z cat\n") << "case ignored while match case is off";
}

// "Replace in selection only": the buttons follow the editor's selection; Replace All stays inside it.
TEST_F(SearchDialogTest, ReplaceInSelectionOnly)
{
    ASSERT_NE(Open(u"a a a a\n"), nullptr);
    view->SetSel(0, 0);
    ScintillaSearchDialog* dialog = OpenDialog(true);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, ReplaceForm::ComboId, u"a");
    Click(dialog, ReplaceForm::InSelectionId);
    for (int id : {ReplaceForm::FindNextId, ReplaceForm::FindPreviousId, ReplaceForm::ReplaceId,
                   ReplaceForm::ReplaceAllId})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    QoPumpFor(10);

    view->SetSel(2, 5);
    dialog = OpenDialog(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->IsDlgButtonChecked(ReplaceForm::InSelectionId), UINT(BST_CHECKED))
        << "kept for the run";
    Type(dialog, ReplaceForm::ComboId, u"a");
    Type(dialog, ReplaceForm::ReplacementId, u"b");
    for (int id : {ReplaceForm::FindNextId, ReplaceForm::FindPreviousId, ReplaceForm::ReplaceId})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Enabled(dialog, ReplaceForm::ReplaceAllId));
    {
        QoBoxAnswers answers({IDOK});
        Click(dialog, ReplaceForm::ReplaceAllId);
    }
    EXPECT_EQ(Text(), u"a b b a\n");
}

// Not found from the top: only the not-found box. From further down: first the question whether to
// go on from the top; OK searches the whole text once more.
TEST_F(SearchDialogTest, NotFoundAndWrapMessages)
{
    ASSERT_NE(Open(u"alpha beta\ngamma beta\n"), nullptr);
    struct Case
    {
        long long caret;
        const char16_t* pattern;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        long long selected; // selection start afterwards
    };
    const Case cases[] = {
        {0, u"delta", {IDOK}, {"Cannot find the string 'delta'."}, 0},
        {5,
         u"delta",
         {IDOK, IDOK},
         {"Reached the end of the file.\\nWould you like to perform a new search from the beginning of the "
          "file?",
          "Cannot find the string 'delta'."},
         0},
        {12,
         u"alpha",
         {IDOK},
         {"Reached the end of the file.\\nWould you like to perform a new search from the "
          "beginning of the file?"},
         0},
        {12,
         u"alpha",
         {IDCANCEL},
         {"Reached the end of the file.\\nWould you like to perform a new search from "
          "the beginning of the file?"},
         12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.pattern) + " from " + std::to_string(c.caret));
        view->SetSel(Sci_Position(c.caret), Sci_Position(c.caret));
        ScintillaSearchDialog* dialog = OpenDialog(false);
        ASSERT_NE(dialog, nullptr);
        Type(dialog, FindForm::ComboId, c.pattern);
        QoBoxLog log;
        {
            QoBoxAnswers answers(c.answers);
            Click(dialog, FindForm::FindNextId);
        }
        std::vector<std::string> boxes = log.Take();
        for (std::string& box : boxes)
            box = box.substr(0, box.find('\t'));
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(view->GetSelectionStart(), c.selected);
        EXPECT_EQ(ItemText(dialog, IDCANCEL), u"Close");
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
}

// Backwards from the top the question names the beginning; going on from the end finds a match in the
// text's last unit too.
TEST_F(SearchDialogTest, FindPreviousWrapsToTheEnd)
{
    ASSERT_NE(Open(u"abx"), nullptr);
    view->SetSel(0, 0);
    ScintillaSearchDialog* dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, FindForm::ComboId, u"x");
    QoBoxLog log;
    {
        QoBoxAnswers answers({IDOK});
        Click(dialog, FindForm::FindPreviousId);
    }
    const std::vector<std::string> boxes = log.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Reached the beginning of the file.", 0), 0u);
    EXPECT_EQ(view->GetSelectionStart(), 2);
    EXPECT_EQ(view->GetSelectionEnd(), 3);
}

// Enter searches once: it closes the dialog after a hit and keeps it after the not-found box.
TEST_F(SearchDialogTest, EnterClosesAfterAHitAndStaysAfterAMiss)
{
    ASSERT_NE(Open(u"one two three\n"), nullptr);
    view->SetSel(0, 0);
    ScintillaSearchDialog* dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, FindForm::ComboId, u"four");
    {
        QoBoxAnswers answers({IDOK});
        EXPECT_TRUE(PressEnter(dialog));
    }
    ASSERT_EQ(view->GetOpenSearchDialog(false), dialog) << "a miss keeps the dialog";
    Type(dialog, FindForm::ComboId, u"two");
    EXPECT_TRUE(PressEnter(dialog));
    QoPumpFor(20);
    EXPECT_EQ(view->GetOpenSearchDialog(false), nullptr) << "a hit closes it";
    EXPECT_FALSE(view->findDialogOpen);
    EXPECT_EQ(view->GetSelectionStart(), 4);

    // The basic form alike.
    view->SetFullEditor(false);
    view->SetSel(0, 0);
    dialog = OpenDialog(false);
    ASSERT_NE(dynamic_cast<ScintillaFindDialogBasic*>(dialog), nullptr);
    Type(dialog, ScintillaFindDialogBasic::TextId, u"four");
    QoBoxLog log;
    {
        QoBoxAnswers answers({IDOK, IDOK});
        EXPECT_TRUE(PressEnter(dialog));
    }
    EXPECT_EQ(log.Take().size(), 1u) << "one box: the key is not passed on to press Find Next again";
    ASSERT_EQ(view->GetOpenSearchDialog(false), dialog);
    Type(dialog, ScintillaFindDialogBasic::TextId, u"three");
    EXPECT_TRUE(PressEnter(dialog));
    QoPumpFor(20);
    EXPECT_EQ(view->GetOpenSearchDialog(false), nullptr);
    EXPECT_EQ(view->GetSelectionStart(), 8);
}

// The histories: newest first, case kept, thirty at most, the same across openings; the dialog opens
// where it was closed. The replace command beeps while the find dialog is open.
TEST_F(SearchDialogTest, HistoriesAndPlaceSurviveReopening)
{
    ASSERT_NE(Open(u"a b A c\n\n"), nullptr);
    view->SetSel(8, 8); // the empty line: nothing to propose
    ScintillaSearchDialog* dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    {
        QoBoxAnswers answers(std::vector<int>(20, IDCANCEL));
        for (const char16_t* pattern : {u"a", u"b", u"A", u"b"})
        {
            Type(dialog, FindForm::ComboId, pattern);
            Click(dialog, FindForm::FindNextId);
        }
    }
    const int beeps = QoMessageBeepCount();
    view->SendMessage(WM_COMMAND, ID_EDIT_REPLACE);
    EXPECT_EQ(QoMessageBeepCount(), beeps + 1);
    EXPECT_EQ(view->GetOpenSearchDialog(true), nullptr);
    dialog->MoveWindow(60, 70, 400, 300);
    CRect before;
    dialog->GetWindowRect(&before);
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    QoPumpFor(20);
    EXPECT_EQ(QoGetTextSearchParams().dialogLeft, before.left);

    view->SetSel(8, 8);
    dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ListItems(dialog, FindForm::ComboId), (std::vector<std::u16string>{u"b", u"A", u"a"}));
    EXPECT_EQ(ItemText(dialog, FindForm::ComboId), u"");
    EXPECT_FALSE(Enabled(dialog, FindForm::FindNextId));
    CRect after;
    dialog->GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    QoPumpFor(10);

    for (int i = 0; i < 40; ++i)
        AddToHistory(QoGetTextSearchParams().findHistory,
                     QoString((u"t" + std::u16string(1, char16_t(u'A' + i))).c_str()));
    dialog = OpenDialog(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ListItems(dialog, ReplaceForm::ComboId).size(), 30u);
}

// What the full dialogs propose: the selection, else the word at the caret; a selection over two
// lines is not proposed.
TEST_F(SearchDialogTest, ProposedSearchText)
{
    ASSERT_NE(Open(u"foaf.Person x-ray\nline one\nline two\nlast word"), nullptr);
    struct Case
    {
        long long anchor;
        long long caret;
        const char16_t* proposed; // null: nothing, the buttons disabled
    };
    const Case cases[] = {
        {7, 7, u"Person"},  // after a full stop, the second word alone
        {14, 14, u"x-ray"}, // a hyphen joins
        {12, 17, u"x-ray"}, // the selection
        {18, 30, nullptr},  // two lines
        {40, 40, u"last"},  // the run before the blank
        {42, 42, u"word"},  // the last line without a line end
        {45, 45, u"word"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        view->SetSel(Sci_Position(c.anchor), Sci_Position(c.caret));
        ScintillaSearchDialog* dialog = OpenDialog(false);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ItemText(dialog, FindForm::ComboId), c.proposed != nullptr ? c.proposed : u"");
        for (int id : {FindForm::FindNextId, FindForm::FindPreviousId, FindForm::MarkAllId})
            EXPECT_EQ(Enabled(dialog, id), c.proposed != nullptr) << id;
        if (c.proposed != nullptr)
        {
            EXPECT_EQ(ListItems(dialog, FindForm::ComboId).front(), c.proposed);
        }
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
}

// "Match whole word only" is cleared and disabled by a text that cannot be a word; which characters
// count depends on "Regular expression".
TEST_F(SearchDialogTest, WholeWordFollowsTheSearchText)
{
    ASSERT_NE(Open(u"text\n"), nullptr);
    ScintillaSearchDialog* dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    struct Case
    {
        const char16_t* text;
        bool regularExpression;
        bool wholeWordEnabled;
    };
    const Case cases[] = {{u"ab", false, true}, {u"a b", false, false}, {u"a(", false, false},
                          {u"a(", true, true},  {u"a-b", false, true},  {u"a-b", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        dialog->CheckDlgButton(FindForm::WholeWordId, BST_CHECKED);
        dialog->CheckDlgButton(FindForm::RegularExpressionId,
                               c.regularExpression ? BST_CHECKED : BST_UNCHECKED);
        Type(dialog, FindForm::ComboId, c.text);
        EXPECT_EQ(Enabled(dialog, FindForm::WholeWordId), c.wholeWordEnabled);
        if (!c.wholeWordEnabled)
        {
            EXPECT_EQ(dialog->IsDlgButtonChecked(FindForm::WholeWordId), UINT(BST_UNCHECKED));
        }
    }
}

// The expression menu appends its piece, places the caret inside it and ticks "Regular expression".
TEST_F(SearchDialogTest, ExpressionMenuAppendsPieces)
{
    ASSERT_NE(Open(u"text\n"), nullptr);
    ScintillaSearchDialog* dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    struct Case
    {
        UINT command;
        const char16_t* result;
        long caret;
    };
    const Case cases[] = {{33904, u"a[]", 2},
                          {33905, u"a[^]", 3},
                          {33910, u"a\\(\\)", 3},
                          {33906, u"a$", 2},
                          {33909, u"a\\<", 3}};
    for (const Case& c : cases)
    {
        Type(dialog, FindForm::ComboId, u"a");
        dialog->CheckDlgButton(FindForm::RegularExpressionId, BST_UNCHECKED);
        dialog->SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(ItemText(dialog, FindForm::ComboId), c.result);
        EXPECT_EQ(dialog->IsDlgButtonChecked(FindForm::RegularExpressionId), UINT(BST_CHECKED));
        auto* combo = dynamic_cast<wxComboBox*>(
            static_cast<QoNativeControl*>(dialog->GetDlgItem(FindForm::ComboId))->QoGetNative());
        long from = -1;
        long to = -1;
        combo->GetSelection(&from, &to);
        EXPECT_EQ(from, c.caret);
        EXPECT_EQ(to, c.caret);
    }
}

// The "Types" section: with only comments ticked the comment's occurrence is found; with none ticked
// the search buttons are off; Mark All bookmarks the lines of the matches.
TEST_F(SearchDialogTest, KindsFilterAndMarkAll)
{
    ASSERT_NE(Open(u"<r a=\"x\">\n  <x>x</x>\n  <!-- x -->\n</r>\n"), nullptr);
    view->SetSel(0, 0);
    ScintillaSearchDialog* dialog = OpenDialog(false);
    ASSERT_NE(dialog, nullptr);
    CRect collapsed;
    dialog->GetWindowRect(&collapsed);
    Click(dialog, FindForm::AdvancedId);
    CRect expanded;
    dialog->GetWindowRect(&expanded);
    EXPECT_GT(expanded.Height(), collapsed.Height());
    EXPECT_EQ(ItemText(dialog, FindForm::AdvancedId), u"Advanced <<");
    EXPECT_EQ(QoGetTextSearchKinds()[0], 1);
    Type(dialog, FindForm::ComboId, u"x");
    Click(dialog, FindForm::ClearAllId);
    EXPECT_FALSE(Enabled(dialog, FindForm::FindNextId));
    Click(dialog, 1020); // Comments
    EXPECT_TRUE(Enabled(dialog, FindForm::FindNextId));
    Click(dialog, FindForm::FindNextId);
    const long long comment =
        static_cast<long long>(std::u16string_view(u"<r a=\"x\">\n  <x>x</x>\n  <!-- ").size());
    EXPECT_EQ(view->GetSelectionStart(), comment);

    Click(dialog, FindForm::SetAllId);
    Click(dialog, FindForm::MarkAllId);
    // Line numbers from 1: the three lines with an "x", not the last.
    for (Sci_Position number : {1, 2, 3})
        EXPECT_TRUE(view->HasBookmark(number)) << number;
    EXPECT_FALSE(view->HasBookmark(4));

    Click(dialog, FindForm::AdvancedId);
    EXPECT_EQ(ItemText(dialog, FindForm::AdvancedId), u"Advanced >>");
    EXPECT_EQ(QoGetTextSearchKinds()[0], 0);
}

// Pictures of the four dialogs, left in the build folder to look at. Under a server without a window
// manager only the first dialog a process shows reaches the screen's picture: run one at a time.
class SearchDialogPicture : public SearchDialogTest
{
protected:
    void Take(bool replace, bool full, const char* name)
    {
        ASSERT_NE(Open(u"<r>\n  <a>text</a>\n</r>\n"), nullptr);
        view->SetSel(9, 13);
        view->SetFullEditor(full);
        ScintillaSearchDialog* dialog = OpenDialog(replace);
        ASSERT_NE(dialog, nullptr);
        if (full)
            Click(dialog, replace ? ReplaceForm::AdvancedId : FindForm::AdvancedId);
        SaveDialogPicture(dialog, name);
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        QoPumpFor(10);
    }
};

TEST_F(SearchDialogPicture, FindFull)
{
    Take(false, true, "find-full.png");
}
TEST_F(SearchDialogPicture, ReplaceFull)
{
    Take(true, true, "replace-full.png");
}
TEST_F(SearchDialogPicture, FindBasic)
{
    Take(false, false, "find-basic.png");
}
TEST_F(SearchDialogPicture, ReplaceBasic)
{
    Take(true, false, "replace-basic.png");
}
