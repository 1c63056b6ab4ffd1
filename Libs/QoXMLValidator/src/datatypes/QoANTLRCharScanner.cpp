/*
 * Feeds the lexer rules from a queue of characters read ahead, so that a rule can look before it
 * takes and can go back to a mark. The current character is at queueStart + markOffset; Consume
 * only counts, and SyncConsume applies the count before the next access. CharScanner adds text,
 * line, column and position on top, and CreateToken measures from the last BeginToken.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoANTLRCharScanner.h"

#include <cwctype>

namespace antlr
{
void InputBuffer::Reset()
{
    markCount = markOffset = pendingConsumes = queueStart = 0;
    queue.clear();
}

void InputBuffer::SyncConsume()
{
    if (pendingConsumes == 0)
        return;
    // The branch depends on markCount, so callers must sync before they change it.
    if (markCount > 0)
        markOffset += pendingConsumes; // kept so that a rewind can reach them
    else if (queueStart >= 5000)
    {
        // Taken characters are dropped in bulk once 5000 have piled up, which spares a shift of
        // the vector for each one.
        queue.erase(queue.begin(), queue.begin() + int64_t(queueStart + pendingConsumes));
        queueStart = 0;
    }
    else
        queueStart += pendingConsumes;
    pendingConsumes = 0;
}

void InputBuffer::Fill(uint64_t amount)
{
    SyncConsume();
    while (queue.size() < queueStart + markOffset + amount)
    {
        // The character is read before its position is asked for, so the stored position is the
        // one after it. At the end of the stream more entries of -1 are queued.
        const int32_t code = ReadChar();
        queue.push_back(InputEntry{code, GetPosition()});
    }
}

void InputBuffer::SetPosition(int64_t)
{
    throw CharStreamException(u"setPos() not supported.");
}

InputEntry& InputBuffer::EntryAt(uint64_t i)
{
    Fill(i);
    // With queueStart 2 and markOffset 1, i = 2 needs five entries and gives index 4.
    return queue[queueStart + markOffset + i - 1];
}

int32_t InputBuffer::LookAhead(uint64_t i)
{
    return EntryAt(i).code;
}

int64_t InputBuffer::PositionAt(uint64_t i)
{
    return EntryAt(i).position;
}

uint64_t InputBuffer::Mark()
{
    // Characters taken before the mark must be applied first; otherwise they would be added to
    // markOffset later and a rewind would give them back.
    SyncConsume();
    ++markCount;
    return markOffset;
}

void InputBuffer::Rewind(uint64_t mark)
{
    // Must come before the count drops: under the last mark, pending consumptions would otherwise
    // move queueStart, which the rewind does not restore.
    SyncConsume();
    --markCount;
    markOffset = mark;
}

int32_t CharBuffer::ReadChar()
{
    const char16_t c = stream.Get();
    // The end is not counted, so the position stays at the number of characters read.
    if (c == 0xFFFF)
        return -1;
    ++count;
    return c;
}

CharScanner::CharScanner(std::unique_ptr<InputBuffer> buffer, bool caseSensitive)
    : caseSensitive(caseSensitive), sharedState(std::make_shared<LexerInputState>(std::move(buffer)))
{
}

int32_t CharScanner::LookAhead(uint32_t i)
{
    const int32_t c = GetInputBuffer().LookAhead(i);
    return caseSensitive ? c : ToLower(c);
}

void CharScanner::Append(const std::u16string& s)
{
    if (saveText)
        text += s;
}

void CharScanner::Append(int32_t ch)
{
    if (!saveText)
        return;
    if (text.size() % 256 == 0)
        text.reserve(text.size() + 256);
    text += char16_t(ch);
}

void CharScanner::Consume()
{
    InputBuffer& input = GetInputBuffer();
    // While guessing only the buffer moves, so a rewind has no text, column or position to
    // restore.
    if (sharedState->guessDepth == 0)
    {
        const InputEntry& entry = input.EntryAt(1);
        // Taken from the buffer and not from LookAhead, so the text keeps its case even in a
        // case-insensitive scanner.
        Append(entry.code);
        if (entry.code == 9)
            Tab();
        else
            ++sharedState->column;
        sharedState->position = entry.position;
    }
    input.Consume();
}

void CharScanner::Match(int32_t ch)
{
    // Lowered in a case-insensitive scanner, so ch has to be given in lower case there.
    const int32_t c1 = LookAhead(1);
    if (c1 != ch)
        throw MismatchedCharException(c1, ch, false, this);
    Consume();
}

void CharScanner::Match(const char16_t* s)
{
    // Characters are taken one by one; a mismatch in the middle leaves the earlier ones consumed.
    for (; *s; ++s)
        Match(int32_t(*s));
}

void CharScanner::Match(const ConstBitSet& set)
{
    const int32_t c1 = LookAhead(1);
    if (!set.Member(c1))
        throw MismatchedCharException(c1, false, this);
    Consume();
}

void CharScanner::MatchNot(int32_t ch)
{
    const int32_t c1 = LookAhead(1);
    if (c1 == ch)
        throw MismatchedCharException(c1, ch, true, this);
    Consume();
}

void CharScanner::MatchRange(int32_t lo, int32_t hi)
{
    const int32_t c1 = LookAhead(1);
    if (c1 < lo || c1 > hi)
        throw MismatchedCharException(c1, lo, hi, false, this);
    Consume();
}

void CharScanner::BeginToken()
{
    text.clear();
    sharedState->startColumn = sharedState->column;
    sharedState->startLine = sharedState->line;
    sharedState->startPosition = sharedState->position;
}

void CharScanner::NewLine()
{
    ++sharedState->line;
    // Has to follow the Consume of the line break, which itself advances the column.
    sharedState->column = 1;
}

void CharScanner::Tab()
{
    const int64_t c = GetColumn();
    // Moves to the next tab stop: with size 4, columns 1 to 4 go to 5 and column 5 goes to 9.
    SetColumn(((c - 1) / tabSize + 1) * tabSize + 1);
}

int32_t CharScanner::ToLower(int32_t ch)
{
    // The cast below would turn -1 into 0xFFFF and lose the end of the input.
    if (ch == -1)
        return -1;
    return int32_t(char16_t(std::towlower(std::wint_t(char16_t(ch)))));
}

TokenRef CharScanner::CreateToken(int32_t type)
{
    TokenRef token = factory();
    token->SetType(type);
    token->SetColumn(sharedState->startColumn);
    token->SetLine(sharedState->startLine);
    token->SetPosition(sharedState->startPosition);
    // A token begun after 3 characters and ended after 5 has size 2.
    token->SetSize(sharedState->position - sharedState->startPosition);
    return token;
}
} // namespace antlr
