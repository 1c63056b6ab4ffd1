#pragma once

// Prompts that URL access tests install: every message box is kept and answered OK, every login
// dialog is cancelled.

#include <string>
#include <vector>

#include "io/url/QoURLPrompts.h"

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
} // namespace qo_remote_test
