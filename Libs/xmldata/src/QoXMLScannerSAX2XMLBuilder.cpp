#include "Libs/xmldata/src/QoXMLScannerSAX2XMLBuilder.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSAX2Detail
{
constexpr int32_t ProductionElement = 92;
const std::u16string xmlPrefix = u"xml";
const std::u16string xmlNamespace = u"http://www.w3.org/XML/1998/namespace";

QoXMLSAX2Text TextOf(const std::u16string& text, uint64_t start = 0, uint64_t end = 0)
{
    return QoXMLSAX2Text{text.c_str(), text.size(), start, end};
}

QoXMLSAX2Text TextOf(const QoXMLScannerSAX2XMLBuilder::Item& item)
{
    return QoXMLSAX2Text{item.text.c_str(), item.text.size(), item.start, item.end};
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A qualified name split at its last ':'.
struct SplitName
{
    std::u16string prefix;
    std::u16string local;
};

SplitName Split(const std::u16string& name)
{
    const size_t colon = name.rfind(u':');
    if (colon == std::u16string::npos)
        return {std::u16string(), name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// A namespace declaration's value with its character references and predefined entities replaced:
// the namespace name is what the value means, not how it is written.
std::u16string NamespaceValue(std::u16string_view written)
{
    std::u16string out;
    for (size_t i = 0; i < written.size(); ++i)
    {
        const size_t end = written[i] == u'&' ? written.find(u';', i) : std::u16string_view::npos;
        if (end == std::u16string_view::npos)
        {
            out += written[i];
            continue;
        }
        const std::u16string_view body = written.substr(i + 1, end - i - 1);
        uint32_t code = 0;
        if (body == u"amp")
            code = u'&';
        else if (body == u"lt")
            code = u'<';
        else if (body == u"gt")
            code = u'>';
        else if (body == u"quot")
            code = u'"';
        else if (body == u"apos")
            code = u'\'';
        else if (body.size() > 1 && body[0] == u'#')
        {
            const bool hex = body[1] == u'x';
            for (char16_t c : body.substr(hex ? 2 : 1))
                code = code * (hex ? 16 : 10) + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        }
        if (code == 0)
        {
            // Another entity: kept as written.
            out += written.substr(i, end + 1 - i);
        }
        else if (code > 0xFFFF)
        {
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            out += char16_t(code);
        i = end;
    }
    return out;
}

class Attributes : public QoXMLSAX2Attributes
{
public:
    Attributes(const QoXMLScannerSAX2XMLBuilder& builder, bool namespaces) : builder(builder)
    {
        for (const QoXMLScannerSAX2XMLBuilder::Attribute& attribute : builder.GetAttributes())
        {
            SplitName split = Split(attribute.name.text);
            std::u16string uri;
            // An unprefixed attribute has no namespace.
            if (namespaces && !split.prefix.empty())
                if (const std::u16string* found = builder.LookUp(split.prefix))
                    uri = *found;
            locals.push_back(split.local);
            uris.push_back(uri);
        }
    }
    long long GetLength() const override { return static_cast<long long>(locals.size()); }
    QoXMLSAX2Text GetURI(long long index) const override
    {
        return Valid(index) ? TextOf(uris[index]) : QoXMLSAX2Text();
    }
    QoXMLSAX2Text GetQName(long long index) const override
    {
        return Valid(index) ? TextOf(builder.GetAttributes()[index].name) : QoXMLSAX2Text();
    }
    QoXMLSAX2Text GetLocalName(long long index) const override
    {
        return Valid(index) ? TextOf(locals[index]) : QoXMLSAX2Text();
    }
    QoXMLSAX2Text GetValue(long long index) const override
    {
        return Valid(index) ? TextOf(builder.GetAttributes()[index].value) : QoXMLSAX2Text();
    }
    int32_t GetFirstCode(long long index) const override
    {
        return Valid(index) ? builder.GetAttributeCode(static_cast<size_t>(index), false) : 0;
    }
    int32_t GetSecondCode(long long index) const override
    {
        return Valid(index) ? builder.GetAttributeCode(static_cast<size_t>(index), true) : 0;
    }

private:
    bool Valid(long long index) const { return index >= 0 && index < GetLength(); }

    const QoXMLScannerSAX2XMLBuilder& builder;
    std::vector<std::u16string> locals;
    std::vector<std::u16string> uris;
};
} // namespace QoXMLScannerSAX2Detail

QoXMLScannerSAX2XMLBuilder::QoXMLScannerSAX2XMLBuilder(QoXMLSAX2ContentHandler* handler,
                                                       const QoXMLScannerSAX2Options* options)
    : handler(handler), options(options != nullptr ? *options : QoXMLScannerSAX2Options())
{
    declarations.push_back(
        {QoXMLScannerSAX2Detail::xmlPrefix, QoXMLScannerSAX2Detail::xmlNamespace, ~uint64_t(0)});
    reported = 1;
}

QoXMLScannerSAX2XMLBuilder::Item QoXMLScannerSAX2XMLBuilder::RangeItem(QoXMLScannerState* state,
                                                                       uint64_t first, uint64_t last)
{
    Item item;
    item.start = first;
    item.end = last + 1;
    if (last + 1 > first)
    {
        item.text.resize(static_cast<size_t>(last + 1 - first));
        for (size_t i = 0; i < item.text.size(); ++i)
            item.text[i] = state->CharAt(first + i);
    }
    else
        item.end = first;
    return item;
}

const std::u16string* QoXMLScannerSAX2XMLBuilder::LookUp(std::u16string_view prefix) const
{
    for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
        if (it->prefix == prefix)
            return &it->uri;
    return nullptr;
}

void QoXMLScannerSAX2XMLBuilder::AdvanceKeepFromMark(QoXMLScannerState* state)
{
    QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (buffer != seenBuffer)
    {
        seenBuffer = buffer;
        cachedBuffer = dynamic_cast<QoFrameBufferCachedImpl<char16_t>*>(buffer);
    }
    if (cachedBuffer != nullptr)
        cachedBuffer->SetKeepFromMark(state->lastMatch.end + 1);
}

void QoXMLScannerSAX2XMLBuilder::OnPITarget(QoXMLScannerState* state, uint64_t* /*position*/)
{
    piTarget = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
    piData = Item();
}

void QoXMLScannerSAX2XMLBuilder::OnPIData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    piData = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
}

void QoXMLScannerSAX2XMLBuilder::OnPIEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    handler->ProcessingInstruction(QoXMLScannerSAX2Detail::TextOf(piTarget),
                                   QoXMLScannerSAX2Detail::TextOf(piData));
    piTarget = piData = Item();
}

void QoXMLScannerSAX2XMLBuilder::OnCommentEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    if (match.end < match.start + 6)
        return;
    // Without "<!--" and "-->".
    handler->Comment(QoXMLScannerSAX2Detail::TextOf(RangeItem(state, match.start + 4, match.end - 3)));
}

void QoXMLScannerSAX2XMLBuilder::OnStartTagStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    Item name = RangeItem(state, match.start, match.end);
    name.start = match.start - 1; // the element is known by its '<'
    elements.push_back(std::move(name));
    attributes.clear();
}

void QoXMLScannerSAX2XMLBuilder::OnAttributeStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    attributes.push_back({RangeItem(state, state->lastMatch.start, state->lastMatch.end), Item()});
}

void QoXMLScannerSAX2XMLBuilder::OnAttValueEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (attributes.empty() || elements.empty())
        return;
    Attribute& attribute = attributes.back();
    attribute.value = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
    if (!options.namespaces)
        return;
    const std::u16string& name = attribute.name.text;
    const bool isDefault = name == u"xmlns";
    if (!isDefault && name.rfind(u"xmlns:", 0) != 0)
        return;
    const std::u16string& value = attribute.value.text;
    const std::u16string uri = QoXMLScannerSAX2Detail::NamespaceValue(
        value.size() >= 2 ? std::u16string_view(value).substr(1, value.size() - 2) : std::u16string_view());
    declarations.push_back({isDefault ? std::u16string() : name.substr(6), uri, elements.size()});
    if (!options.keepDeclarations)
        attributes.pop_back();
}

void QoXMLScannerSAX2XMLBuilder::ReportStartTag()
{
    if (elements.empty())
        return;
    const Item& element = elements.back();
    QoXMLScannerSAX2Detail::SplitName split = QoXMLScannerSAX2Detail::Split(element.text);
    std::u16string uri;
    if (options.namespaces)
    {
        for (; reported < declarations.size(); ++reported)
            handler->StartPrefixMapping(QoXMLScannerSAX2Detail::TextOf(declarations[reported].prefix),
                                        QoXMLScannerSAX2Detail::TextOf(declarations[reported].uri));
        if (const std::u16string* found = LookUp(split.prefix))
            uri = *found;
    }
    else
        split = {std::u16string(), element.text};
    const QoXMLScannerSAX2Detail::Attributes view(*this, options.namespaces);
    handler->StartElement(QoXMLScannerSAX2Detail::TextOf(uri), QoXMLScannerSAX2Detail::TextOf(split.local),
                          QoXMLScannerSAX2Detail::TextOf(element), view);
    attributes.clear();
    attributeCodes.clear();
}

void QoXMLScannerSAX2XMLBuilder::OnStartTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    ReportStartTag();
}

void QoXMLScannerSAX2XMLBuilder::OnEmptyElementTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    ReportStartTag();
}

void QoXMLScannerSAX2XMLBuilder::OnEndTagEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // An end tag checked alone (a production run on a piece of text) has no start tag to match.
    if (elements.empty())
        return;
    const QoXMLScannerMatch& match = state->lastMatch;
    uint64_t last = match.start + 2;
    while (last < match.end && !QoXMLScannerSAX2Detail::IsBlank(state->CharAt(last)) &&
           state->CharAt(last) != u'>')
        ++last;
    const Item name = RangeItem(state, match.start + 2, last - 1);
    const std::u16string& open = elements.back().text;
    if (name.text != open)
    {
        const QoString endName(name.text.c_str()), startName(open.c_str());
        throw QoXMLScannerError(u"Libs/QoXMLScanner/SAX2/src/QoXMLScannerSAX2XMLBuilder", 465, match.start,
                                match.end + 1 - match.start, QoXMLScannerError::KindTagMismatch,
                                endName.c_str(), startName.c_str());
    }
}

void QoXMLScannerSAX2XMLBuilder::OnElementEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (elements.empty())
        return;
    const Item& element = elements.back();
    QoXMLScannerSAX2Detail::SplitName split = QoXMLScannerSAX2Detail::Split(element.text);
    std::u16string uri;
    if (options.namespaces)
    {
        if (const std::u16string* found = LookUp(split.prefix))
            uri = *found;
    }
    else
        split = {std::u16string(), element.text};
    handler->EndElement(QoXMLScannerSAX2Detail::TextOf(uri), QoXMLScannerSAX2Detail::TextOf(split.local),
                        QoXMLScannerSAX2Detail::TextOf(element));
    while (declarations.size() > 1 && declarations.back().elementDepth == elements.size())
    {
        handler->EndPrefixMapping(QoXMLScannerSAX2Detail::TextOf(declarations.back().prefix));
        declarations.pop_back();
        if (reported > declarations.size())
            reported = declarations.size();
    }
    elements.pop_back();
    AdvanceKeepFromMark(state);
}

void QoXMLScannerSAX2XMLBuilder::OnCharData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    const Item text = RangeItem(state, match.start, match.end);
    bool blank = true;
    for (char16_t c : text.text)
        blank = blank && QoXMLScannerSAX2Detail::IsBlank(c);
    if (blank)
        handler->IgnorableWhitespace(QoXMLScannerSAX2Detail::TextOf(text));
    else
        handler->Characters(QoXMLScannerSAX2Detail::TextOf(text));
}

void QoXMLScannerSAX2XMLBuilder::OnReference(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // Only references in element content: there the scope below the top is the element's.
    const size_t depth = state->scopes.Size();
    if (depth < 2)
        return;
    const int32_t* list = state->scopes[depth - 2].productions;
    if (list == nullptr || list[0] != QoXMLScannerSAX2Detail::ProductionElement)
        return;
    handler->SkippedEntity(
        QoXMLScannerSAX2Detail::TextOf(RangeItem(state, state->lastMatch.start, state->lastMatch.end)));
}

void QoXMLScannerSAX2XMLBuilder::OnVersionNum(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const Item item = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
    handler->version = QoString(item.text.c_str());
}

void QoXMLScannerSAX2XMLBuilder::OnEncName(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const Item item = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
    handler->encoding = QoString(item.text.c_str());
}

void QoXMLScannerSAX2XMLBuilder::OnDoctypeEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    if (match.end < match.start + 1)
        return;
    const Item item = RangeItem(state, match.start + 1, match.end - 1);
    handler->SetDoctypeDeclaration(item.text.c_str(), item.text.size());
}
