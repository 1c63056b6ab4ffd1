/*
 * Answers existence and read-only questions about a location text by opening a short-lived query
 * object, asking it once and folding the outcome into 0, 1 or 2. The bool forms compare with 1, so
 * an unknown status comes out as false.
 */
#include "io/resolver/QoIOLocationStatus.h"

#include <memory>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIOQueries.h"
#include "io/resolver/QoIOResolver.h"

namespace
{
std::unique_ptr<QoIOQueries> QueriesFor(const char16_t* text)
{
    const QoResourceIdentifier location(text);
    if (!location.IsValid())
        return nullptr;
    return std::unique_ptr<QoIOQueries>(
        OpenIOQueries(location, &QoIODefaultEventHandler::Instance(), QoIOAccessOptions()));
}
} // namespace

int GetIOLocationStatus(const char16_t* text)
{
    std::unique_ptr<QoIOQueries> queries = QueriesFor(text);
    bool exists = false;
    // An invalid location, no query object and a failed query all end as 0, distinct from a
    // definite no.
    if (!queries || !queries->Exists(exists))
        return 0;
    return exists ? 1 : 2;
}

bool IOLocationExists(const char16_t* text)
{
    return GetIOLocationStatus(text) == 1;
}

int GetIOLocationReadOnlyStatus(const char16_t* text)
{
    std::unique_ptr<QoIOQueries> queries = QueriesFor(text);
    bool readOnly = false;
    if (!queries || !queries->IsReadOnly(readOnly))
        return 0;
    return readOnly ? 1 : 2;
}

bool IsIOLocationReadOnly(const char16_t* text)
{
    return GetIOLocationReadOnlyStatus(text) == 1;
}
