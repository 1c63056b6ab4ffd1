/*
 * Keeps the values of a search, orders its histories with the newest entry first and shows a
 * history in a combo box. AddToHistory maintains the order that FillComboFromList then displays.
 * QoGetTextSearchParams hands out one shared object, constructed on the first call and kept until
 * the process ends.
 */
#include "gui/textview/QoUtilSearchParams.h"

#include <algorithm>

#include <wx/settings.h>
#include <wx/window.h>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/GdiObjects.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

QoUtilSearchParams::QoUtilSearchParams() = default;

void QoUtilSearchParams::Serialize(Serializer& s)
{
    s.SerializeStringArray(u"Find", findHistory);
    s.SerializeString(u"LastFind", &findText, u"", NoCheckers());
}

void QoUtilSearchParams::CopySearchOptions(const QoUtilSearchParams& other)
{
    // A switch added to the class needs a line here too, or a copy loses it.
    findText = other.findText;
    replaceText = other.replaceText;
    itemFindOptions = other.itemFindOptions;
    matchCase = other.matchCase;
    itemFindOptions2 = other.itemFindOptions2;
    searchUp = other.searchUp;
    itemFindOptions3 = other.itemFindOptions3;
    wholeWord = other.wholeWord;
    regularExpression = other.regularExpression;
}

void AddToHistory(qovector<QoString>& list, const QoString& text)
{
    // The text must not be an element of the list itself, because the erase runs before the insert
    // reads it.
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const QoString& entry) { return entry.View() == text.View(); });
    if (same != list.end())
        list.erase(same);
    list.insert(list.begin(), text);
    // A loop also cuts down a list that was too long before: 35 entries and a new one end as 30.
    while (list.size() > static_cast<size_t>(QoUtilSearchParams::MaxHistory))
        list.pop_back();
}

int FillComboFromList(CComboBox& combo, const qovector<QoString>& list, bool measure, bool unique)
{
    combo.SendMessage(WM_SETREDRAW, FALSE, 0);
    combo.ResetContent();
    int widest = 0;
    wxWindow* native = measure ? combo.QoGetWxWindow() : nullptr;
    for (const QoString& text : list)
    {
        if (unique && combo.FindStringExact(-1, text.c_str()) != CB_ERR)
            continue;
        if (native != nullptr)
            widest = std::max(widest, native->GetTextExtent(QoWxString(text.c_str())).x);
        combo.AddString(text.c_str());
    }
    combo.SendMessage(WM_SETREDRAW, TRUE, 0);
    if (native == nullptr || list.empty())
        return 0;
    combo.Invalidate(TRUE);
    // With edges of 2, a scroll bar of 17 and a widest text of 120 this is 2 * 2 + 17 + 120 = 141.
    return 2 * wxSystemSettings::GetMetric(wxSYS_EDGE_X) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) +
           widest;
}

QoUtilSearchParams& QoGetTextSearchParams()
{
    static QoUtilSearchParams params;
    return params;
}
