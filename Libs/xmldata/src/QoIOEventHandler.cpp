/*
 * Keeps the reported message lines by resource, behind one flag that starts out set. OnWarning
 * stores its line through ReportMessage; the remaining methods look the lists up or drop them.
 */
#include "Libs/xmldata/src/QoIOEventHandler.h"

int32_t& QoIOEventHandler::OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                                     QoXMLAppOutputMsgLine* line)
{
    ReportMessage(resource, line);
    // The answer is 1 even when the line was null or reporting is off, so a warning does not stop
    // the operation.
    answer = 1;
    return answer;
}

void QoIOEventHandler::SetReportingEnabled(bool enabled)
{
    if (enabled)
        flags |= FlagReporting;
    else
        flags &= static_cast<uint8_t>(~FlagReporting);
}

bool QoIOEventHandler::IsReportingEnabled() const
{
    return (flags & FlagReporting) != 0;
}

void QoIOEventHandler::ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line)
{
    if (line == nullptr || !IsReportingEnabled())
        return;
    // The first line for a resource creates its list.
    messages[resource].push_back(QoXMLAppOutputMsgLineHandle(line));
}

QoXMLAppOutputMsgLineVector* QoIOEventHandler::GetMessages(const QoResourceIdentifier& resource)
{
    auto it = messages.find(resource);
    // Points at the stored list itself, so it must not be used after the entry is erased.
    return it == messages.end() ? nullptr : &it->second;
}

size_t QoIOEventHandler::EraseMessages(const QoResourceIdentifier& resource)
{
    return messages.erase(resource);
}

void QoIOEventHandler::ClearMessages()
{
    messages.clear();
}
