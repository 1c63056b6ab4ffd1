#include "Libs/xmldata/src/QoXMLDataFinder.h"

#include <new>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"

namespace
{
// Frame bits.
enum : uint8_t
{
    WroteInside = 1,     // a child or a separator was written inside
    CharData = 2,        // the current child is character data
    Formatting = 4,      // line breaks and indentation may go between the children
    FormatFirstOnly = 8, // only the first child is formatted (attribute-list declarations)
    BreakDue = 16,       // a line break goes before the next formatted child
    WasFormatted = 32,   // formatting was allowed when the frame was made
    Started = 64,        // the walk is set up and the start recorded
    Unlisted = 128,      // information-set mode: a node that validation added, in no list of the tree
};

// Driver states; the writers' own states follow.
enum : int32_t
{
    StateNew = 0,
    StateBetween = 1,
    StateLineBreak = 2,
    StateIndent = 3,
    StatePush = 4,
    StateAfterLast = 5,
    StateDone = 6,
    StateWriter = 7,
};

bool IsDocumentKind(int32_t kind)
{
    switch (kind)
    {
    case QoXMLDataKind::XMLDocument:
    case QoXMLDataKind::XMLEntity:
    case QoXMLDataKind::DTDDocument:
    case QoXMLDataKind::DTDFragment:
    case QoXMLDataKind::XMLFragment:
        return true;
    default:
        // Kinds without a writer of their own (the validator's nodes among them) are written as
        // containers, so that their children are kept and the walk always ends.
        return kind > QoXMLDataKind::DefNotation;
    }
}

// The kind of the information set's node for a reference to an entity it could not expand.
constexpr int32_t FinderUnexpandedReferenceKind = 27;

// In information-set mode, whether a node of the tree still holds its value as written: the
// information set was not built for it (validation stopped, or never ran), so its references are
// unexpanded and are written as they stand, not escaped into text.
bool FinderValueIsAsWritten(QoXMLData* node, uint8_t frameBits)
{
    if ((frameBits & Unlisted) != 0)
        return false;
    const char16_t* value = node->GetValue();
    const char16_t* text = node->GetText();
    // An element's value comes from the text items the information set made of its own text; with
    // none made, it is empty while the text is not.
    if (node->IsElement() && value[0] == 0 && text[0] != 0)
        return true;
    if (value != text)
        return false;
    const QoXMLDataDocumentContext* context = node->GetDocumentContext();
    return context == nullptr || !context->IsExpanded();
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsAttlistOfType(const QoXMLData* node, int32_t type)
{
    return node != nullptr && node->GetKind() == QoXMLDataKind::DefAttlist &&
           static_cast<const QoXMLDataDefAttlist*>(node)->GetTypeCode() == type;
}

// The sibling entry holds an attribute-list declaration for the same element as the node.
bool ContinuesDeclaration(QoXMLDataChildPos sibling, const QoXMLData* node)
{
    if (sibling == nullptr || !IsAttlistOfType(sibling->node, QoXMLDataDefAttlist::TypeDefinition))
        return false;
    return std::u16string_view(sibling->node->GetName()) == std::u16string_view(node->GetName());
}

// The code a declaration is written by: "(#PCDATA)*" was read as mixed content without names, which
// counts as #PCDATA where it stands but must be written back as it was.
int32_t ContentModelCode(const QoXMLDataDefElement* decl)
{
    const int32_t code = decl->GetEffectiveTypeCode(true);
    if (code == QoXMLDataDefElement::TypePCData && decl->GetTypeCode() == QoXMLDataDefElement::TypeMixed)
        return QoXMLDataDefElement::TypeMixed;
    return code;
}

bool Contains(const char16_t* text, char16_t c)
{
    for (; text != nullptr && *text != 0; ++text)
        if (*text == c)
            return true;
    return false;
}

// An element whose content holds character data keeps its content as it is: white space added
// there would change the document's text.
bool HasMixedContent(const QoXMLData* element)
{
    bool hasChild = false;
    bool hasCharData = false;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        const int32_t kind = pos->node->GetKind();
        if (kind == QoXMLDataKind::Attribute)
            continue;
        hasChild = true;
        if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
            hasCharData = true;
    }
    return hasCharData || (hasChild && element->GetText()[0] != 0);
}
} // namespace

QoXMLDataFinder* QoXMLDataFinder::Create(QoXMLData* root, const QoXMLDataTextOptions& options)
{
    QoXMLDataFinder* finder = new (std::nothrow) QoXMLDataFinder();
    if (finder == nullptr)
        return nullptr;
    try
    {
        finder->SetOptions(options);
        if (root != nullptr)
            finder->Reset(root);
    }
    catch (const std::bad_alloc&)
    {
        delete finder;
        return nullptr;
    }
    return finder;
}

void QoXMLDataFinder::Destroy(QoXMLDataFinder* finder)
{
    delete finder;
}

void QoXMLDataFinder::SetOptions(const QoXMLDataTextOptions& options)
{
    indentation = options.indentation;
    lineBreak = options.lineBreak;
    names.assign(options.unformattedNames.begin(), options.unformattedNames.end());
    flags = options.flags;
}

void QoXMLDataFinder::Reset(QoXMLData* newRoot)
{
    if (newRoot != nullptr)
        root = newRoot;
    count = 0;
    lastUnit = 0;
    attlistHasPieces = false;
    frames.clear();
    if (root != nullptr)
        PushFrame(root, nullptr, nullptr);
}

uint64_t QoXMLDataFinder::Match(char16_t* buffer, uint64_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    out = buffer;
    outEnd = buffer + capacity;
    while (!frames.empty())
    {
        const Result result = Step(frames.back());
        if (result == Full)
            break;
        if (result == Pushed)
            continue;
        Frame& top = frames.back();
        if (top.state == StateDone)
        {
            top.node->SetSourceRange(static_cast<long long>(top.start), static_cast<long long>(count));
            frames.pop_back();
            // The information-set walk stepped on before the child was pushed.
            if (!frames.empty() && (flags & QoXMLDataTextOptions::InfosetMode) == 0)
                QoXMLData::StepAfterVisit(frames.back().child);
        }
    }
    const uint64_t written = static_cast<uint64_t>(out - buffer);
    out = outEnd = nullptr;
    return written;
}

void QoXMLDataFinder::PushFrame(QoXMLData* node, QoXMLDataChildPos previous, QoXMLDataChildPos next)
{
    Frame frame;
    frame.node = node;
    frame.previous = previous;
    frame.next = next;
    frame.kind = node->GetKind();
    frame.bits = BreakDue;
    frame.increment = IsDocumentKind(frame.kind) ? 0 : 1;
    uint8_t inherited = Formatting;
    if (!frames.empty())
    {
        const Frame& parent = frames.back();
        frame.parent = parent.node;
        frame.depth = parent.depth + parent.increment;
        inherited = parent.bits & Formatting;
    }
    switch (frame.kind)
    {
    case QoXMLDataKind::Element:
        frame.bits |= inherited;
        if ((frame.bits & Formatting) != 0 &&
            ((!names.empty() && IsUnformattedName(node->GetName())) || HasMixedContent(node)))
            frame.bits &= ~Formatting;
        break;
    case QoXMLDataKind::Doctype:
        frame.bits |= inherited;
        break;
    case QoXMLDataKind::DefAttlist:
        // Only a definition lays out its pieces: the first one goes on a line of its own.
        if (IsAttlistOfType(node, QoXMLDataDefAttlist::TypeDefinition))
            frame.bits |= inherited | FormatFirstOnly;
        break;
    default:
        if (IsDocumentKind(frame.kind))
        {
            // The first child of a document starts at offset 0.
            frame.bits |= inherited;
            frame.bits &= ~BreakDue;
        }
        break;
    }
    if ((frame.bits & Formatting) != 0)
        frame.bits |= WasFormatted;
    frames.push_back(frame);
}

bool QoXMLDataFinder::ChildDone(const Frame& frame) const
{
    if ((flags & QoXMLDataTextOptions::InfosetMode) != 0)
        return !frame.walk.IsValid();
    return frame.node->IsEnd(frame.child);
}

QoXMLData* QoXMLDataFinder::CurrentChild(const Frame& frame) const
{
    if ((flags & QoXMLDataTextOptions::InfosetMode) != 0)
        return frame.walk.Current();
    return frame.child->node;
}

void QoXMLDataFinder::SkipChild(Frame& frame)
{
    if ((flags & QoXMLDataTextOptions::InfosetMode) != 0)
        frame.walk.Next();
    else
        QoXMLData::StepAfterVisit(frame.child);
}

QoXMLDataFinder::Result QoXMLDataFinder::PushNextChild(Frame& frame)
{
    if ((flags & QoXMLDataTextOptions::InfosetMode) != 0)
    {
        // Nodes that validation added stand in no list: they have no siblings for the writers.
        QoXMLData* child = frame.walk.Current();
        frame.walk.Next();
        QoXMLDataChildPos entry = child->GetParent() != nullptr ? child->GetPositionInParent() : nullptr;
        QoXMLDataChildPos previous = frame.lastChild;
        frame.lastChild = entry;
        PushFrame(child, previous, entry != nullptr ? entry->next : nullptr);
        if (entry == nullptr)
            frames.back().bits |= Unlisted;
        return Pushed;
    }
    QoXMLDataChildPos entry = frame.child;
    QoXMLDataChildPos previous = frame.lastChild;
    frame.lastChild = entry;
    // The walk stays on the entry while the child is written; Match steps on by the walk protocol
    // once the child's frame is done, so that a child that replaces itself is written in turn.
    frame.child = entry;
    // The frame reference is not valid after the push.
    PushFrame(entry->node, previous, entry->next);
    return Pushed;
}

bool QoXMLDataFinder::IsUnformattedName(const char16_t* name) const
{
    const std::u16string_view view(name != nullptr ? name : u"");
    for (const QoString& candidate : names)
        if (candidate.View() == view)
            return true;
    return false;
}

bool QoXMLDataFinder::IsCharacterData(const Frame& frame, const QoXMLData* child) const
{
    const int32_t kind = child->GetKind();
    // An unexpanded reference stands in the content like text: no line break goes around it.
    if (kind != QoXMLDataKind::Text && kind != QoXMLDataKind::CData && kind != FinderUnexpandedReferenceKind)
        return false;
    return frame.kind != QoXMLDataKind::Doctype && frame.kind != QoXMLDataKind::DTDDocument &&
           frame.kind != QoXMLDataKind::DTDFragment;
}

// ---- copying ----

bool QoXMLDataFinder::Put(Frame& frame, const char16_t* literal)
{
    if (frame.cursor == nullptr)
        frame.cursor = literal != nullptr ? literal : u"";
    const char16_t* p = frame.cursor;
    while (*p != 0)
    {
        if (out == outEnd)
        {
            frame.cursor = p;
            return false;
        }
        *out++ = *p++;
        ++count;
    }
    if (p != frame.cursor)
        lastUnit = p[-1];
    frame.cursor = nullptr;
    return true;
}

bool QoXMLDataFinder::PutText(Frame& frame, const char16_t* text)
{
    if (frame.cursor == nullptr)
        frame.cursor = text != nullptr ? text : u"";
    const char16_t* p = frame.cursor;
    while (*p != 0)
    {
        if (out == outEnd)
        {
            frame.cursor = p;
            return false;
        }
        // A CR LF pair is taken whole here, so it is one CR even where the output is cut after it.
        if (*p == u'\r')
            p += p[1] == u'\n' ? 2 : 1;
        else if (*p == u'\n')
            ++p;
        else
        {
            lastUnit = *p;
            *out++ = *p++;
            ++count;
            continue;
        }
        lastUnit = u'\r';
        *out++ = u'\r';
        ++count;
    }
    frame.cursor = nullptr;
    return true;
}

bool QoXMLDataFinder::PutEscaped(Frame& frame, const char16_t* raw, bool quotes, const char16_t* extraChars)
{
    // The scratch text is made once per piece; a piece cut by a full output goes on from it.
    if (frame.cursor == nullptr)
    {
        scratch = raw != nullptr ? raw : u"";
        scratch.EscapeXML(quotes, extraChars);
        frame.cursor = scratch.c_str();
    }
    return PutText(frame, frame.cursor);
}

// ---- the driver ----

QoXMLDataFinder::Result QoXMLDataFinder::Step(Frame& frame)
{
    switch (frame.state)
    {
    case StateNew:
        // A writer cut off by a full output comes back here with part of its markup written.
        if ((frame.bits & Started) == 0)
        {
            frame.bits |= Started;
            if ((flags & QoXMLDataTextOptions::InfosetMode) != 0)
            {
                frame.node->NewChildIterator(frame.walk);
                frame.walk.First();
            }
            else
                frame.child = frame.node->BeginChildren();
            frame.start = count;
            frame.node->SetSourceRange(static_cast<long long>(count), -1);
        }
        return Write(frame);
    case StateBetween:
    {
        if (ChildDone(frame))
        {
            if ((frame.bits & Formatting) == 0 || (frame.bits & CharData) != 0)
                frame.state = StateAfterLast;
            else
            {
                // The closing markup goes on a line of its own.
                frame.state = StateLineBreak;
                frame.indentLeft = frame.depth;
            }
            return Continue;
        }
        const QoXMLData* child = CurrentChild(frame);
        if ((flags & QoXMLDataTextOptions::InfosetMode) != 0 && child->GetKind() == QoXMLDataKind::Doctype)
        {
            // The information set has no document type declaration.
            SkipChild(frame);
            return Continue;
        }
        const bool previousCharData = (frame.bits & CharData) != 0;
        const bool charData = IsCharacterData(frame, child);
        frame.bits = charData ? frame.bits | CharData : frame.bits & ~CharData;
        if (previousCharData || charData || (frame.bits & Formatting) == 0)
            frame.state = StatePush;
        else
        {
            frame.state = StateLineBreak;
            frame.indentLeft = frame.depth + frame.increment;
        }
        return Continue;
    }
    case StateLineBreak:
        if ((flags & QoXMLDataTextOptions::PrettyPrint) == 0)
        {
            frame.state = ChildDone(frame) ? StateAfterLast : StatePush;
            return Continue;
        }
        if ((frame.bits & BreakDue) == 0)
        {
            // One line break is skipped, and its indentation with it: the first child of a
            // document, a definition that continues an attribute-list declaration.
            frame.bits |= BreakDue;
            frame.state = ChildDone(frame) ? StateAfterLast : StatePush;
            return Continue;
        }
        if (!Put(frame, lineBreak.c_str()))
            return Full;
        frame.state = StateIndent;
        return Continue;
    case StateIndent:
        if (!indentation.IsEmpty())
        {
            for (; frame.indentLeft > 0; --frame.indentLeft)
                if (!Put(frame, indentation.c_str()))
                    return Full;
        }
        frame.indentLeft = 0;
        frame.state = ChildDone(frame) ? StateAfterLast : StatePush;
        return Continue;
    case StatePush:
        if ((frame.bits & FormatFirstOnly) != 0)
            frame.bits &= ~Formatting;
        frame.state = StateBetween;
        return PushNextChild(frame);
    case StateDone:
        return Continue;
    default:
        return Write(frame);
    }
}

// ---- the writers ----

QoXMLDataFinder::Result QoXMLDataFinder::Write(Frame& frame)
{
    const bool infoset = (flags & QoXMLDataTextOptions::InfosetMode) != 0;
    QoXMLData* node = frame.node;
    switch (frame.kind)
    {
    case QoXMLDataKind::XMLDecl:
        switch (frame.state)
        {
        case StateNew:
            if (!Put(frame, u"<?xml"))
                return Full;
            frame.state = StateWriter;
            [[fallthrough]];
        case StateWriter:
            // The pseudo-attributes, by the attribute writer.
            if (!ChildDone(frame))
                return PushNextChild(frame);
            frame.state = StateWriter + 1;
            [[fallthrough]];
        default:
            if (!Put(frame, u"?>"))
                return Full;
            frame.state = StateDone;
            return Continue;
        }
    case QoXMLDataKind::Element:
        return WriteElement(frame);
    case QoXMLDataKind::Attribute:
        return WriteAttribute(frame);
    case QoXMLDataKind::Text:
        if (infoset && !FinderValueIsAsWritten(node, frame.bits))
        {
            // A CR in a value came from a reference (line ends are LF there): as a raw CR the next
            // read would take it for a line end.
            if (!PutEscaped(frame, node->GetValue(), false, u"\r"))
                return Full;
            frame.state = StateDone;
            return Continue;
        }
        return WriteLeaf(frame, nullptr, false, nullptr, node->GetText(), nullptr);
    case QoXMLDataKind::CData:
        return WriteLeaf(frame, u"<![CDATA[", false, nullptr, node->GetText(), u"]]>");
    case QoXMLDataKind::Comment:
        return WriteLeaf(frame, u"<!--", false, nullptr, node->GetText(), u"-->");
    case QoXMLDataKind::PI:
        return WriteLeaf(frame, u"<?", true, node->GetText()[0] != 0 ? u" " : nullptr, node->GetText(),
                         u"?>");
    case QoXMLDataKind::Doctype:
        return WriteDoctype(frame);
    case QoXMLDataKind::ExternalID:
        return WriteLeaf(frame, nullptr, true, u" ", node->GetText(), nullptr);
    case QoXMLDataKind::DefElement:
        return WriteElementDecl(frame);
    case QoXMLDataKind::DefAttlist:
        return WriteAttlist(frame);
    case QoXMLDataKind::DefEntity:
        return WriteLeaf(frame, u"<!ENTITY ", true, u" ", node->GetText(), u">");
    case QoXMLDataKind::DefNotation:
        return WriteLeaf(frame, u"<!NOTATION ", true, u" ", node->GetText(), u">");
    case FinderUnexpandedReferenceKind:
        // An entity the information set could not expand stays the reference it was.
        if (infoset)
            return WriteLeaf(frame, u"&", true, nullptr, nullptr, u";");
        [[fallthrough]];
    default:
        // Documents and containers: their children only.
        frame.state = frame.state == StateNew ? StateBetween : StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteLeaf(Frame& frame, const char16_t* before, bool withName,
                                                   const char16_t* between, const char16_t* text,
                                                   const char16_t* after)
{
    switch (frame.state)
    {
    case StateNew:
        frame.state = StateWriter;
        [[fallthrough]];
    case StateWriter:
        if (before != nullptr && !Put(frame, before))
            return Full;
        frame.state = StateWriter + 1;
        [[fallthrough]];
    case StateWriter + 1:
        if (withName && !PutText(frame, frame.node->GetName()))
            return Full;
        frame.state = StateWriter + 2;
        [[fallthrough]];
    case StateWriter + 2:
        if (between != nullptr && !Put(frame, between))
            return Full;
        frame.state = StateWriter + 3;
        [[fallthrough]];
    case StateWriter + 3:
        if (!PutText(frame, text))
            return Full;
        frame.state = StateWriter + 4;
        [[fallthrough]];
    default:
        if (after != nullptr && !Put(frame, after))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteAttribute(Frame& frame)
{
    // A value as written keeps its references and its quotes.
    const bool infoset =
        (flags & QoXMLDataTextOptions::InfosetMode) != 0 && !FinderValueIsAsWritten(frame.node, frame.bits);
    QoXMLData* node = frame.node;
    const char16_t* quote = infoset || !Contains(node->GetText(), u'"') ? u"\"" : u"'";
    switch (frame.state)
    {
    case StateNew:
        frame.state = StateWriter;
        [[fallthrough]];
    case StateWriter:
        if (!Put(frame, u" "))
            return Full;
        // The attribute's range is its markup from the name on, as the scanner records it.
        frame.start = count;
        node->SetSourceRange(static_cast<long long>(count), -1);
        frame.state = StateWriter + 1;
        [[fallthrough]];
    case StateWriter + 1:
        if (!PutText(frame, node->GetName()))
            return Full;
        frame.state = StateWriter + 2;
        [[fallthrough]];
    case StateWriter + 2:
        if (!Put(frame, u"="))
            return Full;
        frame.state = StateWriter + 3;
        [[fallthrough]];
    case StateWriter + 3:
        if (!Put(frame, quote))
            return Full;
        frame.state = StateWriter + 4;
        [[fallthrough]];
    case StateWriter + 4:
        if (infoset ? !PutEscaped(frame, node->GetValue(), true, u"\r\n\t")
                    : !PutText(frame, node->GetText()))
            return Full;
        frame.state = StateWriter + 5;
        [[fallthrough]];
    default:
        if (!Put(frame, quote))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteElement(Frame& frame)
{
    enum : int32_t
    {
        Name = StateWriter,
        Attributes,
        CloseStart,
        OwnText,
        AfterOwnText,
        EndOpen,
        EndName,
        EndClose,
    };
    const bool infoset = (flags & QoXMLDataTextOptions::InfosetMode) != 0;
    QoXMLData* node = frame.node;
    switch (frame.state)
    {
    case StateNew:
        if (!Put(frame, u"<"))
            return Full;
        frame.state = Name;
        [[fallthrough]];
    case Name:
        if (!PutText(frame, node->GetName()))
            return Full;
        frame.state = Attributes;
        [[fallthrough]];
    case Attributes:
        if (!ChildDone(frame) && CurrentChild(frame)->IsAttribute())
            return PushNextChild(frame);
        frame.state = CloseStart;
        [[fallthrough]];
    case CloseStart:
    {
        const bool hasContent = !ChildDone(frame) || node->GetText()[0] != 0;
        if (!hasContent && (flags & QoXMLDataTextOptions::EmptyElementTags) != 0)
        {
            if (!Put(frame, (flags & QoXMLDataTextOptions::SpaceBeforeSlash) != 0 ? u" />" : u"/>"))
                return Full;
            frame.state = StateDone;
            return Continue;
        }
        if (!Put(frame, u">"))
            return Full;
        frame.state = OwnText;
    }
        [[fallthrough]];
    case OwnText:
    {
        // The own text is the content of an element without further children. Where an edit left
        // children beside it, it still goes out, before them, so that nothing is lost.
        const bool children = !ChildDone(frame);
        if (infoset && !children && !FinderValueIsAsWritten(node, frame.bits))
        {
            if (!PutEscaped(frame, node->GetValue(), false, u"\r"))
                return Full;
        }
        else if (infoset && !children && !PutText(frame, node->GetText()))
            return Full;
        else if (!infoset && !PutText(frame, node->GetText()))
            return Full;
        frame.state = AfterOwnText;
    }
        [[fallthrough]];
    case AfterOwnText:
        if (!ChildDone(frame))
        {
            if (node->GetText()[0] != 0 && !infoset)
                frame.bits |= CharData;
            frame.state = StateBetween;
            return Continue;
        }
        frame.state = EndOpen;
        [[fallthrough]];
    case StateAfterLast:
    case EndOpen:
        if (!Put(frame, u"</"))
            return Full;
        frame.state = EndName;
        [[fallthrough]];
    case EndName:
        if (!PutText(frame, node->GetName()))
            return Full;
        frame.state = EndClose;
        [[fallthrough]];
    default:
        if (!Put(frame, u">"))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteDoctype(Frame& frame)
{
    enum : int32_t
    {
        Name = StateWriter,
        AfterName,
        ExternalID,
        Subset,
        Close,
        SubsetEnd,
    };
    QoXMLData* node = frame.node;
    switch (frame.state)
    {
    case StateNew:
        if (!Put(frame, u"<!DOCTYPE "))
            return Full;
        frame.state = Name;
        [[fallthrough]];
    case Name:
        if (!PutText(frame, node->GetName()))
            return Full;
        frame.state = AfterName;
        [[fallthrough]];
    case AfterName:
        if (ChildDone(frame))
        {
            frame.state = Close;
            return Continue;
        }
        if (!Put(frame, u" "))
            return Full;
        frame.state = ExternalID;
        [[fallthrough]];
    case ExternalID:
        if (frame.lastChild == nullptr && !ChildDone(frame) &&
            CurrentChild(frame)->GetKind() == QoXMLDataKind::ExternalID)
        {
            frame.state = Subset;
            return PushNextChild(frame);
        }
        frame.state = Subset;
        [[fallthrough]];
    case Subset:
        if (ChildDone(frame))
        {
            frame.state = Close;
            return Continue;
        }
        if (!Put(frame, frame.lastChild != nullptr ? u" [" : u"["))
            return Full;
        frame.state = StateBetween;
        return Continue;
    case StateAfterLast:
    case SubsetEnd:
        frame.state = SubsetEnd;
        if (!Put(frame, u"]"))
            return Full;
        frame.state = Close;
        [[fallthrough]];
    default:
        if (!Put(frame, u">"))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteElementDecl(Frame& frame)
{
    enum : int32_t
    {
        Name = StateWriter,
        AfterName,
        Body,
        Children,
        Separator,
        CloseGroup,
        Occurrence,
        Close,
    };
    const auto* decl = static_cast<const QoXMLDataDefElement*>(frame.node);
    const int32_t code = ContentModelCode(decl);
    const bool nested = frame.parent != nullptr && frame.parent->GetKind() == QoXMLDataKind::DefElement;
    switch (frame.state)
    {
    case StateNew:
        if (!nested && !Put(frame, u"<!ELEMENT "))
            return Full;
        frame.state = Name;
        [[fallthrough]];
    case Name:
        if (!nested && !PutText(frame, decl->GetName()))
            return Full;
        frame.state = AfterName;
        [[fallthrough]];
    case AfterName:
        if (!nested && !Put(frame, u" "))
            return Full;
        frame.state = Body;
        [[fallthrough]];
    case Body:
    {
        bool done = true;
        switch (code)
        {
        case QoXMLDataDefElement::TypePCData:
            done = Put(frame, u"(#PCDATA)");
            break;
        case QoXMLDataDefElement::TypeMixed:
            done = Put(frame, u"(#PCDATA");
            break;
        case QoXMLDataDefElement::TypeEmpty:
            done = Put(frame, u"EMPTY");
            break;
        case QoXMLDataDefElement::TypeAny:
            done = Put(frame, u"ANY");
            break;
        case QoXMLDataDefElement::TypeText:
            done = PutText(frame, decl->GetText());
            break;
        case QoXMLDataDefElement::TypeName:
            done = PutText(frame, decl->GetName());
            break;
        default:
            done = Put(frame, u"(");
            break;
        }
        if (!done)
            return Full;
        const bool group = code != QoXMLDataDefElement::TypePCData &&
                           code != QoXMLDataDefElement::TypeEmpty && code != QoXMLDataDefElement::TypeAny &&
                           code != QoXMLDataDefElement::TypeText && code != QoXMLDataDefElement::TypeName;
        // In mixed content the separator goes before the first name too.
        if (code == QoXMLDataDefElement::TypeMixed)
            frame.bits |= WroteInside;
        frame.state = group ? Children : Occurrence;
        return Continue;
    }
    case Children:
        if (ChildDone(frame))
        {
            frame.state = CloseGroup;
            return Continue;
        }
        if ((frame.bits & WroteInside) == 0)
        {
            frame.bits |= WroteInside;
            return PushNextChild(frame);
        }
        frame.state = Separator;
        [[fallthrough]];
    case Separator:
        if (!Put(frame, code == QoXMLDataDefElement::TypeSequence ? u", " : u" | "))
            return Full;
        frame.state = Children;
        return PushNextChild(frame);
    case CloseGroup:
        if (!Put(frame, u")"))
            return Full;
        frame.state = Occurrence;
        [[fallthrough]];
    case Occurrence:
    {
        // Only groups and names take any occurrence; "(#PCDATA)" takes "*" at most, and EMPTY, ANY
        // and a model kept as text take none, which would make the declaration unreadable.
        const int32_t occurrence = decl->GetOccurrence();
        const char16_t* suffix = u"";
        if (code == QoXMLDataDefElement::TypeMixed)
            suffix = u"*";
        else if (code == QoXMLDataDefElement::TypePCData)
            suffix = occurrence == QoXMLDataDefElement::OccursZeroOrMore ? u"*" : u"";
        else if (code == QoXMLDataDefElement::TypeEmpty || code == QoXMLDataDefElement::TypeAny ||
                 code == QoXMLDataDefElement::TypeText)
            suffix = u"";
        else if (occurrence == QoXMLDataDefElement::OccursOptional)
            suffix = u"?";
        else if (occurrence == QoXMLDataDefElement::OccursOneOrMore)
            suffix = u"+";
        else if (occurrence == QoXMLDataDefElement::OccursZeroOrMore)
            suffix = u"*";
        if (!Put(frame, suffix))
            return Full;
        frame.state = Close;
    }
        [[fallthrough]];
    default:
        if (!nested && !Put(frame, u">"))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteAttlistDefinition(Frame& frame)
{
    enum : int32_t
    {
        Name = StateWriter,
        Closing,
        ClosingBreak,
        ClosingIndent,
        ClosingBracket,
    };
    QoXMLData* node = frame.node;
    switch (frame.state)
    {
    case StateNew:
        // A definition that follows one for the same element continues that declaration.
        if (ContinuesDeclaration(frame.previous, node))
        {
            attlistHasPieces = attlistHasPieces || node->HasChildren();
            frame.state = node->HasChildren() ? StateBetween : StateAfterLast;
            return Continue;
        }
        if (!Put(frame, u"<!ATTLIST "))
            return Full;
        frame.state = Name;
        [[fallthrough]];
    case Name:
        if (!PutText(frame, node->GetName()))
            return Full;
        attlistHasPieces = node->HasChildren();
        frame.state = node->HasChildren() ? StateBetween : StateAfterLast;
        return Continue;
    case StateAfterLast:
        if (frame.next != nullptr && frame.next->node != nullptr && ContinuesDeclaration(frame.next, node))
        {
            // The next definition goes on without a line break of its own.
            if (frames.size() >= 2)
                frames[frames.size() - 2].bits &= ~BreakDue;
            frame.state = StateDone;
            return Continue;
        }
        // The closing goes on a line of its own when the declaration as written has definitions.
        frame.state = (frame.bits & WasFormatted) != 0 && attlistHasPieces &&
                              (flags & QoXMLDataTextOptions::PrettyPrint) != 0
                          ? ClosingBreak
                          : ClosingBracket;
        return Continue;
    case ClosingBreak:
        if (!Put(frame, lineBreak.c_str()))
            return Full;
        frame.indentLeft = frame.depth;
        frame.state = ClosingIndent;
        [[fallthrough]];
    case ClosingIndent:
        if (!indentation.IsEmpty())
        {
            for (; frame.indentLeft > 0; --frame.indentLeft)
                if (!Put(frame, indentation.c_str()))
                    return Full;
        }
        frame.state = ClosingBracket;
        [[fallthrough]];
    default:
        if (!Put(frame, u">"))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}

QoXMLDataFinder::Result QoXMLDataFinder::WriteAttlist(Frame& frame)
{
    enum : int32_t
    {
        Separator = StateWriter,
        Piece,
        Children,
        After,
    };
    const auto* piece = static_cast<const QoXMLDataDefAttlist*>(frame.node);
    const int32_t type = piece->GetTypeCode();
    if (type == QoXMLDataDefAttlist::TypeDefinition)
        return WriteAttlistDefinition(frame);
    if (type == QoXMLDataDefAttlist::TypeDeclarationText)
        return WriteLeaf(frame, u"<!ATTLIST ", true, u" ", piece->GetText(), u">");
    static const char16_t* const Keywords[] = {u" CDATA",   u" ID",       u" IDREF",
                                               u" IDREFS",  u" ENTITY",   u" ENTITIES",
                                               u" NMTOKEN", u" NMTOKENS", u" NOTATION"};
    const bool previousIsValue =
        frame.previous != nullptr && IsAttlistOfType(frame.previous->node, QoXMLDataDefAttlist::TypeValue);
    const bool nextIsValue =
        frame.next != nullptr && IsAttlistOfType(frame.next->node, QoXMLDataDefAttlist::TypeValue);
    switch (frame.state)
    {
    case StateNew:
        frame.state = Separator;
        [[fallthrough]];
    case Separator:
    {
        const char16_t* before = u"";
        if (type == QoXMLDataDefAttlist::TypeAttributeName)
        {
            // The name of an attribute needs white space before it where no line break was written.
            if (!IsSpace(lastUnit))
                before = u" ";
        }
        else if (type == QoXMLDataDefAttlist::TypeValue)
            before = previousIsValue ? u" | " : u" (";
        else if (type == QoXMLDataDefAttlist::TypeKeptAsText || type == QoXMLDataDefAttlist::TypeDefault)
            before = u" ";
        else if (type >= QoXMLDataDefAttlist::TypeCDATA && type <= QoXMLDataDefAttlist::TypeNOTATION)
            before = Keywords[type - QoXMLDataDefAttlist::TypeCDATA];
        else if (type == QoXMLDataDefAttlist::TypeRequired)
            before = u" #REQUIRED";
        else if (type == QoXMLDataDefAttlist::TypeImplied)
            before = u" #IMPLIED";
        else if (type == QoXMLDataDefAttlist::TypeFixed)
            before = u" #FIXED";
        if (!Put(frame, before))
            return Full;
        frame.state = Piece;
    }
        [[fallthrough]];
    case Piece:
    {
        const char16_t* quote = Contains(piece->GetText(), u'"') ? u"'" : u"\"";
        bool done = true;
        switch (type)
        {
        case QoXMLDataDefAttlist::TypeAttributeName:
        case QoXMLDataDefAttlist::TypeKeptAsText:
        case QoXMLDataDefAttlist::TypeValue:
            done = PutText(frame, piece->GetText());
            break;
        case QoXMLDataDefAttlist::TypeDefault:
            // Quote, text and quote as one resumable run: the indent count marks the part.
            while (done && frame.indentLeft < 3)
            {
                done = frame.indentLeft == 1 ? PutText(frame, piece->GetText()) : Put(frame, quote);
                if (done)
                    ++frame.indentLeft;
            }
            break;
        default:
            break;
        }
        if (!done)
            return Full;
        frame.indentLeft = 0;
        frame.state = Children;
    }
        [[fallthrough]];
    case Children:
        if (!ChildDone(frame))
            return PushNextChild(frame);
        frame.state = After;
        [[fallthrough]];
    default:
        if (type == QoXMLDataDefAttlist::TypeValue && !nextIsValue && !Put(frame, u")"))
            return Full;
        frame.state = StateDone;
        return Continue;
    }
}
