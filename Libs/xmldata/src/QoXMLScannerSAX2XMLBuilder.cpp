/*
 * Turns scanner events into SAX2 handler calls. A stack of open elements and a list of namespace
 * declarations, each marked with its element's depth, carry the state between events:
 * OnStartTagStart pushes the element, the attribute events fill the attribute list, the end of the
 * tag reports it, and OnElementEnd reports the end and pops both. Texts are passed as views into
 * the buffer's window where possible and as copies otherwise, so a handler may rely on them only
 * during the call. Advancing the keep-from mark lets a caching buffer drop what is finished.
 */
#include "Libs/xmldata/src/QoXMLScannerSAX2XMLBuilder.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

namespace QoXMLScannerSAX2Detail
{
// OnReference compares this with the first production of a scope, so it has to keep step with the
// generated scanner's numbering.
constexpr int32_t ProductionElement = 92;
const std::u16string xmlPrefix = u"xml";
// The constructor binds this from the start, as a document may use the prefix xml without
// declaring it.
const std::u16string xmlNamespace = u"http://www.w3.org/XML/1998/namespace";

// Only a view, so text must outlive the handler call. Prefixes and namespace names are passed
// without a range, which leaves 0 and 0.
QoXMLSAX2Text TextOf(const std::u16string& text, uint64_t start = 0, uint64_t end = 0)
{
    return QoXMLSAX2Text{text.c_str(), text.size(), start, end};
}

// A deferred item is read through its view, which ResolveDeferredAttributes sets; until that has
// run, there is nothing to report.
QoXMLSAX2Text TextOf(const QoXMLScannerSAX2XMLBuilder::Item& item)
{
    if (item.deferred)
        return QoXMLSAX2Text{item.view.data(), item.view.size(), item.start, item.end};
    return QoXMLSAX2Text{item.text.c_str(), item.text.size(), item.start, item.end};
}

// XML hands the application every line end as one line feed: CR LF and a lone CR become LF. In place,
// as the text only shrinks.
void NormaliseLineEnds(std::u16string& text)
{
    // out never passes in, so no unit is overwritten before it is read. For a CR LF b CR c,
    // writing starts at 1: the pair becomes one LF, b moves to 2, the lone CR becomes an LF at 3,
    // c moves to 4, and six units shrink to five.
    size_t out = text.find(u'\r');
    if (out == std::u16string::npos)
        return;
    for (size_t in = out; in < text.size(); ++in)
    {
        if (text[in] != u'\r')
            text[out++] = text[in];
        else
        {
            text[out++] = u'\n';
            if (in + 1 < text.size() && text[in + 1] == u'\n')
                ++in;
        }
    }
    text.resize(out);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A qualified name split at its last ':', as views into the name.
struct SplitName
{
    std::u16string_view prefix;
    std::u16string_view local;
};

SplitName Split(std::u16string_view name)
{
    // The test comes before the decrement, so index 0 is covered and an empty name ends the loop
    // at once. a:b gives a and b; a name without a colon has an empty prefix.
    for (size_t colon = name.size(); colon-- > 0;)
        if (name[colon] == u':')
            return {name.substr(0, colon), name.substr(colon + 1)};
    return {std::u16string_view(), name};
}

// An element's name split where its start tag found the last ':'.
SplitName SplitElement(const QoXMLScannerSAX2XMLBuilder::Item& element)
{
    // local is the index behind the colon, and 0 means no colon, which no real split can give. For
    // p:item it is 2: the prefix is the one unit before the colon, and the local name starts at 2.
    const std::u16string_view name = element.text;
    return {name.substr(0, element.local != 0 ? element.local - 1 : 0), name.substr(element.local)};
}

bool IsDeclarationName(std::u16string_view name)
{
    // xmlns and xmlns:a are declarations, xmlnsa is an ordinary name.
    return name.size() >= 5 && name[0] == u'x' && name[1] == u'm' && name[2] == u'l' && name[3] == u'n' &&
           name[4] == u's' && (name.size() == 5 || name[5] == u':');
}

QoXMLSAX2Text TextOf(std::u16string_view text)
{
    // A default view has a null pointer, as the prefix of an unprefixed name does; the handler
    // gets a pointer to an empty text instead.
    return QoXMLSAX2Text{text.data() != nullptr ? text.data() : u"", text.size(), 0, 0};
}

// A real object stands for "no namespace", so the namespace pointers of elements and attributes
// can be followed without a null test.
const std::u16string noNamespace;

// A namespace declaration's value with its character references and predefined entities replaced:
// the namespace name is what the value means, not how it is written.
std::u16string NamespaceValue(std::u16string_view written)
{
    std::u16string out;
    for (size_t i = 0; i < written.size(); ++i)
    {
        // An '&' with no ';' after it is copied like any other unit.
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
            // Setting bit 0x20 makes a letter lower case, so A and a both give 10. For #x3A the
            // sum is 3 * 16 + 10 = 58, a colon.
            for (char16_t c : body.substr(hex ? 2 : 1))
                code = code * (hex ? 16 : 10) + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        }
        // 0 means that the body was not recognised.
        if (code == 0)
        {
            // Another entity: kept as written.
            out += written.substr(i, end + 1 - i);
        }
        else if (code > 0xFFFF)
        {
            // Above 0xFFFF a character takes two UTF-16 units. For 0x1F600 the rest is 0xF600: its
            // upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            out += char16_t(code);
        // The loop's own increment then steps over the ';'.
        i = end;
    }
    return out;
}

// The attributes of one start tag: views into the builder's texts, resolved without allocation.
class Attributes : public QoXMLSAX2Attributes
{
public:
    // names belongs to the builder and is used again for each tag, which saves allocations. Its
    // entries point into the builder's attributes and declarations, so this view holds only while
    // both stay unchanged, that is, during StartElement.
    Attributes(const QoXMLScannerSAX2XMLBuilder& builder, bool namespaces,
               std::vector<QoXMLScannerSAX2XMLBuilder::AttributeName>& names)
        : builder(builder), names(names)
    {
        const auto& attributes = builder.GetAttributes();
        names.resize(attributes.size());
        for (size_t i = 0; i < attributes.size(); ++i)
        {
            const SplitName split = Split(attributes[i].name.Text());
            names[i].local = split.local;
            // Also what an undeclared prefix is left with; no error is raised for it here.
            names[i].uri = &noNamespace;
            // An unprefixed attribute has no namespace.
            if (namespaces && !split.prefix.empty())
                if (const std::u16string* found = builder.LookUp(split.prefix))
                    names[i].uri = found;
        }
    }
    long long GetLength() const override { return static_cast<long long>(builder.GetAttributes().size()); }
    QoXMLSAX2Text GetURI(long long index) const override
    {
        // An index out of range gives a default text instead of an error. The other getters do the
        // same, with 0 for a code.
        return Valid(index) ? TextOf(*names[index].uri) : QoXMLSAX2Text();
    }
    QoXMLSAX2Text GetQName(long long index) const override
    {
        return Valid(index) ? TextOf(builder.GetAttributes()[index].name) : QoXMLSAX2Text();
    }
    QoXMLSAX2Text GetLocalName(long long index) const override
    {
        return Valid(index) ? TextOf(names[index].local) : QoXMLSAX2Text();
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
    const std::vector<QoXMLScannerSAX2XMLBuilder::AttributeName>& names;
};
} // namespace QoXMLScannerSAX2Detail

QoXMLScannerSAX2XMLBuilder::QoXMLScannerSAX2XMLBuilder(QoXMLSAX2ContentHandler* handler,
                                                       const QoXMLScannerSAX2Options* options)
    : handler(handler), options(options != nullptr ? *options : QoXMLScannerSAX2Options())
{
    // The depth ~0 equals no real element depth, so this binding is not removed when an element
    // ends.
    declarations.push_back(
        {QoXMLScannerSAX2Detail::xmlPrefix, QoXMLScannerSAX2Detail::xmlNamespace, ~uint64_t(0)});
    // Counts the xml binding as announced already, so the handler gets no StartPrefixMapping for
    // it.
    reported = 1;
}

QoXMLScannerSAX2XMLBuilder::Item QoXMLScannerSAX2XMLBuilder::RangeItem(QoXMLScannerState* state,
                                                                       uint64_t first, uint64_t last)
{
    Item item;
    RangeItem(state, first, last, item);
    return item;
}

void QoXMLScannerSAX2XMLBuilder::RangeItem(QoXMLScannerState* state, uint64_t first, uint64_t last,
                                           Item& item)
{
    // last is included, while the item's end lies one behind it: 5 to 7 gives start 5, end 8 and
    // three units. The deferred flag is left alone, so a caller that fills a deferred item must
    // clear it, or TextOf would go on using the view.
    item.start = first;
    item.end = last + 1;
    // An empty range has last one before first. At position 0 last has wrapped to the highest
    // value, and adding 1 brings it back to 0, so the test holds there too.
    if (last + 1 <= first)
    {
        item.end = first;
        item.text.clear();
        return;
    }
    const size_t length = static_cast<size_t>(last + 1 - first);
    // Most ranges lie in the current window: one copy straight from it.
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        last < buffer->windowEnd)
    {
        // clear and append: append has no overlap test to make, unlike assign.
        item.text.clear();
        item.text.append(buffer->window + (first - buffer->windowStart), length);
    }
    else
    {
        // The range lies at least partly outside the window, or there is none, so the units are
        // fetched one by one through the state.
        item.text.resize(length);
        for (size_t i = 0; i < length; ++i)
            item.text[i] = state->CharAt(first + i);
    }
}

void QoXMLScannerSAX2XMLBuilder::ContentItem(QoXMLScannerState* state, uint64_t first, uint64_t last,
                                             Item& item)
{
    // start and end stay those of the source, so the text can be shorter than its range: a CR LF
    // pair covers two units and gives one. A replacement text is left as it is, because a CR in it
    // came from a character reference.
    RangeItem(state, first, last, item);
    if (replacedTexts == 0)
        QoXMLScannerSAX2Detail::NormaliseLineEnds(item.text);
}

QoXMLSAX2Text QoXMLScannerSAX2XMLBuilder::ReportedText(QoXMLScannerState* state, uint64_t first,
                                                       uint64_t last, Item& item)
{
    // The result points into the window or into item, so it must be used before the buffer moves
    // on or item is filled again. An empty range fails the first test and goes through
    // ContentItem, which leaves an empty text.
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    if (last + 1 > first && buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        last < buffer->windowEnd)
    {
        // The view itself unless a line end must be rewritten.
        const char16_t* chars = buffer->window + (first - buffer->windowStart);
        const size_t length = static_cast<size_t>(last + 1 - first);
        if (replacedTexts != 0 || std::char_traits<char16_t>::find(chars, length, u'\r') == nullptr)
            return QoXMLSAX2Text{chars, length, first, last + 1};
    }
    ContentItem(state, first, last, item);
    return QoXMLScannerSAX2Detail::TextOf(item);
}

// The search runs from the newest declaration back, so an inner one hides an outer one for the
// same prefix. Null means unbound. The pointer leads into the list and must not be kept once
// declarations are added or removed.
const std::u16string* QoXMLScannerSAX2XMLBuilder::LookUp(std::u16string_view prefix) const
{
    // Lengths first: most prefixes differ in length, and the empty one is the usual look-up.
    for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
        if (it->prefix.size() == prefix.size() &&
            std::char_traits<char16_t>::compare(it->prefix.data(), prefix.data(), prefix.size()) == 0)
            return &it->uri;
    return nullptr;
}

void QoXMLScannerSAX2XMLBuilder::AdvanceKeepFromMark(QoXMLScannerState* state)
{
    QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    // The cast result is kept and worked out anew only when another buffer is found, for instance
    // when a replacement text was swapped in or out.
    if (buffer != seenBuffer)
    {
        seenBuffer = buffer;
        cachedBuffer = dynamic_cast<QoFrameBufferCachedImpl<char16_t>*>(buffer);
    }
    // Tells the buffer that units up to the last match are no longer needed, so this may be called
    // only when no later step reads them again. Without a caching buffer it does nothing.
    if (cachedBuffer != nullptr)
        cachedBuffer->SetKeepFromMark(state->lastMatch.end + 1);
}

void QoXMLScannerSAX2XMLBuilder::OnPITarget(QoXMLScannerState* state, uint64_t* /*position*/)
{
    RangeItem(state, state->lastMatch.start, state->lastMatch.end, piTarget);
    // An instruction without data gets no OnPIData, so the data of an earlier one must not remain.
    piData = Item();
}

void QoXMLScannerSAX2XMLBuilder::OnPIData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    ContentItem(state, state->lastMatch.start, state->lastMatch.end, piData);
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
    // The shortest comment has seven units, which puts its end six behind its start. With ab
    // inside, the match runs from 0 to 8 and the text from 4 to 5.
    if (match.end < match.start + 6)
        return;
    // Without "<!--" and "-->".
    handler->Comment(ReportedText(state, match.start + 4, match.end - 3, scratch));
}

void QoXMLScannerSAX2XMLBuilder::OnStartTagStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    // Pushed before the attributes are read, so elements.size() is already this element's depth
    // when a declaration in the same tag is recorded.
    Item& name = elements.emplace_back();
    RangeItem(state, match.start, match.end, name);
    name.start = match.start - 1; // the element is known by its '<'
    // Split once: the start and the end of the element both report the local name.
    const size_t colon = name.text.rfind(u':');
    // The colon's index plus one is at least 1, which leaves 0 free to mean that there is no
    // prefix.
    name.local = colon == std::u16string::npos ? 0 : colon + 1;
    attributes.clear();
}

void QoXMLScannerSAX2XMLBuilder::OnAttributeStart(QoXMLScannerState* state, uint64_t* /*position*/)
{
    Item& name = attributes.emplace_back().name;
    // Deferring notes only the range and puts off reading the text until the tag ends, which saves
    // a copy when it still lies in the window. Inside a replacement text names are copied at once.
    if (!deferAttributeTexts || replacedTexts != 0)
    {
        RangeItem(state, state->lastMatch.start, state->lastMatch.end, name);
        return;
    }
    name.start = state->lastMatch.start;
    name.end = state->lastMatch.end + 1;
    name.deferred = true;
}

void QoXMLScannerSAX2XMLBuilder::OnAttValueEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (attributes.empty() || elements.empty())
        return;
    // The value belongs to the attribute that OnAttributeStart added last.
    Attribute& attribute = attributes.back();
    if (attribute.name.deferred)
    {
        attribute.value.start = state->lastMatch.start;
        attribute.value.end = state->lastMatch.end + 1;
        attribute.value.deferred = true;
        if (!options.namespaces)
            return;
        // Only a namespace declaration is read now: its binding holds from this start tag on.
        if (attribute.name.end - attribute.name.start < 5 || state->CharAt(attribute.name.start) != u'x' ||
            state->CharAt(attribute.name.start + 1) != u'm' ||
            state->CharAt(attribute.name.start + 2) != u'l' ||
            state->CharAt(attribute.name.start + 3) != u'n' ||
            state->CharAt(attribute.name.start + 4) != u's')
            return;
        RangeItem(state, attribute.name.start, attribute.name.end - 1, attribute.name);
        // Both flags go down because the texts are copied now; TextOf would otherwise look for
        // views.
        attribute.name.deferred = false;
        attribute.value.deferred = false;
        ContentItem(state, state->lastMatch.start, state->lastMatch.end, attribute.value);
    }
    else
        ContentItem(state, state->lastMatch.start, state->lastMatch.end, attribute.value);
    if (!options.namespaces)
        return;
    const std::u16string& name = attribute.name.text;
    if (!QoXMLScannerSAX2Detail::IsDeclarationName(name))
        return;
    const bool isDefault = name.size() == 5;
    const std::u16string& value = attribute.value.text;
    // The value still has its quotes, which are not part of the namespace name.
    const std::u16string uri = QoXMLScannerSAX2Detail::NamespaceValue(
        value.size() >= 2 ? std::u16string_view(value).substr(1, value.size() - 2) : std::u16string_view());
    // The depth is that of the element being opened, 1 for the root, and OnElementEnd finds the
    // declarations to drop by it.
    declarations.push_back({isDefault ? std::u16string() : name.substr(6), uri, elements.size()});
    // Removed last, because name and value refer into this attribute.
    if (!options.keepDeclarations)
        attributes.pop_back();
}

void QoXMLScannerSAX2XMLBuilder::ReportStartTag()
{
    if (elements.empty())
        return;
    const Item& element = elements.back();
    QoXMLScannerSAX2Detail::SplitName split = QoXMLScannerSAX2Detail::SplitElement(element);
    const std::u16string* uri = &QoXMLScannerSAX2Detail::noNamespace;
    if (options.namespaces)
    {
        // reported is the index of the first declaration not yet announced. Mappings are announced
        // in the order written and before StartElement, so the handler knows a prefix before it
        // meets it.
        for (; reported < declarations.size(); ++reported)
            handler->StartPrefixMapping(QoXMLScannerSAX2Detail::TextOf(declarations[reported].prefix),
                                        QoXMLScannerSAX2Detail::TextOf(declarations[reported].uri));
        // An element without a prefix looks up the empty one and so takes the default namespace,
        // unlike an attribute.
        if (const std::u16string* found = LookUp(split.prefix))
            uri = found;
    }
    else
        split = {std::u16string_view(), element.text};
    // The view reads the attribute list, which may therefore be cleared only after the handler has
    // returned.
    const QoXMLScannerSAX2Detail::Attributes view(*this, options.namespaces, attributeNames);
    handler->StartElement(QoXMLScannerSAX2Detail::TextOf(*uri), QoXMLScannerSAX2Detail::TextOf(split.local),
                          QoXMLScannerSAX2Detail::TextOf(element), view);
    attributes.clear();
    attributeCodes.clear();
}

void QoXMLScannerSAX2XMLBuilder::ResolveDeferredAttributes(QoXMLScannerState* state)
{
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    // Without a window both bounds are 0, so a non-empty range fails the test below and is copied.
    const char16_t* window = buffer != nullptr ? buffer->window : nullptr;
    const uint64_t windowStart = window != nullptr ? buffer->windowStart : 0;
    const uint64_t windowEnd = window != nullptr ? buffer->windowEnd : 0;
    // A view of the item's range in the window; false when the range is not all there or, for a
    // value, holds a carriage return that must be read as a line feed.
    const auto inWindow = [&](Item& item, bool value)
    {
        // Item ends and windowEnd both lie one behind the last unit, so equal ends still fit.
        if (item.start < windowStart || item.end > windowEnd)
            return false;
        const char16_t* chars = window + (item.start - windowStart);
        const size_t length = static_cast<size_t>(item.end - item.start);
        // Names are not searched, as a carriage return cannot stand in one.
        if (value)
            for (size_t i = 0; i < length; ++i)
                if (chars[i] == u'\r')
                    return false;
        item.view = std::u16string_view(chars, length);
        return true;
    };
    for (Attribute& attribute : attributes)
    {
        // An item that fits keeps its flag and is read through its view. One that does not has the
        // flag cleared, so that TextOf takes the copied text.
        if (attribute.name.deferred && !inWindow(attribute.name, false))
        {
            attribute.name.deferred = false;
            RangeItem(state, attribute.name.start, attribute.name.end - 1, attribute.name);
        }
        if (attribute.value.deferred && !inWindow(attribute.value, true))
        {
            attribute.value.deferred = false;
            ContentItem(state, attribute.value.start, attribute.value.end - 1, attribute.value);
        }
    }
}

void QoXMLScannerSAX2XMLBuilder::OnStartTagEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // Must come before the report, which would otherwise meet deferred items without a view.
    ResolveDeferredAttributes(state);
    ReportStartTag();
}

void QoXMLScannerSAX2XMLBuilder::OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    ResolveDeferredAttributes(state);
    ReportStartTag();
}

void QoXMLScannerSAX2XMLBuilder::OnEndTagEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // An end tag checked alone (a production run on a piece of text) has no start tag to match.
    if (elements.empty())
        return;
    const QoXMLScannerMatch& match = state->lastMatch;
    const std::u16string& open = elements.back().text;
    // Skips the two units that open an end tag.
    const uint64_t first = match.start + 2;
    // The usual case, the whole tag in the window, is compared in place.
    const QoFrameBufferImpl<char16_t>* buffer = state->buffer.GetPointer();
    // The unit behind the name is read as well, so it too must lie in the window and within the
    // tag.
    if (buffer != nullptr && buffer->window != nullptr && first >= buffer->windowStart &&
        first + open.size() < buffer->windowEnd && first + open.size() <= match.end)
    {
        const char16_t* written = buffer->window + (first - buffer->windowStart);
        const char16_t after = written[open.size()];
        // Without the test of the following unit, an end tag for ab would pass for an open element
        // a.
        if ((after == u'>' || QoXMLScannerSAX2Detail::IsBlank(after)) &&
            std::char_traits<char16_t>::compare(written, open.data(), open.size()) == 0)
            return;
    }
    // Reached on a mismatch, but also when the tag is not wholly in the window, so the name is
    // read and compared again before an error is thrown.
    uint64_t last = first;
    while (last < match.end && !QoXMLScannerSAX2Detail::IsBlank(state->CharAt(last)) &&
           state->CharAt(last) != u'>')
        ++last;
    RangeItem(state, first, last - 1, scratch);
    if (scratch.text != open)
    {
        const QoString endName(scratch.text.c_str()), startName(open.c_str());
        // The error covers the whole end tag and names the end name first, then the one that was
        // open.
        throw QoXMLScannerError(u"Libs/QoXMLScanner/SAX2/src/QoXMLScannerSAX2XMLBuilder", 465, match.start,
                                match.end + 1 - match.start, QoXMLScannerError::KindTagMismatch,
                                endName.c_str(), startName.c_str());
    }
}

void QoXMLScannerSAX2XMLBuilder::OnElementEnd(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // The names come from the stack and not from an end tag, so an empty element, which has none,
    // ends in the same way.
    if (elements.empty())
        return;
    const Item& element = elements.back();
    QoXMLScannerSAX2Detail::SplitName split = QoXMLScannerSAX2Detail::SplitElement(element);
    const std::u16string* uri = &QoXMLScannerSAX2Detail::noNamespace;
    if (options.namespaces)
    {
        // Looked up while this element's own declarations are still in the list, so the namespace
        // is the one its start reported.
        if (const std::u16string* found = LookUp(split.prefix))
            uri = found;
    }
    else
        split = {std::u16string_view(), element.text};
    handler->EndElement(QoXMLScannerSAX2Detail::TextOf(*uri), QoXMLScannerSAX2Detail::TextOf(split.local),
                        QoXMLScannerSAX2Detail::TextOf(element));
    // Mappings end after EndElement, newest first. The size test keeps the xml binding at the
    // bottom.
    while (declarations.size() > 1 && declarations.back().elementDepth == elements.size())
    {
        handler->EndPrefixMapping(QoXMLScannerSAX2Detail::TextOf(declarations.back().prefix));
        declarations.pop_back();
        // Keeps the count within the list. With three declarations announced and one dropped it
        // falls to 2, so that a new one taking index 2 is announced in its turn.
        if (reported > declarations.size())
            reported = declarations.size();
    }
    // Popped last: element refers to this entry, and the loop above compares depths with the size
    // that still includes it.
    elements.pop_back();
    // Nothing before this end is read again, so a caching buffer can let it go.
    AdvanceKeepFromMark(state);
}

void QoXMLScannerSAX2XMLBuilder::OnCharData(QoXMLScannerState* state, uint64_t* /*position*/)
{
    const QoXMLScannerMatch& match = state->lastMatch;
    const QoXMLSAX2Text text = ReportedText(state, match.start, match.end, scratch);
    bool blank = true;
    for (size_t i = 0; i < text.length && blank; ++i)
        blank = QoXMLScannerSAX2Detail::IsBlank(text.chars[i]);
    // The text alone decides, with no regard to a DTD: a run made up of blanks is reported as
    // ignorable wherever it stands.
    if (blank)
        handler->IgnorableWhitespace(text);
    else
        handler->Characters(text);
}

void QoXMLScannerSAX2XMLBuilder::OnReference(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // Only references in element content: there the scope below the top is the element's.
    const size_t depth = state->scopes.Size();
    // With fewer than two scopes there is no enclosing one to look at.
    if (depth < 2)
        return;
    const int32_t* list = state->scopes[depth - 2].productions;
    // A reference in an attribute value has another enclosing scope and is passed over, since it
    // is part of the value's text.
    if (list == nullptr || list[0] != QoXMLScannerSAX2Detail::ProductionElement)
        return;
    handler->SkippedEntity(ReportedText(state, state->lastMatch.start, state->lastMatch.end, scratch));
}

void QoXMLScannerSAX2XMLBuilder::OnVersionNum(QoXMLScannerState* state, uint64_t* /*position*/)
{
    // Version and encoding are stored in the handler's fields; no call announces them.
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
    // The first and last unit are cut off below, so the match must have at least two. The text
    // goes out as written, with its line ends unchanged.
    if (match.end < match.start + 1)
        return;
    const Item item = RangeItem(state, match.start + 1, match.end - 1);
    handler->SetDoctypeDeclaration(item.text.c_str(), item.text.size());
}
