/*
 * Keeps each toolbar as a list of button objects and fills a wxAuiToolBar from that list after a
 * change. Clicks, dropdown choices and combo box selections go as WM_COMMAND to the frame that
 * QoTargetFrame finds; in idle time the same frame is asked for the buttons' states, which are
 * kept in their style bits. Pictures come from one strip shared by the toolbars, looked up through
 * the command manager, or from a registered user strip. A tool's id is its button's position plus
 * firstToolId, so it holds only until the list changes. Button lists are saved and restored as a
 * byte archive in the settings store.
 */
#include "platform/mfc/ToolBar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include <wx/aui/auibar.h>
#include <wx/aui/aui.h>
#include <wx/control.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"
#include "platform/win32/ResourceModule.h"

IMPLEMENT_DYNCREATE(CMFCToolBarButton, CCmdTarget)
IMPLEMENT_DYNCREATE(CMFCToolBarMenuButton, CMFCToolBarButton)
IMPLEMENT_DYNCREATE(CMFCToolBarComboBoxButton, CMFCToolBarButton)
IMPLEMENT_DYNAMIC(CMFCToolBar, CPane)

namespace
{
// Images without alpha use this colour for what is not drawn, as image strips are painted.
const unsigned char transparent[3] = {192, 192, 192};
// Toolkit ids, not commands: tools count up from 1, the customise entry is 30000 and dropdown
// entries count up from 31000. The ranges must not meet, since the event handlers tell the sources
// apart by id.
const int firstToolId = 1;
const int customizeToolId = 30000;
const int firstMenuItemId = 31000;
const uint32_t stateMagic = 0x31425451; // "QTB1"

std::u16string LoadText(UINT id)
{
    HINSTANCE module = AfxFindStringResourceHandle(id);
    if (module == nullptr)
        return {};
    std::u16string text(4096, u'\0');
    // LoadStringW returns the number of characters it copied, so this cuts the buffer to the text;
    // a return of 0 leaves it empty.
    text.resize(size_t(LoadStringW(module, id, text.data(), int(text.size()))));
    return text;
}

// The bytes of a resource of the first module that has it, or null.
const std::vector<BYTE>* ResourceBytes(UINT id, LPCWSTR type, std::vector<BYTE>& out)
{
    // An integer id is passed as a pointer whose value is the number itself, and only the id's low
    // 16 bits take part.
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(uintptr_t(WORD(id)));
    HINSTANCE module = AfxFindResourceHandle(name, type);
    HRSRC found = module != nullptr ? FindResourceW(module, name, type) : nullptr;
    if (found == nullptr)
        return nullptr;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    out.assign(data, data + SizeofResource(module, found));
    return &out;
}

// A toolbar resource: version 1, image width and height, count, then the command ids (0: separator).
bool ReadToolBarResource(UINT id, std::vector<UINT>& commands, SIZE& imageSize)
{
    std::vector<BYTE> bytes;
    if (ResourceBytes(id, RT_TOOLBAR, bytes) == nullptr || bytes.size() < 8)
        return false;
    // Words are stored low byte first, so the bytes 0x10 0x00 read as 16. The lambda checks no
    // range; the size tests around it do that.
    auto word = [&](size_t at) { return UINT(bytes[at] | (bytes[at + 1] << 8)); };
    const UINT count = word(6);
    // Three entries need 8 + 3 * 2 = 14 bytes; a longer resource is accepted and its tail ignored.
    if (word(0) != 1 || bytes.size() < 8 + size_t(count) * 2)
        return false;
    // The outputs are written only after the checks, so on false the caller keeps its own image
    // size and command list.
    imageSize = SIZE{LONG(word(2)), LONG(word(4))};
    commands.clear();
    for (UINT i = 0; i < count; ++i)
        commands.push_back(word(8 + size_t(i) * 2));
    return true;
}

// A bitmap resource as an image: a whole image file, or a device-independent bitmap without its
// file header as resources keep them.
bool DecodeImage(const std::vector<BYTE>& bytes, wxImage& image)
{
    // Keeps the toolkit from reporting an image it cannot read; the caller learns it from the
    // return value alone.
    wxLogNull quiet;
    // The strips are PNG files; a program need not have installed the toolkit's PNG reader.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    {
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        return image.LoadFile(stream, wxBITMAP_TYPE_BMP);
    }
    {
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        if (wxImage::CanRead(stream))
        {
            // A fresh stream makes loading start at the first byte, wherever the probe left the
            // other one.
            wxMemoryInputStream again(bytes.data(), bytes.size());
            return image.LoadFile(again);
        }
    }
    // What remains is taken for a bitmap without its file header; the fields read below lie within
    // the 40 bytes of a BITMAPINFOHEADER.
    if (bytes.size() < 40)
        return false;
    const uint32_t headerSize = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
    const uint32_t bits = bytes[14] | (bytes[15] << 8);
    uint32_t colours = bytes[32] | (bytes[33] << 8) | (bytes[34] << 16) | (uint32_t(bytes[35]) << 24);
    // A colour count of 0 stands for the full palette at 8 bits or less: 4 bits give 16 entries.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    // Counts the file header, the info header and 4 bytes for each palette entry: a 40-byte header
    // with 256 colours gives 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + headerSize + colours * 4;
    std::vector<BYTE> file(14, 0);
    const uint32_t total = uint32_t(bytes.size() + 14);
    file[0] = 'B';
    file[1] = 'M';
    // The file header gets its total size at byte 2 and the pixels' offset at byte 10; its
    // reserved fields stay zero.
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &offset, 4);
    file.insert(file.end(), bytes.begin(), bytes.end());
    wxMemoryInputStream stream(file.data(), file.size());
    return image.LoadFile(stream, wxBITMAP_TYPE_BMP);
}

// Writes depth first: the count, then for each item its id, its text and its own list, so an item
// without children ends in a count of 0. ReadItems depends on this order.
void WriteItems(QoButtonArchive& archive, const std::vector<QoMenuItem>& items)
{
    archive.Write(uint32_t(items.size()));
    for (const QoMenuItem& item : items)
    {
        archive.Write(item.id);
        archive.Write(item.text);
        WriteItems(archive, item.items);
    }
}

// Bounds what stored bytes can ask for: at most 4096 items in a list and a limited nesting. An
// item without children still reads its empty list one level deeper, so items can sit at depths 0
// to 15. On false the list may be partly filled, and the caller has to drop it.
bool ReadItems(QoButtonArchive& archive, std::vector<QoMenuItem>& items, int depth)
{
    uint32_t count = 0;
    if (depth > 16 || !archive.Read(count) || count > 4096)
        return false;
    items.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        QoMenuItem item;
        uint32_t id = 0;
        if (!archive.Read(id) || !archive.Read(item.text) || !ReadItems(archive, item.items, depth + 1))
            return false;
        item.id = id;
        items.push_back(std::move(item));
    }
    return true;
}

// Ids are given out in the order of appending through all levels, as submenus push into the same
// vector: the entry with id firstMenuItemId + n stands for commands[n]. An item with children
// becomes a submenu whatever its id; the parent menu owns that submenu.
void AppendMenu(wxMenu* menu, const std::vector<QoMenuItem>& items, std::vector<UINT>& commands)
{
    for (const QoMenuItem& item : items)
    {
        if (!item.items.empty())
        {
            auto* sub = new wxMenu;
            AppendMenu(sub, item.items, commands);
            menu->AppendSubMenu(sub, QoWxString(item.text.c_str()));
        }
        else if (item.id == 0)
            menu->AppendSeparator();
        else
        {
            menu->Append(firstMenuItemId + int(commands.size()), QoWxString(item.text.c_str()));
            commands.push_back(item.id);
        }
    }
}
} // namespace

// --- Archive ---

void QoButtonArchive::Write(uint32_t value)
{
    // Low byte first on any host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(BYTE(value >> (8 * i)));
}

void QoButtonArchive::Write(const std::u16string& text)
{
    // The length counts UTF-16 units and no terminator is stored, so a text of two units takes 4 +
    // 4 = 8 bytes.
    Write(uint32_t(text.size()));
    for (char16_t c : text)
    {
        m_bytes.push_back(BYTE(c));
        m_bytes.push_back(BYTE(c >> 8));
    }
}

bool QoButtonArchive::Read(uint32_t& value)
{
    // A failure sticks: once m_failed is set, later reads fail as well, which lets callers chain
    // them with ||. The return expression sets the flag and yields false. m_at moves on only after
    // the remaining bytes were checked, so the subtraction does not wrap.
    if (m_failed || m_bytes.size() - m_at < 4)
        return !(m_failed = true);
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(m_bytes[m_at++]) << (8 * i);
    return true;
}

bool QoButtonArchive::Read(int& value)
{
    uint32_t raw = 0;
    if (!Read(raw))
        return false;
    // Signed fields are written through uint32_t, so an image index of -1 is stored as 0xFFFFFFFF
    // and comes back as -1 here.
    value = int(int32_t(raw));
    return true;
}

bool QoButtonArchive::Read(std::u16string& text)
{
    uint32_t length = 0;
    if (!Read(length))
        return false;
    // Halving the remaining bytes, rather than doubling the length, cannot overflow, and a false
    // length is refused before any text is built.
    if ((m_bytes.size() - m_at) / 2 < length)
        return !(m_failed = true);
    text.clear();
    for (uint32_t i = 0; i < length; ++i, m_at += 2)
        text += char16_t(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
    return true;
}

// --- Buttons ---

CMFCToolBarButton::CMFCToolBarButton(UINT id, int image, LPCWSTR text, BOOL userImage, BOOL locked)
    : m_nID(id), m_strText(text != nullptr ? text : u""), m_bUserButton(userImage), m_bLocked(locked)
{
    // Must run after m_bUserButton is set by the initialisers, as that flag decides which index
    // receives the image.
    SetImage(image);
}

// Changes only the index for the strip the button draws from at present; the other index keeps its
// value, and both are copied and saved.
void CMFCToolBarButton::SetImage(int image)
{
    if (m_bUserButton)
        m_iUserImage = image;
    else
        m_iImage = image;
}

// Copies what describes the button but leaves m_parent alone; a copy learns its toolbar through
// OnChangeParentWnd.
void CMFCToolBarButton::CopyFrom(const CMFCToolBarButton& source)
{
    m_nID = source.m_nID;
    m_nStyle = source.m_nStyle;
    m_strText = source.m_strText;
    m_bText = source.m_bText;
    m_bImage = source.m_bImage;
    m_bUserButton = source.m_bUserButton;
    m_bLocked = source.m_bLocked;
    m_iImage = source.m_iImage;
    m_iUserImage = source.m_iUserImage;
}

// The order of the fields and the flag bits are the stored format, which QoLoad has to mirror.
// Text, image and user button together, without the lock, give 1 + 2 + 4 = 7. Derived buttons
// append their own fields after these.
void CMFCToolBarButton::QoSave(QoButtonArchive& archive) const
{
    archive.Write(m_nID);
    archive.Write(m_nStyle);
    archive.Write(m_strText);
    archive.Write(
        uint32_t((m_bText ? 1 : 0) | (m_bImage ? 2 : 0) | (m_bUserButton ? 4 : 0) | (m_bLocked ? 8 : 0)));
    archive.Write(uint32_t(m_iImage));
    archive.Write(uint32_t(m_iUserImage));
}

BOOL CMFCToolBarButton::QoLoad(QoButtonArchive& archive)
{
    uint32_t flags = 0;
    // A read that fails midway leaves the earlier fields already changed, so loading belongs on a
    // new object that can be thrown away, as QoReadButtons does it.
    if (!archive.Read(m_nID) || !archive.Read(m_nStyle) || !archive.Read(m_strText) || !archive.Read(flags) ||
        !archive.Read(m_iImage) || !archive.Read(m_iUserImage))
        return FALSE;
    m_bText = (flags & 1) != 0;
    m_bImage = (flags & 2) != 0;
    m_bUserButton = (flags & 4) != 0;
    m_bLocked = (flags & 8) != 0;
    return TRUE;
}

void CMFCToolBarButton::OnChangeParentWnd(CWnd* parent)
{
    // Null, or a window that is not a toolbar, leaves the button without a parent toolbar.
    m_parent = dynamic_cast<CMFCToolBar*>(parent);
}

CMFCToolBarMenuButton::CMFCToolBarMenuButton(UINT id, std::vector<QoMenuItem> items, int image, LPCWSTR text,
                                             BOOL userTool)
    : CMFCToolBarButton(id, image, text, userTool), m_items(std::move(items))
{
}

// The entries are taken over as items here; CreateMenu later builds a new menu from them instead
// of handing this one back.
CMFCToolBarMenuButton::CMFCToolBarMenuButton(UINT id, HMENU menu, int image, LPCWSTR text, BOOL userTool)
    : CMFCToolBarButton(id, image, text, userTool), m_items(QoMenuItemsFromMenu(menu))
{
}

namespace
{
// Follows the same rule as the toolkit version: children make a submenu whatever the id, and
// otherwise id 0 makes a separator. The entries here carry the command ids themselves, not
// positions in a list.
void AppendItemsTo(HMENU menu, const std::vector<QoMenuItem>& items)
{
    for (const QoMenuItem& item : items)
    {
        if (!item.items.empty())
        {
            HMENU sub = CreatePopupMenu();
            AppendItemsTo(sub, item.items);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text.c_str());
        }
        else if (item.id == 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, item.id, item.text.c_str());
    }
}
} // namespace

// Each call builds a new menu and no handle to it is kept, so destroying it falls to the caller.
HMENU CMFCToolBarMenuButton::CreateMenu() const
{
    HMENU menu = CreatePopupMenu();
    AppendItemsTo(menu, m_items);
    return menu;
}

void CMFCToolBarMenuButton::CopyFrom(const CMFCToolBarButton& source)
{
    CMFCToolBarButton::CopyFrom(source);
    // A source of another kind gives only the common fields; the items this button had stay.
    if (const auto* menu = dynamic_cast<const CMFCToolBarMenuButton*>(&source))
        m_items = menu->m_items;
}

void CMFCToolBarMenuButton::QoSave(QoButtonArchive& archive) const
{
    CMFCToolBarButton::QoSave(archive);
    WriteItems(archive, m_items);
}

BOOL CMFCToolBarMenuButton::QoLoad(QoButtonArchive& archive)
{
    // Reads in the order QoSave writes, the common fields before the items, and stops at the first
    // part that fails.
    return CMFCToolBarButton::QoLoad(archive) && ReadItems(archive, m_items, 0);
}

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton() = default;

// A width of 0 or less becomes 150, because QoLoad refuses a stored width that is not positive.
CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(UINT id, int image, DWORD style, int width)
    : CMFCToolBarButton(id, image), m_iWidth(width > 0 ? width : 150), m_dwStyle(style)
{
}

CMFCToolBarComboBoxButton::~CMFCToolBarComboBoxButton()
{
    DropCombo();
}

void CMFCToolBarComboBoxButton::DropCombo()
{
    // The member is emptied before the window is destroyed, so code that runs during the
    // destruction finds no combo box here. A second call does nothing.
    if (CComboBox* combo = std::exchange(m_combo, nullptr))
    {
        combo->DestroyWindow();
        delete combo;
    }
}

void CMFCToolBarComboBoxButton::CopyFrom(const CMFCToolBarButton& source)
{
    CMFCToolBarButton::CopyFrom(source);
    if (const auto* combo = dynamic_cast<const CMFCToolBarComboBoxButton*>(&source))
    {
        m_iWidth = combo->m_iWidth;
        m_dwStyle = combo->m_dwStyle;
        m_items = combo->m_items;
        m_selected = combo->m_selected;
        // If this button already has a control, it must show the copied items and choice at once.
        FillCombo();
    }
}

// After the common fields come width, style, item count, the pairs of text and data, and last the
// choice. Item data is stored in 32 bits, so values within that range come back unchanged.
void CMFCToolBarComboBoxButton::QoSave(QoButtonArchive& archive) const
{
    CMFCToolBarButton::QoSave(archive);
    archive.Write(uint32_t(m_iWidth));
    archive.Write(m_dwStyle);
    archive.Write(uint32_t(m_items.size()));
    for (const auto& [text, data] : m_items)
    {
        archive.Write(text);
        archive.Write(uint32_t(data));
    }
    archive.Write(uint32_t(m_selected));
}

BOOL CMFCToolBarComboBoxButton::QoLoad(QoButtonArchive& archive)
{
    uint32_t count = 0;
    if (!CMFCToolBarButton::QoLoad(archive) || !archive.Read(m_iWidth) || !archive.Read(m_dwStyle) ||
        !archive.Read(count) || count > 65536)
        return FALSE;
    // Later failures leave the list partly read; like the base version this relies on the caller
    // dropping the button.
    m_items.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        std::u16string text;
        uint32_t data = 0;
        if (!archive.Read(text) || !archive.Read(data))
            return FALSE;
        m_items.emplace_back(std::move(text), DWORD_PTR(data));
    }
    // The choice can be checked only now that the items are known: with 3 items, -1 (none) to 2
    // pass. The width must lie between 1 and 4096.
    if (!archive.Read(m_selected) || m_selected < -1 || m_selected >= int(m_items.size()) || m_iWidth <= 0 ||
        m_iWidth > 4096)
        return FALSE;
    FillCombo();
    return TRUE;
}

// The control takes the button's command id as its own id. Ownership goes to the caller, which
// keeps it in m_combo until DropCombo destroys and deletes it; null means that creation failed.
CComboBox* CMFCToolBarComboBoxButton::CreateCombo(CWnd* parent, const RECT& rect)
{
    auto* combo = new CComboBox;
    if (!combo->Create(m_dwStyle | WS_CHILD | WS_VISIBLE, rect, parent, m_nID))
    {
        delete combo;
        return nullptr;
    }
    return combo;
}

// A change of parent destroys the old control, even when the parent is the same, and makes a new
// one if the new parent has a window. Nothing is lost by that, as items and choice live in the
// button and FillCombo puts them back.
void CMFCToolBarComboBoxButton::OnChangeParentWnd(CWnd* parent)
{
    CMFCToolBarButton::OnChangeParentWnd(parent);
    DropCombo();
    if (parent == nullptr || parent->GetSafeHwnd() == nullptr)
        return;
    m_combo = CreateCombo(parent, CRect(0, 0, m_iWidth, 24));
    if (m_combo != nullptr)
    {
        // The native height is known only once the control exists, so the 24 used to create it is
        // provisional; the final height is at least 16.
        const int height = std::max(m_combo->QoGetNativeHeight(), 16);
        m_combo->MoveWindow(0, 0, m_iWidth, height);
    }
    FillCombo();
}

// Moves a living control out of another button instead of making a new one. This button must have
// none yet, and the other must sit in the same parent and agree in class, id and style, which were
// fixed when the control was created. On false neither button has changed.
bool CMFCToolBarComboBoxButton::QoTakeControlOf(CMFCToolBarComboBoxButton& shown, CWnd* parent)
{
    if (m_combo != nullptr || shown.m_combo == nullptr || &shown == this || parent == nullptr ||
        parent->GetSafeHwnd() == nullptr || shown.m_parent != parent || shown.GetRuntimeClass() != GetRuntimeClass() ||
        shown.m_nID != m_nID || shown.m_dwStyle != m_dwStyle)
        return false;
    // The base version on purpose: this class's own override would make a control, which is what
    // is being avoided.
    CMFCToolBarButton::OnChangeParentWnd(parent);
    m_combo = std::exchange(shown.m_combo, nullptr);
    // As a control made now: enabled, of this button's width, with its items and choice. Its height
    // is the one measured when it was made.
    m_combo->EnableWindow(TRUE);
    CRect area;
    m_combo->GetClientRect(&area);
    if (area.Width() != m_iWidth)
        m_combo->MoveWindow(0, 0, m_iWidth, area.Height());
    FillCombo();
    return true;
}

CWnd* CMFCToolBarComboBoxButton::QoGetControl() const
{
    return m_combo;
}

// Brings the control in line with m_items and m_selected, which hold the real state. Without a
// control it does nothing, so the list can be filled before a parent exists.
void CMFCToolBarComboBoxButton::FillCombo()
{
    if (m_combo == nullptr)
        return;
    m_combo->ResetContent();
    for (const auto& item : m_items)
        m_combo->AddString(item.first.c_str());
    m_combo->SetCurSel(m_selected);
}

INT_PTR CMFCToolBarComboBoxButton::AddItem(LPCWSTR text, DWORD_PTR data)
{
    // A null text is refused with -1; otherwise the new item's index in m_items is returned.
    if (text == nullptr)
        return -1;
    m_items.emplace_back(text, data);
    if (m_combo != nullptr)
        m_combo->AddString(text);
    return INT_PTR(m_items.size() - 1);
}

// A negative index asks for the current choice, and if nothing is chosen the result is null. The
// pointer leads into the stored text, so it is good only until the items change.
LPCWSTR CMFCToolBarComboBoxButton::GetItem(int index) const
{
    if (index < 0)
        index = m_selected;
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].first.c_str() : nullptr;
}

// Resolves a negative index like GetItem. A result of 0 may mean either no such item or an item
// whose data is 0.
DWORD_PTR CMFCToolBarComboBoxButton::GetItemData(int index) const
{
    if (index < 0)
        index = m_selected;
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].second : 0;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(int index, BOOL)
{
    // -1 is a valid request and clears the choice; lower values and those past the last item fail
    // and change nothing.
    if (index < -1 || index >= int(m_items.size()))
        return FALSE;
    m_selected = index;
    if (m_combo != nullptr)
        m_combo->SetCurSel(index);
    return TRUE;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(DWORD_PTR data)
{
    // The first item with this data wins. The two-argument call reaches the overload that takes an
    // index.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].second == data)
            return SelectItem(int(i), FALSE);
    return FALSE;
}

void CMFCToolBarComboBoxButton::RemoveAllItems()
{
    m_items.clear();
    // The choice has to go with the items, or it would point past the end of the empty list.
    m_selected = -1;
    if (m_combo != nullptr)
        m_combo->ResetContent();
}

// Takes the user's choice from the control into m_selected. WindowProc calls it before it sends
// the command, so that the frame's handler already reads the new item.
void CMFCToolBarComboBoxButton::QoSelectionChanged()
{
    if (m_combo != nullptr)
        m_selected = m_combo->GetCurSel();
}

// --- Images ---

CMFCToolBarImages::CMFCToolBarImages() = default;
CMFCToolBarImages::~CMFCToolBarImages()
{
    // The toolbars draw user buttons from the registered list: it must not outlive its object.
    if (CMFCToolBar::GetUserImages() == this)
        CMFCToolBar::SetUserImages(nullptr);
}

int CMFCToolBarImages::GetCount() const
{
    // Counts whole images only: a strip 80 pixels wide with images of 16 holds 5. No strip, or no
    // width to divide by, counts as 0.
    return m_strip != nullptr && m_strip->IsOk() && m_size.cx > 0 ? m_strip->GetWidth() / m_size.cx : 0;
}

void CMFCToolBarImages::Clear()
{
    // Strip and collection records go together, because a record's first index points into the
    // strip. The image size stays.
    m_strip.reset();
    m_collected.clear();
    m_modified = FALSE;
}

void CMFCToolBarImages::SetImageSize(SIZE size, BOOL)
{
    // A size without two positive sides is ignored, as the width is used as a divisor when images
    // are counted.
    if (size.cx > 0 && size.cy > 0)
        m_size = size;
}

// Adds a strip's images to the right of those already held and returns the index of the first one,
// or -1 if the source is not usable or is narrower than a single image. Works on a copy, so the
// source keeps its pixels.
int CMFCToolBarImages::QoAddStrip(const wxImage& source)
{
    if (!source.IsOk() || source.GetWidth() < m_size.cx)
        return -1;
    wxImage strip = source.Copy();
    if (!strip.HasAlpha())
    {
        // The strip's background colour is what is not drawn.
        strip.InitAlpha();
        for (int y = 0; y < strip.GetHeight(); ++y)
            for (int x = 0; x < strip.GetWidth(); ++x)
                if (strip.GetRed(x, y) == transparent[0] && strip.GetGreen(x, y) == transparent[1] &&
                    strip.GetBlue(x, y) == transparent[2])
                    strip.SetAlpha(x, y, 0);
    }
    // Only whole images are kept: 100 pixels at 16 each give 6, and the resize cuts the strip to
    // 96 and to the height of one image.
    const int count = strip.GetWidth() / m_size.cx;
    strip.Resize(wxSize(count * m_size.cx, m_size.cy), wxPoint(0, 0));
    // The new images begin where the old ones end: with 5 images present the first new one gets
    // index 5. It has to be read before the strips are joined.
    const int first = GetCount();
    if (first == 0)
        m_strip = std::make_unique<wxImage>(strip);
    else
    {
        wxImage joined(m_strip->GetWidth() + strip.GetWidth(), m_size.cy);
        joined.InitAlpha();
        // Clear to start with: the images are laid over it, and their clear parts stay clear.
        std::memset(joined.GetAlpha(), 0, size_t(joined.GetWidth()) * size_t(joined.GetHeight()));
        joined.Paste(*m_strip, 0, 0, wxIMAGE_ALPHA_BLEND_COMPOSE);
        joined.Paste(strip, m_strip->GetWidth(), 0, wxIMAGE_ALPHA_BLEND_COMPOSE);
        *m_strip = joined;
    }
    return first;
}

// Finds where the strip of this pair of ids begins, or -1; it lets AddToolBarForImageCollection
// skip a strip that was added before.
int CMFCToolBarImages::QoFindCollected(UINT resourceId, UINT bitmapId) const
{
    for (const Collected& collected : m_collected)
        if (collected.resourceId == resourceId && collected.bitmapId == bitmapId)
            return collected.first;
    return -1;
}

void CMFCToolBarImages::QoSetCollected(UINT resourceId, UINT bitmapId, int first)
{
    m_collected.push_back({resourceId, bitmapId, first});
}

BOOL CMFCToolBarImages::Load(UINT resourceId, HINSTANCE, BOOL add)
{
    std::vector<BYTE> bytes;
    wxImage image;
    if (ResourceBytes(resourceId, RT_BITMAP, bytes) == nullptr || !DecodeImage(bytes, image))
        return FALSE;
    // Comes after the decoding, so a resource that cannot be read leaves the present images alone.
    if (!add)
        Clear();
    // Images from a resource must not be written to a file, so Save refuses this list from now on,
    // even when given a path.
    m_readOnly = TRUE;
    return QoAddStrip(image) >= 0;
}

BOOL CMFCToolBarImages::Load(LPCWSTR path, DWORD maxFileSize)
{
    if (path == nullptr || *path == 0)
        return FALSE;
    const wxString name = QoWxString(path);
    struct stat info
    {
    };
    // The size and kind are checked before the toolkit opens the file, so directories, devices and
    // files above the limit are never decoded.
    if (stat(name.utf8_str().data(), &info) != 0 || !S_ISREG(info.st_mode) ||
        uint64_t(info.st_size) > maxFileSize)
        return FALSE;
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(name) || !image.IsOk())
        return FALSE;
    // From here on the old images are gone: a picture narrower than one image makes the call fail
    // and leaves the list empty.
    Clear();
    if (QoAddStrip(image) < 0)
        return FALSE;
    // Remembered so that Save without a path writes back to the same file.
    m_path = path;
    m_readOnly = FALSE;
    return TRUE;
}

BOOL CMFCToolBarImages::Save(LPCWSTR path)
{
    // A null or empty path means the file the images were loaded from; without such a file there
    // is no target and the call fails.
    const std::u16string target = path != nullptr && *path != 0 ? std::u16string(path) : m_path;
    if (m_readOnly || target.empty() || m_strip == nullptr)
        return FALSE;
    // A bitmap file keeps no alpha: what is not drawn gets the strip's background colour.
    wxImage out(m_strip->GetWidth(), m_strip->GetHeight());
    for (int y = 0; y < out.GetHeight(); ++y)
        for (int x = 0; x < out.GetWidth(); ++x)
        {
            // An alpha of 127 or less is written as background, 128 or more keeps its colour. When
            // the file is loaded again, QoAddStrip turns that background clear.
            const bool clear = m_strip->HasAlpha() && m_strip->GetAlpha(x, y) < 128;
            out.SetRGB(x, y, clear ? transparent[0] : m_strip->GetRed(x, y),
                       clear ? transparent[1] : m_strip->GetGreen(x, y),
                       clear ? transparent[2] : m_strip->GetBlue(x, y));
        }
    wxLogNull quiet;
    if (!out.SaveFile(QoWxString(target.c_str()), wxBITMAP_TYPE_BMP))
        return FALSE;
    m_modified = FALSE;
    return TRUE;
}

wxBitmap CMFCToolBarImages::QoGetBitmap(int image, bool disabled) const
{
    // An index outside the strip still gives a bitmap of the usual size, fully clear, so a button
    // without a picture takes the same room as the others.
    if (image < 0 || image >= GetCount())
    {
        wxImage empty(m_size.cx, m_size.cy);
        empty.InitAlpha();
        std::memset(empty.GetAlpha(), 0, size_t(m_size.cx * m_size.cy));
        return wxBitmap(empty);
    }
    // Images lie side by side in one row: with a width of 16, image 3 starts at x 48.
    wxImage one = m_strip->GetSubImage(wxRect(image * m_size.cx, 0, m_size.cx, m_size.cy));
    return wxBitmap(disabled ? one.ConvertToDisabled() : one);
}

BOOL CMFCToolBarImages::Draw(CDC* dc, int x, int y, int image, BOOL disabled) const
{
    // Unlike QoGetBitmap, which answers with a clear picture, drawing refuses an index outside the
    // strip and returns FALSE.
    if (dc == nullptr || dc->QoGetWxDC() == nullptr || image < 0 || image >= GetCount())
        return FALSE;
    dc->QoGetWxDC()->DrawBitmap(QoGetBitmap(image, disabled != FALSE), x, y, true);
    return TRUE;
}

// --- Command images ---

namespace
{
// Keeps at most one entry for a command by replacing the image of an existing one; the lookup can
// therefore stop at its first match.
void SetIn(std::vector<std::pair<UINT, int>>& table, UINT command, int image)
{
    for (auto& entry : table)
        if (entry.first == command)
        {
            entry.second = image;
            return;
        }
    table.emplace_back(command, image);
}
} // namespace

void CCommandManager::SetCmdImage(UINT command, int image, BOOL userImage)
{
    SetIn(userImage ? m_userImages : m_images, command, image);
}

// -1 means that the command has no image in the chosen table. LoadToolBar passes that value on to
// the button, which then shows its label.
int CCommandManager::GetCmdImage(UINT command, BOOL userImage) const
{
    for (const auto& entry : userImage ? m_userImages : m_images)
        if (entry.first == command)
            return entry.second;
    return -1;
}

void CCommandManager::ClearCmdImage(UINT command)
{
    // The command is removed from both tables, the shared images' and the user images'.
    for (auto* table : {&m_images, &m_userImages})
        table->erase(
            std::remove_if(table->begin(), table->end(), [&](const auto& e) { return e.first == command; }),
            table->end());
}

void CCommandManager::ClearAllCmdImages()
{
    m_images.clear();
    m_userImages.clear();
}

CCommandManager* GetCmdMgr()
{
    static CCommandManager manager;
    return &manager;
}

// --- Registry paths ---

std::u16string QoGetRegPath(LPCWSTR postfix, LPCWSTR profileName)
{
    std::u16string path;
    // A given name takes the place of the application's section path and gets a closing backslash
    // if it lacks one: "Main" and the postfix "ToolBar-5" give "Main\ToolBar-5\". With no name and
    // no CWinAppEx the path is just the postfix.
    if (profileName != nullptr && *profileName != 0)
    {
        path = profileName;
        if (path.back() != u'\\')
            path += u'\\';
    }
    else if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
        path = app->GetRegSectionPath();
    if (postfix != nullptr && *postfix != 0)
        path += std::u16string(postfix) + u"\\";
    return path;
}

// --- Toolbar ---

BEGIN_MESSAGE_MAP(CMFCToolBar, CPane)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace
{
// Never destroyed: a toolbar that outlives the static objects still leaves the list safely.
std::vector<CMFCToolBar*>& LiveToolBars()
{
    static auto* bars = new std::vector<CMFCToolBar*>;
    return *bars;
}
} // namespace

CMFCToolBar::CMFCToolBar()
{
    // Every toolbar enters the list on construction, window or not, so GetCommandButtons finds
    // buttons of toolbars that were never created.
    LiveToolBars().push_back(this);
}

CMFCToolBar::~CMFCToolBar()
{
    // Leaves the list first, so GetCommandButtons cannot reach a half-destroyed toolbar. The flag
    // is then lowered, which silences the bound handlers before the window's destruction can set
    // off events. The qualified call names this class's version, since a derived part is already
    // gone.
    std::erase(LiveToolBars(), this);
    *m_alive = false;
    CMFCToolBar::DestroyWindow();
}

BOOL CMFCToolBar::DestroyWindow()
{
    // The buttons' controls live in the toolkit toolbar, not among this window's children.
    for (auto& button : m_buttons)
        button->OnChangeParentWnd(nullptr);
    // Forgotten before the window goes, so that OnSize, QoRebuildNow and CalcFixedLayout treat the
    // toolkit toolbar as absent from here on.
    m_bar = nullptr;
    return CPane::DestroyWindow();
}

BOOL CMFCToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id)
{
    m_enabledAlignment = 0;
    // 100 by 26 is only a starting size; QoRebuildNow gives the window the size its tools need.
    return CPane::CreateEx(0, u"ToolBar", u"", style, CRect(0, 0, 100, 26), parent, id);
}

// Puts the toolkit toolbar into the host window and binds its events. Each handler keeps a copy of
// m_alive, which outlives this object and turns false in the destructor; a handler must test it
// before it touches a member.
int CMFCToolBar::OnCreate(LPCREATESTRUCT)
{
    wxWindow* host = QoGetWxWindow();
    m_bar = new wxAuiToolBar(host, wxID_ANY, wxPoint(0, 0), wxDefaultSize,
                             wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_TEXT | wxAUI_TB_PLAIN_BACKGROUND);
    m_bar->SetToolBitmapSize(wxSize(16, 16));
    auto alive = m_alive;
    m_bar->Bind(wxEVT_TOOL,
                [this, alive](wxCommandEvent& event)
                {
                    if (*alive)
                        QoClick(event.GetId() - firstToolId);
                });
    m_bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN,
                [this, alive](wxAuiToolBarEvent& event)
                {
                    const int index = event.GetId() - firstToolId;
                    auto* button = *alive ? dynamic_cast<CMFCToolBarMenuButton*>(GetButton(index)) : nullptr;
                    // Only a click on the arrow opens the menu here. Other clicks, and buttons
                    // that are not menu buttons, are left to the toolkit's own handling.
                    if (button == nullptr || !event.IsDropDownClicked())
                        return event.Skip();
                    wxMenu menu;
                    std::vector<UINT> commands;
                    AppendMenu(&menu, button->m_items, commands);
                    // The call returns when the menu has closed. Leaving it without a choice gives
                    // an id outside the range tested below; with 3 commands, 31000 to 31002 are
                    // accepted and lead to commands 0 to 2.
                    const int chosen =
                        m_bar->GetPopupMenuSelectionFromUser(menu, event.GetItemRect().GetBottomLeft());
                    if (chosen >= firstMenuItemId && chosen < firstMenuItemId + int(commands.size()))
                        if (CFrameWnd* frame = QoTargetFrame())
                            frame->SendMessage(WM_COMMAND, commands[size_t(chosen - firstMenuItemId)]);
                });
    auto rightClick = [this, alive](wxMouseEvent& event)
    {
        if (*alive)
        {
            const wxPoint screen = m_bar->ClientToScreen(event.GetPosition());
            OnToolbarRightClick(screen.x, screen.y);
        }
    };
    m_bar->Bind(wxEVT_RIGHT_UP, rightClick);
    m_bar->Bind(wxEVT_MOTION,
                [this, alive](wxMouseEvent& event)
                {
                    // Skipping lets the toolkit's own handling of the motion, such as
                    // highlighting, run as well.
                    event.Skip();
                    if (!*alive)
                        return;
                    wxAuiToolBarItem* item = m_bar->FindToolByPosition(event.GetX(), event.GetY());
                    // A position over no tool is passed as -1, which brings the idle message back.
                    ShowStatusFor(item != nullptr ? item->GetId() - firstToolId : -1);
                });
    m_bar->Bind(wxEVT_LEAVE_WINDOW,
                [this, alive](wxMouseEvent& event)
                {
                    event.Skip();
                    if (*alive)
                        ShowStatusFor(-1);
                });
    // This is what keeps the buttons' states current: in idle time the frame is asked again about
    // each command, and buttons whose command has no handler are disabled.
    m_bar->Bind(wxEVT_IDLE,
                [this, alive](wxIdleEvent& event)
                {
                    event.Skip();
                    if (*alive)
                        OnUpdateCmdUI(QoTargetFrame(), TRUE);
                });
    // The customise item of the overflow menu reaches the toolbar's window.
    host->Bind(wxEVT_MENU,
               [this, alive](wxCommandEvent& event)
               {
                   // Other menu events of the host window pass through here too and must be
                   // skipped for their own handlers. A command of 0 means that the customise entry
                   // is off.
                   if (!*alive || event.GetId() != customizeToolId || m_customizeCommand == 0)
                       return event.Skip();
                   if (CFrameWnd* frame = QoTargetFrame())
                       frame->SendMessage(WM_COMMAND, WPARAM(m_customizeCommand));
               });
    return 0;
}

void CMFCToolBar::OnSize(UINT, int cx, int cy)
{
    // Size messages may arrive while the toolkit toolbar does not exist, before OnCreate or after
    // DestroyWindow.
    if (m_bar != nullptr)
        m_bar->SetSize(0, 0, cx, cy);
}

LRESULT CMFCToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A non-zero lParam marks a notification from a control and holds its window handle; commands
    // from menus come with 0 and go on to the base class.
    if (message == WM_COMMAND && lParam != 0)
    {
        // A combo box chose an item: the command of its button goes to the frame.
        const HWND from = reinterpret_cast<HWND>(lParam);
        for (auto& button : m_buttons)
            if (auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(button.get());
                combo != nullptr && combo->GetComboBox() != nullptr &&
                combo->GetComboBox()->GetSafeHwnd() == from)
            {
                if (HIWORD(wParam) == CBN_SELCHANGE)
                {
                    // The choice is stored before the command is sent, since the frame's handler
                    // will ask the button for the selected item.
                    combo->QoSelectionChanged();
                    if (CFrameWnd* frame = QoTargetFrame())
                        frame->SendMessage(WM_COMMAND, WPARAM(combo->m_nID));
                }
                // Every notification from one of the toolbar's own combo boxes ends here, also
                // those that lead to no command.
                return 0;
            }
    }
    return CPane::WindowProc(message, wParam, lParam);
}

// Prefers the frame the pane is docked to, then takes the nearest frame among the window's
// parents. The result may be null, for instance before the toolbar has a parent, so callers have
// to test it.
CFrameWnd* CMFCToolBar::QoTargetFrame() const
{
    if (CFrameWnd* frame = GetDockSiteFrameWnd())
        return frame;
    for (CWnd* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
            return frame;
    return nullptr;
}

// The frame receives the toolbar's handle in wParam and the screen position in lParam, packed as
// 16 bits for each coordinate.
void CMFCToolBar::OnToolbarRightClick(int screenX, int screenY)
{
    if (CFrameWnd* frame = QoTargetFrame())
        frame->SendMessage(AFX_WM_TOOLBARMENU, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                           MAKELPARAM(screenX, screenY));
}

std::u16string CMFCToolBar::QoGetTooltip(int index) const
{
    const CMFCToolBarButton* button = GetButton(index);
    if (button == nullptr || button->IsSeparator())
        return {};
    const std::u16string text = LoadText(button->m_nID);
    const size_t newline = text.find(u'\n');
    // A command's string holds the status text, a line break and the tooltip: "Open a file\nOpen"
    // gives "Open". Without a line break the button's own text serves, less its mnemonic marks.
    if (newline != std::u16string::npos)
        return text.substr(newline + 1);
    std::u16string own = button->m_strText;
    own.erase(std::remove(own.begin(), own.end(), u'&'), own.end());
    return own;
}

std::u16string CMFCToolBar::QoGetStatusText(int index) const
{
    const CMFCToolBarButton* button = GetButton(index);
    if (button == nullptr || button->IsSeparator())
        return {};
    const std::u16string text = LoadText(button->m_nID);
    // Without a line break find gives npos, and substr then returns the whole string.
    return text.substr(0, text.find(u'\n'));
}

void CMFCToolBar::ShowStatusFor(int index)
{
    // Motion events arrive in quick succession; the frame's message is touched only when the
    // pointer reaches another tool.
    if (index == m_statusIndex)
        return;
    m_statusIndex = index;
    CFrameWnd* frame = QoTargetFrame();
    if (frame == nullptr)
        return;
    std::u16string text = QoGetStatusText(index);
    // Off the tools, or over one without status text, the idle message is shown: first the frame
    // is asked for it, and if that yields nothing the string resource is used.
    if (index < 0 || text.empty())
    {
        frame->GetMessageString(AFX_IDS_IDLEMESSAGE, text);
        if (text.empty())
            text = LoadText(AFX_IDS_IDLEMESSAGE);
    }
    frame->SetMessageText(text.c_str());
}

void CMFCToolBar::QoClick(int index)
{
    const CMFCToolBarButton* button = GetButton(index);
    // The button's style bits decide, so a click that arrives for a separator or a disabled button
    // sends no command.
    if (button == nullptr || button->IsSeparator() || !QoIsButtonEnabled(index))
        return;
    if (CFrameWnd* frame = QoTargetFrame())
        frame->SendMessage(WM_COMMAND, WPARAM(button->m_nID));
}

int CMFCToolBar::InsertButton(const CMFCToolBarButton& button, INT_PTR index)
{
    // The toolbar stores its own copy, and the caller keeps the original. Creating it through the
    // runtime class preserves the kind, so a combo box button stays one; if that yields no toolbar
    // button, a plain one takes the common fields.
    const CRuntimeClass* kind = button.GetRuntimeClass();
    std::unique_ptr<CMFCToolBarButton> copy(dynamic_cast<CMFCToolBarButton*>(kind->CreateObject()));
    if (copy == nullptr)
        copy = std::make_unique<CMFCToolBarButton>();
    copy->CopyFrom(button);
    // A negative index or one past the end appends. With 4 buttons, 4 is still a valid position
    // and also means the end.
    if (index < 0 || index > INT_PTR(m_buttons.size()))
        index = INT_PTR(m_buttons.size());
    // A combo box makes its control in this call, so it must come before the rebuild, which places
    // the control in the toolkit toolbar.
    copy->OnChangeParentWnd(this);
    m_buttons.insert(m_buttons.begin() + index, std::move(copy));
    QoRebuild();
    return int(index);
}

int CMFCToolBar::InsertSeparator(INT_PTR index)
{
    CMFCToolBarButton separator;
    separator.m_nStyle = TBBS_SEPARATOR;
    return InsertButton(separator, index);
}

BOOL CMFCToolBar::RemoveButton(int index)
{
    if (index < 0 || index >= int(m_buttons.size()))
        return FALSE;
    m_buttons[size_t(index)]->OnChangeParentWnd(nullptr);
    m_buttons.erase(m_buttons.begin() + index);
    // The buttons behind the removed one move down by one and their tool ids with them, so the
    // tools have to be made again.
    QoRebuild();
    return TRUE;
}

void CMFCToolBar::RemoveAllButtons()
{
    for (auto& button : m_buttons)
        button->OnChangeParentWnd(nullptr);
    m_buttons.clear();
    QoRebuild();
}

CMFCToolBarButton* CMFCToolBar::GetButton(int index) const
{
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[size_t(index)].get() : nullptr;
}

// A negative start counts as 0. Separators are passed over even when their id matches, so a search
// for 0 does not stop at them.
int CMFCToolBar::CommandToIndex(UINT id, int start) const
{
    for (int i = std::max(start, 0); i < int(m_buttons.size()); ++i)
        if (m_buttons[size_t(i)]->m_nID == id && !m_buttons[size_t(i)]->IsSeparator())
            return i;
    return -1;
}

UINT CMFCToolBar::GetItemID(int index) const
{
    const CMFCToolBarButton* button = GetButton(index);
    return button != nullptr ? button->m_nID : 0;
}

// Replaces the first button with this id, or all of them, by copies and returns how many were
// replaced. With 0 the toolbar is left as it was and not rebuilt.
int CMFCToolBar::ReplaceButton(UINT id, const CMFCToolBarButton& button, BOOL all)
{
    int replaced = 0;
    // The search goes on behind the button just replaced; from the start it would find a
    // replacement with the same id again and never end.
    for (int index = CommandToIndex(id); index >= 0; index = CommandToIndex(id, index + 1))
    {
        m_buttons[size_t(index)]->OnChangeParentWnd(nullptr);
        std::unique_ptr<CMFCToolBarButton> copy(
            dynamic_cast<CMFCToolBarButton*>(button.GetRuntimeClass()->CreateObject()));
        if (copy == nullptr)
            copy = std::make_unique<CMFCToolBarButton>();
        copy->CopyFrom(button);
        copy->OnChangeParentWnd(this);
        m_buttons[size_t(index)] = std::move(copy);
        ++replaced;
        if (!all)
            break;
    }
    if (replaced > 0)
        QoRebuild();
    return replaced;
}

void CMFCToolBar::AdjustLayout()
{
    QoRebuild();
}

// Offers the rebuild to the docking manager, the pane's own or the one of its MDI frame. If that
// accepts, nothing happens here, so callers must not expect the new tools to be in place on
// return.
void CMFCToolBar::QoRebuild()
{
    CDockingManager* docking = QoGetDockingManager();
    if (docking == nullptr)
        if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(QoTargetFrame()))
            docking = frame->GetDockingManager();
    if (docking == nullptr || !docking->QoRebuildLater(this))
        QoRebuildNow();
}

// Removes the tools and adds them again from m_buttons, then measures the result and resizes the
// windows. The button objects hold the state, so their enabled and checked bits are put back on
// the new tools.
void CMFCToolBar::QoRebuildNow()
{
    if (m_bar == nullptr)
        return;
    m_bar->ClearTools();
    bool anyText = false;
    for (size_t i = 0; i < m_buttons.size(); ++i)
    {
        CMFCToolBarButton& button = *m_buttons[i];
        // Separators use up a number as well, so the id less firstToolId is always the index in
        // m_buttons.
        const int toolId = firstToolId + int(i);
        if (button.IsSeparator())
        {
            m_bar->AddSeparator();
            continue;
        }
        auto* native = dynamic_cast<QoNativeControl*>(button.QoGetControl());
        if (auto* control = native != nullptr ? dynamic_cast<wxControl*>(native->QoGetNative()) : nullptr)
        {
            // The toolkit control itself sits in the toolbar; its window stays behind, hidden.
            if (control->GetParent() != m_bar)
            {
                // The size is read before the control changes its parent and set again afterwards,
                // so that it keeps the width and height its button gave it. On later rebuilds the
                // control is already in place and this step is skipped.
                const wxSize size = control->GetSize();
                native->QoGetWxWindow()->Hide();
                control->Reparent(m_bar);
                control->SetSize(size);
            }
            m_bar->AddControl(control);
            continue;
        }
        CMFCToolBarImages* images = button.m_bUserButton ? GetUserImages() : GetImages();
        const int image = button.m_bImage ? button.GetImage() : -1;
        // A user button without a registered user list gets a clear picture from the shared list,
        // so the tool still has a bitmap.
        const wxBitmap bitmap = images != nullptr ? images->QoGetBitmap(image) : GetImages()->QoGetBitmap(-1);
        std::u16string label = button.m_strText;
        label.erase(std::remove(label.begin(), label.end(), u'&'), label.end());
        // The label also steps in where there is no picture to show: with image -1, or image 7 in
        // a strip of 7, it appears even though m_bText is off.
        const bool showText = button.m_bText || image < 0 || images == nullptr || image >= images->GetCount();
        anyText = anyText || (showText && !label.empty());
        // The greyed picture is made here once, not by the toolkit at every paint of a disabled tool.
        m_bar->AddTool(toolId, showText ? QoWxString(label.c_str()) : wxString(), bitmap,
                       bitmap.IsOk() ? bitmap.ConvertToDisabled() : wxNullBitmap,
                       (button.m_nStyle & TBBS_CHECKBOX) != 0 ? wxITEM_CHECK : wxITEM_NORMAL,
                       QoWxString(QoGetTooltip(int(i)).c_str()), wxString(), nullptr);
        if (dynamic_cast<CMFCToolBarMenuButton*>(&button) != nullptr)
            m_bar->SetToolDropDown(toolId, true);
        // The state the last update gave the button.
        m_bar->EnableTool(toolId, (button.m_nStyle & TBBS_DISABLED) == 0);
        if ((button.m_nStyle & TBBS_CHECKBOX) != 0)
            m_bar->ToggleTool(toolId, (button.m_nStyle & TBBS_CHECKED) != 0);
    }
    // Labels sit right of the pictures: a bar whose tools all go without one draws and measures as
    // without the text style, and its paint then sizes no text for each tool.
    const long textStyle = anyText ? wxAUI_TB_TEXT : 0;
    if ((m_bar->GetWindowStyleFlag() & wxAUI_TB_TEXT) != textStyle)
        m_bar->SetWindowStyleFlag((m_bar->GetWindowStyleFlag() & ~long(wxAUI_TB_TEXT)) | textStyle);
    // The customise entry is an extra item at the end of the overflow menu. Its id is
    // customizeToolId, and choosing it reaches the menu handler that OnCreate bound to the host
    // window.
    if (m_customizeCommand != 0)
    {
        m_bar->SetWindowStyleFlag(m_bar->GetWindowStyleFlag() | wxAUI_TB_OVERFLOW);
        wxAuiToolBarItemArray none, append;
        wxAuiToolBarItem item;
        item.SetKind(wxITEM_NORMAL);
        item.SetId(customizeToolId);
        item.SetLabel(QoWxString(m_customizeText.c_str()));
        append.Add(item);
        m_bar->SetCustomOverflowItems(none, append);
        m_bar->SetOverflowVisible(true);
    }
    else
        m_bar->SetOverflowVisible(false);
    // Realize lays out the tools just added, so it has to come before the size is measured.
    m_bar->Realize();
    // The toolkit keeps the size it measured before the tools changed.
    m_bar->InvalidateBestSize();
    const wxSize best = m_bar->GetBestSize();
    m_bar->SetSize(best);
    if (QoGetWxWindow() != nullptr)
        QoGetWxWindow()->SetSize(best);
    // The remembered index may now belong to another button; resetting it makes the next motion
    // over a tool set the message anew.
    m_statusIndex = -1;
    CPane::RecalcLayout();
}

// Both arguments are ignored: the size is the one the toolkit toolbar asks for, and 0 by 0 while
// there is none.
CSize CMFCToolBar::CalcFixedLayout(BOOL, BOOL)
{
    if (m_bar == nullptr)
        return CSize(0, 0);
    const wxSize best = m_bar->GetBestSize();
    return CSize(best.x, best.y);
}

void CMFCToolBar::QoDescribe(wxAuiPaneInfo& info) const
{
    // ToolbarPane sets a whole group of the toolkit's pane flags, so it comes first. The last line
    // follows the base class so that its choices prevail.
    info.ToolbarPane();
    CPane::QoDescribe(info);
    info.Resizable(false).Floatable(true).CloseButton(false).PaneBorder(false);
}

// An index without a button counts as disabled, which makes QoClick ignore it.
bool CMFCToolBar::QoIsButtonEnabled(int index) const
{
    const CMFCToolBarButton* button = GetButton(index);
    return button != nullptr && (button->m_nStyle & TBBS_DISABLED) == 0;
}

bool CMFCToolBar::QoIsButtonChecked(int index) const
{
    const CMFCToolBarButton* button = GetButton(index);
    return button != nullptr && (button->m_nStyle & TBBS_CHECKED) != 0;
}

namespace
{
// Keeps a button's state as its command's update answers it.
class QoToolCmdUI : public CCmdUI
{
public:
    // Holds a reference to the button, so the object must not outlive it; OnUpdateCmdUI makes one
    // for each button and drops it in the same turn.
    QoToolCmdUI(CMFCToolBarButton& button) : m_button(button) {}
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        m_bEnableChanged = TRUE;
        // Only the disabled bit changes, so a checked button stays checked while it is disabled.
        m_button.m_nStyle = on ? m_button.m_nStyle & ~TBBS_DISABLED : m_button.m_nStyle | TBBS_DISABLED;
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        // The style has a single bit for this, so an indeterminate check of 2 counts as checked
        // too.
        m_button.m_nStyle = check != 0 ? m_button.m_nStyle | TBBS_CHECKED : m_button.m_nStyle & ~TBBS_CHECKED;
    }

private:
    CMFCToolBarButton& m_button;
};
} // namespace

// Collects the buttons of a command from all living toolbars and returns their number; what the
// vector held before is dropped. The pointers are borrowed and go stale as soon as a toolbar
// replaces or removes its buttons.
int CMFCToolBar::GetCommandButtons(UINT id, std::vector<CMFCToolBarButton*>& buttons)
{
    buttons.clear();
    for (CMFCToolBar* bar : LiveToolBars())
        for (const auto& button : bar->m_buttons)
            if (button->m_nID == id && !button->IsSeparator())
                buttons.push_back(button.get());
    return int(buttons.size());
}

void CMFCToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    if (target == nullptr)
        return;
    bool changed = false;
    for (size_t i = 0; i < m_buttons.size(); ++i)
    {
        CMFCToolBarButton& button = *m_buttons[i];
        if (button.IsSeparator())
            continue;
        // The updater writes straight into the style, so comparing it with the former value shows
        // whether the toolkit's tool has to follow.
        const UINT before = button.m_nStyle;
        QoToolCmdUI ui(button);
        ui.m_nID = button.m_nID;
        ui.m_nIndex = UINT(i);
        ui.m_pOther = this;
        ui.DoUpdate(target, disableIfNoHandler);
        // Without a toolkit toolbar the new state still stays in the style bits, and the next
        // rebuild applies it. As changed is set only beyond this test, the Refresh at the end runs
        // only where m_bar was present.
        if (button.m_nStyle == before || m_bar == nullptr)
            continue;
        changed = true;
        const int toolId = firstToolId + int(i);
        // A combo box is a window of its own and is enabled directly; it has no tool state to set.
        if (CWnd* control = button.QoGetControl())
            control->EnableWindow((button.m_nStyle & TBBS_DISABLED) == 0);
        else
        {
            m_bar->EnableTool(toolId, (button.m_nStyle & TBBS_DISABLED) == 0);
            if ((button.m_nStyle & TBBS_CHECKBOX) != 0)
                m_bar->ToggleTool(toolId, (button.m_nStyle & TBBS_CHECKED) != 0);
        }
    }
    if (changed)
        m_bar->Refresh();
}

// A command of 0 switches the entry off as well, because the rebuild goes by the number alone.
void CMFCToolBar::EnableCustomizeButton(BOOL enable, int customizeCommand, LPCWSTR text, BOOL)
{
    m_customizeCommand = enable ? customizeCommand : 0;
    m_customizeText = text != nullptr ? text : u"";
    QoRebuild();
}

// One list for the whole process: the image indexes in the command manager refer to it, so
// clearing it would leave those entries pointing at nothing.
CMFCToolBarImages* CMFCToolBar::GetImages()
{
    static CMFCToolBarImages images;
    return &images;
}

namespace
{
// Returns a reference to the pointer so that getter and setter share it. The list itself belongs
// to whoever registered it, and its destructor takes it out again.
CMFCToolBarImages*& UserImages()
{
    static CMFCToolBarImages* images = nullptr;
    return images;
}
} // namespace

CMFCToolBarImages* CMFCToolBar::GetUserImages()
{
    return UserImages();
}

BOOL CMFCToolBar::SetUserImages(CMFCToolBarImages* images)
{
    // Null lets go of the list (its owner is going); an empty list is refused.
    if (images == nullptr)
    {
        UserImages() = nullptr;
        return TRUE;
    }
    // On a refusal the list registered before stays in use.
    if (images->GetCount() == 0)
        return FALSE;
    UserImages() = images;
    return TRUE;
}

// Adds a toolbar's strip to the shared images, unless it is there already, and gives its commands
// their images in order. The remaining arguments have no effect.
BOOL CMFCToolBar::AddToolBarForImageCollection(UINT resourceId, UINT bitmapId, UINT, UINT, UINT, UINT)
{
    std::vector<UINT> commands;
    SIZE size{16, 16};
    if (!ReadToolBarResource(resourceId, commands, size))
        return FALSE;
    // The start collects every toolbar's strip, and each bar's load collects its own again.
    int first = GetImages()->QoFindCollected(resourceId, bitmapId);
    if (first < 0)
    {
        std::vector<BYTE> bytes;
        wxImage strip;
        // A bitmap id of 0 means that the strip has the same id as the toolbar resource.
        if (ResourceBytes(bitmapId != 0 ? bitmapId : resourceId, RT_BITMAP, bytes) == nullptr ||
            !DecodeImage(bytes, strip))
            return FALSE;
        first = GetImages()->QoAddStrip(strip);
        if (first < 0)
            return FALSE;
        GetImages()->QoSetCollected(resourceId, bitmapId, first);
    }
    // Separators have no picture in the strip: the commands 10, 0 and 11 with first at 5 get image
    // 5 for 10 and image 6 for 11. The index moves on even where a command already has an image,
    // which keeps the later ones in step.
    int image = first;
    for (UINT command : commands)
        if (command != 0)
        {
            // A command keeps the first image it was given.
            if (GetCmdMgr()->GetCmdImage(command) < 0)
                GetCmdMgr()->SetCmdImage(command, image, FALSE);
            ++image;
        }
    return TRUE;
}

// Fills the toolbar with the plain buttons of a resource and drops those it had. With locked set
// no images are collected, and the buttons use those their commands already have. A resource that
// cannot be read leaves the toolbar unchanged.
BOOL CMFCToolBar::LoadToolBar(UINT resourceId, UINT, UINT, BOOL locked, UINT, UINT, UINT)
{
    std::vector<UINT> commands;
    SIZE size{16, 16};
    if (!ReadToolBarResource(resourceId, commands, size))
        return FALSE;
    if (!locked)
        AddToolBarForImageCollection(resourceId);
    // Kept so that RestoreOriginalState can load the same resource again.
    m_resourceId = resourceId;
    for (auto& button : m_buttons)
        button->OnChangeParentWnd(nullptr);
    m_buttons.clear();
    for (UINT command : commands)
    {
        auto button = std::make_unique<CMFCToolBarButton>(command, GetCmdMgr()->GetCmdImage(command));
        if (command == 0)
            button->m_nStyle = TBBS_SEPARATOR;
        button->OnChangeParentWnd(this);
        m_buttons.push_back(std::move(button));
    }
    QoRebuild();
    // Sent only when the plain buttons are in the list, so that the frame's handler can exchange
    // some for menu or combo box buttons with ReplaceButton.
    if (CFrameWnd* frame = QoTargetFrame())
        frame->SendMessage(AFX_WM_RESETTOOLBAR, WPARAM(resourceId));
    return TRUE;
}

BOOL CMFCToolBar::RestoreOriginalState()
{
    // An id of 0 means that no resource was loaded, so there is no original state to return to.
    if (m_resourceId == 0)
        return FALSE;
    // The images were dealt with when the resource was first loaded, so locked is passed as TRUE
    // to skip collecting them.
    return LoadToolBar(m_resourceId, 0, 0, TRUE);
}

std::u16string CMFCToolBar::RegistryPath(LPCWSTR profileName, int index, UINT id) const
{
    std::u16string postfix = u"ToolBar-";
    // An id of UINT(-1) stands for the toolbar's own control id. Id 500 with index 2 gives
    // "ToolBar-500-2", while a negative index adds no second number.
    const std::string number = std::to_string(id == UINT(-1) ? UINT(GetDlgCtrlID()) : id);
    postfix.append(number.begin(), number.end());
    if (index >= 0)
    {
        const std::string suffix = std::to_string(index);
        postfix.push_back(u'-');
        postfix.append(suffix.begin(), suffix.end());
    }
    return QoGetRegPath(postfix.c_str(), profileName);
}

BOOL CMFCToolBar::QoWriteButtons(const std::u16string& path,
                                 const std::vector<std::unique_ptr<CMFCToolBarButton>>& buttons)
{
    QoButtonArchive archive;
    // The state starts with a magic number and the button count; then each button gives its class
    // name and its own fields. QoReadButtons must follow the same order.
    archive.Write(stateMagic);
    archive.Write(uint32_t(buttons.size()));
    for (const auto& button : buttons)
    {
        // The class name lets the reader create the same kind of button again, so renaming a
        // button class makes the states saved with it unreadable.
        const std::string kind = button->GetRuntimeClass()->m_lpszClassName;
        archive.Write(std::u16string(kind.begin(), kind.end()));
        button->QoSave(archive);
    }
    CSettingsStore store(FALSE, FALSE);
    // The value is written only if the key could be created; either failure is returned to the
    // caller.
    return store.CreateKey(path.c_str()) &&
           store.Write(u"Buttons", archive.Bytes().data(), UINT(archive.Bytes().size()));
}

BOOL CMFCToolBar::QoReadButtons(const std::u16string& path,
                                std::vector<std::unique_ptr<CMFCToolBarButton>>& buttons)
{
    CSettingsStore store(FALSE, TRUE);
    std::vector<BYTE> bytes;
    if (!store.Open(path.c_str()) || !store.Read(u"Buttons", bytes))
        return FALSE;
    // The whole state or none of it: buttons of a state that does not read to its end are dropped.
    QoButtonArchive archive(std::move(bytes));
    uint32_t magic = 0, count = 0;
    // Bytes that do not begin with the magic number are not a button state, and a count above 4096
    // is refused before any button is created.
    if (!archive.Read(magic) || magic != stateMagic || !archive.Read(count) || count > 4096)
        return FALSE;
    std::vector<std::unique_ptr<CMFCToolBarButton>> loaded;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::u16string kind;
        if (!archive.Read(kind) || kind.size() > 128)
            return FALSE;
        const std::string name(kind.begin(), kind.end());
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name.c_str());
        // The name comes from stored data, so it is checked before an object is created: it must
        // belong to a registered class derived from the toolbar button.
        if (runtimeClass == nullptr || !runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CMFCToolBarButton)))
            return FALSE;
        std::unique_ptr<CMFCToolBarButton> button(
            dynamic_cast<CMFCToolBarButton*>(runtimeClass->CreateObject()));
        // The virtual call reads the fields of the actual kind, so a combo box also takes its
        // items and choice from the archive.
        if (button == nullptr || !button->QoLoad(archive))
            return FALSE;
        loaded.push_back(std::move(button));
    }
    // Bytes left over show that the state was written in another layout than the one just read, so
    // it is refused although each button was readable.
    if (!archive.AtEnd())
        return FALSE;
    // The caller's list is touched only here, after the last check.
    buttons = std::move(loaded);
    return TRUE;
}

void CMFCToolBar::QoReplaceButtons(std::vector<std::unique_ptr<CMFCToolBarButton>> buttons)
{
    // A combo box that comes back (the same kind, command and style) keeps its control: making a
    // native control costs more than all the rest of a toolbar's buttons.
    std::vector<bool> placed(buttons.size(), false);
    // Runs while the old buttons still hold their controls. A control that is taken over leaves
    // its old button empty, so no second button can claim it and the release that follows does not
    // destroy it.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons[i].get()))
            for (auto& button : m_buttons)
                if (auto* shown = dynamic_cast<CMFCToolBarComboBoxButton*>(button.get());
                    shown != nullptr && combo->QoTakeControlOf(*shown, this))
                {
                    placed[i] = true;
                    break;
                }
    // Destroys the controls that found no new button; it must come after the takeover and before
    // the old list is replaced.
    for (auto& button : m_buttons)
        button->OnChangeParentWnd(nullptr);
    m_buttons = std::move(buttons);
    // Buttons that took over a control are left out, as OnChangeParentWnd would destroy it and
    // make another.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (!placed[i])
            m_buttons[i]->OnChangeParentWnd(this);
    QoRebuild();
}

BOOL CMFCToolBar::SaveState(LPCWSTR profileName, int index, UINT id)
{
    return QoWriteButtons(RegistryPath(profileName, index, id), m_buttons);
}

BOOL CMFCToolBar::LoadState(LPCWSTR profileName, int index, UINT id)
{
    // Read into a list of its own, so a missing or unreadable state returns FALSE and the toolbar
    // keeps its buttons.
    std::vector<std::unique_ptr<CMFCToolBarButton>> loaded;
    if (!QoReadButtons(RegistryPath(profileName, index, id), loaded))
        return FALSE;
    QoReplaceButtons(std::move(loaded));
    return TRUE;
}
