#pragma once

// A message line for the tests of the handler and the error: a fixed id and one argument, and a
// flag that tells when it is gone.

#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class TestMessageLine : public QoXMLAppOutputErrorMsgLine
{
public:
    TestMessageLine(uint32_t id, const char16_t* argument, bool* destroyed = nullptr)
        : id(id), argument(argument), destroyed(destroyed)
    {
    }
    ~TestMessageLine() override
    {
        if (destroyed)
            *destroyed = true;
    }

    uint32_t GetMessageId(int) const override { return id; }
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList*) const override { return {}; }
    void AppendLocationParts(QoXMLDataLocationList*, QoXMLAppOutputMsgLocationParts&) const override {}
    void CollectArguments(int, QoXMLDataLocationList*, QoXMLAppOutputMsgTextParts& parts) const override
    {
        parts.emplace_back(argument, true, true);
    }

    uint32_t id;
    const char16_t* argument;
    bool* destroyed;
};
