// The main window's close as the program's end: only a close whose save question went through for
// every document marks the process as ending (after which a document's model may be left to the
// process's end instead of being freed node by node); a cancelled question or Close All does not.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Libs/qocore/QoProcessEnd.h"
#include "app/QoProductVersion.h"
#include "app/shell/MainFrame.h"
#include "app/shell/OntoforgeApp.h"
#include "app/shell/OntoforgeDoc.h"
#include "gui/uimanager/OntoforgeUIManager.h"
#include "platform/mfc/DocView.h"
#include "platform/win32/Registry.h"
#include "tests/app/shell/EditorTestApp.h"
#include "tests/app/shell/ScratchHome.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"

namespace app_exit_test
{
using ExitTestApp = EditorApp;

// A modified document whose save question answers as the test says (FALSE: Cancel).
class AnsweringDoc : public CDocument
{
public:
    explicit AnsweringDoc(int& questions) : questions(questions) { SetModifiedFlag(TRUE); }
    BOOL SaveModified() override
    {
        ++questions;
        return answer;
    }
    BOOL answer = TRUE;
    int& questions;
};

class AppExitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QoProcessEnd::ResetForTesting();
        app = std::make_unique<ExitTestApp>();
        frame = app->CreateMainFrame(nullptr);
        ASSERT_NE(nullptr, frame);
        frame->ShowWindow(SW_SHOW);
        QoPumpFor(20);
        doc = new AnsweringDoc(questions);
        app->QoGetTemplates().front()->AddDocument(doc);
    }
    void TearDown() override
    {
        if (app != nullptr && app->m_pMainWnd != nullptr)
        {
            if (doc != nullptr)
                doc->answer = TRUE;
            app->m_pMainWnd->SendMessage(WM_CLOSE);
        }
        QoPumpFor(20);
        app.reset();
        QoProcessEnd::ResetForTesting();
    }
    bool DocumentOpen() const
    {
        for (CDocument* open : app->QoGetTemplates().front()->QoGetDocuments())
            if (open == doc)
                return true;
        return false;
    }

    ScratchHome home;
    std::unique_ptr<ExitTestApp> app;
    CMainFrame* frame = nullptr;
    AnsweringDoc* doc = nullptr;
    int questions = 0;
};

TEST_F(AppExitTest, OnlyAMainWindowCloseThatWentThroughEndsTheProcess)
{
    // Cancelled at the main window's close: the window, the document and the program stay.
    doc->answer = FALSE;
    frame->SendMessage(WM_CLOSE);
    QoPumpFor(20);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(app->m_pMainWnd, frame);
    EXPECT_TRUE(DocumentOpen());
    EXPECT_FALSE(QoProcessEnd::IsEnding());
    EXPECT_FALSE(app->closingMainFrame);

    // Close All asks the same question, answered this time, and the program goes on.
    doc->answer = TRUE;
    EXPECT_TRUE(app->SaveAllModified());
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(QoProcessEnd::IsEnding());

    // The main window's close answered: the documents close after the mark, the window goes.
    frame->SendMessage(WM_CLOSE);
    QoPumpFor(20);
    EXPECT_EQ(questions, 3);
    EXPECT_TRUE(QoProcessEnd::IsEnding());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_FALSE(DocumentOpen());
    doc = nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // A leak-checking build frees everything whatever the mark says.
    EXPECT_FALSE(QoProcessEnd::LeavesFreeingToExit());
#else
    EXPECT_TRUE(QoProcessEnd::LeavesFreeingToExit());
#endif
}
} // namespace app_exit_test
