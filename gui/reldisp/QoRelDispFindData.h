#pragma once
// What the find dialog asks an item window to search for; the caller owns it and keeps it between
// two openings of the dialog, with the dialog's last position.

#include "Libs/qocore/QoString.h"

#include <cstdint>

struct QoRelDispFindData
{
    // The dialog has not been placed yet: it opens centred over the searched window.
    static constexpr int32_t kNotPlaced = INT32_MIN;

    QoString findText;
    int32_t matchCase = 0;
    bool findForward = true;
    int32_t wholeWord = 0;
    int32_t dialogLeft = kNotPlaced;
    int32_t dialogTop = 0;
};
