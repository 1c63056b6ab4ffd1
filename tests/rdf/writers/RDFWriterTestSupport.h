#pragma once

// Helpers of the writer tests: a repository read from N-Triples text as the editor reads its main
// document, written back through the frame buffer, and edited as the editing layer would.

#include <string>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "tests/rdf/readers/RDFReaderTestSupport.h"

// A repository read from N-Triples text the way the editor reads its main document.
struct NTWriterModel
{
    QoRDFRepository repository;
    QoRDFProblemList problems;
    bool ok = true;

    NTWriterModel() = default;
    explicit NTWriterModel(const std::string& text, const char16_t* location = u"/tmp/w.nt")
    {
        QoRDFNTLoader loader(&repository, &problems);
        ok = loader.Load(ReaderTextSource(text, location), false, true);
    }
    ~NTWriterModel() { repository.Clear(); }

    // The whole text of the frame buffer, read window by window.
    std::string Write(size_t window = 256)
    {
        QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(
            new QoRDFSerializingToNTBufferImpl(&repository, window));
        std::u16string text;
        for (const char16_t* data = buffer->First(); data != nullptr; data = buffer->Next())
            text.append(data, static_cast<size_t>(buffer->windowEnd - buffer->windowStart));
        return Utf8(text);
    }

    QoRDFResource Resource(const char16_t* uri) { return repository.RegisterResource(QoRDFResource(uri)); }

    // A statement added after loading, as an edit would add it.
    QoRDFStatement Add(const QoRDFResource& subject, const char16_t* predicate, const QoSymbol& object)
    {
        QoRDFStatement statement;
        statement.SetSubject(subject);
        statement.SetPredicate(QoRDFResource(predicate));
        if (QoRDFLiteral literal = QoRDFLiteral::Of(object); !literal.IsNull())
            statement.SetObjectLiteral(literal);
        else if (!object.IsNull())
            statement.SetObjectResource(QoRDFResource::Of(object));
        statement.SetDocument(repository.GetMainDocument());
        repository.AddStatement(statement);
        return statement;
    }

    QoRDFStatement Find(const char16_t* predicate) const
    {
        for (const QoRDFStatement& statement : repository.GetPredicateIndex())
            if (statement.GetPredicate().GetURI().EqualsText(predicate))
                return statement;
        return QoRDFStatement();
    }
};
