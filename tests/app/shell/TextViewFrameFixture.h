#pragma once

// A main window with the document template of the text view, as the editor makes them: the
// application object, the template and an MDI frame shown at a fixed place and size.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/ScintillaWnd.h"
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

// A key typed into a view: a character, or a key code with modifiers.
struct TypedKey
{
    int code;
    int modifiers = wxMOD_NONE;
};

// The characters of the text as keys.
inline std::vector<TypedKey> Chars(const char* text)
{
    std::vector<TypedKey> keys;
    for (const char* p = text; *p != 0; ++p)
        keys.push_back({*p});
    return keys;
}

inline std::vector<TypedKey> operator+(std::vector<TypedKey> a, const std::vector<TypedKey>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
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

    // Closes the documents an earlier OpenTextFrame opened.
    void CloseEarlierDocuments()
    {
        if (doc != nullptr)
            app->CloseAllDocuments(FALSE);
        QoPumpFor(20);
    }

    // Opens the text as a new document (doc) shown in the text view in a frame of its own: the title
    // names the document's kind, typeIndex its document type when it is not -1. The frame, or null
    // when the template makes no document or no frame.
    CFrameWnd* OpenTextFrame(const std::u16string& text, const char16_t* title, int typeIndex = -1)
    {
        doc = dynamic_cast<OntoforgeDoc*>(docTemplate->CreateNewDocument());
        if (doc == nullptr)
            return nullptr;
        doc->SetTitle(title);
        if (typeIndex != -1)
            doc->SetDocumentTypeIndex(typeIndex);
        doc->SetViewKind(1);
        doc->SetText(text);
        CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
        if (frame == nullptr)
            return nullptr;
        docTemplate->InitialUpdateFrame(frame, doc, TRUE);
        QoPumpFor(40);
        return frame;
    }

    // Gives the view's editing control the keyboard focus and waits until it has it.
    static void FocusTextControl(QoXMLScintillaTextView* view)
    {
        wxStyledTextCtrl* control = QoScintillaControl(view);
        control->SetFocus();
        QoPumpUntil([&] { return control->HasFocus(); });
    }

    // Colours the whole text and puts the caret at the offset.
    static void PlaceCaret(QoXMLScintillaTextView* view, size_t caret)
    {
        view->Colourise(0, -1);
        view->SetSel(static_cast<Sci_Position>(caret), static_cast<Sci_Position>(caret));
        QoPumpFor(20);
    }

    // Types the keys (each a code and modifiers) as the toolkit's simulated input: the characters in
    // shifted by their key with Shift, and with capitalsWithShift capitals as small letters with Shift.
    static void TypeKeys(const std::vector<TypedKey>& keys, const std::map<int, int>& shifted,
                         bool capitalsWithShift)
    {
        wxUIActionSimulator input;
        for (const TypedKey& key : keys)
        {
            const auto it = shifted.find(key.code);
            if (it != shifted.end())
                input.Char(it->second, key.modifiers | wxMOD_SHIFT);
            else if (capitalsWithShift && key.code >= 'A' && key.code <= 'Z' && key.modifiers == wxMOD_NONE)
                input.Char(key.code - 'A' + 'a', wxMOD_SHIFT);
            else
                input.Char(key.code, key.modifiers);
            QoPumpFor(30);
        }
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
    OntoforgeDoc* doc = nullptr;

private:
    const char16_t* m_appName;
    int m_width;
    int m_height;
};
