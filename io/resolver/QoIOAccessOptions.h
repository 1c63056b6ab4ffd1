#pragma once

// The access options that travel with every request to the resolver chain. A value: every stream
// that needs it keeps its own copy.

#include <cstdint>

#include "Libs/qocore/QoString.h"

struct QoIOAccessOptions
{
    QoString proxyHost;     // empty: the system's proxy configuration
    uint16_t proxyPort = 0; // 0: proxyHost alone is the proxy text
    QoString proxyUser;
    QoString proxyPassword;
    QoString user;        // a user name in the location itself wins
    QoString password;    // a password in the location itself wins
    QoString requestVerb; // empty: "GET" for reading, "PUT" for writing
    uint32_t timeoutMs = 40000;
    uint32_t inputShareMode = 1;        // share mode of a local file opened for reading (share for reading)
    uint32_t outputShareMode = 0;       // share mode of a local file opened for writing (exclusive)
    uint8_t reload : 1 = 0;             // remote transfers bypass caches
    uint8_t compareBeforeWrite : 1 = 0; // a local output leaves bytes already in the file alone
    uint8_t writeArchiveBack : 1 = 1;   // read only by the zip layer
};
