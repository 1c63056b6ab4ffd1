// qordfwriters_write: reads one N-Triples file into a repository as the editor reads a document, then
// writes the model back as N-Triples through the frame buffer (the save command's window of 256
// characters) into a file, in a process of its own, so that bench/nt_write_compare.sh can set the
// write beside serdi's whole run on the same file.
//
// With --rdfxml the model read from N-Triples is written as a new RDF/XML document; with
// --rdfxml-back an RDF/XML document is read as the editor reads the document it edits (its tree
// recorded) and written back without edits; with --rdfxml-edited the same, after every hundredth
// statement with a plain or typed literal object has been given a new text (1% of the literal
// statements, each edit an undo step of its own as the editor records it).
//
// Usage: qordfwriters_write [--rdfxml | --rdfxml-back | --rdfxml-edited] FILE OUT
// Prints the number of statements (lines for N-Triples); on the error stream the time of the read and
// of the write.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Libs/qocore/QoHugePageChunks.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoUTF8.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/readers/QoRDFNTLoader.h"
#include "rdf/writers/QoRDFNTWriter.h"
#include "rdf/writers/QoRDFXMLWriter.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/readers/QoRDFXMLLoader.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Text into a UTF-8 file through a fixed buffer, as a save streams it: the text is never held
// twice. A surrogate pair split by the end of a piece waits for the next one.
class UTF8FileSink
{
public:
    explicit UTF8FileSink(const char* path) : out(std::fopen(path, "wb")) {}
    ~UTF8FileSink() { Close(); }
    bool IsOpen() const { return out != nullptr; }

    void Append(const char16_t* text, size_t count)
    {
        while (count > 0)
        {
            const size_t take = std::min(count, Capacity - pending);
            std::copy(text, text + take, units + pending);
            pending += take;
            text += take;
            count -= take;
            if (pending == Capacity)
                Flush(false);
        }
    }

    // Returns false when the file could not be written.
    bool Close()
    {
        if (!out)
            return false;
        Flush(true);
        const bool written = !failed && std::fclose(out) == 0;
        out = nullptr;
        return written;
    }

private:
    static constexpr size_t Capacity = 1 << 16;

    void Flush(bool last)
    {
        size_t whole = pending;
        if (!last && whole > 0 && units[whole - 1] >= 0xD800 && units[whole - 1] <= 0xDBFF)
            --whole;
        // Every unit takes at most three bytes; a pair takes four for its two units.
        const size_t bytes = QoUTF8::Encode(units, whole, utf8);
        if (std::fwrite(utf8, 1, bytes, out) != bytes)
            failed = true;
        std::copy(units + whole, units + pending, units);
        pending -= whole;
    }

    FILE* out = nullptr;
    bool failed = false;
    size_t pending = 0;
    char16_t units[Capacity];
    char utf8[Capacity * 3];
};

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The written document into a UTF-8 file; the write time includes the serialising.
bool WriteDocumentFile(QoRDFRepository& repository, const char* path, size_t& statements)
{
    QoRDFProblemList problems;
    QoRDFXMLWriteContext context;
    context.repository = &repository;
    context.problems = &problems;
    const QoString location = QoString::FromUTF8(path);
    QoXMLData* document = WriteRDFXML(context, location.c_str());
    if (!document || context.GetStatus() == QoRDFXMLWriteContext::STATUS_CHECK_FAILED)
        return false;
    const QoString text = SerializeRDFXMLDocument(document);
    auto sink = std::make_unique<UTF8FileSink>(path);
    sink->Append(text.c_str(), static_cast<size_t>(text.GetLength()));
    if (!sink->Close())
        return false;
    statements = repository.GetPredicateIndex().size();
    return true;
}

// Every hundredth literal statement of the predicate index gets a new text; answers the edits made.
size_t EditLiterals(QoRDFRepository& repository)
{
    std::vector<QoRDFStatement> chosen;
    size_t literals = 0;
    for (const QoRDFStatement& statement : repository.GetPredicateIndex())
    {
        if (QoRDFLiteral::Of(statement.GetObject()).IsNull())
            continue;
        if (literals++ % 100 == 0)
            chosen.push_back(statement);
    }
    for (QoRDFStatement& statement : chosen)
    {
        const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
        QoString text(literal.GetText().c_str() ? literal.GetText().c_str() : u"");
        text.Append(u" (edited)");
        QoRDFUndoStep step;
        statement.SetObjectLiteral(
            QoRDFLiteral::Create(QoSymbol(text.c_str()), literal.GetDatatype(), literal.GetLanguage()),
            &step);
    }
    return chosen.size();
}

// An RDF/XML document read as the editor reads the document it edits, then written back, edited or not.
int WriteBack(const char* file, const char* outPath, bool edit)
{
    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
    QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    storage.SetKeepBlankText(true);
    const QoString location = QoString::FromUTF8(file);
    QoRDFRepository repository;
    QoRDFProblemList problems;
    Clock::time_point start = Clock::now();
    {
        QoXMLValidator facade(&storage, 52);
        QoSymbol error;
        QoXMLData* stored = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                                error, false, nullptr);
        if (!stored)
        {
            std::fprintf(stderr, "%s\n",
                         QoString(error.c_str() ? error.c_str() : u"").ToUTF8String().c_str());
            return 1;
        }
        QoRDFXMLLoader loader(&repository, &problems);
        if (!loader.LoadFromTree(&storage, stored->Clone(false), false))
        {
            std::fprintf(stderr, "%s\n", loader.message.ToUTF8String().c_str());
            return 1;
        }
    }
    const double read = Seconds(start);
    const size_t edits = edit ? EditLiterals(repository) : 0;
    start = Clock::now();
    size_t statements = 0;
    if (!WriteDocumentFile(repository, outPath, statements))
        return 1;
    std::fprintf(stderr, "read %.3f s, write %.3f s, %zu edits\n", read, Seconds(start), edits);
    std::printf("%zu\n", statements);
    repository.Clear();
    QoXMLValStartup::Shutdown();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // A model of millions of small objects: its heap on huge pages.
    QoHugePageChunks::UseForHeap(argv);
    const std::string mode = argc == 4 ? argv[1] : "";
    if ((argc != 3 && argc != 4) ||
        (argc == 4 && mode != "--rdfxml" && mode != "--rdfxml-back" && mode != "--rdfxml-edited"))
    {
        std::fprintf(stderr,
                     "usage: qordfwriters_write [--rdfxml | --rdfxml-back | --rdfxml-edited] FILE OUT\n");
        return 2;
    }
    if (mode == "--rdfxml-back" || mode == "--rdfxml-edited")
        return WriteBack(argv[2], argv[3], mode == "--rdfxml-edited");
    const char* file = argv[argc - 2];
    const char* outPath = argv[argc - 1];
    const QoString location = QoString::FromUTF8(file);
    QoRDFRepository repository;
    QoRDFProblemList problems;
    Clock::time_point start = Clock::now();
    QoRDFTextSource source;
    source.location = location;
    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), &QoIODefaultEventHandler::Instance(),
                    QoIODecoderOptions());
    CreateRecodingFileBuffer(source.text, decoder, location, &QoIODefaultEventHandler::Instance(),
                             QoIOAccessOptions());
    QoRDFNTLoader loader(&repository, &problems);
    if (!loader.Load(source, false, true))
    {
        std::fprintf(stderr, "%s\n", loader.message.ToUTF8String().c_str());
        return 1;
    }
    const double read = Seconds(start);

    start = Clock::now();
    if (mode == "--rdfxml")
    {
        size_t statements = 0;
        if (!WriteDocumentFile(repository, outPath, statements))
            return 1;
        std::fprintf(stderr, "read %.3f s, write %.3f s\n", read, Seconds(start));
        std::printf("%zu\n", statements);
        return 0;
    }
    auto sink = std::make_unique<UTF8FileSink>(outPath);
    if (!sink->IsOpen())
        return 1;
    size_t lines = 0;
    QoRefHandle<QoFrameBufferImpl<char16_t>> buffer(new QoRDFSerializingToNTBufferImpl(&repository, 256));
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
    {
        // A URI is written as it stands, so a window may end between the two halves of a pair:
        // the sink keeps such a half for the next window.
        const size_t count = static_cast<size_t>(buffer->windowEnd - buffer->windowStart);
        sink->Append(window, count);
        lines += static_cast<size_t>(std::count(window, window + count, u'\n'));
    }
    if (!sink->Close())
        return 1;
    std::fprintf(stderr, "read %.3f s, write %.3f s\n", read, Seconds(start));
    std::printf("%zu\n", lines);
    return 0;
}
