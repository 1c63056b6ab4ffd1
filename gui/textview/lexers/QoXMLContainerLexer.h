#pragma once

// The program's lexers inside the editing component (the XML lexers first, and every other lexer
// whose bodies the catalogue holds). The component is told to leave styling to its container; when
// it needs a range styled, this lexer runs the catalogued colouriser over the component's text (its
// UTF-8 bytes read as UTF-16 units), gives every byte of a character its unit's style, writes the
// fold words, lets the lexer fill the document's lists and then runs the caller's end-of-pass work.
// For a standard lexer with a fold of the program's (the VB fold) the component keeps colouring
// with its own fold off, and after each paint the fold runs over what the component has styled.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/textview/lexers/QoLexerCommon.h"

class ScintillaAccessor;
struct QoLexedRange;
class wxStyledTextCtrl;

class QoXMLContainerLexer : public QoLexerTarget
{
public:
    // The accessor's window must exist, and the accessor must have been given it first, so that
    // the notifications reach this lexer in units. lists may be null (no tag report).
    QoXMLContainerLexer(ScintillaAccessor& accessor, int identifier, QoDocumentLists* lists);
    ~QoXMLContainerLexer() override;
    QoXMLContainerLexer(const QoXMLContainerLexer&) = delete;
    QoXMLContainerLexer& operator=(const QoXMLContainerLexer&) = delete;

    int Identifier() const { return identifier; }
    // A lexer property ("fold.compact", "fold.comment").
    void SetProperty(const std::string& name, int value);
    // A keyword list as the configuration sends it (UTF-8, words separated by white space).
    void SetKeywords(int index, const std::string& words);
    // Runs after each pass, with the styled range (units): the work of the "colouring ended" notice.
    std::function<void(long long start, long long end)> onPassEnded;

    // Styles from the line of the component's end-styled position up to end (units), as the
    // component asks when it needs the range.
    void StyleTo(long long end);
    // The fold of a standard lexer: the lines from the first one not folded since the last edit up
    // to the component's end-styled position.
    void FoldStyled();

    // ---- the lexer target over the component ----
    long long GetLength() const override;
    void GetUnits(long long start, long long count, char16_t* out) const override;
    void GetStyles(long long start, long long count, unsigned char* out) const override;
    void SetStyles(long long start, long long count, const unsigned char* styles) override;
    long long GetLineOfPosition(long long position) const override;
    long long GetLineStart(long long line) const override;
    int32_t GetFoldLevel(long long line) const override;
    void SetFoldLevel(long long line, int32_t level) override;
    int GetProperty(const char* name, int defaultValue) const override;
    QoDocumentLists* GetDocumentLists() override { return lists; }

private:
    wxStyledTextCtrl* Control() const;
    // Colours [start, end) and folds what was coloured; the range actually styled.
    QoLexedRange StylePiece(wxStyledTextCtrl* control, long long start, long long end);

    // An XML pass after edits: styles the edited lines and goes on a piece at a time, and stops at
    // the first line start after the edits where the text was styled before and the pass arrives
    // as the earlier one left it (the same style, fold level and tag depth): the rest keeps its
    // styles, fold words and tags, and the component is told that it is styled up to the kept end.
    // False when the pass is not one of these; else the range styled, and in reached where the
    // component's styled part now ends.
    bool StyleAfterEdits(wxStyledTextCtrl* control, long long start, long long end, QoLexedRange& styled,
                         long long& reached);
    // A text change (units): the kept part and the list of edits since the last pass follow it.
    void NoteEdit(long long position, long long inserted, long long removed);

    ScintillaAccessor& accessor;
    int identifier;
    QoDocumentLists* lists;
    std::map<std::string, int> properties;
    QoLexerKeywords keywords;
    int filterKey = 0;
    bool styling = false;
    // While a pass runs: the component, and the styles written since the piece began, so that the
    // tag report and the fold read them back without asking the component.
    wxStyledTextCtrl* passControl = nullptr;
    std::vector<unsigned char> written;
    long long writtenStart = 0;
    bool foldOnly = false;
    long long foldedTo = 0;
    // The end of the part styled by this lexer's passes and since only moved by edits, and the edits
    // since the last pass (position, units inserted, units removed), in the order they came.
    long long keptEnd = 0;
    std::vector<std::pair<long long, std::pair<long long, long long>>> edits;
    // The text's length after the last pass and the edits heard since: a text changed unheard (a
    // quiet load) keeps nothing.
    long long heardLength = 0;
};
