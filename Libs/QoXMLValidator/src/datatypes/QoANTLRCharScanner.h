#pragma once

// The run time of the pattern lexer: a scanner over UTF-16 code units with look-ahead, marks and
// line, column and position counting. A character is a code unit, or -1 at the end of the input.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoANTLRExceptions.h"
#include "Libs/QoXMLValidator/src/datatypes/QoANTLRToken.h"

namespace antlr
{
// A source of code units; U+FFFF marks its end.
class CharInputStream
{
public:
    virtual ~CharInputStream() = default;
    virtual char16_t Get() = 0;
};

class StringInputStream : public CharInputStream
{
public:
    explicit StringInputStream(std::u16string text) : text(std::move(text)) {}
    char16_t Get() override { return next < text.size() ? text[next++] : char16_t(0xFFFF); }

private:
    std::u16string text;
    size_t next = 0;
};

// A read-only set of characters over constant 32-bit words: bit i of word w is character 32w + i.
class ConstBitSet
{
public:
    constexpr ConstBitSet(const uint32_t* words, size_t count) : words(words), count(count) {}
    bool Member(int32_t c) const
    {
        return c >= 0 && size_t(c) < 32 * count && (words[size_t(c) / 32] >> (c % 32) & 1) != 0;
    }

private:
    const uint32_t* words;
    size_t count;
};

struct InputEntry
{
    int32_t code = -1;
    int64_t position = 0; // the input position after this character
};

class InputBuffer
{
public:
    virtual ~InputBuffer() = default;
    virtual void Reset();
    // Deferred: consumptions are applied in one step at the next sync.
    void Consume() { ++pendingConsumes; }
    void Fill(uint64_t amount);
    virtual int32_t ReadChar() = 0;
    virtual int64_t GetPosition() { return -1; }
    virtual void SetPosition(int64_t position);
    int32_t LookAhead(uint64_t i);
    int64_t PositionAt(uint64_t i);
    // The i-th character ahead (from 1) with its position.
    InputEntry& EntryAt(uint64_t i);
    uint64_t Mark();
    bool IsMarked() const { return markCount != 0; }
    void Rewind(uint64_t mark);
    void Commit() { --markCount; }
    uint64_t QueuedCount() const { return queue.size() - queueStart - markOffset; }

private:
    void SyncConsume();

    uint64_t markCount = 0;
    uint64_t markOffset = 0;
    uint64_t pendingConsumes = 0;
    std::vector<InputEntry> queue;
    uint64_t queueStart = 0;
};

// Reads a stream that it does not own; positions count the characters read.
class CharBuffer : public InputBuffer
{
public:
    explicit CharBuffer(CharInputStream& stream) : stream(stream) {}
    int32_t ReadChar() override;
    int64_t GetPosition() override { return count; }

private:
    CharInputStream& stream;
    int32_t count = 0;
};

struct LexerInputState
{
    explicit LexerInputState(std::unique_ptr<InputBuffer> input) : input(std::move(input)) {}

    int64_t column = 1;
    int64_t line = 1;
    int64_t position = 0;
    int64_t startColumn = 1;
    int64_t startLine = 1;
    int64_t startPosition = 0;
    int64_t guessDepth = 0; // above 0 while an alternative may still be taken back
    std::u16string fileName;
    std::unique_ptr<InputBuffer> input;
};

using SharedInputState = std::shared_ptr<LexerInputState>;

class CharScanner
{
public:
    CharScanner(std::unique_ptr<InputBuffer> buffer, bool caseSensitive);
    virtual ~CharScanner() = default;
    CharScanner(const CharScanner&) = delete;
    CharScanner& operator=(const CharScanner&) = delete;

    virtual TokenRef NextToken() = 0;
    virtual bool GetLiteralsCaseSensitive() const = 0;

    int32_t LookAhead(uint32_t i);
    void Append(const std::u16string& s);
    void Append(int32_t ch);
    void Consume();
    uint64_t Mark() { return GetInputBuffer().Mark(); }
    void Rewind(uint64_t mark) { GetInputBuffer().Rewind(mark); }
    void Commit() { GetInputBuffer().Commit(); }
    void Match(int32_t ch);
    void Match(const char16_t* text);
    void Match(const ConstBitSet& set);
    void MatchNot(int32_t ch);
    void MatchRange(int32_t lo, int32_t hi);

    bool GetCaseSensitive() const { return caseSensitive; }
    int64_t GetLine() const { return sharedState->line; }
    void SetLine(int64_t n) { sharedState->line = n; }
    int64_t GetColumn() const { return sharedState->column; }
    void SetColumn(int64_t n) { sharedState->column = n; }
    const std::u16string& GetFilename() const { return sharedState->fileName; }
    void SetFilename(const std::u16string& name) { sharedState->fileName = name; }
    const std::u16string& GetText() const { return text; }
    void SetText(const std::u16string& t) { text = t; }
    void BeginToken();
    TokenRef GetReturnedToken() const { return returnedToken; }
    void NewLine();
    void Tab();
    InputBuffer& GetInputBuffer() { return *sharedState->input; }
    SharedInputState GetInputState() const { return sharedState; }
    void SetTokenFactory(TokenFactory f) { factory = std::move(f); }
    // The literals table of the pattern lexer is empty: every text keeps the given type.
    int32_t LookUpLiteral(int32_t type) const { return type; }
    static int32_t ToLower(int32_t ch);
    TokenRef CreateToken(int32_t type);

protected:
    std::u16string text;
    bool saveText = true;
    TokenRef returnedToken;

private:
    TokenFactory factory = MakeCommonToken;
    bool caseSensitive;
    SharedInputState sharedState;
    int32_t tabSize = 4;
};
} // namespace antlr
