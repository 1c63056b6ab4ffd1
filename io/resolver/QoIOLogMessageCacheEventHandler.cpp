/*
 * Appends each non-null line it receives to one list, whatever the location.
 */
#include "io/resolver/QoIOLogMessageCacheEventHandler.h"

void QoIOLogMessageCacheEventHandler::ReportMessage(const QoResourceIdentifier& /*resource*/,
                                                    QoXMLAppOutputMsgLine* line)
{
    if (line)
        cachedLines.push_back(QoXMLAppOutputMsgLineHandle(line));
}

QoXMLAppOutputMsgLineVector*
QoIOLogMessageCacheEventHandler::GetMessages(const QoResourceIdentifier& /*resource*/)
{
    // Lines are not kept by location, so none can be looked up.
    return nullptr;
}

size_t QoIOLogMessageCacheEventHandler::EraseMessages(const QoResourceIdentifier& /*resource*/)
{
    return 0;
}

// Leaves the collected lines in place.
void QoIOLogMessageCacheEventHandler::ClearMessages() {}
