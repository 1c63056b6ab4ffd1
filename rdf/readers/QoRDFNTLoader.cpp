#include "rdf/readers/QoRDFNTLoader.h"

#include <algorithm>
#include <string>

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
constexpr int SeenAsObjectBit = 1;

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

bool QoRDFNTParseHex(const char16_t* text, size_t count, uint32_t& value)
{
    size_t i = 0;
    while (i < count && QoRDFNTIsWhiteSpace(text[i]))
        ++i;
    // A minus sign would wrap the value round to a code unit the text never named: refused.
    if (i < count && text[i] == u'+')
        ++i;
    if (i + 2 < count && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        QoStringText::HexDigitValue(text[i + 2]) >= 0)
        i += 2;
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
    if (!repository->BeginDocument(documentURI))
        return true;
    if (!isImport)
        repository->SetMainDocument(documentURI);
    statementIndex = 0;
    line = 0;
    inHeader = true;
    try
    {
        // A line that lies inside one window is read where it stands; only a line that a window
        // boundary cuts is gathered first.
        std::u16string current;
        bool afterCR = false;
        if (source.text)
        {
            for (const char16_t* piece = source.text->First(); piece != nullptr; piece = source.text->Next())
            {
                const char16_t* p = piece;
                const char16_t* const e =
                    piece + static_cast<size_t>(source.text->windowEnd - source.text->windowStart);
                if (afterCR && p < e)
                {
                    afterCR = false;
                    if (*p == u'\n')
                        ++p;
                }
                while (p < e)
                {
                    const char16_t* q = p;
                    while (q < e && *q != u'\n' && *q != u'\r')
                        ++q;
                    if (q == e)
                    {
                        current.append(p, static_cast<size_t>(e - p));
                        break;
                    }
                    if (current.empty())
                        ReadLine(p, static_cast<size_t>(q - p));
                    else
                    {
                        current.append(p, static_cast<size_t>(q - p));
                        ReadLine(current.data(), current.size());
                        current.clear();
                    }
                    ++line;
                    p = q + 1;
                    if (*q == u'\r')
                    {
                        if (p == e)
                            afterCR = true;
                        else if (*p == u'\n')
                            ++p;
                    }
                }
            }
        }
        if (!current.empty())
        {
            ReadLine(current.data(), current.size());
            ++line;
        }
        // The interned names hold views of the resources' names: gone before any is renamed.
        uriResources.clear();
        internedTexts.clear();
        if (renameSingleUseBlankNodes)
            RenameSingleUseBlankNodes();
        else
        {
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
        repository->EndDocument(QoSymbol());
        return false;
    }
}

void QoRDFNTLoaderImpl::ReadLine(const char16_t* text, size_t length)
{
    at = text;
    end = text + length;
    SkipWhiteSpace();
    if (at == end || *at == u'#')
    {
        // A blank line is a null entry, so the writer can put it back.
        pendingComments.VectorAppend(QoSymbol(at, static_cast<size_t>(end - at)), false, false);
        if (inHeader && at == end)
        {
            headerComments = pendingComments;
            pendingComments = QoSymbol();
            inHeader = false;
        }
        return;
    }

    QoSymbol info;
    if (inHeader)
    {
        headerComments = pendingComments;
        inHeader = false;
    }
    else
        SetNTStatementComments(info, pendingComments);
    pendingComments = QoSymbol();
    SetNTStatementIndex(info, statementIndex++);
    SetNTStatementLine(info, line);

    QoRDFStatement statement;
    QoRDFResource subject;
    bool subjectNew = false;
    bool predicateNew = false;
    bool objectNew = false;
    if (Peek() == u'<')
    {
        ++at;
        subject = ReadURIRef(subjectNew);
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
    QoRDFResource predicate = ReadURIRef(predicateNew);

    SkipWhiteSpace();
    const char16_t first = Peek();
    if (first == u'"')
    {
        ++at;
        const QoSymbol textSymbol = ReadQuotedText();
        QoSymbol language;
        QoSymbol datatype;
        ReadLiteralSuffix(language, datatype);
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
        statement.SetObjectResource(ReadURIRef(objectNew));
    }
    else if (first == u'_')
    {
        ++at;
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
    if (at != end && *at != u'#')
        Fail(IDS_RDF_NT_NO_PERIOD);

    statement.SetSubject(subject);
    statement.SetPredicate(predicate);
    statement.SetDocument(documentURI);
    if (!isImport)
        statement.SetSourceInfo(info);
    repository->AddStatement(statement);
    // The statement now holds the registered resources.
    if (subjectNew)
        InternResource(statement.GetSubject());
    if (predicateNew)
        InternResource(statement.GetPredicate());
    if (objectNew)
        InternResource(statement.GetObjectResource());
}

void QoRDFNTLoaderImpl::InternResource(const QoRDFResource& resource)
{
    if (const char16_t* uri = resource.GetURI().c_str(); uri && *uri)
        uriResources.try_emplace(std::u16string_view(uri), resource);
}

void QoRDFNTLoaderImpl::SkipWhiteSpace()
{
    while (at < end && QoRDFNTIsWhiteSpace(*at))
        ++at;
}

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

QoSymbol QoRDFNTLoaderImpl::ReadURIText()
{
    const char16_t* start = at;
    while (at < end && *at != u'>')
        ++at;
    if (at == end)
        Fail(IDS_RDF_LOADER_ILLEGAL_URI);
    const QoSymbol text(start, static_cast<size_t>(at - start));
    ++at;
    // The test parses leniently (characters a URI may not hold are encoded for it); the resource is
    // named by the document's own text, so an IRI keeps its characters.
    QoResourceIdentifier identifier;
    if (!QoRDFParseRootedURI(text, identifier))
    {
        const QoString shown(start, static_cast<long long>(at - 1 - start));
        Fail(IDS_RDF_LOADER_URI_NOT_ABSOLUTE, &shown);
    }
    return text;
}

QoRDFResource QoRDFNTLoaderImpl::ReadURIRef(bool& isNew)
{
    if (const QoRDFResource* known = FindMetBefore(uriResources))
        return *known;
    isNew = true;
    return QoRDFResource::FromURI(ReadURIText());
}

QoSymbol QoRDFNTLoaderImpl::ReadInternedURIText()
{
    if (const QoSymbol* known = FindMetBefore(internedTexts))
        return *known;
    QoSymbol text = ReadURIText();
    if (const char16_t* chars = text.c_str(); chars && *chars)
        internedTexts.try_emplace(std::u16string_view(chars), text);
    return text;
}

QoSymbol QoRDFNTLoaderImpl::ReadQuotedText()
{
    // Most literals hold no escape: their text is taken as it stands.
    const char16_t* start = at;
    while (at < end && *at != u'"' && *at != u'\\' && *at != 0)
        ++at;
    // A raw U+0000 takes the slower way too: a symbol made from a pointer and a length ends there.
    if (at < end && *at == u'"')
        return QoSymbol(start, static_cast<size_t>(at++ - start));
    at = start;
    return QoSymbol(ReadQuotedString());
}

QoRDFResource QoRDFNTLoaderImpl::ReadNodeID(bool asObject)
{
    if (Peek() != u':')
        FailText(u"Syntax error in node ID.");
    ++at;
    const char16_t* start = at;
    while (at < end && !QoRDFNTIsWhiteSpace(*at) && !(asObject && *at == u'.'))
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

std::u16string QoRDFNTLoaderImpl::ReadQuotedString()
{
    std::u16string text;
    while (true)
    {
        if (at == end)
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
            if (static_cast<size_t>(end - at) < count || !QoRDFNTParseHex(at, count, value))
                Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
            at += count;
            if (escape == u'u')
                text += static_cast<char16_t>(value);
            else if (value > 0x10FFFF)
                Fail(IDS_RDF_LOADER_MALFORMED_LITERAL);
            else if (value >= 0x10000)
            {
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
        while (at < end && !QoRDFNTIsWhiteSpace(*at) && *at != u'.')
            ++at;
        const std::u16string_view tag(start, static_cast<size_t>(at - start));
        if (tag.empty())
            return;
        auto found = internedTexts.find(tag);
        if (found != internedTexts.end())
            language = found->second;
        else
        {
            language = QoSymbol(start, tag.size());
            internedTexts.try_emplace(std::u16string_view(language.c_str(), tag.size()), language);
        }
    }
}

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

void QoRDFNTLoaderImpl::RenameSingleUseBlankNodes()
{
    for (QoRDFResource& node : trackedBlankNodes)
    {
        if (node.GetWorkBit(QoRDFNTDetail::UsedOnceBit))
        {
            node.MakeAnonymous(repository);
            node.SetURIChanged(false);
        }
        node.SetWorkBit(QoRDFNTDetail::UsedOnceBit, false);
        node.SetWorkBit(QoRDFNTDetail::SeenAsObjectBit, false);
    }
    trackedBlankNodes.clear();
}

void QoRDFNTLoaderImpl::ResetPrefixes()
{
    if (isImport)
        return;
    repository->ClearPrefixes();
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdf"), QoSymbol(QoRDFVocabularyRDF::psz_Namespace)));
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"rdfs"), QoSymbol(QoRDFVocabularyRDFS::psz_Namespace)));
    repository->AddPrefix(QoRDFPrefixEntry(QoSymbol(u"owl"), QoSymbol(QoRDFVocabularyOWL::psz_Namespace)));
}
