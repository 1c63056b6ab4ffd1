#pragma once

// Existence, read-only state and size of a local file or folder.

#include "io/resolver/QoIOQueries.h"

class QoIOQueriesLocal : public QoIOQueries
{
public:
    using QoIOQueries::QoIOQueries;

    // Whether a file or folder of exactly this name exists; '*' and '?' are ordinary characters.
    bool Exists(bool& exists) override;
    bool IsReadOnly(bool& readOnly) override;
    bool GetSize(uint64_t& size) override;
};
