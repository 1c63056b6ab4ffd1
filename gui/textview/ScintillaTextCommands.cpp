/*
 * Edits styled text through the accessor: toggles XML and XQuery comments, picks the word to
 * search for and moves a fold block past a sibling. The toggles learn from the lexer's styles
 * whether a position lies in a comment and the block move reads fold levels, so both have the text
 * styled when they need it. An edit of several steps is one undo action. Positions behind an edit
 * shift, so the code either works from back to front or corrects the positions it still holds.
 */
#include "gui/textview/ScintillaTextCommands.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace
{
constexpr std::u16string_view EmptyComment = u"<!---->";

// Whether the unit at pos has the style; the text is styled first when pos is not styled yet.
bool HasStyle(ScintillaAccessor& accessor, Sci_Position pos, int style)
{
    // A position outside the text has no style, so callers may probe before 0 or past the end, as
    // QoToggleXMLComment does with start - d and start + d.
    if (pos < 0 || pos >= accessor.GetTextLength())
        return false;
    if (pos >= accessor.GetEndStyled())
        accessor.Colourise(0, -1);
    return accessor.GetStyleAt(pos) == style;
}

bool IsXMLComment(ScintillaAccessor& accessor, Sci_Position pos)
{
    return HasStyle(accessor, pos, QoXMLCommentTextStyle);
}

bool IsXQueryComment(ScintillaAccessor& accessor, Sci_Position pos)
{
    return HasStyle(accessor, pos, QoXQueryCommentStyle);
}

// The text of [from, to) clamped to the text, with the position it starts at.
std::u16string TextAround(ScintillaAccessor& accessor, Sci_Position from, Sci_Position to, Sci_Position& at)
{
    at = std::max<Sci_Position>(0, from);
    const Sci_Position end = std::min(to, accessor.GetTextLength());
    if (end <= at)
        return {};
    return std::u16string(accessor.GetTextRange(at, end).View());
}

void Remove(ScintillaAccessor& accessor, Sci_Position at, Sci_Position length)
{
    accessor.EnsurePositionVisible(at);
    accessor.ReplaceRange(QoString(), at, at + length);
}

void Insert(ScintillaAccessor& accessor, Sci_Position at, std::u16string_view text)
{
    // A view need not end in a zero, so the text is copied into a string before its pointer is
    // passed on.
    accessor.InsertText(at, QoString(std::u16string(text).c_str()));
}

// p must lie on comment text. The style covers only what is between the delimiters, so the walks
// leave f on the last dash of "<!--" and d on the first dash of "-->": for "<!--ab-->" with p at
// 4, f is 3 and d is 6. Each delimiter is compared before it goes, so an unclosed comment loses
// just its opener.
void Uncomment(ScintillaAccessor& accessor, Sci_Position p)
{
    accessor.BeginUndoAction();
    Sci_Position f = p - 1;
    while (f >= 0 && IsXMLComment(accessor, f))
        --f;
    Sci_Position d = p;
    const Sci_Position length = accessor.GetTextLength();
    while (d < length && IsXMLComment(accessor, d))
        ++d;
    // The caret stays on the same text.
    Sci_Position caret = accessor.GetCurrentPos();
    // A caret behind the removed piece moves back by its length, one inside it to its start, one
    // before it not at all. In "<!--ab-->" a caret at 5 ignores the removal of [6, 9) and moves to
    // 1 with that of [0, 4).
    const auto removed = [&](Sci_Position at, Sci_Position count)
    { caret -= std::clamp<Sci_Position>(caret - at, 0, count); };
    // The closer first, so that the opener's position still holds.
    if (d + 3 <= length && accessor.GetTextRange(d, d + 3).View() == u"-->")
    {
        Remove(accessor, d, 3);
        removed(d, 3);
    }
    if (f >= 3 && accessor.GetTextRange(f - 3, f + 1).View() == u"<!--")
    {
        Remove(accessor, f - 3, 4);
        removed(f - 3, 4);
    }
    accessor.EndUndoAction();
    accessor.SetCaret(caret);
}

// The closer of a comment whose end follows the unit before: " -->" after a "-", so that no "--->"
// arises.
std::u16string_view CloserAfter(ScintillaAccessor& accessor, Sci_Position at)
{
    return at > 0 && accessor.GetCharAt(at - 1) == u'-' ? u" -->" : u"-->";
}

// XML comments do not nest, so the plain stretches between existing comments are wrapped one by
// one. r starts the current stretch, e looks for the first unit behind the next "<!--", and end
// grows with each insertion. "ab<!--c-->d" becomes "<!--ab--><!--c--><!--d-->": the first round
// stops with e at 6, inserts 7 units and goes on with r at 17.
void CommentSelection(ScintillaAccessor& accessor, Sci_Position start, Sci_Position end)
{
    accessor.BeginUndoAction();
    Sci_Position r = start;
    while (r < end)
    {
        Sci_Position e = r;
        bool commentAhead = false;
        while (e < end)
        {
            if (IsXMLComment(accessor, e))
            {
                commentAhead = true;
                break;
            }
            // Every "<!---->" has a dash on a multiple of 4.
            if (e % 4 == 0 && accessor.GetCharAt(e) == u'-')
            {
                Sci_Position at = 0;
                const std::u16string around = TextAround(accessor, e - 7, e + 7, at);
                const size_t i = around.find(EmptyComment);
                if (i != std::u16string::npos)
                {
                    e = at + static_cast<Sci_Position>(i) + 4;
                    commentAhead = true;
                    break;
                }
            }
            ++e;
        }
        if (!commentAhead)
        {
            // The end moves before a "<!--" that the selection's end cuts.
            Sci_Position at = 0;
            const std::u16string around = TextAround(accessor, e - 3, e + 3, at);
            const size_t i = around.find(u"<!--");
            if (i != std::u16string::npos)
                e = at + static_cast<Sci_Position>(i);
            // Moving e back can leave nothing to wrap, when the stretch held just the first units
            // of that "<!--"; no empty comment is inserted then.
            if (r != e)
            {
                Insert(accessor, r, u"<!--");
                e += 4;
                const std::u16string_view closer = CloserAfter(accessor, e);
                Insert(accessor, e, closer);
                end += 4 + static_cast<Sci_Position>(closer.size());
                e += static_cast<Sci_Position>(closer.size());
            }
            break;
        }
        // A comment starts at e - 4: the plain part before it gets its own comment.
        if (r != e - 4 && r < e - 4)
        {
            Insert(accessor, r, u"<!--");
            const std::u16string_view closer = CloserAfter(accessor, e);
            Insert(accessor, e, closer);
            // Shifted by both insertions, e points again at the comment text it had found: 7 units
            // on, or 8 when the closer begins with a space.
            const Sci_Position shift = 4 + static_cast<Sci_Position>(closer.size());
            e += shift;
            end += shift;
        }
        while (e < end && IsXMLComment(accessor, e))
            ++e;
        // Skips the "-->"; for an empty comment e already stands on it.
        r = e + 3;
    }
    accessor.EndUndoAction();
}
} // namespace

// Tried in this order: a comment at or near start, an empty comment there, a bare caret, a
// selection. Only start decides about removal, wherever the selection ends.
void QoToggleXMLComment(ScintillaAccessor& accessor, Sci_Position start, Sci_Position end)
{
    if (end < start)
        std::swap(start, end);
    const bool selection = start != end;
    Sci_Position p = -1;
    if (IsXMLComment(accessor, start))
        p = start;
    // start may stand within the closer, which has another style: three steps back from the ">" of
    // "-->" reach the last unit of comment text.
    for (Sci_Position d = 1; p < 0 && d <= 3; ++d)
        if (IsXMLComment(accessor, start - d))
            p = start - d;
    // From the "!" of "<!--" the text is 3 units ahead. From the "<" it is 4, which counts only
    // for a selection, as a caret there still stands before the comment.
    for (Sci_Position d = 1; p < 0 && d <= (selection ? 4 : 3); ++d)
        if (IsXMLComment(accessor, start + d))
            p = start + d;
    if (p >= 0)
    {
        Uncomment(accessor, p);
        return;
    }
    Sci_Position at = 0;
    // The window holds an empty comment only if start touches its inside. For a caret at 10 it is
    // [4, 16), too short for a "<!---->" that begins at 10; for a selection it is [4, 17) and that
    // one is found.
    const std::u16string around = TextAround(accessor, start - 6, start + 6 + (selection ? 1 : 0), at);
    if (const size_t i = around.find(EmptyComment); i != std::u16string::npos)
    {
        accessor.ReplaceRange(QoString(), at + static_cast<Sci_Position>(i),
                              at + static_cast<Sci_Position>(i + EmptyComment.size()));
        return;
    }
    if (!selection)
    {
        accessor.BeginUndoAction();
        Insert(accessor, start, EmptyComment);
        accessor.EndUndoAction();
        accessor.SetCaret(start + 4);
        return;
    }
    CommentSelection(accessor, start, end);
}

// This style covers the delimiters too, so the run [a, b) can hold nested or adjoining comments,
// and the pair around start is found by counting. In "(:a(:b:)c:)" with start at 8, the walk back
// sets the ")" at 7 against the "(" at 3 and takes the "(" at 0; the walk forward finds the ":" at
// 9.
void QoToggleXQueryComment(ScintillaAccessor& accessor, Sci_Position start, Sci_Position end)
{
    if (end < start)
        std::swap(start, end);
    const bool selection = start != end;
    const Sci_Position length = accessor.GetTextLength();
    if (IsXQueryComment(accessor, start))
    {
        Sci_Position a = start;
        while (a > 0 && IsXQueryComment(accessor, a - 1))
            --a;
        Sci_Position b = start + 1;
        while (b < length && IsXQueryComment(accessor, b))
            ++b;
        const std::u16string t(accessor.GetTextRange(a, b).View());
        // Openers are sought before k and closers from it on. A selection that begins with "(:"
        // means that very comment, so k steps past the "(" to let it count as the opener.
        Sci_Position k = start;
        if (selection && accessor.GetTextRange(start, std::min(start + 2, length)).View() == u"(:")
            k = start + 1;
        // The innermost opener before k and closer from k on, nested pairs skipped.
        long long opener = -1;
        int depth = 0;
        for (long long i = static_cast<long long>(k - a) - 1; i >= 0; --i)
        {
            const char16_t c = t[static_cast<size_t>(i)];
            if (c == u')' && i > 0 && t[static_cast<size_t>(i - 1)] == u':')
                ++depth;
            else if (c == u'(' && static_cast<size_t>(i + 1) < t.size() &&
                     t[static_cast<size_t>(i + 1)] == u':')
            {
                if (depth == 0)
                {
                    opener = i;
                    break;
                }
                --depth;
            }
        }
        // Without an opener, as with a caret right before the run's first "(:", a new pair is
        // inserted below instead.
        if (opener >= 0)
        {
            long long closer = -1;
            depth = 0;
            for (size_t i = static_cast<size_t>(k - a); i < t.size(); ++i)
            {
                const char16_t c = t[i];
                if (c == u'(' && i + 1 < t.size() && t[i + 1] == u':')
                    ++depth;
                else if (c == u')' && i > 0 && t[i - 1] == u':')
                {
                    if (depth == 0)
                    {
                        closer = static_cast<long long>(i) - 1;
                        break;
                    }
                    --depth;
                }
            }
            // Without a closer the run's end stands for it.
            const Sci_Position closerAt = closer >= 0 ? a + static_cast<Sci_Position>(closer) : b;
            Sci_Position caret = accessor.GetCurrentPos();
            const Sci_Position openerAt = a + static_cast<Sci_Position>(opener);
            accessor.BeginUndoAction();
            if (closer >= 0)
            {
                Remove(accessor, closerAt, 2);
                caret -= std::clamp<Sci_Position>(caret - closerAt, 0, 2);
            }
            Remove(accessor, openerAt, 2);
            caret -= std::clamp<Sci_Position>(caret - openerAt, 0, 2);
            accessor.EndUndoAction();
            accessor.SetCaret(caret);
            return;
        }
    }
    accessor.BeginUndoAction();
    // The end does not split an "(:".
    if (selection && IsXQueryComment(accessor, end) && IsXQueryComment(accessor, end - 1) &&
        !IsXQueryComment(accessor, end - 2))
        --end;
    // XQuery comments nest, so those inside the selection stay and one pair is enough. The ":)"
    // goes in first, while end still holds; at a bare caret this order also yields "(::)" and not
    // ":)(:".
    Insert(accessor, end, u":)");
    Insert(accessor, start, u"(:");
    accessor.EndUndoAction();
    if (!selection)
        accessor.SetCaret(start + 2);
}

// '-' and '_' are not among the delimiters, so "my-name" is one word, while ':' splits "a:b".
bool QoIsFindWordDelimiter(char16_t ch)
{
    static constexpr std::u16string_view delimiters =
        u"!\"#$\u00A7%&'()*+,./:;<=>?@[\\]^{|}`\u00B0\u00B4~\t\r\n ";
    return delimiters.find(ch) != std::u16string_view::npos;
}

// Without a selection, the word is what leads up to the first delimiter at or behind the caret: in
// "ab cd ef" columns 3 to 5 give "cd" and column 2 gives "ab". A caret between two blanks gives an
// empty string.
QoString QoFindWordAtCaret(ScintillaAccessor& accessor)
{
    std::u16string s(accessor.GetSelectedText().View());
    if (s.empty())
    {
        const Sci_Position c = accessor.GetSelectionStart();
        const Sci_Position line = accessor.LineFromPosition(c);
        const Sci_Position lineStart = accessor.PositionFromLine(line);
        std::u16string text(accessor.GetTextRange(lineStart, lineStart + accessor.LineLength(line)).View());
        const size_t column = static_cast<size_t>(c - lineStart);
        size_t k = std::u16string::npos;
        for (size_t i = column; i < text.size(); ++i)
            if (QoIsFindWordDelimiter(text[i]))
            {
                k = i;
                break;
            }
        if (k != std::u16string::npos)
        {
            size_t from = k;
            while (from > 0 && !QoIsFindWordDelimiter(text[from - 1]))
                --from;
            text = text.substr(from, k - from);
        }
        s = text;
    }
    if (const size_t crlf = s.find(u"\r\n"); crlf != std::u16string::npos)
        s.resize(crlf);
    return QoString(s.c_str());
}

namespace
{
class Budget
{
public:
    // The deadline is fixed here; a steady clock is not moved by changes of the system time.
    explicit Budget(unsigned milliseconds)
        : until(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
    {
    }
    bool Over() const { return std::chrono::steady_clock::now() > until; }

private:
    std::chrono::steady_clock::time_point until;
};

int FoldWord(ScintillaAccessor& accessor, Sci_Position line)
{
    return static_cast<int>(accessor.Send(SCI_GETFOLDLEVEL, static_cast<uintptr_t>(line)));
}

int LevelOf(int word)
{
    return word & SC_FOLDLEVELNUMBERMASK;
}

// A line after which the level drops (an end tag's line) closes its parent: no block starts there.
bool ClosesParent(int word)
{
    // 0 in the upper half means that no level is stored there and counts as no drop. For a line at
    // 0x402, a stored 0x401 is a drop and 0x402 is not.
    const int next = (word >> 16) & SC_FOLDLEVELNUMBERMASK;
    return next != 0 && next < LevelOf(word);
}

// The last line of the block that starts at line: the line and the deeper lines after it.
bool BlockEnd(ScintillaAccessor& accessor, Sci_Position line, Sci_Position count, const Budget& budget,
              Sci_Position& last)
{
    const int level = LevelOf(FoldWord(accessor, line));
    last = line;
    while (last + 1 < count && LevelOf(FoldWord(accessor, last + 1)) > level)
    {
        ++last;
        // The clock is read once in 1024 lines to keep the walk cheap. On false, last is just
        // where the walk stopped and not the block's end.
        if ((last & 1023) == 0 && budget.Over())
            return false;
    }
    return true;
}
} // namespace

// Every refusal comes before the first edit, so false leaves the text as it was. The time limit
// covers the searches for the blocks' bounds, not the edit itself.
bool QoMoveFoldBlock(ScintillaAccessor& accessor, bool up, unsigned budgetMilliseconds)
{
    const Budget budget(budgetMilliseconds);
    accessor.Colourise(0, -1);
    const Sci_Position count = accessor.GetLineCount();
    const Sci_Position caret = accessor.GetCurrentPos();
    const Sci_Position line = accessor.LineFromPosition(caret);
    const int word = FoldWord(accessor, line);
    if (ClosesParent(word))
        return false;
    const int level = LevelOf(word);
    Sci_Position last = line;
    if (!BlockEnd(accessor, line, count, budget, last))
        return false;
    Sci_Position blockStart = accessor.PositionFromLine(line);
    // Read before the edit, because the fold state does not survive cutting and inserting the
    // lines.
    const bool folded = !accessor.GetFoldExpanded(line);
    Sci_Position insertAt = 0;
    if (up)
    {
        // Moving up needs a line behind the block: only then does the block's text surely end with
        // a line end and fit before another line.
        if (line == 0 || last + 1 >= count)
            return false;
        if (LevelOf(FoldWord(accessor, last + 1)) < level)
            return false;
        Sci_Position target = line - 1;
        while (target >= 0 && LevelOf(FoldWord(accessor, target)) > level)
        {
            --target;
            if ((target & 1023) == 0 && budget.Over())
                return false;
        }
        if (target < 0 || LevelOf(FoldWord(accessor, target)) != level ||
            ClosesParent(FoldWord(accessor, target)))
            return false;
        insertAt = accessor.PositionFromLine(target);
    }
    else
    {
        if (last + 1 >= count)
            return false;
        const Sci_Position sibling = last + 1;
        const int siblingWord = FoldWord(accessor, sibling);
        if (LevelOf(siblingWord) != level || ClosesParent(siblingWord))
            return false;
        Sci_Position siblingLast = sibling;
        if (!BlockEnd(accessor, sibling, count, budget, siblingLast))
            return false;
        insertAt =
            siblingLast + 1 < count ? accessor.PositionFromLine(siblingLast + 1) : accessor.GetTextLength();
    }
    const Sci_Position offset = caret - blockStart;
    accessor.BeginUndoAction();
    if (!up && insertAt == accessor.GetTextLength())
    {
        // The sibling ends the text without a line end: it gets the document's line end first.
        const int mode = accessor.GetLineEndMode();
        const char16_t* end = mode == SC_EOL_CRLF ? u"\r\n" : mode == SC_EOL_CR ? u"\r" : u"\n";
        accessor.InsertText(insertAt, QoString(end));
        insertAt = accessor.GetTextLength();
    }
    const Sci_Position blockEnd =
        last + 1 < count ? accessor.PositionFromLine(last + 1) : accessor.GetTextLength();
    const QoString block = accessor.GetTextRange(blockStart, blockEnd);
    const Sci_Position blockLength = blockEnd - blockStart;
    accessor.ReplaceRange(QoString(), blockStart, blockEnd);
    // Moving down, the insertion point lies behind the block and slides back with the cut: for a
    // block [10, 30) and insertAt 50, the text goes in at 30. Moving up, it lies before the block
    // and holds.
    if (!up)
        insertAt -= blockLength;
    accessor.InsertText(insertAt, block);
    accessor.EndUndoAction();
    accessor.SetCaret(insertAt + offset);
    accessor.ScrollCaret();
    if (folded)
    {
        // The inserted lines get their fold levels only when styled again, and the toggle needs
        // them to collapse the block.
        accessor.Colourise(0, -1);
        const Sci_Position moved = accessor.LineFromPosition(insertAt);
        if (accessor.GetFoldExpanded(moved))
            accessor.ToggleFold(moved);
    }
    return true;
}
