#pragma once

// What a find or replace remembers between two openings of its dialog: the texts, their histories,
// the option switches and where the dialog was last closed. The application keeps one for the text
// views; other finds keep their own. Only the search history and the last search text are stored.

#include <array>
#include <climits>
#include <cstdint>

#include "Libs/qocore/qocontainers.h"
#include "settings/QoSettingBase.h"

class CComboBox;

class QoUtilSearchParams : public QoSettingBase
{
public:
    static constexpr int MaxHistory = 30;
    static constexpr int32_t NoPosition = INT32_MIN;

    QoUtilSearchParams();
    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u"Search"; }

    // The texts and switches of another instance; histories and the dialog's place stay.
    void CopySearchOptions(const QoUtilSearchParams& other);

    QoString findText;
    QoString replaceText;
    qovector<QoString> findHistory;
    qovector<QoString> replaceHistory;
    // Options of the item-view finds, carried and copied here.
    std::array<int32_t, 16> itemFindOptions{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t matchCase = 0;
    std::array<int32_t, 2> itemFindOptions2{1, 1};
    uint8_t searchUp = 1;
    int32_t itemFindOptions3 = 0;
    int32_t wholeWord = 0;
    int32_t regularExpression = 0;
    int32_t dialogLeft = NoPosition;
    int32_t dialogTop = NoPosition;
};

// Makes text the newest entry of the history (an equal entry, case counting, moves to the front);
// the oldest entries beyond 30 go.
void AddToHistory(qovector<QoString>& list, const QoString& text);

// Refills the combo box's list with the history in order; with unique, a text equal to one already
// listed (case ignored) is skipped. With measure the widest text's width plus the drop-down's frame
// and scroll bar is returned (0 otherwise).
int FillComboFromList(CComboBox& combo, const qovector<QoString>& list, bool measure, bool unique);

// The application's instance that the text views and their dialogs share.
QoUtilSearchParams& QoGetTextSearchParams();
