// The user toolbars of the feature pack's MDI frame: made, named and deleted by the user in the
// customisation dialog, kept with the workspace state.

#include <algorithm>
#include <string>

#include "platform/mfc/Customize.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/mfc/ToolBar.h"

namespace
{
// The digits are plain ASCII, so copying them one by one into char16_t gives the right text.
std::u16string Decimal(UINT value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// A whole decimal number of at most nine digits, else 0.
UINT ParseId(const std::u16string& text)
{
    // Nine digits reach at most 999999999, which fits a 32-bit UINT, so the sum below cannot
    // overflow. The result 0 can stand for failure because InitUserToolbars refuses 0 as the first
    // id.
    if (text.empty() || text.size() > 9)
        return 0;
    UINT value = 0;
    for (char16_t c : text)
    {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + UINT(c - u'0');
    }
    return value;
}

// Strips all the backslashes at the end, not just one, so that the path names the key itself when
// it is passed to DeleteKey.
std::u16string WithoutBackslash(std::u16string path)
{
    while (!path.empty() && path.back() == u'\\')
        path.pop_back();
    return path;
}
} // namespace

BOOL CMDIFrameWndEx::InitUserToolbars(LPCWSTR regEntry, UINT firstId, UINT lastId)
{
    // The range holds at most 100 ids: 1000 to 1099 is accepted, 1000 to 1100 is not. It cannot be
    // changed while bars exist, since their index is counted from the first id.
    if (firstId == 0 || lastId < firstId || lastId - firstId >= 100 || !m_userToolBars.empty())
        return FALSE;
    m_firstUserToolBar = firstId;
    m_lastUserToolBar = lastId;
    m_userToolBarsEntry = regEntry != nullptr ? regEntry : u"";
    return TRUE;
}

// The index is an offset from the first id, not a place in m_userToolBars. With first id 1000 and
// bars 1000 and 1002, index 1 gives null and index 2 gives bar 1002.
CMFCToolBar* CMDIFrameWndEx::GetUserToolBarByIndex(int index) const
{
    if (index < 0 || index >= QoGetUserToolBarCapacity())
        return nullptr;
    for (CMFCToolBar* bar : m_userToolBars)
        if (UINT(bar->GetDlgCtrlID()) == m_firstUserToolBar + UINT(index))
            return bar;
    return nullptr;
}

BOOL CMDIFrameWndEx::IsUserDefinedToolbar(const CMFCToolBar* bar) const
{
    return bar != nullptr &&
           std::find(m_userToolBars.begin(), m_userToolBars.end(), bar) != m_userToolBars.end();
}

// An id of 0 asks for the lowest free one; any other must be in the range and unused. Returns null
// when the frame has no window or no docking manager yet.
CMFCToolBar* CMDIFrameWndEx::QoCreateUserToolBar(LPCWSTR name, UINT id)
{
    if (!QoUserToolbarsEnabled() || GetSafeHwnd() == nullptr || m_docking == nullptr)
        return nullptr;
    for (UINT candidate = m_firstUserToolBar; id == 0 && candidate <= m_lastUserToolBar; ++candidate)
        if (GetUserToolBarByIndex(int(candidate - m_firstUserToolBar)) == nullptr)
            id = candidate;
    // Also catches a full range: the search then leaves id at 0, which is below the first id.
    if (id < m_firstUserToolBar || id > m_lastUserToolBar ||
        GetUserToolBarByIndex(int(id - m_firstUserToolBar)) != nullptr)
        return nullptr;
    auto* bar = new CMFCToolBar;
    const DWORD style =
        WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!bar->CreateEx(this, TBSTYLE_FLAT, style, CRect(1, 1, 1, 1), id))
    {
        delete bar;
        return nullptr;
    }
    bar->SetWindowText(name != nullptr ? name : u"");
    bar->EnableDocking(CBRS_ALIGN_ANY);
    // Inserted in order of id, so the list stays sorted whichever order the bars are made in.
    m_userToolBars.insert(std::upper_bound(m_userToolBars.begin(), m_userToolBars.end(), bar,
                                           [](const CMFCToolBar* a, const CMFCToolBar* b)
                                           { return a->GetDlgCtrlID() < b->GetDlgCtrlID(); }),
                          bar);
    DockPane(bar);
    ShowPane(bar, TRUE, FALSE, TRUE);
    return bar;
}

BOOL CMDIFrameWndEx::QoDeleteUserToolBar(CMFCToolBar* bar)
{
    const auto found = std::find(m_userToolBars.begin(), m_userToolBars.end(), bar);
    if (found == m_userToolBars.end())
        return FALSE;
    // Taken out of the list before the delete, so a lookup made while the window goes cannot
    // return a dying bar.
    m_userToolBars.erase(found);
    // The bar leaves the docking manager as its window goes.
    delete bar;
    RecalcLayout();
    return TRUE;
}

void CMDIFrameWndEx::DestroyUserToolbars()
{
    // The customisation dialog of this frame is closed first, so that it does not outlive the bars
    // it works on.
    if (CMFCToolBarsCustomizeDialog* open = CMFCToolBarsCustomizeDialog::QoGetOpen();
        open != nullptr && open->QoGetFrame() == this)
        open->DestroyWindow();
    // The member list is emptied before the first delete, so nothing that runs meanwhile finds a
    // bar in it.
    for (CMFCToolBar* bar : std::exchange(m_userToolBars, {}))
        delete bar;
}

// Adds a separator when the section lacks one: "App" and "App\" both give "App\UserToolBars"
// unless InitUserToolbars was given another entry name.
std::u16string CMDIFrameWndEx::UserToolBarsKey(const std::u16string& sectionPath) const
{
    std::u16string path = sectionPath;
    if (!path.empty() && path.back() != u'\\')
        path += u'\\';
    return path + (m_userToolBarsEntry.empty() ? std::u16string(u"UserToolBars") : m_userToolBarsEntry);
}

BOOL CMDIFrameWndEx::QoSaveUserToolbars(const std::u16string& sectionPath)
{
    if (!QoUserToolbarsEnabled())
        return FALSE;
    const std::u16string key = UserToolBarsKey(sectionPath);
    CSettingsStore store(FALSE, FALSE);
    // The key lists exactly the toolbars there are now: one value per bar, its id as the name.
    store.DeleteKey(key.c_str(), TRUE);
    if (!store.CreateKey(key.c_str()))
        return FALSE;
    BOOL saved = TRUE;
    // Write stands before "&& saved" so that a failure does not keep the remaining bars from being
    // written.
    for (CMFCToolBar* bar : m_userToolBars)
        saved =
            store.Write(Decimal(UINT(bar->GetDlgCtrlID())).c_str(), bar->QoGetWindowText().c_str()) && saved;
    store.Close();
    // The buttons of bars that are gone go with them.
    for (UINT id = m_firstUserToolBar; id <= m_lastUserToolBar; ++id)
        if (GetUserToolBarByIndex(int(id - m_firstUserToolBar)) == nullptr)
            store.DeleteKey(
                WithoutBackslash(QoGetRegPath((u"ToolBar-" + Decimal(id)).c_str(), sectionPath.c_str()))
                    .c_str(),
                TRUE);
    return saved;
}

// Makes the bars match the stored list: those not listed are deleted, those present are renamed,
// and the missing ones are created. If the key cannot be opened, the present bars are left as they
// are.
BOOL CMDIFrameWndEx::QoLoadUserToolbars(const std::u16string& sectionPath)
{
    if (!QoUserToolbarsEnabled())
        return FALSE;
    CSettingsStore store(FALSE, TRUE);
    if (!store.Open(UserToolBarsKey(sectionPath).c_str()))
        return FALSE;
    // Values that do not name an id of the range by a text are left out.
    std::vector<std::pair<UINT, std::u16string>> listed;
    for (const std::u16string& value : store.QoGetValueNames())
    {
        const UINT id = ParseId(value);
        std::u16string name;
        if (id < m_firstUserToolBar || id > m_lastUserToolBar || !store.Read(value.c_str(), name))
            continue;
        // Two names can give the same id, as "42" and "042" do; the first one read wins.
        if (std::none_of(listed.begin(), listed.end(), [&](const auto& entry) { return entry.first == id; }))
            listed.emplace_back(id, name);
    }
    store.Close();
    // Walks a copy, because QoDeleteUserToolBar erases from m_userToolBars and would invalidate
    // the iteration.
    for (CMFCToolBar* bar : std::vector<CMFCToolBar*>(m_userToolBars))
        if (std::none_of(listed.begin(), listed.end(),
                         [&](const auto& entry) { return entry.first == UINT(bar->GetDlgCtrlID()); }))
            QoDeleteUserToolBar(bar);
    // Pairs sort by id first, so missing bars are created and docked in order of id, whatever
    // order the store lists them in.
    std::sort(listed.begin(), listed.end());
    for (const auto& [id, name] : listed)
    {
        if (CMFCToolBar* bar = GetUserToolBarByIndex(int(id - m_firstUserToolBar)))
            bar->SetWindowText(name.c_str());
        else
            QoCreateUserToolBar(name.c_str(), id);
    }
    return TRUE;
}
