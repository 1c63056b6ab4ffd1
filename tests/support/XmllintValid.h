#pragma once

// xmllint --valid over many files in one run, for the tests that compare our DTD validation with
// libxml2's.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The files xmllint --valid finds an error in, with its first message: one xmllint over the files
// named in the list written to listPath (xargs splits a list too long for one command).
inline std::map<std::string, std::string> QoXmllintValidErrors(const std::vector<std::string>& files,
                                                               const std::filesystem::path& listPath)
{
    std::map<std::string, std::string> invalid;
    if (files.empty())
        return invalid;
    {
        std::ofstream out(listPath, std::ios::binary);
        for (const std::string& f : files)
            out << f << '\0';
    }
    const std::string command =
        "xargs -0 /usr/bin/xmllint --noout --nonet --valid <'" + listPath.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return invalid;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe))
    {
        const std::string text(line);
        const size_t colon = text.find(':');
        if (colon != std::string::npos && text.find(" error") != std::string::npos)
            invalid.emplace(text.substr(0, colon), text.substr(0, text.size() - 1));
    }
    pclose(pipe);
    return invalid;
}
