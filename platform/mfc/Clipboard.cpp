/*
 * Answers whether text could be pasted: both text formats ask for any text on the clipboard, while
 * other formats or a clipboard that will not open give FALSE.
 */
#include "platform/mfc/Clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT && format != CF_UNICODETEXT)
        return FALSE;
    if (wxTheClipboard == nullptr || !wxTheClipboard->Open())
        return FALSE;
    const bool available = wxTheClipboard->IsSupported(wxDataFormat(wxDF_UNICODETEXT)) ||
                           wxTheClipboard->IsSupported(wxDataFormat(wxDF_TEXT));
    wxTheClipboard->Close();
    return available ? TRUE : FALSE;
}
