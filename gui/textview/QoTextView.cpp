/*
 * Fills an editing component with text and reads it back in windows. LoadText takes a frame
 * buffer, enlarges its windows when the text is long, and passes each piece to AppendPiece, which
 * appends the text and then styles the bytes it added. In the other direction, CreateTextBuffer
 * gives a buffer that copies the editor's text into one of two blocks as a reader moves along. The
 * view and the plain child window share one notification handler, and both give the accessor its
 * window right after creation. The functions at the end send clipboard commands to the text field
 * that has the focus.
 */
#include "gui/textview/QoTextView.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/stc/stc.h>

#include "gui/textview/QoFrameBufferResizerImpl.h"
#include "gui/textview/QoTextViewColouring.h"

namespace
{
// With a known size the window is a tenth of the text's units, capped at 67,108,864, which is
// reached at 671,088,640 units. A text of unknown size gets 1,048,576.
constexpr uint64_t UnknownSizeWindow = 0x100000;
constexpr uint64_t LargestWindow = 0x4000000;
constexpr uint64_t SmallestSourceWindowBytes = 0x20000;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// UTF-8 bytes of one unit's character (a pair counts at its first unit, its second adds none).
size_t Utf8Bytes(const char16_t* text, size_t i, size_t length)
{
    // The sum over a piece must equal the bytes the component stores for it, or later styles slip
    // onto the wrong characters. U+0041 counts 1, U+00E9 counts 2 and U+20AC counts 3; the pair
    // D83D DE00 counts 4 and then 0, while half a pair on its own counts 3.
    const char16_t c = text[i];
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (IsHighSurrogate(c) && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        return 4;
    if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && IsHighSurrogate(text[i - 1]))
        return 0;
    return 3;
}
} // namespace

void QoScintillaConfigTarget::SetViewSettings(const QoXMLTextViewSettings& settings)
{
    viewSettings.lineNumberMargin = settings.lineNumberMargin;
    viewSettings.bookmarksMargin = settings.bookmarksMargin;
    viewSettings.foldingMargin = settings.foldingMargin;
    viewSettings.indentGuides = settings.indentGuides;
    viewSettings.whitespace = settings.whitespace;
    viewSettings.eol = settings.eol;
    viewSettings.textWordWrap = settings.textWordWrap;
    viewSettings.autoCompleteInTextView = settings.autoCompleteInTextView;
    viewSettings.entryHelperFileSizeLimit = settings.entryHelperFileSizeLimit;
    viewSettings.useTabs = settings.useTabs;
    viewSettings.tabWidth = settings.tabWidth;
    viewSettings.indentPrettyPrint = settings.indentPrettyPrint;
    // The margin switches are held twice, here and in the accessor's own settings, and must change
    // together. This only stores them: UpdateMargins is not called.
    accessor.settings.lineNumberMargin = settings.lineNumberMargin;
    accessor.settings.bookmarksMargin = settings.bookmarksMargin;
    accessor.settings.foldingMargin = settings.foldingMargin;
}

void QoHandleFoldMarginClick(ScintillaAccessor& accessor, Sci_Position line, int modifiers)
{
    // Shift is tested first, so a click with both Shift and Ctrl collapses.
    if ((modifiers & SCMOD_SHIFT) != 0)
        accessor.CollapseChildren(line);
    else if ((modifiers & SCMOD_CTRL) != 0)
        accessor.ExpandChildren(line);
    else
        accessor.ToggleFold(line);
}

namespace
{
void HandleNotification(ScintillaAccessor& accessor, SCNotification* notification)
{
    if (notification == nullptr)
        return;
    // Margin 2 is the fold margin; clicks in other margins are ignored. Margin widths are in
    // pixels, so a zoom, which changes the text size, needs them worked out again.
    if (notification->nmhdr.code == SCN_MARGINCLICK && notification->margin == 2)
        QoHandleFoldMarginClick(accessor, accessor.LineFromPosition(notification->position),
                                notification->modifiers);
    else if (notification->nmhdr.code == SCN_ZOOM)
        accessor.UpdateMargins();
}
} // namespace

// --- QoTextView ---

IMPLEMENT_DYNCREATE(QoTextView, QoCCtrlViewReplacement)

BEGIN_MESSAGE_MAP(QoTextView, QoCCtrlViewReplacement)
ON_WM_CREATE()
ON_SCINTILLA_NOTIFY_REFLECT(OnNotify)
END_MESSAGE_MAP()

QoTextView::QoTextView()
    : QoCCtrlViewReplacement(u"scintilla", WS_CHILD | WS_VISIBLE | WS_BORDER), configTarget(*this)
{
    // Until the settings group is applied: margins and guides on, tabs of 4.
    settings.lineNumberMargin = settings.bookmarksMargin = settings.foldingMargin = true;
}

QoTextView::~QoTextView() = default;

int QoTextView::OnCreate(LPCREATESTRUCT create)
{
    if (QoCCtrlViewReplacement::OnCreate(create) == -1)
        return -1;
    // The accessor can only be bound once the base class has created the window. A result of -1
    // above makes the window creation fail.
    SetWindow(this);
    return 0;
}

void QoTextView::OnNotify(SCNotification* notification, LRESULT*)
{
    HandleNotification(*this, notification);
}

void QoTextView::ClearText()
{
    // A read-only editor is emptied too: a load would otherwise add to the old text.
    const bool readOnly = GetReadOnly();
    // The component ignores changes while it is read-only, so the flag is lifted for the clearing
    // and then put back.
    if (readOnly)
        SetReadOnly(false);
    ClearAll();
    if (readOnly)
        SetReadOnly(true);
}

QoTextFrameBuffer QoTextView::CreateTextBuffer()
{
    // The buffer keeps a plain pointer to this view and reads from it on demand, so it must not be
    // used after the view is gone.
    return QoTextFrameBuffer(new QoTextViewBufferImpl(this));
}

void QoTextView::AppendPiece(const char16_t* text, size_t length, const uint8_t* styles)
{
    if (length == 0)
        return;
    wxStyledTextCtrl* control = Control();
    // Taken before the append: the old length in bytes is where the new piece begins, and styling
    // has to start there.
    const Sci_Position startBytes = control != nullptr ? control->GetLength() : 0;
    AppendText(text, static_cast<Sci_Position>(length));
    if (styles == nullptr || control == nullptr)
        return;
    // Every byte of a character takes its unit's style.
    std::vector<char> bytes;
    // Three bytes per unit is the upper bound, since a pair needs four for its two units; the
    // vector never grows during the loop.
    bytes.reserve(length * 3);
    for (size_t i = 0; i < length; ++i)
        bytes.insert(bytes.end(), Utf8Bytes(text, i, length), static_cast<char>(styles[i]));
    control->StartStyling(static_cast<int>(startBytes));
    control->SetStyleBytes(static_cast<int>(bytes.size()), bytes.data());
}

void QoTextView::LoadText(const QoTextFrameBuffer& buffer, bool keepUndo, bool colourise)
{
    if (!keepUndo)
    {
        // The history is emptied before collection stops: its old steps refer to positions in the
        // text that is about to be replaced.
        EmptyUndoBuffer();
        SetUndoCollection(false);
    }
    else
        BeginUndoAction(); // the replacement is one step of the history
    ClearText();
    BeginQuietLoad();
    // A second handle, because the source may be replaced below by a resizer that wraps it.
    QoTextFrameBuffer source = buffer;
    const int64_t bytes = source ? source->GetByteSize() : 0;
    uint64_t windowSize = UnknownSizeWindow;
    // A size of -1 means unknown: nothing is reserved and the fixed window size stays. A null
    // buffer counts as 0 bytes and the view just ends up empty.
    if (bytes != -1)
    {
        const uint64_t units = static_cast<uint64_t>(bytes) / 2;
        ReserveCapacity(static_cast<Sci_Position>(units));
        windowSize = std::min<uint64_t>(units / 10, LargestWindow);
    }
    if (source)
    {
        source->First();
        // First has to run before this, as it sets the window bounds that are measured here.
        const uint64_t sourceBytes =
            std::max<uint64_t>((source->windowEnd - source->windowStart) * 2, SmallestSourceWindowBytes);
        // Small texts keep their source's own windows. 1,000,000 bytes are 500,000 units and give
        // 50,000, below the minimum of 131,072, so nothing is wrapped; 10,000,000 bytes give
        // 500,000 and are wrapped if the source's windows are smaller than that.
        if (windowSize > sourceBytes)
        {
            source = QoTextFrameBuffer(new QoFrameBufferResizerImpl<char16_t>(source, windowSize, 0, -1));
            source->First();
        }
        // A pair split by a window end waits for its second half: text goes to the component whole.
        std::u16string carried;
        std::vector<uint8_t> styles;
        // Starts with the window that First has already loaded; calling Next here would skip it.
        for (const char16_t* window = CurrentWindow(*source); window != nullptr; window = source->Next())
        {
            std::u16string piece = carried;
            piece.append(window, source->windowEnd - source->windowStart);
            carried.clear();
            // Appended apart, the halves of a pair would count 3 bytes each instead of 4 together.
            // The first half is held back and put in front of the next window; a piece left empty
            // by this is skipped in AppendPiece.
            if (!piece.empty() && IsHighSurrogate(piece.back()))
            {
                carried = piece.back();
                piece.pop_back();
            }
            if (colourise)
            {
                styles.resize(piece.size());
                ColourXMLTextWindow(piece.data(), piece.size(), styles.data());
            }
            AppendPiece(piece.data(), piece.size(), colourise ? styles.data() : nullptr);
        }
        // The text ended on the first half of a pair, with no window left to complete it. It is
        // appended alone, so that no unit is lost.
        if (!carried.empty())
        {
            styles.assign(1, 5);
            AppendPiece(carried.data(), carried.size(), colourise ? styles.data() : nullptr);
        }
    }
    EndQuietLoad();
    UpdateMargins();
    UpdateScrollWidth();
    if (!keepUndo)
        SetUndoCollection(true);
    else
        EndUndoAction();
}

// --- QoTextViewBufferImpl ---

QoTextViewBufferImpl::QoTextViewBufferImpl(ScintillaAccessor* accessor) : accessor(accessor)
{
    // Only memory so far: the block holds no text until First or Load fills it.
    window = current.units.get();
}

void QoTextViewBufferImpl::MakeCurrent(Block& block)
{
    // Readers use these three members, not the block. They must be set again after each swap,
    // because the swap exchanges the arrays and the old pointer would then show the spare block's
    // text.
    window = block.units.get();
    windowStart = block.start;
    windowEnd = block.end;
}

const char16_t* QoTextViewBufferImpl::First()
{
    // Empty ranges contain no position, so both blocks are read anew and a fresh pass sees what
    // was typed since the last one.
    current.start = current.end = spare.start = spare.end = 0;
    MakeCurrent(current);
    return Load(0) ? window : nullptr;
}

const char16_t* QoTextViewBufferImpl::Next()
{
    // The end is exclusive and therefore the next window's start. At the end of the text Load
    // fails and the reader gets null.
    return Load(windowEnd) ? window : nullptr;
}

bool QoTextViewBufferImpl::Load(uint64_t position)
{
    const uint64_t length = static_cast<uint64_t>(std::max<Sci_Position>(accessor->GetTextLength(), 0));
    if (position >= length)
    {
        // An empty window at the end of the text, so that a further Next fails again in the same
        // way.
        current.start = current.end = length;
        MakeCurrent(current);
        return false;
    }
    // After the swap the block used before the last one is current: it either holds the position,
    // as when a reader steps back one window, or is overwritten, while the last one stays as the
    // spare.
    std::swap(current, spare);
    if (current.start <= position && position < current.end)
    {
        MakeCurrent(current);
        return true;
    }
    // Windows lie on a fixed grid: position 70,000 in a text of 100,000 units gives 65,536 to
    // 100,000.
    const uint64_t start = position - position % WindowUnits;
    const uint64_t end = std::min(start + WindowUnits, length);
    // The component reads whole characters: a window end inside a pair is read from the pair's start
    // (and to its end), and the window's own units are taken from that.
    const Sci_Position from =
        accessor->FromComponent(accessor->ToComponent(static_cast<Sci_Position>(start)));
    Sci_Position to = static_cast<Sci_Position>(end);
    if (accessor->FromComponent(accessor->ToComponent(to)) < to)
        ++to;
    const QoString text = accessor->GetTextRange(from, to);
    ++reads;
    // With a pair at units 65,535 and 65,536, the second window is read from 65,535 and skips 1
    // unit; the first is read up to 65,537 and drops the last unit.
    const uint64_t skip = start - static_cast<uint64_t>(from);
    // The test keeps the unsigned subtraction from wrapping when less text comes back than was
    // asked for.
    const uint64_t available = static_cast<uint64_t>(text.GetLength()) > skip ? text.GetLength() - skip : 0;
    const uint64_t count = std::min(end - start, available);
    std::copy_n(text.c_str() + skip, count, current.units.get());
    // The block has one unit more than a window, so the terminator fits behind a full one.
    current.units[count] = 0;
    current.start = start;
    current.end = start + count;
    MakeCurrent(current);
    return count > 0;
}

// --- QoTextCtrl ---

IMPLEMENT_DYNAMIC(QoTextCtrl, CWnd)

BEGIN_MESSAGE_MAP(QoTextCtrl, CWnd)
ON_SCINTILLA_NOTIFY_REFLECT(OnNotify)
END_MESSAGE_MAP()

QoTextCtrl::QoTextCtrl()
{
    settings.lineNumberMargin = settings.bookmarksMargin = settings.foldingMargin = false;
}

QoTextCtrl::~QoTextCtrl()
{
    // Destroyed while this object and its accessor are still whole, so that messages sent during
    // the destruction find them.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

bool QoTextCtrl::Create(DWORD exStyle, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id)
{
    // Creation fails unless the component's window class has been registered; the accessor is then
    // left unbound.
    if (!CWnd::CreateEx(exStyle, u"scintilla", windowName, style, rect, parent, id))
        return false;
    SetWindow(this);
    return true;
}

void QoTextCtrl::OnNotify(SCNotification* notification, LRESULT*)
{
    HandleNotification(*this, notification);
}

// --- commands of the focused text field ---

namespace
{
QoTextCtrl* FocusedField()
{
    // The runtime check also accepts derived classes and makes the cast valid. No focus, or focus
    // in another kind of window, gives null.
    CWnd* focus = CWnd::GetFocus();
    return focus != nullptr && focus->IsKindOf(RUNTIME_CLASS(QoTextCtrl)) ? static_cast<QoTextCtrl*>(focus)
                                                                          : nullptr;
}
} // namespace

bool CopyInFocusedField()
{
    QoTextCtrl* field = FocusedField();
    if (field == nullptr)
        return false;
    // True tells the caller that a field took the command, not that anything was copied.
    field->Copy();
    return true;
}

bool CutInFocusedField()
{
    QoTextCtrl* field = FocusedField();
    if (field == nullptr)
        return false;
    field->Cut();
    return true;
}

bool PasteInFocusedField()
{
    QoTextCtrl* field = FocusedField();
    if (field == nullptr)
        return false;
    field->Paste();
    return true;
}

bool UpdateCopyCutForFocusedField(CCmdUI* commandUI)
{
    QoTextCtrl* field = FocusedField();
    if (field == nullptr)
        return false;
    // An empty selection has equal ends, so 5 to 5 disables the command and 3 to 8 enables it. The
    // answer is true in both cases, as the state has been decided here.
    commandUI->Enable(field->GetSelectionStart() < field->GetSelectionEnd() ? TRUE : FALSE);
    return true;
}

bool UpdatePasteForFocusedField(CCmdUI* commandUI)
{
    QoTextCtrl* field = FocusedField();
    if (field == nullptr)
        return false;
    commandUI->Enable(field->CanPaste() ? TRUE : FALSE);
    return true;
}
