#pragma once

// A main window with the ontology document template, as the editor makes them: the application
// object, the template of the tabbed text and RDF/OWL views, an MDI frame at a fixed place and size,
// a file store of the test's own, no import fetched at open and a problem pane that keeps the lines
// of the errors it was last given. Files are opened as the application opens them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "app/shell/QoRDFView_TabbedViews.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The error pane: the problem lines of the last list it was given.
class ProblemPane : public QoRDFView_RDFMessageReceiver
{
public:
    QoDocument* GetDocument() const override { return shownDocument; }
    void SetMessages(QoDocument* document, const QoRDFProblemList* problems) override
    {
        shownDocument = document;
        errorLines.clear();
        if (problems == nullptr)
            return;
        for (const QoRDFProblemEntry& entry : *problems)
            if (entry.kind == QoRDFProblemEntry::KIND_ERROR)
                errorLines.push_back(GetProblemSourcePosition(entry.subject).second);
    }
    void ShowReceiver() override { ++shown; }

    QoDocument* shownDocument = nullptr;
    std::vector<uint32_t> errorLines; // the line of each error, 0 without one
    int shown = 0;
};

class OntologyFrameFixture : public testing::Test
{
protected:
    OntologyFrameFixture(const char16_t* appName, int width, int height)
        : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()), m_appName(appName),
          m_width(width), m_height(height)
    {
    }

    void SetUp() override
    {
        RestartValidatorWithXMLValidator();
        savedStorage = g_fileStorage;
        g_fileStorage = &storage;
        // Imports would be fetched from their servers.
        savedOnOpenAction = QoRDFView_SettingsDetails::Instance().OnOpenAction;
        QoRDFView_SettingsDetails::Instance().OnOpenAction = 0;
        OntoforgeDoc::SetProblemReceiverOverride(&pane);
        app = std::make_unique<App>(m_appName);
        docTemplate =
            new CMultiDocTemplate(1, RUNTIME_CLASS(OntoforgeDoc), RUNTIME_CLASS(OntoforgeChildFrame),
                                  RUNTIME_CLASS(QoRDFView_TabbedViews), u"\nOntology\nOntology\n");
        app->AddDocTemplate(docTemplate);
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        mainHandle = main->GetSafeHwnd();
        app->m_pMainWnd = main;
        main->MoveWindow(20, 20, m_width, m_height);
        main->ShowWindow(SW_SHOW);
        frameMade = true;
    }

    void TearDown() override
    {
        if (!frameMade)
            return;
        if (IsWindow(mainHandle))
        {
            for (CDocument* doc : docTemplate->QoGetDocuments())
                doc->SetModifiedFlag(FALSE);
            app->CloseAllDocuments(FALSE);
            main->DestroyWindow();
        }
        app.reset();
        QoPumpFor(20);
        OntoforgeDoc::SetProblemReceiverOverride(nullptr);
        QoRDFView_SettingsDetails::Instance().OnOpenAction = savedOnOpenAction;
        g_fileStorage = savedStorage;
        RestartValidator();
    }

    // The file named, with the bytes given, opened as the application opens one: document and frame
    // first, then the record's text and the first view. opened tells whether the document opened.
    OntoforgeDoc* Open(const std::string& name, const std::string& bytes)
    {
        path = folder / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        QoTextFrameBuffer buffer;
        storage.LoadTextBuffer(buffer, QoString::FromUTF8(path).c_str(), error, &record, nullptr, nullptr,
                               nullptr);
        if (record == nullptr)
            return nullptr;
        auto* doc = dynamic_cast<OntoforgeDoc*>(docTemplate->OpenDocumentFile(nullptr, FALSE));
        if (doc == nullptr)
            return nullptr;
        doc->SetFileRecord(record);
        opened = doc->OnOpened(false, true, -1);
        QoPumpFor(30);
        return doc;
    }

    static QoRDFView_TextView* TextView(OntoforgeDoc* doc)
    {
        return doc->GetTabbedViews() != nullptr ? doc->GetTabbedViews()->GetTextView() : nullptr;
    }
    static std::string Shown(OntoforgeDoc* doc) { return Utf8(TextView(doc)->GetText().View()); }

    class App : public CWinApp
    {
    public:
        explicit App(const char16_t* name) : CWinApp(name) {}
    };

    TempFolder folder;
    QoXMLFileStorage storage;
    QoXMLFileStorage* savedStorage = nullptr;
    int32_t savedOnOpenAction = 0;
    ProblemPane pane;
    std::unique_ptr<App> app;
    CMultiDocTemplate* docTemplate = nullptr;
    CMDIFrameWnd* main = nullptr;
    HWND mainHandle = nullptr;
    std::string path;
    bool opened = false;

private:
    const char16_t* m_appName;
    int m_width;
    int m_height;
    bool frameMade = false;
};
