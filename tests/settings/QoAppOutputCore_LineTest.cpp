// The output window's line model: rows and positions, kinds found below, deep copies with their
// symbols, icon sizes, margins and the ownership of shared child lines.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/QoAppOutputCore_Line.h"

namespace app_output_line_test
{
// A symbol that counts its living copies and may refuse to be copied.
struct Counted : QoAppOutputCore_SymbolBase
{
    // The counter belongs to the test and is held by reference, so it must outlive each symbol.
    // Clones are made through this constructor too and therefore raise the same count.
    explicit Counted(int& alive, bool clonable = true) : alive(alive), clonable(clonable) { ++alive; }
    ~Counted() override { --alive; }
    QoAppOutputCore_SymbolBase* Clone() const override
    {
        // A refusal returns before anything is constructed, so the count stays as it was.
        return clonable ? new Counted(alive, clonable) : nullptr;
    }
    int GetKind() const override { return 42; }
    int& alive;
    bool clonable;
};

// Reduces a position to a short text so that one table can cover icons, texts and places without a
// part.
std::string TextAt(const QoAppOutputCore_Line& line, int row, int column)
{
    const QoAppOutputCore_LinePart* part = line.GetPartAt(row, column);
    if (part == nullptr)
        return "null";
    // This must be asked before the cast below: the content of an icon part is the handle itself,
    // not characters.
    if (part->IsIcon())
        return "icon";
    return QoString(static_cast<const char16_t*>(part->GetContent())).ToUTF8String();
}

TEST(AppOutputLineTest, PartsGoToTheLastRowAndPositionsOutsideGiveNull)
{
    // A line starts without rows, so even position 0, 0 lies outside it.
    QoAppOutputCore_Line empty;
    EXPECT_EQ(empty.GetRowCount(), 0);
    for (auto [row, column] : {std::pair{0, 0}, {1, 0}, {0, 1}})
        EXPECT_EQ(empty.GetPartAt(row, column), nullptr);

    QoAppOutputCore_Line line(nullptr, 2);
    // An invented handle that is only compared as a pointer value. The part gets a size of 16 x
    // 16, since a size of 0 x 0 would have the handle measured.
    auto* icon = reinterpret_cast<HICON>(uintptr_t(0x10));
    line.AddIconPart(icon, nullptr, nullptr, 0, 0, {}, {16, 16});
    line.AddTextPart(u"b");
    line.AddTextPart(u"c");
    line.NewRow();
    line.AddTextPart(u"d");
    // The rows are now icon, b, c and then d: the last row has one part, while the column count is
    // that of the widest row, 3.
    EXPECT_EQ(line.GetPartsInLastRow(), 1);
    EXPECT_EQ(line.GetColumnCount(), 3);
    EXPECT_EQ(line.GetRowCount(), 2);

    struct Case
    {
        int row;
        int column;
        const char* part;
    } const cases[] = {
        {0, 0, "icon"}, {0, 1, "b"},    {0, 2, "c"},     {1, 0, "d"},     {0, 3, "null"},
        {1, 1, "null"}, {2, 0, "null"}, {-1, 0, "null"}, {0, -1, "null"}, {-1, -1, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextAt(line, c.row, c.column), c.part) << c.row << "," << c.column;
    // The position packs the row above the column.
    EXPECT_EQ(line.GetPartAt((int64_t(1) << 32) | 0), line.GetPartAt(1, 0));
    // With all bits set neither half names a stored row or column, so the packed form must give
    // null just as the pair -1, -1 does.
    EXPECT_EQ(line.GetPartAt(int64_t(-1)), nullptr);
    EXPECT_EQ(line.GetPartAt(0, 0)->GetContent(), icon);

    // A narrower row after a wider one leaves the column count at the widest.
    line.NewRow();
    // The new row exists but is empty, so the count of the last row starts again at 0.
    EXPECT_EQ(line.GetPartsInLastRow(), 0);
    EXPECT_EQ(line.GetColumnCount(), 3);
}

// The tree is 0 over 1 and 2, with 9 below 1. Kind 9 is two levels under the root, so a search of
// the direct children alone would miss it.
TEST(AppOutputLineTest, HasKindLooksThroughEveryGeneration)
{
    QoAppOutputCore_Line root(nullptr, 0);
    auto* child = new QoAppOutputCore_Line(nullptr, 1);
    root.GetChildren().PushBackNew(child);
    root.GetChildren().PushBackNew(new QoAppOutputCore_Line(nullptr, 2));
    child->GetChildren().PushBackNew(new QoAppOutputCore_Line(nullptr, 9));
    for (int kind : {0, 1, 2, 9})
        EXPECT_TRUE(root.HasKind(kind)) << kind;
    EXPECT_FALSE(root.HasKind(-1));
    EXPECT_FALSE(root.HasKind(3));
    EXPECT_FALSE(child->HasKind(2)) << "a sibling's kind is not the child's";
    // An empty list contains no kind, not even 0, the kind of the root above.
    EXPECT_FALSE(QoAppOutputCore_LinePtrList().ContainsKind(0));

    EXPECT_EQ(root.GetChildren().Find(child), root.GetChildren().begin());
    // Find compares the lines of this list by address; the root is not among its own children, so
    // the end is returned.
    EXPECT_EQ(root.GetChildren().Find(&root), root.GetChildren().end());
}

TEST(AppOutputLineTest, SetParentOfChildrenReachesGrandchildren)
{
    QoAppOutputCore_Line root;
    auto* child = new QoAppOutputCore_Line;
    auto* grandchild = new QoAppOutputCore_Line;
    root.GetChildren().PushBackNew(child);
    child->GetChildren().PushBackNew(grandchild);
    // One call on the root, made once the tree is complete, sets the links of both levels; the
    // root's own parent stays null.
    root.SetParentOfChildren();
    EXPECT_EQ(root.parent, nullptr);
    EXPECT_EQ(child->parent, &root);
    EXPECT_EQ(grandchild->parent, child);
}

// The source gets values that can be told apart in each field, so a field forgotten by Clone shows
// up. Owned symbols are followed through the living count, the shared one through its pointer and
// use count.
TEST(AppOutputLineTest, CloneCopiesDeeplyAndSharesOnlyTheSharedSymbols)
{
    int alive = 0;
    auto shared =
        QoAppOutputCore_SharedSymbol(new QoAppOutputCore_SymbolURL(QoString(u"http://example.org/")));
    QoAppOutputCore_Line source(new Counted(alive), 1);
    source.SetSharedSymbol(shared);
    source.framed = true;
    source.hover = true;
    source.expanded = false;
    source.frameColour = 0x123456;
    source.selectionMode = 2;
    QoAppOutputCore_LinePart* linked =
        source.AddTextPart(u"text", new Counted(alive), 1, u"tip", 3, 7, QoAppOutputCore_Margins{1, 2, 3, 4});
    // The range and the shared symbol are set after the part is added, so the copy has to take
    // them from the part's state and not only from what AddTextPart was given.
    linked->SetRange(5, 9);
    linked->SetSharedSymbol(shared);
    source.AddTextPart(u"plain", nullptr, 0, nullptr, 0, 0, QoAppOutputCore_Margins{-1, -1, -1, -1});
    source.NewRow();
    source.AddTextPart(u"second");
    auto* child = new QoAppOutputCore_Line(nullptr, 2);
    child->GetChildren().PushBackNew(new QoAppOutputCore_Line(nullptr, 9));
    source.GetChildren().PushBackNew(child);
    // One counted symbol belongs to the line and one to its first part.
    ASSERT_EQ(alive, 2);

    std::unique_ptr<QoAppOutputCore_Line> copy(source.Clone());
    EXPECT_EQ(alive, 4) << "owned symbols are cloned";
    EXPECT_NE(copy->GetSymbol(), source.GetSymbol());
    // A cloned symbol gets a number of its own, so the original and the copy can be told apart by
    // id.
    EXPECT_NE(copy->GetSymbol()->GetId(), source.GetSymbol()->GetId());
    EXPECT_EQ(copy->GetSharedSymbol(), shared);
    EXPECT_EQ(copy->kind, 1);
    EXPECT_TRUE(copy->framed && copy->hover);
    EXPECT_FALSE(copy->expanded);
    EXPECT_EQ(copy->frameColour, 0x123456u);
    EXPECT_EQ(copy->selectionMode, 2);
    // Row 0 has two parts and row 1 has one, so the copy must keep the widest count apart from
    // that of the last row.
    EXPECT_EQ(copy->GetColumnCount(), 2);
    EXPECT_EQ(copy->GetPartsInLastRow(), 1);
    EXPECT_EQ(TextAt(*copy, 1, 0), "second");

    const QoAppOutputCore_LinePart* part = copy->GetPartAt(0, 0);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part, linked);
    EXPECT_EQ(static_cast<const QoAppOutputCore_LinePart_Text*>(part)->GetStyle(), 1);
    EXPECT_EQ(part->GetTooltip().ToUTF8String(), "tip");
    EXPECT_EQ(part->GetFlags(), 3);
    EXPECT_EQ(part->GetAttribute(), 7);
    EXPECT_EQ(part->GetRangeStart(), 5);
    EXPECT_EQ(part->GetRangeEnd(), 9);
    ASSERT_NE(part->GetMargins(), nullptr);
    EXPECT_EQ(*part->GetMargins(), (QoAppOutputCore_Margins{1, 2, 3, 4}));
    EXPECT_EQ(part->GetSharedSymbol(), shared);
    // The part's own symbol is cloned, unlike the shared symbol just above, which must be the same
    // object.
    EXPECT_NE(part->GetSymbol(), linked->GetSymbol());
    // (-1, -1, -1, -1) stores no margins, and the copy has none either.
    EXPECT_EQ(source.GetPartAt(0, 1)->GetMargins(), nullptr);
    EXPECT_EQ(copy->GetPartAt(0, 1)->GetMargins(), nullptr);
    // A part whose range was never set reports -1 as its start.
    EXPECT_EQ(source.GetPartAt(0, 1)->GetRangeStart(), -1);

    // Children are copies whose parent is the copy; the copy itself has no parent.
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    const auto& childCopy = copy->GetChildren().front();
    EXPECT_NE(childCopy.get(), child);
    EXPECT_EQ(childCopy->parent, copy.get());
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_TRUE(copy->HasKind(9));

    copy.reset();
    EXPECT_EQ(alive, 2) << "the copy frees what it cloned";
    // The three holders are the local variable, the source line and its first part; the two
    // references held by the copy are gone.
    EXPECT_EQ(shared.use_count(), 3) << "the source's line and part still hold the shared symbol";
}

// Clone of a symbol may return null. The line and its parts are still copied, only without that
// symbol, and the shared symbol carries over because it is never cloned.
TEST(AppOutputLineTest, ASymbolThatCannotBeCopiedLeavesTheCopyWithoutOne)
{
    int alive = 0;
    auto shared = QoAppOutputCore_SharedSymbol(new QoAppOutputCore_SymbolURL(QoString(u"x")));
    QoAppOutputCore_Line source(new Counted(alive, false), 0);
    source.SetSharedSymbol(shared);
    source.AddTextPart(u"a", new Counted(alive, false));
    std::unique_ptr<QoAppOutputCore_Line> copy(source.Clone());
    EXPECT_EQ(copy->GetSymbol(), nullptr);
    EXPECT_EQ(copy->GetPartAt(0, 0)->GetSymbol(), nullptr);
    EXPECT_EQ(copy->GetSharedSymbol(), source.GetSharedSymbol());
    // Still the two symbols of the source: the refused clones constructed nothing.
    EXPECT_EQ(alive, 2);
}

// Numbers are handed out one by one as symbols are made: if the first gets 7, the second gets 8
// and the copy 9. The expectations hold only while no other symbol is made in between.
TEST(AppOutputLineTest, SymbolsCountUpAndUrlCopiesTakeANewNumber)
{
    QoAppOutputCore_SymbolURL first(QoString(u"a"));
    QoAppOutputCore_SymbolURL second(QoString(u"b"));
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    std::unique_ptr<QoAppOutputCore_SymbolBase> copy(first.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), 1);
    EXPECT_EQ(copy->GetId(), second.GetId() + 1);
    EXPECT_EQ(static_cast<QoAppOutputCore_SymbolURL*>(copy.get())->GetText().ToUTF8String(), "a");
}

// The measure stands in for the drawing layer; the real one is tested with the output window.
bool MeasureAs20By10(HICON, int& width, int& height)
{
    width = 20;
    height = 10;
    return true;
}
// Leaves both outputs untouched, so a size of 0 x 0 stays as it was.
bool MeasureFails(HICON, int&, int&)
{
    return false;
}

// Measuring needs three things: a size of exactly 0 x 0, an icon that is not null, and an
// installed measure. With 0 x 16 the height alone makes it a given size, so the width remains 0.
TEST(AppOutputLineTest, OnlyAnIconGivenNoSizeIsMeasured)
{
    auto* icon = reinterpret_cast<HICON>(uintptr_t(0x20));
    struct Case
    {
        const char* name;
        QoAppOutputCore_IconMeasure measure;
        HICON icon;
        QoAppOutputCore_LinePart_Icon::Size given;
        int width;
        int height;
    } const cases[] = {
        {"measured", MeasureAs20By10, icon, {0, 0}, 20, 10},
        {"a width of 0 with a height is a size", MeasureAs20By10, icon, {0, 16}, 0, 16},
        {"a given size is kept", MeasureAs20By10, icon, {32, 32}, 32, 32},
        {"no icon, nothing to measure", MeasureAs20By10, nullptr, {0, 0}, 0, 0},
        {"a failed measure leaves 0 x 0", MeasureFails, icon, {0, 0}, 0, 0},
        {"no measure installed", nullptr, icon, {0, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must come before AddIconPart, because the size is settled when the part is made.
        QoAppOutputCore_SetIconMeasure(c.measure);
        QoAppOutputCore_Line line;
        QoAppOutputCore_LinePart_Icon* part =
            line.AddIconPart(c.icon, nullptr, nullptr, 0, 0, {}, c.given, 8);
        EXPECT_EQ(part->GetSize().width, c.width);
        EXPECT_EQ(part->GetSize().height, c.height);
        EXPECT_EQ(part->GetAlignment(), 8);
        // A copy keeps the size without measuring again.
        QoAppOutputCore_SetIconMeasure(MeasureFails);
        // The measure now fails, so a width of 20 in the first case can only have been carried
        // over from the original part.
        std::unique_ptr<QoAppOutputCore_LinePart> copy(part->Clone());
        EXPECT_EQ(static_cast<QoAppOutputCore_LinePart_Icon*>(copy.get())->GetSize().width, c.width);
    }
    // The measure is shared by all icon parts and outlasts the test, so it is taken out again for
    // the tests that follow.
    QoAppOutputCore_SetIconMeasure(nullptr);
}

// The counted symbol stands for the life of the line: it dies with the line that owns it.
TEST(AppOutputLineTest, ALineSharedByTwoListsLivesUntilBothLetItGo)
{
    int alive = 0;
    auto shared = boost::shared_ptr<QoAppOutputCore_Line>(new QoAppOutputCore_Line(new Counted(alive), 0));
    {
        QoAppOutputCore_LinePtrList first;
        first.PushBack(shared);
        {
            QoAppOutputCore_LinePtrList second;
            second.PushBack(shared);
            // The local pointer and the two lists; the second list drops its reference at the end
            // of this block.
            EXPECT_EQ(shared.use_count(), 3);
        }
        shared.reset();
        // The first list is now the only holder, and that is enough to keep the line.
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    // A null text or tooltip is empty.
    QoAppOutputCore_LinePart_Text part(nullptr);
    EXPECT_TRUE(part.GetText().IsEmpty());
    EXPECT_TRUE(part.GetTooltip().IsEmpty());
    EXPECT_FALSE(part.IsIcon());
}
} // namespace app_output_line_test
