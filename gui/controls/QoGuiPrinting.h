#pragma once

// Icons on dialogs and printers, and blits that printers receive.

#include "platform/mfc/Cursors.h"
#include "platform/mfc/Dc.h"

class CDialog;

// The main window's small and big icons set on the dialog; nothing without a dialog or main window.
void CopyMainWindowIcons(CDialog* dialog);
// On a display DC as DrawIconEx draws it; on a printing DC the transparent parts are kept by a clip
// region made from the mask, inside which the mask and then the picture are blitted.
void DrawIconOnDC(CDC* dc, POINT position, SIZE size, HICON icon);
BOOL BlitForPrinting(CDC* dc, RECT rect, CBitmap* bitmap, DWORD rop);
