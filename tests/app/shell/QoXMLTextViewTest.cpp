// The XML logic of the text view over a text in memory: declarations added with the selection
// kept, the XQuery prolog written, line edits, and a parse only after the text changed.

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "app/shell/QoXMLTextView.h"

namespace text_view_test
{
// Runs the logic of QoXMLTextView over a string and two selection offsets, without a control.
// Offsets count UTF-16 units from 0 with the end exclusive, while PositionFromLine counts lines
// from 1. Edits made through the methods end in ReplaceRange, which reports the change; a test
// that writes to the string directly bypasses that report.
class MemoryTextView : public QoXMLTextView
{
public:
    explicit MemoryTextView(std::u16string initial) : text(std::move(initial)) {}

    int GetViewKind() override { return 1; }
    void Invalidate(bool) override {}
    void SuspendRedraw() override {}
    void ResumeRedraw(bool) override {}
    QoTextFrameBuffer GetTextBuffer() override
    {
        return QoTextFrameBuffer(
            new QoFrameBufferMemoryImpl<char16_t>(text.data(), static_cast<long long>(text.size()), true));
    }
    void GetAllText(QoString& out) override
    {
        out = QoString(text.c_str(), static_cast<long long>(text.size()));
    }
    void SetSelection(long long start, long long end) override
    {
        selStart = start;
        selEnd = end;
    }
    void GetSelection(long long& start, long long& end) override
    {
        start = selStart;
        end = selEnd;
    }
    // ReplaceRange leaves the selection alone, so selStart is still the old start here, and both
    // ends collapse to the point behind the inserted text. Replacing [1, 3) by four units puts the
    // caret at 5.
    void ReplaceSelectionEx(const QoString& inserted, bool, bool) override
    {
        ReplaceRange(selStart, selEnd, inserted, false);
        selStart = selEnd = selStart + inserted.GetLength();
    }
    // The selection is not adjusted, so a caller that wants to keep it has to move its ends
    // itself. NoteTextChanged comes after the replacement; ParsesAgainOnlyAfterAnEdit relies on it
    // to see that a new parse is due.
    void ReplaceRange(long long start, long long end, const QoString& inserted, bool) override
    {
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted.View());
        NoteTextChanged();
    }
    void MoveCaret(long long delta) override { selStart = selEnd = selStart + delta; }
    long long PositionFromLine(long long line) override
    {
        long long position = 0;
        for (long long l = 1; l < line; ++l)
            position = static_cast<long long>(text.find(u'\n', static_cast<size_t>(position))) + 1;
        return position;
    }

    // Public so that tests can compare it and also edit it without NoteTextChanged or any move of
    // the breakpoints.
    std::u16string text;
    long long selStart = 0, selEnd = 0;
};

// The declaration goes in at offset 2, right behind the root's name. It is 23 units long with the
// blank on either side and "&" written as the five units "&amp;", so the selection end moves from
// 11 to 34 while the start at 1 stays.
TEST(QoXMLTextViewTest, DeclarationKeepsTheSelection)
{
    MemoryTextView view(u"<r a='1'>\n<c/>\n</r>");
    view.SetSelection(1, 11); // from inside the root's name into the child
    const QoString uri(u"urn:x&y");
    ASSERT_TRUE(view.SetNamespacePrefixOnRootElement(QoString(u"p"), &uri, true));
    EXPECT_EQ(u"<r xmlns:p=\"urn:x&amp;y\"  a='1'>\n<c/>\n</r>", view.text);
    EXPECT_EQ(1, view.selStart) << "an end before the insertion stays";
    EXPECT_EQ(11 + 23, view.selEnd) << "an end after it moves by the inserted length";
    QoString prefix;
    // The lookup gets the plain URI although the text holds "&amp;", so it has to match the
    // attribute's decoded value.
    EXPECT_TRUE(view.FindNamespacePrefixOnRootElement(prefix, uri));
    EXPECT_EQ(QoString(u"p"), prefix);

    // Without a root element there is no place for a declaration: the call reports false and
    // leaves the text as it was.
    MemoryTextView none(u"no element");
    EXPECT_FALSE(none.SetNamespacePrefixOnRootElement(QoString(u"p"), &uri, true));
    EXPECT_EQ(u"no element", none.text);
}

TEST(QoXMLTextViewTest, PrologAndLineEdits)
{
    // The encoding goes between the version literal and the semicolon, and the query body on the
    // next line is untouched.
    MemoryTextView query(u"xquery version \"1.0\";\n//a");
    query.SetXQueryEncoding(QoString(u"UTF-16"));
    EXPECT_EQ(u"xquery version \"1.0\" encoding \"UTF-16\";\n//a", query.text);

    MemoryTextView lines(u"one\ntwo\nthree");
    // An edit that is refused returns false and must not change the text.
    EXPECT_FALSE(lines.ReplaceInLine(1, 0, 0, QoString(u"X"), 0));
    EXPECT_EQ(u"one\ntwo\nthree", lines.text);
    // Lines count from 0 here, unlike in PositionFromLine: index 1 is "two", whose units 1 and 2
    // are replaced, which gives "tOO".
    EXPECT_TRUE(lines.ReplaceInLine(1, 1, 2, QoString(u"OO"), 0));
    EXPECT_EQ(u"one\ntOO\nthree", lines.text);
    // Index 2 is "three", which starts at 8, so the selection [9, 12) covers "hre".
    lines.SelectInLine(2, 1, 3);
    EXPECT_EQ(9, lines.selStart);
    EXPECT_EQ(12, lines.selEnd);
}

// NeedsUpdate is a mere question and resets nothing. It turns false after OnUpdated and true again
// after an edit, so whoever parses has to call OnUpdated, or the same text would be parsed again.
TEST(QoXMLTextViewTest, ParsesAgainOnlyAfterAnEdit)
{
    MemoryTextView view(u"<r/>");
    auto* maintainer = dynamic_cast<QoXMLTextViewXMLDataMaintainer*>(view.GetDataMaintainer());
    ASSERT_NE(nullptr, maintainer);
    EXPECT_TRUE(maintainer->NeedsUpdate()) << "never parsed";
    maintainer->OnUpdated();
    EXPECT_FALSE(maintainer->NeedsUpdate());
    EXPECT_FALSE(maintainer->NeedsUpdate()) << "asking again changes nothing";
    // The empty range [2, 2) makes this a pure insertion, giving "<r a='1'/>".
    view.ReplaceRange(2, 2, QoString(u" a='1'"), false);
    EXPECT_TRUE(maintainer->NeedsUpdate()) << "the text changed";
    maintainer->OnUpdated();
    EXPECT_FALSE(maintainer->NeedsUpdate());
}

namespace
{
// Searches depth first and tests a node before its children, so the first match in document order
// wins; null means that no element or attribute has the name. Attributes are found through the
// child list too.
QoXMLData* FindNamed(QoXMLData* node, std::u16string_view name)
{
    // The null test has to come before the comparison, which builds a string view from the
    // pointer.
    if ((node->IsElement() || node->IsAttribute()) && node->GetName() != nullptr && name == node->GetName())
        return node;
    if (const QoXMLDataChildList* children = node->GetChildListConst())
        for (QoXMLDataChildPos at = children->Begin(); at != children->End(); at = at->next)
            if (at->node != nullptr)
                if (QoXMLData* found = FindNamed(at->node, name))
                    return found;
    return nullptr;
}

std::u16string Units(const QoString& text)
{
    return std::u16string(text.View());
}
} // namespace

// Goes from a parsed node to a data breakpoint and from there to a text breakpoint, whose range
// must lie on the node's name in the view's own text.
TEST(QoXMLTextViewTest, BreakpointsMadeFromNodesCoverTheirNames)
{
    MemoryTextView view(u"<list>\n  <item id=\"7\"/>\n</list>");
    QoXMLScannerDriver driver(false);
    QoXMLData* tree = driver.ParseStringToEntityDocument(view.text.c_str(), 1, false, nullptr, false);
    ASSERT_NE(nullptr, tree);
    struct Case
    {
        const char16_t* node;
        long long start;
        std::u16string text, name;
        int kind;
        long line, column;
    };
    const std::vector<Case> cases = {
        {u"item", 9, u"<item ", u"item", 4, 2, 3},
        {u"id", 15, u"id=", u"id", 5, 2, 9},
        {u"list", 0, u"<list>", u"list", 4, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QoString(c.node).ToUTF8String());
        QoXMLData* node = FindNamed(tree, c.node);
        ASSERT_NE(nullptr, node);
        MarkwrightXMLBreakpointData data(node);
        data.setFlags = 1;
        data.enabledFlags = 1;
        MarkwrightXMLBreakpointText text(&view, data);
        EXPECT_EQ(c.start, text.GetStart());
        EXPECT_EQ(c.start + static_cast<long long>(c.text.size()), text.GetEnd());
        EXPECT_EQ(c.text, Units(text.GetText()));
        EXPECT_EQ(c.kind, text.GetNodeKind());
        EXPECT_EQ(1, text.setFlags) << "the state words are copied";
        // No document: the location is the line and column alone.
        EXPECT_EQ(c.name + u"  (: Ln " + std::u16string(QoString::FromUTF8(std::to_string(c.line)).View()) +
                      u", Col " + std::u16string(QoString::FromUTF8(std::to_string(c.column)).View()) + u")",
                  Units(text.GetName()));
        EXPECT_TRUE(text.IsTextUnchanged());
    }
    // A data breakpoint without a node covers nothing.
    MarkwrightXMLBreakpointData none(nullptr);
    MarkwrightXMLBreakpointText empty(&view, none);
    EXPECT_EQ(0, empty.GetStart());
    EXPECT_EQ(0, empty.GetEnd());
    // The test frees the parsed tree itself, after the last use of its nodes.
    tree->DeleteSelf();
}

// A change wholly before the range shifts it, one at or behind its end leaves it alone, and one
// that cuts into it deletes the breakpoint.
TEST(QoXMLTextViewTest, TextBreakpointsMoveWithEditsAndGoWhenCutInto)
{
    // The breakpoint stands on "<b " at [3, 6).
    struct Case
    {
        const char* what;
        bool insertion;
        long long position, length;
        long long start; // -1: deleted
    };
    // The end is exclusive, so inserting at 6 changes nothing, while inserting two units at 3
    // pushes the start to 5. Deleting [1, 3) ends right at the start and moves it to 1; deleting
    // [2, 4) takes the "<" along, so the breakpoint goes.
    const std::vector<Case> cases = {
        {"insert before", true, 1, 2, 5},           {"insert at the start", true, 3, 2, 5},
        {"insert at the end", true, 6, 2, 3},       {"insert inside", true, 4, 1, -1},
        {"delete before", false, 0, 2, 1},          {"delete ending at the start", false, 1, 2, 1},
        {"delete from the end", false, 6, 3, 3},    {"delete one unit inside", false, 4, 1, -1},
        {"delete over the start", false, 2, 2, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MarkwrightXMLBreakpoint* kept = nullptr;
        MemoryTextView view(u"<a><b x='1'/></a>");
        view.GetBreakpoints().Append(std::make_unique<MarkwrightXMLBreakpointText>(&view, 3, 6));
        // The list owns the breakpoint and ShiftBreakpoints may delete it, so this pointer is used
        // again only after the count has shown that the entry is still there.
        kept = view.GetBreakpoints().GetAt(0);
        // The text changes first, then the view hears of it.
        if (c.insertion)
            view.text.insert(static_cast<size_t>(c.position), static_cast<size_t>(c.length), u'-');
        else
            view.text.erase(static_cast<size_t>(c.position), static_cast<size_t>(c.length));
        // The string was edited directly, so nothing has told the view yet; this call passes on
        // the same position and length.
        view.ShiftBreakpoints(c.insertion, c.position, c.length);
        if (c.start < 0)
        {
            EXPECT_EQ(0u, view.GetBreakpoints().GetCount());
            continue;
        }
        ASSERT_EQ(1u, view.GetBreakpoints().GetCount());
        auto* text = static_cast<MarkwrightXMLBreakpointText*>(kept);
        EXPECT_EQ(c.start, text->GetStart());
        EXPECT_EQ(c.start + 3, text->GetEnd());
        EXPECT_EQ(u"<b ", Units(text->GetText()));
        EXPECT_TRUE(text->IsTextUnchanged());
    }
}

TEST(QoXMLTextViewTest, ACopiedBreakpointSharesItsTextAndGoesWhereTheTextDiffers)
{
    MemoryTextView first(u"<a><item/></a>");
    MemoryTextView second(u"<a><iten/></a>");
    MarkwrightXMLBreakpointText original(&first, 3, 8);
    original.setFlags = 2;
    original.enabledFlags = 2;
    // The same original is listed twice on purpose: SetBreakpoints makes an entry for each and
    // does not drop duplicates.
    std::vector<const MarkwrightXMLBreakpoint*> source{&original, &original};
    EXPECT_EQ(2u, second.SetBreakpoints(source));
    ASSERT_EQ(2u, second.GetBreakpoints().GetCount());
    // The copy brings along the range and the remembered "<item", although [3, 8) of the second
    // view reads "<iten". That difference is what IsTextUnchanged reports below.
    auto* copy = static_cast<MarkwrightXMLBreakpointText*>(second.GetBreakpoints().GetAt(0));
    EXPECT_EQ(3, copy->GetStart());
    EXPECT_EQ(8, copy->GetEnd());
    EXPECT_EQ(u"<item", Units(copy->GetText()));
    EXPECT_EQ(2, copy->setFlags);
    EXPECT_FALSE(copy->IsTextUnchanged()) << "the other view's text is not this one's";
    // Both copies remember "<item", so both go.
    second.DropChangedBreakpoints();
    EXPECT_EQ(0u, second.GetBreakpoints().GetCount());
    // Setting the range again takes the text as it is now.
    MarkwrightXMLBreakpointText own(&second, 3, 8);
    EXPECT_EQ(u"<iten", Units(own.GetText()));
    // Turns "<iten" into "<Xten" behind the breakpoint's back. The remembered text differs until
    // SetRange reads the range afresh.
    second.text[4] = u'X';
    EXPECT_FALSE(own.IsTextUnchanged());
    own.SetRange(3, 8);
    EXPECT_TRUE(own.IsTextUnchanged());
    EXPECT_EQ(4, own.GetNodeKind()) << "a text starting with '<' stands on an element";
}
} // namespace text_view_test

// Re-anchoring a text breakpoint: back to the nearest start tag's "<" on its line, onto an attribute
// name after white space that opens the tag's attributes or follows a closing quote, forwards on the
// line when the tag before lies on another line; deleted when nothing valid is there or the new start
// leaves its old range.
TEST(QoXMLTextViewTest, BreakpointsReanchorOnTheNameTheyStandAt)
{
    // "<item" at 6, its space 11, a 12, '1' 14-16, space 17, bb 18, "2" 21-23, "/>" 24, "</r>" 27.
    const std::u16string text = u"<r>\n  <item a='1' bb=\"2\"/>\n</r>\n";
    struct Case
    {
        const char* what;
        long long start, end;
        long long newStart, newEnd; // -1: deleted
    };
    // The new end is worked out from the name found, not carried over: [0, 2) becomes [0, 3) for
    // "<r>", and [5, 11) becomes [6, 12) for "<item ". The old range decides whether the move is
    // allowed: from [4, 8) the "<" at 6 lies inside, but [4, 6) ends just before it, so that
    // breakpoint is deleted.
    const std::vector<Case> cases = {
        {"an element stays", 6, 12, 6, 12},
        {"the first attribute", 12, 14, 12, 14},
        {"an attribute after a quoted value", 18, 21, 18, 21},
        {"a start just before the '<' moves onto it", 5, 11, 6, 12},
        {"the tag before ends on another line: forwards", 4, 8, 6, 12},
        {"forwards, but the new start leaves the range", 4, 6, -1, -1},
        {"an end tag has nothing to stand on", 27, 29, -1, -1},
        {"the root element", 0, 2, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        long long start = -1;
        long long end = -1;
        // Works on the string alone, without a view or a breakpoint. The two results are compared
        // only when the call reports that the range is kept.
        const bool kept = QoReanchorBreakpointRange(text, c.start, c.end, start, end);
        EXPECT_EQ(c.newStart >= 0, kept);
        if (kept)
        {
            EXPECT_EQ(c.newStart, start);
            EXPECT_EQ(c.newEnd, end);
        }
    }
}
