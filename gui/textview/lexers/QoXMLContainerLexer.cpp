#include "gui/textview/lexers/QoXMLContainerLexer.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <vector>

#include <wx/stc/stc.h>

#include "Libs/qocore/QoString.h"
#include "gui/textview/LexerCatalogue.h"
#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/ScintillaAccessor.h"
#include "gui/textview/ScintillaAccessorIndex.h"
#include "gui/textview/lexers/QoXMLLexer.h"
#include "platform/mfc/ScintillaWnd.h"

QoXMLContainerLexer::QoXMLContainerLexer(ScintillaAccessor& accessor, int identifier, QoDocumentLists* lists)
    : accessor(accessor), identifier(identifier), lists(lists)
{
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(identifier);
    foldOnly = entry != nullptr && entry->standard && entry->folder != nullptr;
    if (wxStyledTextCtrl* control = Control())
    {
        if (foldOnly)
        {
            control->SetLexer(identifier);
            control->SetProperty("fold", "0");
        }
        else
            control->SetLexer(wxSTC_LEX_CONTAINER);
    }
    filterKey = QoScintillaAddNotifyFilter(
        accessor.GetWindow(),
        [this](SCNotification& n)
        {
            if (n.nmhdr.code == SCN_STYLENEEDED && !foldOnly)
                StyleTo(n.position);
            else if (n.nmhdr.code == SCN_PAINTED && foldOnly)
                FoldStyled();
            else if (n.nmhdr.code == SCN_MODIFIED &&
                     (n.modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) != 0)
            {
                foldedTo = std::min<long long>(foldedTo, n.position);
                const bool inserted = (n.modificationType & SC_MOD_INSERTTEXT) != 0;
                NoteEdit(n.position, inserted ? n.length : 0, inserted ? 0 : n.length);
            }
            else if (n.nmhdr.code == SCN_MODIFIED && (n.modificationType & SC_MOD_CHANGESTYLE) != 0 && !styling)
                // Styles written by someone else: what follows is no longer this lexer's.
                keptEnd = std::min<long long>(keptEnd, n.position);
        });
}

QoXMLContainerLexer::~QoXMLContainerLexer()
{
    if (accessor.GetWindow() != nullptr)
        QoScintillaRemoveNotifyFilter(accessor.GetWindow(), filterKey);
}

wxStyledTextCtrl* QoXMLContainerLexer::Control() const
{
    if (passControl != nullptr)
        return passControl;
    return accessor.GetWindow() != nullptr ? QoScintillaControl(accessor.GetWindow()) : nullptr;
}

void QoXMLContainerLexer::SetProperty(const std::string& name, int value)
{
    properties[name] = value;
    keptEnd = 0;
}

void QoXMLContainerLexer::SetKeywords(int index, const std::string& words)
{
    if (index < 0)
        return;
    const QoString text = QoString::FromUTF8(words);
    keywords.Set(size_t(index), std::u16string_view(text.c_str(), size_t(text.GetLength())));
    keptEnd = 0;
}

void QoXMLContainerLexer::NoteEdit(long long position, long long inserted, long long removed)
{
    heardLength += inserted - removed;
    if (position < keptEnd)
        keptEnd = removed > 0 ? std::max(position, keptEnd - removed) : keptEnd + inserted;
    // Many edits with no pass between them: the next pass styles all it is asked for.
    if (edits.size() >= 256)
    {
        edits.clear();
        keptEnd = 0;
        return;
    }
    edits.push_back({position, {inserted, removed}});
}

namespace
{
// A long range is styled a piece at a time: the styles written for a piece are kept until its tag
// report and fold have read them.
constexpr long long PieceUnits = 1 << 20;

// Markup is mostly ASCII: the text is looked at sixteen bytes at a time, and a block without a byte
// of a longer character is taken unit for byte at once.
constexpr size_t AsciiBlock = 16;

bool IsAsciiBlock(const char* bytes)
{
    uint64_t first = 0, second = 0;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&second, bytes + sizeof first, sizeof second);
    return ((first | second) & 0x8080808080808080ULL) == 0;
}

// The component's bytes of count units from the unit position start, as far as the text goes (a
// unit has at most three bytes, a pair of units four): a range of the text rather than the whole,
// which would join the two parts the component keeps around its last edit and so move the text
// behind it. length receives the bytes the block holds.
const char* ByteRange(const wxStyledTextCtrl* control, ScintillaAccessor& accessor, long long start,
                      long long count, size_t& length)
{
    const size_t total = size_t(control->GetLength());
    const size_t first = std::min(total, size_t(accessor.ToComponent(start)));
    length = std::min(total - first, size_t(count) * 3 + 1);
    if (length == 0)
        return "";
    const char* bytes = control->GetRangePointer(int(first), int(length));
    if (bytes == nullptr)
        length = 0;
    return bytes != nullptr ? bytes : "";
}

using Edit = std::pair<long long, std::pair<long long, long long>>;

// A position of the text before an edit, after it; false when the edit removed it.
bool MoveThrough(long long& position, const Edit& edit)
{
    const long long at = edit.first, inserted = edit.second.first, removed = edit.second.second;
    if (position < at)
        return true;
    if (inserted > 0)
    {
        position += inserted;
        return true;
    }
    if (position < at + removed)
    {
        position = at;
        return false;
    }
    position -= removed;
    return true;
}

// The depth that a tag after this record continues from.
int32_t DepthAfter(const TagEntry& tag)
{
    return tag.kind == 0 && !tag.selfClosing ? tag.depth : tag.depth - 1;
}

// The state of the lexers' passes at a line start is the style before it; in content one thing
// more, whether the last tag closed was a start tag, which decides only how a ">" before the next
// "<" is styled. A pass may take the earlier one's styles from a line start on where none follows.
constexpr long long StrayLookAhead = 4096;
} // namespace

void QoXMLContainerLexer::StyleTo(long long end)
{
    wxStyledTextCtrl* control = Control();
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(identifier);
    // A pass does not start another one.
    if (control == nullptr || styling || entry == nullptr || entry->colourise == nullptr)
        return;
    styling = true;
    passControl = control;
    const long long length = GetLength();
    end = std::clamp(end, 0LL, length);
    // Whole lines, as the component asks for them itself: a pass that stopped inside a line (the
    // typing help asks for the styles up to the caret) would write that line's fold word from half
    // of it, and the next pass would change it back. Each change of a fold word below the painted
    // lines makes the component paint its whole window again.
    if (const long long endLine = GetLineOfPosition(end); GetLineStart(endLine) != end)
        end = std::clamp(GetLineStart(endLine + 1), end, length);
    // From the start of the line the styled part ends in, as the component starts its own lexers.
    const long long endStyled = accessor.FromComponent(control->GetEndStyled());
    const long long start = GetLineStart(GetLineOfPosition(std::min(endStyled, length)));
    if (heardLength != length)
    {
        keptEnd = 0;
        edits.clear();
    }
    QoLexedRange styled{start, start};
    if (end > start || length == 0)
    {
        // Where the styled part goes on: a pass that stopped early resumes after the kept part.
        long long reached = start;
        if (!StyleAfterEdits(control, start, end, styled, reached))
        {
            // Styled again from here on: nothing after it counts as kept.
            keptEnd = std::min(keptEnd, start);
            styled = StylePiece(control, start,
                                std::min(end, GetLineStart(GetLineOfPosition(start + PieceUnits) + 1)));
            reached = styled.end;
        }
        // The next piece starts at the start of the line the last one ended in, as a new pass would.
        while (reached < end)
        {
            const long long from = GetLineStart(GetLineOfPosition(reached));
            const long long to = std::min(end, GetLineStart(GetLineOfPosition(from + PieceUnits) + 1));
            if (to <= from)
                break;
            reached = std::max(reached, StylePiece(control, from, to).end);
            styled.end = std::max(styled.end, reached);
        }
        if (keptEnd >= styled.start)
            keptEnd = std::max(keptEnd, styled.end);
    }
    edits.clear();
    heardLength = length;
    written.clear();
    written.shrink_to_fit();
    passControl = nullptr;
    styling = false;
    if (onPassEnded)
        onPassEnded(styled.start, styled.end);
}

bool QoXMLContainerLexer::StyleAfterEdits(wxStyledTextCtrl* control, long long start, long long end,
                                          QoLexedRange& styled, long long& reached)
{
    if (edits.empty() || !QoXMLLexer::IsXMLLexer(identifier) || keptEnd <= start)
        return false;
    // Only a pass that the edits asked for (a request from an earlier place restyles all it covers).
    long long firstEdit = edits.front().first;
    for (const Edit& e : edits)
        firstEdit = std::min(firstEdit, e.first);
    if (start > firstEdit || start < GetLineStart(GetLineOfPosition(firstEdit)))
        return false;
    // Where the edits end, in today's positions.
    long long editTo = 0;
    for (size_t i = 0; i < edits.size(); ++i)
    {
        long long at = edits[i].first + edits[i].second.first;
        for (size_t j = i + 1; j < edits.size(); ++j)
            MoveThrough(at, edits[j]);
        editTo = std::max(editTo, at);
    }
    // The tags from the pass start on as the earlier passes reported them are held aside while the
    // pass reports the ones it styles: those behind the place where it stops are put back, moved by
    // the edits, and the others go. A held tag is moved when the pass looks at it; all behind the
    // stop lie after every edit, so that they move by the edits' sum.
    QoDocumentLists* tagLists = QoXMLLexer::ReportsTags(identifier) ? lists : nullptr;
    int32_t depthBefore = -1;
    long long shift = 0;
    for (const Edit& e : edits)
        shift += e.second.first - e.second.second;
    if (tagLists != nullptr)
    {
        const size_t first = size_t(tagLists->LastTagBefore(start) + 1);
        if (first > 0)
            depthBefore = DepthAfter(tagLists->Tags()[first - 1]);
        tagLists->HoldTagsFrom(first);
    }
    const size_t heldCount = tagLists != nullptr ? tagLists->HeldTagCount() : 0;
    // The start of the held tag i in today's positions; a tag the edits took apart lies before the
    // stop, at the place of the removal.
    const auto heldStart = [&](size_t i)
    {
        long long position = tagLists->HeldTag(i).start;
        for (const Edit& e : edits)
            MoveThrough(position, e);
        return position;
    };
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(identifier);
    const bool folds = entry != nullptr && entry->folder != nullptr;
    const long long length = GetLength();
    // The held tags before the piece's end, and the depth that the earlier pass continued from there.
    size_t heldAt = 0;
    int32_t heldDepth = depthBefore;
    long long from = start;
    long long to = std::min(end, GetLineStart(GetLineOfPosition(std::max(editTo, start)) + 2));
    if (to <= from)
        to = end;
    long long grow = 4096;
    styled = QoLexedRange{start, start};
    for (;;)
    {
        // How the earlier pass left the piece's end, before this one writes it.
        const bool comparable = to > editTo && to < keptEnd && to < length && to > from;
        int oldStyle = -1;
        int32_t oldLevel = 0;
        for (; heldAt < heldCount && heldStart(heldAt) < to; ++heldAt)
            heldDepth = DepthAfter(tagLists->HeldTag(heldAt));
        if (comparable)
        {
            oldStyle = control->GetStyleAt(int(accessor.ToComponent(to - 1)));
            oldLevel = (GetFoldLevel(GetLineOfPosition(to - 1)) >> 16) & 0xFFFF;
        }
        const QoLexedRange piece = StylePiece(control, from, to);
        styled.start = std::min(styled.start, piece.start);
        styled.end = std::max(styled.end, piece.end);
        if (comparable && oldStyle == XML_STYLE_CONTENT && piece.end == to &&
            control->GetStyleAt(int(accessor.ToComponent(to - 1))) == oldStyle &&
            (!folds || ((GetFoldLevel(GetLineOfPosition(to - 1)) >> 16) & 0xFFFF) == oldLevel) &&
            (tagLists == nullptr || tagLists->TagDepthToContinue() == heldDepth))
        {
            // No ">" in the content before the next "<".
            const long long look = std::min(StrayLookAhead, length - to);
            std::u16string ahead(size_t(look), u'\0');
            GetUnits(to, look, ahead.data());
            const size_t open = ahead.find(u'<');
            if (open != std::u16string::npos && ahead.find(u'>') > open)
            {
                if (tagLists != nullptr)
                    tagLists->EndTagHold(heldAt, shift);
                // The rest keeps its styles: the component goes on from the kept end.
                control->StartStyling(int(accessor.ToComponent(keptEnd)));
                reached = std::max(styled.end, keptEnd);
                return true;
            }
        }
        if (to >= end || piece.end >= end)
            break;
        from = GetLineStart(GetLineOfPosition(piece.end));
        to = std::min(end, GetLineStart(GetLineOfPosition(from + grow) + 1));
        grow = std::min(grow * 4, PieceUnits);
        if (to <= from)
            break;
    }
    // Styled as far as asked without meeting the earlier pass: what follows is not known to hold.
    if (tagLists != nullptr)
        tagLists->EndTagHold(heldCount, 0);
    keptEnd = styled.end;
    reached = styled.end;
    return true;
}

QoLexedRange QoXMLContainerLexer::StylePiece(wxStyledTextCtrl* control, long long start, long long end)
{
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(identifier);
    written.clear();
    writtenStart = start;
    const int initStyle = start > 0 ? control->GetStyleAt(int(accessor.ToComponent(start - 1))) : 0;
    const QoLexedRange styled = entry->colourise(*this, start, end - start, initStyle, keywords);
    if (entry->folder != nullptr)
        entry->folder(*this, styled.start, styled.end - styled.start);
    return styled;
}

void QoXMLContainerLexer::FoldStyled()
{
    wxStyledTextCtrl* control = Control();
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(identifier);
    if (control == nullptr || styling || entry == nullptr || entry->folder == nullptr)
        return;
    const long long end = std::min<long long>(accessor.FromComponent(control->GetEndStyled()), GetLength());
    const long long start = GetLineStart(GetLineOfPosition(std::min(foldedTo, end)));
    if (end <= start)
        return;
    styling = true;
    entry->folder(*this, start, end - start);
    styling = false;
    foldedTo = end;
}

long long QoXMLContainerLexer::GetLength() const
{
    return accessor.GetTextLength();
}

void QoXMLContainerLexer::GetUnits(long long start, long long count, char16_t* out) const
{
    const wxStyledTextCtrl* control = Control();
    if (control == nullptr || count <= 0)
        return;
    size_t at = 0;
    size_t length = 0;
    const char* bytes = ByteRange(control, accessor, start, count, length);
    long long n = 0;
    while (n < count && at < length)
    {
        if (n + static_cast<long long>(AsciiBlock) <= count && at + AsciiBlock <= length &&
            IsAsciiBlock(bytes + at))
        {
            for (size_t k = 0; k < AsciiBlock; ++k)
                out[n + static_cast<long long>(k)] = char16_t(static_cast<unsigned char>(bytes[at + k]));
            n += static_cast<long long>(AsciiBlock);
            at += AsciiBlock;
            continue;
        }
        // ASCII, most of a markup text, is its own unit.
        if (static_cast<unsigned char>(bytes[at]) < 0x80)
        {
            out[n++] = char16_t(static_cast<unsigned char>(bytes[at++]));
            continue;
        }
        uint32_t cp = 0;
        const int size = qo_scintilla::DecodeAt(bytes, length, at, cp);
        if (cp >= 0x10000)
        {
            out[n++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            if (n < count)
                out[n++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
        {
            out[n++] = char16_t(cp);
        }
        at += size_t(std::max(size, 1));
    }
    std::fill(out + n, out + count, u'\0');
}

void QoXMLContainerLexer::GetStyles(long long start, long long count, unsigned char* out) const
{
    if (count <= 0)
        return;
    if (start >= writtenStart && start + count <= writtenStart + static_cast<long long>(written.size()))
    {
        std::copy_n(written.begin() + (start - writtenStart), count, out);
        return;
    }
    wxStyledTextCtrl* control = Control();
    if (control == nullptr)
        return;
    size_t length = 0;
    const char* bytes = ByteRange(control, accessor, start, count, length);
    const size_t first = size_t(accessor.ToComponent(start));
    // The styles of the byte range in one request (text and style bytes alternate); a character
    // at the end may need a few bytes more.
    const size_t last = first + std::min(length, size_t(accessor.ToComponent(start + count)) - first + 4);
    const wxMemoryBuffer cells = control->GetStyledText(int(first), int(last));
    const auto* styled = static_cast<const unsigned char*>(cells.GetData());
    const size_t cellCount = cells.GetDataLen() / 2;
    size_t at = 0;
    long long n = 0;
    while (n < count && at < length)
    {
        const size_t cell = at;
        if (static_cast<unsigned char>(bytes[at]) < 0x80 && cell < cellCount)
        {
            out[n++] = styled[2 * cell + 1];
            ++at;
            continue;
        }
        uint32_t cp = 0;
        const int size = std::max(qo_scintilla::DecodeAt(bytes, length, at, cp), 1);
        const unsigned char style = cell < cellCount
                                        ? styled[2 * cell + 1]
                                        : static_cast<unsigned char>(control->GetStyleAt(int(first + at)));
        for (int u = qo_scintilla::UnitsOf(cp); u > 0 && n < count; --u)
            out[n++] = style;
        at += size_t(size);
    }
    std::fill(out + n, out + count, 0);
}

void QoXMLContainerLexer::SetStyles(long long start, long long count, const unsigned char* styles)
{
    wxStyledTextCtrl* control = Control();
    if (control == nullptr || count <= 0)
        return;
    size_t length = 0;
    const char* bytes = ByteRange(control, accessor, start, count, length);
    const size_t first = size_t(accessor.ToComponent(start));
    // Every byte of a character takes the style of its (first) unit: a unit has at most three bytes,
    // and a pair of units four (the last may end past the count).
    std::vector<char> byteStyles(size_t(count) * 3 + 4);
    size_t filled = 0;
    size_t at = 0;
    long long n = 0;
    while (n < count && at < length)
    {
        if (n + static_cast<long long>(AsciiBlock) <= count && at + AsciiBlock <= length &&
            IsAsciiBlock(bytes + at))
        {
            std::memcpy(byteStyles.data() + filled, styles + n, AsciiBlock);
            filled += AsciiBlock;
            n += static_cast<long long>(AsciiBlock);
            at += AsciiBlock;
            continue;
        }
        if (static_cast<unsigned char>(bytes[at]) < 0x80)
        {
            byteStyles[filled++] = char(styles[n++]);
            ++at;
            continue;
        }
        uint32_t cp = 0;
        const int size = std::max(qo_scintilla::DecodeAt(bytes, length, at, cp), 1);
        std::fill_n(byteStyles.data() + filled, size_t(size), char(styles[n]));
        filled += size_t(size);
        n += qo_scintilla::UnitsOf(cp);
        at += size_t(size);
    }
    if (filled == 0)
        return;
    byteStyles.resize(filled);
    control->StartStyling(int(first));
    control->SetStyleBytes(int(byteStyles.size()), byteStyles.data());
    if (styling)
    {
        // The lexer writes in order; any other write starts the kept styles anew.
        if (start != writtenStart + static_cast<long long>(written.size()))
        {
            written.clear();
            writtenStart = start;
        }
        written.insert(written.end(), styles, styles + std::min(n, count));
    }
}

long long QoXMLContainerLexer::GetLineOfPosition(long long position) const
{
    return accessor.LineFromPosition(position);
}

long long QoXMLContainerLexer::GetLineStart(long long line) const
{
    return accessor.PositionFromLine(line);
}

int32_t QoXMLContainerLexer::GetFoldLevel(long long line) const
{
    const wxStyledTextCtrl* control = Control();
    return control != nullptr ? control->GetFoldLevel(int(line)) : 0;
}

void QoXMLContainerLexer::SetFoldLevel(long long line, int32_t level)
{
    if (wxStyledTextCtrl* control = Control())
        control->SetFoldLevel(int(line), level);
}

int QoXMLContainerLexer::GetProperty(const char* name, int defaultValue) const
{
    auto it = properties.find(name);
    return it != properties.end() ? it->second : defaultValue;
}
