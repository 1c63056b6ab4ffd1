/*
 * Gives each token index its text and kind, for turning recorded failures into something readable.
 * Scanner steps store bare indices in their expected lists, and GetExpectedToken resolves one
 * index at a time. The row order is therefore a contract: 116 in a step means the row "<![", and
 * inserting or removing a row in the middle would silently change what existing lists name. New
 * tokens belong at the end, together with a higher QoXMLScannerTokenCount, which also sizes the
 * single-token lists and sets the bound for lookups.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

// A list with the end mark alone, for a place that needs a valid list but has no token to name. A
// reader that walks it stops at the first entry, so no null test is needed. The end mark closes
// the list and is not a token: walk up to it and look up the entries before it.
const int32_t QoXMLScannerNoTokens[1] = {QoXMLScannerError::TokenListEnd};

namespace
{
// Row n is token n; failure records refer to rows by index.
const QoXMLScannerToken tokenTable[QoXMLScannerTokenCount] = {
    {u"<", QoXMLScannerToken::KindLiteral},                                  // 0
    {u"<!--", QoXMLScannerToken::KindLiteral},                               // 1
    {u"<!DOCTYPE", QoXMLScannerToken::KindLiteral},                          // 2
    {u"<?", QoXMLScannerToken::KindLiteral},                                 // 3
    {u"<?xml", QoXMLScannerToken::KindLiteral},                              // 4
    {u"S", QoXMLScannerToken::KindSymbol},                                   // 5
    {u"!", QoXMLScannerToken::KindLiteral},                                  // 6
    {u"?", QoXMLScannerToken::KindLiteral},                                  // 7
    {u"Name", QoXMLScannerToken::KindSymbol},                                // 8
    {u"/>", QoXMLScannerToken::KindLiteral},                                 // 9
    {u">", QoXMLScannerToken::KindLiteral},                                  // 10
    {u"-", QoXMLScannerToken::KindLiteral},                                  // 11
    {u"D", QoXMLScannerToken::KindLiteral},                                  // 12
    {u"x", QoXMLScannerToken::KindLiteral},                                  // 13
    {u"PITarget", QoXMLScannerToken::KindSymbol},                            // 14
    {u"&", QoXMLScannerToken::KindLiteral},                                  // 15
    {u"&#", QoXMLScannerToken::KindLiteral},                                 // 16
    {u"&#x", QoXMLScannerToken::KindLiteral},                                // 17
    {u"<![CDATA[", QoXMLScannerToken::KindLiteral},                          // 18
    {u"</", QoXMLScannerToken::KindLiteral},                                 // 19
    {u"CharData", QoXMLScannerToken::KindSymbol},                            // 20
    {u"element", QoXMLScannerToken::KindSymbol},                             // 21
    {u"O", QoXMLScannerToken::KindLiteral},                                  // 22
    {u"?>", QoXMLScannerToken::KindLiteral},                                 // 23
    {u"m", QoXMLScannerToken::KindLiteral},                                  // 24
    {u"=", QoXMLScannerToken::KindLiteral},                                  // 25
    {u"#", QoXMLScannerToken::KindLiteral},                                  // 26
    {u"/", QoXMLScannerToken::KindLiteral},                                  // 27
    {u"-->", QoXMLScannerToken::KindLiteral},                                // 28
    {u"Char - '-' )", QoXMLScannerToken::KindExpression},                    // 29
    {u"C", QoXMLScannerToken::KindLiteral},                                  // 30
    {u"*  * - ( Char * '?>' Char * ) )", QoXMLScannerToken::KindExpression}, // 31
    {u"l", QoXMLScannerToken::KindLiteral},                                  // 32
    {u"\"", QoXMLScannerToken::KindLiteral},                                 // 33
    {u"'", QoXMLScannerToken::KindLiteral},                                  // 34
    {u";", QoXMLScannerToken::KindLiteral},                                  // 35
    {u"[0-9]", QoXMLScannerToken::KindCharClass},                            // 36
    {u"[", QoXMLScannerToken::KindLiteral},                                  // 37
    {u"T", QoXMLScannerToken::KindLiteral},                                  // 38
    {u"[^<&\"]", QoXMLScannerToken::KindCharClass},                          // 39
    {u"[^<&']", QoXMLScannerToken::KindCharClass},                           // 40
    {u"[0-9a-fA-F]", QoXMLScannerToken::KindCharClass},                      // 41
    {u"Y", QoXMLScannerToken::KindLiteral},                                  // 42
    {u"version", QoXMLScannerToken::KindLiteral},                            // 43
    {u"P", QoXMLScannerToken::KindLiteral},                                  // 44
    {u"e", QoXMLScannerToken::KindLiteral},                                  // 45
    {u"A", QoXMLScannerToken::KindLiteral},                                  // 46
    {u"E", QoXMLScannerToken::KindLiteral},                                  // 47
    {u"r", QoXMLScannerToken::KindLiteral},                                  // 48
    {u"s", QoXMLScannerToken::KindLiteral},                                  // 49
    {u"i", QoXMLScannerToken::KindLiteral},                                  // 50
    {u"o", QoXMLScannerToken::KindLiteral},                                  // 51
    {u"CData", QoXMLScannerToken::KindSymbol},                               // 52
    {u"PUBLIC", QoXMLScannerToken::KindLiteral},                             // 53
    {u"SYSTEM", QoXMLScannerToken::KindLiteral},                             // 54
    {u"%", QoXMLScannerToken::KindLiteral},                                  // 55
    {u"<!ATTLIST", QoXMLScannerToken::KindLiteral},                          // 56
    {u"<!ELEMENT", QoXMLScannerToken::KindLiteral},                          // 57
    {u"<!ENTITY", QoXMLScannerToken::KindLiteral},                           // 58
    {u"<!NOTATION", QoXMLScannerToken::KindLiteral},                         // 59
    {u"]", QoXMLScannerToken::KindLiteral},                                  // 60
    {u"n", QoXMLScannerToken::KindLiteral},                                  // 61
    {u"]]>", QoXMLScannerToken::KindLiteral},                                // 62
    {u"U", QoXMLScannerToken::KindLiteral},                                  // 63
    {u"S", QoXMLScannerToken::KindLiteral},                                  // 64
    {u"B", QoXMLScannerToken::KindLiteral},                                  // 65
    {u"N", QoXMLScannerToken::KindLiteral},                                  // 66
    {u"L", QoXMLScannerToken::KindLiteral},                                  // 67
    {u"VersionNum", QoXMLScannerToken::KindSymbol},                          // 68
    {u"I", QoXMLScannerToken::KindLiteral},                                  // 69
    {u"M", QoXMLScannerToken::KindLiteral},                                  // 70
    {u"encoding", QoXMLScannerToken::KindLiteral},                           // 71
    {u"standalone", QoXMLScannerToken::KindLiteral},                         // 72
    {u"t", QoXMLScannerToken::KindLiteral},                                  // 73
    {u"[^\"]", QoXMLScannerToken::KindCharClass},                            // 74
    {u"[^']", QoXMLScannerToken::KindCharClass},                             // 75
    {u"PubidChar - \"'\" )", QoXMLScannerToken::KindExpression},             // 76
    {u"c", QoXMLScannerToken::KindLiteral},                                  // 77
    {u"a", QoXMLScannerToken::KindLiteral},                                  // 78
    {u"d", QoXMLScannerToken::KindLiteral},                                  // 79
    {u"(", QoXMLScannerToken::KindLiteral},                                  // 80
    {u"ANY", QoXMLScannerToken::KindLiteral},                                // 81
    {u"EMPTY", QoXMLScannerToken::KindLiteral},                              // 82
    {u"[^%&\"]", QoXMLScannerToken::KindCharClass},                          // 83
    {u"[^%&']", QoXMLScannerToken::KindCharClass},                           // 84
    {u"#PCDATA", QoXMLScannerToken::KindLiteral},                            // 85
    {u"cp", QoXMLScannerToken::KindSymbol},                                  // 86
    {u"g", QoXMLScannerToken::KindLiteral},                                  // 87
    {u"CDATA", QoXMLScannerToken::KindLiteral},                              // 88
    {u"ENTITIES", QoXMLScannerToken::KindLiteral},                           // 89
    {u"ENTITY", QoXMLScannerToken::KindLiteral},                             // 90
    {u"ID", QoXMLScannerToken::KindLiteral},                                 // 91
    {u"IDREF", QoXMLScannerToken::KindLiteral},                              // 92
    {u"IDREFS", QoXMLScannerToken::KindLiteral},                             // 93
    {u"NMTOKEN", QoXMLScannerToken::KindLiteral},                            // 94
    {u"NMTOKENS", QoXMLScannerToken::KindLiteral},                           // 95
    {u"NOTATION", QoXMLScannerToken::KindLiteral},                           // 96
    {u")", QoXMLScannerToken::KindLiteral},                                  // 97
    {u",", QoXMLScannerToken::KindLiteral},                                  // 98
    {u"|", QoXMLScannerToken::KindLiteral},                                  // 99
    {u"Nmtoken", QoXMLScannerToken::KindSymbol},                             // 100
    {u"*", QoXMLScannerToken::KindLiteral},                                  // 101
    {u"+", QoXMLScannerToken::KindLiteral},                                  // 102
    {u"R", QoXMLScannerToken::KindLiteral},                                  // 103
    {u"EncName", QoXMLScannerToken::KindSymbol},                             // 104
    {u"#FIXED", QoXMLScannerToken::KindLiteral},                             // 105
    {u"#IMPLIED", QoXMLScannerToken::KindLiteral},                           // 106
    {u"#REQUIRED", QoXMLScannerToken::KindLiteral},                          // 107
    {u"F", QoXMLScannerToken::KindLiteral},                                  // 108
    {u"K", QoXMLScannerToken::KindLiteral},                                  // 109
    {u"no", QoXMLScannerToken::KindLiteral},                                 // 110
    {u"yes", QoXMLScannerToken::KindLiteral},                                // 111
    {u"X", QoXMLScannerToken::KindLiteral},                                  // 112
    {u"Q", QoXMLScannerToken::KindLiteral},                                  // 113
    {u")*", QoXMLScannerToken::KindLiteral},                                 // 114
    {u"NDATA", QoXMLScannerToken::KindLiteral},                              // 115
    {u"<![", QoXMLScannerToken::KindLiteral},                                // 116
    {u"IGNORE", QoXMLScannerToken::KindLiteral},                             // 117
    {u"INCLUDE", QoXMLScannerToken::KindLiteral},                            // 118
    {u"G", QoXMLScannerToken::KindLiteral},                                  // 119
    {u"ignoreSectContents", QoXMLScannerToken::KindSymbol},                  // 120
    {u"extSubsetDecl", QoXMLScannerToken::KindSymbol},                       // 121
    {u"content", QoXMLScannerToken::KindSymbol},                             // 122
    {u"false", QoXMLScannerToken::KindLiteral},                              // 123
    {u"null", QoXMLScannerToken::KindLiteral},                               // 124
    {u"true", QoXMLScannerToken::KindLiteral},                               // 125
    {u"{", QoXMLScannerToken::KindLiteral},                                  // 126
    {u"number", QoXMLScannerToken::KindSymbol},                              // 127
    {u"string", QoXMLScannerToken::KindSymbol},                              // 128
    {u"u", QoXMLScannerToken::KindLiteral},                                  // 129
    {u"}", QoXMLScannerToken::KindLiteral},                                  // 130
    {u":", QoXMLScannerToken::KindLiteral},                                  // 131
    {u".//", QoXMLScannerToken::KindLiteral},                                // 132
    {u"Digit", QoXMLScannerToken::KindSymbol},                               // 133
    {u".", QoXMLScannerToken::KindLiteral},                                  // 134
    {u"XPath_NameTest_part2", QoXMLScannerToken::KindSymbol},                // 135
    {u"XPath_Wildcard", QoXMLScannerToken::KindSymbol},                      // 136
    {u"value", QoXMLScannerToken::KindSymbol},                               // 137
    {u"CharData", QoXMLScannerToken::KindSymbol},                            // 138
    {u"0x20", QoXMLScannerToken::KindLiteral},                               // 139
    {u"XPath_Attribute", QoXMLScannerToken::KindSymbol},                     // 140
    {u"XPath_Desc", QoXMLScannerToken::KindSymbol},                          // 141
    {u"includeSect", QoXMLScannerToken::KindSymbol},                         // 142
    {u"MorvaneSystemLiteral", QoXMLScannerToken::KindSymbol},                // 143
    {u"CombiningChar", QoXMLScannerToken::KindSymbol},                       // 144
    {u"BaseChar", QoXMLScannerToken::KindSymbol},                            // 145
    {u"@", QoXMLScannerToken::KindLiteral},                                  // 146
    {u"Ideographic", QoXMLScannerToken::KindSymbol},                         // 147
    {u"NCName", QoXMLScannerToken::KindSymbol},                              // 148
    {u"conditionalSect", QoXMLScannerToken::KindSymbol},                     // 149
    {u"content", QoXMLScannerToken::KindSymbol},                             // 150
    {u"XPath_Path", QoXMLScannerToken::KindSymbol},                          // 151
    {u"0", QoXMLScannerToken::KindLiteral},                                  // 152
    {u"1", QoXMLScannerToken::KindLiteral},                                  // 153
    {u"2", QoXMLScannerToken::KindLiteral},                                  // 154
    {u"3", QoXMLScannerToken::KindLiteral},                                  // 155
    {u"4", QoXMLScannerToken::KindLiteral},                                  // 156
    {u"5", QoXMLScannerToken::KindLiteral},                                  // 157
    {u"6", QoXMLScannerToken::KindLiteral},                                  // 158
    {u"7", QoXMLScannerToken::KindLiteral},                                  // 159
    {u"8", QoXMLScannerToken::KindLiteral},                                  // 160
    {u"9", QoXMLScannerToken::KindLiteral},                                  // 161
    {u"b", QoXMLScannerToken::KindLiteral},                                  // 162
    {u"f", QoXMLScannerToken::KindLiteral},                                  // 163
    {u"XPath_FieldPath", QoXMLScannerToken::KindSymbol},                     // 164
    {u"\\", QoXMLScannerToken::KindLiteral},                                 // 165
};
} // namespace

// Returns a reference to constant data with static lifetime, so the result may be kept and is not
// to be freed. The text alone does not identify a token: row 5 is the symbol S for white space and
// row 64 the literal letter "S", while "content" and "CharData" each stand in two rows. Compare
// indices, or text together with kind, when two tokens must be told apart.
const QoXMLScannerToken& GetExpectedToken(int32_t index)
{
    // A bad index must not read outside the table: it names nothing.
    static const QoXMLScannerToken none = {u"", QoXMLScannerToken::KindLiteral};
    // The index is signed, so both ends are checked; a negative one would otherwise address memory
    // before the table. SingleToken uses the same bounds, so an index that it puts in a list
    // passes here.
    if (index < 0 || index >= QoXMLScannerTokenCount)
        return none;
    // The kind tells a reader how to take the text: row 117 is the literal keyword "IGNORE", row
    // 120 the symbol ignoreSectContents, and row 36 the character class "[0-9]", which must not be
    // shown as if those five characters were expected.
    return tokenTable[index];
}
