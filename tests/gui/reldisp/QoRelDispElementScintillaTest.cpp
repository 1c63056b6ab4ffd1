// Styled text cells: texts measured and split into runs by the editing component's XML lexer, each
// run drawn in its style's colour, and the in-place editor under real keys (commit, cancel, the
// completion keys, astral characters kept whole).
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispElementScintilla.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "platform/mfc/WindowFunctions.h"
#include "tests/gui/reldisp/EditorTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// Numbers of Scintilla messages, passed raw to the control's Send.
constexpr unsigned kSetLexer = 4001;
constexpr unsigned kStyleSetFore = 2051;
constexpr unsigned kAutoCShow = 2100;
constexpr int kXmlLexer = 5;
// Each colour has one channel that stands out, so the drawing test can tell them apart even in
// blended glyph edges.
constexpr COLORREF kTagColour = RGB(0, 0, 200);
constexpr COLORREF kAttributeColour = RGB(200, 0, 0);
constexpr COLORREF kStringColour = RGB(0, 150, 0);

std::string Narrow(const QoString& text)
{
    return text.ToUTF8String();
}

// Puts the runs together in order, with nothing between them, to compare with the original text
// unit by unit.
QoString Joined(const std::vector<ScintillaStyledRun>& runs)
{
    QoString all;
    for (const ScintillaStyledRun& run : runs)
        all += run.text;
    return all;
}

// An editor control that notes the completion hooks.
class CompletingEdit : public QoRelDispBasisGuiElement_ScintillaTextField_Edit
{
public:
    using QoRelDispBasisGuiElement_ScintillaTextField_Edit::QoRelDispBasisGuiElement_ScintillaTextField_Edit;
    // Both hooks only write to the log and do not call the base class. The log pointer must be set
    // before the first key arrives.
    void OnCompletionKey() override { log->push_back("completion key"); }
    void OnCharTyped(bool inserted) override { log->push_back(inserted ? "typed +" : "typed -"); }
    std::vector<std::string>* log = nullptr;
};

// Items of one styled text cell; the runs of each item's last measure are kept for drawing.
class StyledView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;
    SIZE GetGridSize(QoRelDispItem) override { return SIZE{1, 1}; }
    int GetCellKind(QoRelDispItem, const QoRelDispCell&) override { return 2; }
    // The value points into the string held by the map. It stays good while other items are added,
    // but not past a new text for the same item.
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell&) override
    {
        return QoRelDispTextValue(texts[item].c_str());
    }
    // Logged as well as stored, so a test can tell a commit that wrote the text from a cancel that
    // wrote nothing.
    void SetCellValue(QoRelDispItem item, const QoRelDispCell&, const QoString& text) override
    {
        log.push_back("set " + Narrow(text));
        texts[item] = text.c_str();
    }
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool) override { return nullptr; }
    bool IsCellEditable(QoRelDispItem, const QoRelDispCell&) override { return true; }
    // Styles and measures the text. With null here, texts are drawn without style colours.
    QoTextCtrl* GetMeasureControl(QoRelDispItem, const QoRelDispCell&) override { return measure; }
    // The same per-item vector that OnRunsMeasured fills, so drawing finds what the last measure
    // made.
    std::vector<ScintillaStyledRun>* GetRunBuffer(QoRelDispItem item, const QoRelDispCell&) override
    {
        return &runs[item];
    }
    void OnRunsMeasured(QoRelDispItem item, const QoRelDispCell&, const std::vector<ScintillaStyledRun>& made)
        override
    {
        runs[item] = made;
    }
    QoRelDispBasisGuiElement_ScintillaTextField_Edit*
    CreateScintillaEdit(QoRelDispItem item, const QoRelDispCell& cell,
                        QoRelDispBasisGuiElement_ScintillaTextField* element) override
    {
        // The log is attached before the editor is handed over, so no hook runs without one.
        auto* edit = new CompletingEdit(item, cell, element);
        edit->log = &log;
        return edit;
    }
    void OnEditTextChanging(QoRelDispItem, const QoRelDispCell&) override { ++changes; }
    // The base class runs first, so whatever it logs stands before the end line.
    void OnEndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override
    {
        QoRelDispItemViewBase_GridItem::OnEndEdit(item, cell, commit);
        log.push_back(commit ? "end commit" : "end cancel");
    }
    std::string TakeLog() { return TakeJoinedLog(log); }

    QoTextCtrl* measure = nullptr;
    std::map<QoRelDispItem, std::u16string> texts;
    std::map<QoRelDispItem, std::vector<ScintillaStyledRun>> runs;
    std::vector<std::string> log;
    // Counts change notices while an editor is open; filling the editor on opening must not add to
    // it.
    int changes = 0;
};

using StyledWindow = SingleViewWindow<StyledView, 5>;

// One window of five items, each a single styled cell, with a hidden measuring control and
// simulated input. The keys are real, so the tests depend on keyboard focus and wait for it.
class StyledTextField : public testing::Test
{
protected:
    void SetUp() override
    {
        // Item 2 has a tag, an attribute and a quoted value, 3 has no markup, 4 is empty and 5
        // holds two surrogate pairs inside a value.
        w.view.texts[1] = u"<root/>";
        w.view.texts[2] = u"<a b=\"c\">";
        w.view.texts[3] = u"plain";
        w.view.texts[4] = u"";
        w.view.texts[5] = u"<p q=\"\U0001D11E\U0001F600\">";
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"styled", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr, 0));
        // The hidden control that styles and measures: XML colours of its own.
        ASSERT_TRUE(measure.Create(0, u"", WS_CHILD, CRect(0, 0, 100, 20), &frame, 3));
        // The lexer gives the style numbers, then three of them get colours: 1 for the tag, 3 for
        // the attribute, 6 for the quoted value.
        measure.Send(kSetLexer, kXmlLexer);
        measure.Send(kStyleSetFore, 1, kTagColour);
        measure.Send(kStyleSetFore, 3, kAttributeColour);
        measure.Send(kStyleSetFore, 6, kStringColour);
        // Set before the window is created and laid out, since the layout measures the cells.
        w.view.measure = &measure;
        ASSERT_TRUE(w.Create(&frame, 10, 10, 300, 200, false, true, 1, false));
        w.RelayoutAll(nullptr);
        w.SetFocus();
        // Simulated keys go to whichever window has the focus, so no test starts before this one
        // has it.
        ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));
        QoPumpFor(50);
        w.view.log.clear();
    }
    void TearDown() override
    {
        // Cancels an editor that a failed test left open, while the window it belongs to still
        // exists.
        w.EndEditForced(false);
        w.DestroyWindow();
        // Destroyed after the window, whose view holds a pointer to it.
        measure.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    QoRelDispBasisGuiElement_ScintillaTextField* Element(QoRelDispItem item)
    {
        auto* element = static_cast<QoRelDispBasisGuiElement_ScintillaTextField*>(
            w.view.GetElement(item, QoRelDispCell{0, 0}, 2));
        element->Attach(item, QoRelDispCell{0, 0});
        return element;
    }
    RECT ClientCell(QoRelDispItem item) { return ClientCellRect(w, w.view, item, QoRelDispCell{0, 0}); }
    // Null while no editor is open; the tests wait on this to see that an edit has ended.
    QoRelDispBasisGuiElement_ScintillaTextField_Edit* Edit()
    {
        return static_cast<QoRelDispBasisGuiElement_ScintillaTextField_Edit*>(w.view.GetScintillaEditWindow());
    }
    // Existing is not enough: until the editor has the focus, keys would go to another window.
    bool Editing() { return Edit() != nullptr && CWnd::GetFocus() == Edit(); }
    // Leaves an open, focused editor and an empty log. A failed assertion returns from this helper
    // only, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void OpenByMouse(QoRelDispItem item)
    {
        const RECT cell = ClientCell(item);
        MovePointerTo(input, w, POINT{cell.left + 8, (cell.top + cell.bottom) / 2});
        // Waits out the multi-click time, so that an earlier click is not counted together with
        // this double click.
        QoPumpPastMultiClick();
        input.MouseDblClick();
        ASSERT_TRUE(QoPumpUntil([&] { return Editing(); }))
            << "editor " << Edit() << " focus " << CWnd::GetFocus() << " log " << TakeLogForTrace();
        QoPumpFor(30);
        w.view.log.clear();
    }

    // Empties the log as it reads it. In the message above it runs only when the assertion has
    // failed.
    std::string TakeLogForTrace() { return w.view.TakeLog(); }

    CWnd frame;
    QoTextCtrl measure;
    StyledWindow w;
    wxUIActionSimulator input;
};

TEST_F(StyledTextField, MeasuringSplitsTheTextIntoStyledRunsThatJoinToItExactly)
{
    struct Case
    {
        QoRelDispItem item;
        // A lower bound, as the lexer may split further. Item 2 needs at least four: tag,
        // attribute, value and what stands between them.
        size_t minRuns;
    };
    const Case cases[] = {{2, 4}, {3, 1}, {5, 4}};
    CClientDC dc(&w);
    for (const Case& c : cases)
    {
        // Without this the measure could be answered from the cache and the runs not made anew.
        w.view.ResetDrawCache();
        const SIZE size = Element(c.item)->Measure(&dc);
        const std::vector<ScintillaStyledRun>& runs = w.view.runs[c.item];
        SCOPED_TRACE(Narrow(QoString(w.view.texts[c.item].c_str())));
        EXPECT_GE(runs.size(), c.minRuns);
        // Surrogate pairs stay whole and in order: the runs give back the very units.
        EXPECT_EQ(std::u16string(Joined(runs).c_str()), w.view.texts[c.item]);
        // A change of style is what starts a new run, so equal neighbours would mean that one
        // stretch was split needlessly.
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_NE(runs[i].style, runs[i - 1].style) << "neighbouring runs differ in style";
        EXPECT_GT(size.cx, 0);
        EXPECT_EQ(size.cy, measure.GetLineHeight());
        // The measure control is left empty.
        EXPECT_EQ(measure.GetTextLength(), 0);
    }
    // The tag, the attribute and the quoted value have their own styles.
    std::vector<int> styles;
    // These are the numbers that were given colours in SetUp.
    for (const ScintillaStyledRun& run : w.view.runs[2])
        styles.push_back(run.style);
    EXPECT_NE(std::find(styles.begin(), styles.end(), 1), styles.end());
    EXPECT_NE(std::find(styles.begin(), styles.end(), 3), styles.end());
    EXPECT_NE(std::find(styles.begin(), styles.end(), 6), styles.end());
    // An empty cell: no width, one line of height, no runs.
    const SIZE empty = Element(4)->Measure(&dc);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, measure.GetLineHeight());
    EXPECT_TRUE(w.view.runs[4].empty());
    // A longer text is wider, and a narrow maximum width is kept.
    w.view.ResetDrawCache();
    // Nine characters of markup against the five of "plain".
    EXPECT_GT(Element(2)->Measure(&dc).cx, Element(3)->Measure(&dc).cx);
}

TEST_F(StyledTextField, EachRunIsDrawnInItsStyleColourOneAfterTheOther)
{
    CClientDC reference(&w);
    // Only for its side effect: measuring fills the runs that are copied on the next line.
    Element(2)->Measure(&reference);
    // A copy, so later measures cannot change what is drawn. It has to outlive the draws that use
    // it.
    std::vector<ScintillaStyledRun> runs = w.view.runs[2];
    ASSERT_FALSE(runs.empty());
    QoMemorySurface surface(300, 40);
    RECT cell{0, 0, 300, 40};
    QoRelDispBasisGuiElement_ScintillaTextField* element = Element(2);
    // The override is a pointer to the vector of runs, not a text, so Draw receives the styled
    // pieces directly.
    element->SetValueOverride(reinterpret_cast<QoRelDispCellValue>(&runs));
    w.view.ResetDrawCache();
    element->Draw(cell, &surface.dc, true);
    const wxImage picture = surface.Image();
    // Where each colour first and last appears along the text.
    std::map<COLORREF, std::pair<int, int>> spans;
    // Columns run from left to right, so the first hit is the leftmost and each later one moves
    // the right end.
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 40; ++y)
        {
            // Glyph edges are blended with the white ground: a pixel counts for the colour whose
            // channel stands out.
            const COLORREF c = QoImagePixel(picture, x, y);
            const int r = GetRValue(c);
            const int g = GetGValue(c);
            const int b = GetBValue(c);
            COLORREF ink = 0xFFFFFFFF;
            // Half blended with white, the tag colour is about (127, 127, 227): blue leads by 100,
            // above 80. The value's green gives about (127, 202, 127), a lead of only 75, hence
            // its lower limit of 60.
            if (b > r + 80 && b > g + 80)
                ink = kTagColour;
            else if (r > g + 80 && r > b + 80)
                ink = kAttributeColour;
            else if (g > r + 60 && g > b + 60)
                ink = kStringColour;
            if (ink != 0xFFFFFFFF)
            {
                // An existing entry keeps its first column; only the last column is updated.
                auto [it, added] = spans.try_emplace(ink, x, x);
                it->second.second = x;
            }
        }
    // Checked before the lookups below, because operator[] would add a missing colour with a span
    // of zeros.
    ASSERT_EQ(spans.size(), 3u) << "tag, attribute and value each in their colour";
    // "<a" before "b" before "\"c\"".
    EXPECT_LT(spans[kTagColour].first, spans[kAttributeColour].first);
    EXPECT_LT(spans[kAttributeColour].second, spans[kStringColour].first);
    // Without a styler the text is black.
    w.view.measure = nullptr;
    QoMemorySurface plain(300, 40);
    w.view.ResetDrawCache();
    element = Element(2);
    element->SetValueOverride(reinterpret_cast<QoRelDispCellValue>(&runs));
    element->Draw(cell, &plain.dc, true);
    const wxImage black = plain.Image();
    int dark = 0;
    int coloured = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 40; ++y)
        {
            const COLORREF c = QoImagePixel(black, x, y);
            // White sums to 765, so a limit of 600 counts text pixels, blended edges among them.
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 600;
            // Grey and black have nearly equal channels; a spread above 60 would mean colour.
            coloured += std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) -
                            std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) >
                        60;
        }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(coloured, 0);
    w.view.measure = &measure;
}

TEST_F(StyledTextField, TypingRedrawsAtOnceEnterCommitsAndEscapeCancels)
{
    ASSERT_NO_FATAL_FAILURE(OpenByMouse(3));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->GetDlgCtrlID(), 128);
    EXPECT_EQ(Edit()->GetText(), u"plain");
    // Opening set the text: that is no change.
    EXPECT_EQ(w.view.changes, 0);
    input.Char(WXK_END);
    input.Char('s');
    // Asks the element, not the editor, so it shows that the typed text has reached the element
    // before any commit.
    ASSERT_TRUE(QoPumpUntil([&] { return Element(3)->GetEditText() == u"plains"; }));
    EXPECT_GE(w.view.changes, 1);
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() == nullptr; }));
    QoPumpFor(20);
    EXPECT_EQ(w.view.texts[3], u"plains");
    // The text is stored before the edit is reported as ended.
    EXPECT_NE(w.view.TakeLog().find("set plains, end commit"), std::string::npos);
    EXPECT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &w; }));

    ASSERT_NO_FATAL_FAILURE(OpenByMouse(3));
    input.Char('x');
    // "plains" has six units, so seven proves that the key arrived, wherever the caret stood.
    ASSERT_TRUE(QoPumpUntil([&] { return Element(3)->GetEditText().GetLength() == 7; }));
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() == nullptr; }));
    QoPumpFor(20);
    EXPECT_EQ(w.view.texts[3], u"plains");
    // "end cancel" does not contain "set", so the search finds only a written value.
    EXPECT_EQ(w.view.TakeLog().find("set"), std::string::npos);
}

TEST_F(StyledTextField, TheFirstKeystrokeIntoAnEmptyCellCounts)
{
    ASSERT_NO_FATAL_FAILURE(OpenByMouse(4));
    EXPECT_EQ(Edit()->GetText(), u"");
    input.Char('k');
    ASSERT_TRUE(QoPumpUntil([&] { return Element(4)->GetEditText() == u"k"; }));
    // Exactly one: neither the opening nor the empty start text counts, but the first key does.
    EXPECT_EQ(w.view.changes, 1);
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() == nullptr; }));
    EXPECT_EQ(w.view.texts[4], u"k");
}

TEST_F(StyledTextField, CompletionKeysAndTheCompletionList)
{
    ASSERT_NO_FATAL_FAILURE(OpenByMouse(3));
    input.Char(WXK_SPACE, wxMOD_CONTROL);
    // Waits for the log, since the text gives no sign that this key was handled.
    ASSERT_TRUE(QoPumpUntil([&] { return w.view.log.size() >= 1; }));
    EXPECT_EQ(w.view.TakeLog(), "completion key");
    EXPECT_EQ(Edit()->GetText(), u"plain") << "Ctrl+Space types nothing";
    input.Char(WXK_END);
    input.Char('q');
    ASSERT_TRUE(QoPumpUntil([&] { return w.view.log.size() >= 1; }));
    EXPECT_EQ(w.view.TakeLog(), "typed +");

    // Escape with the list shown closes only the list; a second Escape cancels.
    Edit()->Send(kAutoCShow, 0, reinterpret_cast<intptr_t>("alpha beta"));
    ASSERT_TRUE(Edit()->AutoCActive());
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return !Edit()->AutoCActive(); }));
    QoPumpFor(30);
    // The editor must outlive the closing of its list.
    ASSERT_NE(Edit(), nullptr);
    input.Char(WXK_ESCAPE);
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() == nullptr; }));
    // The 'q' typed before is gone with the cancelled edit.
    EXPECT_EQ(w.view.texts[3], u"plain");

    // Enter with the list shown takes the entry and the editor stays.
    ASSERT_NO_FATAL_FAILURE(OpenByMouse(3));
    input.Char(WXK_END);
    QoPumpFor(20);
    Edit()->Send(kAutoCShow, 0, reinterpret_cast<intptr_t>("alpha beta"));
    ASSERT_TRUE(Edit()->AutoCActive());
    input.Char(WXK_RETURN);
    // The first entry, "alpha", is the one selected, and it goes in at the caret after "plain".
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() != nullptr && Edit()->GetText() == u"plainalpha"; }));
    QoPumpFor(30);
    ASSERT_NE(Edit(), nullptr);
    // Taking an entry changes only the editor; the view's text waits for the second Enter.
    EXPECT_EQ(w.view.texts[3], u"plain");
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() == nullptr; }));
    EXPECT_EQ(w.view.texts[3], u"plainalpha");
}

TEST_F(StyledTextField, AstralCharactersStayWholeThroughTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(OpenByMouse(5));
    const std::u16string before = w.view.texts[5];
    EXPECT_EQ(std::u16string(Edit()->GetText().c_str()), before);
    // The caret after the two pairs, in units: "<p q=\"" is 6 units, each pair 2.
    Edit()->SetSel(10, 10);
    input.Char('z');
    const std::u16string typed = before.substr(0, 10) + u"z" + before.substr(10);
    ASSERT_TRUE(QoPumpUntil([&] { return std::u16string(Element(5)->GetEditText().c_str()) == typed; }));
    // Backspace twice takes the 'z' and then one whole pair.
    input.Char(WXK_BACK);
    input.Char(WXK_BACK);
    // Units 8 and 9, the second pair, are gone together. Removing one unit would leave half a
    // character and fail the comparison.
    const std::u16string erased = before.substr(0, 8) + before.substr(10);
    ASSERT_TRUE(QoPumpUntil([&] { return std::u16string(Element(5)->GetEditText().c_str()) == erased; }));
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return Edit() == nullptr; }));
    // The committed text is compared too, so the way back from the editor to the view must keep
    // the first pair whole.
    EXPECT_EQ(w.view.texts[5], erased);
}
} // namespace
