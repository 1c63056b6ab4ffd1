#pragma once

// A handler that collects the lines reported to it instead of keeping them per location, whatever
// the reporting switch says; used for trial runs whose lines the caller looks at itself.

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"

class QoIOLogMessageCacheEventHandler : public QoIODefaultEventHandler
{
public:
    QoIOLogMessageCacheEventHandler() = default;
    ~QoIOLogMessageCacheEventHandler() = default;

    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override;
    QoXMLAppOutputMsgLineVector* GetMessages(const QoResourceIdentifier& resource) override;
    size_t EraseMessages(const QoResourceIdentifier& resource) override;
    void ClearMessages() override;

    // The lines collected so far, oldest first.
    const QoXMLAppOutputMsgLineVector& GetCachedLines() const { return cachedLines; }

private:
    QoXMLAppOutputMsgLineVector cachedLines;
};
