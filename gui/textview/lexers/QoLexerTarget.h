#pragma once

// What the program's lexers colour: a text of UTF-16 units with one style per unit and one fold
// word per line, plus the document's lists. The editing component stands behind it in the
// program; tests give it a plain text. Positions count UTF-16 units from 0.

#include <cstdint>

class QoDocumentLists;

class QoStyledTextSource
{
public:
    virtual ~QoStyledTextSource() = default;
    virtual long long GetLength() const = 0;
    // Copies count units from start (all inside the text) to out.
    virtual void GetUnits(long long start, long long count, char16_t* out) const = 0;
    // Copies the styles of count units from start (all inside the text) to out.
    virtual void GetStyles(long long start, long long count, unsigned char* out) const = 0;
};

class QoLexerTarget : public QoStyledTextSource
{
public:
    // Gives count units from start (all inside the text) the styles.
    virtual void SetStyles(long long start, long long count, const unsigned char* styles) = 0;
    virtual long long GetLineOfPosition(long long position) const = 0;
    virtual long long GetLineStart(long long line) const = 0;
    virtual int32_t GetFoldLevel(long long line) const = 0;
    virtual void SetFoldLevel(long long line, int32_t level) = 0;
    // An integer property of the lexers ("fold.compact" ...), or defaultValue when it is not set.
    virtual int GetProperty(const char* name, int defaultValue) const = 0;
    // The document's lists; null when the document keeps none.
    virtual QoDocumentLists* GetDocumentLists() = 0;
};
