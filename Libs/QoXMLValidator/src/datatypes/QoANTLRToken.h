/*
 * Gives the lexer a token interface whose base class stores the type alone, and a common token
 * that stores the text and place as well. Scanners get tokens from a TokenFactory and fill them
 * through the virtual setters, so a factory may supply a different class.
 */
#pragma once

// Tokens of the pattern lexer's run time and their shared handles.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace antlr
{
class Token
{
public:
    virtual ~Token() = default;
    // The base getters answer fixed values and the setters drop what they are given, so a derived
    // class overrides just the properties it keeps, getter and setter together.
    virtual int64_t GetColumn() const { return 0; }
    virtual int64_t GetLine() const { return 0; }
    virtual int64_t GetPosition() const { return 0; }
    virtual int64_t GetSize() const { return 0; }
    virtual std::u16string GetText() const { return u"<no text>"; }
    int32_t GetType() const { return type; }
    virtual void SetColumn(int64_t) {}
    virtual void SetLine(int64_t) {}
    virtual void SetPosition(int64_t) {}
    virtual void SetSize(int64_t) {}
    virtual void SetText(const std::u16string&) {}
    void SetType(int32_t t) { type = t; }
    virtual std::u16string ToString() const;

protected:
    int32_t type = 0;
};

// Line and column count from 1 but position from 0, matching the scanner's starting state.
class CommonToken : public Token
{
public:
    int64_t GetColumn() const override { return column; }
    int64_t GetLine() const override { return line; }
    int64_t GetPosition() const override { return position; }
    int64_t GetSize() const override { return size; }
    std::u16string GetText() const override { return text; }
    void SetColumn(int64_t c) override { column = c; }
    void SetLine(int64_t l) override { line = l; }
    void SetPosition(int64_t p) override { position = p; }
    void SetSize(int64_t s) override { size = s; }
    void SetText(const std::u16string& t) override { text = t; }
    std::u16string ToString() const override;

private:
    int64_t line = 1;
    int64_t column = 1;
    int64_t position = 0; // characters consumed before the token
    int64_t size = 0;     // characters the token covers
    std::u16string text;
};

using TokenRef = std::shared_ptr<Token>;
using TokenFactory = std::function<TokenRef()>;

// Default factory of CharScanner; each call gives a new token, so handles from separate calls
// share no state.
TokenRef MakeCommonToken();

// The empty handle that generated rules compare their token with.
extern const TokenRef nullToken;
} // namespace antlr
