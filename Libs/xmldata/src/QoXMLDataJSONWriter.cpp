/*
 * Turns a data tree into JSON text in pieces, stopping where the caller's buffer is full and going
 * on from there at the next Generate call. The walk is held in a stack of frames, not in
 * recursion: Generate keeps calling the top frame's current step, which may write, push a child's
 * frame, pop its own or switch to another step. A frame goes through an optional separator, then a
 * name or array start, then a value. Neighbouring siblings of the same name come out as one array.
 * In positions-only mode the same steps count characters and store source ranges in the nodes.
 */
#include "Libs/xmldata/src/QoXMLDataJSONWriter.h"

#include <cwctype>
#include <string_view>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"

namespace
{
constexpr const char16_t* LineBreak = u"\r";

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsDocument(const QoXMLData* node)
{
    return node != nullptr && node->GetKind() == QoXMLDataKind::XMLDocument;
}

// A missing node and a missing name both read as the empty name, so unnamed nodes compare as
// equally named. The items of a top-level array rely on this.
std::u16string_view NameOf(const QoXMLData* node)
{
    const char16_t* name = node != nullptr ? node->GetName() : nullptr;
    return name != nullptr ? std::u16string_view(name) : std::u16string_view();
}

QoXMLData* FirstChild(const QoXMLData* node)
{
    const QoXMLDataChildPos pos = node->BeginChildren();
    return pos != nullptr && pos != node->EndChildren() ? pos->node : nullptr;
}

// The written count belongs to one stage and must restart with the next; a leftover count would
// make the rerun after a pause skip too much.
void Next(QoXMLDataJSONWriterFrame& frame)
{
    ++frame.stage;
    frame.written = 0;
}

// A character as "\u" and four upper-case hexadecimal digits.
void AppendUnicodeEscape(QoString& out, char16_t ch)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    out.Append(u"\\u");
    // Takes the digits from the highest down: 0x1F gives 0, 0, 1, F.
    for (int shift = 12; shift >= 0; shift -= 4)
        out.AppendChar(digits[(ch >> shift) & 0xF]);
}

void AppendEscapedChar(QoString& out, char16_t ch)
{
    switch (ch)
    {
    case u'\b':
        out.Append(u"\\b");
        return;
    case u'\t':
        out.Append(u"\\t");
        return;
    case u'\n':
        out.Append(u"\\n");
        return;
    case u'\f':
        out.Append(u"\\f");
        return;
    case u'\r':
        out.Append(u"\\r");
        return;
    case u'"':
        out.Append(u"\\\"");
        return;
    case u'\\':
        out.Append(u"\\\\");
        return;
    default:
        // JSON forbids raw control characters in a string, so those without a short form get the
        // long escape.
        if (ch < 0x20)
            AppendUnicodeEscape(out, ch);
        else
            out.AppendChar(ch);
    }
}
} // namespace

std::unique_ptr<QoXMLDataJSONWriter> QoXMLDataJSONWriter::Create(QoXMLData* root)
{
    std::unique_ptr<QoXMLDataJSONWriter> writer(new QoXMLDataJSONWriter());
    writer->root = root;
    writer->PushRoot();
    return writer;
}

void QoXMLDataJSONWriter::PushRoot()
{
    if (root != nullptr)
        InitFrame(root, false, nullptr);
}

void QoXMLDataJSONWriter::Reset(QoXMLData* newRoot)
{
    // The old frames must be gone before PushRoot, because setting up a frame may look for its
    // parent's frame on top of the stack.
    frames.clear();
    scratch.Clear();
    indentation.Clear();
    counter = 0;
    if (newRoot != nullptr)
        root = newRoot;
    PushRoot();
}

uint64_t QoXMLDataJSONWriter::Generate(char16_t* output, uint64_t capacity)
{
    outCursor = output;
    outEnd = output + capacity;
    while (!frames.empty())
    {
        QoXMLDataJSONWriterFrame& frame = *frames.back();
        // A step returns true when the buffer is full, and false when the loop should go on with
        // whatever frame is then on top. The step may have popped its frame, so the reference must
        // not be used after the call.
        if ((this->*frame.current)(frame))
            break;
    }
    // Positions-only mode never pauses, so one call runs the whole tree and answers 0. Otherwise,
    // with a nonzero capacity, 0 means that nothing was left to write.
    return positionsOnly ? 0 : static_cast<uint64_t>(outCursor - output);
}

bool QoXMLDataJSONWriter::HaveSameName(const QoXMLData* a, const QoXMLData* b)
{
    return NameOf(a) == NameOf(b);
}

// In both caches 2 means not yet known, 1 yes and 0 no. The node must have a parent; both callers
// establish that before they ask.
bool QoXMLDataJSONWriter::AllSiblingsHaveSameName(QoXMLDataJSONWriterFrame& frame)
{
    if (frame.sameNameCache == 2)
    {
        const QoXMLData* parent = frame.node->GetParent();
        // The parent's frame answers for all its children at once, so that a long run of items
        // does not walk its siblings once per item.
        QoXMLDataJSONWriterFrame* parentFrame = nullptr;
        if (!frames.empty())
        {
            // While InitFrame runs, the new frame is not on the stack yet and the parent's is on
            // top. During WriteArrayStart the frame itself is on top and the parent's lies one
            // below.
            if (frames.back().get() != &frame)
                parentFrame = frames.back().get();
            else if (frames.size() >= 2)
                parentFrame = frames[frames.size() - 2].get();
        }
        if (parentFrame != nullptr && parentFrame->node == parent)
        {
            QoXMLDataJSONWriterFrame& above = *parentFrame;
            if (above.childrenSameName == 2)
            {
                // One walk serves all the children: 1000 items cost about 1000 comparisons, where
                // a walk for each item would cost about a million.
                above.childrenSameName = 1;
                const QoXMLData* first = FirstChild(parent);
                for (QoXMLDataChildPos pos = parent->BeginChildren(); pos != parent->EndChildren();
                     pos = pos->next)
                {
                    if (pos->node != nullptr && !HaveSameName(pos->node, first))
                    {
                        above.childrenSameName = 0;
                        break;
                    }
                }
            }
            frame.sameNameCache =
                above.childrenSameName == 1 && HaveSameName(FirstChild(parent), frame.node) ? 1 : 0;
            return frame.sameNameCache == 1;
        }
        frame.sameNameCache = 1;
        for (QoXMLDataChildPos pos = parent->BeginChildren(); pos != parent->EndChildren(); pos = pos->next)
        {
            if (pos->node != nullptr && !HaveSameName(pos->node, frame.node))
            {
                frame.sameNameCache = 0;
                break;
            }
        }
    }
    return frame.sameNameCache == 1;
}

// Finds the node's place in a run of equally named siblings. For a, b, b, b, c under a parent of
// another name, the three b nodes are inArray, the first also firstOfArray and the third also
// lastOfArray, while a and c get no flag. A node without a parent gets none either.
void QoXMLDataJSONWriter::ComputeArrayFlags(QoXMLDataJSONWriterFrame& frame, QoXMLDataChildPos entry)
{
    frame.inArray = frame.firstOfArray = frame.lastOfArray = frame.previousSame = false;
    QoXMLData* node = frame.node;
    QoXMLData* parent = node->GetParent();
    // The parent's walk knows the entry; looking it up costs a walk of the siblings.
    const QoXMLDataChildPos pos = parent == nullptr  ? nullptr
                                  : entry != nullptr ? entry
                                                     : node->GetPositionInParent();
    if (pos == nullptr)
        return;
    // The rows of a table are the items of one array. A sibling of the same name that is no row (an
    // erased item put back) joins the array next to it.
    if (const QoXMLDataGridTableConf* conf = QoXMLDataGridTableConf::TableOf(node))
    {
        const bool prevJoins = pos != parent->BeginChildren() && pos->prev->node != nullptr &&
                               QoXMLDataGridTableConf::TableOf(pos->prev->node) == nullptr &&
                               HaveSameName(pos->prev->node, node);
        const bool nextJoins = pos->next != parent->EndChildren() && pos->next->node != nullptr &&
                               QoXMLDataGridTableConf::TableOf(pos->next->node) == nullptr &&
                               HaveSameName(pos->next->node, node);
        // A joining neighbour moves the edge of the array outward: that sibling then opens or
        // closes the bracket in place of the row.
        frame.firstOfArray = conf->firstRow == pos && !prevJoins;
        frame.lastOfArray = conf->lastRow == pos && !nextJoins;
        frame.inArray = true;
        frame.previousSame = !frame.firstOfArray;
        return;
    }
    bool inArray = pos->next != parent->EndChildren() && pos->next->node != nullptr &&
                   HaveSameName(pos->next->node, node);
    const bool previousSame =
        pos != parent->BeginChildren() && pos->prev->node != nullptr && HaveSameName(pos->prev->node, node);
    // The single item of an inner array: its wrapper has its name, among wrappers of an outer array.
    bool singleInner = false;
    // In the tree for "a": [[1], [2]], two wrappers named a each hold one child named a. The child
    // has no sibling to mark it as an item, so its parent's name and the grandparent's second
    // child must show it.
    if (!previousSame && HaveSameName(parent, node))
    {
        const QoXMLData* grandparent = parent->GetParent();
        const QoXMLDataChildPos first = grandparent != nullptr ? grandparent->BeginChildren() : nullptr;
        const bool grandparentHasTwo = first != nullptr && first != grandparent->EndChildren() &&
                                       first->next != grandparent->EndChildren();
        singleInner = grandparentHasTwo && AllSiblingsHaveSameName(frame);
    }
    const bool first = (inArray && !previousSame) || singleInner;
    // singleInner can also hold for the first item of a longer inner array; the inArray test then
    // keeps that item from being taken for the last.
    const bool last = !inArray && ((!first && previousSame) || singleInner);
    frame.previousSame = previousSame;
    frame.firstOfArray = first;
    frame.lastOfArray = last;
    frame.inArray = inArray || first || last;
}

// The first character picks the check, and the whole text must pass it to go out bare. So -5 and
// 12 are literals, while 007, 12a and True become strings. The text must not be null.
QoXMLDataJSONWriterStep QoXMLDataJSONWriter::ChooseValueWriter(QoXMLDataJSONWriterFrame& frame,
                                                               const char16_t* text)
{
    const std::u16string_view view(text);
    switch (view.empty() ? char16_t(0) : view[0])
    {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
        return IsJSONNumber(text, true) ? &QoXMLDataJSONWriter::WriteLiteral
                                        : &QoXMLDataJSONWriter::WriteString;
    case u'-':
        return IsJSONNumber(text, false) ? &QoXMLDataJSONWriter::WriteLiteral
                                         : &QoXMLDataJSONWriter::WriteString;
    case u'"':
        // A lone quotation mark is not a quoted text.
        frame.quoted = view.size() >= 2 && view.back() == u'"';
        return &QoXMLDataJSONWriter::WriteString;
    case u'f':
    case u't':
        return view == u"false" || view == u"true" ? &QoXMLDataJSONWriter::WriteLiteral
                                                   : &QoXMLDataJSONWriter::WriteString;
    case u'n':
        return view == u"null" ? &QoXMLDataJSONWriter::WriteNull : &QoXMLDataJSONWriter::WriteString;
    default:
        if (IsDigit(view[0]))
            return IsJSONNumber(text, false) ? &QoXMLDataJSONWriter::WriteLiteral
                                             : &QoXMLDataJSONWriter::WriteString;
        return &QoXMLDataJSONWriter::WriteString;
    }
}

void QoXMLDataJSONWriter::InitFrame(QoXMLData* node, bool followsSibling, QoXMLDataChildPos entry)
{
    // Frames are allocated one by one, so a reference to a frame stays valid when a push makes the
    // vector grow.
    auto owned = std::make_unique<QoXMLDataJSONWriterFrame>();
    QoXMLDataJSONWriterFrame& frame = *owned;
    frame.node = node;
    frame.childPos = node->BeginChildren();
    frame.hasChildren = frame.childPos != nullptr && frame.childPos != node->EndChildren();
    ComputeArrayFlags(frame, entry);

    QoXMLData* firstChild = frame.hasChildren ? FirstChild(node) : nullptr;
    const bool document = IsDocument(node);
    if (frame.hasChildren && document)
    {
        bool anyNamed = false;
        int children = 0;
        for (QoXMLDataChildPos pos = node->BeginChildren(); pos != node->EndChildren(); pos = pos->next)
        {
            ++children;
            anyNamed = anyNamed || !NameOf(pos->node).empty();
        }
        // The single item of a top-level array is a row of its table, not an object's member.
        const bool topArray = !anyNamed && QoXMLDataGridTableConf::TableOf(firstChild) != nullptr;
        // For [1, 2] the document has two unnamed children. WriteSequence adds no braces, and the
        // items' own array flags supply the brackets.
        frame.value = anyNamed || (children < 2 && !topArray) ? &QoXMLDataJSONWriter::WriteObject
                                                              : &QoXMLDataJSONWriter::WriteSequence;
    }
    else if (frame.hasChildren)
    {
        // WriteArrayStart has already written the items of an inner array's wrapper, so the value
        // step has nothing left to write.
        frame.value = frame.inArray && HaveSameName(firstChild, node) ? &QoXMLDataJSONWriter::SkipNode
                                                                      : &QoXMLDataJSONWriter::WriteObject;
    }
    else if (document)
    {
        frame.value = &QoXMLDataJSONWriter::WriteObject;
    }
    else
    {
        const char16_t* text = node->GetText();
        frame.value = text == nullptr ? &QoXMLDataJSONWriter::SkipNode : ChooseValueWriter(frame, text);
    }

    // Items that are neither first nor wrappers go to WriteMemberName, which writes no name for
    // them, since one name serves the whole array.
    const QoXMLDataJSONWriterStep name =
        frame.firstOfArray || (frame.inArray && frame.hasChildren && HaveSameName(firstChild, node))
            ? &QoXMLDataJSONWriter::WriteArrayStart
            : &QoXMLDataJSONWriter::WriteMemberName;
    if (followsSibling)
    {
        frame.current = &QoXMLDataJSONWriter::WriteSeparator;
        frame.next = name;
    }
    else
    {
        frame.current = name;
    }
    frames.push_back(std::move(owned));
}

// childPos stays on the child being written and moves on when control comes back here. After a
// true answer a new frame is on top, and the calling step must return so that Generate can run it.
bool QoXMLDataJSONWriter::PushNextChild(QoXMLDataJSONWriterFrame& frame)
{
    const QoXMLData* node = frame.node;
    const bool followsSibling = frame.childStarted;
    if (frame.childStarted)
    {
        if (frame.childPos == node->EndChildren())
            return false;
        QoXMLData::StepAfterVisit(frame.childPos);
    }
    frame.childStarted = true;
    if (frame.childPos == nullptr || frame.childPos == node->EndChildren())
        return false;
    if (frame.childPos->node == nullptr)
        return PushNextChild(frame);
    InitFrame(frame.childPos->node, followsSibling, frame.childPos);
    return true;
}

void QoXMLDataJSONWriter::Pop()
{
    frames.pop_back();
}

// After a pause a step runs again from the start of its stage. If the buffer fills after the first
// three characters of "name": , the count 3 becomes skip, and the rerun passes over three
// characters and goes on with m. Skipped characters count in written too, so a second pause in the
// same stage still records the full distance.
bool QoXMLDataJSONWriter::Write(QoXMLDataJSONWriterFrame& frame, const char16_t* text, int64_t length)
{
    if (positionsOnly)
    {
        counter += length;
        return false;
    }
    for (int64_t i = 0; i < length; ++i)
    {
        if (frame.skip > 0)
        {
            --frame.skip;
            continue;
        }
        if (outCursor == outEnd)
        {
            frame.written += i;
            frame.skip = frame.written;
            frame.written = 0;
            return true;
        }
        *outCursor++ = text[i];
    }
    frame.written += length;
    return false;
}

bool QoXMLDataJSONWriter::Write(QoXMLDataJSONWriterFrame& frame, const char16_t* text)
{
    return Write(frame, text, QoXMLData::TextLength(text));
}

bool QoXMLDataJSONWriter::WriteIndentation(QoXMLDataJSONWriterFrame& frame)
{
    return Write(frame, indentation.c_str(), indentation.GetLength());
}

void QoXMLDataJSONWriter::Indent()
{
    indentation.AppendChar(u'\t');
}

void QoXMLDataJSONWriter::Dedent()
{
    const long long length = indentation.GetLength();
    if (length > 0)
        indentation = indentation.Left(length - 1);
}

// The converted text lives in scratch, which the next conversion overwrites, so it must be written
// out first. A rerun after a pause converts again, and the skip count fits as long as the node's
// text is unchanged.
const char16_t* QoXMLDataJSONWriter::OutputText(const char16_t* text)
{
    if (!convert)
        return text;
    XMLTextToJSON(text, scratch);
    return scratch.c_str();
}

// SetSourceRange sets both ends, so the stored end is passed back unchanged.
void QoXMLDataJSONWriter::StoreStart(QoXMLData* node)
{
    if (positionsOnly)
        node->SetSourceRange(counter, node->GetSourceEnd());
}

void QoXMLDataJSONWriter::StoreEnd(QoXMLData* node)
{
    if (positionsOnly)
        node->SetSourceRange(node->GetSourceStart(), counter);
}

bool QoXMLDataJSONWriter::WriteSeparator(QoXMLDataJSONWriterFrame& frame)
{
    if (Write(frame, u","))
        return true;
    // An array item after the first is set off by a space here; ordinary members and the first
    // item start a new line.
    if (frame.inArray && !frame.firstOfArray)
    {
        if (Write(frame, u" "))
            return true;
    }
    else if (Write(frame, LineBreak) || WriteIndentation(frame))
    {
        return true;
    }
    frame.written = 0;
    frame.current = frame.next;
    return false;
}

bool QoXMLDataJSONWriter::WriteMemberName(QoXMLDataJSONWriterFrame& frame)
{
    if (!frame.inArray && !IsDocument(frame.node))
    {
        StoreStart(frame.node);
        if (Write(frame, u"\"") || Write(frame, OutputText(frame.node->GetName())) || Write(frame, u"\": "))
            return true;
    }
    frame.written = 0;
    frame.current = frame.value;
    return false;
}

// Opens the brackets in front of an array's items. For "a": [[1], [2]], the first wrapper writes
// the name and outer bracket in stage 0 and its inner bracket in stage 2, then pushes its child.
// The second wrapper writes its inner bracket but no name, and the children add no bracket here.
bool QoXMLDataJSONWriter::WriteArrayStart(QoXMLDataJSONWriterFrame& frame)
{
    QoXMLData* node = frame.node;
    QoXMLData* parent = node->GetParent();
    const bool named = !NameOf(node).empty();
    bool nested = false;
    // For a node with children, nested means that it wraps an inner array; for a leaf, that it is
    // an item inside such a wrapper.
    if (frame.hasChildren)
        nested = HaveSameName(FirstChild(node), node);
    else if (named)
        nested = !IsDocument(parent) && HaveSameName(parent, node) && AllSiblingsHaveSameName(frame);

    if (frame.stage == 0)
    {
        bool opens;
        if (!named)
        {
            opens = IsDocument(parent) && frame.firstOfArray;
            if (opens && Write(frame, u"["))
                return true;
        }
        else
        {
            opens = !nested || (!HaveSameName(parent, node) && frame.firstOfArray);
            if (opens &&
                (Write(frame, u"\"") || Write(frame, OutputText(node->GetName())) || Write(frame, u"\": [")))
                return true;
        }
        // Indent must come after the stage's writes: a pause among them reruns the stage, and an
        // earlier Indent would take effect twice.
        if (opens)
            Indent();
        Next(frame);
    }
    if (frame.stage == 1)
    {
        if (Write(frame, LineBreak) || WriteIndentation(frame))
            return true;
        Next(frame);
    }
    if (frame.hasChildren && nested)
    {
        if (frame.stage == 2)
        {
            if (Write(frame, u"["))
                return true;
            Indent();
            Next(frame);
        }
        if (frame.stage == 3)
        {
            // The stage stays at 3 while children remain, so each popped child brings control back
            // here for the next.
            if (PushNextChild(frame))
                return false;
            Next(frame);
        }
        if (WriteArrayEnd(frame, 4))
            return true;
    }
    // The value step counts its own stages from zero.
    frame.stage = 0;
    frame.written = 0;
    frame.current = frame.value;
    return false;
}

// base is the first stage after the caller's own work, 5 for WriteObject and 1 for the leaf
// values, and the caller must have reached it on entry. For a node that is not the last of its
// array nothing is written.
bool QoXMLDataJSONWriter::WriteArrayEnd(QoXMLDataJSONWriterFrame& frame, int32_t base)
{
    if (!frame.lastOfArray)
        return false;
    if (frame.stage == base)
    {
        if (Write(frame, LineBreak))
            return true;
        Dedent();
        Next(frame);
    }
    if (frame.stage == base + 1)
    {
        const QoXMLData* node = frame.node;
        const bool bare = NameOf(node).empty() && IsDocument(node->GetParent()) && !frame.previousSame;
        if ((!bare && WriteIndentation(frame)) || Write(frame, u"]"))
            return true;
        Next(frame);
    }
    return false;
}

bool QoXMLDataJSONWriter::WriteObject(QoXMLDataJSONWriterFrame& frame)
{
    if (frame.stage == 0)
    {
        if (Write(frame, u"{") || Write(frame, LineBreak))
            return true;
        Indent();
        Next(frame);
    }
    if (frame.stage == 1)
    {
        // Places the first member; later ones get their spacing from WriteSeparator.
        if (WriteIndentation(frame))
            return true;
        Next(frame);
    }
    if (frame.stage == 2)
    {
        if (PushNextChild(frame))
            return false;
        // The recorded end is taken right after the last child, ahead of the closing line break
        // and brace.
        StoreEnd(frame.node);
        Next(frame);
    }
    if (frame.stage == 3)
    {
        if (Write(frame, LineBreak))
            return true;
        Dedent();
        Next(frame);
    }
    if (frame.stage == 4)
    {
        if (WriteIndentation(frame) || Write(frame, u"}"))
            return true;
        Next(frame);
    }
    if (WriteArrayEnd(frame, 5))
        return true;
    Pop();
    return false;
}

bool QoXMLDataJSONWriter::WriteSequence(QoXMLDataJSONWriterFrame& frame)
{
    // No stages are needed, since this step writes nothing itself: each call pushes a child or,
    // when none is left, ends the document.
    if (PushNextChild(frame))
        return false;
    Pop();
    return false;
}

bool QoXMLDataJSONWriter::WriteLiteral(QoXMLDataJSONWriterFrame& frame)
{
    if (frame.stage == 0)
    {
        if (Write(frame, frame.node->GetText()))
            return true;
        StoreEnd(frame.node);
        Next(frame);
    }
    if (WriteArrayEnd(frame, 1))
        return true;
    Pop();
    return false;
}

bool QoXMLDataJSONWriter::WriteString(QoXMLDataJSONWriterFrame& frame)
{
    if (frame.stage == 0)
    {
        if (!IsDocument(frame.node))
        {
            // Without convert, a text such as "abc" that brings its own quotation marks gets no
            // second pair. With convert those marks are escaped as content, so the outer pair is
            // needed.
            const bool marks = convert || !frame.quoted;
            if ((marks && Write(frame, u"\"")) || Write(frame, OutputText(frame.node->GetText())) ||
                (marks && Write(frame, u"\"")))
                return true;
            StoreEnd(frame.node);
        }
        Next(frame);
    }
    if (WriteArrayEnd(frame, 1))
        return true;
    Pop();
    return false;
}

bool QoXMLDataJSONWriter::WriteNull(QoXMLDataJSONWriterFrame& frame)
{
    if (frame.stage == 0)
    {
        if (Write(frame, u"null"))
            return true;
        Next(frame);
    }
    if (WriteArrayEnd(frame, 1))
        return true;
    Pop();
    return false;
}

bool QoXMLDataJSONWriter::SkipNode(QoXMLDataJSONWriterFrame& frame)
{
    frame.node->UnloadScannedContent();
    Pop();
    return false;
}

// Checks the JSON number grammar and demands that the text end where the number does: 0.5 and
// -1e+3 pass, while 01, .5, 1. and 1e fail.
bool QoXMLDataJSONWriter::IsJSONNumber(const char16_t* text, bool leadingWhitespace)
{
    const char16_t* p = text;
    if (p == nullptr)
        return false;
    if (leadingWhitespace)
    {
        while (*p != 0 && std::iswspace(static_cast<wint_t>(*p)))
            ++p;
    }
    if (*p == u'-')
        ++p;
    if (*p == u'0')
        ++p;
    else if (*p >= u'1' && *p <= u'9')
        while (IsDigit(*p))
            ++p;
    else
        return false;
    if (*p == u'.')
    {
        if (!IsDigit(*++p))
            return false;
        while (IsDigit(*p))
            ++p;
    }
    if (*p == u'e' || *p == u'E')
    {
        ++p;
        if (*p == u'+' || *p == u'-')
            ++p;
        if (!IsDigit(*p))
            return false;
        while (IsDigit(*p))
            ++p;
    }
    return *p == 0;
}

// Turns XML-escaped text into the content of a JSON string in one pass. Decoded characters are not
// read again, so &amp;lt; gives &lt; and goes no further.
void QoXMLDataJSONWriter::XMLTextToJSON(const char16_t* text, QoString& out)
{
    out.Clear();
    if (text == nullptr)
        return;
    for (const char16_t* p = text; *p != 0;)
    {
        if (*p != u'&')
        {
            AppendEscapedChar(out, *p++);
            continue;
        }
        const std::u16string_view rest(p);
        struct Entity
        {
            std::u16string_view name;
            const char16_t* json;
        };
        static const Entity entities[] = {
            {u"&amp;", u"&"}, {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&apos;", u"'"}, {u"&quot;", u"\\\""},
        };
        bool done = false;
        for (const Entity& e : entities)
        {
            // substr stops at the end of the text, so a reference cut short there simply compares
            // unequal.
            if (rest.substr(0, e.name.size()) == e.name)
            {
                out.Append(e.json);
                p += e.name.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (p[1] == u'#')
        {
            const bool hex = p[2] == u'x';
            const char16_t* q = p + (hex ? 3 : 2);
            uint32_t value = 0;
            const char16_t* digits = q;
            for (;; ++q)
            {
                const char16_t c = *q;
                int d = -1;
                if (IsDigit(c))
                    d = c - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    d = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F')
                    d = c - u'A' + 10;
                if (d < 0)
                    break;
                // The mask keeps 28 bits so that the next digit cannot overflow: 0xFFFFFFF times
                // 16 plus 15 is 0xFFFFFFFF, the largest 32-bit value.
                value = (value * (hex ? 16 : 10) + static_cast<uint32_t>(d)) & 0xFFFFFFF;
            }
            // Needs at least one digit, the semicolon and a nonzero value: &#x41; gives 65, the
            // letter A, while &#; and &#0; fall through and stay as text.
            if (q != digits && *q == u';' && value != 0)
            {
                AppendEscapedChar(out, static_cast<char16_t>(value & 0xFFFF));
                p = q + 1;
                continue;
            }
        }
        // An ampersand that starts no known reference is kept, and reading goes on with the next
        // character, so &nbsp; comes out unchanged.
        out.AppendChar(u'&');
        ++p;
    }
}
