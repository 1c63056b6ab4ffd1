#pragma once

// Helpers of the RDF/XML writer tests: a model read from N-Triples or RDF/XML as the editor reads its
// main document, written as RDF/XML into a file, and read back by this program's reader and by
// rapper; a line diff of two texts.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "rdf/writers/QoRDFXMLWriter.h"
#include "tests/rdf/writers/RDFWriterTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ValidatorStartup.h"

// Starts the validator as the program does for the tests of one suite, and ends it again.
class RDFXMLWriterTestBase : public ::testing::Test
{
protected:
    RDFXMLWriterTestBase() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance())
    {
        // As the editor loads the documents it edits: white space between elements is part of the
        // form the writer keeps.
        storage.SetKeepBlankText(true);
    }
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    void TearDown() override { RestartValidator(); }

    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Reads an RDF/XML file as the main document, from a tree of its own that the reader takes over
    // (as the editor does), so that the tree is recorded for the writer. The location of the file is
    // its base.
    bool ReadRDFXML(QoRDFRepository& repository, QoRDFProblemList& problems, const std::string& path)
    {
        const QoString location = QoString::FromUTF8(path);
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        QoXMLData* stored = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                                error, false, nullptr);
        if (!stored)
            return false;
        // The copy keeps the base, not the location it was read from.
        stored->GetStore()->SetBaseURI(QoString::PathToFileURL(location.c_str()).c_str());
        QoRDFXMLLoader loader(&repository, &problems);
        loader.resolveXIncludes = true;
        return loader.LoadFromTree(&storage, stored->Clone(false), false);
    }

    TempFolder folder;
    QoXMLFileStorage storage;
};

// The result of one write.
struct RDFXMLWritten
{
    int32_t status = 0;
    QoRDFProblemList problems;
    std::string text;
    QoXMLData* document = nullptr;
};

inline RDFXMLWritten WriteRDFXMLText(QoRDFRepository& repository, const std::string& location)
{
    RDFXMLWritten written;
    QoRDFXMLWriteContext context;
    context.repository = &repository;
    context.problems = &written.problems;
    const QoString where = QoString::FromUTF8(location);
    written.document = WriteRDFXML(context, where.c_str());
    written.status = context.GetStatus();
    if (written.document && written.status != QoRDFXMLWriteContext::STATUS_CHECK_FAILED)
        written.text = Utf8(SerializeRDFXMLDocument(written.document).View());
    return written;
}

inline size_t RDFXMLCountProblems(const QoRDFProblemList& problems, int32_t kind)
{
    size_t n = 0;
    for (const QoRDFProblemEntry& entry : problems)
        n += entry.kind == kind ? 1 : 0;
    return n;
}

// The text of a problem entry (symbols by their URI or statement text).
inline std::string RDFXMLProblemText(const QoRDFProblemEntry& entry)
{
    QoString text;
    for (const QoSymbol& part : entry.parts)
        FormatProblemSymbol(text, part);
    return Utf8(text.View());
}

inline std::vector<std::string> RDFXMLSplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
        {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The lines that differ between two texts, by a longest common subsequence of lines: "-" lines of
// the first and "+" lines of the second in the order of the texts. Enough to state the hunks that an
// edit should make.
inline std::string RDFXMLHunk(const std::string& before, const std::string& after)
{
    const std::vector<std::string> a = RDFXMLSplitLines(before);
    const std::vector<std::string> b = RDFXMLSplitLines(after);
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const size_t n = a.size() - head - tail;
    const size_t m = b.size() - head - tail;
    std::vector<std::vector<uint32_t>> common(n + 1, std::vector<uint32_t>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[head + i] == b[head + j] ? common[i + 1][j + 1] + 1
                                                      : std::max(common[i + 1][j], common[i][j + 1]);
    std::string hunk;
    size_t i = 0, j = 0;
    while (i < n || j < m)
    {
        if (i < n && j < m && a[head + i] == b[head + j])
        {
            ++i;
            ++j;
        }
        else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1]))
            hunk += "-" + a[head + i++] + "\n";
        else
            hunk += "+" + b[head + j++] + "\n";
    }
    return hunk;
}
