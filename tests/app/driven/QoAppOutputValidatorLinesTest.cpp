// The output window in a test frame, filled by the test with the validator's message lines for the
// invalid documents of the XML conformance suite, validity on: each message a line with the place
// of its subject and the cited clause as links, its cause and hint lines as children. On these
// lines: the filter, the three copies, Find, F3 and Shift+F3 with their questions at the ends, the
// arrows and Space, a clicked link reaching the desktop's opener with its exact text, and a long tip
// cut to three quarters of the screen.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocation.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "app/shell/QoAppOutput.h"
#include "io/store/QoXMLFileStorage.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ModalTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UrlOpenerStub.h"
#include "tests/support/ValidatorStartup.h"
#include "tests/support/XmlconfCases.h"

namespace validator_lines_test
{
namespace fs = std::filesystem;

// Validity asked for and the DOCTYPE required, without the namespace constraints.
constexpr uint32_t kValidityWord = ((QoXMLValidator::RunValidate & ~0x400100u) | 0x200000u | 0x40u);

std::string Text(const QoString& text)
{
    return text.ToUTF8String();
}

// About count invalid XML 1.0 cases spread over the suite's collections (all of them with
// QO_SAMPLE_WHOLE_SETS=1).
std::vector<fs::path> InvalidCases(size_t count)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    std::vector<fs::path> all;
    if (!fs::exists(root / "xmlconf.xml"))
        return all;
    for (const char* folder : {"xmltest", "sun", "ibm"})
        for (const QoXmlconfCase& test : QoXmlconfCasesOf(root, folder))
            if (test.type == "invalid" && test.IsXML10FifthEdition())
                all.push_back(test.file);
    const char* whole = std::getenv("QO_SAMPLE_WHOLE_SETS");
    if ((whole != nullptr && std::string(whole) == "1") || all.size() <= count)
        return all;
    std::vector<fs::path> sample;
    for (size_t i = 0; i < all.size() && sample.size() < count; i += all.size() / count)
        sample.push_back(all[i]);
    return sample;
}

std::string ClipboardText()
{
    std::string text;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().utf8_str().data();
        wxTheClipboard->Close();
    }
    return text;
}

class ValidatorLinesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RestartValidatorWithXMLValidator();
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"output", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 500), nullptr, 0));
        output.AddLevelName(2, QoString(u"Errors"), true);
        output.AddLevelName(1, QoString(u"Warnings"), true);
        output.AddLevelName(0, QoString(u"Infos"), true);
        ASSERT_TRUE(output.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
        output.SetWindowPos(nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOACTIVATE);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        output.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(10);
        RestartValidator();
    }

    // One output line for a message line and its children below it: the level from the severity
    // (a validation error is an error), the subject's place as a link, the text, the cited clause
    // as a link.
    QoAppOutputCore_Line* MakeLine(QoXMLAppOutputMsgLine& source, QoXMLDataLocationList* list,
                                   const QoString& document)
    {
        const int severity = source.GetSeverity();
        const int level = severity >= QoXMLAppOutputMsgLine::SeverityError ? 2 : severity;
        QoString place = document;
        const QoXMLAppOutputMsgLocationRef subject = source.GetSubjectPart(list);
        if (subject.entry != nullptr && subject.entry->GetPosition() >= 0)
            place.Append(QoString::FromUTF8("#" + std::to_string(subject.entry->GetPosition())).c_str());
        auto* line = new QoAppOutputCore_Line(new QoAppOutputCore_SymbolURL(place), level);
        line->AddIconPart(level == 2   ? output.m_hIconError
                          : level == 1 ? output.m_hIconWarning
                                       : output.m_hIconInfo);
        QoXMLAppOutputMsgLineHelper helper(list);
        helper.ExpandMessageText(source.GetLevel(), source);
        if (source.GetLevel() == 0)
        {
            line->AddTextPart(place.c_str(), new QoAppOutputCore_SymbolURL(place));
            line->AddTextPart(u": ");
        }
        line->AddTextPart(helper.outputText.c_str());
        const auto [label, address] = source.GetSpecReference(urls);
        if (!address.IsEmpty())
        {
            line->AddTextPart(u" ");
            line->AddTextPart(label.IsEmpty() ? address.c_str() : label.c_str(),
                              new QoAppOutputCore_SymbolURL(address));
        }
        for (const QoXMLAppOutputMsgLineHandle& child : source.GetChildLines())
            if (child)
                line->GetChildren().PushBackNew(MakeLine(*child, list, document));
        return line;
    }

    // Validates the document, validity on, and appends the lines of its error records; the count of
    // lines appended.
    size_t AddLinesOf(const fs::path& file)
    {
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        const QoString location = QoString::FromUTF8(file.string());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        if (node == nullptr || facade.PrepareValidation(node, kValidityWord))
            return 0;
        QoXMLAppOutputMsgLineVector lines;
        CollectValidatorMessageLines(&facade, lines, CollectErrorLines);
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        const QoString document = QoString::FromUTF8("file://" + file.string());
        size_t added = 0;
        for (const QoXMLAppOutputMsgLineHandle& line : lines)
            if (line)
            {
                // Message lines come as the main line (role 0) with its reasons below.
                line->SetLevel(0);
                output.GetPageLines()->PushBackNew(MakeLine(*line, list, document));
                ++added;
            }
        QoXMLDataLocationList::Destroy(list);
        return added;
    }

    // Fills the window with the lines of the cases; the cases that gave none.
    std::vector<std::string> Fill(const std::vector<fs::path>& cases)
    {
        output.GetPageLines()->clear();
        std::vector<std::string> silent;
        for (const fs::path& file : cases)
            if (AddLinesOf(file) == 0)
                silent.push_back(file.string());
        output.Rebuild();
        QoPumpFor(30);
        return silent;
    }

    // Every line in the order the list shows them, each with its depth; lines of hidden levels (and
    // their children) left out when hidden says so.
    std::vector<std::pair<QoAppOutputCore_Line*, int>> Walk(const std::function<bool(int)>& hidden = nullptr)
    {
        std::vector<std::pair<QoAppOutputCore_Line*, int>> lines;
        std::function<void(QoAppOutputCore_Line&, int)> visit = [&](QoAppOutputCore_Line& line, int depth)
        {
            if (hidden && hidden(line.kind))
                return;
            lines.emplace_back(&line, depth);
            for (const auto& child : line.GetChildren())
                visit(*child, depth + 1);
        };
        for (const auto& line : *output.GetPageLines())
            visit(*line, 0);
        return lines;
    }

    // The text a copy of the lines gives: a line each, children indented by a tab per level.
    std::string CopyOf(const std::vector<std::pair<QoAppOutputCore_Line*, int>>& lines)
    {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i > 0 ? "\n" : "") + std::string(size_t(lines[i].second), '\t') +
                    Text(output.GetLineText(*lines[i].first));
        return text;
    }

    QoAppOutputCore_Line* Focus()
    {
        QoAppOutput_RelDisp* list = output.GetListWindow();
        return list != nullptr ? list->LineOf(list->GetFocusItem()) : nullptr;
    }
    void Select(QoAppOutputCore_Line* line)
    {
        output.GetListWindow()->SetSelection(QoRelDispItem(uintptr_t(line)), true, false, true);
    }
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        output.GetListWindow()->SetFocus();
        QoPumpFor(10);
        input.Char(key, modifiers);
        QoPumpFor(40);
    }
    // Clicks the middle of a cell of the line.
    void Click(QoAppOutputCore_Line* line, QoRelDispCell cell)
    {
        QoAppOutput_RelDisp& list = *output.GetListWindow();
        const QoRelDispItem item = QoRelDispItem(uintptr_t(line));
        list.EnsureItemVisible(item, false);
        list.EnsureLayout(nullptr);
        ASSERT_TRUE(QoPumpUntil([&] { return list.FindRenderData(item, false, false, false) != nullptr; }));
        QoRelDispRenderItemDataBase_GridItem* data =
            list.FindRenderData(item, false, false, false)->AsGridItem();
        ASSERT_NE(data, nullptr);
        const QoRelDispCellRecord* record = data->GetCellRecord(cell);
        ASSERT_NE(record, nullptr);
        POINT point = list.ToClient(POINT{(record->hitRect.left + record->hitRect.right) / 2,
                                          (record->hitRect.top + record->hitRect.bottom) / 2});
        list.ClientToScreen(&point);
        input.MouseMove(point.x, point.y);
        QoPumpFor(30);
        input.MouseClick();
        QoPumpFor(60);
    }

    // The addresses the lines cite: the recommendations' own.
    static QoXMLSpecBaseURLs Addresses()
    {
        QoXMLSpecBaseURLs addresses;
        addresses.urls[QoXMLSpecBaseURLs::XML10] = QoString(u"https://www.w3.org/TR/xml/");
        addresses.urls[QoXMLSpecBaseURLs::Namespaces] = QoString(u"https://www.w3.org/TR/xml-names/");
        return addresses;
    }
    const QoXMLSpecBaseURLs urls = Addresses();
    CWnd frame;
    QoAppOutput output;
    wxUIActionSimulator input;
};

TEST_F(ValidatorLinesTest, TheLinesShowAsTreesAndTheCopiesAndTheFilterFollowThem)
{
    const std::vector<fs::path> cases = InvalidCases(12);
    if (cases.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML conformance suite is not in " << QO_TESTDATA_DIR;
    // A case that the validator passes gives no line (the validator's own suites list why).
    const std::vector<std::string> silent = Fill(cases);
    for (const std::string& name : silent)
        std::cout << "[ lines ] no line for " << name << "\n";
    EXPECT_LE(silent.size() * 4, cases.size()) << "most invalid cases give lines";
    const auto all = Walk();
    ASSERT_GE(output.GetPageLines()->size(), cases.size() - silent.size());
    // Each message: an error that names its place and (mostly) cites its clause, both links of
    // kind 1.
    size_t withChildren = 0;
    size_t withClause = 0;
    for (const auto& line : *output.GetPageLines())
    {
        SCOPED_TRACE(Text(output.GetLineText(*line)));
        EXPECT_EQ(line->kind, 2);
        ASSERT_NE(line->GetSymbol(), nullptr);
        EXPECT_EQ(line->GetSymbol()->GetKind(), 1);
        auto* place = dynamic_cast<QoAppOutputCore_SymbolURL*>(line->GetPartAt(0, 1)->GetSymbol());
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(Text(place->GetText()).rfind("file://", 0), 0u);
        const int last = line->GetColumnCount() - 1;
        withChildren += line->GetChildren().empty() ? 0 : 1;
        auto* clause = dynamic_cast<QoAppOutputCore_SymbolURL*>(line->GetPartAt(0, last)->GetSymbol());
        if (clause == nullptr)
            continue;
        ++withClause;
        EXPECT_NE(Text(clause->GetText()).find("w3.org/TR/"), std::string::npos) << Text(clause->GetText());
        EXPECT_TRUE(output.GetListWindow()->GetView().IsLinkCell(QoRelDispItem(uintptr_t(line.get())),
                                                                 QoRelDispCell{last, 0}));
    }
    EXPECT_GT(withChildren, 0u) << "cause lines below their messages";
    EXPECT_GT(withClause * 2, output.GetPageLines()->size()) << "most messages cite their clause";

    // The three copies.
    EXPECT_EQ(Text(output.GetCopyText(QoAppOutput::kCopyAll)), CopyOf(all));
    QoAppOutputCore_Line* parent = nullptr;
    for (const auto& line : *output.GetPageLines())
        if (!line->GetChildren().empty() && parent == nullptr)
            parent = line.get();
    ASSERT_NE(parent, nullptr);
    Select(parent);
    EXPECT_EQ(Text(output.GetCopyText(QoAppOutput::kCopy)), Text(output.GetLineText(*parent)));
    // The line and the lines below it, up to the next line no deeper than it.
    std::vector<std::pair<QoAppOutputCore_Line*, int>> subtree;
    for (const auto& entry : all)
        if (entry.first == parent)
            subtree.push_back(entry);
        else if (!subtree.empty() && entry.second > subtree.front().second)
            subtree.push_back(entry);
        else if (!subtree.empty())
            break;
    ASSERT_GT(subtree.size(), 1u);
    for (auto& entry : subtree)
        entry.second -= subtree.front().second;
    EXPECT_EQ(Text(output.GetCopyText(QoAppOutput::kCopyWithChildren)), CopyOf(subtree));
    // Ctrl+C puts the line on the clipboard.
    Press('c', wxMOD_CONTROL);
    EXPECT_EQ(ClipboardText(), Text(output.GetLineText(*parent)));

    // The filter: errors hidden with everything below them; infos hidden alone.
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 0);
    EXPECT_EQ(Text(output.GetCopyText(QoAppOutput::kCopyAll)),
              CopyOf(Walk([](int kind) { return kind == 2; })));
    std::vector<QoRelDispItem> shown;
    output.GetListWindow()->GetChildren(output.GetListWindow()->GetRootItem(), shown);
    EXPECT_TRUE(shown.empty()) << "every message is an error";
    output.OnFilterCommand(QoAppOutput::kCheckAllId);
    output.OnFilterCommand(QoAppOutput::kFirstFilterEntryId + 2);
    EXPECT_EQ(Text(output.GetCopyText(QoAppOutput::kCopyAll)),
              CopyOf(Walk([](int kind) { return kind == 0; })));
    output.OnFilterCommand(QoAppOutput::kCheckAllId);
    EXPECT_EQ(Text(output.GetCopyText(QoAppOutput::kCopyAll)), CopyOf(all));
}

TEST_F(ValidatorLinesTest, FindAndF3WalkTheMatchesAskingAtTheEndsAndArrowsAndSpaceMove)
{
    const std::vector<fs::path> cases = InvalidCases(12);
    if (cases.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML conformance suite is not in " << QO_TESTDATA_DIR;
    Fill(cases);
    const auto all = Walk();
    ASSERT_GE(all.size(), 3u);
    // The lines that hold the word, in the order they show.
    const std::string word = "declared";
    std::vector<QoAppOutputCore_Line*> matches;
    for (const auto& [line, depth] : all)
    {
        std::string text = Text(output.GetLineText(*line));
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (text.find(word) != std::string::npos)
            matches.push_back(line);
    }
    ASSERT_GE(matches.size(), 2u) << "the sample holds the word twice";
    const auto index = [&](QoAppOutputCore_Line* line)
    { return size_t(std::find(matches.begin(), matches.end(), line) - matches.begin()); };

    // Find from the first line (the search the find dialog runs with its word; the dialog itself is
    // the item views' own): the first match.
    Select(all.front().first);
    bool wrapped = true;
    QoRelDispFindData params;
    params.findText = QoString::FromUTF8(word);
    EXPECT_TRUE(output.FindNext(params, true, wrapped));
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(Text(output.GetSearchParams().findText), word);
    EXPECT_TRUE(output.IsCommandEnabled(QoAppOutput::kFindNext, -1));
    const size_t first = index(Focus());
    ASSERT_LT(first, matches.size()) << "the focus is on a match";
    EXPECT_LE(first, 1u) << "the match at or after the first line";

    // F3 on to the last match, then the question at the end: OK goes on from the beginning.
    for (size_t i = first + 1; i < matches.size(); ++i)
    {
        Press(WXK_F3);
        EXPECT_EQ(Focus(), matches[i]) << i;
    }
    {
        QoBoxLog log;
        QoBoxAnswers answers({IDOK});
        Press(WXK_F3);
        const auto boxes = log.Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0],
                  "Reached the end.\\nWould you like to perform a new search from the beginning?\t1");
        EXPECT_EQ(Focus(), matches.front());
    }
    // Shift+F3 at the first match: the question at the beginning; Cancel stays.
    {
        QoBoxLog log;
        QoBoxAnswers answers({IDCANCEL});
        Press(WXK_F3, wxMOD_SHIFT);
        // (The framework's find then says that it found nothing.)
        const auto boxes = log.Take();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0],
                  "Reached the beginning.\\nWould you like to perform a new search from the end?\t2");
        EXPECT_EQ(Focus(), matches.front());
    }
    // From the second match Shift+F3 goes back without a question.
    Select(matches[1]);
    {
        QoBoxLog log;
        Press(WXK_F3, wxMOD_SHIFT);
        EXPECT_TRUE(log.Take().empty());
        EXPECT_EQ(Focus(), matches[0]);
    }

    // The arrows walk the shown lines in order without following a link; Space follows the line's.
    UrlOpenerStub opener;
    Select(all[0].first);
    for (size_t i = 1; i < 3; ++i)
    {
        Press(WXK_DOWN);
        EXPECT_EQ(Focus(), all[i].first) << i;
    }
    Press(WXK_UP);
    EXPECT_EQ(Focus(), all[1].first);
    Press(WXK_SPACE);
    auto* link = dynamic_cast<QoAppOutputCore_SymbolURL*>(all[1].first->GetSymbol());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{Text(link->GetText())}));
}

// A document in a folder whose name holds blanks, quotes, a dollar and a non-ASCII letter: its
// place link reaches the opener as one argument with exactly its text, and no shell reads it.
TEST_F(ValidatorLinesTest, AClickedLinkReachesTheOpenerWithItsExactTextAndLongTipsAreCut)
{
    TempFolder scratch;
    const fs::path folder = scratch.Path() / "it's \"odd\" $(touch marker) caf\xC3\xA9";
    fs::create_directories(folder);
    const fs::path file = folder / "invalid.xml";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]>\n"
                           "<r><b/></r>\n";
    output.GetPageLines()->clear();
    ASSERT_GT(AddLinesOf(file), 0u);
    output.Rebuild();
    QoPumpFor(30);
    QoAppOutputCore_Line* line = output.GetPageLines()->front().get();
    auto* place = dynamic_cast<QoAppOutputCore_SymbolURL*>(line->GetPartAt(0, 1)->GetSymbol());
    ASSERT_NE(place, nullptr);
    {
        UrlOpenerStub opener;
        Click(line, QoRelDispCell{1, 0});
        const std::vector<std::string> arguments = opener.WaitForArguments();
        EXPECT_EQ(arguments, (std::vector<std::string>{Text(place->GetText())}));
        EXPECT_NE(Text(place->GetText()).find("caf\xC3\xA9/invalid.xml"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "marker"));
    EXPECT_FALSE(fs::exists(folder / "marker"));
    const int last = line->GetColumnCount() - 1;
    auto* clause = dynamic_cast<QoAppOutputCore_SymbolURL*>(line->GetPartAt(0, last)->GetSymbol());
    ASSERT_NE(clause, nullptr);
    {
        UrlOpenerStub opener;
        Click(line, QoRelDispCell{last, 0});
        EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{Text(clause->GetText())}));
    }

    // A tip of 400 lines on the message: the list shows as many as three quarters of the screen hold.
    std::u16string tip;
    for (int i = 0; i < 400; ++i)
        tip += u"cause " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\n";
    tip.pop_back();
    auto* tipped = new QoAppOutputCore_Line(nullptr, 2);
    tipped->AddTextPart(u"a message with a long tip", nullptr, 0, tip.c_str());
    output.GetPageLines()->PushBackNew(tipped);
    output.Rebuild();
    QoAppOutput_RelDisp& list = *output.GetListWindow();
    const QoRelDispItem item = QoRelDispItem(uintptr_t(tipped));
    list.EnsureItemVisible(item, false);
    list.EnsureLayout(nullptr);
    ASSERT_TRUE(QoPumpUntil([&] { return list.FindRenderData(item, false, false, false) != nullptr; }));
    QoRelDispRenderItemDataBase* data = list.FindRenderData(item, false, false, false);
    const QoRelDispCellRecord* record = data->AsGridItem()->GetCellRecord(QoRelDispCell{0, 0});
    ASSERT_NE(record, nullptr);
    const POINT point{(record->hitRect.left + record->hitRect.right) / 2,
                      (record->hitRect.top + record->hitRect.bottom) / 2};
    ASSERT_TRUE(list.GetView().HasDataTip(item, data, point));
    QoString shown, title;
    int icon = 0;
    COLORREF text = 0, back = 0;
    ASSERT_TRUE(list.GetView().GetDataTipText(item, data, point, shown, title, icon, text, back));
    const std::string cut = Text(shown);
    const size_t lines = size_t(std::count(cut.begin(), cut.end(), '\n')) + 1;
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screen, 0);
    EXPECT_LT(lines, 400u) << "cut";
    EXPECT_EQ(cut.substr(cut.size() - 4), "\n...");
    // Each kept line is at least 8 pixels high: three quarters of the screen hold no more.
    EXPECT_LE(lines - 1, size_t(screen * 3 / 4 / 8));
    EXPECT_EQ(cut.substr(0, 14), "cause a\ncause ");
}
} // namespace validator_lines_test
