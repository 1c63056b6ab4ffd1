/*
 * Measures, draws and handles the mouse for the contents of an item cell: text with an in-place
 * editor, check box or radio button, expand button, bitmap button and image-list animation. An
 * element is attached to one item and cell at a time and asks the view for values, colours,
 * margins and flags, with overrides set after attaching taking precedence. Click handlers work out
 * the same areas as drawing does to decide what was hit. Editing passes through shared begin and
 * end steps that keep view, data source and element agreed on the edited cell. The font last put
 * into the DC is remembered, so code that changes it by another way must clear that memory.
 */
#include "gui/reldisp/QoRelDispElement.h"

#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispTextEditor.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <string>

// --- base ---

void QoRelDispBasisGuiElement::Attach(QoRelDispItem newItem, const QoRelDispCell& newCell)
{
    item = newItem;
    cell = newCell;
    // Overrides hold for one attachment; left standing, they would show one cell's value or colour
    // in the next. The edited item and cell are not touched, so IsEditing can still recognise them
    // later.
    hasValueOverride = false;
    hasFontOverride = false;
    hasTextColorOverride = false;
}

void QoRelDispBasisGuiElement::SetValueOverride(QoRelDispCellValue value)
{
    // The flag is separate because 0 is a valid override, such as a null text or a collapsed
    // state. Where the value stands for a pointer, only the pointer is kept, so its target must
    // live until the element has been drawn or measured.
    valueOverride = value;
    hasValueOverride = true;
}

void QoRelDispBasisGuiElement::SetFontOverride(CFont* font)
{
    fontOverride = font;
    hasFontOverride = true;
}

void QoRelDispBasisGuiElement::SetTextColorOverride(const COLORREF& color)
{
    textColorOverride = color;
    hasTextColorOverride = true;
}

void QoRelDispBasisGuiElement::ResetEditCell()
{
    editCell = view != nullptr ? view->GetNoCell() : kQoRelDispNoCell;
}

bool QoRelDispBasisGuiElement::OnLButtonDown(UINT, POINT)
{
    if (view != nullptr)
        view->SetFocusCell(item, cell);
    return false;
}

bool QoRelDispBasisGuiElement::IsEditing() const
{
    // One element can draw many cells while one of them is edited. Comparing item and cell as well
    // as the element keeps the other cells showing their own text instead of being taken for the
    // editor's place.
    return view != nullptr && view->IsEditing() && view->GetEditingElement() == this && item == editItem &&
           cell == editCell;
}

float QoRelDispBasisGuiElement::Zoom() const
{
    if (view == nullptr || view->GetDataSource() == nullptr)
        return 1.0f;
    return view->GetDataSource()->GetZoomFactor();
}

void QoRelDispBasisGuiElement::SelectCachedFont(CDC* dc, CFont* font)
{
    // Selecting is skipped when the font is the remembered one. That holds only while the DC
    // really has it: after a RestoreDC or a direct SelectObject the caller must call
    // SetCachedFont(nullptr), or the text comes out in the wrong font.
    if (font == nullptr || GetCachedFont() == font)
        return;
    dc->SelectObject(font);
    SetCachedFont(font);
}

bool QoRelDispBasisGuiElement::IsWindowFocused() const
{
    if (view == nullptr)
        return false;
    // During an edit the keyboard is in the editor and not in the item window, yet the selection
    // should keep its active colours.
    if (view->IsEditing())
        return true;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source == nullptr)
        return false;
    return source->WindowHasFocus() || source->IsEmbeddedChildFocused();
}

void QoRelDispBasisGuiElement::GetTextColors(COLORREF& back, COLORREF& text) const
{
    QoRelDispItemDataSource* source = view->GetDataSource();
    // Printed output shows no selection, whatever is selected on screen.
    const bool selected = source != nullptr && !source->IsPrinting() && source->IsItemSelected(item);
    const bool focused = IsWindowFocused();
    if (focused && selected)
    {
        back = view->GetSelectedBackColor(item, cell);
        text = view->GetSelectedCellTextColor(item, cell);
    }
    else
    {
        // Only a selected item in a focused window gets the selected text colour. An unfocused
        // selection differs by its background alone, and the ink stays the cell's normal one.
        back = focused ? view->GetBackColor(item, cell)
                       : (selected ? view->GetInactiveSelectedBackColor(item, cell)
                                   : view->GetInactiveBackColor(item, cell));
        text = view->GetCellTextColor(item, cell);
    }
    // The override comes last, so it beats the selected text colour too.
    if (hasTextColorOverride)
        text = textColorOverride;
}

CFont* QoRelDispBasisGuiElement::GetFont() const
{
    // An override may be null; SelectCachedFont then leaves the DC's current font in place.
    return hasFontOverride ? fontOverride : view->GetCellFont(item, cell);
}

QoRelDispItemDataSource* QoRelDispBasisGuiElement::TakeEditCell(QoRelDispItem editedItem,
                                                                const QoRelDispCell& editedCell)
{
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    if (window != nullptr && window->GetSafeHwnd() != nullptr && CWnd::GetFocus() != window)
        window->SetFocus();
    view->OnBeginEdit(editedItem, editedCell);
    // Stored after the focus change and the view's callback, because a redraw during either can
    // attach this element to another cell.
    item = editedItem;
    cell = editedCell;
    editItem = editedItem;
    editCell = editedCell;
    return source;
}

RECT QoRelDispBasisGuiElement::EditorRect(const RECT& rect) const
{
    // Converts the cell's rectangle to the place of the editor window: past the left scroll bar
    // and by the partial scroll. A left edge of 10 with a bar of 16 and a shift of 3 gives 29.
    RECT r = rect;
    QoRelDispItemDataSource* source = view->GetDataSource();
    const int bar = source != nullptr ? source->GetLeftScrollBarWidth() : 0;
    r.left += bar;
    r.right += bar;
    const POINT shift = PartialScrollShift();
    ::OffsetRect(&r, shift.x, shift.y);
    return r;
}

POINT QoRelDispBasisGuiElement::PartialScrollShift() const
{
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source == nullptr)
        return POINT{0, 0};
    POINT offset{};
    POINT whole{};
    source->GetScrollOffset(offset, true);
    source->GetScrollOffsetNoPartial(whole, true);
    // What remains of the scroll offset beyond its whole steps: an exact offset of 47 with a
    // whole-step offset of 40 gives 7.
    return POINT{offset.x - whole.x, offset.y - whole.y};
}

QoRelDispItemDataSource* QoRelDispBasisGuiElement::BeginEndingEdit(QoRelDispItem editedItem,
                                                                   const QoRelDispCell& editedCell,
                                                                   bool commit)
{
    QoRelDispItemDataSource* source = view->GetDataSource();
    // The ending mark is raised before any callback and lowered at the very end of
    // FinishEndingEdit, so the two methods must be called as a pair.
    if (source != nullptr)
        source->SetEndingEdit(true);
    view->OnBeforeEndEdit(editedItem, editedCell, commit);
    // The editing state is cleared while the editor still exists, so a redraw during its closing
    // already draws the cell's text.
    view->SetEditing(false, 0);
    // The callback above may have handed the edit to another element, whose entry must stay.
    if (view->GetEditingElement() == this)
        view->SetEditingElement(nullptr);
    if (source != nullptr)
        source->editingView = nullptr;
    return source;
}

void QoRelDispBasisGuiElement::FinishEndingEdit(QoRelDispItemDataSource* source, QoRelDispItem editedItem,
                                                const QoRelDispCell& editedCell, bool commit, bool refocus)
{
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    // The focus returns before OnEndEdit and while the ending mark is still up, so handlers set
    // off by the focus change can tell that an edit is being closed.
    if (refocus && window != nullptr && window->GetSafeHwnd() != nullptr)
        window->SetFocus();
    view->OnEndEdit(editedItem, editedCell, commit);
    if (source != nullptr)
        source->SetEndingEdit(false);
}

// --- text field ---

namespace
{
// The ABC widths of a character in the DC's font, kept per font description: measuring them asks the
// font engine each time, and a layout measures every item. A layout measures many cells in one font
// after another, so the last font's widths are found without building its key.
bool CachedCharABCWidths(CDC* dc, char16_t ch, ABC& out)
{
    LOGFONTW log{};
    CFont* font = dc->GetCurrentFont();
    // Without a readable font description there is no key, so the width is measured directly and
    // not kept.
    if (font == nullptr || font->GetSafeHandle() == nullptr || font->GetLogFont(&log) == 0)
        return dc->GetCharABCWidths(ch, ch, &out) != FALSE;
    using Widths = std::unordered_map<char16_t, std::pair<bool, ABC>>;
    // These tables are shared by all calls and have no lock, so they are for one thread. Map nodes
    // do not move when others are added, which lets the pointer to the last font's table be kept
    // between calls.
    static std::map<std::u16string, Widths> fonts;
    static size_t count = 0;
    static LOGFONTW lastLog{};
    static Widths* last = nullptr;
    // Compares the same fields that make up the key below. A field added to one must be added to
    // the other, or two fonts would share widths.
    const bool same = last != nullptr && lastLog.lfHeight == log.lfHeight && lastLog.lfWidth == log.lfWidth &&
                      lastLog.lfWeight == log.lfWeight && lastLog.lfItalic == log.lfItalic &&
                      lastLog.lfCharSet == log.lfCharSet &&
                      std::u16string_view(lastLog.lfFaceName) == std::u16string_view(log.lfFaceName);
    if (!same)
    {
        std::u16string key(log.lfFaceName);
        key += u'|';
        for (LONG v : {log.lfHeight, log.lfWidth, log.lfWeight, LONG(log.lfItalic), LONG(log.lfCharSet)})
        {
            // Each number goes in as two 16-bit halves, low half first, so no bits are lost: a
            // height of -12 becomes 0xFFF4 and 0xFFFF.
            key += char16_t(uint32_t(v) & 0xFFFF);
            key += char16_t(uint32_t(v) >> 16);
        }
        last = &fonts[key];
        lastLog = log;
    }
    if (auto it = last->find(ch); it != last->end())
    {
        out = it->second.second;
        return it->second.first;
    }
    // A failed reading is stored as well, so the font engine is not asked again for the same
    // character.
    const bool read = dc->GetCharABCWidths(ch, ch, &out) != FALSE;
    // Bounds the number of stored characters over all fonts. Only the inner tables are emptied;
    // the outer entries stay, since last points at one of them and is used right after.
    if (count > 100000)
    {
        for (auto& [key, widths] : fonts)
            widths.clear();
        count = 0;
    }
    last->emplace(ch, std::make_pair(read, out));
    ++count;
    return read;
}

// Of a line only what fits the cell can show. A long line is cut a little past the cell's right
// edge before it is drawn, so that a text of a million characters costs what its visible part does;
// centred, right-aligned and wrapped texts are drawn whole.
QoString VisiblePart(CDC* dc, const QoString& text, long long n, LONG width, UINT format)
{
    constexpr long long kShortLine = 512;
    // Centring and right alignment depend on the full width, wrapping and ellipses on the text
    // that follows, and a size calculation on everything, so a cut would change the result.
    if (n <= kShortLine || (format & (DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_PATH_ELLIPSIS |
                                      DT_WORD_ELLIPSIS | DT_CALCRECT)) != 0)
        return QoString(text.c_str(), n);
    const char16_t* units = text.c_str();
    std::u16string shown;
    for (long long start = 0; start < n;)
    {
        // Each line is cut by itself, so the lines below a long one keep their place.
        long long end = start;
        while (end < n && units[end] != u'\r' && units[end] != u'\n')
            ++end;
        // Stands for the whole line, and stays so when no measured prefix is wider than the cell.
        long long keep = end - start;
        // Doubling prefixes until one is wider than the cell: the last one covers what shows.
        for (long long k = kShortLine; k < end - start; k = std::min(end - start, k * 2))
        {
            // For a line of 5000 units the prefixes 512, 1024, 2048 and 4096 are tried. If 1024 is
            // the first one too wide, 1024 units are kept and the rest is never measured.
            if (dc->GetTextExtent(units + start, int(k)).cx > width)
            {
                keep = k;
                // A pair of surrogates stays whole.
                if (units[start + k - 1] >= 0xD800 && units[start + k - 1] <= 0xDBFF)
                    ++keep;
                break;
            }
        }
        shown.append(units + start, size_t(keep));
        // The line break, as it stands.
        long long next = end;
        if (next < n && units[next] == u'\r')
            ++next;
        if (next < n && units[next] == u'\n')
            ++next;
        shown.append(units + end, size_t(next - end));
        start = next;
    }
    return QoString(shown.c_str(), static_cast<long long>(shown.size()));
}
} // namespace

QoString QoRelDispBasisGuiElement_TextField::CellText() const
{
    // The override wins even when its text is null, which reads as empty and does not fall back to
    // the view's value.
    if (hasValueOverride)
    {
        const char16_t* text = QoRelDispCellText(valueOverride);
        return text != nullptr ? QoString(text) : QoString();
    }
    const char16_t* text = QoRelDispCellText(view->GetCellValue(item, cell));
    return text != nullptr ? QoString(text) : QoString();
}

SIZE QoRelDispBasisGuiElement_TextField::MeasureText(CDC* dc)
{
    if (view == nullptr || dc == nullptr)
        return SIZE{};
    SelectCachedFont(dc, GetFont());
    const UINT format = view->GetCellMeasureFormat(item, cell);
    QoString text;
    if (IsEditing())
    {
        // While editing, the text being typed is measured and not the stored value, so the size
        // follows the input.
        text = editText;
        const long long length = text.GetLength();
        // An empty last line still counts as a line.
        if ((format & DT_SINGLELINE) == 0 && length > 0 &&
            (text[size_t(length - 1)] == u'\r' || text[size_t(length - 1)] == u'\n'))
            text += u" ";
    }
    else if (hasValueOverride)
    {
        const char16_t* value = QoRelDispCellText(valueOverride);
        text = value != nullptr ? QoString(value) : QoString();
    }
    else
        text = view->GetCellText(item, cell);
    long long n = text.GetLength();
    const int limit = view->GetCellVisibleLength(item, cell);
    // A negative limit means no limit: -1 leaves 10 characters at 10, and 3 cuts them to 3. The
    // limit also decides which character counts as the last one below.
    if (limit >= 0 && limit < n)
        n = limit;
    // An empty text would measure no height and the row would collapse. An exclamation mark lends
    // it the height of a line, and the width is returned as 0.
    const bool substitute = n == 0;
    if (substitute)
    {
        text = u"!";
        n = 1;
    }
    // The right edge is the greatest width allowed; DT_CALCRECT makes DrawText adjust the
    // rectangle and draw nothing.
    RECT r{0, 0, view->GetCellMaxWidth(item, cell), 0};
    dc->DrawText(text, int(n), &r, format | DT_CALCRECT);
    SIZE size{r.right - r.left, r.bottom - r.top};
    if (substitute)
    {
        size.cx = 0;
        return size;
    }
    ABC first{};
    ABC last{};
    if (CachedCharABCWidths(dc, text[0], first) && CachedCharABCWidths(dc, text[size_t(n - 1)], last))
    {
        // Overhanging first and last characters get their room.
        if (first.abcA < 0)
            size.cx += -first.abcA;
        if (last.abcC < 0)
            size.cx += -last.abcC;
    }
    return size;
}

SIZE QoRelDispBasisGuiElement_TextField::Measure(CDC* dc)
{
    return MeasureText(dc);
}

void QoRelDispBasisGuiElement_TextField::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (view == nullptr || dc == nullptr)
        return;
    // An item out of sight is not painted, but its open editor still follows the cell: clipped to
    // the visible area, it goes out of sight with it instead of staying over other items.
    if (!paint && !(IsEditing() && editor != nullptr))
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    // The overview is painted without cell texts, and an open editor is not moved for it either.
    if (source != nullptr && source->IsPaintingOverview())
        return;
    const bool transparent = !view->IsCellOpaque(item, cell);
    if (transparent)
        dc->SetBkMode(TRANSPARENT);
    if (IsEditing() && editor != nullptr)
    {
        // The open editor stands over the cell instead of its text.
        const RECT r = EditorRect(rect);
        // A see-through editor needs the picture of what lies beneath it, made at its present size
        // before it is placed.
        if (editor->edit && editor->edit->transparent)
            editor->RebuildBackground(dc, SIZE{r.right - r.left, r.bottom - r.top});
        // A redraw of the editor draws the item window beneath it again, and so this cell: the
        // editor is redrawn when it moved (a paint of the item window repaints it anyway).
        if (editor->Place(r))
            editor->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    COLORREF back = 0;
    COLORREF ink = 0;
    GetTextColors(back, ink);
    dc->SetBkColor(back);
    dc->SetTextColor(ink);
    SelectCachedFont(dc, GetFont());
    const RECT margins = view->GetCellMargins(item, cell);
    RECT r = rect;
    // When the margins fill the cell or more, no text is drawn: margins of 3 and 3 in a cell 6
    // wide leave nothing.
    if (margins.top + margins.bottom < r.bottom - r.top && margins.left + margins.right < r.right - r.left)
    {
        r.left += margins.left;
        r.top += margins.top;
        r.right -= margins.right;
        r.bottom -= margins.bottom;
        const QoString text = CellText();
        long long n = text.GetLength();
        const int limit = view->GetCellVisibleLength(item, cell);
        if (limit >= 0 && limit < n)
            n = limit;
        // Without DT_NOPREFIX an ampersand in the data would vanish and underline the next
        // character.
        const UINT format = view->GetCellTextFormat(item, cell) | DT_NOPREFIX;
        const bool shadow = view->HasTextShadow(item, cell);
        RECT shadowRect{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        ABC first{};
        if ((format & (DT_CENTER | DT_RIGHT)) == 0 && n > 0 && r.right > r.left && r.bottom > r.top &&
            CachedCharABCWidths(dc, text[0], first) && first.abcA < 0)
        {
            // A first character that overhangs to the left is drawn alone, unclipped, so that it
            // is not cut at the cell's edge.
            r.left += -first.abcA;
            shadowRect.left += -first.abcA;
            if (shadow)
            {
                // The shadow lies one pixel to the right and below. It is drawn first, and the ink
                // is put back so that the text covers it.
                dc->SetTextColor(view->GetTextShadowColor(item, cell));
                dc->DrawText(text, 1, &shadowRect, format | DT_NOCLIP);
                dc->SetTextColor(ink);
            }
            dc->DrawText(text, 1, &r, format | DT_NOCLIP);
        }
        // The width is taken after any shift for the overhang, and the full text is then drawn
        // from that same left edge, over the first character drawn alone.
        const QoString shown = VisiblePart(dc, text, n, r.right - r.left, format);
        if (shadow)
        {
            dc->SetTextColor(view->GetTextShadowColor(item, cell));
            dc->DrawText(shown, int(shown.GetLength()), &shadowRect, format);
            dc->SetTextColor(ink);
        }
        dc->DrawText(shown, int(shown.GetLength()), &r, format);
        // Also true when the visible length is limited to 0, not just for an empty text.
        if (n < 1 && view->HasPlaceholder(item, cell))
        {
            const QoString placeholder = view->GetPlaceholderText(item, cell);
            CFont* old = dc->SelectObject(view->GetPlaceholderFont(item, cell));
            // The placeholder's font went in behind the cache's back; clearing it makes the next
            // SelectCachedFont select for certain.
            SetCachedFont(nullptr);
            dc->SetTextColor(view->GetPlaceholderColor(item, cell));
            dc->DrawText(placeholder, int(placeholder.GetLength()), &r, format);
            dc->SetTextColor(ink);
            dc->SelectObject(old);
        }
        // The view gets the full text with the number of visible characters, and the rectangle
        // inside the margins, already moved for an overhanging first character.
        view->AfterDrawText(dc, text, int(n), r, format, item, cell);
    }
    if (transparent)
        dc->SetBkMode(OPAQUE);
}

bool QoRelDispBasisGuiElement_TextField::OnLButtonDblClk(UINT, POINT)
{
    if (view == nullptr || !view->IsCellEditable(item, cell))
        return false;
    BeginEdit(item, cell, true);
    return true;
}

QoRelDispBasisGuiElement_TextField::~QoRelDispBasisGuiElement_TextField()
{
    if (editor != nullptr)
    {
        // The member is emptied before the deletion, so a call that comes back here while the
        // windows close finds no editor.
        QoRelDispBasisGuiElement_TextField_EditParent* old = std::exchange(editor, nullptr);
        delete old;
    }
}

CWnd* QoRelDispBasisGuiElement_TextField::GetEditWindow()
{
    return editor != nullptr ? editor->edit.get() : nullptr;
}

void QoRelDispBasisGuiElement_TextField::BeginEdit(QoRelDispItem editedItem,
                                                   const QoRelDispCell& cellArgument, bool byMouse)
{
    // A copy: the argument may be this element's own cell, which drawing re-attaches meanwhile.
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    view->SetEditStartedByMouse(byMouse);
    // A true answer from the view stops the edit here. An editor that is already open is also left
    // as it is; the new cell does not replace it.
    if (editor != nullptr || view->OnBeforeCellEdit(editedItem, editedCell, byMouse))
        return;
    QoRelDispItemDataSource* source = TakeEditCell(editedItem, editedCell);
    POINT scroll{};
    if (source != nullptr)
        source->GetScrollOffset(scroll, false);
    // The constructor may find no room and leave edit null, so the view is told of the editor only
    // after the test below.
    editor = new QoRelDispBasisGuiElement_TextField_EditParent(view, this, editedItem, editedCell, scroll);
    if (!editor->edit)
    {
        // No room for a field: the half-made editor goes and nothing is edited.
        QoRelDispBasisGuiElement_TextField_EditParent* old = std::exchange(editor, nullptr);
        delete old;
        return;
    }
    // From here on IsEditing is true for this cell, and Draw places the editor instead of drawing
    // the text.
    view->SetEditing(true, editedItem);
    view->SetEditingElement(this);
    if (source != nullptr)
    {
        source->editingView = view;
        source->editWindow = editor->edit.get();
    }
    QoRelDispBasisGuiElement_TextField_Edit* field = editor->edit.get();
    field->transparent = !view->IsCellOpaque(editedItem, editedCell);
    const bool selectsAll = view->SelectsAllOnEdit(editedItem, editedCell);
    if (!byMouse && !selectsAll)
    {
        // The range 0 to -1 is the whole text: an edit started from the keyboard begins with
        // everything selected, so typing replaces it.
        field->SendMessage(EM_SETSEL, 0, LPARAM(-1));
        field->SendMessage(EM_SCROLLCARET);
    }
    if (!selectsAll)
    {
        // The pointer's place is kept in the field's own coordinates, as the mouse messages sent
        // further down need it.
        POINT point{};
        GetCursorPos(&point);
        field->ScreenToClient(&point);
        view->SetSavedEditPoint(point);
    }
    view->OnEditStarted(editedItem, editedCell);
    // The press that opened the editor lands in it, so that the caret stands where the user clicked.
    if (byMouse && !selectsAll && editor != nullptr && editor->edit)
    {
        // Read back from the view after OnEditStarted, so a point changed during that call counts.
        // The callback may also have ended the edit, which is why the editor was tested again.
        const POINT point = view->GetSavedEditPoint();
        editor->edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        // Handling the press can close the editor as well, hence another test before the release
        // is sent.
        if (editor != nullptr && editor->edit)
            editor->edit->SendMessage(WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    }
}

void QoRelDispBasisGuiElement_TextField::EndEdit(QoRelDispItem editedItem, const QoRelDispCell& cellArgument,
                                                 bool commit)
{
    // A copy: the argument may belong to the editor that is deleted here.
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    QoRelDispItemDataSource* source = BeginEndingEdit(editedItem, editedCell, commit);
    bool hadFocus = false;
    if (editor != nullptr)
    {
        // Taken out of the member first: closing the window can lead back into this method, which
        // must not find the same editor and delete it twice.
        QoRelDispBasisGuiElement_TextField_EditParent* old = std::exchange(editor, nullptr);
        QoRelDispBasisGuiElement_TextField_Edit* field = old->edit.get();
        if (field != nullptr)
        {
            // Marks the field as going before anything below can move the focus. Whether it had
            // the keyboard must be asked now, since destroying the window takes the focus away.
            field->closing = true;
            hadFocus = CWnd::GetFocus() == field;
            if (source != nullptr && source->editWindow == field)
                source->editWindow = nullptr;
            // The typed text lives in the window, so it is read and stored before the window is
            // destroyed. Without commit it is dropped and the cell keeps its old value.
            if (commit && field->GetSafeHwnd() != nullptr)
                view->SetCellValue(editedItem, editedCell, QoString(field->QoGetWindowText().c_str()));
        }
        old->DestroyWindow();
        // A new editor can have been opened by the calls above. It must not count as closing, and
        // it keeps the keyboard: the focus goes back to the item window only when there is none.
        if (editor != nullptr && editor->edit)
            editor->edit->closing = false;
        delete old;
    }
    // Closing the editor that had the keyboard gives it back to the item window.
    FinishEndingEdit(source, editedItem, editedCell, commit, hadFocus && editor == nullptr);
}

// --- check box ---

SIZE QoRelDispBasisGuiElement_CheckBox::Measure(CDC* dc)
{
    // Box, gap of 3 and caption lie side by side, and the taller of box and caption sets the
    // height. At zoom 1 a caption of 40 by 13 gives 3 + 11 + 40 = 54 by 13.
    const SIZE caption = MeasureText(dc);
    const float zoom = Zoom();
    const int box = int(zoom * 11.0f);
    return SIZE{LONG(zoom * 3.0f + float(box) + float(caption.cx)), std::max<LONG>(box, caption.cy)};
}

RECT QoRelDispBasisGuiElement_CheckBox::GetBoxRect(const RECT& inner, bool hasCaption, bool forDrawing) const
{
    const int size = int(Zoom() * 11.0f);
    const LONG width = inner.right - inner.left;
    const LONG height = inner.bottom - inner.top;
    // With a caption the box stands at the left, without one it is centred. In a cell 5 wide
    // centring an 11 wide box would give -3, so the left edge is the limit.
    const LONG left = hasCaption ? inner.left : std::max<LONG>(inner.left, inner.left + (width - size) / 2);
    // Drawn one pixel lower than hit when the difference is odd.
    const LONG top = inner.top + (forDrawing ? (height - size + 1) / 2 : (height - size) / 2);
    return RECT{left, top, left + size, top + size};
}

bool QoRelDispBasisGuiElement_CheckBox::HitTest(POINT point)
{
    RECT r = view->GetCellRect(item, cell);
    // A cell without area cannot be hit. The test compares for equality because a rectangle with
    // swapped edges is still valid and is put in order next.
    if (r.right == r.left || r.bottom == r.top)
        return false;
    r = QoRelDispNormalized(r);
    const RECT margins = view->GetCellMargins(item, cell);
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    const bool hasCaption = !CellText().IsEmpty();
    const RECT box = GetBoxRect(r, hasCaption, false);
    if (QoRelDispPtInRect(box, point))
        return true;
    // Without a caption only the box itself reacts, not the empty space around it.
    if (!hasCaption)
        return false;
    // The caption's area runs to the cell's right edge over its full height, however short the
    // text is. The gap is not part of it: at zoom 1 with the box ending at 11, x from 11 to 13
    // misses and 14 hits.
    return point.x >= box.right + LONG(Zoom() * 3.0f) && point.x < r.right && point.y >= r.top &&
           point.y < r.bottom;
}

void QoRelDispBasisGuiElement_CheckBox::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    const bool transparent = !view->IsCellOpaque(item, cell);
    if (transparent)
        dc->SetBkMode(TRANSPARENT);
    const QoString caption = CellText();
    RECT r = QoRelDispNormalized(rect);
    const RECT margins = view->GetCellMargins(item, cell);
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    const bool enabled = view->IsCellClickable(item, cell);
    COLORREF frame = 0x808080;
    COLORREF fill = 0xFFFFFF;
    COLORREF check = 0x000000;
    if (!enabled)
    {
        check = 0x808080;
        frame = 0x808080;
        fill = 0xE0E0E0;
    }
    bool indeterminate = false;
    const bool checked = view->GetCellCheckState(item, cell, indeterminate);
    if (indeterminate)
        check = 0x808080;
    // The view has the last word on the three colours, after the disabled and indeterminate states
    // have set them.
    view->AdjustCheckBoxDraw(item, cell, enabled, indeterminate, frame, fill, check);
    RECT box = GetBoxRect(r, !caption.IsEmpty(), true);
    const float zoom = Zoom();

    // The drawing stays inside the cell: the clip is narrowed for it and given back after.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&r);
    // A radio button is drawn by the system, so the colours chosen above apply to check boxes
    // only.
    if (view->IsCellRadioButton(item, cell))
        dc->DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0));
    else
    {
        // A fill of 0xFFFFFFFF leaves the box unfilled, and the background shows through.
        if (fill != 0xFFFFFFFF)
            dc->FillSolidRect(&box, fill);
        if (checked)
        {
            CPen pen(PS_SOLID, 1, check);
            CPen* oldPen = dc->SelectObject(&pen);
            // The same line is drawn three times, each one pixel lower, which makes the tick three
            // pixels thick at every zoom. At zoom 1 and a box at (0, 0) the first runs (2, 4), (4,
            // 6), (9, 1).
            for (int i = 0; i < 3; ++i)
            {
                const POINT points[3] = {
                    {LONG(float(box.left) + zoom * 2.0f), LONG(float(box.top) + zoom * 4.0f + float(i))},
                    {LONG(float(box.left) + zoom * 4.0f), LONG(float(box.top) + zoom * 6.0f + float(i))},
                    {LONG(float(box.left) + zoom * 9.0f), LONG(float(box.top) + zoom * 1.0f + float(i))}};
                dc->Polyline(points, 3);
            }
            // The pen must leave the DC before it is destroyed at the end of this block.
            dc->SelectObject(oldPen);
        }
        // The default grey has a shared brush; another colour needs one of its own for this call.
        if (frame == 0x808080)
            dc->FrameRect(&box, &QoRelDispGdiObjects::Get().greyBrush);
        else
        {
            CBrush brush(frame);
            dc->FrameRect(&box, &brush);
        }
    }
    COLORREF back = 0;
    COLORREF ink = 0;
    GetTextColors(back, ink);
    dc->SetBkColor(back);
    dc->SetTextColor(ink);
    // The cache is cleared first so that the caption's font is really selected into the DC here.
    SetCachedFont(nullptr);
    SelectCachedFont(dc, GetFont());
    RECT captionRect{box.right + LONG(zoom * 3.0f), r.top, r.right, r.bottom};
    if (!caption.IsEmpty())
        dc->DrawText(caption, int(caption.GetLength()), &captionRect,
                     view->GetCellTextFormat(item, cell) | DT_NOPREFIX);
    if (transparent)
        dc->SetBkMode(OPAQUE);
    dc->RestoreDC(saved);
    // Restoring the DC also gave back its font.
    SetCachedFont(nullptr);
}

bool QoRelDispBasisGuiElement_CheckBox::OnLButtonDown(UINT flags, POINT point)
{
    if (view == nullptr)
        return false;
    // The focus moves even when the press misses the box, and the result is true either way.
    view->SetFocusCell(item, cell);
    if ((flags & MK_LBUTTON) != 0 && HitTest(point) && view->IsCellClickable(item, cell))
        view->OnCellClicked(item, cell);
    return true;
}

bool QoRelDispBasisGuiElement_CheckBox::OnLButtonDblClk(UINT, POINT point)
{
    // The second of two quick presses arrives as a double click and not as a press. It counts as a
    // click too, or fast clicking would lose every other one.
    if (view != nullptr && HitTest(point) && view->IsCellClickable(item, cell))
        view->OnCellClicked(item, cell);
    return false;
}

void QoRelDispBasisGuiElement_CheckBox::BeginEdit(QoRelDispItem editedItem, const QoRelDispCell& editedCell,
                                                  bool byMouse)
{
    // No editor is opened and the view's editing state stays off: the view is only told that an
    // edit began and started, one right after the other.
    if (view == nullptr || view->OnBeforeCellEdit(editedItem, editedCell, byMouse))
        return;
    if (QoRelDispItemDataSource* source = view->GetDataSource())
        if (CWnd* window = source->GetWindow();
            window != nullptr && window->GetSafeHwnd() != nullptr && CWnd::GetFocus() != window)
            window->SetFocus();
    view->OnBeginEdit(editedItem, editedCell);
    view->OnEditStarted(editedItem, editedCell);
}

// --- expand button ---

SIZE QoRelDispBasisGuiElement_ExpandButton::Measure(CDC*)
{
    const int size = int(Zoom() * float(boxSize));
    return SIZE{size, size};
}

void QoRelDispBasisGuiElement_ExpandButton::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    const RECT r = QoRelDispNormalized(rect);
    const LONG width = r.right - r.left;
    // Below 3 pixels there is no room for a frame with anything inside it.
    if (width == 0 || r.bottom == r.top || width < 3)
        return;
    CBrush* brush = view->GetExpandButtonBrush(item, cell);
    CBrush white(RGB(0xFF, 0xFF, 0xFF));
    CBrush* oldBrush = dc->SelectObject(brush != nullptr ? brush : &white);
    CPen* oldPen = dc->SelectObject(&QoRelDispGdiObjects::Get().thinBlackPen);
    dc->Rectangle(&r);
    // The sign needs 5 pixels or more, as it keeps 2 away from each edge.
    if (width >= 5)
    {
        const LONG y = (r.top + r.bottom) / 2;
        dc->MoveTo(r.left + 2, y);
        // LineTo leaves out its end point. In a button from 0 to 9 the stroke covers 2 to 6, with
        // one free pixel between it and the border at either side.
        dc->LineTo(r.right - 2, y);
        // An override counts as expanded when it is not 0; without one the view's state decides.
        // The upright stroke below turns the minus into a plus for a collapsed item.
        const bool expanded = hasValueOverride ? valueOverride != 0 : view->IsItemExpanded(item);
        if (!expanded)
        {
            const LONG x = (r.left + r.right) / 2;
            dc->MoveTo(x, r.top + 2);
            dc->LineTo(x, r.bottom - 2);
        }
    }
    // Pen and brush are put back before the local white brush goes, since it may be the one
    // selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void QoRelDispBasisGuiElement_ExpandButton::Toggle()
{
    const bool expanded = view->IsItemExpanded(item);
    view->SetItemExpanded(item, !expanded);
    // The state is read again for the notice, because the view need not have taken the change.
    view->OnExpandedChanged(item, view->IsItemExpanded(item));
}

bool QoRelDispBasisGuiElement_ExpandButton::OnLButtonDown(UINT, POINT)
{
    if (view == nullptr)
        return false;
    // The focus goes to the item as a whole, with no cell, as the button holds no value to stand
    // on.
    view->SetFocusCell(item, view->GetNoCell());
    Toggle();
    return true;
}

bool QoRelDispBasisGuiElement_ExpandButton::OnLButtonDblClk(UINT, POINT)
{
    if (view == nullptr)
        return false;
    // The second of two quick presses toggles again, so a double click ends in the state it began
    // with.
    Toggle();
    return true;
}

// --- bitmap button ---

CBitmap* QoRelDispBasisGuiElement_BitmapButton::GetBitmap() const
{
    if (view == nullptr)
        return nullptr;
    // The value is taken as a pointer to a CBitmap, so it must be one or 0. Null and a bitmap
    // without a handle both come out as null, which measures as nothing and is not drawn.
    const QoRelDispCellValue value = hasValueOverride ? valueOverride : view->GetCellValue(item, cell);
    auto* bitmap = reinterpret_cast<CBitmap*>(value);
    return bitmap != nullptr && bitmap->GetSafeHandle() != nullptr ? bitmap : nullptr;
}

SIZE QoRelDispBasisGuiElement_BitmapButton::Measure(CDC*)
{
    CBitmap* bitmap = GetBitmap();
    BITMAP info{};
    if (bitmap == nullptr || bitmap->GetBitmap(&info) == 0)
        return SIZE{};
    const float zoom = Zoom();
    // The frame takes one pixel on each side and does not grow with the zoom: 16 by 16 at zoom 2
    // gives 34 by 34 with a frame.
    const int frame = view->HasButtonFrame(item, cell) ? 2 : 0;
    return SIZE{LONG(zoom * float(info.bmWidth)) + frame, LONG(zoom * float(info.bmHeight)) + frame};
}

RECT QoRelDispBasisGuiElement_BitmapButton::CentredRect(const RECT& r)
{
    // Measure needs no DC for a bitmap. An area 40 wide and a button 18 wide give a left edge 11
    // inside; a button larger than the area sticks out on both sides.
    const SIZE size = Measure(nullptr);
    const LONG left = r.left + (r.right - r.left - size.cx) / 2;
    const LONG top = r.top + (r.bottom - r.top - size.cy) / 2;
    return RECT{left, top, left + size.cx, top + size.cy};
}

bool QoRelDispBasisGuiElement_BitmapButton::HitTest(POINT point)
{
    if (view == nullptr)
        return false;
    RECT r = QoRelDispNormalized(view->GetCellRect(item, cell));
    const RECT margins = view->GetCellMargins(item, cell);
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    RECT button = CentredRect(r);
    // The frame's own pixel does not react, only the picture inside it.
    if (view->HasButtonFrame(item, cell))
        ::InflateRect(&button, -1, -1);
    return QoRelDispPtInRect(button, point);
}

void QoRelDispBasisGuiElement_BitmapButton::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    RECT r = QoRelDispNormalized(rect);
    const RECT margins = view->GetCellMargins(item, cell);
    // Margins that would use up the cell are ignored, and the picture is centred in the whole cell
    // instead.
    if (margins.top + margins.bottom < r.bottom - r.top && margins.left + margins.right < r.right - r.left)
    {
        r.left += margins.left;
        r.top += margins.top;
        r.right -= margins.right;
        r.bottom -= margins.bottom;
    }
    CBitmap* bitmap = GetBitmap();
    const bool frame = view->HasButtonFrame(item, cell);
    const RECT outer = CentredRect(r);
    RECT inner = outer;
    if (frame)
        ::InflateRect(&inner, -1, -1);
    // Without a picture there is no frame either.
    if (bitmap == nullptr || inner.right <= inner.left)
        return;
    // A bitmap made for the screen cannot be relied on to copy straight to a printer, so printing
    // takes the DIB route.
    if (dc->IsPrinting())
        DrawBitmapDIB(dc, inner, bitmap, SRCCOPY);
    else
        DrawBitmapStretched(bitmap, dc, inner.left, inner.top, inner.right - inner.left,
                            inner.bottom - inner.top, SRCCOPY);
    if (frame)
    {
        // Draw3dRect fills its edges by way of the background colour and leaves it changed, so the
        // old one is kept and put back.
        const COLORREF oldBack = dc->GetBkColor();
        const bool pressed = view->IsCellChecked(item, cell);
        // The first colour is for the top and left edges, the second for the bottom and right.
        // Swapping light and dark makes the button look pressed.
        dc->Draw3dRect(&outer, pressed ? RGB(0, 0, 0) : RGB(255, 255, 255),
                       pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
        dc->SetBkColor(oldBack);
    }
}

bool QoRelDispBasisGuiElement_BitmapButton::OnLButtonDown(UINT, POINT point)
{
    if (view == nullptr)
        return false;
    // The focus moves even when the button cannot be clicked or was missed; only a click that
    // reached the view returns true.
    view->SetFocusCell(item, cell);
    if (!view->IsCellClickable(item, cell) || !HitTest(point))
        return false;
    view->OnCellClicked(item, cell);
    return true;
}

bool QoRelDispBasisGuiElement_BitmapButton::OnLButtonDblClk(UINT, POINT point)
{
    if (view == nullptr || !view->IsCellClickable(item, cell) || !HitTest(point))
        return false;
    // As with the other buttons, the second quick press counts as a click of its own; the focus
    // was already moved by the first.
    view->OnCellClicked(item, cell);
    return true;
}

// --- animation ---

SIZE QoRelDispBasisGuiElement_Animate::Measure(CDC*)
{
    if (view == nullptr)
        return SIZE{};
    // The size comes from the view and not from the image list, so the area is known before any
    // list is set.
    const SIZE size = view->GetImageSize(item, cell);
    const float zoom = Zoom();
    return SIZE{LONG(zoom * float(size.cx)), LONG(zoom * float(size.cy))};
}

RECT QoRelDispBasisGuiElement_Animate::ImageArea(const RECT& rect) const
{
    RECT r = QoRelDispNormalized(rect);
    const RECT margins = view->GetCellMargins(item, cell);
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    return r;
}

void QoRelDispBasisGuiElement_Animate::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    const RECT r = ImageArea(rect);
    // The value is taken as a pointer to a CImageList, so it must be one or 0.
    auto* list =
        reinterpret_cast<CImageList*>(hasValueOverride ? valueOverride : view->GetCellValue(item, cell));
    if (list == nullptr)
        return;
    // Drawing is what starts the animation, and it does so before the frame is asked for. An item
    // that is not painted never gets here.
    view->StartAnimation(item, cell, list);
    const SIZE size = Measure(dc);
    const POINT centre = view->GetImageCenter(item, cell, r, size);
    const uint64_t frame = view->GetAnimationFrame(item, cell);
    // With 4 images, frames 0 to 3 are drawn and a later one shows nothing. A negative count is
    // raised to 0 first, as it would turn into a huge number when made unsigned.
    if (list->GetSafeHandle() == nullptr || frame >= uint64_t(std::max(list->GetImageCount(), 0)))
        return;
    // The view gives the centre, while drawing needs the top left corner: (50, 20) with a size of
    // 16 by 16 gives (42, 12).
    list->DrawIndirect(dc, int(frame), POINT{centre.x - size.cx / 2, centre.y - size.cy / 2}, size,
                       POINT{0, 0}, ILD_NORMAL, SRCCOPY, CLR_DEFAULT, CLR_DEFAULT, ILS_NORMAL, 0);
}
