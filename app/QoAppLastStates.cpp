#include "app/QoAppLastStates.h"

#include <algorithm>

namespace
{
QoAppLastStates::WorkAreaQuery workAreaQuery = nullptr;
}

void QoAppLastStates::SetWorkAreaQuery(WorkAreaQuery query)
{
    workAreaQuery = query;
}

void QoAppLastStates::Serialize(morvane::serialize::Serializer& s)
{
    using morvane::serialize::NoCheckers;
    s.SerializeBool(u"MainFrameMax", &mainFrameMax, false, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"ChildFrameMax", &childFrameMax, false, s.GetOptions(), NoCheckers());
    s.SerializeInt(u"MainFrameLeft", &mainFrameLeft, 0, NoCheckers());
    s.SerializeInt(u"MainFrameTop", &mainFrameTop, 0, NoCheckers());
    s.SerializeInt(u"MainFrameRight", &mainFrameRight, 0, NoCheckers());
    s.SerializeInt(u"MainFrameBottom", &mainFrameBottom, 0, NoCheckers());
    s.SerializeString(u"LastDirectory", &lastDirectory, u"", NoCheckers());
    s.SerializeString(u"LastProject", &lastProject, u"", NoCheckers());
    if (!s.IsReading())
        return;
    // A placement off the screens of this run (a monitor removed since) is dropped, so that the
    // frame comes up where the window layer puts it. An empty placement meets no screen: it needs
    // no question to the display server (the reset to the defaults reads one).
    if (mainFrameLeft >= mainFrameRight || mainFrameTop >= mainFrameBottom)
    {
        mainFrameLeft = mainFrameTop = mainFrameRight = mainFrameBottom = 0;
        return;
    }
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (workAreaQuery == nullptr || !workAreaQuery(left, top, right, bottom))
        return;
    const bool intersects = std::max(left, mainFrameLeft) < std::min(right, mainFrameRight) &&
                            std::max(top, mainFrameTop) < std::min(bottom, mainFrameBottom);
    if (!intersects)
        mainFrameLeft = mainFrameTop = mainFrameRight = mainFrameBottom = 0;
}
