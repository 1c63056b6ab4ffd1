#pragma once

// A lexer target over a plain UTF-16 text: styles, fold words, properties and the document's lists
// in memory, line starts after CR, LF and CR LF as the editing component counts them.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/lexers/QoLexerTarget.h"
#include "gui/textview/lexers/QoXMLLexer.h"

// A style string as the tests' tables write it (one character per unit), its spaces left out.
inline std::string ExpectedStyles(const char* styles)
{
    std::string out = styles;
    std::erase(out, ' ');
    return out;
}

class MemoryLexerTarget : public QoLexerTarget
{
public:
    explicit MemoryLexerTarget(std::u16string source) : text(std::move(source))
    {
        styles.assign(text.size(), 0);
        lineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if ((text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) || text[i] == u'\n')
                lineStarts.push_back(static_cast<long long>(i + 1));
        folds.assign(lineStarts.size(), QoFoldLevelBase);
    }

    long long GetLength() const override { return static_cast<long long>(text.size()); }
    void GetUnits(long long start, long long count, char16_t* out) const override
    {
        std::copy_n(text.begin() + start, count, out);
    }
    void GetStyles(long long start, long long count, unsigned char* out) const override
    {
        std::copy_n(styles.begin() + start, count, out);
    }
    void SetStyles(long long start, long long count, const unsigned char* s) override
    {
        std::copy_n(s, count, styles.begin() + start);
        styledUnits += count;
    }
    long long GetLineOfPosition(long long position) const override
    {
        return static_cast<long long>(std::upper_bound(lineStarts.begin(), lineStarts.end(), position) -
                                      lineStarts.begin()) -
               1;
    }
    long long GetLineStart(long long line) const override
    {
        return line < static_cast<long long>(lineStarts.size()) ? lineStarts[static_cast<size_t>(line)]
                                                                : GetLength();
    }
    int32_t GetFoldLevel(long long line) const override { return folds.at(static_cast<size_t>(line)); }
    void SetFoldLevel(long long line, int32_t level) override { folds.at(static_cast<size_t>(line)) = level; }
    int GetProperty(const char* name, int defaultValue) const override
    {
        auto it = properties.find(name);
        return it != properties.end() ? it->second : defaultValue;
    }
    QoDocumentLists* GetDocumentLists() override { return &lists; }

    // The whole text, as the component asks for it after a load.
    void LexAll(int identifier) { QoXMLLexer::Lex(*this, identifier, 0, GetLength(), 0); }

    // One hexadecimal digit per unit.
    std::string StyleString() const
    {
        std::string out;
        for (unsigned char s : styles)
            out += "0123456789ABCDEFGHIJKLMNOPQRSTUV"[s & 31];
        return out;
    }

    std::u16string text;
    std::vector<unsigned char> styles;
    std::vector<long long> lineStarts;
    std::vector<int32_t> folds;
    std::map<std::string, int> properties;
    QoDocumentLists lists;
    long long styledUnits = 0;
};
