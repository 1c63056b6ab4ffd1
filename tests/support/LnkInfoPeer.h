#pragma once

// lnkinfo (liblnk-utils) as the judge of shortcut files: one run over every file, and its fields
// compared with what the shell stand-in's reader finds in each.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/shell/ShellLinkFile.h"
#include "platform/shell/ShellTools.h"
#include "platform/win32/PathText.h"

// lnkinfo's fields of each file ("Local path", "Description", ...), from one run over all of them.
inline std::map<std::string, std::map<std::string, std::string>> LnkInfoFields(const std::vector<std::string>& files)
{
    std::vector<std::string> command = {"sh", "-c", "for f; do echo \"== $f\"; lnkinfo \"$f\"; done", "sh"};
    command.insert(command.end(), files.begin(), files.end());
    const QoShellToolResult run = RunShellTool(command);
    std::map<std::string, std::map<std::string, std::string>> fields;
    std::string current;
    size_t at = 0;
    while (at < run.output.size())
    {
        size_t end = run.output.find('\n', at);
        if (end == std::string::npos)
            end = run.output.size();
        const std::string line = run.output.substr(at, end - at);
        at = end + 1;
        if (line.rfind("== ", 0) == 0)
        {
            current = line.substr(3);
            fields[current];
            continue;
        }
        const size_t colon = line.find(':');
        if (line.empty() || line[0] != '\t' || colon == std::string::npos)
            continue;
        const std::string name = line.substr(1, line.find('\t', 1) - 1);
        fields[current][name] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    }
    return fields;
}

// Every file read by the reader and by lnkinfo gives the same fields.
inline void ExpectLnkInfoAgrees(const std::vector<std::string>& files)
{
    if (!std::filesystem::exists("/usr/bin/lnkinfo"))
    {
        ADD_FAILURE() << "lnkinfo (liblnk-utils) is not installed";
        return;
    }
    const auto peer = LnkInfoFields(files);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        QoShellLinkFile read;
        ASSERT_TRUE(QoReadShellLinkFile(QoUTF8ToUTF16(file).c_str(), read));
        ASSERT_EQ(peer.count(file), 1U);
        const auto& theirs = peer.at(file);
        ASSERT_FALSE(theirs.empty()) << "lnkinfo read nothing";
        const auto field = [&](const char* name) { return theirs.count(name) ? theirs.at(name) : std::string(); };
        EXPECT_EQ(QoUTF16ToUTF8(read.TargetPath()), field("Local path"));
        EXPECT_EQ(QoUTF16ToUTF8(read.name), field("Description"));
        EXPECT_EQ(QoUTF16ToUTF8(read.workingDirectory), field("Working directory"));
        EXPECT_EQ(QoUTF16ToUTF8(read.arguments), field("Command line arguments"));
        char attributes[16];
        std::snprintf(attributes, sizeof attributes, "0x%08x", read.fileAttributes);
        EXPECT_EQ(attributes, field("File attribute flags"));
    }
}
