#pragma once

// Prompts that URL access tests install: every message box is kept and answered OK, every login
// dialog is cancelled.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLUtil.h"
#include "tests/support/RemoteServers.h"

namespace qo_remote_test
{
class RecordingURLPrompts : public QoURLPrompts
{
public:
    int ShowMessageBox(const QoString& text, unsigned, unsigned) override
    {
        boxes.push_back(text.ToUTF8String());
        return 1;
    }
    int ShowPasswordDialog(CPasswordDialog&) override { return 2; }
    std::vector<std::string> boxes;
};

// A test of URL access: its prompts installed and the cached logins cleared for each test, the
// previous prompts put back after it; no message box it showed may hold the marker password.
template <class Prompts = RecordingURLPrompts> class URLPromptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = SetURLPrompts(&prompts);
        QoURLUtil::ClearCredentialsCache();
    }
    void TearDown() override
    {
        SetURLPrompts(previous);
        for (const std::string& box : prompts.boxes)
            EXPECT_EQ(box.find(markerPassword), std::string::npos) << box;
    }
    // A location on a server of this machine.
    static std::string Loopback(const char* scheme, int port, const std::string& path)
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

    Prompts prompts;
    QoURLPrompts* previous = nullptr;
};
} // namespace qo_remote_test
