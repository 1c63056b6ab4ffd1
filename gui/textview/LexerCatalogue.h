#pragma once

// The lexers of the editing component that the configuration names: the component's own null,
// C-family and CSS lexers and the program's lexers 54 to 69. Each entry gives the identifier, the
// name, whether it folds and how, the descriptions of its keyword lists, and its colouring and
// folding bodies where the program has them.

#include <cstddef>
#include <cstdint>
#include <vector>

class QoLexerTarget;
class QoLexerKeywords;
struct QoLexedRange;

class LexerCatalogue
{
public:
    enum class Fold
    {
        None,
        Xml,    // the XML fold
        Own,    // a fold routine of the lexer's own
        CFamily // the fold of the C-family lexer
    };

    // The colouring body: styles a range of the text (start, length in UTF-16 units; initStyle the
    // style of the unit before it) with the keyword lists the configuration gave, and returns the
    // range it styled, which may start earlier. The folding body writes the fold words of the lines
    // of the range that was styled.
    using ColouriseFunction = QoLexedRange (*)(QoLexerTarget& target, long long start, long long length,
                                               int initStyle, const QoLexerKeywords& keywords);
    using FoldFunction = void (*)(QoLexerTarget& target, long long start, long long length);

    struct Entry
    {
        int id;
        const char* name;
        Fold fold;
        std::vector<const char*> keywordDescriptions;
        // The component brings the lexer itself (the null, C-family and VB lexers); a folding body
        // of such a lexer runs after the component's colouring, in place of the component's fold.
        bool standard;
        ColouriseFunction colourise = nullptr;
        FoldFunction folder = nullptr;
    };

    static LexerCatalogue& Instance();
    // The entry of an identifier, null for one that is not catalogued.
    const Entry* Find(int id) const;
    const std::vector<Entry>& GetEntries() const { return entries; }
    // Gives a catalogued lexer its bodies; false for an identifier without an entry.
    bool SetBodies(int id, ColouriseFunction colourise, FoldFunction folder);
    // Whether the identifier names a lexer that can colour a text now.
    bool CanColourise(int id) const;

private:
    LexerCatalogue();
    std::vector<Entry> entries;
};
