#pragma once

// Reviewed golden files: the text a test makes compared with the one kept in the source tree. With
// QO_UPDATE_GOLDENS set in the environment the test writes its text as the new file first, to be
// reviewed before it is committed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The golden file's text, after writing text to it when QO_UPDATE_GOLDENS is set; empty when the file
// is missing.
inline std::string QoReviewedGolden(const std::filesystem::path& golden, const std::string& text)
{
    if (std::getenv("QO_UPDATE_GOLDENS") != nullptr)
    {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << text;
    }
    std::stringstream reviewed;
    reviewed << std::ifstream(golden, std::ios::binary).rdbuf();
    return reviewed.str();
}
