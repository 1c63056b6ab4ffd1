#include "io/resolver/QoIOQueries.h"

#include <memory>

#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOResolver.h"

namespace
{
// Switches the handler's reporting off while an existence test opens the location, so that the
// test leaves no lines behind.
class ReportingOff
{
public:
    explicit ReportingOff(QoIOEventHandler* handler) : handler(handler), wasOn(handler->IsReportingEnabled())
    {
        handler->SetReportingEnabled(false);
    }
    ~ReportingOff() { handler->SetReportingEnabled(wasOn); }
    ReportingOff(const ReportingOff&) = delete;
    ReportingOff& operator=(const ReportingOff&) = delete;

private:
    QoIOEventHandler* handler;
    bool wasOn;
};
} // namespace

bool QoIOQueries::Exists(bool& exists)
{
    ReportingOff quiet(handler);
    QoIOAccessOptions shared = options;
    shared.inputShareMode |= 7; // reading, writing and deleting
    try
    {
        std::unique_ptr<QoIOInput> input(OpenIOInput(location, handler, shared));
        input->Open();
        exists = true;
        return true;
    }
    catch (const QoIOError& error)
    {
        if (!error.IsNotFound())
            return false;
        exists = false;
        return true;
    }
}

bool QoIOQueries::IsReadOnly(bool&)
{
    return false;
}

bool QoIOQueries::GetSize(uint64_t&)
{
    return false;
}
