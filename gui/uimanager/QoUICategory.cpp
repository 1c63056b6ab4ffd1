/*
 * Turns a category's buttons into bytes for the registry and back, and carries out what such a
 * button does when pressed or refreshed. Only command id, image and text are stored, so loading
 * has to attach the two handlers again. Each handler reaches the UI manager through the
 * application object, has it turn the command id into a name, and passes that name to the
 * workspace, which runs or updates the macro. Both depend on the shared g_uiMacrosEnabled, which
 * starts out false.
 */
#include "gui/uimanager/QoUICategory.h"

#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/Wnd.h"

bool g_uiMacrosEnabled = false;

namespace
{
// Lowest byte first, whatever the machine's own order: 0x0102 is written as 02 01 00 00.
void PutWord(std::vector<BYTE>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

bool GetWord(const std::vector<BYTE>& in, size_t& at, uint32_t& value)
{
    // Testing at against the size first keeps the unsigned subtraction from wrapping. A failed
    // read changes neither at nor value.
    if (at > in.size() || in.size() - at < 4)
        return false;
    value = 0;
    for (int shift = 0; shift < 32; shift += 8)
        value |= static_cast<uint32_t>(in[at++]) << shift;
    return true;
}

QoUIManagerBCG* Manager()
{
    auto* workspace = dynamic_cast<QoUIWorkspace*>(AfxGetApp());
    return workspace != nullptr ? workspace->GetUIManager() : nullptr;
}
} // namespace

std::vector<BYTE> QoUIWriteButtons(const std::vector<QoUIElementToolBarItem>& items)
{
    std::vector<BYTE> bytes;
    for (const QoUIElementToolBarItem& item : items)
    {
        PutWord(bytes, static_cast<uint32_t>(item.id));
        PutWord(bytes, static_cast<uint32_t>(item.imageId));
        // The length counts UTF-16 units, not bytes: "Run" stores 3, and its record takes 12 + 3 *
        // 2 = 18 bytes.
        PutWord(bytes, static_cast<uint32_t>(item.name.GetLength()));
        for (char16_t unit : item.name.View())
        {
            bytes.push_back(static_cast<BYTE>(unit));
            bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
    }
    return bytes;
}

bool QoUIReadButtons(const std::vector<BYTE>& bytes, uint32_t count,
                     std::vector<QoUIElementToolBarItem>& items)
{
    std::vector<QoUIElementToolBarItem> read;
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t id = 0, image = 0, length = 0;
        // The length is checked before the text is allocated, by halving the bytes left, since
        // doubling a large length could overflow. With 7 bytes left, 3 units pass and 4 fail.
        if (!GetWord(bytes, at, id) || !GetWord(bytes, at, image) || !GetWord(bytes, at, length) ||
            (bytes.size() - at) / 2 < length)
            return false;
        std::u16string text(length, u'\0');
        for (uint32_t k = 0; k < length; ++k, at += 2)
            text[k] = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        QoUIElementToolBarItem& item = read.emplace_back();
        item.id = static_cast<int32_t>(id);
        item.imageId = static_cast<int32_t>(image);
        item.name = QoString(text.c_str(), static_cast<long long>(text.size()));
    }
    // Reached only when all count records were decoded, so a short stream leaves the caller's list
    // unchanged.
    items.insert(items.end(), read.begin(), read.end());
    return true;
}

QoUIElementToolBarItem* QoUICategory::Find(const QoUIElementToolBarItem& item)
{
    for (QoUIElementToolBarItem& entry : *this)
        if (entry.Matches(&item))
            return &entry;
    return nullptr;
}

bool QoUICategory::SaveToRegistry(const QoString& basePath) const
{
    QoUIRegistryKey key;
    if (!key.Create(QoString(basePath + name)))
        return false;
    const std::vector<BYTE> bytes = QoUIWriteButtons(*this);
    // Each item writes at least 12 bytes, so an empty stream means a category without items.
    if (bytes.empty())
    {
        // Buttons the user removed must not come back at the next start.
        key.DeleteValue(u"Buttons");
        key.DeleteValue(u"Count");
        return false;
    }
    if (!key.WriteBinary(u"Buttons", bytes))
        return false;
    key.WriteNumber(u"Count", static_cast<DWORD>(size()));
    return true;
}

bool QoUICategory::LoadFromRegistry(const QoString& basePath)
{
    QoUIRegistryKey key;
    DWORD count = 0;
    std::vector<BYTE> bytes;
    if (!key.Open(QoString(basePath + name), false) || !key.ReadNumber(u"Count", count) ||
        !key.ReadBinary(u"Buttons", bytes))
        return false;
    std::vector<QoUIElementToolBarItem> items;
    if (!QoUIReadButtons(bytes, count, items))
        return false;
    // The items are appended to those already held, so loading twice doubles the buttons.
    for (QoUIElementToolBarItem& item : items)
    {
        item.toolBarId = 0;
        item.place = -1;
        item.execute = QoUIUserButtonExecute;
        item.update = QoUIUserButtonUpdate;
        push_back(item);
    }
    return true;
}

void QoUIUserButtonExecute(QoUIElementCommand* element)
{
    QoUIManagerBCG* manager = Manager();
    QoString name;
    if (!g_uiMacrosEnabled || element == nullptr || manager == nullptr ||
        !manager->GetCommandName(static_cast<uint32_t>(element->id), name))
        return;
    manager->GetWorkspace()->RunMacro(name);
}

void QoUIUserButtonUpdate(CCmdUI* update)
{
    if (update == nullptr)
        return;
    QoUIManagerBCG* manager = Manager();
    QoString name;
    // A command id without a name ends in the same disabled state as the macro switch being off.
    if (g_uiMacrosEnabled && manager != nullptr && manager->GetCommandName(update->m_nID, name))
        manager->GetWorkspace()->UpdateMacroCommand(update, name);
    else
        update->Enable(FALSE);
}
