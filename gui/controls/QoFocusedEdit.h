#pragma once

// The standard edit commands for whatever edit field has the keyboard focus, so that a view can
// hand Copy, Cut, Paste and Clear (and their enabling) to an in-place editor before handling them
// itself. Each answers false, doing nothing, when the focus is not in an edit field.

class CCmdUI;

bool CopyInFocusedEdit();
bool CutInFocusedEdit();
bool PasteInFocusedEdit();
// With deleteAfterCaret an empty selection deletes the character after the caret (as Delete does);
// otherwise the selection goes.
bool ClearInFocusedEdit(bool deleteAfterCaret);

// Copy and Cut: enabled exactly while text is selected.
bool UpdateEditCommandForFocusedEdit(CCmdUI* ui);
// Enabled while the clipboard holds text.
bool UpdatePasteForFocusedEdit(CCmdUI* ui);
// Enabled while text is selected; with deleteAfterCaret the state is left as it is.
bool UpdateClearForFocusedEdit(bool deleteAfterCaret, CCmdUI* ui);
