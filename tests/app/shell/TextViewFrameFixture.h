#pragma once

// A main window with the document template of the text view, as the editor makes them: the
// application object, the template and an MDI frame shown at a fixed place and size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

// The text as a test shows it: "|" at the caret, line feeds and tabs written as escapes.
inline std::string TextWithCaret(const std::u16string& text, long long caret)
{
    std::u16string marked = text;
    if (caret >= 0 && static_cast<size_t>(caret) <= marked.size())
        marked.insert(static_cast<size_t>(caret), u"|");
    std::string out;
    for (char16_t c : marked)
        out += c == u'\n' ? std::string("\\n") : c == u'\t' ? std::string("\\t") : Utf8(std::u16string(1, c));
    return out;
}

class TextViewFrameFixture : public testing::Test
{
protected:
    TextViewFrameFixture(const char16_t* appName, int width, int height)
        : m_appName(appName), m_width(width), m_height(height)
    {
    }

    void SetUp() override
    {
        app = std::make_unique<App>(m_appName);
        docTemplate =
            new CMultiDocTemplate(1, RUNTIME_CLASS(OntoforgeDoc), RUNTIME_CLASS(OntoforgeChildFrame),
                                  RUNTIME_CLASS(QoXMLScintillaTextView), u"\nOntology\nOntology\n");
        app->AddDocTemplate(docTemplate);
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        mainHandle = main->GetSafeHwnd();
        app->m_pMainWnd = main;
        main->MoveWindow(20, 20, m_width, m_height);
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (IsWindow(mainHandle))
        {
            app->CloseAllDocuments(FALSE);
            main->DestroyWindow();
        }
        app.reset();
        QoPumpFor(20);
    }

    class App : public CWinApp
    {
    public:
        explicit App(const char16_t* name) : CWinApp(name) {}
    };

    std::unique_ptr<App> app;
    CMultiDocTemplate* docTemplate = nullptr;
    CMDIFrameWnd* main = nullptr;
    HWND mainHandle = nullptr;

private:
    const char16_t* m_appName;
    int m_width;
    int m_height;
};
