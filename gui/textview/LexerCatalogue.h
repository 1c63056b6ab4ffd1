#pragma once

// The lexers of the editing component that the configuration names: the component's own null,
// C-family and CSS lexers and the program's lexers 54 to 69. Each entry gives the identifier, the
// name, whether it folds and how, the descriptions of its keyword lists, and its colouring and
// folding bodies where the program has them.

#include <cstddef>
#include <cstdint>
#include <vector>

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

    // The colouring and folding bodies: called with the lexer's context object for a range of the
    // text (start, length in UTF-16 units) and the style the range starts in.
    using ColouriseFunction = void (*)(void* context, int64_t start, int64_t length, int initStyle);
    using FoldFunction = void (*)(void* context, int64_t start, int64_t length, int initStyle);

    struct Entry
    {
        int id;
        const char* name;
        Fold fold;
        std::vector<const char*> keywordDescriptions;
        // The component brings the lexer itself (the null and the C-family lexers).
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
