#pragma once

// Text commands of the editors that work on styled text through the accessor: the XML and XQuery
// comment toggles, the word that "Find next" takes at the caret, and the moves of the caret's fold
// block past its sibling blocks. Positions are UTF-16 units.

#include "Libs/qocore/QoString.h"
#include "gui/textview/ScintillaAccessor.h"

// Style numbers the toggles read: the XML lexer's comment text and the XQuery lexer's comments.
inline constexpr int QoXMLCommentTextStyle = 10;
inline constexpr int QoXQueryCommentStyle = 17;

// Removes the comment around start (its text kept), or removes an empty comment beside it, or
// inserts an empty comment at the caret, or comments each plain part of [start, end).
void QoToggleXMLComment(ScintillaAccessor& accessor, Sci_Position start, Sci_Position end);
// XQuery comments nest: only the innermost "(:" ":)" pair around start is removed.
void QoToggleXQueryComment(ScintillaAccessor& accessor, Sci_Position start, Sci_Position end);

// The selected text, or the run of the caret's line that ends at the first delimiter after the
// caret, cut before its first CR LF.
QoString QoFindWordAtCaret(ScintillaAccessor& accessor);
bool QoIsFindWordDelimiter(char16_t ch);

// Moves the caret's line with its deeper lines before the previous sibling block (up) or after the
// next one (down), as one undo action; false when there is no such sibling or time ran out.
bool QoMoveFoldBlock(ScintillaAccessor& accessor, bool up, unsigned budgetMilliseconds = 2000);
