#pragma once

// Path texts of documents, apart from any document object.

#include "Libs/qocore/QoString.h"

// The path with the extension of its file name replaced by the suffix (".nt"): the file name's last
// dot and what follows it give way. Dots of folder names do not count; a file name without a dot,
// or whose only dot starts it, leaves the path as it is.
QoString ReplaceSuffix(const QoString& path, const QoString& suffix);
