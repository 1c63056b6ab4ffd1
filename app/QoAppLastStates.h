#pragma once

// The state of the last run that the next one starts from: the main frame's placement, whether the
// main and the child frames were maximised, and the working folder.

#include "settings/QoSettingBase.h"

class QoAppLastStates : public QoSettingBase
{
public:
    // The primary monitor's work area, as the application's window layer reports it; false when
    // there is none to ask.
    using WorkAreaQuery = bool (*)(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

    void Serialize(morvane::serialize::Serializer& serializer) override;
    const char16_t* GetClassName() const override { return u"LastStates"; }
    // Without a query (no screen, as in tests of the group alone) a rectangle read is kept as read.
    static void SetWorkAreaQuery(WorkAreaQuery query);

    bool mainFrameMax = false;
    bool childFrameMax = false;
    int32_t mainFrameLeft = 0;
    int32_t mainFrameTop = 0;
    int32_t mainFrameRight = 0;
    int32_t mainFrameBottom = 0;
    QoString lastDirectory;
    QoString lastProject;
};
