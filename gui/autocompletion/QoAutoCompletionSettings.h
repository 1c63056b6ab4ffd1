#pragma once

// The auto-completion popup's choices that outlive it and the program run: hidden categories,
// single-category mode and its category, and whether only suggested entries are listed.

#include <cstdint>
#include <set>

#include "Libs/qocore/QoString.h"
#include "settings/QoSettingBase.h"

class QoAutoCompletionSettings : public QoSettingBase
{
public:
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u"AutoCompletion"; }

    // "Category" as stored: the ids in ascending order, separated by commas.
    static QoString JoinCategories(const std::set<int32_t>& ids);
    // Each comma-separated part read as a number; the result replaces the whole set.
    static std::set<int32_t> SplitCategories(const QoString& text);

    bool singleMode = false;
    bool autoSuggestionActive = false;
    std::set<int32_t> hiddenCategories;
    int32_t singleModeCategory = -1;
};

// The process's group, made, registered, reset and loaded on first use.
QoAutoCompletionSettings* EnsureAutoCompletionSettings();
