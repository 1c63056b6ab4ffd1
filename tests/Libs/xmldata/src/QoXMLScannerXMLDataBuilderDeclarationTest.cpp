// The data-tree builder on the events of DTD declarations. The declaration productions are not part
// of the scanner yet, so each test plays the events that the scanner raises for its text (the
// records and positions the declaration productions document) and checks the tree and the ranges.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"
#include "tests/Libs/xmldata/src/DataBuilderTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerxmldatabuilderdeclarationtest
{
using namespace databuildertest;

namespace
{
using B = QoXMLScannerXMLBuilder;

// Each test keeps the holder in a local declared before its EventFeeder, which is given just the
// raw pointer from get(). Locals are destroyed in reverse order, so the feeder goes before the
// holder.
NodeHolder NewDTD()
{
    return NodeHolder(QoXMLDataInitializer::Instance().CreateDTDDocStruct());
}

// Steps along the sibling links, counting from 0. An index equal to or beyond the number of
// children gives nullptr, because the walk stops at the end position and the last line tests for
// it again: with three children, index 3 steps three times and stands on the end.
QoXMLData* Child(const QoXMLData* node, int index)
{
    QoXMLDataChildPos pos = node->BeginChildren();
    for (int i = 0; i < index && !node->IsEnd(pos); ++i)
        pos = pos->next;
    return node->IsEnd(pos) ? nullptr : pos->node;
}

// Production numbers of the records below.
enum
{
    // The numbers go into the match records passed to Match, Span and SetLastMatch. An error
    // raised from a record carries the number back, as the failing ATTLIST test checks with
    // PAttlistDecl.
    PName = 90,
    PNmtoken = 22,
    PStringType = 29,
    PTokenizedType = 18,
    PEnumeratedType = 52,
    PAttValue = 71,
    PAttDef = 56,
    PAttlistDecl = 34,
    PElementDecl = 9,
    PContentSpec = 77,
    PMixed = 45,
    PCp = 55,
    PSeq = 24,
    PChoice = 14,
    PChildren = 2,
    PEntityDecl = 5,
    PEntityValue = 86,
    PExternalID = 78,
    PSystemLiteral = 30,
    PPubidLiteral = 66,
    PNDataDecl = 46,
    PNotationDecl = 36,
    PPEReference = 61,
    PIncludeSect = 40,
    PIgnoreSect = 80,
    PDoctype = 38,
};

// One declaration with three attributes becomes three sibling A0 nodes, each repeating the element
// name e. The element name arrives once, so the builder has to carry it over to the second and
// third definition.
TEST(QoXMLScannerXMLDataBuilderDeclarations, AttlistWithTwoDefinitions)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ATTLIST e a CDATA #IMPLIED b (x|y) \"x\" c NMTOKENS #FIXED 'n'>", dtd.get());
    f.At(&B::OnAttlistDeclStart, f.Find(u"A"));
    f.Span(&B::OnName, PName, u"e");
    f.Span(&B::OnName, PName, u"a");
    f.Span(&B::OnStringType, PStringType, u"CDATA");
    const uint64_t implied = f.Find(u"#IMPLIED");
    f.At(&B::OnDefaultDecl, implied);
    // Record ends are inclusive: '#' is at 20 and the keyword has 8 units, so implied + 7 = 27 is
    // its last one. The record begins at 11, the white space before the name, because the AttDef
    // production takes in its leading space.
    f.Match(&B::OnAttDefEnd, PAttDef, f.Pos(u" a"), implied + 7);
    f.Span(&B::OnName, PName, u"b");
    const uint64_t open = f.Find(u"(");
    f.At(&B::OnEnumerationStart, open);
    f.Span(&B::OnNmtoken, PNmtoken, u"x");
    f.Span(&B::OnNmtoken, PNmtoken, u"y");
    f.Match(&B::OnEnumeratedTypeEnd, PEnumeratedType, open, f.Find(u")"));
    // Searched for with its quotes, so that the default value is found and not the x inside the
    // enumeration. quote + 2 is then the closing quote.
    const uint64_t quote = f.Find(u"\"x\"");
    f.At(&B::OnDefaultDecl, quote);
    f.Match(&B::OnAttValueEnd, PAttValue, quote, quote + 2);
    f.At(&B::OnAttDefEnd, quote + 2);
    f.Span(&B::OnName, PName, u"c");
    f.Span(&B::OnTokenizedType, PTokenizedType, u"NMTOKENS");
    const uint64_t fixed = f.Find(u"#FIXED");
    // A #FIXED default raises OnDefaultDecl twice, at the '#' and again at the opening quote of
    // the value. This gives two nodes, A16 for the keyword and A17 for the value.
    f.At(&B::OnDefaultDecl, fixed);
    const uint64_t apos = f.Find(u"'n'");
    f.At(&B::OnDefaultDecl, apos);
    // After #FIXED the value's record starts at the '#'.
    f.Match(&B::OnAttValueEnd, PAttValue, fixed, apos + 2);
    f.At(&B::OnAttDefEnd, apos + 2);
    f.Whole(&B::OnAttlistDeclEnd, PAttlistDecl);

    // The number after A is the node's type code. Here 0 is a definition, 1 its attribute name, 2
    // CDATA, 9 NMTOKENS, 11 an enumeration, 13 one of its values, 15 #IMPLIED, 16 #FIXED and 17
    // the default value. The text after the colon is what the node holds.
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(A0 e(A1:a,A2,A15),A0 e(A1:b,A11,A13:x,A13:y,A17:x),"
                                       "A0 e(A1:c,A9,A16,A17:n))");
    // After the last definition the builder still stands ready for another attribute name, yet no
    // empty fourth A0 node may appear in the tree. The end of an ELEMENT declaration, in contrast,
    // leaves DeclOutside.
    EXPECT_EQ(f.state.declarationState, QoXMLScannerXMLDataBuilder::DeclAttributeName);

    // The declaration node spans the declaration; each piece its own text.
    const QoXMLData* first = Child(dtd.get(), 0);
    EXPECT_EQ(SourceOf(f.source, first), f.source);
    const char16_t* expected[] = {u"a", u"CDATA", u"#IMPLIED"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SourceOf(f.source, Child(first, i)), expected[i]);
    const QoXMLData* second = Child(dtd.get(), 1);
    EXPECT_EQ(SourceOf(f.source, Child(second, 0)), u"b");
    // The children of b are the name, the enumeration, x, y and the default. Index 2 is therefore
    // the x between the parentheses and index 4 the one from the default value, whose range leaves
    // out the quotes.
    EXPECT_EQ(SourceOf(f.source, Child(second, 2)), u"x");
    EXPECT_EQ(SourceOf(f.source, Child(second, 4)), u"x");
    const QoXMLData* third = Child(dtd.get(), 2);
    EXPECT_EQ(SourceOf(f.source, Child(third, 1)), u"NMTOKENS");
    EXPECT_EQ(SourceOf(f.source, Child(third, 2)), u"#FIXED");
    EXPECT_EQ(SourceOf(f.source, Child(third, 3)), u"n");
    // The keep-from mark moved past the declaration.
    EXPECT_EQ(f.buffer->GetKeepFromMark(), f.source.size());
}

// All seven keywords arrive through the same event with the same production number, so the type
// code has to come from the matched text. A comparison by prefix would not do: ID begins IDREF,
// which begins IDREFS, and NMTOKEN begins NMTOKENS.
TEST(QoXMLScannerXMLDataBuilderDeclarations, TokenizedTypesByKeyword)
{
    const struct
    {
        const char16_t* keyword;
        int32_t code;
    } rows[] = {
        {u"ID", 3},       {u"IDREF", 4},   {u"IDREFS", 5},   {u"ENTITY", 6},
        {u"ENTITIES", 7}, {u"NMTOKEN", 8}, {u"NMTOKENS", 9},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Utf8(row.keyword));
        NodeHolder dtd = NewDTD();
        EventFeeder f(u"<!ATTLIST e a " + std::u16string(row.keyword) + u" #REQUIRED>", dtd.get());
        f.At(&B::OnAttlistDeclStart, 2);
        f.Span(&B::OnName, PName, u"e");
        f.Span(&B::OnName, PName, u"a");
        f.Span(&B::OnTokenizedType, PTokenizedType, row.keyword);
        f.At(&B::OnDefaultDecl, f.Find(u"#REQUIRED"));
        // No OnAttDefEnd was raised for the definition, so the end of the declaration alone has to
        // leave it complete, with its type and its presence.
        f.Whole(&B::OnAttlistDeclEnd, PAttlistDecl);
        const QoXMLData* definition = Child(dtd.get(), 0);
        ASSERT_NE(definition, nullptr);
        // Only the third child is tested for null below. Children are counted in order, so when
        // the third exists the second does as well, and type can be used. The casts are unchecked
        // and rely on both children being attribute-list nodes.
        auto* type = static_cast<QoXMLDataDefAttlist*>(Child(definition, 1));
        auto* presence = static_cast<QoXMLDataDefAttlist*>(Child(definition, 2));
        ASSERT_NE(presence, nullptr);
        EXPECT_EQ(type->GetTypeCode(), row.code);
        EXPECT_EQ(presence->GetTypeCode(), QoXMLDataDefAttlist::TypeRequired);
        EXPECT_EQ(SourceOf(f.source, presence), u"#REQUIRED");
    }
}

// The notation names come through OnName, the same event that delivers the element and attribute
// names. What tells them apart is the OnNotationTypeStart before them: gif and png become A13
// values beneath the definition and start no new attribute.
TEST(QoXMLScannerXMLDataBuilderDeclarations, NotationTypeNamesAreValues)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ATTLIST img fmt NOTATION (gif|png) #IMPLIED>", dtd.get());
    f.At(&B::OnAttlistDeclStart, 2);
    f.Span(&B::OnName, PName, u"img");
    f.Span(&B::OnName, PName, u"fmt");
    const uint64_t notation = f.Find(u"NOTATION");
    f.At(&B::OnNotationTypeStart, notation + 1);
    f.Span(&B::OnName, PName, u"gif");
    f.Span(&B::OnName, PName, u"png");
    f.Match(&B::OnEnumeratedTypeEnd, PEnumeratedType, notation, f.Find(u")"));
    // The flag holds for the parenthesised list alone. It has to be clear once the ')' is
    // reported, before the default and the name of any further attribute arrive.
    EXPECT_FALSE(f.state.HasFlag(QoXMLScannerState::FlagNotationOpen));
    f.At(&B::OnDefaultDecl, f.Find(u"#"));
    f.Whole(&B::OnAttlistDeclEnd, PAttlistDecl);
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(A0 img(A1:fmt,A10,A13:gif,A13:png,A15))");
}

// The scanner reports the name inside &amp; through OnName while the value is still open.
// OnReferenceStart comes first, so the builder can leave that name alone; the value is then taken
// from the source in one piece, with the reference unexpanded.
TEST(QoXMLScannerXMLDataBuilderDeclarations, EntityNameInDefaultValueStaysInTheValue)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ATTLIST e a CDATA 'v&amp;w'>", dtd.get());
    f.At(&B::OnAttlistDeclStart, 2);
    f.Span(&B::OnName, PName, u"e");
    f.Span(&B::OnName, PName, u"a");
    f.Span(&B::OnStringType, PStringType, u"CDATA");
    const uint64_t quote = f.Find(u"'");
    f.At(&B::OnDefaultDecl, quote);
    const uint64_t amp = f.Find(u"&");
    f.At(&B::OnReferenceStart, amp);
    f.Span(&B::OnName, PName, u"amp");
    f.Match(&B::OnReference, 20, amp, f.Find(u";"));
    // The search for the quote together with '>' finds the closing quote, which is the last unit
    // of the record. The node's text leaves out both quotes.
    f.Match(&B::OnAttValueEnd, PAttValue, quote, f.Find(u"'>"));
    f.Whole(&B::OnAttlistDeclEnd, PAttlistDecl);
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(A0 e(A1:a,A2,A17:v&amp;w))");
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, ElementContentModels)
{
    {
        NodeHolder dtd = NewDTD();
        EventFeeder f(u"<!ELEMENT e ((a|b)*, c?)>", dtd.get());
        f.At(&B::OnElementDeclStart, f.Find(u"L"));
        f.Span(&B::OnName, PName, u"e");
        // The outer group opens with OnContentSpecStart and has no OnCpStart of its own; the inner
        // group, one unit further on, is a particle and has one. Here outer is 12, the inner '('
        // 13 and its ')' 17.
        const uint64_t outer = f.Find(u"((");
        f.At(&B::OnContentSpecStart, outer);
        f.At(&B::OnCpStart, outer + 1);
        for (const char16_t* name : {u"a", u"b"})
        {
            const uint64_t at = f.Find(name);
            f.At(&B::OnCpStart, at).Match(&B::OnName, PName, at, at).Match(&B::OnCpEnd, PCp, at, at);
        }
        // The choice's record ends at the ')' and the particle's record after it ends one unit
        // later, at the '*'. The occurrence sign lies in the particle's record alone, so OnCpEnd
        // is where the builder can learn it.
        f.Match(&B::OnChoiceEnd, PChoice, outer + 1, f.Find(u")"));
        f.Match(&B::OnCpEnd, PCp, outer + 1, f.Find(u"*"));
        // After the ',' a particle is first tried at the white space.
        f.At(&B::OnCpStart, f.Find(u" c"));
        // The second OnCpStart, with no OnCpEnd since the one at the white space, has to move the
        // start of the particle and not open another. That is why the range checked below is "c?"
        // without the leading space.
        const uint64_t c = f.Find(u"c");
        f.At(&B::OnCpStart, c).Match(&B::OnName, PName, c, c).Match(&B::OnCpEnd, PCp, c, c + 1);
        const uint64_t last = f.Pos(u")>");
        f.Match(&B::OnSeqEnd, PSeq, outer, last);
        f.Match(&B::OnChildrenEnd, PChildren, outer, last);
        f.Match(&B::OnContentSpecEnd, PContentSpec, outer, last);
        f.Whole(&B::OnElementDeclEnd, PElementDecl);
        // After the slash come the content type and the occurrence. Type 2 is a sequence, 3 a
        // choice and 0 a plain name; occurrence 0 is once, 1 is '?', 2 is '+' and 3 is '*'. So
        // (a|b)* reads 3.3 and c? reads 0.1.
        EXPECT_EQ(DescribeTree(dtd.get()), "#2:(E e/2.0(E /3.3(E a/0.0,E b/0.0),E c/0.1))");
        EXPECT_EQ(f.state.declarationState, QoXMLScannerXMLDataBuilder::DeclOutside);
        const QoXMLData* decl = Child(dtd.get(), 0);
        EXPECT_EQ(SourceOf(f.source, decl), f.source);
        EXPECT_EQ(SourceOf(f.source, Child(decl, 0)), u"(a|b)*");
        EXPECT_EQ(SourceOf(f.source, Child(decl, 1)), u"c?");
    }
    {
        // A group of one particle is kept as a choice.
        NodeHolder dtd = NewDTD();
        EventFeeder f(u"<!ELEMENT e ((a)+)>", dtd.get());
        f.At(&B::OnElementDeclStart, 4);
        f.Span(&B::OnName, PName, u"e");
        const uint64_t outer = f.Find(u"((");
        f.At(&B::OnContentSpecStart, outer);
        f.At(&B::OnCpStart, outer + 1);
        const uint64_t a = f.Find(u"a");
        f.At(&B::OnCpStart, a).Match(&B::OnName, PName, a, a).Match(&B::OnCpEnd, PCp, a, a);
        f.Match(&B::OnSeqEnd, PSeq, outer + 1, f.Find(u")"));
        f.Match(&B::OnCpEnd, PCp, outer + 1, f.Find(u"+"));
        const uint64_t last = f.Pos(u")>");
        f.Match(&B::OnSeqEnd, PSeq, outer, last);
        f.Match(&B::OnChildrenEnd, PChildren, outer, last);
        f.Whole(&B::OnElementDeclEnd, PElementDecl);
        // Both groups end with OnSeqEnd and hold one particle, but only the inner one turns into a
        // choice, 3.2 with its '+'. The group that is the declaration's whole content model stays
        // a sequence, 2.0.
        EXPECT_EQ(DescribeTree(dtd.get()), "#2:(E e/2.0(E /3.2(E a/0.0)))");
    }
}

// #PCDATA without a '*' gives type 0 and with one gives type 1, whether or not names follow. EMPTY
// is 4 and ANY is 5. The names of a mixed model become children without any particle events.
TEST(QoXMLScannerXMLDataBuilderDeclarations, MixedEmptyAndAny)
{
    const struct
    {
        const char16_t* text;
        std::vector<const char16_t*> names; // of the Mixed form
        const char* tree;
    } rows[] = {
        {u"<!ELEMENT p (#PCDATA|em|b)*>", {u"em", u"b"}, "#2:(E p/1.0(E em/0.0,E b/0.0))"},
        {u"<!ELEMENT p (#PCDATA)>", {}, "#2:(E p/0.0)"},
        {u"<!ELEMENT p (#PCDATA)*>", {}, "#2:(E p/1.0)"},
        {u"<!ELEMENT br EMPTY>", {}, "#2:(E br/4.0)"},
        {u"<!ELEMENT any ANY>", {}, "#2:(E any/5.0)"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Utf8(row.text));
        NodeHolder dtd = NewDTD();
        EventFeeder f(row.text, dtd.get());
        f.At(&B::OnElementDeclStart, 4);
        // The name starts at 10 in every row, after "<!ELEMENT ". For br the next space is at 12,
        // so the name's record runs from 10 to 11 and the content specification starts at 13.
        const uint64_t space = f.Pos(u" ", 10);
        f.Match(&B::OnName, PName, 10, space - 1);
        const uint64_t spec = space + 1;
        // The last unit before the closing '>', since record ends are inclusive. A '*' after the
        // parenthesis is therefore inside the record.
        const uint64_t last = f.source.size() - 2;
        f.At(&B::OnContentSpecStart, spec);
        f.cursor = spec;
        for (const char16_t* name : row.names)
            f.Span(&B::OnName, PName, name);
        // EMPTY and ANY raise no event of their own. They go straight to OnContentSpecEnd, where
        // just the text of the record tells one from the other.
        if (f.source[spec] == u'(')
            f.Match(&B::OnMixedEnd, PMixed, spec, last);
        f.Match(&B::OnContentSpecEnd, PContentSpec, spec, last);
        f.Whole(&B::OnElementDeclEnd, PElementDecl);
        EXPECT_EQ(DescribeTree(dtd.get()), row.tree);
    }
}

// Six declarations stand in one text, so each record has to start at its own '<' and not at 0. The
// events run in source order, and nothing of one declaration may carry over into the next.
TEST(QoXMLScannerXMLDataBuilderDeclarations, EntitiesAndNotations)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ENTITY % pe \"x%y;\">"
                  u"<!ENTITY g SYSTEM \"a.gif\" NDATA gif>"
                  u"<!ENTITY h PUBLIC \"-//p\" 'h.xml'>"
                  u"<!NOTATION gif PUBLIC \"-//gif\" \"viewer\">"
                  u"<!NOTATION png PUBLIC '-//png'>"
                  u"<!NOTATION jpg SYSTEM 'jv'>",
                  dtd.get());
    // A parameter entity is named from its '%'.
    uint64_t start = f.Find(u"<!ENTITY % pe");
    f.At(&B::OnEntityDeclStart, start + 3);
    f.At(&B::OnPEDeclStart, f.Find(u"%"));
    f.Span(&B::OnName, PName, u"pe");
    f.Span(&B::OnEntityValue, PEntityValue, u"\"x%y;\"");
    f.Match(&B::OnEntityDeclEnd, PEntityDecl, start, f.Find(u">"));

    start = f.Find(u"<!ENTITY g");
    f.At(&B::OnEntityDeclStart, start + 3);
    f.Span(&B::OnName, PName, u"g");
    const uint64_t system = f.Find(u"SYSTEM");
    f.At(&B::OnExternalIDStart, system);
    f.Span(&B::OnSystemLiteral, PSystemLiteral, u"\"a.gif\"");
    // Ends the record at the closing quote of "a.gif", before the NDATA part. That part is a
    // record of its own, which begins at the white space in front of the keyword.
    f.Match(&B::OnExternalID, PExternalID, system, f.Find(u"\" N"));
    uint64_t close = f.Pos(u">", start);
    f.Match(&B::OnNDataDecl, PNDataDecl, f.Find(u" NDATA"), close - 1);
    f.Match(&B::OnEntityDeclEnd, PEntityDecl, start, close);

    start = f.Find(u"<!ENTITY h");
    f.At(&B::OnEntityDeclStart, start + 3);
    f.Span(&B::OnName, PName, u"h");
    const uint64_t pub = f.Find(u"PUBLIC");
    f.At(&B::OnExternalIDStart, pub);
    f.Span(&B::OnPubidLiteral, PPubidLiteral, u"\"-//p\"");
    f.Span(&B::OnSystemLiteral, PSystemLiteral, u"'h.xml'");
    close = f.Pos(u">", start);
    f.Match(&B::OnExternalID, PExternalID, pub, close - 1);
    f.Match(&B::OnEntityDeclEnd, PEntityDecl, start, close);

    start = f.Find(u"<!NOTATION gif");
    f.At(&B::OnNotationDeclStart, start + 2);
    f.Span(&B::OnName, PName, u"gif");
    const uint64_t npub = f.Find(u"PUBLIC");
    f.At(&B::OnExternalIDStart, npub);
    f.Span(&B::OnPubidLiteral, PPubidLiteral, u"\"-//gif\"");
    f.Span(&B::OnSystemLiteral, PSystemLiteral, u"\"viewer\"");
    close = f.Pos(u">", start);
    f.Match(&B::OnExternalID, PExternalID, npub, close - 1);
    f.Match(&B::OnNotationDeclEnd, PNotationDecl, start, close);

    // The PUBLIC form without a system literal raises no OnExternalID.
    start = f.Find(u"<!NOTATION png");
    f.At(&B::OnNotationDeclStart, start + 2);
    f.Span(&B::OnName, PName, u"png");
    f.At(&B::OnExternalIDStart, f.Find(u"PUBLIC"));
    f.Span(&B::OnPubidLiteral, PPubidLiteral, u"'-//png'");
    // With no OnExternalID before it, the end of the declaration has to find the value complete
    // from the keyword and the public literal alone.
    f.Match(&B::OnNotationDeclEnd, PNotationDecl, start, f.Find(u">"));

    start = f.Find(u"<!NOTATION jpg");
    f.At(&B::OnNotationDeclStart, start + 2);
    f.Span(&B::OnName, PName, u"jpg");
    const uint64_t nsys = f.Find(u"SYSTEM");
    f.At(&B::OnExternalIDStart, nsys);
    f.Span(&B::OnSystemLiteral, PSystemLiteral, u"'jv'");
    close = f.Pos(u">", start);
    f.Match(&B::OnExternalID, PExternalID, nsys, close - 1);
    f.Match(&B::OnNotationDeclEnd, PNotationDecl, start, close);

    // Literals keep the quotes they were written with, double or single, and the reference %y; in
    // the first value stays unexpanded. The notation name after NDATA is part of the value of g.
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(ENTITY % pe=\"x%y;\","
                                       "ENTITY g=SYSTEM \"a.gif\" NDATA gif,"
                                       "ENTITY h=PUBLIC \"-//p\" 'h.xml',"
                                       "NOTATION gif=PUBLIC \"-//gif\" \"viewer\","
                                       "NOTATION png=PUBLIC '-//png',"
                                       "NOTATION jpg=SYSTEM 'jv')");
    // Each declaration spans its markup.
    size_t from = 0;
    // Walks the nodes and the text side by side. Cutting at each '>' works because the
    // declarations touch one another and no literal here contains that character. The first one
    // ends at 21, just behind its '>', and the second starts there.
    for (QoXMLDataChildPos pos = dtd->BeginChildren(); !dtd->IsEnd(pos); pos = pos->next)
    {
        const size_t end = f.source.find(u'>', from) + 1;
        EXPECT_EQ(SourceOf(f.source, pos->node), f.source.substr(from, end - from));
        from = end;
    }
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, DoctypeExternalIDs)
{
    const struct
    {
        const char16_t* text;
        const char16_t* keyword;
        const char16_t* publicLiteral; // null for SYSTEM
        const char16_t* systemLiteral;
        const char* tree;
    } rows[] = {
        {u"<!DOCTYPE r PUBLIC \"-//p\" \"r.dtd\">", u"PUBLIC", u"\"-//p\"", u"\"r.dtd\"",
         "#2:(DOCTYPE r(ID PUBLIC=\"-//p\" \"r.dtd\"))"},
        {u"<!DOCTYPE r SYSTEM 'r.dtd'>", u"SYSTEM", nullptr, u"'r.dtd'", "#2:(DOCTYPE r(ID SYSTEM='r.dtd'))"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Utf8(row.text));
        NodeHolder dtd = NewDTD();
        EventFeeder f(row.text, dtd.get());
        f.At(&B::OnDoctypeStart, 2);
        f.Span(&B::OnName, PName, u"r");
        const uint64_t id = f.Find(row.keyword);
        f.At(&B::OnExternalIDStart, id);
        if (row.publicLiteral != nullptr)
            f.Span(&B::OnPubidLiteral, PPubidLiteral, row.publicLiteral);
        f.Span(&B::OnSystemLiteral, PSystemLiteral, row.systemLiteral);
        // The literal's closing quote is the second to last unit, so the record leaves out the '>'
        // of the DOCTYPE.
        f.Match(&B::OnExternalID, PExternalID, id, f.source.size() - 2);
        f.Whole(&B::OnDoctypeEnd, PDoctype);
        EXPECT_EQ(DescribeTree(dtd.get()), row.tree);
        const QoXMLData* doctype = Child(dtd.get(), 0);
        EXPECT_EQ(SourceOf(f.source, doctype), f.source);
        // The identifier's range runs from its keyword up to, but not including, the '>'. For the
        // SYSTEM row id is 12 and the text has 27 units, so the length is 27 - 1 - 12 = 14, which
        // is SYSTEM 'r.dtd'.
        EXPECT_EQ(SourceOf(f.source, Child(doctype, 0)), f.source.substr(id, f.source.size() - 1 - id));
        // Once the DOCTYPE has ended, the first kept record must have production 0, so that no
        // record of this declaration is left there for what follows.
        EXPECT_EQ(f.state.keptMatches[0].production, 0);
    }
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, ConditionalSectionsAndReferencesStayText)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<![INCLUDE[<!ELEMENT a ANY><![INCLUDE[<!-- c -->]]>]]>%ents;<![IGNORE[ <!junk ]]>",
                  dtd.get());
    // Nothing inside an INCLUDE section is acted on; the whole section is one text.
    f.At(&B::OnIncludeSectStart, 4);
    // These events still arrive while the section is open and have to be passed over: an ELEMENT
    // node here would repeat markup that the section's text already holds.
    f.At(&B::OnElementDeclStart, f.Find(u"L"));
    f.Span(&B::OnName, PName, u"a");
    f.Match(&B::OnElementDeclEnd, PElementDecl, f.Pos(u"<!E"), f.Pos(u">"));
    // The longer search text tells the nested section from the outer one, which is followed by
    // "<!E" and not by "<!--".
    const uint64_t inner = f.Find(u"<![INCLUDE[<!--");
    f.At(&B::OnIncludeSectStart, inner + 4);
    const uint64_t comment = f.Find(u"<!--");
    f.At(&B::OnCommentStart, comment + 2);
    f.Match(&B::OnCommentEnd, 47, comment, f.FindEnd(u"-->"));
    f.Match(&B::OnIncludeSectEnd, PIncludeSect, inner, f.FindEnd(u"]]>"));
    // Two sections were opened and one closed, so the depth is 1 and the builder still suppresses.
    // The text node may be made only when the depth is back at 0; otherwise the nested section
    // would appear as a second text.
    EXPECT_EQ(f.state.suppressionDepth, 1);
    f.Match(&B::OnIncludeSectEnd, PIncludeSect, 0, f.FindEnd(u"]]>"));
    EXPECT_EQ(f.state.suppressionDepth, 0);
    // A reference between declarations is kept as written.
    const uint64_t pe = f.Find(u"%ents;");
    // "%ents;" has six units: the name runs from pe + 1 to pe + 4 and the whole reference from pe
    // to pe + 5. FlagPETrying is not set, as the reference stands between declarations and not
    // inside one.
    f.Match(&B::OnName, PName, pe + 1, pe + 4).Match(&B::OnPEReference, PPEReference, pe, pe + 5);
    const uint64_t ignore = f.Find(u"<![IGNORE");
    f.At(&B::OnIgnoreSectStart, ignore + 4);
    // An IGNORE section has a depth counter apart from that of INCLUDE. What it contains, such as
    // "<!junk", raises no events, so nothing comes between its start and its end.
    EXPECT_EQ(f.state.ignoreDepth, 1);
    f.Match(&B::OnIgnoreSectEnd, PIgnoreSect, ignore, f.source.size() - 1);
    EXPECT_EQ(f.state.ignoreDepth, 0);

    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(\"<![INCLUDE[<!ELEMENT a ANY><![INCLUDE[<!-- c "
                                       "-->]]>]]>\",\"%ents;\",\"<![IGNORE[ <!junk ]]>\")");
    // These nodes hold their source unchanged, so text and range can be compared directly. Default
    // values could not be checked this way, since both leave out the quotes.
    for (QoXMLDataChildPos pos = dtd->BeginChildren(); !dtd->IsEnd(pos); pos = pos->next)
        EXPECT_EQ(Utf8(SourceOf(f.source, pos->node).c_str()), Utf8(pos->node->GetText()));
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, ReferencesInsideDeclarations)
{
    // While the separator tries a reference, names are not taken; the reference stands for the part
    // the declaration expects next.
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ELEMENT %n; %m;><!ATTLIST %e; %a; %t; #IMPLIED><!ENTITY %p; SYSTEM %s;>", dtd.get());
    // Plays one reference in the order the scanner uses: the flag goes up, the bare name and then
    // the whole reference are reported, and the flag comes down. For "%n;" at 10 the name is 11 to
    // 11 and the reference 10 to 12. The flag has to be set before OnName, or n would count as a
    // declared name, and cleared afterwards so that later names count again.
    auto reference = [&f](const char16_t* text)
    {
        f.state.SetFlag(QoXMLScannerState::FlagPETrying);
        const uint64_t at = f.Find(text);
        f.Match(&B::OnName, PName, at + 1, at + std::u16string_view(text).size() - 2);
        f.Match(&B::OnPEReference, PPEReference, at, at + std::u16string_view(text).size() - 1);
        f.state.ClearFlag(QoXMLScannerState::FlagPETrying);
    };
    f.At(&B::OnElementDeclStart, 4);
    reference(u"%n;");
    // The mark has moved to the first unit behind the reference, 13 here, so that the next part of
    // the declaration starts after it.
    EXPECT_EQ(f.state.mark, f.Find(u" %m;"));
    reference(u"%m;");
    f.Match(&B::OnElementDeclEnd, PElementDecl, 0, f.Find(u">"));

    const uint64_t attlist = f.Find(u"<!ATTLIST");
    f.At(&B::OnAttlistDeclStart, attlist + 2);
    // Three references in a row fill the element name, the attribute name and the type, in that
    // order. The type becomes an A12 node, because its kind cannot be known from the reference.
    reference(u"%e;");
    reference(u"%a;");
    reference(u"%t;");
    f.At(&B::OnDefaultDecl, f.Find(u"#IMPLIED"));
    f.Match(&B::OnAttlistDeclEnd, PAttlistDecl, attlist, f.Find(u">"));

    const uint64_t entity = f.Find(u"<!ENTITY");
    f.At(&B::OnEntityDeclStart, entity + 3);
    reference(u"%p;");
    const uint64_t system = f.Find(u"SYSTEM");
    f.At(&B::OnExternalIDStart, system);
    reference(u"%s;");
    f.Match(&B::OnEntityDeclEnd, PEntityDecl, entity, f.Find(u">"));

    // The content model given by a reference is kept as text under type 6. The entity takes %p; as
    // its name and SYSTEM %s; as its value, although no OnExternalID was raised.
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(E %n;/6.0=%m;,A0 %e;(A1:%a;,A12:%t;,A15),ENTITY %p;=SYSTEM %s;)");
}

// After a resynchronisation the pieces collected so far cannot be relied on, so the end of the
// declaration splits the source text itself. Each quoted literal closes a definition: the text
// before it becomes the A1 node, type included, and the literal the A17 node. What is left after
// the last literal forms a definition of its own.
TEST(QoXMLScannerXMLDataBuilderDeclarations, ResynchronisedAttlistIsSplitAgain)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ATTLIST e a CDATA \"x\" b CDATA #IMPLIED>", dtd.get());
    f.At(&B::OnAttlistDeclStart, 2);
    f.Span(&B::OnName, PName, u"e");
    f.Span(&B::OnName, PName, u"a");
    f.Span(&B::OnStringType, PStringType, u"CDATA");
    // The declaration took in a reference and failed; the scanner skipped to its '>'.
    f.state.SetFlag(QoXMLScannerState::FlagResynchronised);
    f.Whole(&B::OnAttlistDeclEnd, PAttlistDecl);
    // The end of the declaration uses up the flag, so that the next declaration is not split again
    // by mistake.
    EXPECT_FALSE(f.state.HasFlag(QoXMLScannerState::FlagResynchronised));
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(A0 e(A1:a CDATA,A17:x),A0 e(A1:b CDATA #IMPLIED))");
    const QoXMLData* first = Child(dtd.get(), 0);
    EXPECT_EQ(SourceOf(f.source, Child(first, 0)), u"a CDATA");
    EXPECT_EQ(SourceOf(f.source, Child(first, 1)), u"x");
    EXPECT_EQ(SourceOf(f.source, Child(Child(dtd.get(), 1), 0)), u"b CDATA #IMPLIED");
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, ResynchronisedAttlistKeepsCompletedDefinitions)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ATTLIST e a CDATA #IMPLIED b %t; 'y'>", dtd.get());
    f.At(&B::OnAttlistDeclStart, 2);
    f.Span(&B::OnName, PName, u"e");
    f.Span(&B::OnName, PName, u"a");
    f.Span(&B::OnStringType, PStringType, u"CDATA");
    const uint64_t implied = f.Find(u"#IMPLIED");
    f.At(&B::OnDefaultDecl, implied);
    // This event is what saves the first definition: being complete, it keeps its separate nodes
    // A1, A2 and A15. The text is split again from b onwards only, which gives "b %t;" and the
    // value y.
    f.At(&B::OnAttDefEnd, implied + 7);
    f.Span(&B::OnName, PName, u"b");
    f.state.SetFlag(QoXMLScannerState::FlagResynchronised);
    f.Whole(&B::OnAttlistDeclEnd, PAttlistDecl);
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(A0 e(A1:a,A2,A15),A0 e(A1:b %t;,A17:y))");
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, ResynchronisedAttlistThatDoesNotSplitFailsTheRun)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ATTLIST e a CDATA \"x\" \"y\">", dtd.get());
    f.At(&B::OnAttlistDeclStart, 2);
    f.Span(&B::OnName, PName, u"e");
    f.Span(&B::OnName, PName, u"a");
    f.state.SetFlag(QoXMLScannerState::FlagResynchronised);
    // The record and the position are set by hand and the builder is called directly, so that the
    // exception it throws can be caught and examined here.
    f.state.SetLastMatch(PAttlistDecl, 0, f.source.size() - 1);
    uint64_t position = f.source.size() - 1;
    try
    {
        f.builder.OnAttlistDeclEnd(&f.state, &position);
        FAIL() << "no error";
    }
    catch (const QoXMLScannerError& error)
    {
        EXPECT_EQ(error.kind, QoXMLScannerError::KindSyntax);
        EXPECT_EQ(error.production, PAttlistDecl);
        // The first literal closes the definition of a, so the second one, at 24, has no attribute
        // text in front of it. The error points there, with length 0, and not at the start of the
        // declaration.
        EXPECT_EQ(error.position, f.source.find(u"\"y\""));
        EXPECT_EQ(error.length, 0u);
        // The token list ends with TokenListEnd and has no separate length. The null test has to
        // stop the run, since the lines below index into the list.
        ASSERT_NE(error.expectedTokens, nullptr);
        EXPECT_EQ(error.expectedTokens[0], 10);
        EXPECT_EQ(error.expectedTokens[1], 55);
        EXPECT_EQ(error.expectedTokens[2], 5);
        EXPECT_EQ(error.expectedTokens[3], QoXMLScannerError::TokenListEnd);
    }
    // The definition's pieces are gone already.
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(A0 e)");
}

TEST(QoXMLScannerXMLDataBuilderDeclarations, ResynchronisedElementAndEntityKeepTheirText)
{
    NodeHolder dtd = NewDTD();
    EventFeeder f(u"<!ELEMENT e ( a , %m; b )><!ENTITY v %w; junk >", dtd.get());
    f.At(&B::OnElementDeclStart, 4);
    f.Span(&B::OnName, PName, u"e");
    f.At(&B::OnContentSpecStart, f.Find(u"("));
    const uint64_t a = f.Find(u"a");
    // The particle is left open, without an OnCpEnd, as when the scanner gives up in the middle of
    // a model. The node begun for a must not remain beside the text that replaces the model.
    f.At(&B::OnCpStart, a).Match(&B::OnName, PName, a, a);
    f.state.SetFlag(QoXMLScannerState::FlagResynchronised);
    f.Match(&B::OnElementDeclEnd, PElementDecl, 0, f.Find(u">"));
    EXPECT_FALSE(f.state.HasFlag(QoXMLScannerState::FlagResynchronised));

    const uint64_t entity = f.Find(u"<!ENTITY");
    f.At(&B::OnEntityDeclStart, entity + 3);
    f.Span(&B::OnName, PName, u"v");
    f.state.SetFlag(QoXMLScannerState::FlagPETrying);
    f.Span(&B::OnPEReference, PPEReference, u"%w;");
    f.state.ClearFlag(QoXMLScannerState::FlagPETrying);
    f.state.SetFlag(QoXMLScannerState::FlagResynchronised);
    // The value reaches from the reference to the end of the skipped text, but the blank before
    // the '>' is not part of it: "%w; junk" and not "%w; junk ".
    f.Match(&B::OnEntityDeclEnd, PEntityDecl, entity, f.Find(u">"));
    EXPECT_FALSE(f.state.HasFlag(QoXMLScannerState::FlagResynchronised));

    // The content model as written, without the '>' that closes the declaration; the entity keeps
    // what the skip passed over too.
    EXPECT_EQ(DescribeTree(dtd.get()), "#2:(E e/6.0=( a , %m; b ),ENTITY v=%w; junk)");
}
} // namespace

} // namespace qoxmlscannerxmldatabuilderdeclarationtest
