#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"

#include <string>
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "platform/win32/ResourceText.h"

namespace
{
constexpr long long ShortenedLength = 250;
constexpr int SummaryLevel = 6;

// The argument index a placeholder character selects, or -1.
int PlaceholderIndex(char16_t ch)
{
    if (ch >= u'1' && ch <= u'9')
        return ch - u'1';
    if (ch >= u'A' && ch <= u'F')
        return 9 + (ch - u'A');
    if (ch >= u'a' && ch <= u'f')
        return 9 + (ch - u'a');
    return -1;
}

// Whether shortening leaves the part's text as it is: short enough, and no TAB, LF or CR in it.
bool ShortenedAsItIs(const QoString& text)
{
    if (text.GetLength() > ShortenedLength)
        return false;
    for (const char16_t ch : text.View())
        if (ch == u'\t' || ch == u'\n' || ch == u'\r')
            return false;
    return true;
}

// The room the line's text takes with its arguments put in, each once, as a guess to reserve.
long long ExpectedLength(long long textLength, const QoXMLAppOutputMsgTextParts& parts)
{
    long long length = textLength;
    for (const QoXMLAppOutputMsgTextPart& part : parts)
    {
        const long long shown = part.text.GetLength();
        length += (part.IsShortened() && shown > ShortenedLength ? ShortenedLength + 3 : shown) + 2;
    }
    return length;
}
} // namespace

bool QoXMLAppOutputMsgLineHelper::AppendArgument(void* /*host*/, const QoXMLAppOutputMsgTextPart& part,
                                                 int /*style*/)
{
    if (part.IsQuoted())
        outputText.AppendChar(u'\'');
    if (part.IsShortened() && !ShortenedAsItIs(part.text))
        outputText.Append(ShortenArgumentText(part));
    else
        outputText.Append(part.text);
    if (part.IsQuoted())
        outputText.AppendChar(u'\'');
    return true;
}

void QoXMLAppOutputMsgLineHelper::AppendMissingArgument(void* /*host*/)
{
    outputText.Append(u"???");
}

void QoXMLAppOutputMsgLineHelper::AppendText(void* /*host*/, const QoString& text)
{
    outputText.Append(text);
}

void QoXMLAppOutputMsgLineHelper::RenderLine(int level, QoXMLAppOutputMsgLine& line)
{
    ExpandMessageText(level, line);
    const uint32_t mainId = line.GetMessageId(level);
    QoXMLAppOutputMsgLineVector& children = line.GetChildLines();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        QoXMLAppOutputMsgLine* child = it->GetPointer();
        if (child == nullptr)
            continue;
        const int childLevel = child->UsesShortWording(line) ? SummaryLevel : child->GetLevel();
        if (child->IsSummaryPart(childLevel) && child->GetMessageId(childLevel) != mainId)
        {
            outputText.AppendChar(u' ');
            ExpandMessageText(childLevel, *child);
            return;
        }
    }
}

void QoXMLAppOutputMsgLineHelper::ExpandMessageText(int level, QoXMLAppOutputMsgLine& line)
{
    const uint32_t id = line.GetMessageId(level);
    // Room for the placeholders %1 to %9 at once: a part grown into a larger array is copied whole.
    QoXMLAppOutputMsgTextParts parts;
    parts.reserve(9);
    line.CollectArguments(level, locationList, parts);
    // The text is read where the string table keeps it.
    const std::u16string_view text = QoStringResourceText(id);
    if (text.empty())
        return;
    const char16_t* p = text.data();
    const long long n = static_cast<long long>(text.size());
    // The text grows by many short pieces: room for all of them is made once.
    const long long expected = outputText.GetLength() + ExpectedLength(n, parts);
    if (outputText.GetCapacity() < expected)
        outputText._Reserve(expected, QoString::ReserveKeep);

    // The literal text between placeholders is taken a run at a time, not a character at a time, into
    // one buffer large enough for all of it; a message's text fits the buffer on the stack.
    QoStringBuffer<256> literal;
    literal._Reserve(n, QoString::ReserveKeep);
    // The text is searched for the next '%' rather than read a character at a time. A '%' and the
    // character after it are taken together; a '%' that ends the text shows nothing.
    long long run = 0; // where the literal characters not yet taken begin
    for (long long i = 0; i < n;)
    {
        const char16_t* percent = std::char_traits<char16_t>::find(p + i, static_cast<size_t>(n - i), u'%');
        if (percent == nullptr)
            break;
        i = percent - p;
        literal.Append(p + run, i - run);
        if (i + 1 == n)
        {
            run = n;
            break;
        }
        const char16_t ch = p[i + 1];
        i += 2;
        run = i;
        if (ch == u'%')
        {
            literal.AppendChar(u'%');
            continue;
        }
        const int index = PlaceholderIndex(ch);
        if (index < 0)
            continue;
        if (!literal.IsEmpty())
        {
            AppendText(nullptr, literal);
            literal._SetStringEnd(0);
        }
        if (static_cast<size_t>(index) < parts.size())
            AppendArgument(nullptr, parts[index], line.GetArgumentStyle(locationList, index, parts));
        else
            AppendMissingArgument(nullptr);
    }
    if (run < n)
        literal.Append(p + run, n - run);
    if (!literal.IsEmpty())
        AppendText(nullptr, literal);
}

QoString RenderMessageLinesAsText(const QoXMLAppOutputMsgLineVector& lines, QoXMLDataLocationList* list)
{
    QoXMLAppOutputMsgLine* chosen = nullptr;
    for (const QoXMLAppOutputMsgLineHandle& line : lines)
        if (line && (chosen == nullptr || line->GetSeverity() > chosen->GetSeverity()))
            chosen = line.GetPointer();
    QoString text;
    if (chosen)
        chosen->RenderAsText(text, list);
    return text;
}

QoString RenderMessageLinesAsText(const QoXMLAppOutputMsgLineVector& lines)
{
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    struct Destroyer
    {
        QoXMLDataLocationList*& list;
        ~Destroyer() { QoXMLDataLocationList::Destroy(list); }
    } destroyer{list};
    return RenderMessageLinesAsText(lines, list);
}

QoString ShortenArgumentText(const QoXMLAppOutputMsgTextPart& part)
{
    const long long length = part.text.GetLength();
    const long long kept = length > ShortenedLength ? ShortenedLength : length;
    QoString out(part.text.c_str(), kept);
    if (kept > 0)
    {
        char16_t* p = out.GetBuffer();
        for (long long i = 0; i < kept; ++i)
            if (p[i] == u'\t' || p[i] == u'\n' || p[i] == u'\r')
                p[i] = u' ';
    }
    if (length > ShortenedLength)
        out.Append(u"...");
    return out;
}
