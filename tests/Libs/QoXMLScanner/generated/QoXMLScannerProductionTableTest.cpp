/*
 * Checks two lookup tables of the scanner: one leads from a production number to its name and
 * function, the other from a token index to its text and kind. Two tests rebuild a table as text,
 * one row per line, and compare it with a snapshot, so a changed, moved, added or dropped row
 * shows. The others look at function pointers, shared names, hard-to-spell texts, repeated
 * literals and numbers outside the tables. The tests share just the constant snapshots and need no
 * order. A new row means updating the table, its snapshot and the out-of-range numbers together.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerproductiontabletest
{
namespace
{
// Production numbers and names as messages show them; a change to either is a change to every
// failure record and message that names a production.
const char16_t* const productionSnapshot = u"1 PEDecl\n"
                                           u"2 children\n"
                                           u"3 XPath_Desc\n"
                                           u"4 Digit\n"
                                           u"5 EntityDecl\n"
                                           u"6 XPath_Step\n"
                                           u"7 PITarget\n"
                                           u"8 XPath_NameTest\n"
                                           u"9 elementdecl\n"
                                           u"10 CDEnd\n"
                                           u"11 PEDef\n"
                                           u"12 XMLDecl\n"
                                           u"13 VersionNum\n"
                                           u"14 choice\n"
                                           u"15 TextDecl\n"
                                           u"16 PubidChar\n"
                                           u"17 CDStart\n"
                                           u"18 TokenizedType\n"
                                           u"19 markupdecl\n"
                                           u"20 Reference\n"
                                           u"21 EncodingDecl\n"
                                           u"22 Nmtoken\n"
                                           u"23 DeclSep\n"
                                           u"24 seq\n"
                                           u"25 DefaultDecl\n"
                                           u"26 Enumeration\n"
                                           u"27 CData\n"
                                           u"28 Nmtokens\n"
                                           u"29 StringType\n"
                                           u"30 SystemLiteral\n"
                                           u"31 XPath_FieldPath\n"
                                           u"32 XPath_Path\n"
                                           u"33 content\n"
                                           u"34 AttlistDecl\n"
                                           u"35 PI\n"
                                           u"36 NotationDecl\n"
                                           u"37 EmptyElemTag\n"
                                           u"38 doctypedecl\n"
                                           u"39 CharData\n"
                                           u"40 includeSect\n"
                                           u"41 extSubsetDecl\n"
                                           u"42 CharRef\n"
                                           u"43 Ignore\n"
                                           u"44 S\n"
                                           u"45 Mixed\n"
                                           u"46 NDataDecl\n"
                                           u"47 Comment\n"
                                           u"48 VersionInfo\n"
                                           u"49 NCName\n"
                                           u"50 CDSect\n"
                                           u"51 SDDecl\n"
                                           u"52 EnumeratedType\n"
                                           u"53 Eq\n"
                                           u"54 extParsedEnt\n"
                                           u"55 cp\n"
                                           u"56 AttDef\n"
                                           u"57 extSubset\n"
                                           u"58 EntityDef\n"
                                           u"59 CombiningChar\n"
                                           u"60 GEDecl\n"
                                           u"61 PEReference\n"
                                           u"62 Extender\n"
                                           u"63 Letter\n"
                                           u"64 BaseChar\n"
                                           u"65 XPath_Attribute\n"
                                           u"66 PubidLiteral\n"
                                           u"67 Ideographic\n"
                                           u"68 EncName\n"
                                           u"69 STag\n"
                                           u"70 ignoreSectContents\n"
                                           u"71 AttValue\n"
                                           u"72 XPath_NameTest_part2\n"
                                           u"73 conditionalSect\n"
                                           u"74 NotationType\n"
                                           u"75 Attribute\n"
                                           u"76 Misc\n"
                                           u"77 contentspec\n"
                                           u"78 ExternalID\n"
                                           u"79 EntityRef\n"
                                           u"80 ignoreSect\n"
                                           u"81 prolog\n"
                                           u"82 intSubset\n"
                                           u"83 AttType\n"
                                           u"84 XPath_Wildcard\n"
                                           u"85 Char\n"
                                           u"86 EntityValue\n"
                                           u"87 NCNameChar\n"
                                           u"88 XPath_Selector\n"
                                           u"89 document\n"
                                           u"90 Name\n"
                                           u"91 XPath_Field\n"
                                           u"92 element\n"
                                           u"93 NameChar\n"
                                           u"94 ETag\n"
                                           u"95 Names\n"
                                           u"96 PublicID\n"
                                           u"97 content\n"
                                           u"98 CharData\n"
                                           u"99 document\n"
                                           u"100 prolog\n"
                                           u"101 prolog\n"
                                           u"102 pull_intSubset_PEReference\n"
                                           u"103 element\n"
                                           u"104 pull_extParsedEnt_initial\n"
                                           u"105 Misc\n"
                                           u"106 pull_intSubset\n"
                                           u"107 pull_doctypedecl\n"
                                           u"108 array\n"
                                           u"109 value\n"
                                           u"110 object\n"
                                           u"111 array\n"
                                           u"112 array\n"
                                           u"113 object\n"
                                           u"114 array\n"
                                           u"115 string\n"
                                           u"116 JSON\n"
                                           u"117 object\n"
                                           u"118 value\n"
                                           u"119 JSON\n"
                                           u"120 object\n"
                                           u"121 array\n"
                                           u"122 number\n"
                                           u"123 array\n"
                                           u"124 JSON\n"
                                           u"125 value\n"
                                           u"126 string\n"
                                           u"127 object\n"
                                           u"128 value\n"
                                           u"129 string\n"
                                           u"130 value\n"
                                           u"131 object\n"
                                           u"132 string\n"
                                           u"133 MorvaneCharDataOrReference\n"
                                           u"134 MorvanePEDeclName\n"
                                           u"135 MorvaneExternalIDOrPublidID\n"
                                           u"136 MorvaneExternalID\n"
                                           u"137 MorvaneNmtokenOrPEReference\n"
                                           u"138 MorvanePubidLiteral\n"
                                           u"139 MorvaneSystemLiteral\n"
                                           u"140 MorvaneNameOrPEReference\n"
                                           u"141 MorvaneAttValue1\n"
                                           u"142 MorvaneAttValue2\n"
                                           u"143 MorvaneCommentText\n"
                                           u"144 MorvanePIData\n";

// Token rows: index, kind, text.
const char16_t* const tokenSnapshot = u"0 0 <\n"
                                      u"1 0 <!--\n"
                                      u"2 0 <!DOCTYPE\n"
                                      u"3 0 <?\n"
                                      u"4 0 <?xml\n"
                                      u"5 2 S\n"
                                      u"6 0 !\n"
                                      u"7 0 ?\n"
                                      u"8 2 Name\n"
                                      u"9 0 />\n"
                                      u"10 0 >\n"
                                      u"11 0 -\n"
                                      u"12 0 D\n"
                                      u"13 0 x\n"
                                      u"14 2 PITarget\n"
                                      u"15 0 &\n"
                                      u"16 0 &#\n"
                                      u"17 0 &#x\n"
                                      u"18 0 <![CDATA[\n"
                                      u"19 0 </\n"
                                      u"20 2 CharData\n"
                                      u"21 2 element\n"
                                      u"22 0 O\n"
                                      u"23 0 ?>\n"
                                      u"24 0 m\n"
                                      u"25 0 =\n"
                                      u"26 0 #\n"
                                      u"27 0 /\n"
                                      u"28 0 -->\n"
                                      u"29 3 Char - '-' )\n"
                                      u"30 0 C\n"
                                      u"31 3 *  * - ( Char * '?>' Char * ) )\n"
                                      u"32 0 l\n"
                                      u"33 0 \"\n"
                                      u"34 0 '\n"
                                      u"35 0 ;\n"
                                      u"36 1 [0-9]\n"
                                      u"37 0 [\n"
                                      u"38 0 T\n"
                                      u"39 1 [^<&\"]\n"
                                      u"40 1 [^<&']\n"
                                      u"41 1 [0-9a-fA-F]\n"
                                      u"42 0 Y\n"
                                      u"43 0 version\n"
                                      u"44 0 P\n"
                                      u"45 0 e\n"
                                      u"46 0 A\n"
                                      u"47 0 E\n"
                                      u"48 0 r\n"
                                      u"49 0 s\n"
                                      u"50 0 i\n"
                                      u"51 0 o\n"
                                      u"52 2 CData\n"
                                      u"53 0 PUBLIC\n"
                                      u"54 0 SYSTEM\n"
                                      u"55 0 %\n"
                                      u"56 0 <!ATTLIST\n"
                                      u"57 0 <!ELEMENT\n"
                                      u"58 0 <!ENTITY\n"
                                      u"59 0 <!NOTATION\n"
                                      u"60 0 ]\n"
                                      u"61 0 n\n"
                                      u"62 0 ]]>\n"
                                      u"63 0 U\n"
                                      u"64 0 S\n"
                                      u"65 0 B\n"
                                      u"66 0 N\n"
                                      u"67 0 L\n"
                                      u"68 2 VersionNum\n"
                                      u"69 0 I\n"
                                      u"70 0 M\n"
                                      u"71 0 encoding\n"
                                      u"72 0 standalone\n"
                                      u"73 0 t\n"
                                      u"74 1 [^\"]\n"
                                      u"75 1 [^']\n"
                                      u"76 3 PubidChar - \"'\" )\n"
                                      u"77 0 c\n"
                                      u"78 0 a\n"
                                      u"79 0 d\n"
                                      u"80 0 (\n"
                                      u"81 0 ANY\n"
                                      u"82 0 EMPTY\n"
                                      u"83 1 [^%&\"]\n"
                                      u"84 1 [^%&']\n"
                                      u"85 0 #PCDATA\n"
                                      u"86 2 cp\n"
                                      u"87 0 g\n"
                                      u"88 0 CDATA\n"
                                      u"89 0 ENTITIES\n"
                                      u"90 0 ENTITY\n"
                                      u"91 0 ID\n"
                                      u"92 0 IDREF\n"
                                      u"93 0 IDREFS\n"
                                      u"94 0 NMTOKEN\n"
                                      u"95 0 NMTOKENS\n"
                                      u"96 0 NOTATION\n"
                                      u"97 0 )\n"
                                      u"98 0 ,\n"
                                      u"99 0 |\n"
                                      u"100 2 Nmtoken\n"
                                      u"101 0 *\n"
                                      u"102 0 +\n"
                                      u"103 0 R\n"
                                      u"104 2 EncName\n"
                                      u"105 0 #FIXED\n"
                                      u"106 0 #IMPLIED\n"
                                      u"107 0 #REQUIRED\n"
                                      u"108 0 F\n"
                                      u"109 0 K\n"
                                      u"110 0 no\n"
                                      u"111 0 yes\n"
                                      u"112 0 X\n"
                                      u"113 0 Q\n"
                                      u"114 0 )*\n"
                                      u"115 0 NDATA\n"
                                      u"116 0 <![\n"
                                      u"117 0 IGNORE\n"
                                      u"118 0 INCLUDE\n"
                                      u"119 0 G\n"
                                      u"120 2 ignoreSectContents\n"
                                      u"121 2 extSubsetDecl\n"
                                      u"122 2 content\n"
                                      u"123 0 false\n"
                                      u"124 0 null\n"
                                      u"125 0 true\n"
                                      u"126 0 {\n"
                                      u"127 2 number\n"
                                      u"128 2 string\n"
                                      u"129 0 u\n"
                                      u"130 0 }\n"
                                      u"131 0 :\n"
                                      u"132 0 .//\n"
                                      u"133 2 Digit\n"
                                      u"134 0 .\n"
                                      u"135 2 XPath_NameTest_part2\n"
                                      u"136 2 XPath_Wildcard\n"
                                      u"137 2 value\n"
                                      u"138 2 CharData\n"
                                      u"139 0 0x20\n"
                                      u"140 2 XPath_Attribute\n"
                                      u"141 2 XPath_Desc\n"
                                      u"142 2 includeSect\n"
                                      u"143 2 MorvaneSystemLiteral\n"
                                      u"144 2 CombiningChar\n"
                                      u"145 2 BaseChar\n"
                                      u"146 0 @\n"
                                      u"147 2 Ideographic\n"
                                      u"148 2 NCName\n"
                                      u"149 2 conditionalSect\n"
                                      u"150 2 content\n"
                                      u"151 2 XPath_Path\n"
                                      u"152 0 0\n"
                                      u"153 0 1\n"
                                      u"154 0 2\n"
                                      u"155 0 3\n"
                                      u"156 0 4\n"
                                      u"157 0 5\n"
                                      u"158 0 6\n"
                                      u"159 0 7\n"
                                      u"160 0 8\n"
                                      u"161 0 9\n"
                                      u"162 0 b\n"
                                      u"163 0 f\n"
                                      u"164 2 XPath_FieldPath\n"
                                      u"165 0 \\\n";

// Rebuilds the production table in the snapshot's form and compares the whole text at once.
// Because each line starts with its number, two swapped names fail as surely as a misspelt one.
// The snapshot ends at 144, so the test passes just when the production count is 144 too.
TEST(QoXMLScannerProductionTable, NamesMatchTheSnapshot)
{
    std::u16string actual;
    // Production numbers start at 1 and the count itself is the last valid number, hence the <=
    // here. Zero is left free to mean no production, and the test of outside numbers covers it.
    for (int32_t n = 1; n <= QoXMLScannerProductionCount; ++n)
    {
        // Built as a narrow string because std::to_string gives char. The digits and the blank are
        // ASCII, so copying them one by one into a char16_t string on the next line keeps their
        // value. For n = 44 the finished line is "44 S" and a line break.
        const std::string number = std::to_string(n) + " ";
        actual += std::u16string(number.begin(), number.end()) + GetProductionName(n) + u"\n";
    }
    // Compares by content, since one side is a std::u16string. A mismatch reports just that the
    // comparison was false, not which row differs, so print or compare the two texts line by line
    // to find it.
    EXPECT_TRUE(actual == productionSnapshot);
}

// Both lookups must accept a number outside the table: the name comes back as an empty string and
// the function as a null pointer. The last checks take rows at the inner edge, so a bound that is
// off by one shows from either side.
TEST(QoXMLScannerProductionTable, NumbersOutsideTheTableHaveNoNameAndNoFunction)
{
    // Zero lies just below the first production and 145 just above the last; the others lie
    // further out, with -1 for a negative index. When productions are added, 145 and 146 may
    // become valid numbers and have to move up.
    for (int32_t n : {0, 145, 146, 1000, -1})
    {
        // The name must be a real, empty string and not null, because a std::u16string is built
        // from it here, and building one from a null pointer is undefined.
        EXPECT_TRUE(std::u16string(GetProductionName(n)).empty()) << n;
        EXPECT_EQ(GetProductionFunction(n), nullptr) << n;
    }
    // Known names inside the table, among them its first row, 1, and its last, 144. Without them,
    // a lookup that answered each number with an empty name would pass the loop above.
    EXPECT_TRUE(std::u16string(GetProductionName(44)) == u"S");
    EXPECT_TRUE(std::u16string(GetProductionName(1)) == u"PEDecl");
    EXPECT_TRUE(std::u16string(GetProductionName(144)) == u"MorvanePIData");
}

// The pull and JSON variants carry the names of what they stand for.
TEST(QoXMLScannerProductionTable, VariantsShareTheNamesOfTheirProductions)
{
    // Each pair holds a variant and a production with the same name, such as 97 and 33, both
    // "content". A name therefore does not identify a production, and code that needs a certain
    // one must keep its number. The list holds selected pairs, not each repeat: "array" also
    // stands at 112, 114, 121 and 123.
    const std::pair<int32_t, int32_t> same[] = {{97, 33},   {98, 39},   {99, 89},  {100, 81},
                                                {101, 81},  {103, 92},  {105, 76}, {108, 111},
                                                {124, 116}, {125, 109}, {126, 115}};
    // One side is wrapped in a string so that the characters are compared. Two bare character
    // pointers would be compared by address, and equal names may be stored at different places.
    for (auto [a, b] : same)
        EXPECT_TRUE(std::u16string(GetProductionName(a)) == GetProductionName(b)) << a << " " << b;
}

// Ties numbers to functions, which the name snapshot does not cover. If the functions of 49 and 90
// changed places while the names stayed, the snapshot would still match, but a scan started by
// number would run Name for NCName, and this test would fail.
TEST(QoXMLScannerProductionTable, BuiltProductionsAreReachedByNumber)
{
    // The numbers are those of the snapshot: 4 is Digit, 22 Nmtoken, 90 Name. They are written out
    // here and not looked up by name, as names repeat in the table.
    struct Row
    {
        int32_t number;
        QoXMLScannerProductionFunction function;
    } rows[] = {
        {4, QoXMLScanner_Digit},     {22, QoXMLScanner_Nmtoken},    {28, QoXMLScanner_Nmtokens},
        {44, QoXMLScanner_S},        {49, QoXMLScanner_NCName},     {59, QoXMLScanner_CombiningChar},
        {63, QoXMLScanner_Letter},   {64, QoXMLScanner_BaseChar},   {67, QoXMLScanner_Ideographic},
        {85, QoXMLScanner_Char},     {87, QoXMLScanner_NCNameChar}, {90, QoXMLScanner_Name},
        {93, QoXMLScanner_NameChar},
    };
    // Compares function addresses and calls nothing, so no scanner state or input is needed. The
    // number is printed on a mismatch to show which row is meant.
    for (const Row& r : rows)
        EXPECT_EQ(GetProductionFunction(r.number), r.function) << r.number;
}

// Ignore and Extender are entries of the table that never match.
TEST(QoXMLScannerProductionTable, IgnoreAndExtenderShareOneFunctionThatMatchesNothing)
{
    // Taken from the table by number, so the test holds whatever the shared function is called.
    // Number 43 is Ignore and 62 is Extender in the snapshot.
    QoXMLScannerProductionFunction ignore = GetProductionFunction(43);
    // Must stop the test on null, because the pointer is called further down.
    ASSERT_NE(ignore, nullptr);
    EXPECT_EQ(GetProductionFunction(62), ignore);
    QoXMLScannerState state;
    // The state gets an empty buffer and a position of 0. That is enough here, as the call is
    // expected to report no match and to leave the caller's position where it was.
    state.Init(QoTextFrameBuffer(), nullptr);
    uint64_t position = 0;
    EXPECT_FALSE(ignore(&position, &state));
    EXPECT_EQ(position, 0u);
}

// Does for the tokens what NamesMatchTheSnapshot does for the productions, with the kind as a
// second column. The kind matters because it decides how a text is meant: rows 5 and 64 both read
// S, but the first is a symbol of kind 2 and the second a literal of kind 0.
TEST(QoXMLScannerTokenTable, RowsMatchTheSnapshot)
{
    std::u16string actual;
    // Token indexes start at 0, unlike production numbers, so the count is one past the last row.
    // The snapshot ends at row 165, which needs a count of 166.
    for (int32_t i = 0; i < QoXMLScannerTokenCount; ++i)
    {
        const QoXMLScannerToken& t = GetExpectedToken(i);
        // Index and kind are plain ASCII digits and can be widened unit by unit below. Row 36, of
        // kind 1, becomes "36 1 [0-9]". The token text may itself hold blanks, as in row 29, so
        // just the first two blanks of a line separate columns.
        const std::string head = std::to_string(i) + " " + std::to_string(t.kind) + " ";
        actual += std::u16string(head.begin(), head.end()) + t.text + u"\n";
    }
    // The order of rows is part of what is checked. Expected-token lists refer to tokens by index,
    // so inserting a row in the middle would make existing indexes name other tokens; a row added
    // at the end leaves them valid.
    EXPECT_TRUE(actual == tokenSnapshot);
}

// The rows whose text the table cannot spell with ordinary quotes, checked one unit at a time.
TEST(QoXMLScannerTokenTable, RowsWithQuotesAndBackslash)
{
    // Spells the expected texts as lists of single units, so the check does not rest on the
    // escapes in the snapshot. Row 76 is put together from pieces and reads PubidChar - "'" ) when
    // joined. The rows also tie the kind constants to the snapshot's numbers: literal 0, character
    // class 1, symbol 2, expression 3.
    struct Row
    {
        // Index into the token table, counted from 0; it is a different numbering from that of the
        // productions. Digit, for example, is token 133 but production 4.
        int32_t index;
        std::u16string text;
        int32_t kind;
    } rows[] = {
        {33, {u'"'}, QoXMLScannerToken::KindLiteral},
        {34, {u'\''}, QoXMLScannerToken::KindLiteral},
        {39, {u'[', u'^', u'<', u'&', u'"', u']'}, QoXMLScannerToken::KindCharClass},
        {40, {u'[', u'^', u'<', u'&', u'\'', u']'}, QoXMLScannerToken::KindCharClass},
        {74, {u'[', u'^', u'"', u']'}, QoXMLScannerToken::KindCharClass},
        {76, u"PubidChar - " + std::u16string{u'"', u'\'', u'"'} + u" )", QoXMLScannerToken::KindExpression},
        {83, {u'[', u'^', u'%', u'&', u'"', u']'}, QoXMLScannerToken::KindCharClass},
        {165, {u'\\'}, QoXMLScannerToken::KindLiteral},
        {5, u"S", QoXMLScannerToken::KindSymbol},
        {64, u"S", QoXMLScannerToken::KindLiteral},
        {139, u"0x20", QoXMLScannerToken::KindLiteral},
    };
    // Looks up each row and checks text and kind apart, so a failure tells which of the two is
    // wrong. EXPECT lets the remaining rows run after a mismatch.
    for (const Row& r : rows)
    {
        // Building a string from the table's text reads up to the terminating zero, so a missing
        // or an extra unit fails as well as a wrong one. Row 139 must be the four characters 0x20,
        // not a blank.
        EXPECT_TRUE(std::u16string(GetExpectedToken(r.index).text) == r.text) << r.index;
        EXPECT_EQ(GetExpectedToken(r.index).kind, r.kind) << r.index;
    }
}

// Checks rules that hold over the whole token table: kinds lie between 0 and 3, no text is empty,
// no literal occurs twice, and an index outside the table gives an empty text.
TEST(QoXMLScannerTokenTable, KindsAndBounds)
{
    // Collects the literals met so far. Other kinds stay out because their texts may repeat: the
    // symbol content stands in rows 122 and 150, CharData in rows 20 and 138.
    std::set<std::u16string> literals;
    int symbols = 0;
    for (int32_t i = 0; i < QoXMLScannerTokenCount; ++i)
    {
        const QoXMLScannerToken& t = GetExpectedToken(i);
        ASSERT_GE(t.kind, 0);
        ASSERT_LE(t.kind, 3);
        // An empty text is the answer for an index outside the table, as the loop at the end
        // checks. A real row with an empty text could not be told from a missing one.
        ASSERT_NE(t.text[0], 0) << i;
        if (t.kind == QoXMLScannerToken::KindLiteral)
        {
            // insert returns a pair whose second member is false when the text was already there.
            // Symbol S and literal S do not clash, as the symbol is never put into the set.
            EXPECT_TRUE(literals.insert(t.text).second) << "literal twice: row " << i;
        }
        // The comparison gives 0 or 1, so this counts the rows of kind symbol.
        symbols += t.kind == QoXMLScannerToken::KindSymbol;
    }
    // The number of kind 2 rows in the snapshot. It has to be raised together with the snapshot
    // when a symbol is added; a new literal leaves it as it is.
    EXPECT_EQ(symbols, 32);
    // One index below the table, the first one past its last row 165, and one far beyond. The
    // lookup must still return a token whose text can be read, so its first unit is the
    // terminating zero. When a token is added, 166 becomes a valid index and this value has to
    // move up.
    for (int32_t i : {-1, 166, 1000})
        EXPECT_EQ(GetExpectedToken(i).text[0], 0) << i;
}
} // namespace

} // namespace qoxmlscannerproductiontabletest
