/*
 * Parses an XPointer string and selects element items from an information set. The processor reads
 * the pointer part by part, looks each scheme up by local name and namespace, and hands the raw
 * scheme data to it; xmlns() adds prefix bindings to the context that later parts look up, while
 * element() walks to an element and adds it as a result. The context must be set up with Init
 * before each evaluation, because it carries the bindings, the results and the error and warning
 * records from part to part. A bare name takes a shortcut through the ID lookup. Warnings let the
 * evaluation go on to the next part; a syntax error ends it with 0.
 */
#include "Libs/QoXMLValidator/src/infoset/QoXPointer.h"

#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorLookups.h"

namespace qoxpointer_detail
{
// A walk over items, standing on its first item.
QoInfoset_InformationItemIterator Started(QoInfoset_InformationItemIterator walk)
{
    walk.First();
    return walk;
}

constexpr const char16_t* SourceUnit = u"libs\\qoxmlvalidator\\src\\infoset\\QoXPointer";
constexpr std::u16string_view XmlNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view XmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

// The character at i and the units it takes; a pair of surrogates is one character, a lone
// surrogate is none (length 1, code point 0xFFFFFFFF).
struct Char
{
    uint32_t code;
    size_t length;
};

// Lies outside every range tested below, so a lone surrogate fails the letter, name and character
// checks without a special case.
constexpr uint32_t NoChar = 0xFFFFFFFFu;

// The caller must make sure that i is inside the text.
Char At(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, with length 2.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        return {0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) + (text[i + 1] - 0xDC00u), 2};
    if (c >= 0xD800 && c <= 0xDFFF)
        return {NoChar, 1};
    return {c, 1};
}

// The characters that XML 1.0 allows: of the controls only tab, line feed and carriage return
// pass, and surrogates, FFFE and FFFF do not.
bool IsChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsLetter(uint32_t c)
{
    // The gaps at 0xD7 and 0xF7 leave out the multiplication and division signs; from 0xF8 up each
    // XML character counts as a letter, which is wider than the XML name tables.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && IsChar(c));
}

// A colon is refused here and in IsNameChar, so a scan stops at it and the processor can split
// prefix from local name.
bool IsNameStart(uint32_t c)
{
    return c == u'_' || IsLetter(c);
}

// A name character other than ":".
bool IsNameChar(uint32_t c)
{
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'_' || c == 0xB7 ||
           (c > 0xFF && IsChar(c));
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The bounds check comes first, so the end of the text simply answers false.
bool NameStartsAt(std::u16string_view text, size_t i)
{
    return i < text.size() && IsNameStart(At(text, i).code);
}

// The end of the NCName that starts at i.
size_t ScanName(std::u16string_view text, size_t i)
{
    // The first character is taken unchecked: callers must have had true from NameStartsAt for
    // this index.
    i += At(text, i).length;
    while (i < text.size())
    {
        const Char c = At(text, i);
        if (!IsNameChar(c.code))
            break;
        i += c.length;
    }
    return i;
}

size_t SkipSpace(std::u16string_view text, size_t i)
{
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    return i;
}
} // namespace qoxpointer_detail

namespace qxp = qoxpointer_detail;

// ---- nodes ----

QoXPointerNode::TIteratorHandle QoXPointerInfosetNode::GetChildren()
{
    // Only elements are walked; other items and the null item give the empty handle that element()
    // tests for.
    if (!IsElement())
        return TIteratorHandle();
    return TIteratorHandle(new QoXPointerInfosetNodeIteratorImpl(item.GetChildren()));
}

bool QoXPointerInfosetNode::IsElement() const
{
    return !item.IsNull() && item.IsOfType(QoInfoset_InformationItem::GetElementItemType());
}

// The answer points at the iterator's own node, which the next call overwrites. It is valid only
// while the iterator lives.
QoXPointerNode* QoXPointerInfosetNodeIteratorImpl::Current()
{
    if (!children.IsValid())
        return nullptr;
    const QoInfoset_InformationItem child = children.Current();
    if (child.IsNull())
        return nullptr;
    current.SetItem(child);
    return &current;
}

// ---- context ----

const char16_t* QoXPointerContext::LookupNamespace(const std::u16string& prefix) const
{
    const auto found = namespaces.find(prefix);
    return found != namespaces.end() ? found->second.c_str() : nullptr;
}

void QoXPointerContextInfoset::Init(const QoInfoset_InformationItem& documentItem, QoXMLValidatorImpl* owner,
                                    const QoInfoset_InformationItem& report)
{
    namespaces.clear();
    // The xml prefix is bound from the start, so a pointer can use it without an xmlns() part.
    namespaces[u"xml"] = std::u16string(qxp::XmlNamespace);
    document = documentItem;
    validator = owner;
    reportItem = report;
    errors.clear();
    warnings.clear();
    results.clear();
    // Resetting both nodes keeps an element of an earlier document from showing through when the
    // new document is null or has no element.
    documentElement.SetItem(QoInfoset_InformationItem());
    foundById.SetItem(QoInfoset_InformationItem());
    if (document.IsNull())
        return;
    // The document's children can include comments and processing instructions before the root, so
    // the first element child is searched for.
    for (QoInfoset_InformationItemIterator it = qxp::Started(document.GetChildren()); it.IsValid(); it.Next())
    {
        const QoInfoset_InformationItem child = it.Current();
        if (child.IsOfType(QoInfoset_InformationItem::GetElementItemType()))
        {
            documentElement.SetItem(child);
            break;
        }
    }
}

QoXPointerNode* QoXPointerContextInfoset::GetDocumentElement()
{
    return documentElement.GetItem().IsNull() ? nullptr : &documentElement;
}

QoXPointerNode* QoXPointerContextInfoset::GetElementById(const char16_t* id)
{
    // One node serves each ID lookup, so a later call replaces what an earlier answer pointed to;
    // AddResult stores the item itself, which keeps results independent of this reuse.
    foundById.SetItem(document.IsNull() ? QoInfoset_InformationItem() : FindElementByID(document, id));
    return foundById.GetItem().IsNull() ? nullptr : &foundById;
}

void QoXPointerContextInfoset::AddResult(QoXPointerNode* node)
{
    // A node of another kind is dropped and does not raise the result count.
    if (auto* infoset = dynamic_cast<QoXPointerInfosetNode*>(node))
        results.push_back(infoset->GetItem());
}

// Offsets passed as the number count UTF-16 units, not characters. An empty detail becomes an
// empty symbol.
QoXMLValidatorException QoXPointerContextInfoset::MakeRecord(int32_t kind, const char16_t* unit, int32_t line,
                                                             const std::u16string& value,
                                                             const std::u16string& detail,
                                                             uint64_t number) const
{
    return QoXMLValidatorException(
        kind, unit, line, u"",
        QoXMLValidatorExceptionValue::MakeWithNumber(number, QoSymbol(value),
                                                     detail.empty() ? QoSymbol() : QoSymbol(detail)),
        validator, reportItem, GetUnknownNodeMarker());
}

bool QoXPointerContextInfoset::ReportXmlnsInvalid(const char16_t* unit, int32_t line,
                                                  const std::u16string& text, uint64_t offset)
{
    warnings.push_back(MakeRecord(k_nXPointer_warning_xmlns_invalid, unit, line, text, u"", offset));
    return true;
}

// The only report that goes to the error list and answers false; the others are warnings and
// answer true.
bool QoXPointerContextInfoset::ReportInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                                             uint64_t offset)
{
    errors.push_back(MakeRecord(k_nXPointer_invalid, unit, line, text, u"", offset));
    return false;
}

bool QoXPointerContextInfoset::ReportUnknownScheme(const char16_t* unit, int32_t line,
                                                   const std::u16string& pointer,
                                                   const std::u16string& schemeName)
{
    warnings.push_back(MakeRecord(k_nXPointer_warning_unknown_scheme, unit, line, pointer, schemeName, 0));
    return true;
}

bool QoXPointerContextInfoset::ReportElementInvalid(const char16_t* unit, int32_t line,
                                                    const std::u16string& text, uint64_t offset)
{
    warnings.push_back(MakeRecord(k_nXPointer_warning_element_invalid, unit, line, text, u"", offset));
    return true;
}

bool QoXPointerContextInfoset::ReportElementNotFound(const char16_t* unit, int32_t line,
                                                     const std::u16string& text)
{
    warnings.push_back(MakeRecord(k_nXPointer_warning_element_not_found, unit, line, text, u"", 0));
    return true;
}

// ---- schemes ----

const QoXPointerScheme::Key& QoXPointerScheme_xmlns::GetKey() const
{
    // The key pairs the local name with an empty namespace, which is why the scheme is found only
    // when written without a prefix.
    static const Key key(u"xmlns", u"");
    return key;
}

const QoXPointerScheme_xmlns& QoXPointerScheme_xmlns::Instance()
{
    // The processor's registry keeps a plain pointer to this object, so it has to outlive the
    // processors; static storage provides that.
    static const QoXPointerScheme_xmlns scheme;
    return scheme;
}

// Expects a name, "=" with optional white space on either side, then the URI. It answers NoResult
// in each case, as a binding selects nothing; malformed data leaves the bindings as they were.
int QoXPointerScheme_xmlns::Evaluate(const std::u16string& schemeData, QoXPointerContext& context) const
{
    const std::u16string_view data = schemeData;
    if (!qxp::NameStartsAt(data, 0))
    {
        context.ReportXmlnsInvalid(qxp::SourceUnit, __LINE__, schemeData, 0);
        return NoResult;
    }
    const size_t nameEnd = qxp::ScanName(data, 0);
    const std::u16string prefix(data.substr(0, nameEnd));
    size_t i = qxp::SkipSpace(data, nameEnd);
    if (i >= data.size() || data[i] != u'=')
    {
        context.ReportXmlnsInvalid(qxp::SourceUnit, __LINE__, schemeData, i);
        return NoResult;
    }
    i = qxp::SkipSpace(data, i + 1);
    std::u16string uri;
    for (; i < data.size(); ++i)
    {
        // The processor passes escapes through, so they are undone here: "a^)b" becomes "a)b". The
        // unit after the circumflex is taken literally, even when it is another circumflex.
        if (data[i] == u'^' && i + 1 < data.size())
            ++i;
        uri += data[i];
    }
    // Bindings that would redefine the reserved prefixes or namespaces are ignored.
    const bool isXmlPrefix = prefix == u"xml";
    const bool isXmlNamespace = uri == qxp::XmlNamespace;
    // The inequality catches both mismatches: xml bound to a foreign URI, and another prefix bound
    // to the XML namespace. Binding xml to its own namespace passes and changes nothing.
    if (isXmlPrefix != isXmlNamespace || prefix == u"xmlns" || uri == qxp::XmlnsNamespace)
        return NoResult;
    context.DeclareNamespace(prefix, uri);
    return NoResult;
}

const QoXPointerScheme::Key& QoXPointerScheme_element::GetKey() const
{
    static const Key key(u"element", u"");
    return key;
}

const QoXPointerScheme_element& QoXPointerScheme_element::Instance()
{
    static const QoXPointerScheme_element scheme;
    return scheme;
}

// Data is an ID, a child sequence such as "/1/3", or an ID followed by one. The whole text is
// checked before any node is looked up, so malformed data adds no result.
int QoXPointerScheme_element::Evaluate(const std::u16string& schemeData, QoXPointerContext& context) const
{
    const std::u16string_view data = schemeData;
    const auto invalid = [&](uint64_t offset)
    { return context.ReportElementInvalid(qxp::SourceUnit, __LINE__, schemeData, offset) ? NoResult : Stop; };
    size_t i = 0;
    std::u16string id;
    if (qxp::NameStartsAt(data, 0))
    {
        i = qxp::ScanName(data, 0);
        id.assign(data.substr(0, i));
    }
    std::vector<uint32_t> steps;
    while (i < data.size())
    {
        if (data[i] != u'/')
            return invalid(i);
        ++i;
        // A step starts with 1 to 9, which rejects "/0", leading zeros, "//" and a trailing slash.
        if (i >= data.size() || data[i] < u'1' || data[i] > u'9')
            return invalid(i);
        const size_t start = i;
        uint64_t value = 0;
        for (; i < data.size() && data[i] >= u'0' && data[i] <= u'9'; ++i)
        {
            value = value * 10 + static_cast<uint64_t>(data[i] - u'0');
            // Checked after each digit, so the 64-bit value cannot overflow and the cast to 32
            // bits below loses nothing.
            if (value >= 0xFFFFFFFFull)
                return invalid(start);
        }
        steps.push_back(static_cast<uint32_t>(value));
    }
    // Reached only for empty data, so steps[0] below is safe to read when there is no ID.
    if (id.empty() && steps.empty())
        return invalid(data.size());

    QoXPointerNode* node = nullptr;
    size_t step = 0;
    // With an ID, all steps count from the element found. Without one, the first step chooses
    // among the document's element children, of which there is one: "/1/2" starts at the document
    // element and takes its second element child, while "/2" finds nothing.
    if (!id.empty())
        node = context.GetElementById(id.c_str());
    else if (steps[0] == 1)
    {
        node = context.GetDocumentElement();
        step = 1;
    }
    // Each step's node belongs to its walk: the walks stay alive until the result is handed over.
    std::vector<QoXPointerNode::TIteratorHandle> walks;
    for (; node != nullptr && step < steps.size(); ++step)
    {
        QoXPointerNode::TIteratorHandle children = node->GetChildren();
        QoXPointerNode* next = nullptr;
        if (!children.IsNull())
        {
            uint32_t count = 0;
            for (children->Reset(); children->IsValid(); children->Next())
            {
                QoXPointerNode* child = children->Current();
                // The counter moves only for elements, thanks to the order of the tests: among
                // text, a, comment, b, step 2 selects b.
                if (child != nullptr && child->IsElement() && ++count == steps[step])
                {
                    next = child;
                    break;
                }
            }
            // The chosen child is stored inside this iterator; without the kept handle it would be
            // destroyed at the end of the loop body, leaving node dangling.
            walks.push_back(children);
        }
        node = next;
    }
    if (node != nullptr)
    {
        context.AddResult(node);
        return Found;
    }
    // A miss is only a warning, so a later part can serve as an alternative: in
    // "element(a)element(b)" the second is tried when the first finds nothing.
    return context.ReportElementNotFound(qxp::SourceUnit, __LINE__, schemeData) ? NoResult : Stop;
}

// ---- processor ----

QoXPointerProcessor::QoXPointerProcessor(uint32_t flags)
{
    // A scheme left out of the flags is treated like an unknown one: its parts are reported and
    // skipped.
    if ((flags & SchemeElement) != 0)
        schemes[QoXPointerScheme_element::Instance().GetKey()] = &QoXPointerScheme_element::Instance();
    if ((flags & SchemeXmlns) != 0)
        schemes[QoXPointerScheme_xmlns::Instance().GetKey()] = &QoXPointerScheme_xmlns::Instance();
}

uint64_t QoXPointerProcessor::Evaluate(QoXPointerContext& context, const char16_t* pointer) const
{
    const std::u16string text = pointer != nullptr ? std::u16string(pointer) : std::u16string();
    const std::u16string_view view = text;
    // A null or empty pointer selects nothing new; after Init the count is 0.
    if (text.empty())
        return context.GetResultCount();
    const auto invalid = [&](size_t offset)
    {
        context.ReportInvalid(qxp::SourceUnit, __LINE__, text, offset);
        return uint64_t{0};
    };
    size_t i = 0;
    bool first = true;
    bool found = false;
    for (;; first = false)
    {
        // White space is accepted only between parts. Before the first part, or after the last
        // one, it fails the name check that follows.
        if (!first)
            i = qxp::SkipSpace(view, i);
        if (!qxp::NameStartsAt(view, i))
            return invalid(i);
        const size_t nameStart = i;
        i = qxp::ScanName(view, i);
        const std::u16string name(view.substr(nameStart, i - nameStart));
        if (i == view.size())
        {
            // A bare name is valid only as the whole pointer, so "element(/1)x" is an error.
            if (!first)
                return invalid(i);
            QoXPointerNode* node = context.GetElementById(name.c_str());
            // A shorthand name without a matching element answers 0 and adds no record.
            if (node == nullptr)
                return 0;
            context.AddResult(node);
            return 1;
        }
        std::u16string prefix;
        std::u16string local = name;
        bool prefixed = false;
        if (view[i] == u':')
        {
            prefixed = true;
            prefix = name;
            ++i;
            // A prefixed name must be followed by "(", since a shorthand pointer cannot have a
            // prefix.
            if (!qxp::NameStartsAt(view, i))
                return invalid(i);
            const size_t localStart = i;
            i = qxp::ScanName(view, i);
            local.assign(view.substr(localStart, i - localStart));
            if (i >= view.size() || view[i] != u'(')
                return invalid(i);
        }
        else if (view[i] != u'(')
            return invalid(i);

        // Scheme data up to the balancing ")", escapes kept.
        ++i;
        // Nested parentheses belong to the data and only the last closing one is dropped:
        // "(a(b)c)" gives "a(b)c".
        std::u16string data;
        for (int depth = 1;;)
        {
            if (i >= view.size())
                return invalid(i);
            const char16_t c = view[i];
            if (c == u'(' || c == u')')
            {
                depth += c == u'(' ? 1 : -1;
                ++i;
                if (depth == 0)
                    break;
                data += c;
                continue;
            }
            if (c == u'^')
            {
                // Only a parenthesis or another circumflex may be escaped. Both units are copied
                // at once, so an escaped parenthesis does not change the depth.
                if (i + 1 >= view.size() ||
                    (view[i + 1] != u'(' && view[i + 1] != u')' && view[i + 1] != u'^'))
                    return invalid(i + 1);
                data.append(view.substr(i, 2));
                i += 2;
                continue;
            }
            const qxp::Char ch = qxp::At(view, i);
            // Rejects lone surrogates and forbidden control characters; a valid pair is copied
            // whole.
            if (!qxp::IsChar(ch.code))
                return invalid(i);
            data.append(view.substr(i, ch.length));
            i += ch.length;
        }

        const QoXPointerScheme* scheme = nullptr;
        const char16_t* uri = prefixed ? context.LookupNamespace(prefix) : u"";
        // An unprefixed scheme is looked up under the empty namespace. A prefix that is unbound,
        // or bound to an empty URI, must not reach that lookup, or "p:element(...)" would match
        // the built-in scheme.
        if (uri != nullptr && (!prefixed || uri[0] != 0))
        {
            const auto known = schemes.find(QoXPointerScheme::Key(local, uri));
            if (known != schemes.end())
                scheme = known->second;
        }
        if (scheme == nullptr)
        {
            if (!context.ReportUnknownScheme(qxp::SourceUnit, __LINE__, text,
                                             prefixed ? name + u":" + local : local))
                return 0;
        }
        else if (!found)
        {
            // The first scheme that finds a node wins. Later parts are still parsed but not
            // evaluated, so a syntax error behind a match still makes the answer 0.
            const int answer = scheme->Evaluate(data, context);
            if (answer == QoXPointerScheme::Stop)
                return 0;
            if (answer == QoXPointerScheme::Found)
                found = true;
        }
        // Tested right after the closing parenthesis; anything left over must begin another part.
        if (i == view.size())
            return context.GetResultCount();
    }
}
