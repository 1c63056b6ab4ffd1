#pragma once

// Layer: pop-up frames kept for reuse. Making and mapping a pop-up's frame anew costs more than the
// rest of a short-lived pop-up (a drop-down list that lives for one edit); a pop-up window that asks
// for reuse before its creation takes the frame, kept hidden, that an earlier such window of the same
// owner left, and leaves its own for the next one when it goes.

class CWnd;

void QoReusePopupFrame(CWnd& window);

// A child window that asks before its creation leaves its toolkit window, hidden in the parent with
// what it holds, for the next child window of the same style there that asks, instead of having it
// destroyed and the next one built and realized anew.
void QoReuseChildWindow(CWnd& window);
// True when the window's toolkit window will be kept when the window goes.
bool QoKeepsWindowOnDestroy(const CWnd& window);
