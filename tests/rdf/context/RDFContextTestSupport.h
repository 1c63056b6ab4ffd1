#pragma once

// Helpers of the document-context tests: documents written into a temporary folder and loaded through
// the context as the RDF view loads them, with the file store the program uses; the texts of problem
// entries.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFImports.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Utf8.h"
#include "tests/support/ValidatorStartup.h"

class RDFContextTestBase : public ::testing::Test
{
protected:
    RDFContextTestBase() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override
    {
        context.reset();
        RestartValidator();
    }

    std::string Path(const std::string& name) const { return folder / name; }
    std::string URL(const std::string& name) const { return "file://" + Path(name); }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    QoRDFLoadOutcome Load(const std::string& name, QoRDFNotation notation, int32_t onOpenAction = 0)
    {
        QoRDFLoadRequest request;
        request.storage = &storage;
        request.location = QoString::FromUTF8(Path(name));
        request.notation = notation;
        request.onOpenAction = onOpenAction;
        request.namespaceImports = &namespaceImports;
        return LoadRDFDocument(context, request);
    }

    // An empty context of a level, as a view has before it rebuilds.
    void StartAtLevel(QoRDFLanguageLevel level)
    {
        context = std::make_unique<QoRDFDocumentContext>();
        context->SetLanguageLevel(level);
    }

    bool Has(const std::string& uri) const
    {
        return !context->GetRepository()->FindResourceByText(QoString::FromUTF8(uri).c_str()).IsNull();
    }
    uint32_t Word(const std::string& uri) const
    {
        return context->GetRepository()->FindResourceByText(QoString::FromUTF8(uri).c_str()).GetTypeFlags();
    }

    TempFolder folder;
    QoXMLFileStorage storage;
    QoRDFView_SettingsNSImports namespaceImports;
    std::unique_ptr<QoRDFDocumentContext> context;
};

// The text of a problem entry as the output window shows it: text pieces as they are, model symbols
// by their display text.
inline std::string RDFContextProblemText(const QoRDFProblemEntry& entry)
{
    QoString text;
    for (const QoSymbol& part : entry.parts)
    {
        if (QoRDFLiteral::Of(part).IsNull() && part.IsKindOf(QoSymbolStringImpl::GetStringClass()))
            text.Append(part.c_str());
        else
            FormatProblemSymbol(text, part);
    }
    return Utf8(text.View());
}

inline std::vector<std::string> RDFContextProblemTexts(const QoRDFProblemList& problems)
{
    std::vector<std::string> texts;
    for (const QoRDFProblemEntry& entry : problems)
        texts.push_back(std::to_string(entry.kind) + " " + RDFContextProblemText(entry));
    return texts;
}

inline const char* const RDFContextWellFormed = "0 This ontology is well-formed.";
inline const char* const RDFContextNotWellFormed = "0 This ontology is NOT well-formed.";
inline const char* const RDFContextConsistent =
    "0 This ontology is at least partially consistent.\n"
    "(A complete consistency checker, however, might draw another conclusion).";
inline const char* const RDFContextNotConsistent =
    "0 This ontology does not appear to be consistent.\n"
    "(A complete consistency checker, however, might draw another conclusion).";
