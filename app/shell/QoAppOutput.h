#pragma once

// The output window: a tree of message lines under a caption bar of command buttons (filter,
// navigation, copy, find, clear), with the level filter, keyboard accelerators, a context menu and
// the dispatch of clicked links. What the lines mean is the producer's: a subclass follows its own
// links.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoUtilObserverSubject.h"
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispFindData.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase_Tree.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "settings/QoAppOutputCore_Line.h"

class CButton;
class QoAppOutput;
class QoButtonCaptionBar;

// The top-level lines of the window, in display order.
class QoAppOutput_RootLines : public QoAppOutputCore_Line::ptrList
{
};

// The one item view: every line as a grid of its parts, one row per row of the line.
class QoAppOutput_VB : public QoRelDispItemViewBase_GridItem
{
public:
    QoAppOutput_VB(QoRelDispItemDataSource* source, QoAppOutput* owner);

    // Normal and bold, each also underlined, made from the font's description.
    void SetFonts(CFont* baseFont);

    bool HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) override;
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString& title, int& icon, COLORREF& textColor, COLORREF& backColor) override;
    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    bool OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point) override;
    int GetCellKind(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override;
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    RECT GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell) override;
    CFont* GetCellFont(QoRelDispItem item, const QoRelDispCell& cell) override;
    SIZE GetImageSize(QoRelDispItem item, const QoRelDispCell& cell) override;
    POINT GetImageCenter(QoRelDispItem item, const QoRelDispCell& cell, const RECT& rect, SIZE size) override;
    CPen* GetCellLinePen(QoRelDispItem item, const QoRelDispCell& cell, bool vertical) override;
    COLORREF GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetSelectedCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override
    {
        return GetCellTextColor(item, cell);
    }
    COLORREF GetInactiveSelectedBackColor(QoRelDispItem, const QoRelDispCell&) override
    {
        return RGB(220, 220, 220);
    }
    COLORREF GetSelectedBackColor(QoRelDispItem, const QoRelDispCell&) override { return RGB(220, 220, 255); }
    int GetCellMinWidth(QoRelDispItem item, const QoRelDispCell& cell) override;
    int GetCellMaxWidth(QoRelDispItem item, const QoRelDispCell& cell) override;
    SIZE GetGridSize(QoRelDispItem item) override;
    RECT GetItemMargins(QoRelDispItem) override { return RECT{0, 0, 0, 0}; }
    void GetItemText(QoRelDispItem item, QoString& text,
                     std::vector<std::pair<long long, QoRelDispCell>>& cellStarts) override;
    bool IsItemSearchable(QoRelDispItem) override { return false; }
    QoRelDispBasisGuiElement* CreateIcon() override;

    // Whether the cell's part carries a live link that the window shows as one.
    bool IsLinkCell(QoRelDispItem item, const QoRelDispCell& cell);
    // The tip text before it is shortened to the screen (the window's tip).
    QoString GetTipText(QoAppOutputCore_Line* line, const QoRelDispCell& cell);

    // The part of a cell: column x of row y.
    static QoAppOutputCore_LinePart* PartOf(QoRelDispItem item, const QoRelDispCell& cell);

private:
    bool Click(QoRelDispItem item, POINT point, bool doubleClick);
    QoRelDispCell CellAtContentPoint(QoRelDispItem item, POINT point);

    QoAppOutput* owner;
    CFont normalFont;
    CFont underlinedFont;
    CFont boldFont;
    CFont boldUnderlinedFont;
};

// The list window of the lines: an item window laid out as a tree, whose items are the lines.
class QoAppOutput_RelDisp : public QoRelDisp
{
public:
    QoAppOutput_RelDisp(QoAppOutput_RootLines* rootLines, QoAppOutput* owner,
                        QoRelDispRenderingBase* rendering);
    ~QoAppOutput_RelDisp() override;

    QoAppOutput_VB& GetView() { return *view; }
    // The next or previous message line of the level becomes the focus line.
    bool NextLine(int level);
    bool PreviousLine(int level);

    BOOL PreTranslateMessage(MSG* message) override;
    QoRelDispItem GetRootItem() override { return QoRelDispItem(rootLines); }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children) override;
    bool HasChildren(QoRelDispItem item) override;
    QoRelDispItem GetParentItem(QoRelDispItem item) override;
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) override;
    void ResetItemViewCaches() override;
    bool IsItemExpanded(QoRelDispItem item) override;
    void SetItemExpanded(QoRelDispItem item, const bool& expanded) override;
    void OnFocusItemChanged(QoRelDispItem item) override;
    void OnFocusItemLeft(QoRelDispItem item) override;
    void OnItemClicked(QoRelDispItem item, bool) override;

    // The line behind an item; null for the root and for none.
    QoAppOutputCore_Line* LineOf(QoRelDispItem item) const;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    QoAppOutput* owner;
    std::unique_ptr<QoAppOutput_VB> view;
    QoAppOutput_RootLines* rootLines;
    HCURSOR handCursor;
};

class QoAppOutput : public CWnd, public QoUtilObserverSubject
{
public:
    // A button of the caption bar and the command it runs.
    class CStoredButton
    {
    public:
        CStoredButton() = default;
        CStoredButton(const CStoredButton&) = delete;
        CStoredButton& operator=(const CStoredButton&) = delete;
        // Destroys the button's window.
        virtual ~CStoredButton();
        int type = 0;
        // -1 for every level.
        int level = -1;
        CButton* window = nullptr;
    };

    enum CommandType
    {
        kPrevious = 0,
        kNext = 1,
        kPreviousLine = 2,
        kNextLine = 3,
        kClear = 4,
        kFilter = 5,
        kCopySubline = 6,
        kCopy = 7,
        kCopyWithChildren = 8,
        kCopyAll = 9,
        kFind = 10,
        kFindPrevious = 11,
        kFindNext = 12,
    };
    // Menu command ids: the filter's 1024 to 1076, the context menu's 1077 + type.
    static constexpr UINT kCheckAllId = 1024;
    static constexpr UINT kUncheckAllId = 1025;
    static constexpr UINT kFirstFilterEntryId = 1027;
    static constexpr UINT kLastFilterEntryId = 1076;
    static constexpr UINT kFirstContextId = 1077;
    static constexpr UINT kLastContextId = 1126;

    struct Accelerator
    {
        UINT key;
        bool shift;
        bool ctrl;
    };

    QoAppOutput();
    ~QoAppOutput() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Before Create, so that the buttons see the filter.
    void AddLevelName(int level, UINT stringId, bool inFilter);
    void AddLevelName(int level, const QoString& name, bool inFilter);
    QoAppOutput_RootLines* GetPageLines() { return pageCreated ? &rootLines : nullptr; }
    // Shows the page's lines anew after the producer changed them.
    void Rebuild();
    void ScrollToStart();
    // The accelerators, tried before the window under them gets the key; true when one ran.
    bool HandleAccelerator(const MSG* message);

    // The page's list window, made on first use; null before Create.
    QoAppOutput_RelDisp* GetListWindow();
    void ExecuteCommand(int type, int level);
    bool IsCommandEnabled(int type, int level);
    // What the copy commands put on the clipboard; empty when they would put nothing.
    QoString GetCopyText(int type);
    // Next or previous message line of the level (-1 any), from the focus line.
    QoAppOutputCore_Line* FindMessageLine(bool forward, int level);
    const std::set<int>& GetHiddenLevels() const { return hiddenLevels; }
    // The filter menu's commands: Check All, Uncheck All, or one entry.
    void OnFilterCommand(UINT id);
    bool IsFilterCommandChecked(UINT id) const;
    const std::vector<std::pair<int, QoString>>& GetFilterEntries() const { return filterEntries; }
    const std::vector<std::unique_ptr<CStoredButton>>& GetStoredButtons() const { return storedButtons; }
    QoButtonCaptionBar* GetCaptionBar() const { return captionBar.get(); }
    QoRelDispFindData& GetSearchParams() { return searchParams; }
    Accelerator accelerators[6];
    // The line's text: its rows joined by line ends; and with its visible children indented by tabs.
    QoString GetLineText(const QoAppOutputCore_Line& line) const;
    QoString GetTreeText(const QoAppOutputCore_Line& line, const QoString& prefix) const;
    bool IsLevelHidden(int level) const { return hiddenLevels.count(level) != 0; }
    CPen& GetSeparatorPen() { return separatorPen; }

    HICON m_hIconError = nullptr;
    HICON m_hIconWarning = nullptr;
    HICON m_hIconInfo = nullptr;
    HICON m_hIconEmpty = nullptr;

    // What the window asks of its producer.
    virtual QoAppOutput_RelDisp* CreateListWindow(QoAppOutput_RootLines* lines, QoAppOutput* owner,
                                                  QoRelDispRenderingBase* rendering);
    virtual QoAppOutputCore_SymbolBase* GetCellLink(QoAppOutputCore_Line*, const QoRelDispCell&)
    {
        return nullptr;
    }
    virtual void ActivateLink(QoAppOutputCore_SymbolBase* link, bool doubleClick);
    virtual void ActivateLineLink(QoAppOutputCore_Line* line, QoAppOutputCore_SymbolBase* link,
                                  bool doubleClick);
    // 0 a live link, 2 one to ignore.
    virtual int GetLinkState(QoAppOutputCore_SymbolBase*) { return 0; }
    virtual bool IsLinkShown(QoAppOutputCore_Line*, const QoRelDispCell&, QoAppOutputCore_SymbolBase*)
    {
        return true;
    }
    virtual void OpenExternalLink(const QoString& text);
    virtual void OnClear() {}
    virtual void CreateDefaultButtons();
    virtual bool IsExpandPlaceholder(QoAppOutputCore_Line* line, QoAppOutputCore_SymbolBase* link,
                                     const QoRelDispCell& cell);
    virtual void GetExpandPlaceholderTip(QoAppOutputCore_Line* line, QoAppOutputCore_SymbolBase* link,
                                         const QoRelDispCell& cell, QoString& text);
    virtual bool ShowPartTextAsTip(QoAppOutputCore_Line*, const QoRelDispCell&) { return false; }
    virtual bool IsPaintingEnabled() { return true; }
    virtual void UpdateButtons();
    virtual void ShowFindDialog();
    virtual bool FindPrevious(const QoRelDispFindData& params, bool quiet, bool& wrapped);
    virtual bool FindPreviousAgain();
    virtual bool FindNext(const QoRelDispFindData& params, bool quiet, bool& wrapped);
    virtual bool FindNextAgain();
    virtual int GetNavigationLevel(bool, UINT) { return -1; }
    virtual bool ShowContextMenu(POINT screenPoint);
    virtual bool IsGroupInContextMenu(int group) { return group != 1 && group != 5; }
    // One blank and the level's name, or empty.
    virtual QoString GetLevelName(int level);
    virtual QoString GetButtonText(int type);

    static int GetCommandGroup(int type);

protected:
    // A button's, a menu's or a private command; false for another id.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int OnCreate();
    void Layout();
    int CaptionHeight() const;
    // The focus line's own link, else its shared link, when live; null otherwise.
    QoAppOutputCore_SymbolBase* LiveLinkOf(QoAppOutputCore_Line* line);
    void ShowFilterMenu(POINT screenPoint);
    // Visits the shown lines in their order until visit answers true; true when it did.
    bool WalkVisible(const QoAppOutputCore_Line::ptrList& lines,
                     const std::function<bool(QoAppOutputCore_Line*)>& visit) const;
    // The line's text and its shown children's, each child on a new line after the prefix and one
    // more tab per level; out is a text or the bytes of one.
    template <class Out>
    void AppendTreeText(const QoAppOutputCore_Line& line, std::u16string& prefix, Out& out) const;
    // Copy All's text: every shown root line with its shown children.
    template <class Out> void AppendCopyAllText(Out& text) const;
    bool RunFind(const QoRelDispFindData& params, bool forward, bool quiet, bool& wrapped);

    std::vector<std::unique_ptr<CStoredButton>> storedButtons;
    std::vector<std::pair<int, QoString>> filterEntries;
    std::vector<std::pair<int, QoString>> extraLevelNames;
    QoAppOutput_RootLines rootLines;
    bool pageCreated = false;
    std::unique_ptr<QoRelDispRenderingBase_Tree> rendering;
    std::unique_ptr<QoAppOutput_RelDisp> listWindow;
    std::unique_ptr<QoButtonCaptionBar> captionBar;
    std::set<int> hiddenLevels;
    QoRelDispFindData searchParams;
    LOGFONTW fontDescription{};
    CFont listFont;
    CPen separatorPen;
    bool layoutDeferred = false;
};

// The line end of copied text and of tips: LF, the line end of this system.
inline const char16_t* QoAppOutputLineEnd()
{
    return u"\n";
}
// Keeps the lines of a tip that fit in three quarters of the screen's height and marks the cut with a
// line of three dots; no limit when either height is 0.
QoString QoAppOutputShortenTip(const QoString& text, int lineHeight, int screenHeight);
// The filter menu (Check All, Uncheck All, the entries) and the context menu with the states they show.
HMENU QoAppOutputBuildFilterMenu(const QoAppOutput& output);
HMENU QoAppOutputBuildContextMenu(QoAppOutput& output);
// A 16 x 16 icon of the theme's picture of that art id (wxART_ERROR, ...).
HICON QoAppOutputMakeThemeIcon(const char* art);
