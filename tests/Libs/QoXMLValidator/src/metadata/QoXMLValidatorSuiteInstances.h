#pragma once

// The W3C suite's valid instances with their schemas, read from a set's metadata by the entry
// object's suite test and used by the type metadata suite test too.

#include <filesystem>
#include <string>
#include <vector>

namespace entryobjectsuite
{
struct InstanceCase
{
    std::string schema;
    std::string instance;
};
std::vector<InstanceCase> ReadValidInstances(const std::filesystem::path& metadata);
} // namespace entryobjectsuite
