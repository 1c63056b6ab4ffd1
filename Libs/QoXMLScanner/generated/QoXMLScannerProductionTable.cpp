/*
 * Translates a production number into the name used for it and into the function that scans it.
 * Two constant tables are indexed by the same number, so a row has to be added, moved or removed
 * in both at the same place. The numbers are also written out as constants in the scanning code,
 * for instance 20, 30, 47, 61 and 66, so shifting existing rows would make failures and matches
 * name the wrong production. Both lookups check the range first and answer an unknown number with
 * an empty value instead of reading outside the table.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttDef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttValue.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttlistDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Attribute.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDEnd.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CDStart.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharRef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Comment.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_DeclSep.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_DefaultDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ETag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EmptyElemTag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncName.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EncodingDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityRef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityDef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EntityValue.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_GEDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NDataDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEDef.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PEReference.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EnumeratedType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Enumeration.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Eq.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Value.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_pull.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Misc.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Mixed.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneCharDataOrReference.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Names.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PI.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_JSON_Rows.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_pull_document.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PITarget.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Reference.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_SDDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_STag.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_StringType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_TextDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_TokenizedType.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionInfo.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_VersionNum.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_XMLDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_XPath.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_children.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_choice.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_content.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_contentspec.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_cp.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_doctypedecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_document.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_element.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_elementdecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extParsedEnt.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_intSubset.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_prolog.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ExternalID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PubidChar.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PubidLiteral.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PublicID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_SystemLiteral.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_markupdecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_seq.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_includeSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubsetDecl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_extSubset.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSectContents.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_conditionalSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ignoreSect.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePEDeclName.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalIDOrPublidID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneExternalID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNmtokenOrPEReference.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvanePubidLiteral.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneSystemLiteral.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_MorvaneNameOrPEReference.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

namespace
{
// Indexed by production number; 0 and the row after the last hold nothing.
const char16_t* const productionNames[QoXMLScannerProductionCount + 2] = {
    u"",
    u"PEDecl",                      // 1
    u"children",                    // 2
    u"XPath_Desc",                  // 3
    u"Digit",                       // 4
    u"EntityDecl",                  // 5
    u"XPath_Step",                  // 6
    u"PITarget",                    // 7
    u"XPath_NameTest",              // 8
    u"elementdecl",                 // 9
    u"CDEnd",                       // 10
    u"PEDef",                       // 11
    u"XMLDecl",                     // 12
    u"VersionNum",                  // 13
    u"choice",                      // 14
    u"TextDecl",                    // 15
    u"PubidChar",                   // 16
    u"CDStart",                     // 17
    u"TokenizedType",               // 18
    u"markupdecl",                  // 19
    u"Reference",                   // 20
    u"EncodingDecl",                // 21
    u"Nmtoken",                     // 22
    u"DeclSep",                     // 23
    u"seq",                         // 24
    u"DefaultDecl",                 // 25
    u"Enumeration",                 // 26
    u"CData",                       // 27
    u"Nmtokens",                    // 28
    u"StringType",                  // 29
    u"SystemLiteral",               // 30
    u"XPath_FieldPath",             // 31
    u"XPath_Path",                  // 32
    u"content",                     // 33
    u"AttlistDecl",                 // 34
    u"PI",                          // 35
    u"NotationDecl",                // 36
    u"EmptyElemTag",                // 37
    u"doctypedecl",                 // 38
    u"CharData",                    // 39
    u"includeSect",                 // 40
    u"extSubsetDecl",               // 41
    u"CharRef",                     // 42
    u"Ignore",                      // 43
    u"S",                           // 44
    u"Mixed",                       // 45
    u"NDataDecl",                   // 46
    u"Comment",                     // 47
    u"VersionInfo",                 // 48
    u"NCName",                      // 49
    u"CDSect",                      // 50
    u"SDDecl",                      // 51
    u"EnumeratedType",              // 52
    u"Eq",                          // 53
    u"extParsedEnt",                // 54
    u"cp",                          // 55
    u"AttDef",                      // 56
    u"extSubset",                   // 57
    u"EntityDef",                   // 58
    u"CombiningChar",               // 59
    u"GEDecl",                      // 60
    u"PEReference",                 // 61
    u"Extender",                    // 62
    u"Letter",                      // 63
    u"BaseChar",                    // 64
    u"XPath_Attribute",             // 65
    u"PubidLiteral",                // 66
    u"Ideographic",                 // 67
    u"EncName",                     // 68
    u"STag",                        // 69
    u"ignoreSectContents",          // 70
    u"AttValue",                    // 71
    u"XPath_NameTest_part2",        // 72
    u"conditionalSect",             // 73
    u"NotationType",                // 74
    u"Attribute",                   // 75
    u"Misc",                        // 76
    u"contentspec",                 // 77
    u"ExternalID",                  // 78
    u"EntityRef",                   // 79
    u"ignoreSect",                  // 80
    u"prolog",                      // 81
    u"intSubset",                   // 82
    u"AttType",                     // 83
    u"XPath_Wildcard",              // 84
    u"Char",                        // 85
    u"EntityValue",                 // 86
    u"NCNameChar",                  // 87
    u"XPath_Selector",              // 88
    u"document",                    // 89
    u"Name",                        // 90
    u"XPath_Field",                 // 91
    u"element",                     // 92
    u"NameChar",                    // 93
    u"ETag",                        // 94
    u"Names",                       // 95
    u"PublicID",                    // 96
    u"content",                     // 97
    u"CharData",                    // 98
    u"document",                    // 99
    u"prolog",                      // 100
    u"prolog",                      // 101
    u"pull_intSubset_PEReference",  // 102
    u"element",                     // 103
    u"pull_extParsedEnt_initial",   // 104
    u"Misc",                        // 105
    u"pull_intSubset",              // 106
    u"pull_doctypedecl",            // 107
    u"array",                       // 108
    u"value",                       // 109
    u"object",                      // 110
    u"array",                       // 111
    u"array",                       // 112
    u"object",                      // 113
    u"array",                       // 114
    u"string",                      // 115
    u"JSON",                        // 116
    u"object",                      // 117
    u"value",                       // 118
    u"JSON",                        // 119
    u"object",                      // 120
    u"array",                       // 121
    u"number",                      // 122
    u"array",                       // 123
    u"JSON",                        // 124
    u"value",                       // 125
    u"string",                      // 126
    u"object",                      // 127
    u"value",                       // 128
    u"string",                      // 129
    u"value",                       // 130
    u"object",                      // 131
    u"string",                      // 132
    u"MorvaneCharDataOrReference",  // 133
    u"MorvanePEDeclName",           // 134
    u"MorvaneExternalIDOrPublidID", // 135
    u"MorvaneExternalID",           // 136
    u"MorvaneNmtokenOrPEReference", // 137
    u"MorvanePubidLiteral",         // 138
    u"MorvaneSystemLiteral",        // 139
    u"MorvaneNameOrPEReference",    // 140
    u"MorvaneAttValue1",            // 141
    u"MorvaneAttValue2",            // 142
    u"MorvaneCommentText",          // 143
    u"MorvanePIData",               // 144
    u"",
};

// Productions that are not built yet have no function.
const QoXMLScannerProductionFunction productionFunctions[QoXMLScannerProductionCount + 2] = {
    nullptr,
    QoXMLScanner_PEDecl,                      // 1 PEDecl
    QoXMLScanner_children,                    // 2 children
    QoXMLScanner_XPath_Desc,                  // 3 XPath_Desc
    QoXMLScanner_Digit,                       // 4 Digit
    QoXMLScanner_EntityDecl,                  // 5 EntityDecl
    QoXMLScanner_XPath_Step,                  // 6 XPath_Step
    QoXMLScanner_PITarget,                    // 7 PITarget
    QoXMLScanner_XPath_NameTest,              // 8 XPath_NameTest
    QoXMLScanner_elementdecl,                 // 9 elementdecl
    QoXMLScanner_CDEnd,                       // 10 CDEnd
    QoXMLScanner_PEDef,                       // 11 PEDef
    QoXMLScanner_XMLDecl,                     // 12 XMLDecl
    QoXMLScanner_VersionNum,                  // 13 VersionNum
    QoXMLScanner_choice,                      // 14 choice
    QoXMLScanner_TextDecl,                    // 15 TextDecl
    QoXMLScanner_PubidChar,                   // 16 PubidChar
    QoXMLScanner_CDStart,                     // 17 CDStart
    QoXMLScanner_TokenizedType,               // 18 TokenizedType
    QoXMLScanner_markupdecl,                  // 19 markupdecl
    QoXMLScanner_Reference,                   // 20 Reference
    QoXMLScanner_EncodingDecl,                // 21 EncodingDecl
    QoXMLScanner_Nmtoken,                     // 22 Nmtoken
    QoXMLScanner_DeclSep,                     // 23 DeclSep
    QoXMLScanner_seq,                         // 24 seq
    QoXMLScanner_DefaultDecl,                 // 25 DefaultDecl
    QoXMLScanner_Enumeration,                 // 26 Enumeration
    QoXMLScanner_CData,                       // 27 CData
    QoXMLScanner_Nmtokens,                    // 28 Nmtokens
    QoXMLScanner_StringType,                  // 29 StringType
    QoXMLScanner_SystemLiteral,               // 30 SystemLiteral
    QoXMLScanner_XPath_FieldPath,             // 31 XPath_FieldPath
    QoXMLScanner_XPath_Path,                  // 32 XPath_Path
    QoXMLScanner_content,                     // 33 content
    QoXMLScanner_AttlistDecl,                 // 34 AttlistDecl
    QoXMLScanner_PI,                          // 35 PI
    QoXMLScanner_NotationDecl,                // 36 NotationDecl
    QoXMLScanner_EmptyElemTag,                // 37 EmptyElemTag
    QoXMLScanner_doctypedecl,                 // 38 doctypedecl
    QoXMLScanner_CharData,                    // 39 CharData
    QoXMLScanner_includeSect,                 // 40 includeSect
    QoXMLScanner_extSubsetDecl,               // 41 extSubsetDecl
    QoXMLScanner_CharRef,                     // 42 CharRef
    QoXMLScanner_MatchNothing,                // 43 Ignore
    QoXMLScanner_S,                           // 44 S
    QoXMLScanner_Mixed,                       // 45 Mixed
    QoXMLScanner_NDataDecl,                   // 46 NDataDecl
    QoXMLScanner_Comment,                     // 47 Comment
    QoXMLScanner_VersionInfo,                 // 48 VersionInfo
    QoXMLScanner_NCName,                      // 49 NCName
    QoXMLScanner_CDSect,                      // 50 CDSect
    QoXMLScanner_SDDecl,                      // 51 SDDecl
    QoXMLScanner_EnumeratedType,              // 52 EnumeratedType
    QoXMLScanner_Eq,                          // 53 Eq
    QoXMLScanner_extParsedEnt,                // 54 extParsedEnt
    QoXMLScanner_cp,                          // 55 cp
    QoXMLScanner_AttDef,                      // 56 AttDef
    QoXMLScanner_extSubset,                   // 57 extSubset
    QoXMLScanner_EntityDef,                   // 58 EntityDef
    QoXMLScanner_CombiningChar,               // 59 CombiningChar
    QoXMLScanner_GEDecl,                      // 60 GEDecl
    QoXMLScanner_PEReference,                 // 61 PEReference
    QoXMLScanner_MatchNothing,                // 62 Extender
    QoXMLScanner_Letter,                      // 63 Letter
    QoXMLScanner_BaseChar,                    // 64 BaseChar
    QoXMLScanner_XPath_Attribute,             // 65 XPath_Attribute
    QoXMLScanner_PubidLiteral,                // 66 PubidLiteral
    QoXMLScanner_Ideographic,                 // 67 Ideographic
    QoXMLScanner_EncName,                     // 68 EncName
    QoXMLScanner_STag,                        // 69 STag
    QoXMLScanner_ignoreSectContents,          // 70 ignoreSectContents
    QoXMLScanner_AttValue,                    // 71 AttValue
    QoXMLScanner_XPath_NameTest_part2,        // 72 XPath_NameTest_part2
    QoXMLScanner_conditionalSect,             // 73 conditionalSect
    QoXMLScanner_NotationType,                // 74 NotationType
    QoXMLScanner_Attribute,                   // 75 Attribute
    QoXMLScanner_Misc,                        // 76 Misc
    QoXMLScanner_contentspec,                 // 77 contentspec
    QoXMLScanner_ExternalID,                  // 78 ExternalID
    QoXMLScanner_EntityRef,                   // 79 EntityRef
    QoXMLScanner_ignoreSect,                  // 80 ignoreSect
    QoXMLScanner_prolog,                      // 81 prolog
    QoXMLScanner_intSubset,                   // 82 intSubset
    QoXMLScanner_AttType,                     // 83 AttType
    QoXMLScanner_XPath_Wildcard,              // 84 XPath_Wildcard
    QoXMLScanner_Char,                        // 85 Char
    QoXMLScanner_EntityValue,                 // 86 EntityValue
    QoXMLScanner_NCNameChar,                  // 87 NCNameChar
    QoXMLScanner_XPath_Selector,              // 88 XPath_Selector
    QoXMLScanner_document,                    // 89 document
    QoXMLScanner_Name,                        // 90 Name
    QoXMLScanner_XPath_Field,                 // 91 XPath_Field
    QoXMLScanner_element,                     // 92 element
    QoXMLScanner_NameChar,                    // 93 NameChar
    QoXMLScanner_ETag,                        // 94 ETag
    QoXMLScanner_Names,                       // 95 Names
    QoXMLScanner_PublicID,                    // 96 PublicID
    QoXMLScanner_pull_document_element,       // 97 content
    QoXMLScanner_pull_document_chardata,      // 98 CharData
    QoXMLScanner_pull_document_initial,       // 99 document
    QoXMLScanner_pull_document_prolog1,       // 100 prolog
    QoXMLScanner_pull_document_prolog2,       // 101 prolog
    QoXMLScanner_pull_intSubset_PEReference,  // 102 pull_intSubset_PEReference
    QoXMLScanner_pull_document_stag_wrapper,  // 103 element
    QoXMLScanner_pull_extParsedEnt_initial,   // 104 pull_extParsedEnt_initial
    QoXMLScanner_pull_document_final,         // 105 Misc
    QoXMLScanner_pull_intSubset,              // 106 pull_intSubset
    QoXMLScanner_pull_doctypedecl,            // 107 pull_doctypedecl
    QoXMLScanner_JSON_First_Value_pull,       // 108 array
    QoXMLScanner_JSON_Null,                   // 109 value
    QoXMLScanner_JSON_Next_KeyValue_pull,     // 110 object
    QoXMLScanner_JSON_Array_epilog,           // 111 array
    QoXMLScanner_JSON_Array,                  // 112 array
    QoXMLScanner_JSON_First_KeyValue_pull,    // 113 object
    QoXMLScanner_JSON_Next_Value,             // 114 array
    QoXMLScanner_JSON_String,                 // 115 string
    QoXMLScanner_JSON_prolog,                 // 116 JSON
    QoXMLScanner_JSON_Object_prolog,          // 117 object
    QoXMLScanner_JSON_Value_pull,             // 118 value
    QoXMLScanner_JSON_epilog,                 // 119 JSON
    QoXMLScanner_JSON_Object,                 // 120 object
    QoXMLScanner_JSON_Array_prolog,           // 121 array
    QoXMLScanner_number,                      // 122 number
    QoXMLScanner_JSON_Next_Value_pull,        // 123 array
    QoXMLScanner_JSON,                        // 124 JSON
    QoXMLScanner_JSON_Value,                  // 125 value
    QoXMLScanner_string,                      // 126 string
    QoXMLScanner_JSON_KeyValue,               // 127 object
    QoXMLScanner_JSON_Value_space,            // 128 value
    QoXMLScanner_JSON_4HexDigits,             // 129 string
    QoXMLScanner_JSON_Boolean,                // 130 value
    QoXMLScanner_JSON_Object_epilog,          // 131 object
    QoXMLScanner_JSON_StringEscape,           // 132 string
    QoXMLScanner_MorvaneCharDataOrReference,  // 133 MorvaneCharDataOrReference
    QoXMLScanner_MorvanePEDeclName,           // 134 MorvanePEDeclName
    QoXMLScanner_MorvaneExternalIDOrPublidID, // 135 MorvaneExternalIDOrPublidID
    QoXMLScanner_MorvaneExternalID,           // 136 MorvaneExternalID
    QoXMLScanner_MorvaneNmtokenOrPEReference, // 137 MorvaneNmtokenOrPEReference
    QoXMLScanner_MorvanePubidLiteral,         // 138 MorvanePubidLiteral
    QoXMLScanner_MorvaneSystemLiteral,        // 139 MorvaneSystemLiteral
    QoXMLScanner_MorvaneNameOrPEReference,    // 140 MorvaneNameOrPEReference
    QoXMLScanner_MorvaneAttValue1,            // 141 MorvaneAttValue1
    QoXMLScanner_MorvaneAttValue2,            // 142 MorvaneAttValue2
    QoXMLScanner_MorvaneCommentText,          // 143 MorvaneCommentText
    QoXMLScanner_MorvanePIData,               // 144 MorvanePIData
    nullptr,
};
} // namespace

// Returns a pointer to a string literal, which stays valid for the whole run and must not be
// freed. The result is never null with the rows above, so it can be put into a message without a
// test. Names are not unique: 33 and 97 both give "content", and 81, 100 and 101 all give
// "prolog". A name therefore cannot be turned back into a number, and code that has to tell such
// steps apart must compare the numbers.
const char16_t* GetProductionName(int32_t production)
{
    // The parameter is signed, so negative numbers need their own test; -1 would otherwise read
    // before the table. The upper test lets the count itself through, because numbering starts at
    // 1 and the last production has the count as its number. The row after it exists but is not
    // reachable from here. Number 0, which a cleared failure record holds, passes the test and
    // finds the same empty name in row 0.
    if (production < 0 || production > QoXMLScannerProductionCount)
        return productionNames[0];
    // For example, 47 gives "Comment" and 61 gives "PEReference". The table size is tied to the
    // production count: surplus rows do not compile, but missing ones are silently filled with
    // null pointers. Raising the count without adding names would therefore let this line return
    // null.
    return productionNames[production];
}

// The caller has to test the result for null before calling through it. Each function takes the
// address of a position and the scanner state and returns whether it matched. Different numbers
// can share a function: 43 and 62 both give QoXMLScanner_MatchNothing, so the pointer does not
// identify a production. The opposite also occurs: 89 and 99 are both named "document" but lead to
// different functions, one for the whole production and one for the first pull step.
QoXMLScannerProductionFunction GetProductionFunction(int32_t production)
{
    // The same bounds as in GetProductionName, so that a number has either both a name and a
    // function or neither. A number outside them ends in null here, whereas the name lookup
    // answers with an empty string.
    if (production < 0 || production > QoXMLScannerProductionCount)
        return nullptr;
    // Number 0 gets past the range test and receives the null of row 0, so a null result does not
    // prove that the number was out of range. Rows 1 to 144 each hold a function. The table
    // consists of constant addresses and is never written, so concurrent scans can look up
    // functions without a lock.
    return productionFunctions[production];
}
