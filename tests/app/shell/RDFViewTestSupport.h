#pragma once

// The document under the RDF view tests: an ontology file written to a folder and loaded through the
// file storage, as the program opens one, into a document that lives without a frame or a view.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/shell/OntoforgeDoc.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"

// A document with no window of its own; its path is what the test sets (empty unless set).
class RDFViewTestDocument : public QoXMLDocument
{
public:
    RDFViewTestDocument() : QoXMLDocument(nullptr) {}
    QoString GetPathName() const override { return path; }
    QoXMLView* GetActiveView() override { return nullptr; }
    QoString GetTitle() const override { return QoString(); }
    bool OpenDocument(const QoString&) override { return true; }
    void CloseDocument() override {}
    bool IsModified() const override { return modified; }
    void SetModified(bool on) override { modified = on; }
    bool OnOpened(bool, bool, int) override { return true; }

    QoString path;
    bool modified = false;
};

// Writes text to the file at path and loads that file into the document through the storage.
inline void LoadRDFViewTestDocument(QoXMLFileStorage& storage, QoXMLDocument& document, const std::string& path,
                                    const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = nullptr;
    QoTextFrameBuffer buffer;
    storage.LoadTextBuffer(buffer, QoString::FromUTF8(path).c_str(), error, &record, nullptr, nullptr, nullptr);
    ASSERT_NE(record, nullptr);
    document.SetFileRecord(record);
    ASSERT_TRUE(document.LoadData(nullptr));
}
