/*
 * Moves the auto-completion choices between memory and their stored form and hands out the one
 * group the process uses. Serialize serves both directions with the same calls. The set of hidden
 * ids travels as a single text, built by JoinCategories before a write and taken apart by
 * SplitCategories after a read.
 */
#include "gui/autocompletion/QoAutoCompletionSettings.h"

#include <string>

#include "settings/QoSettings.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

namespace
{
// Set by EnsureAutoCompletionSettings and cleared by the callback it registers, so the next call
// after a release makes a new group.
QoAutoCompletionSettings* autoCompletionSettings = nullptr;
}

void QoAutoCompletionSettings::Serialize(Serializer& s)
{
    const auto& texts = s.GetOptions();
    s.SerializeBool(u"SingleMode", &singleMode, false, texts, NoCheckers());
    s.SerializeBool(u"AutoSuggestionActive", &autoSuggestionActive, true, texts, NoCheckers());
    QoString categories;
    // On a write the text must be ready before SerializeString takes it; otherwise it starts empty
    // and is split afterwards.
    if (s.IsWriting())
        categories = JoinCategories(hiddenCategories);
    s.SerializeString(u"Category", &categories, u"", NoCheckers());
    // A read (or a reset to the default) stands for the whole set: ids of an earlier read do not
    // linger.
    if (!s.IsWriting())
        hiddenCategories = SplitCategories(categories);
    s.SerializeInt(u"SingleModeCategory", &singleModeCategory, -1, NoCheckers());
}

QoString QoAutoCompletionSettings::JoinCategories(const std::set<int32_t>& ids)
{
    std::u16string text;
    for (int32_t id : ids)
    {
        if (!text.empty())
            text += u',';
        for (char c : std::to_string(id))
            text += static_cast<char16_t>(c);
    }
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

std::set<int32_t> QoAutoCompletionSettings::SplitCategories(const QoString& text)
{
    std::set<int32_t> ids;
    const std::u16string_view all = text.View();
    // Without this return the loop would treat empty text as one part and insert an id for it.
    if (all.empty())
        return ids;
    for (size_t at = 0;;)
    {
        // For "3,12" the first pass stops at 1 and inserts 3; the second finds no comma, so the
        // text's size 4 ends the part "12" and the loop.
        const size_t comma = std::min(all.find(u',', at), all.size());
        const std::u16string part(all.substr(at, comma - at));
        int value = 0;
        QoString::ParseInt32(part.c_str(), &value);
        ids.insert(value);
        if (comma == all.size())
            break;
        at = comma + 1;
    }
    return ids;
}

QoAutoCompletionSettings* EnsureAutoCompletionSettings()
{
    if (autoCompletionSettings == nullptr)
        autoCompletionSettings = QoSettings::Instance().AddGroup(new QoAutoCompletionSettings,
                                                                 [](QoSettingBase* released)
                                                                 {
                                                                     if (autoCompletionSettings == released)
                                                                         autoCompletionSettings = nullptr;
                                                                     return true;
                                                                 });
    return autoCompletionSettings;
}
