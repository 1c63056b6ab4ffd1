// The tree grid: lines of text, icon and check-box cells under a column header, over the catalogues
// of the XML test suite (collections as parents; id, type, sections, description and a check box).
#include "gui/reldisp/QoRelDisp_TreeGrid.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/Icons.h"
#include "tests/gui/reldisp/SolidIcon.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/support/XmlconfCollections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <deque>
#include <filesystem>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
namespace fs = std::filesystem;

// --- the model alone ---

TEST(TreeGridModel, PartsAnswerTheirCellKindsValuesAndStates)
{
    // The model needs no window: lines are built and then queried through the view alone.
    QoRelDisp_TreeGrid_RelDisp grid(nullptr, nullptr);
    QoRelDisp_TreeGrid_VB view(&grid);
    QoRelDisp_TreeGrid_Line* line = grid.GetRootLine()->children.AddLine(7);
    // The first check box part keeps a pointer to this variable, so it has to outlive the line.
    bool callers = true;
    // A made-up handle will do, as it is only compared as a value and never drawn.
    const HICON icon = reinterpret_cast<HICON>(uintptr_t(0x1234));
    line->AddIconPart(icon);
    line->AddStringPart(u"plain", true, RGB(1, 2, 3), true);
    auto* choices = new qovector<QoString>{QoString(u"a"), QoString(u"b")};
    // The last argument hands the list to the part, which deletes it with the line; the test must
    // not delete it.
    line->AddStringPart(u"choice", false, 0, false, 2, choices, true);
    line->AddCheckBoxPart(&callers);
    line->AddCheckBoxPart(nullptr);
    const QoRelDispItem item = line->AsItem();

    struct Case
    {
        QoRelDispCell cell;
        int kind;
        bool clickable;
        bool flaggedPen;
        COLORREF color;
        LONG span;
    };
    // Columns 0 to 4 are the parts in the order they were added: icon, text, text with a list, and
    // two check boxes. The last three rows lie outside the line and must answer kind 0 and span 1.
    // Check boxes are clickable when the flag is left out, the other parts are not.
    const Case cases[] = {
        {{0, 0}, 4, false, false, 0, 1},  {{1, 0}, 1, true, true, RGB(1, 2, 3), 1},
        {{2, 0}, 3, false, false, 0, 2},  {{3, 0}, 10, true, false, 0, 1},
        {{4, 0}, 10, true, false, 0, 1},  {{5, 0}, 0, false, false, 0, 1},
        {{-1, 0}, 0, false, false, 0, 1}, {{0, -1}, 0, false, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        EXPECT_EQ(view.GetCellKind(item, c.cell), c.kind);
        EXPECT_EQ(view.IsCellClickable(item, c.cell), c.clickable);
        EXPECT_EQ(view.IsCellEditable(item, c.cell), c.clickable);
        // With true a pen comes back only for a part flagged with a separator; with false there is
        // one for every cell asked here, those outside the line included.
        EXPECT_EQ(view.GetCellLinePen(item, c.cell, true) != nullptr, c.flaggedPen);
        EXPECT_NE(view.GetCellLinePen(item, c.cell, false), nullptr);
        EXPECT_EQ(view.GetCellTextColor(item, c.cell), c.color);
        EXPECT_EQ(view.GetCellSpan(item, c.cell).cx, c.span);
    }
    // Item 0 stands for no line, and is answered like a cell outside the line.
    EXPECT_EQ(view.GetCellKind(0, QoRelDispCell{0, 0}), 0);
    EXPECT_EQ(view.GetGridSize(item).cx, 5);
    EXPECT_EQ(view.GetCellValue(item, {0, 0}), reinterpret_cast<QoRelDispCellValue>(icon));
    EXPECT_EQ(std::u16string(QoRelDispCellText(view.GetCellValue(item, {1, 0}))), u"plain");
    EXPECT_EQ(std::u16string(QoRelDispCellText(view.GetCellValue(item, {3, 0}))), u"");
    EXPECT_EQ(view.GetComboEntryCount(item, 2), 2);
    EXPECT_EQ(view.GetComboEntryCount(item, 1), 0);
    QoString entry;
    view.GetComboEntryText(entry, item, 2, 1);
    EXPECT_EQ(Utf8(entry), "b");
    // Index 2 is past the two entries. The string still holds "b" from the call before, so it has
    // to be emptied and not merely left alone.
    view.GetComboEntryText(entry, item, 2, 2);
    EXPECT_TRUE(entry.IsEmpty());

    // The caller's state is the one toggled; a part without one keeps its own.
    EXPECT_TRUE(view.IsCellChecked(item, {3, 0}));
    view.OnCellClicked(item, {3, 0});
    EXPECT_FALSE(callers);
    EXPECT_FALSE(view.IsCellChecked(item, {4, 0}));
    // This part was given no state pointer: the click changes its own flag, and the caller's
    // variable must stay false.
    view.OnCellClicked(item, {4, 0});
    EXPECT_TRUE(view.IsCellChecked(item, {4, 0}));
    EXPECT_FALSE(callers);
    // The click left the caller's state false, so the text "1" has to turn it on again through the
    // same pointer.
    view.SetCellValue(item, {3, 0}, QoString(u"1"));
    EXPECT_TRUE(callers);

    // A leaf has no children; the root always has.
    EXPECT_FALSE(grid.HasChildren(item));
    EXPECT_FALSE(grid.HasChildren(0));
    // Filled with stale items on purpose: GetChildren must replace what the vector holds, not
    // append to it.
    std::vector<QoRelDispItem> children{1, 2};
    grid.GetChildren(grid.GetRootItem(), children);
    EXPECT_EQ(children, std::vector<QoRelDispItem>{item});
    // This frees the line, so its item must not be used from here on.
    grid.DeleteAllLines();
    EXPECT_TRUE(grid.HasChildren(grid.GetRootItem()));
    grid.GetChildren(grid.GetRootItem(), children);
    EXPECT_TRUE(children.empty());
}

// The flags and spans of parts share a few bytes: every combination reads back as it was given, and a
// span beyond what a part may keep still reaches past the last part.
TEST(TreeGridModel, PartFlagsAndSpansReadBackInEveryCombination)
{
    QoRelDisp_TreeGrid_RelDisp grid(nullptr, nullptr);
    QoRelDisp_TreeGrid_VB view(&grid);
    QoRelDisp_TreeGrid_Line* line = grid.GetRootLine()->children.AddLine(1);
    // The last two spans do not fit a signed 16-bit number; the others do.
    const int spans[] = {1, 3, -2, 40000, INT32_MIN};
    struct Expected
    {
        bool clickable, separator, listed;
        int span;
    };
    std::vector<Expected> expected;
    qovector<QoString> callersList{QoString(u"x")};
    // The low three bits are the flags, bits / 8 picks the span and bits % 3 the kind of part. Any
    // 24 numbers in a row pair each kind with all eight flag patterns. For 13 that means
    // clickable, no separator, an owned list, span 3 and an icon part.
    for (int bits = 0; bits < 8 * int(std::size(spans)); ++bits)
    {
        const bool clickable = (bits & 1) != 0, separator = (bits & 2) != 0, ownsList = (bits & 4) != 0;
        const int span = spans[bits / 8];
        // A part owning its list deletes it with the line; the caller's stays.
        qovector<QoString>* list = ownsList        ? new qovector<QoString>{QoString(u"a"), QoString(u"b")}
                                   : bits % 3 == 0 ? &callersList
                                                   : nullptr;
        // Only a text part takes a list. The other two kinds free an owned one at once, as no part
        // will do it for them.
        switch (bits % 3)
        {
        case 0:
            line->AddStringPart(u"t", clickable, RGB(bits, 0, 0), separator, span, list, ownsList);
            break;
        case 1:
            line->AddIconPart(nullptr, clickable, separator, span);
            if (ownsList)
                delete list;
            // Cleared so that the expectation recorded below says this part has no list.
            list = nullptr;
            break;
        default:
            line->AddCheckBoxPart(nullptr, clickable, separator, span);
            if (ownsList)
                delete list;
            list = nullptr;
        }
        // Spans are kept within 16 bits: 40000 reads back as 32767 and INT32_MIN as -32768, while
        // 1, 3 and -2 come back unchanged.
        expected.push_back({clickable, separator, list != nullptr, std::clamp(span, -32768, 32767)});
    }
    const QoRelDispItem item = line->AsItem();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        // One part was added for each number, so the column equals the value of bits that made the
        // part.
        const QoRelDispCell cell{LONG(i), 0};
        EXPECT_EQ(view.IsCellClickable(item, cell), expected[i].clickable);
        EXPECT_EQ(view.GetCellLinePen(item, cell, true) != nullptr, expected[i].separator);
        EXPECT_EQ(view.GetCellSpan(item, cell).cx, expected[i].span);
        EXPECT_EQ(view.GetComboEntryCount(item, int(i)) > 0, expected[i].listed);
        EXPECT_FALSE(view.IsCellChecked(item, cell));
        // Columns divisible by three are the text parts, the only ones given a colour; the others
        // report 0.
        EXPECT_EQ(view.GetCellTextColor(item, cell), i % 3 == 0 ? RGB(int(i), 0, 0) : 0u);
    }
    // Every part's own check box is its own.
    view.OnCellClicked(item, {2, 0});
    EXPECT_TRUE(view.IsCellChecked(item, {2, 0}));
    EXPECT_FALSE(view.IsCellChecked(item, {5, 0}));
    // Part 25 was given the span 40000, since 25 / 8 is 3. The 32767 kept of it still exceeds the
    // 40 parts of the line.
    EXPECT_GE(view.GetCellSpan(item, {3 * 8 + 1, 0}).cx, LONG(expected.size()));
    // Deleting the lines frees the lists the parts own; the shared list on the stack was passed
    // without ownership and must keep its entry.
    grid.DeleteAllLines();
    EXPECT_EQ(callersList.size(), 1u);
}

// Lines and parts live in blocks that deleted lines give back: lines made afterwards in the same
// places start collapsed, without parts or children, and unchecked, whatever the lines before them
// held; a deleted line is poisoned for AddressSanitizer until its block is taken again.
TEST(TreeGridModel, LinesMadeWhereDeletedLinesWereStartAfresh)
{
    QoRelDisp_TreeGrid_RelDisp grid(nullptr, nullptr);
    QoRelDisp_TreeGrid_VB view(&grid);
    QoRelDisp_TreeGrid_Line* root = grid.GetRootLine();
    std::vector<QoRelDisp_TreeGrid_Line*> before;
    for (int i = 0; i < 200; ++i)
    {
        // Each of these lines is given everything a later one could wrongly inherit: a checked
        // box, a coloured text with a list, an icon, a child and the expanded flag.
        QoRelDisp_TreeGrid_Line* line = root->children.AddLine(uint64_t(i));
        line->AddCheckBoxPart(nullptr);
        line->AddStringPart(u"old", true, RGB(9, 9, 9), true, 3,
                            new qovector<QoString>{QoString(u"a"), QoString(u"b")}, true);
        line->AddIconPart(reinterpret_cast<HICON>(uintptr_t(0x40)));
        line->children.AddLine(uint64_t(1000 + i))->AddStringPart(u"child");
        line->expanded = true;
        view.OnCellClicked(line->AsItem(), {0, 0});
        before.push_back(line);
    }
    grid.DeleteAllLines();
#if defined(__SANITIZE_ADDRESS__)
    // Only the address of the member is taken here; the deleted line itself is not read.
    for (QoRelDisp_TreeGrid_Line* line : before)
        EXPECT_TRUE(__asan_address_is_poisoned(&line->expanded));
#endif
    // The old pointers serve from now on only as addresses to compare with, and are not followed.
    std::set<const void*> old(before.begin(), before.end());
    int reused = 0;
    for (int i = 0; i < 200; ++i)
    {
        QoRelDisp_TreeGrid_Line* line = root->children.AddLine(uint64_t(7 * i));
        reused += old.count(line) != 0 ? 1 : 0;
        EXPECT_EQ(line->data, uint64_t(7 * i));
        EXPECT_FALSE(line->expanded);
        // A line is itself the container of its parts, while its child lines are in children; both
        // must start empty.
        EXPECT_TRUE(line->empty());
        EXPECT_TRUE(line->children.empty());
        EXPECT_FALSE(grid.HasChildren(line->AsItem()));
        // The kinds change places: column 0 held a check box before and now holds text, column 1
        // held text with a list and now holds a check box. Anything left over from the former
        // parts would show in the answers below.
        line->AddStringPart(u"new");
        // The flag is passed because a check box is clickable by default; false here also shows
        // that the old text's clickable flag is gone.
        line->AddCheckBoxPart(nullptr, false);
        const QoRelDispItem item = line->AsItem();
        EXPECT_EQ(view.GetCellKind(item, {0, 0}), 1);
        EXPECT_EQ(view.GetComboEntryCount(item, 0), 0);
        EXPECT_EQ(view.GetCellTextColor(item, {0, 0}), 0u);
        EXPECT_EQ(view.GetCellSpan(item, {0, 0}).cx, 1);
        EXPECT_FALSE(view.IsCellClickable(item, {0, 0}));
        EXPECT_EQ(view.GetCellLinePen(item, {0, 0}, true), nullptr);
        EXPECT_FALSE(view.IsCellChecked(item, {1, 0}));
        EXPECT_FALSE(view.IsCellClickable(item, {1, 0}));
    }
    // The blocks of the deleted lines are the first ones taken again.
    EXPECT_GT(reused, 0);
}

// --- the window over the catalogues ---

struct Catalogue
{
    std::u16string name;
    // One TEST element of a catalogue, with its attributes and its text already converted to
    // UTF-16.
    struct Test
    {
        std::u16string id, type, sections, description;
    };
    std::vector<Test> tests;
};

// The text is taken from QoString as a terminated string, so it would end at an embedded null
// character.
std::u16string Utf16(const std::string& text)
{
    return std::u16string(QoString::FromUTF8(text).c_str());
}

// Finds an attribute by scanning the text of a start tag rather than by parsing it. A hit counts
// only as a whole name followed by an equals sign, otherwise the search goes on one character
// later. A missing attribute gives an empty string.
std::u16string Attribute(const std::string& attributes, const std::string& name)
{
    for (size_t at = attributes.find(name); at != std::string::npos; at = attributes.find(name, at + 1))
    {
        // Rejects a name that is the tail of a longer one: looking for ID in VALID="x" finds
        // position 3, where the character before is L.
        if (at > 0 && !std::isspace(static_cast<unsigned char>(attributes[at - 1])))
            continue;
        // White space is allowed between the name and the equals sign, as XML permits.
        size_t next = at + name.size();
        while (next < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[next])))
            ++next;
        if (next >= attributes.size() || attributes[next] != '=')
            continue;
        const size_t open = attributes.find_first_of("\"'", next);
        // The closing quote must be the same character as the opening one, so a value in double
        // quotes may contain single ones.
        const size_t close = attributes.find(attributes[open], open + 1);
        return Utf16(attributes.substr(open + 1, close - open - 1));
    }
    return {};
}

// White space runs made one blank, as a tip shows a description.
std::string Collapsed(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        // Skips a blank at the start or after another blank, so that "  a \n b " becomes "a b "
        // here; the loop below then takes off the trailing blank.
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Picks the TEST elements out of each collection by plain string search and keeps them in document
// order. The fixtures' lines are made in the same order, so a test's index here is also its line's
// index among the children.
std::vector<Catalogue> ReadCatalogues()
{
    std::vector<Catalogue> catalogues;
    for (const QoXmlconfCollection& collection :
         QoReadXmlconfCollections(fs::path(QO_TESTDATA_DIR) / "xmlconf"))
    {
        Catalogue catalogue;
        catalogue.name = Utf16(collection.file.parent_path().filename().string() + "/" +
                               collection.file.filename().string());
        const std::string& text = collection.wrappedText;
        for (size_t at = text.find("<TEST"); at != std::string::npos; at = text.find("<TEST", at + 1))
        {
            // The search text is also the beginning of the TESTCASES tag, which is a container and
            // not a test.
            if (text.compare(at, 10, "<TESTCASES") == 0)
                continue;
            const size_t tagEnd = text.find('>', at);
            const size_t end = text.find("</TEST>", tagEnd);
            // Without a closing bracket or end tag nothing further can be read from this
            // collection; the tests found so far are kept.
            if (tagEnd == std::string::npos || end == std::string::npos)
                break;
            // The five characters skipped are "<TEST". What remains begins with the white space
            // before the first attribute, as Attribute expects of a whole name.
            const std::string attributes = text.substr(at + 5, tagEnd - at - 5);
            // The description is the raw text between the tags, so markup and character references
            // inside it stay as they are written.
            catalogue.tests.push_back({Attribute(attributes, "ID"), Attribute(attributes, "TYPE"),
                                       Attribute(attributes, "SECTIONS"),
                                       Utf16(Collapsed(text.substr(tagEnd + 1, end - tagEnd - 1)))});
        }
        // Collections without tests are left out, so every top-level line in the grid has at least
        // one child.
        if (!catalogue.tests.empty())
            catalogues.push_back(std::move(catalogue));
    }
    return catalogues;
}

// Shows the catalogues in a real window. lines[i] belongs to catalogues[i], and its child j to
// tests[j]. The states run on through all catalogues, so only in the first one does a test's index
// equal its state's index. The lines belong to the grid; the vector here just points to them.
class TreeGridTest : public testing::Test
{
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 300;

    void SetUp() override
    {
        catalogues = ReadCatalogues();
        // Tests use the first three collections by index, hence the minimum.
        ASSERT_GE(catalogues.size(), 3u) << "the XML test suite's catalogues";
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"tree grid", WS_POPUP | WS_VISIBLE,
                                   CRect(0, 0, kWidth, kHeight), nullptr, 0));
        ASSERT_TRUE(
            host.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &frame, 5));
        grid = host.GetTreeGridWindow();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->GetTreeGridItemView(), nullptr);
        header = host.GetHeader();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(grid->GetHeaderControl(), header);
        // The tree column is narrow at first: expansion must widen it.
        header->AddColumn(QoString(u"Test"), 0, 80, 0, 0xFFFFFF);
        // The numbers are the left and right edges of the column, each column starting where the
        // one before ends. The last ends at 560 in a window 600 wide, which leaves the last cells
        // room to stretch.
        header->AddColumn(QoString(u"Type"), 80, 150, 0, 0xFFFFFF);
        header->AddColumn(QoString(u"Sections"), 150, 230, 0, 0xFFFFFF);
        header->AddColumn(QoString(u"Description"), 230, 520, 0, 0xFFFFFF);
        header->AddColumn(QoString(u"Run"), 520, 560, 0, 0xFFFFFF);
        header->Relayout();
        states.resize(0);
        for (const Catalogue& catalogue : catalogues)
        {
            QoRelDisp_TreeGrid_Line* parent = grid->GetRootLine()->children.AddLine(0);
            // The name is the only part of a collection's line and spans four columns, from Test
            // to Description.
            parent->AddStringPart(catalogue.name.c_str(), false, 0, false, 4);
            lines.push_back(parent);
            for (const Catalogue::Test& t : catalogue.tests)
            {
                // The argument is evaluated before the line is added, so the first child gets 0,
                // the second 1 and so on.
                QoRelDisp_TreeGrid_Line* line = parent->children.AddLine(parent->children.size());
                line->AddStringPart(t.id.c_str());
                line->AddStringPart(t.type.c_str(), false,
                                    t.type == u"valid" ? RGB(0, 128, 0) : RGB(128, 0, 0));
                line->AddStringPart(t.sections.c_str());
                line->AddStringPart(t.description.c_str());
                // The state is stored first and its address taken next. A deque leaves its
                // elements in place when more are pushed at the end, so the pointers given to
                // earlier check boxes stay valid.
                states.push_back(t.type == u"valid");
                line->AddCheckBoxPart(&states.back(), true, true);
            }
        }
        // Laid out once, after the whole tree is built, instead of after each line.
        grid->RelayoutAll(nullptr);
        QoPumpFor(20);
    }
    void TearDown() override
    {
        // The host is a child window of the frame and goes first.
        host.DestroyWindow();
        frame.DestroyWindow();
    }

    // Expands a top-level line as the keyboard does: selected, then the right arrow.
    void ExpandByKey(QoRelDisp_TreeGrid_Line* line)
    {
        // The arrow key acts on the selected line, so the selection has to come first. A failed
        // assertion in this helper ends only the helper, and the calling test runs on.
        grid->SetSelection(line->AsItem(), true, false, true);
        grid->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
        ASSERT_TRUE(line->expanded);
    }
    // Read from the header at each call, so the same column gives another number after a drag or a
    // widening.
    int Edge(int column) { return header->GetColumns()[size_t(column)].right; }
    // Gives null for a line that has no render data, such as a child of a collapsed collection.
    // Asking also lays out a line that was still waiting for its layout, so the cell records can
    // be read from the result.
    QoRelDispRenderItemDataBase_GridItem* DataOf(QoRelDispItem item)
    {
        return dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(
            grid->GetRenderingBase()->FindRenderData(item, false, false, false));
    }
    // A mouse drag on the header from one x to another, as messages to its window.
    void DragHeader(int from, int to)
    {
        const int y = header->GetHeight() / 2;
        // The press has to land on a column's edge; the column then grows or shrinks by the
        // distance between the two points.
        header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
        header->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
        header->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    }
    // Every laid-out line's cells stand between the header's edges (moved by the extent's left).
    void ExpectCellsFollowTheHeader()
    {
        // Cell rectangles are in content coordinates, which begin at the extent's left, while the
        // header's edges count from 0. The difference is added to each expected edge.
        const LONG left = grid->GetRenderingBase()->GetDisplayExtent().left;
        RECT area;
        grid->GetItemAreaRect(area);
        int checked = 0;
        for (QoRelDispRenderItemDataBase* data : grid->GetRenderingBase()->GetRenderData())
        {
            auto* g = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(data);
            // Passes over render data that is not a line of this view with all five columns.
            if (g == nullptr || g->itemView != grid->GetTreeGridItemView() || g->columns != 5)
                continue;
            for (int c = 0; c < 5; ++c)
            {
                const QoRelDispCellRecord* r = g->GetCellRecord(QoRelDispCell{c, 0});
                ASSERT_NE(r, nullptr);
                // The last cell ends at the width of the item area and not at its header edge,
                // because it is stretched to fill the window.
                const LONG right = c == 4 ? LONG(area.right - area.left) : LONG(Edge(c));
                EXPECT_EQ(r->drawRect.right, right + left) << "column " << c;
                if (c > 0)
                {
                    // A cell begins one pixel after the edge of the column before it: with header
                    // edges at 80 and 150, the second cell runs from 81 to 150.
                    EXPECT_EQ(r->drawRect.left, Edge(c - 1) + left + 1) << "column " << c;
                }
            }
            // The last column reaches the window's right edge.
            EXPECT_EQ(g->rect.right, left + (area.right - area.left) - 1);
            ++checked;
        }
        // Keeps the loop from passing with nothing compared: at least four lines must have been
        // checked.
        EXPECT_GT(checked, 3);
    }

    std::vector<Catalogue> catalogues;
    // The check boxes hold pointers into this, so it is declared before the host and destroyed
    // after it. A vector of bool would not do, as it has no separate bool objects to point to.
    std::deque<bool> states;
    // Top-level lines only, in the order of the catalogues.
    std::vector<QoRelDisp_TreeGrid_Line*> lines;
    CWnd frame;
    QoRelDisp_TreeGridParent host;
    QoRelDisp_TreeGrid_RelDisp* grid = nullptr;
    QoRelDisp_HeaderControl* header = nullptr;
};

TEST_F(TreeGridTest, HostPlacesTheHeaderAboveTheGridAndHidesTheRoot)
{
    CRect headerRect, gridRect;
    header->GetWindowRect(&headerRect);
    grid->GetWindowRect(&gridRect);
    EXPECT_GT(header->GetHeight(), 0);
    EXPECT_EQ(headerRect.Height(), header->GetHeight());
    EXPECT_EQ(gridRect.top, headerRect.bottom);
    EXPECT_EQ(gridRect.Width(), kWidth);
    EXPECT_EQ(gridRect.Height(), kHeight - header->GetHeight());
    // With findRoot off the root gets no render data, which the next check relies on.
    EXPECT_FALSE(grid->findRoot);
    // Only the collections show: the root line is never laid out, and collections start collapsed.
    EXPECT_EQ(DataOf(grid->GetRootItem()), nullptr);
    for (QoRelDisp_TreeGrid_Line* line : lines)
        EXPECT_NE(DataOf(line->AsItem()), nullptr);
    // The child exists in the model, but its parent is collapsed, so nothing was laid out for it.
    EXPECT_EQ(DataOf(lines[0]->children[0]->AsItem()), nullptr);
}

TEST_F(TreeGridTest, CellsFollowTheHeaderAsAColumnIsDraggedWider)
{
    ExpandByKey(lines[0]);
    const int before = Edge(1);
    ExpectCellsFollowTheHeader();
    // Both arguments are worked out before the drag begins, so they refer to the old edge.
    DragHeader(Edge(1), Edge(1) + 30);
    EXPECT_EQ(Edge(1), before + 30);
    ExpectCellsFollowTheHeader();
    // Not the tree column: widening on expansion goes on.
    EXPECT_FALSE(grid->IsTreeColumnWidthFixed());
}

// Widths the cells had before are given again to lines laid out since; the extent stays that of the
// render data.
TEST_F(TreeGridTest, CellsFollowTheHeaderBackToEarlierWidthsAfterLinesAreAdded)
{
    ExpandByKey(lines[0]);
    const int start = Edge(1);
    DragHeader(Edge(1), Edge(1) + 30);
    // Edge(1) is 30 further right by now, so this drag ends where the first one began.
    DragHeader(Edge(1), Edge(1) - 30);
    ASSERT_EQ(Edge(1), start);
    ExpectCellsFollowTheHeader();
    // These lines are laid out after the earlier widths were in use. The next two drags go through
    // the same widths again, and the new lines must follow just as the old ones do.
    ExpandByKey(lines[1]);
    ExpectCellsFollowTheHeader();
    DragHeader(Edge(1), Edge(1) + 30);
    DragHeader(Edge(1), Edge(1) - 30);
    ExpectCellsFollowTheHeader();
    // The bounds stored with the render data must equal those worked out afresh from it, whatever
    // the drags and the added lines did to them.
    const RECT bounds = grid->GetRenderingBase()->GetRenderData().bounds;
    const RECT computed = grid->GetRenderingBase()->ComputeExtent();
    EXPECT_TRUE(::EqualRect(&bounds, &computed))
        << bounds.left << "," << bounds.top << "-" << bounds.right << "," << bounds.bottom;
}

// A grid whose item view measures every text cell, as a layout without a header does.
class MeasuringParent : public QoRelDisp_TreeGridParent
{
public:
    class MeasuringView : public QoRelDisp_TreeGrid_VB
    {
    public:
        using QoRelDisp_TreeGrid_VB::QoRelDisp_TreeGrid_VB;
        // False means that the cell has no size known beforehand, so its text has to be measured.
        bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell&, SIZE&) override { return false; }
    };
    // A null argument stands for the host's own grid window; if there is none either, no view is
    // made.
    QoRelDisp_TreeGrid_VB* CreateItemView(QoRelDisp_TreeGrid_RelDisp* grid) override
    {
        if (grid == nullptr)
            grid = GetTreeGridWindow();
        return grid != nullptr ? new MeasuringView(grid) : nullptr;
    }
};

// Text cells under a header are not measured one by one: the rows stay those of a layout that
// measures every text, lines of two rows of text included.
TEST_F(TreeGridTest, TheRowsAreThoseOfALayoutThatMeasuresEveryText)
{
    // A line with a line break, added behind the tests of the first collection, gives a row whose
    // height cannot be that of a single row of text.
    QoRelDisp_TreeGrid_Line* twoRows = lines[0]->children.AddLine(99);
    twoRows->AddStringPart(u"first row\nsecond row");
    twoRows->AddStringPart(u"valid");
    CWnd otherFrame;
    MeasuringParent other;
    ASSERT_TRUE(otherFrame.CreateEx(0, nullptr, u"measured", WS_POPUP | WS_VISIBLE,
                                    CRect(0, 0, kWidth, kHeight), nullptr, 0));
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &otherFrame, 5));
    QoRelDisp_TreeGrid_RelDisp* measured = other.GetTreeGridWindow();
    // Copies the edges as they stand now; the titles do not matter, as only the grids' rows are
    // compared.
    for (const QoHeaderControl::Column& column : header->GetColumns())
        other.GetHeader()->AddColumn(QoString(u"c"), column.left, column.right, 0, 0xFFFFFF);
    other.GetHeader()->Relayout();
    // The same lines: the measuring grid borrows them and gives them back before it goes.
    for (QoRelDisp_TreeGrid_Line* line : grid->GetRootLine()->children)
        measured->GetRootLine()->children.push_back(line);
    // Both grids hold the same line objects, so setting the flags once expands the lines in both.
    // Each grid still needs its own layout.
    lines[0]->expanded = lines[2]->expanded = true;
    grid->RelayoutAll(nullptr);
    measured->RelayoutAll(nullptr);
    const auto& ours = grid->GetRenderingBase()->GetRenderData();
    const auto& theirs = measured->GetRenderingBase()->GetRenderData();
    ASSERT_EQ(ours.size(), theirs.size());
    bool tallRow = false;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        // The columns place the cells across; the texts' heights place the rows.
        auto rows = [](const RECT& r) { return std::make_pair(r.top, r.bottom); };
        EXPECT_EQ(rows(ours[i]->rect), rows(theirs[i]->rect)) << "render data " << i;
        auto* a = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(ours[i]);
        auto* b = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(theirs[i]);
        ASSERT_EQ(a == nullptr, b == nullptr);
        // Secondary render data has had its rows compared above; its cells are not looked at.
        if (a == nullptr || a->secondary)
            continue;
        ASSERT_EQ(a->CellCount(), b->CellCount());
        for (int c = 0; c < a->CellCount(); ++c)
            EXPECT_EQ(rows(a->Cells()[c].drawRect), rows(b->Cells()[c].drawRect))
                << "render data " << i << " cell " << c;
        // Set when the line with the break is taller than the first row. Without this the two
        // layouts could agree simply by both ignoring the second row.
        tallRow = tallRow || (a->item == twoRows->AsItem() &&
                              a->rect.bottom - a->rect.top > ours[0]->rect.bottom - ours[0]->rect.top);
    }
    EXPECT_TRUE(tallRow);
    // RemoveAll only drops the pointers, as the lines still belong to the other grid. The render
    // data refers to them too, so it is cleared before the measuring window is destroyed.
    measured->GetRootLine()->children.RemoveAll();
    measured->GetRenderingBase()->GetRenderData().Clear();
    other.DestroyWindow();
    otherFrame.DestroyWindow();
}

TEST_F(TreeGridTest, TreeColumnWidensOnExpansionUntilTheUserResizesIt)
{
    const int narrow = Edge(0);
    ExpandByKey(lines[0]);
    // The widest id of the first collection, indented one level, now fits its cell.
    const int widened = Edge(0);
    EXPECT_GT(widened, narrow);
    CClientDC dc(grid);
    QoRelDisp_TreeGrid_VB* view = grid->GetTreeGridItemView();
    const LONG left = grid->GetRenderingBase()->GetDisplayExtent().left;
    LONG widest = 0;
    // Every laid-out line counts, the collections' own spanning names too.
    for (QoRelDispRenderItemDataBase* each : grid->GetRenderingBase()->GetRenderData())
    {
        auto* data = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(each);
        if (data == nullptr || data->itemView != view)
            continue;
        const QoRelDispCellRecord* record = data->GetCellRecord({0, 0});
        // 1 is the kind of a plain text cell; the same element is attached to one line after
        // another to measure its text.
        QoRelDispBasisGuiElement* element = view->GetElement(data->item, {0, 0}, 1);
        view->ResetDrawCache();
        element->Attach(data->item, {0, 0});
        const LONG needed = element->Measure(&dc).cx + 4;
        // The column must reach from the extent's left to the end of the text, so the cell's
        // indentation counts. A cell starting 20 pixels in, with a text 100 wide, asks for 20 +
        // 100 + 4 = 124.
        widest = std::max<LONG>(widest, record->drawRect.left - left + needed);
        // The cell holds its text.
        EXPECT_GE(record->drawRect.right - record->drawRect.left, needed);
    }
    view->ResetDrawCache();
    // Widening goes exactly as far as the widest line needs, and never below the width the column
    // had.
    EXPECT_EQ(widened, std::max<LONG>(widest, narrow));
    // The later columns moved with it.
    EXPECT_EQ(header->GetColumns()[1].left, widened);
    ExpectCellsFollowTheHeader();

    // The user narrows the tree column; expansions no longer widen it.
    DragHeader(Edge(0), narrow);
    // A drag of the tree column itself sets this flag, while a drag of another column leaves it
    // off. From here on expansions must not touch the width.
    EXPECT_TRUE(grid->IsTreeColumnWidthFixed());
    const int userWidth = Edge(0);
    ExpandByKey(lines[1]);
    ExpandByKey(lines[2]);
    EXPECT_EQ(Edge(0), userWidth);
    ExpectCellsFollowTheHeader();
}

TEST_F(TreeGridTest, ClippedTextsHaveDataTipsWithTheWholeText)
{
    ExpandByKey(lines[0]);
    QoRelDisp_TreeGrid_VB* view = grid->GetTreeGridItemView();
    const RECT visible = grid->GetVisibleContentRect();
    // Each counter has to end above zero, which shows that every one of the three situations
    // really came up in the data.
    int clipped = 0, whole = 0, belowEdge = 0;
    for (size_t i = 0; i < lines[0]->children.size(); ++i)
    {
        QoRelDisp_TreeGrid_Line* line = lines[0]->children[i];
        auto* data = DataOf(line->AsItem());
        if (data == nullptr)
            continue;
        const Catalogue::Test& t = catalogues[0].tests[i];
        const RECT description = data->GetCellRecord({3, 0})->drawRect;
        const RECT type = data->GetCellRecord({1, 0})->drawRect;
        // The bottom of the type cell decides for the whole line whether it is in view or cut by
        // the window's lower edge.
        const bool inView = type.bottom <= visible.bottom;
        QoString text;
        // The description column holds about 280 pixels: long descriptions are clipped.
        if (inView && t.description.size() > 80)
        {
            // A point just inside the top left corner of the cell, in content coordinates like the
            // cell's rectangle.
            const POINT p{description.left + 3, description.top + 2};
            EXPECT_TRUE(view->HasDataTip(p, data));
            ASSERT_TRUE(view->GetDataTipText(p, data, text));
            EXPECT_EQ(Utf8(text), Utf8(t.description));
            ++clipped;
        }
        // "valid" or "invalid" fits its column: a tip only where the window's edge cuts the cell.
        const POINT p{type.left + 3, type.top + 2};
        // The text itself fits, so a tip is expected exactly when the line is not fully in view.
        EXPECT_EQ(view->HasDataTip(p, data), !inView) << Utf8(t.id);
        (inView ? whole : belowEdge)++;
        // The check box is not a text cell.
        const RECT box = data->GetCellRecord({4, 0})->drawRect;
        EXPECT_FALSE(view->HasDataTip(POINT{box.left + 3, box.top + 2}, data));
    }
    EXPECT_GT(clipped, 0);
    EXPECT_GT(whole, 0);
    EXPECT_GT(belowEdge, 0);
}

TEST_F(TreeGridTest, ACheckBoxClickTogglesTheCallersState)
{
    ExpandByKey(lines[0]);
    // The second test of the first collection, so its state is states[1].
    QoRelDisp_TreeGrid_Line* line = lines[0]->children[1];
    auto* data = DataOf(line->AsItem());
    ASSERT_NE(data, nullptr);
    const RECT box = data->GetCellRecord({4, 0})->drawRect;
    POINT offset;
    grid->GetScrollOffset(offset, false);
    // Part 4 is the check box; its state points to the caller's bool, here an element of states.
    const bool before = *static_cast<QoRelDisp_TreeGrid_LinePart_CheckBox*>((*line)[4])->state;
    // The cell's rectangle is in content coordinates and a mouse message carries window
    // coordinates, so the scroll offset is taken off the centre of the cell.
    const LPARAM at =
        MAKELPARAM((box.left + box.right) / 2 - offset.x, (box.top + box.bottom) / 2 - offset.y);
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid->SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_NE(*static_cast<QoRelDisp_TreeGrid_LinePart_CheckBox*>((*line)[4])->state, before);
    // Only that line's state changed.
    EXPECT_EQ(states[1], !before);
    EXPECT_EQ(states[0], catalogues[0].tests[0].type == u"valid");

    // The picture is written for people to look at; nothing is checked against it.
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    fs::create_directories(folder);
    QoMemorySurface surface(kWidth, kHeight);
    grid->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    surface.Image().SaveFile(folder + "/treegrid-xmlconf.png", wxBITMAP_TYPE_PNG);
}

TEST_F(TreeGridTest, SelectionKeepsItsPositionAcrossARelayoutThatRemovesLines)
{
    ExpandByKey(lines[0]);
    // A reference to the grid's own list, so after each relayout it shows the new render data.
    auto& data = grid->GetRenderingBase()->GetRenderData();
    // A line in the middle: the line now at its position is selected after the relayout.
    QoRelDisp_TreeGrid_Line* middle = lines[0]->children[3];
    grid->SetSelection(middle->AsItem(), true, false, true);
    // Taken before anything is removed, as this is the position the selection must keep.
    const size_t position = data.FindFirstOf(middle->AsItem());
    // The line is deleted first and its pointer then taken out of the children, both before the
    // relayout, which would otherwise meet a deleted line.
    delete lines[0]->children[2];
    lines[0]->children.erase(lines[0]->children.begin() + 2);
    grid->RelayoutAll(nullptr);
    ASSERT_LT(position, data.size());
    EXPECT_EQ(grid->GetFirstSelectedItem(), data[position]->item);
    // The selected line still exists, but it moved up from index 3 to 2. The selection stays with
    // the position and so passes to the line that was at index 4 and is now at 3.
    EXPECT_EQ(grid->GetFirstSelectedItem(), lines[0]->children[3]->AsItem());

    // The last line of the last collection goes with its siblings: its position no longer exists,
    // and the last remaining line, the collection itself, is selected.
    QoRelDisp_TreeGrid_Line* last = lines.back();
    ExpandByKey(last);
    // The selected item is deleted by the next step, so the relayout can go by its position only.
    grid->SetSelection(last->children.back()->AsItem(), true, false, true);
    last->children.DeleteAll();
    grid->RelayoutAll(nullptr);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(grid->GetFirstSelectedItem(), last->AsItem());
    EXPECT_EQ(data.back()->item, last->AsItem());
}

TEST_F(TreeGridTest, IconCellsDrawTheirIconCentredInTheCell)
{
    const COLORREF red = RGB(220, 0, 0);
    const HICON icon = QoSolidIcon(16, red);
    ASSERT_NE(icon, nullptr);
    QoRelDisp_TreeGrid_Line* line = grid->GetRootLine()->children.AddLine(99);
    line->AddStringPart(u"with icon");
    line->AddIconPart(icon);
    grid->RelayoutAll(nullptr);
    // The line is added at the end of the root's children, so it is brought into view before the
    // window is printed.
    grid->SetSelection(line->AsItem(), true, false, true);
    grid->BringItemIntoView(line->AsItem(), nullptr);
    auto* data = DataOf(line->AsItem());
    ASSERT_NE(data, nullptr);
    const RECT cell = data->GetCellRecord({1, 0})->drawRect;
    POINT offset;
    grid->GetScrollOffset(offset, false);
    QoMemorySurface surface(kWidth, kHeight);
    grid->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    const wxImage image = surface.Image();
    // The red square, 16 pixels each way, about the centre of the cell less its margins.
    const int cx = (cell.left + 2 + cell.right - 2) / 2 - offset.x;
    const int cy = (cell.top + 1 + cell.bottom - 1) / 2 - offset.y;
    // Takes 24 pixels around the centre and marks the red ones with #. A centred icon 16 wide
    // leaves 4 on either side.
    const std::string row = QoImageRow(image, cy, cx - 12, cx + 12, red);
    const std::string column = QoImageColumn(image, cx, cy - 12, cy + 12, red);
    EXPECT_EQ(std::count(row.begin(), row.end(), '#'), 16) << row;
    EXPECT_EQ(std::count(column.begin(), column.end(), '#'), 16) << column;
    // The counts above would also pass for an icon a few pixels off; this fixes its place across
    // the cell.
    EXPECT_EQ(row, "....################....");
    // The test made the icon and destroys it itself, after the picture has been taken.
    DestroyIcon(icon);
}
// --- lines out of sight ---

// A host whose grid lays out every line at once, as the tree grid did before lines out of sight
// waited for their layout.
class EagerParent : public QoRelDisp_TreeGridParent
{
public:
    // The base class sets the grid up first, then the flag is turned off. This happens while the
    // host is created, before any line is added, so no line is ever left waiting.
    void InitTreeGrid() override
    {
        QoRelDisp_TreeGridParent::InitTreeGrid();
        dynamic_cast<QoRelDispRenderingBase_Tree*>(GetRenderingBase())->placeholders = false;
    }
};

// Two grids side by side over lines of the same texts, one waiting with the lines out of sight.
class TreeGridOutOfSightTest : public testing::Test
{
protected:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 240;

    // One of the two windows under comparison. The grid belongs to the host, which is a separate
    // member of the fixture; the lines belong to the grid.
    struct Side
    {
        CWnd frame;
        QoRelDisp_TreeGrid_RelDisp* grid = nullptr;
        std::vector<QoRelDisp_TreeGrid_Line*> lines; // in the order of the texts
        QoRelDispRenderingBase* Rendering() { return grid->GetRenderingBase(); }
        QoHeaderControl* Header() { return grid->GetHeaderControl(); }
    };

    void SetUp() override
    {
        // 12 collections of 8 groups of 6 lines: 684 lines, most far below the window.
        for (int a = 0; a < 12; ++a)
            for (int b = -1; b < 8; ++b)
                for (int c = -1; c < (b < 0 ? 0 : 6); ++c)
                {
                    // The index -1 stands for the parent itself: b = -1 is the collection, c = -1
                    // the group. The loop over c runs just once for a collection. That makes 12 *
                    // (1 + 8 * 7) = 684 texts, each parent directly before its children.
                    const int depth = b < 0 ? 0 : c < 0 ? 1 : 2;
                    std::string first = "line " + std::to_string(a);
                    if (depth > 0)
                        first += "." + std::to_string(b);
                    if (depth > 1)
                        first += "." + std::to_string(c);
                    texts.push_back({Utf16(first), Utf16("value " + std::to_string(a * 100 + b * 10 + c)),
                                     Utf16("a comment of line " + first), depth});
                }
        // The widest text of the tree column is on a deep line far out of sight.
        texts[texts.size() - 3].first = u"the longest text of the tree column, on a deep line";
        // Both sides are built from the same finished texts, so the text changed above is the same
        // in both.
        Make(lazy, lazyHost);
        Make(eager, eagerHost);
    }
    void TearDown() override
    {
        lazyHost.DestroyWindow();
        eagerHost.DestroyWindow();
        for (Side* side : {&lazy, &eager})
            side->frame.DestroyWindow();
    }
    // Widens character by character, which is enough for the ASCII texts made here. Inside the
    // fixture it hides the function of the same name that decodes UTF-8.
    static std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    void Make(Side& side, QoRelDisp_TreeGridParent& host)
    {
        ASSERT_TRUE(side.frame.CreateEx(0, nullptr, u"tree grid", WS_POPUP | WS_VISIBLE,
                                        CRect(0, 0, kWidth, kHeight), nullptr, 0));
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight),
                                  &side.frame, 5));
        side.grid = host.GetTreeGridWindow();
        ASSERT_NE(side.grid, nullptr);
        QoRelDisp_HeaderControl* header = host.GetHeader();
        header->AddColumn(QoString(u"Line"), 0, 120, 0, 0xFFFFFF);
        header->AddColumn(QoString(u"Value"), 120, 220, 0, 0xFFFFFF);
        header->AddColumn(QoString(u"Comment"), 220, 420, 0, 0xFFFFFF);
        header->Relayout();
        // A stack of the lines that can still take children: entry d is the parent for a text of
        // depth d, beginning with the root.
        std::vector<QoRelDisp_TreeGrid_Line*> parents{side.grid->GetRootLine()};
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const Text& t = texts[i];
            // Cuts the stack back to the parent of this text. After a line of depth 2 it holds the
            // root, a collection, a group and that line; a group coming next, of depth 1, leaves
            // the root and the collection. Depth grows by at most one from text to text, so the
            // stack is never lengthened here.
            parents.resize(size_t(t.depth) + 1);
            // The index of the text becomes the line's data, by which Key matches lines across the
            // two grids.
            QoRelDisp_TreeGrid_Line* line = parents.back()->children.AddLine(i);
            line->AddStringPart(t.first.c_str());
            // Clickable, colour and separator change with periods 7, 2 and 5, so neighbouring
            // lines differ and cells or pens taken from the wrong line would show.
            line->AddStringPart(t.value.c_str(), i % 7 == 0, i % 2 == 0 ? RGB(0, 128, 0) : 0, i % 5 == 0);
            line->AddStringPart(t.comment.c_str());
            // Set before the first layout, so all lines are part of it and most fall below the
            // window.
            line->expanded = true;
            parents.push_back(line);
            side.lines.push_back(line);
        }
        side.grid->RelayoutAll(nullptr);
        QoPumpFor(20);
    }
    // Walks the list directly instead of asking for each line, since FindRenderData would lay out
    // the very lines being counted.
    static size_t Placeholders(Side& side)
    {
        size_t n = 0;
        for (const QoRelDispRenderItemDataBase* data : side.Rendering()->GetRenderData())
            n += data->IsPlaceholder() ? 1 : 0;
        return n;
    }
    // The lines' place in the texts: the items of the two sides differ.
    static uint64_t Key(const QoRelDispRenderItemDataBase* data)
    {
        // Render data without an item gets the largest number, which is not the index of any text.
        return data->item != 0 ? QoRelDisp_TreeGrid_Line::FromItem(data->item)->data : ~uint64_t(0);
    }
    // Every render data and tree line of the lazy side stands where the eager side's stands; with
    // cells, the lazy side's lines are first laid out.
    void ExpectSameLayout(bool cells)
    {
        auto& ours = lazy.Rendering()->GetRenderData();
        auto& theirs = eager.Rendering()->GetRenderData();
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
        {
            // Asking for the line lays it out. The same object must come back, so that the list
            // keeps its length and order while the loop goes through it.
            if (cells && !ours[i]->secondary)
            {
                ASSERT_EQ(lazy.Rendering()->FindRenderData(ours[i]->item, false, false, false), ours[i]);
            }
            const QoRelDispRenderItemDataBase* a = ours[i];
            const QoRelDispRenderItemDataBase* b = theirs[i];
            ASSERT_EQ(Key(a), Key(b)) << "render data " << i;
            EXPECT_EQ(a->secondary, b->secondary);
            EXPECT_TRUE(QoRelDispSameRect(a->rect, b->rect)) << "render data " << i;
            EXPECT_TRUE(QoRelDispSameRect(a->hitRect, b->hitRect)) << "render data " << i;
            // Linked render data must be present on both sides or on neither; its rectangle is
            // compared only when it is.
            EXPECT_EQ(a->linked != nullptr, b->linked != nullptr);
            if (a->linked != nullptr && b->linked != nullptr)
            {
                EXPECT_TRUE(QoRelDispSameRect(a->linked->rect, b->linked->rect));
            }
            if (!cells || a->secondary)
                continue;
            auto* ga = const_cast<QoRelDispRenderItemDataBase*>(a)->AsGridItem();
            auto* gb = const_cast<QoRelDispRenderItemDataBase*>(b)->AsGridItem();
            ASSERT_NE(ga, nullptr) << "render data " << i;
            ASSERT_NE(gb, nullptr);
            ASSERT_EQ(ga->CellCount(), gb->CellCount());
            for (int c = 0; c < ga->CellCount(); ++c)
            {
                const QoRelDispCellRecord& x = ga->Cells()[c];
                const QoRelDispCellRecord& y = gb->Cells()[c];
                EXPECT_EQ(x.id, y.id);
                EXPECT_TRUE(QoRelDispSameRect(x.drawRect, y.drawRect))
                    << "render data " << i << " cell " << c;
                EXPECT_TRUE(QoRelDispSameRect(x.hitRect, y.hitRect)) << "render data " << i << " cell " << c;
                EXPECT_EQ(x.kind, y.kind);
                EXPECT_EQ(x.spanOrigin, y.spanOrigin);
                // Elements and pens are objects of each side's own, so just their presence can be
                // compared, not the pointers.
                EXPECT_EQ(x.element != nullptr, y.element != nullptr);
                EXPECT_EQ(x.bottomLinePen != nullptr, y.bottomLinePen != nullptr);
                EXPECT_EQ(x.rightLinePen != nullptr, y.rightLinePen != nullptr);
            }
        }
        auto lines = [](Side& side)
        { return dynamic_cast<QoRelDispRenderingBase_Tree*>(side.Rendering())->GetTreeLines(); };
        // The connecting lines of the tree are compared too, by number and by box.
        const std::vector<TreeLineSegment> ourLines = lines(lazy);
        const std::vector<TreeLineSegment> theirLines = lines(eager);
        ASSERT_EQ(ourLines.size(), theirLines.size());
        for (size_t i = 0; i < ourLines.size(); ++i)
            EXPECT_TRUE(QoRelDispSameRect(ourLines[i].box, theirLines[i].box)) << "tree line " << i;
        const RECT a = lazy.Rendering()->GetDisplayExtent();
        const RECT b = eager.Rendering()->GetDisplayExtent();
        EXPECT_TRUE(QoRelDispSameRect(a, b));
    }
    // The window's pixels, as a paint draws them.
    static wxImage Pixels(Side& side)
    {
        // WM_PRINTCLIENT draws into the given device context, so the picture does not depend on
        // what lies over the window on the screen.
        QoMemorySurface surface(kWidth, kHeight);
        side.grid->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
        return surface.Image();
    }
    static void DragHeader(Side& side, int from, int to)
    {
        QoHeaderControl* header = side.Header();
        const int y = header->GetHeight() / 2;
        header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
        header->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
        header->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    }
    static int Edge(Side& side, int column) { return side.Header()->GetColumns()[size_t(column)].right; }

    struct Text
    {
        std::u16string first, value, comment;
        int depth;
    };
    // In tree order, parents before children, with the depth telling where each line hangs.
    std::vector<Text> texts;
    Side lazy, eager;
    QoRelDisp_TreeGridParent lazyHost;
    EagerParent eagerHost;
};

TEST_F(TreeGridOutOfSightTest, LinesWaitingForTheirLayoutStandWhereLaidOutLinesStand)
{
    // More than 342 of the 684 lines must be waiting, or the comparison below would say little
    // about waiting lines.
    EXPECT_GT(Placeholders(lazy), texts.size() / 2);
    EXPECT_EQ(Placeholders(eager), 0u);
    ExpectSameLayout(false);
    // A column dragged wider and back: the waiting lines end where the laid-out ones end.
    DragHeader(lazy, Edge(lazy, 1), Edge(lazy, 1) + 40);
    DragHeader(eager, Edge(eager, 1), Edge(eager, 1) + 40);
    ExpectSameLayout(false);
    // The tree column is now made narrower, which moves the left edges of the later columns as
    // well.
    DragHeader(lazy, Edge(lazy, 0), Edge(lazy, 0) - 30);
    DragHeader(eager, Edge(eager, 0), Edge(eager, 0) - 30);
    ExpectSameLayout(false);
    // Asked for, each line is laid out as the eager side laid it out, cells and all.
    ExpectSameLayout(true);
    // The comparison with cells asked for each line and so used up the waiting ones, which is why
    // it comes last.
    EXPECT_EQ(Placeholders(lazy), 0u);
}

// A point on a line no paint has shown yet hits the line with its cells, as on the eager side.
TEST_F(TreeGridOutOfSightTest, AHitOnALineNotYetShownFindsItsCell)
{
    auto& ours = lazy.Rendering()->GetRenderData();
    auto& theirs = eager.Rendering()->GetRenderData();
    // Starts in the middle of the list, far below the window, and goes on to the first line that
    // is still waiting.
    size_t i = ours.size() / 2;
    while (i < ours.size() && !ours[i]->IsPlaceholder())
        ++i;
    ASSERT_LT(i, ours.size());
    const LONG left = lazy.Rendering()->GetDisplayExtent().left;
    // Five pixels past the right edge of column 1 is inside column 2. The extent's left is added
    // because hits are tested in content coordinates.
    const POINT point{left + Edge(lazy, 1) + 5, (ours[i]->rect.top + ours[i]->rect.bottom) / 2};
    QoRelDispRenderItemDataBase* hit = lazy.Rendering()->ItemAtPoint(point);
    QoRelDispRenderItemDataBase* eagerHit = eager.Rendering()->ItemAtPoint(point);
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(eagerHit, nullptr);
    // The waiting object itself must be returned, laid out in place and not replaced by another.
    EXPECT_EQ(hit, ours[i]);
    EXPECT_EQ(Key(hit), Key(theirs[i]));
    EXPECT_EQ(Key(eagerHit), Key(theirs[i]));
    // Only a line with its cells laid out can tell which of them was hit.
    ASSERT_NE(hit->AsGridItem(), nullptr);
    const QoRelDispCell cell = lazy.grid->GetTreeGridItemView()->GetCellAt(hit->item, hit, point);
    EXPECT_EQ(cell, (QoRelDispCell{2, 0}));
    EXPECT_EQ(cell, eager.grid->GetTreeGridItemView()->GetCellAt(eagerHit->item, eagerHit, point));
}

TEST_F(TreeGridOutOfSightTest, AScrolledWindowPaintsWhatTheEagerLayoutPaints)
{
    for (int page = 0; page < 40; ++page)
    {
        for (Side* side : {&lazy, &eager})
        {
            // One step goes by a single line, so the later pages begin at other offsets than page
            // steps alone would reach.
            side->grid->SendMessage(WM_VSCROLL, MAKEWPARAM(page == 20 ? SB_LINEDOWN : SB_PAGEDOWN, 0), 0);
            // Paints at once, so that the lines scrolled into view get their layout through an
            // ordinary paint before the pictures are taken.
            side->grid->UpdateWindow();
        }
        POINT a, b;
        lazy.grid->GetScrollOffset(a, false);
        eager.grid->GetScrollOffset(b, false);
        // Equal offsets come first: pictures of different places could not be compared.
        ASSERT_EQ(a.y, b.y);
        const wxImage ours = Pixels(lazy);
        const wxImage theirs = Pixels(eager);
        // Every pixel counts and no tolerance is allowed.
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                differing += QoImagePixel(ours, x, y) != QoImagePixel(theirs, x, y);
        EXPECT_EQ(differing, 0) << "scrolled to " << a.y;
    }
    // What was never shown still waits.
    EXPECT_GT(Placeholders(lazy), 0u);
}

TEST_F(TreeGridOutOfSightTest, TheTreeColumnWidensToTextsOutOfSight)
{
    // The longest text is three from the end of the list, on a line the window has not shown. The
    // lazy side has to take it into account just as the eager side does.
    for (Side* side : {&lazy, &eager})
        side->grid->WidenTreeColumn();
    // 120 is the width the column was created with, so the widening did take place and the
    // equality below is not that of two untouched columns.
    EXPECT_GT(Edge(lazy, 0), 120);
    EXPECT_EQ(Edge(lazy, 0), Edge(eager, 0));
    ExpectSameLayout(true);
}
} // namespace
