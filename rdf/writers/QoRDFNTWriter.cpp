/*
 * Turns a repository's statements into N-Triples text, one line at a time. Prepare must run first:
 * it fixes two lists, the statements with a recorded N-Triples position and those without one.
 * NextLine then walks header comments, recorded statements with their comments, added statements
 * and trailing comments as a small state machine, building each line in currentLine. Produce cuts
 * these lines into windows for the frame buffer at the end, while RecordPositions walks the same
 * lines to store numbers in the model.
 */
#include "rdf/writers/QoRDFNTWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFUndo.h"

namespace qo_ntwriter_detail
{
// Source information may also come from the RDF/XML notation. Only this class holds a statement
// number, a line and comments, so it is tested before any of them is read.
bool HasNTInfo(const QoRDFStatement& statement)
{
    return statement.GetSourceInfo().IsClass(QoRDFNTStatementInfoImpl::GetClassRecord());
}

bool HasObject(const QoRDFStatement& statement)
{
    return statement.GetObjectKind() != QoRDFStatement::OBJECT_NONE;
}

// Digits arise lowest first, so they are collected and appended backwards: 120 gives 0, 2, 1 and
// is written as 120. Ten places hold the largest uint32_t, and the do loop makes zero yield one
// digit.
void AppendDecimal(uint32_t number, std::u16string& line)
{
    char16_t digits[10];
    size_t count = 0;
    do
    {
        digits[count++] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        line += digits[--count];
}

// Writes exactly width digits, highest first and zero-padded: 0xE9 with width 4 uses the shifts
// 12, 8, 4, 0 and gives 00E9. Bits above the width are dropped.
void AppendHex(uint32_t value, int width, std::u16string& line)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        line += hex[(value >> shift) & 0xF];
}

void AppendSymbolText(const QoSymbol& text, std::u16string& line)
{
    const char16_t* units;
    size_t length;
    QoRDFURITextOf(text, units, length);
    line.append(units, length);
}
} // namespace qo_ntwriter_detail

QoRDFNTWriter::QoRDFNTWriter(QoRDFRepository* repository_, int recordingFlag_)
    : recordingFlag(recordingFlag_), repository(repository_)
{
}

void QoRDFNTWriter::Prepare()
{
    using namespace qo_ntwriter_detail;
    const QoSymbolImplClass* repositoryClass = QoRDFNTRepositoryInfoImpl::GetClassRecord();
    if (recordingFlag == 0)
        repository->DropSourceInfoUnlessOfClass(repositoryClass);
    // The RDF/XML form recorded for removed statements stays: the next RDF/XML write takes it out.
    repository->PruneRemovedStatements(QoRDFXMLStatementInfoImpl::GetClassRecord());
    repository->PruneUnregisteredResources();
    if (recordingFlag == 0)
    {
        // Only a recording run clears change flags: those of the resources here, those of the
        // statements in RecordPositions. A text-only run leaves them set.
        QoRDFWriteGeneration::Advance();
        for (const QoRDFResource& resource : repository->GetResources())
            QoRDFResource(resource).SetURIChanged(false);
    }
    // Read after the possible drop above, so that it describes what the repository holds now. It
    // guards the header and trailer comment look-ups in NextLine.
    hasNTInfo = repository->GetRepositoryInfo().IsClass(repositoryClass);

    // Keyed once: the comparison must not look the information up again at every step. The sort
    // moves plain pairs of number and place; the handles are put in order afterwards.
    std::vector<QoRDFStatement> recorded;
    std::vector<std::pair<unsigned, uint32_t>> keyed;
    addedStatements.clear();
    const QoRDFStatementSet& index = repository->GetPredicateIndex();
    // Mostly every statement has its recorded line: room for all, so that no list is copied as
    // it grows.
    recorded.reserve(index.size());
    keyed.reserve(index.size());
    for (const QoRDFStatement& statement : index)
    {
        // A statement without an object has no N-Triples line, so FormatStatement is not given one
        // from these lists.
        if (!HasObject(statement))
            continue;
        // A statement with N-Triples information is written whatever its document. One without it
        // is written only when it does not come from another document.
        if (HasNTInfo(statement))
        {
            keyed.emplace_back(GetNTStatementIndex(statement.GetSourceInfo()),
                               static_cast<uint32_t>(recorded.size()));
            recorded.push_back(statement);
        }
        else if (!statement.IsFromOtherDocument())
            addedStatements.push_back(statement);
    }
    orderedStatements.clear();
    orderedStatements.reserve(keyed.size());
    if (!PlaceByNumber(keyed, recorded, orderedStatements))
    {
        // This fallback relies on PlaceByNumber having moved nothing out of recorded when it
        // returns false. Statements sharing a number end up next to each other, in no defined
        // order.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : keyed)
            orderedStatements.push_back(std::move(recorded[entry.second]));
    }
    // Reading starts over from here. The blank node numbers, the line count and the next statement
    // number are not reset, and both users in this file make a new writer for each run.
    orderedPosition = 0;
    addedPosition = 0;
    phase = Phase::Header;
    statementStarted = false;
    pendingLines = QoSymbol();
    pendingPosition = 0;
    currentLine.clear();
    readPosition = 0;
}

// Works as a table from number to place: the numbers 3, 1, 7 fill slots 3, 1 and 7 with places 0,
// 1 and 2, and walking the table gives places 1, 0, 2. With no entries the table has one free
// slot, nothing is placed and the result is true.
bool QoRDFNTWriter::PlaceByNumber(const std::vector<std::pair<unsigned, uint32_t>>& keyed,
                                  std::vector<QoRDFStatement>& recorded, std::vector<QoRDFStatement>& ordered)
{
    // The numbers are those of the last read or recording run: distinct and nearly dense, so each
    // statement goes straight to its place. Numbers far apart, or one number twice, take the sort.
    constexpr uint32_t Free = UINT32_MAX;
    unsigned highest = 0;
    for (const auto& entry : keyed)
        highest = std::max(highest, entry.first);
    // Limits the table's size in relation to the count: 10 statements allow a highest number of
    // 107 (107 / 4 = 26), while 108 gives 27 and is left to the sort.
    if (highest / 4 > keyed.size() + 16)
        return false;
    std::vector<uint32_t> places(static_cast<size_t>(highest) + 1, Free);
    for (const auto& entry : keyed)
    {
        // This test must be finished for all entries before the first move below, because the
        // caller still needs recorded intact to sort it.
        if (places[entry.first] != Free)
            return false;
        places[entry.first] = entry.second;
    }
    for (uint32_t place : places)
    {
        if (place != Free)
            ordered.push_back(std::move(recorded[place]));
    }
    return true;
}

void QoRDFNTWriter::SetPending(const QoSymbol& list)
{
    pendingLines = list;
    pendingPosition = 0;
}

bool QoRDFNTWriter::NextLine(QoRDFStatement* statement)
{
    using namespace qo_ntwriter_detail;
    // At the end of the text this leaves an empty line with readPosition 0, so a further Produce
    // call asks again and gets 0 characters.
    currentLine.clear();
    readPosition = 0;
    for (;;)
    {
        // Queued comment lines come before the phase is looked at. A phase can therefore queue its
        // list and move on at once, and the list is still written out in full first.
        if (!pendingLines.IsNull() && pendingPosition < pendingLines.GetCount())
        {
            AppendSymbolText(pendingLines.VectorGetAt(pendingPosition++), currentLine);
            currentLine += u'\n';
            return true;
        }
        pendingLines = QoSymbol();
        switch (phase)
        {
        case Phase::Header:
            if (hasNTInfo)
                SetPending(GetNTHeaderComments(repository->GetRepositoryInfo()));
            phase = Phase::Ordered;
            break;
        case Phase::Ordered:
            if (orderedPosition == orderedStatements.size())
            {
                phase = Phase::Index;
                break;
            }
            // Each recorded statement is visited twice: the first visit queues its comment lines,
            // the second, once these are used up, writes the statement itself.
            if (!statementStarted)
            {
                statementStarted = true;
                SetPending(GetNTStatementComments(orderedStatements[orderedPosition].GetSourceInfo()));
                break;
            }
            statementStarted = false;
            if (statement)
                *statement = orderedStatements[orderedPosition];
            FormatStatement(orderedStatements[orderedPosition++], currentLine);
            currentLine += u'\n';
            return true;
        case Phase::Index:
            // Statements without a recorded line (added since, or read from another notation), in
            // index order. A statement passed here keeps whatever it recorded: a later production
            // must give the same text.
            if (addedPosition < addedStatements.size())
            {
                const QoRDFStatement& added = addedStatements[addedPosition++];
                if (statement)
                    *statement = added;
                FormatStatement(added, currentLine);
                currentLine += u'\n';
                return true;
            }
            phase = Phase::Trailer;
            break;
        case Phase::Trailer:
            if (hasNTInfo)
                SetPending(GetNTTrailingComments(repository->GetRepositoryInfo()));
            // The trailing comments just queued still come out, since Done is reached only when
            // the queue is empty.
            phase = Phase::Done;
            break;
        case Phase::Done:
            return false;
        }
    }
}

// A line may span windows: with n = 8 and a line of 12 characters, one call takes 8 and the next
// begins with the other 4. With n = 0 the loop is not entered and out is not touched.
size_t QoRDFNTWriter::Produce(char16_t* out, size_t n)
{
    size_t produced = 0;
    while (produced < n)
    {
        // A line from NextLine has at least its line feed, so every turn of the loop copies
        // something.
        if (readPosition == currentLine.size() && !NextLine(nullptr))
            break;
        const size_t take = std::min(n - produced, currentLine.size() - readPosition);
        std::memcpy(out + produced, currentLine.data() + readPosition, take * sizeof(char16_t));
        produced += take;
        readPosition += take;
    }
    return produced;
}

void QoRDFNTWriter::RecordPositions()
{
    using namespace qo_ntwriter_detail;
    QoRDFStatement statement;
    while (NextLine(&statement))
    {
        ++lineCount;
        if (statement.IsNull())
            continue;
        if (recordingFlag == 0)
        {
            QoSymbol info = statement.GetSourceInfo();
            // Information of another notation is replaced, not extended. N-Triples information is
            // kept and only its number and line are renewed, so its recorded comments stay.
            if (!HasNTInfo(statement))
                info = QoSymbol();
            SetNTStatementIndex(info, nextStatementNumber);
            SetNTStatementLine(info, lineCount);
            statement.SetSourceInfo(info);
            statement.SetSubjectChangedFlag(false);
            statement.SetPredicateChangedFlag(false);
            statement.SetObjectChangedFlag(false);
        }
        ++nextStatementNumber;
        // NextLine leaves the handle alone for comment lines. Without this reset, the next comment
        // line would be taken for this statement again.
        statement = QoRDFStatement();
    }
}

// A node gets its number when it is first written and keeps it for the whole run, so all lines
// naming it share one label. The model is not changed: the node stays anonymous.
uint32_t QoRDFNTWriter::BlankNodeNumber(const QoRDFResource& node)
{
    auto found = blankNodeNumbers.find(node.GetImpl());
    if (found != blankNodeNumbers.end())
        return found->second;
    // Skip numbers whose label a named blank node of the model already has.
    std::u16string uri;
    // The label is looked up in the form the model uses for node IDs. If the label with number 1
    // is taken, the node gets 2, and the counter never goes back.
    do
    {
        ++blankNodeCounter;
        uri = u"qordfnode:";
        uri += GeneratedLabelPrefix;
        qo_ntwriter_detail::AppendDecimal(blankNodeCounter, uri);
    } while (!repository->FindResourceByText(uri.c_str()).IsNull());
    blankNodeNumbers.emplace(node.GetImpl(), blankNodeCounter);
    return blankNodeCounter;
}

void QoRDFNTWriter::AppendResource(const QoRDFResource& resource, std::u16string& line)
{
    using namespace qo_ntwriter_detail;
    switch (resource.GetKind())
    {
    case QoRDFResource::KIND_NODE_ID:
        line += u"_:";
        AppendSymbolText(resource.GetNodeID(), line);
        break;
    case QoRDFResource::KIND_ANONYMOUS:
        line += u"_:";
        line += GeneratedLabelPrefix;
        AppendDecimal(BlankNodeNumber(resource), line);
        break;
    default:
        line += u'<';
        AppendSymbolText(resource.GetURI(), line);
        line += u'>';
        break;
    }
}

void QoRDFNTWriter::AppendEscapedLiteralText(const QoSymbol& text, std::u16string& line)
{
    // By length: a literal may hold U+0000, which must not end it.
    const char16_t* units;
    size_t length;
    QoRDFURITextOf(text, units, length);
    const char16_t* end = units + length;
    for (const char16_t* at = units; at != end; ++at)
    {
        const char16_t c = *at;
        switch (c)
        {
        case u'\t':
            line += u"\\t";
            continue;
        case u'\n':
            line += u"\\n";
            continue;
        case u'\r':
            line += u"\\r";
            continue;
        case u'"':
            line += u"\\\"";
            continue;
        case u'\\':
            line += u"\\\\";
            continue;
        default:
            break;
        }
        // Printable ASCII passes unchanged. Everything else that reaches this point is escaped,
        // U+007F included, so the literal's text comes out as pure ASCII.
        if (c >= 0x20 && c <= 0x7E)
        {
            line += c;
            continue;
        }
        // A surrogate pair is one character: other readers take two \u escapes of surrogates for
        // two broken characters.
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 != end && at[1] >= 0xDC00 && at[1] <= 0xDFFF)
        {
            // For the pair D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 gives
            // 0x1F600, written with eight digits as 0001F600.
            const uint32_t code = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (at[1] - 0xDC00);
            line += u"\\U";
            qo_ntwriter_detail::AppendHex(code, 8, line);
            // Steps over the second half of the pair, which would otherwise be escaped once more
            // on its own.
            ++at;
            continue;
        }
        line += u"\\u";
        qo_ntwriter_detail::AppendHex(c, 4, line);
    }
}

void QoRDFNTWriter::FormatStatement(const QoRDFStatement& statement, std::u16string& line)
{
    AppendResource(statement.GetSubject(), line);
    line += u' ';
    AppendResource(statement.GetPredicate(), line);
    line += u' ';
    if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
    {
        const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
        line += u'"';
        AppendEscapedLiteralText(literal.GetText(), line);
        line += u'"';
        // A language and a datatype exclude each other; a literal of any other kind ends at its
        // closing quote.
        if (literal.GetKind() == QoRDFLiteral::KIND_LANGUAGE)
        {
            line += u'@';
            qo_ntwriter_detail::AppendSymbolText(literal.GetLanguage(), line);
        }
        else if (literal.GetKind() == QoRDFLiteral::KIND_TYPED)
        {
            line += u"^^<";
            qo_ntwriter_detail::AppendSymbolText(literal.GetDatatype(), line);
            line += u'>';
        }
    }
    else
    {
        AppendResource(statement.GetObjectResource(), line);
    }
    line += u" .";
}

// Uses a writer of its own, so a text being read through the holder's writer keeps its place.
void QoRDFNTWriterHolder::WriteNTriplesPositions(int recordingFlag)
{
    QoRDFNTWriter run(repository, recordingFlag);
    run.Prepare();
    run.RecordPositions();
}

QoRDFSerializingToNTBufferImpl::QoRDFSerializingToNTBufferImpl(QoRDFRepository* repository,
                                                               size_t windowCapacity)
    : capacity(windowCapacity)
{
    if (repository)
        holder = std::make_unique<QoRDFNTWriterHolder>(repository);
}

QoRDFSerializingToNTBufferImpl::~QoRDFSerializingToNTBufferImpl() = default;

// Each call starts the text afresh with a new writer, while the window buffer is allocated once
// and used again. Flag 1 keeps the production from storing positions.
const char16_t* QoRDFSerializingToNTBufferImpl::First()
{
    windowStart = 0;
    windowEnd = 0;
    if (!holder)
        return nullptr;
    holder->writer = std::make_unique<QoRDFNTWriter>(holder->repository, 1);
    holder->writer->Prepare();
    if (!buffer && capacity > 0)
        buffer = std::make_unique<char16_t[]>(capacity);
    window = buffer.get();
    windowEnd += holder->writer->Produce(buffer.get(), capacity);
    return windowEnd > windowStart ? window : nullptr;
}

// Overwrites the previous window in the same buffer. With capacity 100 and a text of 150
// characters, First covers 0 to 100, Next covers 100 to 150, and a further Next finds start and
// end equal and returns null. Before First there is no writer, so the result is null too.
const char16_t* QoRDFSerializingToNTBufferImpl::Next()
{
    windowStart = windowEnd;
    if (!holder || !holder->writer || !buffer)
        return nullptr;
    windowEnd += holder->writer->Produce(buffer.get(), capacity);
    return windowEnd > windowStart ? window : nullptr;
}

bool QoRDFSerializingToNTBufferImpl::Load(uint64_t /*position*/)
{
    // The text is produced forwards only: the next window is the one there is.
    return Next() != nullptr;
}
