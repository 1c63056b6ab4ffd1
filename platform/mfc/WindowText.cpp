#include "platform/mfc/WindowText.h"

void GetWindowTextAsString(const CWnd* window, QoString& text)
{
    const int length = window->GetWindowTextLength();
    if (length <= 0)
    {
        text.Clear();
        return;
    }
    text.PrepareBuffer(length);
    // A buffer that was large enough keeps its old length record: the copied count ends the text.
    text._SetStringEnd(window->GetWindowText(text.GetBuffer(), length + 1));
}
