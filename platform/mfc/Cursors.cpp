/*
 * Maps system and program cursor ids to the toolkit's stock cursors and keeps track of the current
 * and the wait cursor. Loading goes from id to stock cursor to a handle from a shared table, so
 * equal stock cursors give the same handle. SetCursor remembers the handle and returns the
 * previous one. Wait cursors share a depth counter and leave the current handle alone.
 */
#include "platform/mfc/Cursors.h"

#include <map>

#include <wx/cursor.h>
#include <wx/utils.h>

#include "platform/mfc/IconHandle.h"

namespace qo_cursors_detail
{
// Cursors by stock id; kept for the process, as the system keeps its shared cursors.
std::map<int, HICON__*>& Table()
{
    // The map is never deleted, so handles held by static objects stay usable even while the
    // program exits.
    static auto* table = new std::map<int, HICON__*>;
    return *table;
}

HCURSOR ByStock(wxStockCursor stock)
{
    // A new key starts with a null pointer, and the reference lets the handle made below land in
    // the table.
    HICON__*& entry = Table()[int(stock)];
    if (entry == nullptr)
    {
        entry = new HICON__;
        entry->stock = int(stock);
        entry->cursor = wxCursor(stock);
    }
    return entry;
}

wxStockCursor StandardStock(uintptr_t id)
{
    switch (id)
    {
    // Both ids end in one stock cursor, so LoadCursorW returns the same handle for them.
    case 32512:
    case 32516:
        return wxCURSOR_ARROW;
    case 32513:
        return wxCURSOR_IBEAM;
    case 32514:
        return wxCURSOR_WAIT;
    case 32515:
        return wxCURSOR_CROSS;
    case 32642:
        return wxCURSOR_SIZENWSE;
    case 32643:
        return wxCURSOR_SIZENESW;
    case 32644:
        return wxCURSOR_SIZEWE;
    case 32645:
        return wxCURSOR_SIZENS;
    case 32646:
        return wxCURSOR_SIZING;
    case 32648:
        return wxCURSOR_NO_ENTRY;
    case 32649:
        return wxCURSOR_HAND;
    case 32650:
        return wxCURSOR_ARROWWAIT;
    case 32651:
        return wxCURSOR_QUESTION_ARROW;
    default:
        // Here wxCURSOR_NONE means an unknown id; callers turn it into a null handle.
        return wxCURSOR_NONE;
    }
}

// The program's cursor resources have no images here: each stands for the toolkit cursor of the
// same meaning.
wxStockCursor ResourceStock(uintptr_t id)
{
    switch (id)
    {
    case QO_IDC_RESIZE_COLUMN:
        return wxCURSOR_SIZEWE;
    case QO_IDC_RESIZE_ROW:
        return wxCURSOR_SIZENS;
    default:
        return wxCURSOR_NONE;
    }
}

HCURSOR& Current()
{
    static HCURSOR current = nullptr;
    return current;
}

int& WaitDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace qo_cursors_detail

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Named cursor resources do not exist in this program.
    if (id > 0xFFFF)
        return nullptr;
    wxStockCursor stock =
        module == nullptr ? qo_cursors_detail::StandardStock(id) : qo_cursors_detail::ResourceStock(id);
    return stock == wxCURSOR_NONE ? nullptr : qo_cursors_detail::ByStock(stock);
}

HCURSOR QoLoadAppCursor(UINT id)
{
    wxStockCursor stock = qo_cursors_detail::ResourceStock(id);
    return stock == wxCURSOR_NONE ? nullptr : qo_cursors_detail::ByStock(stock);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = qo_cursors_detail::Current();
    qo_cursors_detail::Current() = cursor;
    if (cursor != previous)
        wxSetCursor(cursor != nullptr ? cursor->cursor : wxNullCursor);
    return previous;
}

HCURSOR GetCursor()
{
    return qo_cursors_detail::Current();
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return cursor != nullptr;
}

BOOL DestroyIcon(HICON icon)
{
    // Only a handle flagged as made is freed, and it must not be used afterwards.
    if (icon != nullptr && icon->made)
        delete icon;
    return icon != nullptr;
}

int QoGetCursorStockId(HCURSOR cursor)
{
    return cursor != nullptr ? cursor->stock : -1;
}

CWaitCursor::CWaitCursor()
{
    ++qo_cursors_detail::WaitDepth();
    wxBeginBusyCursor();
}

CWaitCursor::~CWaitCursor()
{
    Restore();
}

void CWaitCursor::Restore()
{
    // At depth 0 there is no busy cursor to end, so the call does nothing and the counter cannot
    // go negative.
    if (qo_cursors_detail::WaitDepth() == 0)
        return;
    --qo_cursors_detail::WaitDepth();
    wxEndBusyCursor();
}

int QoGetWaitCursorDepth()
{
    return qo_cursors_detail::WaitDepth();
}
