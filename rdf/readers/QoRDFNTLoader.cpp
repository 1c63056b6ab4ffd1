/*
 * Reads N-Triples text into a repository, one statement per line. Load runs a fresh reader object,
 * whose ReadText cuts the source's windows into ranges of whole lines; ReadLine then parses each
 * line in place and adds its statement. A syntax error is thrown as Error, caught in ReadText and
 * turned by Load into a problem entry. A resource URI known from an earlier line is found again by
 * comparison or by hash and skips validation. Blank nodes seen as objects carry work bits until
 * the read ends, when those used once may be made anonymous.
 */
#include "rdf/readers/QoRDFNTLoader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoStringText.h"

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFURI.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "rdf/readers/QoRDFReaderCommon.h"
#include "resources/resource.h"

namespace QoRDFNTDetail
{
// Work bits of a resource's status B while a read tracks blank-node objects.
constexpr int UsedOnceBit = 0;
// Set at the first use as an object and kept until the read ends, while UsedOnceBit is dropped at
// the second use. Both bits together therefore mean exactly one use so far.
constexpr int SeenAsObjectBit = 1;

#if defined(__SSE2__)
// The byte mask of the units among the eight at p that equal one of three.
inline int MatchOfThree(const char16_t* p, __m128i a, __m128i b, __m128i c)
{
    // The load allows any alignment, as p may stand anywhere in a line. The mask has two bits for
    // each 16-bit unit, so callers halve the position of the lowest set bit: a match in unit 3
    // sets bits 6 and 7, and 6 >> 1 gives 3.
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b)),
                                          _mm_cmpeq_epi16(units, c)));
}
#endif

// The factor is odd, so multiplying by it modulo 2^64 maps different words to different products.
constexpr uint64_t HashFactor = 0x9E3779B97F4A7C15ULL;

inline uint64_t HashWord(uint64_t h, uint64_t word)
{
    return std::rotl((h ^ word) * HashFactor, 27);
}

// Whole words of four units from text, then the rest, zero-padded, as one more word.
inline uint64_t HashRun(uint64_t h, const char16_t* text, size_t length)
{
    // Ten units make two whole words and a third that holds the last two units and zeros. A run
    // may be hashed in pieces only if every piece but the last is a multiple of four units long;
    // otherwise the words fall differently and the hash changes.
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        h = HashWord(h, word);
    }
    if (i < length)
    {
        uint64_t word = 0;
        std::memcpy(&word, text + i, (length - i) * sizeof(char16_t));
        h = HashWord(h, word);
    }
    return h;
}

inline uint64_t HashFinish(uint64_t h, size_t length)
{
    // Zero padding makes a short run look like one that ends in real U+0000 units; mixing in the
    // length tells them apart.
    h ^= length * HashFactor;
    h ^= h >> 32;
    h *= HashFactor;
    return h ^ (h >> 29);
}

uint64_t HashUnits(const char16_t* text, size_t length) noexcept
{
    return HashFinish(HashRun(0, text, length), length);
}

// Finds the end of a URI and hashes it in the same walk. The hash must equal what HashUnits gives
// for the same text, since language tags hashed there share a table with datatype URIs hashed
// here. With 19 units before the '>', two full blocks give four words, the last three units give
// one padded word, and 19 goes into the finish.
const char16_t* ScanURIText(const char16_t* p, const char16_t* end, uint64_t& hash) noexcept
{
    const char16_t* const start = p;
    uint64_t h = 0;
#if defined(__SSE2__)
    const __m128i close = _mm_set1_epi16(u'>');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    while (end - p >= 8)
    {
        if (const int mask = MatchOfThree(p, close, lf, cr); mask != 0)
        {
            // Eight units are two whole words: the words fall where HashUnits puts them.
            const size_t n = static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) >> 1;
            hash = HashFinish(HashRun(h, p, n), static_cast<size_t>(p + n - start));
            return p + n;
        }
        h = HashRun(h, p, 8);
        p += 8;
    }
#endif
    // Fewer than eight units are left, too few for a block load. p is still a multiple of eight
    // units from start, so the word boundaries hold.
    const char16_t* q = p;
    while (q < end && *q != u'>' && *q != u'\n' && *q != u'\r')
        ++q;
    hash = HashFinish(HashRun(h, p, static_cast<size_t>(q - p)), static_cast<size_t>(q - start));
    return q;
}

// Returns end when none of the three units occurs. Callers that look for only two pass one of them
// twice.
const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t a, char16_t b, char16_t c) noexcept
{
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    const __m128i wantC = _mm_set1_epi16(static_cast<short>(c));
    while (end - p >= 8)
    {
        if (const int mask = MatchOfThree(p, wantA, wantB, wantC); mask != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != a && *p != b && *p != c)
        ++p;
    return p;
}

// Most characters lie between the space and the first Unicode space: answered without the full test.
inline bool IsWhiteSpaceUnit(char16_t c)
{
    return !(c > 0x20 && c < 0x1680) && QoRDFNTIsWhiteSpace(c);
}

inline bool IsLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// White space within a line.
inline bool IsBlankUnit(char16_t c)
{
    if (c == u' ')
        return true;
    // Line ends are white space to QoRDFNTIsWhiteSpace, so they are taken out here; otherwise
    // skipping blanks would run on into the next line.
    return !(c > 0x20 && c < 0x1680) && !IsLineEnd(c) && QoRDFNTIsWhiteSpace(c);
}

// The first unit that ends a literal's plain run: a quote, a backslash or a control below 14 (the
// line ends and U+0000 among them).
const char16_t* FindLiteralStop(const char16_t* p, const char16_t* end) noexcept
{
#if defined(__SSE2__)
    // The saturating subtraction of 13 gives zero for the units 0 to 13 and at least 1 from 14 up,
    // so one comparison with zero covers the whole control range. A tab stops the run too,
    // although a literal may hold one; the slower reader then takes it.
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    const __m128i thirteens = _mm_set1_epi16(13);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)),
                         _mm_cmpeq_epi16(_mm_subs_epu16(units, thirteens), zero));
        if (const int mask = _mm_movemask_epi8(hits); mask != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != u'"' && *p != u'\\' && *p >= 14)
        ++p;
    return p;
}

} // namespace QoRDFNTDetail

bool QoRDFNTIsWhiteSpace(char16_t c)
{
    switch (c)
    {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // U+2007 is a no-break space and stays out.
        return (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A);
    }
}

// Reads all count units as one number: leading white space, one plus sign and a 0x prefix are let
// through, and anything else that is not a hex digit fails. The four units "0x41" give 0x41, and
// so do "+041". The value is written on success only. Eight digits fill the 32 bits, so a longer
// run would lose its upper digits.
bool QoRDFNTParseHex(const char16_t* text, size_t count, uint32_t& value)
{
    size_t i = 0;
    while (i < count && QoRDFNTIsWhiteSpace(text[i]))
        ++i;
    // A minus sign would wrap the value round to a code unit the text never named: refused.
    if (i < count && text[i] == u'+')
        ++i;
    // The prefix is skipped only if a hex digit follows it. A bare "0x" therefore stays in place
    // and fails at the x.
    if (i + 2 < count && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        QoStringText::HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    // Nothing but white space, a sign or no text at all is not a number.
    if (i == count)
        return false;
    uint32_t result = 0;
    for (; i < count; ++i)
    {
        const int digit = QoStringText::HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

bool QoRDFNTLoader::Load(const QoRDFTextSource& source, bool isImport, bool renameSingleUseBlankNodes)
{
    QoRDFNTLoaderImpl impl(repository, isImport, renameSingleUseBlankNodes);
    const bool result = impl.ReadText(source);
    line = impl.line;
    message = impl.message;
    if (!result && problems)
    {
        // Lines are counted from 0, so a failure in the first line leaves line at 0, and the
        // message text then stands in for the position.
        QoRDFProblemEntry entry(line != 0 ? MakeLoaderProblemPosition(line) : QoSymbol(message.c_str()),
                                QoRDFProblemEntry::KIND_ERROR);
        FillMessageTemplate(entry, message.c_str(), {});
        problems->push_back(entry);
    }
    return result;
}

bool QoRDFNTLoaderImpl::ReadText(const QoRDFTextSource& source)
{
    documentURI = QoSymbol(QoString::PathToFileURL(source.location.c_str()).c_str());
    // A document that the repository declines to begin counts as success and is not read;
    // EndDocument is not called for it either.
    if (!repository->BeginDocument(documentURI))
        return true;
    if (!isImport)
        repository->SetMainDocument(documentURI);
    statementIndex = 0;
    line = 0;
    inHeader = true;
    try
    {
        // The lines that lie inside one window are read where they stand, up to its last line end;
        // only a line that a window boundary cuts is gathered first, with a line end of its own.
        std::u16string current;
        bool afterCR = false;
        if (source.text)
        {
            for (const char16_t* piece = source.text->First(); piece != nullptr; piece = source.text->Next())
            {
                const char16_t* p = piece;
                const char16_t* const e =
                    piece + static_cast<size_t>(source.text->windowEnd - source.text->windowStart);
                // An empty window leaves afterCR set, so the LF of a split CR LF is still
                // recognized in a later window. Read on its own, that LF would count as a blank
                // line and shift the line numbers.
                if (afterCR && p < e)
                {
                    afterCR = false;
                    if (*p == u'\n')
                        ++p;
                }
                if (!current.empty())
                {
                    const char16_t* q = QoRDFNTDetail::FindUnit(p, e, u'\n', u'\r', u'\r');
                    current.append(p, static_cast<size_t>(q - p));
                    // The whole window lies inside the cut line: keep gathering.
                    if (q == e)
                        continue;
                    // Whatever ended the line, the gathered copy ends in a single LF, so ReadLines
                    // sees exactly one line. The buffer can be cleared afterwards because the
                    // names kept between lines point into the resources' own text.
                    current += u'\n';
                    ReadLines(current.data(), current.data() + current.size());
                    current.clear();
                    p = q + 1;
                    if (*q == u'\r')
                    {
                        if (p == e)
                        {
                            afterCR = true;
                            continue;
                        }
                        if (*p == u'\n')
                            ++p;
                    }
                }
                // Walks back to just behind the last line end of the window. What follows it is
                // the start of a line that the next window continues, and it goes into current.
                const char16_t* last = e;
                while (last > p && last[-1] != u'\n' && last[-1] != u'\r')
                    --last;
                if (last > p)
                {
                    ReadLines(p, last);
                    // The LF of a CR LF may open the next window.
                    afterCR = last == e && last[-1] == u'\r';
                }
                current.append(last, static_cast<size_t>(e - last));
            }
        }
        // The last line of the text may lack a line end. It gets one here, because ReadLine relies
        // on finding it.
        if (!current.empty())
        {
            current += u'\n';
            ReadLines(current.data(), current.data() + current.size());
        }
        // The interned names hold views of the resources' names: gone before any is renamed.
        uriResources.Clear();
        internedTexts.Clear();
        lastSubject = LastURI();
        lastPredicate = LastURI();
        if (renameSingleUseBlankNodes)
            RenameSingleUseBlankNodes();
        else
        {
            // The bits sit on resources that outlive this read, so they are cleared even if no
            // node is renamed; otherwise the next read would start with stale counts.
            for (QoRDFResource& node : trackedBlankNodes)
            {
                node.SetWorkBit(QoRDFNTDetail::UsedOnceBit, false);
                node.SetWorkBit(QoRDFNTDetail::SeenAsObjectBit, false);
            }
        }
        ResetPrefixes();
        if (!isImport)
        {
            auto* info = new QoRDFNTRepositoryInfoImpl();
            QoSymbol holder;
            holder._SetImpl(info);
            // If neither a blank line nor a statement ended the header, its comments are still
            // pending and are stored as trailing comments instead.
            if (!inHeader)
                info->headerComments = headerComments;
            info->trailingComments = pendingComments;
            repository->SetRepositoryInfo(holder);
        }
        repository->EndDocument(documentURI);
        return true;
    }
    catch (const Error&)
    {
        for (QoRDFResource& node : trackedBlankNodes)
        {
            node.SetWorkBit(QoRDFNTDetail::UsedOnceBit, false);
            node.SetWorkBit(QoRDFNTDetail::SeenAsObjectBit, false);
        }
        // The failed path passes a null symbol where the successful one passes documentURI. Blank
        // nodes lose their work bits here too but keep their names.
        repository->EndDocument(QoSymbol());
        return false;
    }
}

inline void QoRDFNTLoaderImpl::SkipWhiteSpace()
{
    while (at < end && QoRDFNTDetail::IsBlankUnit(*at))
        ++at;
}

// The range must end in a line end. ReadLine looks at the current unit without a bounds check and
// depends on stopping there at the latest. The line number goes up only after a line has been
// read, so an error in the third line leaves it at 2.
void QoRDFNTLoaderImpl::ReadLines(const char16_t* begin, const char16_t* stop)
{
    at = begin;
    end = stop;
    while (at < end)
    {
        ReadLine();
        ++line;
    }
}

// Called with at on a line end inside the range. CR LF counts as one line end, as do a lone CR and
// a lone LF.
void QoRDFNTLoaderImpl::SkipLineEnd()
{
    if (*at++ == u'\r' && at < end && *at == u'\n')
        ++at;
}

// Handles one line: a blank or comment line joins the pending comments, and any other line must
// hold one complete statement. The pending comments go to the header or to the next statement,
// whichever comes first.
void QoRDFNTLoaderImpl::ReadLine()
{
    SkipWhiteSpace();
    if (QoRDFNTDetail::IsLineEnd(*at) || *at == u'#')
    {
        const char16_t* lineEnd = *at == u'#' ? QoRDFNTDetail::FindUnit(at, end, u'\n', u'\r', u'\r') : at;
        // A blank line is a null entry, so the writer can put it back.
        pendingComments.VectorAppend(QoSymbol(at, static_cast<size_t>(lineEnd - at)), false, false);
        // The first blank line closes the header. Its own null entry goes along with the comments
        // before it.
        if (inHeader && lineEnd == at)
        {
            headerComments = pendingComments;
            pendingComments = QoSymbol();
            inHeader = false;
        }
        at = lineEnd;
        SkipLineEnd();
        return;
    }

    QoSymbol info;
    QoRDFNTStatementInfoImpl* infoImpl = nullptr;
    if (!isImport)
    {
        infoImpl = new QoRDFNTStatementInfoImpl();
        info._SetImpl(infoImpl);
        infoImpl->index = statementIndex;
        infoImpl->line = line;
    }
    // Counted for imports too, although only the main document's statements store their index.
    ++statementIndex;
    if (inHeader)
    {
        // With no blank line before the first statement, the comments above it belong to the
        // header, and the statement gets none.
        headerComments = pendingComments;
        inHeader = false;
    }
    else if (infoImpl)
        infoImpl->comments = pendingComments;
    pendingComments = QoSymbol();

    QoRDFStatement statement;
    QoRDFResource subject;
    URIRead subjectRead;
    URIRead predicateRead;
    URIRead objectRead;
    bool subjectIsURI = false;
    if (Peek() == u'<')
    {
        ++at;
        subject = ReadURIRef(subjectRead, &lastSubject);
        subjectIsURI = true;
    }
    else if (Peek() == u'_')
    {
        ++at;
        subject = ReadNodeID(false);
    }
    else
        Fail(IDS_RDF_NT_BAD_SUBJECT);

    SkipWhiteSpace();
    if (Peek() != u'<')
        Fail(IDS_RDF_NT_BAD_PREDICATE);
    ++at;
    QoRDFResource predicate = ReadURIRef(predicateRead, &lastPredicate);

    SkipWhiteSpace();
    const char16_t first = Peek();
    if (first == u'"')
    {
        ++at;
        const QoSymbol textSymbol = ReadQuotedText();
        QoSymbol language;
        QoSymbol datatype;
        ReadLiteralSuffix(language, datatype);
        // An XML literal is set from its text alone, without a literal object.
        if (datatype.EqualsText(QoRDFVocabularyRDF::psz_XMLLiteral))
            statement.SetObjectXMLLiteral(textSymbol);
        else
        {
            QoRDFLiteral literal = QoRDFLiteral::Create(textSymbol, datatype, language);
            if (literal.IsNull())
            {
                // The empty plain literal.
                literal._SetImpl(new QoRDFLiteralImpl());
            }
            literal.SetRepository(repository);
            statement.SetObjectLiteral(literal);
        }
    }
    else if (first == u'<')
    {
        ++at;
        statement.SetObjectResource(ReadURIRef(objectRead));
    }
    else if (first == u'_')
    {
        ++at;
        // The work bits have to sit on the resource that later lines get for the same label, so
        // the node is registered before it is tracked.
        QoRDFResource node = repository->RegisterResource(ReadNodeID(true));
        TrackObjectBlankNode(node);
        statement.SetObjectResource(node);
    }
    else
        Fail(IDS_RDF_NT_BAD_OBJECT);

    SkipWhiteSpace();
    if (Peek() != u'.')
        Fail(IDS_RDF_NT_NO_PERIOD);
    ++at;
    // Only white space or a comment may follow: a second statement on the line would be lost.
    SkipWhiteSpace();
    if (*at == u'#')
        at = QoRDFNTDetail::FindUnit(at, end, u'\n', u'\r', u'\r');
    else if (!QoRDFNTDetail::IsLineEnd(*at))
        Fail(IDS_RDF_NT_NO_PERIOD);

    statement.SetSubject(subject);
    statement.SetPredicate(predicate);
    statement.SetDocument(documentURI);
    if (!isImport)
        statement.SetSourceInfo(info);
    repository->AddStatement(statement);
    // The statement now holds the registered resources; a name met before was registered already.
    if (subjectIsURI)
    {
        // New names are interned only once the statement has been added, and from the statement's
        // own resource rather than the local one, so later lines reuse what the repository holds.
        // A name read as the last one needs nothing: it is already remembered.
        if (subjectRead.isNew)
            InternResource(statement.GetSubject(), subjectRead.hash, &lastSubject);
        else if (!subjectRead.asLast)
            Remember(lastSubject, subject, subjectRead);
    }
    if (predicateRead.isNew)
        InternResource(statement.GetPredicate(), predicateRead.hash, &lastPredicate);
    else if (!predicateRead.asLast)
        Remember(lastPredicate, predicate, predicateRead);
    if (objectRead.isNew)
        InternResource(statement.GetObjectResource(), objectRead.hash);
    SkipLineEnd();
}

// The table and the last-name record keep a pointer into the resource's own name, not into the
// source window, which is gone when the next one is read. Empty names are left out.
void QoRDFNTLoaderImpl::InternResource(const QoRDFResource& resource, uint64_t hash, LastURI* last)
{
    const QoSymbol& uri = resource.GetURI();
    const char16_t* text = uri.c_str();
    if (!text || !*text)
        return;
    URIRead read;
    read.held = text;
    read.length = uri.GetCount();
    uriResources.Add(text, read.length, hash, resource);
    if (last)
        Remember(*last, resource, read);
}

void QoRDFNTLoaderImpl::Remember(LastURI& last, const QoRDFResource& resource, const URIRead& read)
{
    last.resource = resource;
    last.text = read.held;
    last.length = read.length;
}

// Never returns: callers go on after the call as if the tested condition held. The message is kept
// in the reader, from where Load copies it.
void QoRDFNTLoaderImpl::Fail(unsigned id, const QoString* argument)
{
    if (argument)
        message.FormatResource(id, argument->c_str());
    else
        message.FormatResource(id);
    throw Error();
}

void QoRDFNTLoaderImpl::FailText(const char16_t* text)
{
    message = text;
    throw Error();
}

// Leaves at on the first unit of the URI, since both the lookup and ReadURIText still need the
// start. A line end before the '>' is an error, so a URI cannot span lines.
const char16_t* QoRDFNTLoaderImpl::ScanURIClose(uint64_t& hash)
{
    const char16_t* close = QoRDFNTDetail::ScanURIText(at, end, hash);
    if (close == end || *close != u'>')
        Fail(IDS_RDF_LOADER_ILLEGAL_URI);
    return close;
}

QoSymbol QoRDFNTLoaderImpl::ReadURIText(const char16_t* close)
{
    const char16_t* start = at;
    const QoSymbol text(start, static_cast<size_t>(close - start));
    at = close + 1;
    // The test parses leniently (characters a URI may not hold are encoded for it); the resource is
    // named by the document's own text, so an IRI keeps its characters. The common plain shape is
    // known to pass without a parse.
    if (IsPlainRootedURIText(start, static_cast<size_t>(close - start)))
        return text;
    // The parsed identifier is thrown away; the parse serves only to refuse text that is not an
    // absolute URI.
    QoResourceIdentifier identifier;
    if (!QoRDFParseRootedURI(text, identifier))
    {
        const QoString shown(start, static_cast<long long>(close - start));
        Fail(IDS_RDF_LOADER_URI_NOT_ABSOLUTE, &shown);
    }
    return text;
}

// Tries the cheapest way first: the last name in the same place, then the table, then a new
// resource. Only the first skips the hash. A new resource is marked isNew, and ReadLine must
// intern it after the statement has been added.
QoRDFResource QoRDFNTLoaderImpl::ReadURIRef(URIRead& read, const LastURI* last)
{
    // The same text as the last one in this place: its '>' stands right behind it.
    if (last && last->length != 0 && static_cast<size_t>(end - at) > last->length &&
        at[last->length] == u'>' && std::memcmp(at, last->text, last->length * sizeof(char16_t)) == 0)
    {
        at += last->length + 1;
        read.asLast = true;
        return last->resource;
    }
    const char16_t* close = ScanURIClose(read.hash);
    const size_t length = static_cast<size_t>(close - at);
    if (const auto* known = uriResources.Find(at, length, read.hash))
    {
        at = close + 1;
        read.held = known->text;
        read.length = known->length;
        return known->value;
    }
    read.isNew = true;
    return QoRDFResource::FromURI(ReadURIText(close));
}

// Works like ReadURIRef but yields text, not a resource, as a datatype is stored in its literal as
// a symbol.
QoSymbol QoRDFNTLoaderImpl::ReadInternedURIText()
{
    uint64_t hash = 0;
    const char16_t* close = ScanURIClose(hash);
    const size_t length = static_cast<size_t>(close - at);
    if (const auto* known = internedTexts.Find(at, length, hash))
    {
        at = close + 1;
        return known->value;
    }
    QoSymbol text = ReadURIText(close);
    if (const char16_t* chars = text.c_str(); chars && *chars)
        internedTexts.Add(chars, length, hash, text);
    return text;
}

QoSymbol QoRDFNTLoaderImpl::ReadQuotedText()
{
    // Most literals hold no escape: their text is taken as it stands.
    const char16_t* start = at;
    at = QoRDFNTDetail::FindLiteralStop(at, end);
    // A raw U+0000 takes the slower way too: a symbol made from a pointer and a length ends there.
    if (at < end && *at == u'"')
        return QoSymbol(start, static_cast<size_t>(at++ - start));
    // The slower reader starts again from the opening of the literal, so nothing that the fast
    // scan passed is lost.
    at = start;
    return QoSymbol(ReadQuotedString());
}

QoRDFResource QoRDFNTLoaderImpl::ReadNodeID(bool asObject)
{
    if (Peek() != u':')
        FailText(u"Syntax error in node ID.");
    ++at;
    const char16_t* start = at;
    // As an object, a label ends at a period, because the statement's own period may follow
    // directly: "_:b." gives the label b. As a subject it runs on to the next white space.
    while (at < end && !QoRDFNTDetail::IsWhiteSpaceUnit(*at) && !(asObject && *at == u'.'))
        ++at;
    const QoSymbol label(start, static_cast<size_t>(at - start));
    QoXSDatatype_NCName name(label, 0);
    if (label.IsNull() || !name.IsValid())
    {
        const QoString shown(start, static_cast<long long>(at - start));
        Fail(IDS_RDF_LOADER_NODE_ID_NOT_NCNAME, &shown);
    }
    return QoRDFMakeNamedBlankNode(label, isImport, importScope);
}

// Builds the text unit by unit and decodes the escapes. Starts behind the opening quote and ends
// behind the closing one; a raw line end or an unknown escape fails the read.
std::u16string QoRDFNTLoaderImpl::ReadQuotedString()
{
    std::u16string text;
    while (true)
    {
        // The line ends before the closing quote.
        if (at == end || QoRDFNTDetail::IsLineEnd(*at))
            Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
        const char16_t c = *at++;
        if (c == u'"')
            return text;
        if (c != u'\\')
        {
            text += c;
            continue;
        }
        if (at == end)
            Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
        const char16_t escape = *at++;
        switch (escape)
        {
        case u'"':
            text += u'"';
            break;
        case u'\\':
            text += u'\\';
            break;
        case u'n':
            text += u'\n';
            break;
        case u'r':
            text += u'\r';
            break;
        case u't':
            text += u'\t';
            break;
        case u'u':
        case u'U':
        {
            const size_t count = escape == u'u' ? 4 : 8;
            uint32_t value = 0;
            // The length test comes first, so at + count stays inside the range. Line ends are
            // then ruled out separately, because the hex parser skips leading white space and
            // would accept one there.
            if (static_cast<size_t>(end - at) < count ||
                QoRDFNTDetail::FindUnit(at, at + count, u'\n', u'\r', u'\r') != at + count ||
                !QoRDFNTParseHex(at, count, value))
                Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
            at += count;
            if (escape == u'u')
                text += static_cast<char16_t>(value);
            else if (value > 0x10FFFF)
                Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
            else if (value >= 0x10000)
            {
                // Splits the code point into a surrogate pair. For \U0001F600 the rest is 0xF600:
                // its upper bits give 0x3D and so 0xD83D, and its lower ten bits give 0x200 and so
                // 0xDE00.
                value -= 0x10000;
                text += static_cast<char16_t>(0xD800 + (value >> 10));
                text += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
            }
            else
                text += static_cast<char16_t>(value);
            break;
        }
        default:
            Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
        }
    }
}

// Sets at most one of the two; a plain literal leaves both null. The suffix must follow the
// closing quote directly. A single '^' matches neither branch and stays in place, so the caller's
// test for the period fails on it.
void QoRDFNTLoaderImpl::ReadLiteralSuffix(QoSymbol& language, QoSymbol& datatype)
{
    if (Peek() == u'^' && at + 1 < end && at[1] == u'^')
    {
        at += 2;
        if (Peek() != u'<')
            FailText(u"Datatype URI must begin with '<'.");
        ++at;
        datatype = ReadInternedURIText();
    }
    else if (Peek() == u'@')
    {
        ++at;
        const char16_t* start = at;
        // The tag also ends at a period, so the statement's period may follow it without a space.
        while (at < end && !QoRDFNTDetail::IsWhiteSpaceUnit(*at) && *at != u'.')
            ++at;
        const size_t length = static_cast<size_t>(at - start);
        if (length == 0)
            return;
        const uint64_t hash = QoRDFNTDetail::HashUnits(start, length);
        if (const auto* known = internedTexts.Find(start, length, hash))
            language = known->value;
        else
        {
            language = QoSymbol(start, length);
            // The key points into the symbol's text, which lasts beyond the source window.
            internedTexts.Add(language.c_str(), length, hash, language);
        }
    }
}

// The first use sets both bits and lists the node, so each node is listed once. The second use
// clears UsedOnceBit, and further uses leave it clear. Uses as a subject are not counted.
void QoRDFNTLoaderImpl::TrackObjectBlankNode(QoRDFResource& node)
{
    if (!node.GetWorkBit(QoRDFNTDetail::SeenAsObjectBit))
    {
        node.SetWorkBit(QoRDFNTDetail::SeenAsObjectBit, true);
        node.SetWorkBit(QoRDFNTDetail::UsedOnceBit, true);
        trackedBlankNodes.push_back(node);
    }
    else
        node.SetWorkBit(QoRDFNTDetail::UsedOnceBit, false);
}

// A node that was an object exactly once gets an anonymous name in place of its label, even if it
// is also a subject. Must run after the last line, since a later use could still clear the bit.
void QoRDFNTLoaderImpl::RenameSingleUseBlankNodes()
{
    for (QoRDFResource& node : trackedBlankNodes)
    {
        if (node.GetWorkBit(QoRDFNTDetail::UsedOnceBit))
        {
            node.MakeAnonymous(repository);
            // The rename is part of reading, so the node is not left marked as changed.
            node.SetURIChanged(false);
        }
        node.SetWorkBit(QoRDFNTDetail::UsedOnceBit, false);
        node.SetWorkBit(QoRDFNTDetail::SeenAsObjectBit, false);
    }
    trackedBlankNodes.clear();
}

// N-Triples text declares no prefixes, so a main document starts with these three in place of
// whatever the repository held. An import leaves the main document's prefixes alone.
void QoRDFNTLoaderImpl::ResetPrefixes()
{
    if (isImport)
        return;
    repository->ClearPrefixes();
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QoRDFVocabularyRDF::psz_Namespace)));
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdfs"), QoSymbol(QoRDFVocabularyRDFS::psz_Namespace)));
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"owl"), QoSymbol(QoRDFVocabularyOWL::psz_Namespace)));
}
