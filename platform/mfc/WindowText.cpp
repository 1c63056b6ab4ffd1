#include "platform/mfc/WindowText.h"

#include "platform/mfc/Dialog.h"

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

void DDX_TextQoString(CDataExchange* dx, int id, QoString& value)
{
    std::u16string text(value.c_str() != nullptr ? value.c_str() : u"");
    DDX_Text(dx, id, text);
    if (dx->m_bSaveAndValidate)
        value = QoString(text.c_str(), static_cast<long long>(text.size()));
}
