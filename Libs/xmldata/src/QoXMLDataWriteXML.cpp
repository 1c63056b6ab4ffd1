// QoXMLData::WriteXML: a node and its subtree as XML text, in one go. Texts, values and declarations
// are kept as written in the source, so they are copied as they are; nothing is escaped. The same walk
// measures (the position only advances) or writes, so that a caller can reserve the exact size first.

#include <cstring>
#include <string_view>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"

namespace
{
// Length in UTF-16 units, with null counted as zero.
long long Length(const char16_t* text)
{
    return text != nullptr ? static_cast<long long>(std::char_traits<char16_t>::length(text)) : 0;
}

// Works on references to the caller's string and position. Nested WriteXML calls given the same
// pair therefore continue exactly where this writer stopped, and the writer must not outlive them.
class Writer
{
public:
    Writer(QoString& out, long long& position, QoXMLDataWriteOptions* options)
        : out(out), position(position), options(options)
    {
    }

    // Measuring and writing differ in this method alone: the position advances by the same count
    // either way, which is what makes a measured length match the written one.
    void Append(const char16_t* text, long long count)
    {
        if (count <= 0)
            return;
        if (options->write)
        {
            const long long needed = position + count;
            if (needed > out.GetCapacity())
            {
                // With a step of 0, a need of 300 units reserves 1024 and a need of 700 reserves
                // 1400. Any other step is added to the need.
                long long capacity = needed + options->growStep;
                if (options->growStep == 0)
                    capacity = needed * 2 > 1024 ? needed * 2 : 1024;
                out._Reserve(capacity, QoString::ReserveKeep);
            }
            // Fetched after the reservation, because growing may move the characters.
            char16_t* buffer = out.GetBuffer();
            std::memcpy(buffer + position, text, static_cast<size_t>(count) * sizeof(char16_t));
            // Keeps the string terminated after every append. The index may equal the capacity, so
            // the capacity is taken not to include the terminator.
            buffer[needed] = 0;
        }
        position += count;
    }
    void Append(const char16_t* text) { Append(text, Length(text)); }
    void Append(const QoString& text) { Append(text.c_str(), text.GetLength()); }

    // The count is 64 bits wide so that callers can add 1 to a 32-bit level without wrapping. An
    // empty indentation leaves at once instead of looping.
    void Indent(uint64_t count)
    {
        if (options->indent.IsEmpty())
            return;
        for (; count > 0; --count)
            Append(options->indent);
    }

    // The node is written unless the options ask for marked nodes only and it is not marked.
    bool Passes(const QoXMLData* node) const { return node->IsMarkedForOutput(*options); }

    QoString& out;
    long long& position;
    QoXMLDataWriteOptions* options;
};

bool IsDocumentKind(int32_t kind)
{
    return kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity ||
           kind == QoXMLDataKind::DTDDocument || kind == QoXMLDataKind::DTDFragment ||
           kind == QoXMLDataKind::XMLFragment;
}

bool Contains(const char16_t* text, char16_t c)
{
    for (; text != nullptr && *text != 0; ++text)
        if (*text == c)
            return true;
    return false;
}

// Apostrophes are used when the text holds a double quote: a"b is written as 'a"b'. Other texts
// get double quotes.
const char16_t* QuoteFor(const char16_t* text)
{
    return Contains(text, u'"') ? u"'" : u"\"";
}

bool SameName(const QoXMLData* a, const QoXMLData* b)
{
    return std::u16string_view(a->GetName()) == std::u16string_view(b->GetName());
}

// The entry of the child that a loop over a document's or DOCTYPE's children is writing: its
// attribute-list definitions look at their neighbours, and finding a node's entry from its parent
// walks the list, which made a DTD of thousands of definitions take quadratic time.
thread_local QoXMLDataChildPos writingEntry = nullptr;

// Sets the entry for one child and puts the previous one back on leaving, also when an exception
// passes through. That lets the loop of a document contain the loop of a DOCTYPE.
class WritingEntryScope
{
public:
    explicit WritingEntryScope(QoXMLDataChildPos pos) : saved(writingEntry) { writingEntry = pos; }
    ~WritingEntryScope() { writingEntry = saved; }
    WritingEntryScope(const WritingEntryScope&) = delete;
    WritingEntryScope& operator=(const WritingEntryScope&) = delete;

private:
    QoXMLDataChildPos saved;
};

// Takes the remembered entry if it belongs to this very node and otherwise asks the node for its
// position. The result is null for a node without position and at either end of the list.
const QoXMLData* Sibling(const QoXMLData* node, bool next)
{
    QoXMLDataChildPos pos =
        writingEntry != nullptr && writingEntry->node == node ? writingEntry : node->GetPositionInParent();
    if (pos == nullptr)
        return nullptr;
    pos = next ? pos->next : pos->prev;
    return pos->node; // null at the sentinel
}

bool IsAttlistOfType(const QoXMLData* node, int32_t type)
{
    // The kind is tested before the cast, which is valid for attribute-list nodes only.
    return node != nullptr && node->GetKind() == QoXMLDataKind::DefAttlist &&
           static_cast<const QoXMLDataDefAttlist*>(node)->GetTypeCode() == type;
}

// True for a neighbouring definition of the same element, which then shares one ATTLIST
// declaration with the node.
bool IsDefinitionFor(const QoXMLData* sibling, const QoXMLData* node)
{
    return IsAttlistOfType(sibling, QoXMLDataDefAttlist::TypeDefinition) && SameName(sibling, node);
}

bool InNameList(const qovector<QoString>* names, const char16_t* name)
{
    if (names == nullptr)
        return false;
    const std::u16string_view view(name != nullptr ? name : u"");
    for (const QoString& candidate : *names)
        if (candidate.View() == view)
            return true;
    return false;
}

// Content with character data is kept as it is: white space added there would change the text.
bool HasMixedContent(const QoXMLData* element)
{
    // Attributes do not count as children here, so an element with attributes and its own text
    // alone is not mixed.
    bool hasChild = false;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        const int32_t kind = pos->node->GetKind();
        if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
            return true;
        hasChild = hasChild || kind != QoXMLDataKind::Attribute;
    }
    return hasChild && element->GetText()[0] != 0;
}

// A document written at the start of an empty string in writing mode: measured first, so that the
// string is allocated once at its exact size.
void WriteDocumentText(QoXMLData* document, QoString& out, uint32_t level, QoXMLDataWriteOptions* options)
{
    // A separate counter, so the caller's position stays 0 for the real pass. With write clear,
    // the nested WriteXML call does not come back into this function.
    long long measured = 0;
    options->write = false;
    try
    {
        document->WriteXML(out, measured, level, options);
    }
    catch (...)
    {
        // The options belong to the caller and must be back in writing mode even if measuring
        // fails.
        options->write = true;
        throw;
    }
    options->write = true;
    out._Reserve(measured, QoString::ReserveExact);
    if (!out.IsNullData())
        out._SetStringEnd(0);
}

// One element being written: its start tag is out, its children are written from pos on.
struct ElementFrame
{
    QoXMLData* node;
    // Level of the element's own tags; its children are written one level deeper.
    uint32_t level;
    // Set for the topmost element at most, since the flag comes from the level passed in.
    bool contentOnly;
    // The setting found on entry, put back when the element is finished.
    bool savedPretty;
    // The setting for this element's content, kept because the shared option changes while inner
    // elements are open.
    bool pretty;
    bool hasContent;
    // Whether a line break is due before the next child that is not character data, or before the
    // end tag.
    bool lineBreak;
    // Offset of the start tag in the output, needed for the source range once the end is known.
    long long start;
    // Stays on an inner element while that element is being written.
    QoXMLDataChildPos pos;
};

// Writes the start tag and the element's own text; answers whether the content and the end tag
// follow (otherwise the element was written as an empty-element tag and is done).
bool OpenElement(ElementFrame& frame, Writer& w)
{
    QoXMLDataWriteOptions* options = w.options;
    QoXMLData* node = frame.node;
    frame.savedPretty = options->prettyPrint;
    // Formatting can be switched off here but not on again, so everything inside an unformatted
    // element stays unformatted too.
    if (frame.savedPretty && (InNameList(options->noIndentNames, node->GetName()) || HasMixedContent(node)))
        options->prettyPrint = false;
    frame.pretty = options->prettyPrint;
    const char16_t* ownText = node->GetText();
    frame.hasContent = ownText[0] != 0;
    // Own text must be followed directly by the end tag, as in <a>text</a>, so no break is due
    // after it.
    frame.lineBreak = frame.hasContent ? false : frame.pretty;
    if (!frame.contentOnly)
    {
        w.Append(u"<");
        w.Append(node->GetName());
    }
    // Attributes have to go into the start tag, so the children are scanned once for them. The
    // others are merely noted as content; those that do not pass the output filter count as
    // absent, which can turn the element into an empty-element tag.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!w.Passes(child))
            continue;
        if (child->IsAttribute())
        {
            w.Append(u" ");
            child->WriteXML(w.out, w.position, frame.level + 1, options);
        }
        else
            frame.hasContent = true;
    }
    // Without the empty-element option a childless element still gets both tags, as <a></a>.
    if (frame.hasContent || !options->emptyElementTags)
    {
        if (!frame.contentOnly)
            w.Append(u">");
        w.Append(ownText);
        frame.pos = node->BeginChildren();
        return true;
    }
    if (!frame.contentOnly)
        w.Append(options->spaceBeforeSlash ? u" />" : u"/>");
    // An element finished here gets no CloseElement call, so the setting is put back now.
    options->prettyPrint = frame.savedPretty;
    return false;
}

void CloseElement(const ElementFrame& frame, Writer& w)
{
    QoXMLDataWriteOptions* options = w.options;
    if (!frame.contentOnly)
    {
        // The content test keeps <a></a> on one line. With content, the end tag goes on its own
        // line at the element's level, as after the child b in an element a.
        if (frame.lineBreak && frame.hasContent)
        {
            w.Append(options->lineBreak);
            w.Indent(frame.level);
        }
        w.Append(u"</");
        w.Append(frame.node->GetName());
        w.Append(u">");
    }
    options->prettyPrint = frame.savedPretty;
}

// Element children are written from a stack of their own, not by recursion: a tree may be far
// deeper than a thread's stack allows levels of calls.
void WriteElement(QoXMLData* node, Writer& w, uint32_t level)
{
    QoXMLDataWriteOptions* options = w.options;
    const bool entryPretty = options->prettyPrint;
    std::vector<ElementFrame> stack;
    try
    {
        ElementFrame top{};
        top.node = node;
        // The top bit of the level is a flag, so it is split off before the level is used for
        // indentation.
        top.contentOnly = (level & QoXMLDataWriteOptions::ContentOnly) != 0;
        top.level = level & ~QoXMLDataWriteOptions::ContentOnly;
        if (!OpenElement(top, w))
            return;
        stack.push_back(top);
        while (!stack.empty())
        {
            // Valid until the next push, which may move the frames. That is why the loop below is
            // left right after a push and the frame is fetched anew.
            ElementFrame* frame = &stack.back();
            bool entered = false;
            // The writing walk leaves every child by the walk protocol; the start tag only looked.
            for (; !frame->node->IsEnd(frame->pos); QoXMLData::StepAfterVisit(frame->pos))
            {
                QoXMLData* child = frame->pos->node;
                if (child == nullptr || child->IsAttribute() || !w.Passes(child))
                    continue;
                const int32_t kind = child->GetKind();
                const bool elementLike = kind != QoXMLDataKind::Text && kind != QoXMLDataKind::CData;
                // Character data gets no break before it, because added white space would become
                // part of the text.
                if (frame->lineBreak && elementLike)
                {
                    w.Append(options->lineBreak);
                    w.Indent(static_cast<uint64_t>(frame->level) + 1);
                }
                // Ordinary elements are opened on the stack. A grid-table conf takes the other
                // branch, where WriteXML returns without writing anything.
                if (kind == QoXMLDataKind::Element && !child->IsGridTableConf())
                {
                    ElementFrame inner{};
                    inner.node = child;
                    inner.level = frame->level + 1;
                    inner.start = w.position;
                    // The range is left open with -1 until the end offset is known: right away for
                    // an empty-element tag, otherwise when the frame is closed.
                    if (options->recordRanges)
                        child->SetSourceRange(inner.start, -1);
                    if (OpenElement(inner, w))
                    {
                        stack.push_back(inner);
                        entered = true;
                        // The position is not advanced here; the step past this child is made
                        // after its frame has been closed.
                        break;
                    }
                    if (options->recordRanges)
                        child->SetSourceRange(inner.start, w.position);
                }
                else
                    child->WriteXML(w.out, w.position, frame->level + 1, options);
                // After text or CDATA the next sibling or the end tag follows without a break.
                frame->lineBreak = frame->pretty && elementLike;
            }
            if (entered)
                continue;
            CloseElement(*frame, w);
            // The range of the topmost element is set by WriteXML, which called this function, so
            // it is left out here.
            if (stack.size() > 1 && options->recordRanges)
                frame->node->SetSourceRange(frame->start, w.position);
            stack.pop_back();
            if (!stack.empty())
            {
                ElementFrame& parent = stack.back();
                // The child just closed was an element, so a break is due if the parent is
                // formatted.
                parent.lineBreak = parent.pretty;
                QoXMLData::StepAfterVisit(parent.pos);
            }
        }
    }
    catch (...)
    {
        // Frames still open have not put their settings back, so the value from before the whole
        // element is restored.
        options->prettyPrint = entryPretty;
        throw;
    }
}

void WriteDoctype(QoXMLData* node, Writer& w, uint32_t level)
{
    w.Indent(level);
    w.Append(u"<!DOCTYPE ");
    w.Append(node->GetName());
    bool subset = false;
    // The first pass writes the external identifier, which must stand before the bracket, and
    // finds out whether there is anything to put inside it. Without other children that pass, no
    // brackets are written.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        if (!w.Passes(pos->node))
            continue;
        if (pos->node->GetKind() == QoXMLDataKind::ExternalID)
        {
            w.Append(u" ");
            pos->node->WriteXML(w.out, w.position, level + 1, w.options);
        }
        else
            subset = true;
    }
    if (subset)
    {
        w.Append(u" [");
        w.Append(w.options->lineBreak);
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            if (!w.Passes(pos->node) || pos->node->GetKind() == QoXMLDataKind::ExternalID)
                continue;
            w.Indent(static_cast<uint64_t>(level) + 1);
            // Lets an attribute-list definition find its neighbours without searching the parent's
            // list.
            WritingEntryScope entry(pos);
            pos->node->WriteXML(w.out, w.position, level + 1, w.options);
            w.Append(w.options->lineBreak);
        }
        w.Indent(level);
        w.Append(u"]");
    }
    w.Append(u">");
}

void WriteElementDecl(QoXMLData* node, Writer& w, uint32_t level)
{
    const auto* decl = static_cast<const QoXMLDataDefElement*>(node);
    // A definition inside another one is a part of its content model, so it is written without the
    // declaration's markup. For <!ELEMENT a (b, c?)> the outer call writes the frame and the
    // brackets, and the nested calls write b and c?.
    const bool particle =
        node->GetParent() != nullptr && node->GetParent()->GetKind() == QoXMLDataKind::DefElement;
    if (particle)
        w.Append(decl->GetName());
    else
    {
        w.Append(u"<!ELEMENT ");
        w.Append(decl->GetName());
        w.Append(u" ");
    }
    int32_t code = decl->GetEffectiveTypeCode(true);
    // "(#PCDATA)*" is read as mixed content without names; it goes back as it was.
    if (code == QoXMLDataDefElement::TypePCData && decl->GetTypeCode() == QoXMLDataDefElement::TypeMixed)
        code = QoXMLDataDefElement::TypeMixed;
    switch (code)
    {
    case QoXMLDataDefElement::TypePCData:
        w.Append(u"(#PCDATA)");
        break;
    case QoXMLDataDefElement::TypeEmpty:
        w.Append(u"EMPTY");
        break;
    case QoXMLDataDefElement::TypeAny:
        w.Append(u"ANY");
        break;
    case QoXMLDataDefElement::TypeText:
        w.Append(decl->GetText());
        break;
    case QoXMLDataDefElement::TypeMixed:
    case QoXMLDataDefElement::TypeSequence:
    case QoXMLDataDefElement::TypeChoice:
    {
        w.Append(u"(");
        // A sequence is joined by commas; mixed content and choices are joined by bars.
        const char16_t* separator = code == QoXMLDataDefElement::TypeSequence ? u", " : u" | ";
        bool first = true;
        if (code == QoXMLDataDefElement::TypeMixed)
        {
            // The keyword counts as the first item, so a following name gets its bar: (#PCDATA |
            // b)*.
            w.Append(u"#PCDATA");
            first = false;
        }
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            if (!first)
                w.Append(separator);
            first = false;
            // Parts are written without asking the output filter, since leaving one out would
            // change the declaration.
            pos->node->WriteXML(w.out, w.position, level, w.options);
        }
        w.Append(u")");
        break;
    }
    default:
        break;
    }
    // Mixed content ends in a star whatever occurrence is stored. The other groups and plain names
    // take their suffix from the occurrence, where 0 stands for exactly one.
    if (code == QoXMLDataDefElement::TypeMixed)
        w.Append(u"*");
    else if (code == QoXMLDataDefElement::TypeSequence || code == QoXMLDataDefElement::TypeChoice ||
             code == QoXMLDataDefElement::TypeName)
    {
        static const char16_t* const Suffixes[] = {u"", u"?", u"+", u"*"};
        const int32_t occurrence = decl->GetOccurrence();
        // A value outside the table adds no suffix.
        if (occurrence >= 0 && occurrence <= 3)
            w.Append(Suffixes[occurrence]);
    }
    if (!particle)
        w.Append(u">");
}

void WriteAttlist(QoXMLData* node, Writer& w, uint32_t level)
{
    const auto* piece = static_cast<const QoXMLDataDefAttlist*>(node);
    const int32_t type = piece->GetTypeCode();
    QoXMLDataWriteOptions* options = w.options;
    auto writeChildren = [&]
    {
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            pos->node->WriteXML(w.out, w.position, level, options);
    };
    switch (type)
    {
    case QoXMLDataDefAttlist::TypeDefinition:
    {
        // Neighbouring definitions of the same element are merged into one declaration: the first
        // of the run writes the opening and the name, the last writes the closing bracket, and
        // those between write just their content. The result therefore depends on the order of the
        // children.
        const bool continues = IsDefinitionFor(Sibling(node, false), node);
        const bool continued = IsDefinitionFor(Sibling(node, true), node);
        const bool hasChildren = node->HasChildren();
        if (!continues)
        {
            w.Append(u"<!ATTLIST ");
            w.Append(node->GetName());
            if (hasChildren)
                w.Append(options->lineBreak);
        }
        if (hasChildren)
        {
            w.Indent(1);
            // Without line break and indentation the definition would run into the name or into
            // the definition before it.
            const bool separated =
                !options->indent.IsEmpty() || (!continues && !options->lineBreak.IsEmpty());
            // With an empty indentation and a line break set, the first definition is already set
            // off by the break, while a continuing one still needs this space.
            if (!separated)
                w.Append(u" ");
            writeChildren();
        }
        if (!continued)
        {
            if (hasChildren)
                w.Append(options->lineBreak);
            w.Append(u">");
        }
        return;
    }
    // This and the cases below that end in a break go on to write their children after the switch,
    // so a name is followed by its type and its default.
    case QoXMLDataDefAttlist::TypeAttributeName:
        w.Append(piece->GetText());
        w.Append(u" ");
        break;
    case QoXMLDataDefAttlist::TypeCDATA:
        w.Append(u"CDATA");
        break;
    case QoXMLDataDefAttlist::TypeID:
        w.Append(u"ID");
        break;
    case QoXMLDataDefAttlist::TypeIDREF:
        w.Append(u"IDREF");
        break;
    case QoXMLDataDefAttlist::TypeIDREFS:
        w.Append(u"IDREFS");
        break;
    case QoXMLDataDefAttlist::TypeENTITY:
        w.Append(u"ENTITY");
        break;
    case QoXMLDataDefAttlist::TypeENTITIES:
        w.Append(u"ENTITIES");
        break;
    case QoXMLDataDefAttlist::TypeNMTOKEN:
        w.Append(u"NMTOKEN");
        break;
    case QoXMLDataDefAttlist::TypeNMTOKENS:
        w.Append(u"NMTOKENS");
        break;
    // The trailing space separates the keyword from the group of names that has to follow it.
    case QoXMLDataDefAttlist::TypeNOTATION:
        w.Append(u"NOTATION ");
        break;
    case QoXMLDataDefAttlist::TypeKeptAsText:
        w.Append(piece->GetText());
        break;
    case QoXMLDataDefAttlist::TypeValue:
        // The brackets come from the neighbours: a value without a value before it opens the group
        // and one without a value after it closes it. Values a, b and c give (a | b | c).
        w.Append(IsAttlistOfType(Sibling(node, false), QoXMLDataDefAttlist::TypeValue) ? u" | " : u"(");
        w.Append(piece->GetText());
        if (!IsAttlistOfType(Sibling(node, true), QoXMLDataDefAttlist::TypeValue))
            w.Append(u")");
        break;
    case QoXMLDataDefAttlist::TypeRequired:
        w.Append(u" #REQUIRED");
        break;
    case QoXMLDataDefAttlist::TypeImplied:
        w.Append(u" #IMPLIED");
        break;
    case QoXMLDataDefAttlist::TypeFixed:
        w.Append(u" #FIXED");
        break;
    case QoXMLDataDefAttlist::TypeDefault:
    {
        // The leading space also separates the value from a #FIXED before it.
        const char16_t* quote = QuoteFor(piece->GetText());
        w.Append(u" ");
        w.Append(quote);
        w.Append(piece->GetText());
        w.Append(quote);
        break;
    }
    // The declaration was kept as one text, so it is complete here and no children are written.
    case QoXMLDataDefAttlist::TypeDeclarationText:
        w.Append(u"<!ATTLIST ");
        w.Append(node->GetName());
        w.Append(u" ");
        w.Append(piece->GetText());
        w.Append(u">");
        return;
    default:
        break;
    }
    // An enumeration group holds its values.
    writeChildren();
}
} // namespace

// Writes by kind and calls itself for nested nodes, except that element children are handled by
// the stack in WriteElement. All calls share the string, the position and the options, so each one
// has to leave the options as it found them.
void QoXMLData::WriteXML(QoString& out, long long& position, uint32_t level, QoXMLDataWriteOptions* options)
{
    // A grid table stands for its rows, which are written where they stand.
    if (IsGridTableConf())
        return;
    const int32_t kind = GetKind();
    // At position 0 in writing mode the document is measured first. Nodes written at a later
    // position skip this and let the string grow as needed.
    if (IsDocumentKind(kind) && position == 0 && options->write)
        WriteDocumentText(this, out, level, options);

    Writer w(out, position, options);
    const long long start = position;
    // Marked as open until the end is known. Offsets count from the start of the output string,
    // not from this node.
    if (options->recordRanges)
        SetSourceRange(start, -1);
    switch (kind)
    {
    case QoXMLDataKind::XMLDocument:
    case QoXMLDataKind::XMLEntity:
    case QoXMLDataKind::DTDDocument:
    case QoXMLDataKind::DTDFragment:
    case QoXMLDataKind::XMLFragment:
        for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
        {
            if (!w.Passes(pos->node))
                continue;
            {
                // Limited to the nested call, so the previous entry is back before the line break
                // is written.
                WritingEntryScope entry(pos);
                pos->node->WriteXML(out, position, level + 1, options);
            }
            w.Append(options->lineBreak);
        }
        break;
    case QoXMLDataKind::XMLDecl:
    {
        if (options->omitXMLDeclaration)
            break;
        w.Append(u"<?xml");
        // The pseudo-attributes in the order the declaration needs; others are not written.
        for (const char16_t* name : {u"version", u"encoding", u"standalone"})
        {
            for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
            {
                QoXMLData* child = pos->node;
                if (!child->IsAttribute() || !w.Passes(child) ||
                    std::u16string_view(child->GetName()) != name)
                    continue;
                w.Append(u" ");
                child->WriteXML(out, position, level + 1, options);
            }
        }
        w.Append(u"?>");
        break;
    }
    case QoXMLDataKind::Element:
        WriteElement(this, w, level);
        break;
    case QoXMLDataKind::Attribute:
    {
        // The value is written as stored, so the choice of quotes is what keeps a double quote
        // inside it from ending it.
        const char16_t* quote = QuoteFor(GetText());
        w.Append(GetName());
        w.Append(u"=");
        w.Append(quote);
        w.Append(GetText());
        w.Append(quote);
        break;
    }
    case QoXMLDataKind::Text:
        w.Append(GetText());
        break;
    case QoXMLDataKind::CData:
        w.Append(u"<![CDATA[");
        w.Append(GetText());
        w.Append(u"]]>");
        break;
    case QoXMLDataKind::Comment:
        w.Append(u"<!--");
        w.Append(GetText());
        w.Append(u"-->");
        break;
    case QoXMLDataKind::PI:
        w.Append(u"<?");
        w.Append(GetName());
        // An instruction without data gets no space after its name, as in <?name?>.
        if (GetText()[0] != 0)
        {
            w.Append(u" ");
            w.Append(GetText());
        }
        w.Append(u"?>");
        break;
    case QoXMLDataKind::Doctype:
        // The content flag has no meaning for a DOCTYPE and would otherwise be read as a huge
        // indentation level.
        WriteDoctype(this, w, level & ~QoXMLDataWriteOptions::ContentOnly);
        break;
    case QoXMLDataKind::ExternalID:
        w.Append(GetName());
        w.Append(u" ");
        w.Append(GetText());
        break;
    case QoXMLDataKind::DefEntity:
        w.Append(u"<!ENTITY ");
        w.Append(GetName());
        w.Append(u" ");
        w.Append(GetText());
        w.Append(u">");
        break;
    case QoXMLDataKind::DefNotation:
        w.Append(u"<!NOTATION ");
        w.Append(GetName());
        w.Append(u" ");
        w.Append(GetText());
        w.Append(u">");
        break;
    case QoXMLDataKind::DefElement:
        WriteElementDecl(this, w, level);
        break;
    case QoXMLDataKind::DefAttlist:
        WriteAttlist(this, w, level);
        break;
    default:
        // Grid-table configuration and the validator's nodes have no text.
        break;
    }
    // Closes the range opened above; for a node that wrote nothing, start and end are equal.
    if (options->recordRanges)
        SetSourceRange(start, position);
}
