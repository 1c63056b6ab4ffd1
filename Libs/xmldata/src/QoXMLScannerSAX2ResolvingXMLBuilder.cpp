/*
 * Feeds a SAX2 handler while a resolver supplies what the document type declaration defines.
 * OnDoctypeStart points state->builder at the inner DTD builder, whose OnDoctypeEnd points it back
 * and has the owner load the external subset into the same DTD document. After that, a reference
 * in content is reported as characters, skipped, or scanned in place by ScanReplacement, which
 * runs the content production on a swapped buffer with this same builder. In an attribute value a
 * reference only sets a flag, and OnAttValueEnd has the whole value expanded. A start tag is
 * reported once its defaulted attributes have joined the list.
 */
#include "Libs/xmldata/src/QoXMLScannerSAX2ResolvingXMLBuilder.h"

#include <algorithm>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

namespace QoXMLSAX2ResolvingDetail
{
const char16_t* const unit = u"Libs/xmldata/src/QoXMLScannerSAX2ResolvingXMLBuilder";
const std::u16string xsiNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

// Both ends are included. A last of ~0 is an empty range that wrapped below zero; without the test
// for it, i <= last would hold for any i and the loop would not end.
std::u16string Between(QoXMLScannerState* state, uint64_t first, uint64_t last)
{
    std::u16string text;
    for (uint64_t i = first; i <= last && last != ~uint64_t(0); ++i)
        text += state->CharAt(i);
    return text;
}

// A literal without its quotes.
std::u16string Unquoted(const std::u16string& literal)
{
    // Two units are needed, so that a lone quotation mark is not taken for both ends; it comes
    // back unchanged.
    if (literal.size() >= 2 && (literal[0] == u'"' || literal[0] == u'\'') && literal.back() == literal[0])
        return literal.substr(1, literal.size() - 2);
    return literal;
}

// The five entities whose replacement is a character of data, never markup.
bool IsPredefined(const std::u16string& name)
{
    return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

// Puts another buffer under the scan for a moment; the scan's own comes back however the moment ends.
// A replacement text's line ends were read already: a carriage return in it came from a character
// reference and stays.
class BufferSwap
{
public:
    // The match is saved with the buffer because its positions mean something only there. Swaps
    // can nest, hence a count and not a flag: while it is above zero, ContentItem and ReportedText
    // leave line ends alone.
    BufferSwap(QoXMLScannerState* state, const QoTextFrameBuffer& replacement, int& replaced)
        : state(state), saved(state->buffer), savedMatch(state->lastMatch), replaced(replaced)
    {
        state->buffer = replacement;
        ++replaced;
    }
    ~BufferSwap()
    {
        state->buffer = saved;
        state->lastMatch = savedMatch;
        --replaced;
    }
    BufferSwap(const BufferSwap&) = delete;
    BufferSwap& operator=(const BufferSwap&) = delete;

private:
    QoXMLScannerState* state;
    QoTextFrameBuffer saved;
    QoXMLScannerMatch savedMatch;
    int& replaced;
};

// An error that a resolver threw without a place gets the range of the item that asked.
void PlaceAt(QoXMLScannerError& error, uint64_t start, uint64_t end)
{
    if (error.position != QoXMLScannerError::NoPosition)
        return;
    error.position = start;
    error.length = end - start;
}

// A history-keeping buffer over a text that outlives it.
QoTextFrameBuffer BufferOver(const std::u16string& text)
{
    QoTextFrameBuffer memory(new QoFrameBufferMemoryImpl<char16_t>(text.c_str(), text.size(), false));
    memory->First();
    QoFrameBufferCachedImpl<char16_t>* cached = new QoFrameBufferCachedImpl<char16_t>(memory.GetPointer());
    cached->SetKeepFromMark(0);
    return QoTextFrameBuffer(cached);
}
} // namespace QoXMLSAX2ResolvingDetail

// ---- the inner DTD builder ----

QoXMLScannerSAX2ResolvingXMLBuilder::DTDBuilder::DTDBuilder(QoXMLScannerSAX2ResolvingXMLBuilder* owner,
                                                            QoXMLData* document)
    : QoXMLScannerXMLDataBuilder(document, &QoXMLDataInitializer::Instance(), true), owner(owner)
{
}

void QoXMLScannerSAX2ResolvingXMLBuilder::DTDBuilder::OnNotationDeclStart(QoXMLScannerState* state,
                                                                          uint64_t* position)
{
    // The DOCTYPE's own literals come before its internal subset, so the first notation or entity
    // declaration ends the reporting for good; nothing sets the flag again.
    reportLiterals = false;
    QoXMLScannerXMLDataBuilder::OnNotationDeclStart(state, position);
}

void QoXMLScannerSAX2ResolvingXMLBuilder::DTDBuilder::OnEntityDeclStart(QoXMLScannerState* state,
                                                                        uint64_t* position)
{
    // Otherwise the system literal of an external entity would replace the document's own system
    // ID in the handler.
    reportLiterals = false;
    QoXMLScannerXMLDataBuilder::OnEntityDeclStart(state, position);
}

void QoXMLScannerSAX2ResolvingXMLBuilder::DTDBuilder::OnPubidLiteral(QoXMLScannerState* state,
                                                                     uint64_t* position)
{
    // The literal goes into the DTD tree in either case; the flag only decides whether the handler
    // hears of it.
    QoXMLScannerXMLDataBuilder::OnPubidLiteral(state, position);
    if (!reportLiterals)
        return;
    const std::u16string id = QoXMLSAX2ResolvingDetail::Unquoted(
        QoXMLSAX2ResolvingDetail::Between(state, state->lastMatch.start, state->lastMatch.end));
    owner->handler->SetDoctypePublicID(id.c_str(), id.size());
}

void QoXMLScannerSAX2ResolvingXMLBuilder::DTDBuilder::OnSystemLiteral(QoXMLScannerState* state,
                                                                      uint64_t* position)
{
    QoXMLScannerXMLDataBuilder::OnSystemLiteral(state, position);
    if (!reportLiterals)
        return;
    const std::u16string id = QoXMLSAX2ResolvingDetail::Unquoted(
        QoXMLSAX2ResolvingDetail::Between(state, state->lastMatch.start, state->lastMatch.end));
    owner->handler->SetDoctypeSystemID(id.c_str(), id.size());
}

void QoXMLScannerSAX2ResolvingXMLBuilder::DTDBuilder::OnDoctypeEnd(QoXMLScannerState* state,
                                                                   uint64_t* position)
{
    // The base call comes first, so that the DTD tree has its declarations before the owner loads
    // the external subset into it. Switching the builder back sends the events after the
    // declaration to the SAX2 builder again.
    QoXMLScannerXMLDataBuilder::OnDoctypeEnd(state, position);
    state->builder = owner;
    owner->OnDoctypeEnd(state, position);
}

// ---- the resolving builder ----

QoXMLScannerSAX2ResolvingXMLBuilder::QoXMLScannerSAX2ResolvingXMLBuilder(
    QoXMLSAX2ContentHandler* handler, const QoXMLScannerSAX2Options* options,
    QoXMLSAX2EntityResolver* resolver, QoXMLSAX2ResolverContext* context, bool reportSchemaLocations)
    : QoXMLScannerSAX2XMLBuilder(handler, options), resolver(resolver), context(context),
      reportSchemaLocations(reportSchemaLocations),
      dtdDocument(QoXMLDataInitializer::Instance().CreateXMLDocStruct()), dtdBuilder(this, dtdDocument)
{
    // Defaulted attributes join the list before it is reported: its texts are copied as they come.
    deferAttributeTexts = false;
    // No declaration has been read yet: the resolver gets the document now, and the DOCTYPE fills
    // it later.
    prepared = resolver->Prepare(context, dtdDocument);
}

QoXMLScannerSAX2ResolvingXMLBuilder::~QoXMLScannerSAX2ResolvingXMLBuilder()
{
    // Members are destroyed after this body, so the inner builder has to give up its result before
    // the document behind it is deleted.
    dtdBuilder.TakeResult();
    dtdDocument->DeleteSelf();
}

QoXMLData* QoXMLScannerSAX2ResolvingXMLBuilder::TakeResult()
{
    return dtdBuilder.TakeResult();
}

QoXMLData* QoXMLScannerSAX2ResolvingXMLBuilder::GetDTDDocument() const
{
    return dtdDocument;
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnDoctypeStart(QoXMLScannerState* state, uint64_t* position)
{
    // Cleared first, since a DOCTYPE without an external ID brings no literal that would set them.
    handler->SetDoctypePublicID(u"", 0);
    handler->SetDoctypeSystemID(u"", 0);
    // Everything up to the declaration's end builds the DTD document.
    state->builder = &dtdBuilder;
    // This event has already been delivered here, so it is passed on by hand; the following ones
    // reach the inner builder directly.
    dtdBuilder.OnDoctypeStart(state, position);
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnDoctypeEnd(QoXMLScannerState* state, uint64_t* position)
{
    // The declaration is reported while the buffer still holds it, the external subset then joins
    // the internal one in dtdDocument, and only after that may the buffer let go of the text.
    QoXMLScannerSAX2XMLBuilder::OnDoctypeEnd(state, position);
    resolver->LoadExternalSubset(dtdDocument, QoXMLSAX2EntityResolver::FlagExternalSubset);
    AdvanceKeepFromMark(state);
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnAttValueStart(QoXMLScannerState* /*state*/,
                                                          uint64_t* /*position*/)
{
    // While this mode holds, OnEntityRef and OnCharRef report nothing and only note that a
    // reference was seen.
    mode = QoXMLSAX2EntityResolver::ModeAttributeValue;
    valueHasReference = false;
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnAttValueEnd(QoXMLScannerState* state, uint64_t* position)
{
    // Reset before anything below can throw or return, so that later references count as content
    // again.
    mode = QoXMLSAX2EntityResolver::ModeContent;
    std::u16string expanded;
    bool resolved = false;
    if (valueHasReference)
    {
        try
        {
            // The value with its line ends read, as XML normalises it.
            ContentItem(state, state->lastMatch.start, state->lastMatch.end, written);
            resolved = resolver->ExpandAttributeValue(written.text,
                                                      QoXMLSAX2EntityResolver::ModeAttributeValue, expanded);
        }
        catch (QoXMLScannerError& error)
        {
            // The resolver's fault stands at the value.
            QoXMLSAX2ResolvingDetail::PlaceAt(error, state->lastMatch.start, state->lastMatch.end);
            throw;
        }
    }
    if (!resolved)
    {
        // Taken for a value without references and for one the resolver declined, which keeps its
        // references as written.
        QoXMLScannerSAX2XMLBuilder::OnAttValueEnd(state, position);
        return;
    }
    // The attribute list keeps values with their quotes.
    resolvedValues.push_back(u'"' + expanded + u'"');
    // A deque that grows at its end leaves its elements in place, so this reference and the buffer
    // over the string stay valid.
    const std::u16string& value = resolvedValues.back();
    // The base reads the value through the state, so the expansion is put under it as if it had
    // been scanned. The attribute's name must be copied by then, as its positions mean nothing in
    // this buffer; deferAttributeTexts = false sees to that.
    const QoXMLSAX2ResolvingDetail::BufferSwap swap(state, QoXMLSAX2ResolvingDetail::BufferOver(value),
                                                    replacedTexts);
    // Set after the swap has saved the real match. An expansion of ab has four units with its
    // quotes, so the match runs from 0 to 3.
    state->SetLastMatch(state->lastMatch.production, 0, value.size() - 1);
    QoXMLScannerSAX2XMLBuilder::OnAttValueEnd(state, position);
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnEntityRef(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (mode == QoXMLSAX2EntityResolver::ModeAttributeValue)
    {
        valueHasReference = true;
        return;
    }
    const Item reference = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
    // A reference is '&', a name and ';', so fewer than three units hold no name. "&lt;" has four
    // and gives lt.
    if (reference.text.size() < 3)
        return;
    const std::u16string name = reference.text.substr(1, reference.text.size() - 2);
    std::u16string text;
    bool resolved = false;
    try
    {
        resolved = resolver->ResolveGeneralEntity(name, QoXMLSAX2EntityResolver::ModeContent, text);
    }
    catch (QoXMLScannerError& error)
    {
        // The resolver's fault stands at the reference (inside a replacement text the outermost one
        // is placed by the scan of that text).
        if (open.empty())
            QoXMLSAX2ResolvingDetail::PlaceAt(error, reference.start, reference.end);
        throw;
    }
    if (!resolved)
    {
        handler->SkippedEntity(
            QoXMLSAX2Text{reference.text.c_str(), reference.text.size(), reference.start, reference.end});
        return;
    }
    // Only a single unit goes out as data. If the resolver gives a longer text for such a name,
    // for instance a character reference, it is scanned like any other replacement and ends in
    // OnCharRef.
    if (QoXMLSAX2ResolvingDetail::IsPredefined(name) && text.size() == 1)
    {
        // "&lt;" stands for a character of data, not for the start of a tag.
        handler->Characters(QoXMLSAX2Text{text.c_str(), text.size(), reference.start, reference.end});
        return;
    }
    ScanReplacement(state, name, text, reference.start, reference.end);
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnCharRef(QoXMLScannerState* state, uint64_t* /*position*/)
{
    if (mode == QoXMLSAX2EntityResolver::ModeAttributeValue)
    {
        valueHasReference = true;
        return;
    }
    const Item reference = RangeItem(state, state->lastMatch.start, state->lastMatch.end);
    std::u16string text;
    // The character goes straight to the handler and is not scanned, so a '<' written as a
    // character reference cannot open a tag.
    if (resolver->ResolveCharRef(reference.text, QoXMLSAX2EntityResolver::ModeContent, text))
    {
        // Inside a replacement text the character stands at the reference in the document.
        const uint64_t start = open.empty() ? reference.start : referenceStart;
        const uint64_t end = open.empty() ? reference.end : referenceEnd;
        handler->Characters(QoXMLSAX2Text{text.c_str(), text.size(), start, end});
    }
    else
        handler->SkippedEntity(
            QoXMLSAX2Text{reference.text.c_str(), reference.text.size(), reference.start, reference.end});
}

// The base reports a skipped entity here for references in content; without this empty override
// they would be reported a second time.
void QoXMLScannerSAX2ResolvingXMLBuilder::OnReference(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    // References are resolved at OnEntityRef and OnCharRef.
}

void QoXMLScannerSAX2ResolvingXMLBuilder::ThrowAtReference(uint64_t line, int32_t kind,
                                                           const std::u16string& name,
                                                           const QoXMLScannerError* inner) const
{
    QoXMLScannerError error(QoXMLSAX2ResolvingDetail::unit, line, referenceStart,
                            referenceEnd - referenceStart, kind, name.c_str(), nullptr);
    // An inner error replaces the one built above: its kind and texts survive and only the range
    // changes. Without one, kind and name describe the fault.
    if (inner != nullptr)
    {
        // The fault inside the text, placed where the document shows it: at the reference.
        error = *inner;
        error.position = referenceStart;
        error.length = referenceEnd - referenceStart;
    }
    throw error;
}

void QoXMLScannerSAX2ResolvingXMLBuilder::ScanReplacement(QoXMLScannerState* state,
                                                          const std::u16string& name,
                                                          const std::u16string& text, uint64_t start,
                                                          uint64_t end)
{
    // Nested references keep the outermost range, because positions inside a replacement text mean
    // nothing in the document.
    if (open.empty())
    {
        referenceStart = start;
        referenceEnd = end;
    }
    // If a refers to b and b to a, scanning puts a and then b on the list, and the second a is
    // found here.
    if (std::find(open.begin(), open.end(), name) != open.end())
        ThrowAtReference(__LINE__, QoXMLScannerError::KindRecursionLimit, name, nullptr);
    if (open.size() >= limits.maxDepth)
        ThrowAtReference(__LINE__, QoXMLScannerError::KindRecursionLimit, name, nullptr);
    // The document read so far stands for "the text as written".
    produced += text.size();
    // The sum runs over the whole document, so many small texts count like one large one. With a
    // floor of 1000 units and a factor of 10, a reference ending at 50 allows 1000 units, one
    // ending at 500 allows 5000.
    if (produced > std::max(limits.floorUnits, limits.amplification * referenceEnd))
        ThrowAtReference(__LINE__, QoXMLScannerError::KindRecursionLimit, name, nullptr);
    if (text.empty())
        return;

    // The content scan shares its state with the scan around it, so the failure record and scope
    // depth are remembered and put back afterwards.
    const QoXMLScannerError savedFailure = state->failure;
    const size_t scopeDepth = state->scopes.Size();
    open.push_back(name);
    bool matched = false;
    uint64_t position = 0;
    QoXMLScannerError inner;
    try
    {
        // The swap lives only inside the try block: the previous buffer and match are back before
        // a catch clause or ThrowAtReference runs.
        const QoXMLSAX2ResolvingDetail::BufferSwap swap(state, QoXMLSAX2ResolvingDetail::BufferOver(text),
                                                        replacedTexts);
        state->failure.Clear();
        // Content can also match just the front part of a text, so the match must reach the last
        // unit. In a five-unit text made of the letter a and a stray end tag, it stops with
        // position 0, and 0 + 1 is not 5.
        matched = QoXMLScanner_content(&position, state) && position + 1 == text.size();
        if (!matched)
            inner = state->failure;
    }
    catch (const QoXMLScannerError& error)
    {
        if (error.kind == QoXMLScannerError::KindStoppedByHandler || open.size() > 1)
        {
            // A handler's stop, or a fault already placed at the outermost reference.
            open.pop_back();
            throw;
        }
        inner = error;
    }
    open.pop_back();
    // A scan that failed or threw may leave scopes behind; what follows must find the stack as it
    // was at the reference.
    state->scopes.Truncate(scopeDepth);
    state->failure = savedFailure;
    if (!matched)
    {
        // Content that simply stops early need not have recorded a failure; it then counts as a
        // syntax error.
        if (inner.kind == QoXMLScannerError::KindNone)
            inner.kind = QoXMLScannerError::KindSyntax;
        ThrowAtReference(__LINE__, inner.kind, name, &inner);
    }
}

// The order matters: defaulted attributes and their declarations come first, then the hints, which
// need prefixes resolved, then the codes, which must fit the final list, and last the report,
// which empties it.
void QoXMLScannerSAX2ResolvingXMLBuilder::ReportResolvedStartTag()
{
    if (elements.empty())
        return;
    const std::u16string elementName = elements.back().text;
    // Defaulted attributes: written ones are not defaulted again.
    std::vector<std::u16string> present;
    for (const Attribute& attribute : attributes)
        present.push_back(attribute.name.text);
    std::vector<std::u16string> names, values;
    resolver->GetDefaultedAttributes(elementName, names, values, present);
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    {
        Attribute attribute;
        attribute.name.text = names[i];
        // Quoted like a written value, since the list keeps values with their quotes.
        attribute.value.text = u'"' + values[i] + u'"';
        const std::u16string& name = attribute.name.text;
        // A defaulted declaration binds its prefix like a written one: xmlns:a binds a, and xmlns
        // the empty prefix. It carries the current depth, so OnElementEnd drops it with this
        // element.
        const bool declaration = options.namespaces && (name == u"xmlns" || name.rfind(u"xmlns:", 0) == 0);
        if (declaration)
            declarations.push_back(
                {name == u"xmlns" ? std::u16string() : name.substr(6), values[i], elements.size()});
        if (!declaration || options.keepDeclarations)
            attributes.push_back(std::move(attribute));
    }
    if (!reportSchemaLocations)
    {
        ReportStartTag();
        return;
    }
    // The namespace decides, not the prefix, and a declaration counts wherever it stands in the
    // same tag. An unprefixed attribute has no namespace and cannot be a hint.
    for (const Attribute& attribute : attributes)
    {
        const std::u16string& qname = attribute.name.text;
        const size_t colon = qname.rfind(u':');
        if (colon == std::u16string::npos)
            continue;
        const std::u16string* uri = LookUp(std::u16string_view(qname).substr(0, colon));
        const std::u16string local = qname.substr(colon + 1);
        if (uri == nullptr || *uri != QoXMLSAX2ResolvingDetail::xsiNamespace ||
            (local != u"schemaLocation" && local != u"noNamespaceSchemaLocation"))
            continue;
        const std::u16string value = QoXMLSAX2ResolvingDetail::Unquoted(attribute.value.text);
        // Made for one call and deleted right after it, so the resolver must not keep the pointer.
        QoXMLDataAttr* hint = new QoXMLDataAttr(qname.c_str(), value.c_str(), dtdDocument->GetStore());
        if (local == u"schemaLocation")
            resolver->SchemaLocationHint(hint, context);
        else
            resolver->NoNamespaceSchemaLocationHint(hint, context);
        hint->DeleteSelf();
    }
    // Entry i belongs to attributes[i], so the list must not change between here and the report.
    attributeCodes.clear();
    for (const Attribute& attribute : attributes)
    {
        int32_t first = 0, second = 0;
        resolver->GetAttributeCodes(elementName, attribute.name.text, first, second);
        attributeCodes.emplace_back(first, second);
    }
    // The code holds only during the report; both ways out put it back to 0, so that it does not
    // linger for later events.
    handler->elementTypeCode = resolver->GetElementTypeCode(elementName);
    try
    {
        ReportStartTag();
    }
    catch (...)
    {
        handler->elementTypeCode = 0;
        throw;
    }
    handler->elementTypeCode = 0;
}

// Attribute texts were copied as they came, so nothing deferred is left to resolve, as the base
// would do here.
void QoXMLScannerSAX2ResolvingXMLBuilder::OnStartTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/)
{
    ReportResolvedStartTag();
}

void QoXMLScannerSAX2ResolvingXMLBuilder::OnEmptyElementTagEnd(QoXMLScannerState* /*state*/,
                                                               uint64_t* /*position*/)
{
    ReportResolvedStartTag();
}
