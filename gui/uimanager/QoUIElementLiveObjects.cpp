// The bars, panes and buttons that elements refer to are made by the bar classes, which create them
// through the manager. Until an element has been given one, every pointer here is null: deleting
// and copying have nothing to do, and a pointer that is not null means a bar class made an object
// that it must also free.

#include <cassert>

#include "gui/uimanager/QoUIElement.h"

void QoUIDeleteToolBar(QoUIToolBar*& bar)
{
    assert(bar == nullptr && "tool bars are freed by the bar classes");
    bar = nullptr;
}

void QoUIDeletePane(CBasePane*& pane)
{
    assert(pane == nullptr && "panes are freed by the bar classes");
    pane = nullptr;
}

void QoUIDeleteButton(CMFCToolBarButton*& button)
{
    assert(button == nullptr && "buttons are freed by the bar classes");
    button = nullptr;
}

void QoUIDeleteButton(CMFCToolBarMenuButton*& button)
{
    assert(button == nullptr && "buttons are freed by the bar classes");
    button = nullptr;
}

CMFCToolBarButton* QoUICopyButton(const CMFCToolBarButton* button)
{
    assert(button == nullptr && "buttons are copied by the bar classes");
    (void)button;
    return nullptr;
}

CMFCToolBarMenuButton* QoUICopyButton(const CMFCToolBarMenuButton* button)
{
    assert(button == nullptr && "buttons are copied by the bar classes");
    (void)button;
    return nullptr;
}
