/*
 * Turns the two id maps of a modification set into "key:value" texts and back, stores those texts
 * as numbered values of a registry key, and fills a set from its XML node. The base class does the
 * registry work and calls ToStrings and FromStrings of the derived map, so both maps share one way
 * of being stored. Reading XML replaces the name, the flag and the modifications but not the maps,
 * which are filled by their own load.
 */
#include "gui/uimanager/QoUIModificationSet.h"

#include <string_view>

#include "Libs/xmldata/src/QoXMLData.h"
#include "gui/uimanager/QoUIRegistry.h"

namespace
{
// The text's key and the rest after its first ":"; false when there is no ":" or it comes first.
bool SplitKey(const QoString& text, uint32_t& key, const char16_t*& rest)
{
    // "12:34:Open" gives key 12 and the rest "34:Open". The rest points into the text, so it is
    // valid only while the text lives unchanged.
    const char16_t* colon = text.FindChar(u':');
    if (colon == nullptr || colon == text.c_str())
        return false;
    key = QoUIParseUnsigned(text.c_str());
    rest = colon + 1;
    return true;
}
} // namespace

bool CMapTypeBase::SaveToRegistry(const QoString& basePath) const
{
    // Path and name are joined without a separator, so basePath has to end with a backslash; "A"
    // would otherwise lead to the key "AImageIDMap".
    QoUIRegistryKey key;
    if (!key.Create(QoString(basePath + name)))
        return false;
    std::vector<QoString> texts;
    ToStrings(texts);
    // Loading reads every value of the key: what this save does not write would come back, as an
    // id a description has dropped.
    std::vector<QoString> stale = key.ValueNames();
    bool written = true;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const QoString valueName = QoString(u"Value") + QoUIDecimal(static_cast<long long>(i));
        // The write stands before the &&, so one failure does not keep the later texts from being
        // written.
        written = key.WriteText(valueName.c_str(), texts[i]) && written;
        // With Value0 to Value2 stored and two texts now, only Value2 stays in the list and is
        // deleted.
        std::erase_if(stale, [&valueName](const QoString& old)
                      { return QoUIEqualNoCase(old.c_str(), valueName.c_str()); });
    }
    for (const QoString& old : stale)
        key.DeleteValue(old.c_str());
    return written;
}

bool CMapTypeBase::LoadFromRegistry(const QoString& basePath)
{
    QoUIRegistryKey key;
    if (!key.Open(QoString(basePath + name), false))
        return false;
    std::vector<QoString> texts;
    for (const QoString& valueName : key.ValueNames())
    {
        QoString text;
        // Values of other types are not texts of the map.
        if (!valueName.IsEmpty() && key.ReadText(valueName.c_str(), text))
            texts.push_back(text);
    }
    // An empty map saved earlier also ends here: the result is false and the present entries stay.
    if (texts.empty())
        return false;
    FromStrings(texts);
    return true;
}

void CMapTypeIDToID::ToStrings(std::vector<QoString>& texts) const
{
    texts.clear();
    for (const auto& [key, value] : entries)
        texts.push_back(QoUIDecimal(key) + u":" + QoUIDecimal(value));
}

size_t CMapTypeIDToID::FromStrings(const std::vector<QoString>& texts)
{
    entries.clear();
    for (const QoString& text : texts)
    {
        uint32_t key = 0;
        const char16_t* rest = nullptr;
        if (SplitKey(text, key, rest))
            Insert(key, QoUIParseUnsigned(rest));
    }
    return texts.size();
}

bool CMapTypeIDToID::FindKeyByValue(uint32_t value, uint32_t& key) const
{
    // A walk in ascending key order: when several keys share the value, the smallest is found.
    for (const auto& [entryKey, entryValue] : entries)
        if (entryValue == value)
        {
            key = entryKey;
            return true;
        }
    return false;
}

void CMapTypeIDToLocalCommand::ToStrings(std::vector<QoString>& texts) const
{
    texts.clear();
    for (const auto& [key, command] : entries)
        texts.push_back(QoUIDecimal(key) + u":" + QoUIDecimal(command.localId) + u":" + command.name);
}

size_t CMapTypeIDToLocalCommand::FromStrings(const std::vector<QoString>& texts)
{
    entries.clear();
    for (const QoString& text : texts)
    {
        uint32_t key = 0;
        const char16_t* rest = nullptr;
        if (!SplitKey(text, key, rest))
            continue;
        // "40001:7:File:Open" gives key 40001, local id 7 and the name "File:Open": only the first
        // colon of the rest splits, so a name may contain colons. Without that colon the name
        // stays empty.
        CLocalCommand command;
        command.localId = QoUIParseUnsigned(rest);
        for (const char16_t* at = rest; *at != 0; ++at)
            if (*at == u':')
            {
                command.name = at + 1;
                break;
            }
        Insert(key, command);
    }
    return texts.size();
}

bool CMapTypeIDToLocalCommand::Find(uint32_t key, CLocalCommand& command) const
{
    const auto found = entries.find(key);
    if (found == entries.end())
        return false;
    command = found->second;
    return true;
}

bool CMapTypeIDToLocalCommand::FindKeyByLocalId(uint32_t localId, uint32_t& key) const
{
    for (const auto& [entryKey, command] : entries)
        if (command.localId == localId)
        {
            key = entryKey;
            return true;
        }
    return false;
}

bool QoUIModificationSet::ReadFromXML(const QoXMLData* node)
{
    if (node == nullptr || node->GetKind() != QoXMLDataKind::Element || !node->HasChildren() ||
        !QoUINodeNameIs(node, u"ModificationSet"))
        return false;
    // Cleared only after the node has passed the checks, so a refused node leaves the set as it
    // was.
    modifications.Clear();
    name.Clear();
    temporary = 0;
    temporaryModifications.Clear();
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr)
            ReadChild(pos->node);
    return true;
}

bool QoUIModificationSet::ReadChild(const QoXMLData* child)
{
    if (QoUINodeNameIs(child, u"Name"))
    {
        name = QoUINodeText(child);
        return true;
    }
    if (QoUINodeNameIs(child, u"Temporary"))
    {
        // Any number but 0 becomes 1: "-3" gives 1, while a text without leading digits, such as
        // "yes", gives 0.
        temporary = QoUIParseSigned(QoUINodeText(child).c_str()) != 0 ? 1 : 0;
        return true;
    }
    if (QoUINodeNameIs(child, u"Modification"))
    {
        QoUIModification modification;
        if (modification.ReadFromXML(child))
            modifications.Add(modification);
        return false;
    }
    return false;
}
