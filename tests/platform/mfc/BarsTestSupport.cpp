/*
 * Routes window creation, two registered toolbar messages and five commands to TestFrame's
 * handlers; only Save and Cut also have update handlers that set their state.
 */
#include "tests/platform/mfc/BarsTestSupport.h"

namespace bars_test
{
BEGIN_MESSAGE_MAP(TestFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, OnResetToolBar)
ON_REGISTERED_MESSAGE(AFX_WM_TOOLBARMENU, OnToolBarMenu)
ON_COMMAND(cmdOpen, OnOpen)
ON_COMMAND(cmdSave, OnSave)
ON_COMMAND(cmdCut, OnCut)
ON_COMMAND(cmdLevel, OnLevel)
ON_COMMAND(cmdCustomize, OnCustomize)
ON_UPDATE_COMMAND_UI(cmdSave, OnUpdateSave)
ON_UPDATE_COMMAND_UI(cmdCut, OnUpdateCut)
END_MESSAGE_MAP()
} // namespace bars_test
