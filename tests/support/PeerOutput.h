#pragma once

// What peer programs print, for the tests that compare with them: the output of a shell command, and
// the page count of a PDF file as pdfinfo (poppler-utils) reads it.

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>

// The standard output of the command run by the shell; what it has printed when it fails.
inline std::string QoRunPeer(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The pages of a PDF file; -1 when pdfinfo does not read it.
inline int QoPdfPageCount(const std::string& pdf)
{
    const std::string info = QoRunPeer("pdfinfo '" + pdf + "' 2>/dev/null");
    std::smatch m;
    static const std::regex pages("Pages:\\s+(\\d+)");
    return std::regex_search(info, m, pages) ? std::stoi(m[1].str()) : -1;
}

// The words of a text (as pdftotext prints it, say), each with how often it occurs.
inline std::map<std::string, int> QoWordCounts(const std::string& text)
{
    std::map<std::string, int> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        ++words[word];
    return words;
}
