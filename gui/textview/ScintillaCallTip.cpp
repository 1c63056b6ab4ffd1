/*
 * Shows and cycles through function signatures in the editor's call tip. Attach stores the
 * accessor and loads the table; after styling, OnStyled looks up the name before the caret and
 * fills the offered list. Clicks then move the index through that list, and FormatTip builds the
 * text for both.
 */
#include "gui/textview/ScintillaCallTip.h"

#include <string>

#include "gui/textview/ScintillaAccessor.h"

namespace
{
QoString ToQo(std::u16string_view text)
{
    return QoString(text.data(), static_cast<long long>(text.size()));
}

std::u16string Decimal(int64_t value)
{
    std::u16string digits;
    const std::string narrow = std::to_string(value);
    digits.assign(narrow.begin(), narrow.end());
    return digits;
}
} // namespace

void ScintillaCallTip::Attach(ScintillaAccessor* editor)
{
    accessor = editor;
    LoadSignatures();
}

void ScintillaCallTip::AddSignature(std::u16string_view name, std::u16string_view signature)
{
    // A multimap puts a new entry after those with an equal key, which keeps the signatures of a
    // name in order of adding.
    table.emplace(ToQo(name), ToQo(signature));
}

// The index counts from 0 and the counter from 1: index 1 of three signatures reads "[2 of 3]"
// after the arrow.
QoString ScintillaCallTip::FormatTip() const
{
    if (offered.empty() || index < 0 || static_cast<size_t>(index) >= offered.size())
        return QoString();
    if (offered.size() == 1)
        return offered.front();
    std::u16string text;
    // Code 2 is the component's down-arrow mark in a call tip.
    text += u'\x02';
    text += u" [";
    text += Decimal(index + 1);
    text += u" of ";
    text += Decimal(static_cast<int64_t>(offered.size()));
    text += u"]  ";
    text += offered[static_cast<size_t>(index)].View();
    return ToQo(text);
}

QoString ScintillaCallTipXQuery::FindNameBefore(int64_t caret) const
{
    if (accessor == nullptr || caret < 4)
        return QoString();
    std::u16string reversed;
    // The parenthesis is at caret - 1, so the scan starts one before it and runs backwards.
    // Default-styled characters are skipped only until the name begins; after that, any other
    // style ends it.
    for (int64_t i = caret - 2; i >= 0; --i)
    {
        const int style = accessor->GetStyleAt(i);
        if (style == FunctionStyle)
        {
            const QoString unit = accessor->GetTextRange(i, i + 1);
            reversed += unit.View();
        }
        else if (style == 0 && reversed.empty())
            continue;
        else
            break;
    }
    return ToQo(std::u16string(reversed.rbegin(), reversed.rend()));
}

void ScintillaCallTipXQuery::OnStyled()
{
    // The first colouring of a configuration comes before the tip is attached.
    if (accessor == nullptr)
        return;
    const int64_t caret = accessor->GetCurrentPos();
    if (accessor->GetCharAt(caret - 1) != u'(')
    {
        accessor->CallTipCancel();
        return;
    }
    const QoString name = FindNameBefore(caret);
    if (name.View().empty())
        return;
    // The list is replaced even if the table lacks the name; it is then empty and no tip is shown.
    offered.clear();
    const auto [first, last] = table.equal_range(name);
    for (auto row = first; row != last; ++row)
        offered.push_back(row->second);
    index = 0;
    if (!offered.empty())
        accessor->CallTipShow(caret, FormatTip());
}

void ScintillaCallTipXQuery::OnTipClicked(bool backwards)
{
    if (accessor == nullptr)
        return;
    // A tip left standing after a name the table lacks has nothing to cycle through.
    if (offered.empty())
    {
        accessor->CallTipCancel();
        return;
    }
    const int32_t count = static_cast<int32_t>(offered.size());
    // Wraps at both ends: with three signatures, forward from 2 goes to 0 and backwards from 0
    // goes to 2.
    if (backwards)
        index = index <= 0 ? count - 1 : index - 1;
    else
        index = index >= count - 1 ? 0 : index + 1;
    accessor->CallTipShow(accessor->GetCurrentPos(), FormatTip());
}
