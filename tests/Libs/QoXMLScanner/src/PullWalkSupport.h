#pragma once

// Depth-first walks that record what they meet, for comparing a lazily scanned document with the
// fully scanned tree of the same text. With a random source the walk skips some elements
// (UnloadScannedContent) and restarts others after a few children (AttachScanContext); on a fully
// scanned tree both do nothing, so the same seed gives the same record when the pull document is right.

#include <cstdint>
#include <random>
#include <string>

#include "Libs/xmldata/src/QoXMLData.h"

namespace pullwalk
{
inline bool IsBlank(const char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        if (*text != u' ' && *text != u'\t' && *text != u'\r' && *text != u'\n')
            return false;
    return true;
}

inline void Record(std::u16string& log, const char16_t* tag, const char16_t* a, const char16_t* b = nullptr)
{
    log += tag;
    log += a != nullptr ? a : u"";
    if (b != nullptr)
    {
        log += u"=";
        log += b;
    }
    log += u"\n";
}

void WalkNode(QoXMLData* node, std::u16string& log, std::mt19937* rng);

// Visits the children from the first; stops after limit children when limit is not negative.
inline void WalkChildren(QoXMLData* node, std::u16string& log, std::mt19937* rng, int limit)
{
    QoXMLDataChildPos pos = node->BeginChildren();
    if (node->IsElement() && !IsBlank(node->GetText()))
        Record(log, u"t:", node->GetText());
    for (int n = 0; !node->IsEnd(pos); QoXMLData::StepAfterVisit(pos), ++n)
    {
        if (limit >= 0 && n == limit)
            return;
        WalkNode(pos->node, log, rng);
    }
}

inline void WalkNode(QoXMLData* node, std::u16string& log, std::mt19937* rng)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::Attribute:
        Record(log, u"@", node->GetName(), node->GetText());
        return;
    case QoXMLDataKind::Text:
        if (!IsBlank(node->GetText()))
            Record(log, u"T:", node->GetText());
        return;
    case QoXMLDataKind::CData:
        Record(log, u"C:", node->GetText());
        return;
    case QoXMLDataKind::Comment:
        Record(log, u"!:", node->GetText());
        return;
    case QoXMLDataKind::PI:
        Record(log, u"?:", node->GetName(), node->GetText());
        return;
    case QoXMLDataKind::Doctype:
        Record(log, u"D:", node->GetName());
        return;
    case QoXMLDataKind::Element:
    {
        Record(log, u"<", node->GetName());
        const uint32_t choice = rng != nullptr ? (*rng)() % 10 : 9;
        if (choice == 0)
        {
            node->UnloadScannedContent();
            Record(log, u"skip", nullptr);
        }
        else if (choice == 1)
        {
            WalkChildren(node, log, rng, static_cast<int>((*rng)() % 3));
            node->AttachScanContext(nullptr);
            Record(log, u"restart", nullptr);
            WalkChildren(node, log, rng, -1);
        }
        else
            WalkChildren(node, log, rng, -1);
        Record(log, u">", nullptr);
        return;
    }
    default:
        Record(log, u"#", std::u16string(1, static_cast<char16_t>(u'0' + node->GetKind())).c_str());
        WalkChildren(node, log, rng, -1);
        return;
    }
}
} // namespace pullwalk
