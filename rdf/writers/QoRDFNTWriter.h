#pragma once

// The N-Triples writer: one line per statement, with the comment and blank lines and the statement
// order recorded when the document was read; statements added since follow the recorded ones.
// One producer serves two forms: a frame buffer that hands the text out window by window (saving,
// the text view), and a recording run that stores each statement's number and line in the model.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "rdf/model/QoRDFModel.h"

class QoRDFRepository;

// The state of one production.
class QoRDFNTWriter
{
public:
    // recordingFlag 0: the recording run (positions are stored); 1: text only, the model's recorded
    // form is left as it is.
    QoRDFNTWriter(QoRDFRepository* repository, int recordingFlag);

    void Prepare();
    // Copies up to n characters of the text into out; 0 once the text has ended.
    size_t Produce(char16_t* out, size_t n);
    // Walks every line, storing the statements' numbers and lines when recording.
    void RecordPositions();

    // The line of one statement, without line end.
    void FormatStatement(const QoRDFStatement& statement, std::u16string& line);
    void AppendResource(const QoRDFResource& resource, std::u16string& line);
    static void AppendEscapedLiteralText(const QoSymbol& text, std::u16string& line);

    static constexpr const char16_t* GeneratedLabelPrefix = u"morvane-generated-";

private:
    enum class Phase
    {
        Header,
        Ordered,
        Index,
        Trailer,
        Done,
    };
    // Makes the next line in currentLine (with its line feed); false at the end of the text.
    // A statement line also names its statement.
    bool NextLine(QoRDFStatement* statement);
    void SetPending(const QoSymbol& list);
    // Puts the recorded statements in the order of their numbers without sorting; false (nothing
    // placed) when the numbers do not allow it.
    static bool PlaceByNumber(const std::vector<std::pair<unsigned, uint32_t>>& keyed,
                              std::vector<QoRDFStatement>& recorded, std::vector<QoRDFStatement>& ordered);
    uint32_t BlankNodeNumber(const QoRDFResource& node);

    std::unordered_map<const QoSymbolImpl*, uint32_t> blankNodeNumbers;
    uint32_t nextStatementNumber = 1;
    uint32_t blankNodeCounter = 0;
    uint32_t lineCount = 0;
    int recordingFlag = 1;
    std::u16string currentLine;
    size_t readPosition = 0;
    Phase phase = Phase::Header;
    bool statementStarted = false;
    QoRDFRepository* repository = nullptr;
    bool hasNTInfo = false;
    std::vector<QoRDFStatement> orderedStatements;
    size_t orderedPosition = 0;
    // The statements of the index that have no recorded line, taken when the production starts:
    // the handles stay valid whatever the model does between two windows.
    std::vector<QoRDFStatement> addedStatements;
    size_t addedPosition = 0;
    QoSymbol pendingLines;
    size_t pendingPosition = 0;
};

struct QoRDFNTWriterHolder
{
    explicit QoRDFNTWriterHolder(QoRDFRepository* repository_) : repository(repository_) {}

    // Walks the text with a producer of its own; with recordingFlag 0 every written statement gets
    // its statement number and 1-based line number.
    void WriteNTriplesPositions(int recordingFlag);

    QoRDFRepository* repository = nullptr;
    std::unique_ptr<QoRDFNTWriter> writer;
};

// The N-Triples text of a repository as a frame buffer. The length is not known in advance; the text
// is never held whole, only one window and the line in progress.
class QoRDFSerializingToNTBufferImpl : public QoFrameBufferImpl<char16_t>
{
public:
    // repository may be null: the buffer then yields no text.
    QoRDFSerializingToNTBufferImpl(QoRDFRepository* repository, size_t windowCapacity);
    ~QoRDFSerializingToNTBufferImpl() override;

    const char16_t* First() override;
    const char16_t* Next() override;
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return SourceLocation; }
    int64_t GetByteSize() override { return -1; }
    const char16_t* Restart() override { return First(); }
    bool CanSeekBack(uint64_t /*position*/) override { return false; }
    char16_t CharBefore(uint64_t /*position*/) override { return 0; }

private:
    std::unique_ptr<QoRDFNTWriterHolder> holder;
    size_t capacity = 0;
    std::unique_ptr<char16_t[]> buffer;
};
