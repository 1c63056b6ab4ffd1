/*
 * Supplies the defaults of a diagnostic line: no spec reference, no list items and argument style
 * 0. RenderAsText hands the line to a helper that lives for one call, then copies its text out,
 * replacing what out held.
 */
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"

std::pair<QoString, QoString> QoXMLAppOutputMsgLine::GetSpecReference(const QoXMLSpecBaseURLs& /*urls*/) const
{
    return {};
}

void QoXMLAppOutputMsgLine::CollectListParts(void* /*context*/, QoXMLAppOutputMsgTextParts& parts) const
{
    parts.clear();
}

int QoXMLAppOutputMsgLine::GetArgumentStyle(QoXMLDataLocationList* /*list*/, size_t /*index*/,
                                            const QoXMLAppOutputMsgTextParts& /*parts*/) const
{
    return 0;
}

void QoXMLAppOutputMsgLine::RenderAsText(QoString& out, QoXMLDataLocationList* list)
{
    QoXMLAppOutputMsgLineHelper helper(list);
    helper.RenderLine(level, *this);
    out = helper.outputText;
}
