#pragma once

// The documents of the shared suites, read by the scanner as the editor reads them: every file with
// one of the extensions under the given folders, in name order, parsed whole into a data tree.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/PeerTreeFlattening.h"
#include "tests/support/NodeHolder.h"

namespace suitedocs
{
inline std::vector<std::filesystem::path> Collect(const std::vector<std::filesystem::path>& roots,
                                                  const std::set<std::string>& extensions)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& root : roots)
    {
        std::error_code error;
        if (!std::filesystem::is_directory(root, error))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
            if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) != 0)
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The document's tree, or null when the scanner rejects it.
inline NodeHolder Parse(const std::filesystem::path& file)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    if (!driver.ParseBufferIntoXMLData(doc.get(), peertest::OpenText(file), 89, false, false, false))
        return nullptr;
    return doc;
}
} // namespace suitedocs
