#pragma once

// Drag and drop inside the process, and the data it carries. A drag session (COleDataSource::DoDragDrop)
// follows the pointer and the buttons as the X server reports them, runs its own event loop meanwhile
// (paints, timers and posted messages go on; mouse and key input to the program's windows is held
// back, as the button release that ends the drag never reaches the window it started in), asks the
// drop target registered for the window under the pointer (or for its nearest registered ancestor)
// and the drop source, and ends on the button's release or Escape. Data objects are the source's own
// cached or delay-rendered blocks: nothing leaves the program, so a drag from another program never
// reaches a target here.
//
// Global memory blocks and media are platform/win32/OleData.h's; clipboard format names are
// registered in a table of the process (ids from 0xC000).

#include "platform/mfc/Wnd.h"
#include "platform/win32/HResult.h"
#include "platform/win32/OleData.h"

#include <map>
#include <memory>

// Clipboard formats: the same name gives the same id; 0 for an empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
// The registered name's length, copied with a terminator; 0 for formats not registered by name.
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size);

constexpr UINT MK_ALT = 0x0020;

constexpr SCODE DRAGDROP_S_DROP = 0x00040100;
constexpr SCODE DRAGDROP_S_CANCEL = 0x00040101;
constexpr SCODE DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

class COleDataSource;

// The data of a running drag as a target sees it: the source's blocks.
class COleDataObject
{
public:
    COleDataObject() = default;
    explicit COleDataObject(COleDataSource* source) : m_source(source) {}
    void Attach(COleDataSource* source) { m_source = source; }
    void Release() { m_source = nullptr; }
    BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr) const;
    // A copy of the block (rendered first when it is delay-rendered) that the caller frees; null
    // when the format is not offered or its rendering fails.
    HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr) const;
    BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr) const;
    COleDataSource* QoGetSource() const { return m_source; }

private:
    COleDataSource* m_source = nullptr;
};

class COleDropSource
{
public:
    virtual ~COleDropSource() = default;
    // DRAGDROP_S_CANCEL on Escape, DRAGDROP_S_DROP once the button that started the drag is up,
    // else S_OK.
    virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
    // DRAGDROP_S_USEDEFAULTCURSORS: the session shows its cursor for the effect.
    virtual SCODE GiveFeedback(DROPEFFECT effect);
    // Layer: the button that started the drag (MK_LBUTTON, MK_RBUTTON or MK_MBUTTON).
    DWORD m_dwButtonDrop = 0;
};

class COleDataSource
{
public:
    COleDataSource() = default;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;
    virtual ~COleDataSource();

    // The source takes the medium's block.
    void CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block, LPFORMATETC formatEtc = nullptr);
    // OnRenderGlobalData makes the block when a target first asks for it; the block is kept.
    void DelayRenderData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
    // Fills an empty *block; FALSE when it cannot.
    virtual BOOL OnRenderGlobalData(LPFORMATETC formatEtc, HGLOBAL* block);
    void Empty();

    // Runs the drag until the button that started it is released (the target's effect, when the
    // target takes the drop) or Escape is pressed (DROPEFFECT_NONE). Without a drop source a plain
    // one answers. A session that is already running refuses a second one (DROPEFFECT_NONE).
    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startRect = nullptr, COleDropSource* dropSource = nullptr);

    // Layer: whether the format is offered; the block of the format (rendered when delayed), kept by
    // the source, or null.
    bool QoOffers(CLIPFORMAT format) const;
    HGLOBAL QoGetBlock(CLIPFORMAT format);
    // How often OnRenderGlobalData was asked (a delayed block is rendered once).
    int QoRenderCount() const { return m_renderCount; }

private:
    struct Entry
    {
        HGLOBAL block = nullptr;
        bool delayed = false;
        FORMATETC formatEtc{};
    };
    std::map<CLIPFORMAT, Entry> m_entries;
    int m_renderCount = 0;
};

class COleDropTarget
{
public:
    COleDropTarget() = default;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;
    virtual ~COleDropTarget();

    // The window receives drags; one target per window, a later one replaces it.
    BOOL Register(CWnd* window);
    void Revoke();

    // Points are the window's client coordinates; key states MK_ bits.
    virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1: OnDrop decides.
    virtual DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* window);
    virtual DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point);

    CWnd* m_pWnd = nullptr;
};

// Layer: whether a drag session runs, and the target window it is over (null when none).
bool QoIsDragSessionRunning();
CWnd* QoGetDragSessionTarget();

// The desktop's clipboard for blocks of registered formats: a block set under a format travels as
// its bytes under the format's name, so that the program's other instances and other programs see
// it; text formats stay with IsClipboardFormatAvailable and the toolkit. SetClipboardData takes
// the block (freed whether or not it is handed over); GetClipboardData's block stays the
// clipboard's until CloseClipboard. Calls outside an Open/Close pair fail.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
HGLOBAL GetClipboardData(UINT format);
// Layer: whether the clipboard holds the registered format (IsClipboardFormatAvailable asks it).
bool QoIsRegisteredFormatOnClipboard(UINT format);
