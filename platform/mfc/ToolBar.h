#pragma once

// Toolbars of the feature pack over wxAuiToolBar: a toolbar is a pane holding one toolkit toolbar
// that shows its buttons. Buttons have a command id, an image of the command image collection (or
// of the user images), a text and a state that is stored as bytes; a combo-box button holds a
// CComboBox. Tooltips and status texts come from the string of the command's id ("status\ntooltip").
// Clicks reach the frame as WM_COMMAND; idle time asks the frame for each button's state (CCmdUI).

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Frames.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Panes.h"

class CComboBox;
using DWORD_PTR = uintptr_t;
class wxAuiToolBar;
class wxImage;
class wxBitmap;

constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr UINT ID_SEPARATOR = 0;

// Button styles.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0400;
constexpr UINT TBBS_INDETERMINATE = 0x0800;
constexpr UINT TBBS_DISABLED = 0x4000;

// The feature pack's registered messages, as fixed ids of the registered range.
constexpr UINT AFX_WM_RESETTOOLBAR = 0xC0A0; // to the frame: wParam the toolbar's resource id
constexpr UINT AFX_WM_TOOLBARMENU = 0xC0A1;  // to the frame: wParam the bar, lParam the screen point
constexpr UINT AFX_WM_CUSTOMIZETOOLBAR = 0xC0A2;
constexpr UINT AFX_WM_RESETMENU = 0xC0A3;
#define ON_REGISTERED_MESSAGE(message, fn) ON_MESSAGE(message, fn)

// Layer: the bytes a button's state is kept in. Reading past the end, or a length that does not
// fit, fails the archive; what was read after a failure is not to be used.
class QoButtonArchive
{
public:
    QoButtonArchive() = default;
    explicit QoButtonArchive(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

    void Write(uint32_t value);
    void Write(const std::u16string& text);
    bool Read(uint32_t& value);
    bool Read(std::u16string& text);
    bool Read(int& value);
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_at == m_bytes.size(); }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_at = 0;
    bool m_failed = false;
};

class CMFCToolBar;

class CMFCToolBarButton : public CCmdTarget
{
    DECLARE_DYNCREATE(CMFCToolBarButton)
public:
    CMFCToolBarButton() = default;
    CMFCToolBarButton(UINT id, int image, LPCWSTR text = nullptr, BOOL userImage = FALSE,
                      BOOL locked = FALSE);

    virtual void CopyFrom(const CMFCToolBarButton& source);
    // The state as bytes and back; FALSE for bytes that do not hold a whole state.
    virtual void QoSave(QoButtonArchive& archive) const;
    virtual BOOL QoLoad(QoButtonArchive& archive);

    BOOL IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) != 0; }
    int GetImage() const { return m_bUserButton ? m_iUserImage : m_iImage; }
    void SetImage(int image);
    CMFCToolBar* GetParentWnd() const { return m_parent; }
    // Called when the button joins a toolbar (null when it leaves one).
    virtual void OnChangeParentWnd(CWnd* parent);
    // Layer: a window the toolbar shows in place of an image (combo boxes), made for the toolbar.
    virtual CWnd* QoGetControl() const { return nullptr; }

    UINT m_nID = 0;
    UINT m_nStyle = TBBS_BUTTON;
    std::u16string m_strText;
    BOOL m_bText = FALSE;
    BOOL m_bImage = TRUE;
    BOOL m_bUserButton = FALSE;
    BOOL m_bLocked = FALSE;
    int m_iImage = -1;
    int m_iUserImage = -1;

protected:
    CMFCToolBar* m_parent = nullptr;
};

// A button that opens a menu of its items.
class CMFCToolBarMenuButton : public CMFCToolBarButton
{
    DECLARE_DYNCREATE(CMFCToolBarMenuButton)
public:
    CMFCToolBarMenuButton() = default;
    CMFCToolBarMenuButton(UINT id, std::vector<QoMenuItem> items, int image, LPCWSTR text = nullptr,
                          BOOL userTool = FALSE);
    // The items of the popup menu (which stays the caller's).
    CMFCToolBarMenuButton(UINT id, HMENU menu, int image, LPCWSTR text = nullptr, BOOL userTool = FALSE);
    // A new popup menu of the items; the caller destroys it.
    HMENU CreateMenu() const;
    void CopyFrom(const CMFCToolBarButton& source) override;
    void QoSave(QoButtonArchive& archive) const override;
    BOOL QoLoad(QoButtonArchive& archive) override;
    const std::vector<QoMenuItem>& GetCommands() const { return m_items; }

    std::vector<QoMenuItem> m_items;
};

// A button holding a combo box: its items with their data, its width and style.
class CMFCToolBarComboBoxButton : public CMFCToolBarButton
{
    DECLARE_DYNCREATE(CMFCToolBarComboBoxButton)
public:
    CMFCToolBarComboBoxButton();
    CMFCToolBarComboBoxButton(UINT id, int image, DWORD style = 0x3 /* CBS_DROPDOWNLIST */, int width = 0);
    ~CMFCToolBarComboBoxButton() override;

    void CopyFrom(const CMFCToolBarButton& source) override;
    void QoSave(QoButtonArchive& archive) const override;
    BOOL QoLoad(QoButtonArchive& archive) override;
    void OnChangeParentWnd(CWnd* parent) override;
    CWnd* QoGetControl() const override;

    // The control a toolbar shows; a derived button may make its own kind of combo box.
    virtual CComboBox* CreateCombo(CWnd* parent, const RECT& rect);
    CComboBox* GetComboBox() const { return m_combo; }

    INT_PTR AddItem(LPCWSTR text, DWORD_PTR data = 0);
    INT_PTR GetCount() const { return INT_PTR(m_items.size()); }
    LPCWSTR GetItem(int index = -1) const;
    DWORD_PTR GetItemData(int index = -1) const;
    int GetCurSel() const { return m_selected; }
    BOOL SelectItem(int index, BOOL notify = TRUE);
    BOOL SelectItem(DWORD_PTR data);
    void RemoveAllItems();
    int GetWidth() const { return m_iWidth; }
    DWORD GetComboStyle() const { return m_dwStyle; }
    // Layer: the combo box told that its selection changed.
    void QoSelectionChanged();
    // Layer: takes over, in place of making its own, the control of a button of the same kind,
    // command and style that the same toolbar shows (its stored buttons read back over the ones it
    // was made with); false where that does not fit, and the shown button keeps its control.
    bool QoTakeControlOf(CMFCToolBarComboBoxButton& shown, CWnd* parent);

    int m_iWidth = 150;
    DWORD m_dwStyle = 0x3;

private:
    void FillCombo();
    void DropCombo();

    std::vector<std::pair<std::u16string, DWORD_PTR>> m_items;
    int m_selected = -1;
    CComboBox* m_combo = nullptr;
};

// 16 x 16 images in one strip, from a bitmap resource or an image file.
class CMFCToolBarImages
{
public:
    CMFCToolBarImages();
    ~CMFCToolBarImages();
    CMFCToolBarImages(const CMFCToolBarImages&) = delete;
    CMFCToolBarImages& operator=(const CMFCToolBarImages&) = delete;

    // Adds the strip of a bitmap resource (replacing what is there unless add); marks the list read-only.
    BOOL Load(UINT resourceId, HINSTANCE module = nullptr, BOOL add = FALSE);
    // An image file of at most maxFileSize bytes; larger or unreadable files load nothing.
    BOOL Load(LPCWSTR path, DWORD maxFileSize = 819200);
    // Writes the strip as a bitmap file (to the file it came from when path is null); FALSE for a
    // read-only list.
    BOOL Save(LPCWSTR path = nullptr);
    void SetImageSize(SIZE size, BOOL updateCount = FALSE);
    SIZE GetImageSize() const { return m_size; }
    int GetCount() const;
    void Clear();
    BOOL IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(BOOL readOnly = TRUE) { m_readOnly = readOnly; }
    BOOL IsModified() const { return m_modified; }
    void SetModified(BOOL modified = TRUE) { m_modified = modified; }
    // Draws an image at (x, y); FALSE for an image the list does not have.
    BOOL Draw(CDC* dc, int x, int y, int image, BOOL disabled = FALSE) const;

    // Layer: appends images from a strip (its width divided by the image width); the first new index.
    int QoAddStrip(const wxImage& strip);
    // Layer: one image, or an empty bitmap for an index the list does not have.
    wxBitmap QoGetBitmap(int image, bool disabled = false) const;
    // Layer: where the strip of a toolbar collected earlier begins (-1 when it was not), so that a
    // strip is decoded and appended once however many bars load it.
    int QoFindCollected(UINT resourceId, UINT bitmapId) const;
    void QoSetCollected(UINT resourceId, UINT bitmapId, int first);

private:
    struct Collected
    {
        UINT resourceId, bitmapId;
        int first;
    };
    std::vector<Collected> m_collected;
    std::unique_ptr<wxImage> m_strip;
    SIZE m_size{16, 16};
    std::u16string m_path;
    BOOL m_readOnly = FALSE;
    BOOL m_modified = FALSE;
};

// The command image collection: the image of each command in the toolbars' shared images.
class CCommandManager
{
public:
    void SetCmdImage(UINT command, int image, BOOL userImage);
    int GetCmdImage(UINT command, BOOL userImage = FALSE) const;
    void ClearCmdImage(UINT command);
    void ClearAllCmdImages();

private:
    std::vector<std::pair<UINT, int>> m_images;
    std::vector<std::pair<UINT, int>> m_userImages;
};

CCommandManager* GetCmdMgr();

class CMFCToolBar : public CPane
{
    DECLARE_DYNAMIC(CMFCToolBar)
public:
    CMFCToolBar();
    ~CMFCToolBar() override;
    using CPane::CreateEx;
    BOOL DestroyWindow() override;

    virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT,
                          DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                          CRect borders = CRect(1, 1, 1, 1), UINT id = AFX_IDW_TOOLBAR);
    // The buttons of a toolbar resource with the images of its bitmap (added to the command image
    // collection); the frame then gets AFX_WM_RESETTOOLBAR with the resource id.
    virtual BOOL LoadToolBar(UINT resourceId, UINT coldResId = 0, UINT menuResId = 0, BOOL locked = FALSE,
                             UINT disabledResId = 0, UINT menuDisabledResId = 0, UINT hotResId = 0);
    // Puts back the buttons of the resource the bar was loaded from and tells the frame.
    virtual BOOL RestoreOriginalState();
    UINT GetResourceID() const { return m_resourceId; }

    // Buttons: the toolbar keeps a copy of what it is given.
    int InsertButton(const CMFCToolBarButton& button, INT_PTR index = -1);
    int InsertSeparator(INT_PTR index = -1);
    BOOL RemoveButton(int index);
    void RemoveAllButtons();
    int GetCount() const { return int(m_buttons.size()); }
    CMFCToolBarButton* GetButton(int index) const;
    int CommandToIndex(UINT id, int start = 0) const;
    UINT GetItemID(int index) const;
    // The buttons with the command id on every toolbar that exists, in the order the toolbars were
    // made; the count found.
    static int GetCommandButtons(UINT id, std::vector<CMFCToolBarButton*>& buttons);
    // Puts a copy of the button in place of every button with the command id; the count replaced.
    int ReplaceButton(UINT id, const CMFCToolBarButton& button, BOOL all = FALSE);
    // Shows the buttons again after changes to them.
    void AdjustLayout();

    void EnableCustomizeButton(BOOL enable, int customizeCommand, LPCWSTR text, BOOL quickCustomize = TRUE);
    // TRUE while the customisation dialog is open.
    static BOOL IsCustomizeMode();
    // Layer: the customisation dialog opened (TRUE) or closed.
    static void QoSetCustomizeMode(BOOL customizing);
    BOOL IsCustomizeButtonEnabled() const { return m_customizeCommand != 0; }
    int GetCustomizeCommand() const { return m_customizeCommand; }

    // Asks the target for the state of each button (CCmdUI), as idle time does.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

    // The buttons' state under the profile's registry path ("ToolBar-<id>").
    virtual BOOL SaveState(LPCWSTR profileName = nullptr, int index = -1, UINT id = UINT(-1));
    virtual BOOL LoadState(LPCWSTR profileName = nullptr, int index = -1, UINT id = UINT(-1));

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    bool QoIsToolBarPane() const override { return true; }
    void QoDescribe(wxAuiPaneInfo& info) const override;

    // The collection's images, the user images, and adding a toolbar resource to the collection.
    static CMFCToolBarImages* GetImages();
    static CMFCToolBarImages* GetUserImages();
    // The list user buttons draw from; null unregisters it (a list unregisters itself as it goes).
    static BOOL SetUserImages(CMFCToolBarImages* images);
    static BOOL AddToolBarForImageCollection(UINT resourceId, UINT bitmapId = 0, UINT coldId = 0,
                                             UINT menuId = 0, UINT disabledId = 0, UINT menuDisabledId = 0);

    // Layer: the toolkit toolbar, a button's state in it, and its texts.
    wxAuiToolBar* QoGetToolBar() const { return m_bar; }
    bool QoIsButtonEnabled(int index) const;
    bool QoIsButtonChecked(int index) const;
    std::u16string QoGetTooltip(int index) const;
    std::u16string QoGetStatusText(int index) const;
    // Layer: as if the user clicked the button (the command goes to the frame).
    void QoClick(int index);

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CFrameWnd* QoTargetFrame() const;

    // Shows the buttons as they are now, or once the frame's deferred layout ends (QoRebuildLater).
    void QoRebuild();
    void QoRebuildNow() override;

    // The profile's key for the state of this bar ("ToolBar-<id>", the bar's control id for -1).
    std::u16string RegistryPath(LPCWSTR profileName, int index, UINT id) const;
    // A list of buttons under a key, in the layer's own format; reading gives the whole list or
    // nothing (FALSE, the list untouched).
    static BOOL QoWriteButtons(const std::u16string& path,
                               const std::vector<std::unique_ptr<CMFCToolBarButton>>& buttons);
    static BOOL QoReadButtons(const std::u16string& path,
                              std::vector<std::unique_ptr<CMFCToolBarButton>>& buttons);
    // The bar's buttons become these, and show.
    void QoReplaceButtons(std::vector<std::unique_ptr<CMFCToolBarButton>> buttons);

    std::vector<std::unique_ptr<CMFCToolBarButton>> m_buttons;
    UINT m_resourceId = 0;

private:
    void OnToolbarRightClick(int screenX, int screenY);
    void ShowStatusFor(int index);

    wxAuiToolBar* m_bar = nullptr;
    int m_customizeCommand = 0;
    std::u16string m_customizeText;
    int m_statusIndex = -1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Layer: the registry path of the application's feature-pack state for a postfix: under the
// profile (a path below HKEY_CURRENT_USER) when one is given, else the application's section path;
// it ends with a backslash.
std::u16string QoGetRegPath(LPCWSTR postfix, LPCWSTR profileName = nullptr);
