// Documents whose internal subset holds attribute-list declarations, judged by libxml2: the document
// production (through the markup declarations of the internal subset) accepts exactly the documents
// that libxml2 reads as well-formed. Chosen declarations first, then ones put together from right and
// wrong pieces.

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <random>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttlistDecl.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/Libxml2Verdict.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_attlistdeclpeertest
{
namespace
{
constexpr int32_t Document = 89;

// Not validating: only the well-formedness of the declarations is judged.
bool Libxml2Accepts(const std::u16string& document)
{
    return Libxml2Verdict::AcceptsText(document);
}

bool WeAccept(const std::u16string& document)
{
    QoXMLScannerDriver driver(false);
    return driver.ParseStringIntoXMLData(nullptr, document.c_str(), Document, false, nullptr, false, false);
}

std::u16string InSubset(const std::u16string& declarations)
{
    return u"<!DOCTYPE r [" + declarations + u"]><r/>";
}

TEST(AttributeListsAgainstLibxml2, ChosenDeclarations)
{
    const std::u16string declarations[] = {
        u"<!ATTLIST r>",
        u"<!ATTLIST r >",
        u"<!ATTLIST r a CDATA #IMPLIED>",
        u"<!ATTLIST r a CDATA #IMPLIED b ID #REQUIRED c IDREF #IMPLIED d IDREFS #IMPLIED>",
        u"<!ATTLIST r e ENTITY #IMPLIED f ENTITIES #IMPLIED g NMTOKEN #IMPLIED h NMTOKENS #IMPLIED>",
        u"<!ATTLIST r a (x|y|z) 'x' b ( 1 | 2.5 | -x ) #REQUIRED>",
        u"<!NOTATION n SYSTEM 'n'><!ATTLIST r a NOTATION (n) #IMPLIED>",
        u"<!ATTLIST r a NOTATION(n) #IMPLIED>",
        u"<!ATTLIST r a NOTATION (n)#IMPLIED>",
        u"<!ATTLIST r a (x)#IMPLIED>",
        u"<!ATTLIST r a CDATA #FIXED 'v'>",
        u"<!ATTLIST r a CDATA #FIXED'v'>",
        u"<!ATTLIST r a CDATA #FIXED>",
        u"<!ATTLIST r a CDATA ''>",
        u"<!ATTLIST r a CDATA 'a<b'>",
        u"<!ATTLIST r a CDATA 'a&amp;b&#65;&#x42;'>",
        u"<!ATTLIST r a CDATA '&#xZ;'>",
        u"<!ATTLIST r a CDATA '&;'>",
        u"<!ATTLIST r a CDATA '&amp'>",
        u"<!ATTLIST r a cdata #IMPLIED>",
        u"<!ATTLIST r a CDATA #implied>",
        u"<!ATTLIST r a IDR #IMPLIED>",
        u"<!ATTLIST r a ENTIT #IMPLIED>",
        u"<!ATTLIST r a IDX #IMPLIED>",
        u"<!ATTLIST r a () #IMPLIED>",
        u"<!ATTLIST r a (x|) #IMPLIED>",
        u"<!ATTLIST r a (x y) #IMPLIED>",
        u"<!ATTLIST r %p;>",
        u"<!ATTLIST\tr:s\nx:a\rCDATA\t#IMPLIED\n>",
        u"<!ATTLIST r a CDATA>",
        u"<!ATTLIST r a>",
        u"<!ATTLIST>",
        u"<!ATTLIST r a CDATA #IMPLIED b>",
        u"<!ATTLIST r a CDATA \"it's\" b CDATA 'say \"x\"'>",
        u"<!ATTLIST r a CDATA '\U0001F600'>",
        u"<!ATTLIST r a CDATA #IMPLIED><!ATTLIST r b CDATA #IMPLIED>",
        u"<!ATTLISTr>",
        u"<!ATTLIST r a CDATA #IMPLIED",
        // The record of a reference between declarations must not make the next declaration's first
        // separator look as if it had taken one.
        u"<!ENTITY % e ''>%e;<!ATTLIST r a CDATA #IMPLIED>",
        u"<!ENTITY % e ''> %e; <!ATTLIST r a CDATA #IMPLIED> %e;<!ATTLIST r b (x|y) 'x'>",
    };
    for (const std::u16string& declaration : declarations)
    {
        const std::u16string document = InSubset(declaration);
        EXPECT_EQ(WeAccept(document), Libxml2Accepts(document)) << PythonPeer::HexUnits(document);
    }
}

TEST(AttributeListsAgainstLibxml2, GeneratedDeclarations)
{
    const std::vector<std::u16string> names = {u"a", u"x:a", u"_b-1", u"1a", u""};
    const std::vector<std::u16string> types = {
        u"CDATA",       u"ID",        u"IDREF",  u"IDREFS",    u"ENTITY",          u"ENTITIES",
        u"NMTOKEN",     u"NMTOKENS",  u"(x|y)",  u"( x | y )", u"(1|.5)",          u"NOTATION (n)",
        u"NOTATION(n)", u"()",        u"(x|)",   u"(x y)",     u"NOTATION (n|m )", u"IDR",
        u"ENTIT",       u"NMTOKENSX", u"CDATAX", u"cdata",     u"NOTATION (1)",    u"(|x)",
    };
    const std::vector<std::u16string> defaults = {
        u"#REQUIRED", u"#IMPLIED", u"#FIXED 'v'", u"#FIXED\"v\"", u"'v'",    u"\"\"",
        u"'a<b'",     u"'&amp;'",  u"'&#65;'",    u"'&#x41;'",    u"'&#x;'", u"'&a b;'",
        u"#implied",  u"#FIXED",   u"'open",      u"#REQ",        u"x",
    };
    const std::vector<std::u16string> blanks = {u" ", u"", u"\t", u"\n ", u"  "};
    std::mt19937 random(20261213);
    auto pick = [&](const std::vector<std::u16string>& from) { return from[random() % from.size()]; };
    int accepted = 0;
    int rejected = 0;
    for (int i = 0; i < 1500; ++i)
    {
        std::u16string declaration = u"<!ATTLIST" + pick(blanks) + u"r";
        const int definitions = static_cast<int>(random() % 3);
        for (int d = 0; d < definitions; ++d)
            declaration +=
                pick(blanks) + pick(names) + pick(blanks) + pick(types) + pick(blanks) + pick(defaults);
        declaration += pick(blanks) + u">";
        const std::u16string document = InSubset(u"<!NOTATION n SYSTEM 'n'>" + declaration);
        const bool ours = WeAccept(document);
        EXPECT_EQ(ours, Libxml2Accepts(document)) << PythonPeer::HexUnits(document);
        (ours ? accepted : rejected)++;
    }
    // Both outcomes are well represented, so the comparison says something either way.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 100);
}
void Quiet(void*, const char*, ...) {}

// An external subset (entity declarations first, then the declaration) as libxml2 reads it.
bool Libxml2AcceptsExternalSubset(const std::string& text)
{
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_UTF8);
    xmlSetGenericErrorFunc(nullptr, Quiet);
    xmlDtdPtr dtd = xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_UTF8);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    if (dtd == nullptr)
        return false;
    xmlFreeDtd(dtd);
    return true;
}

// The declaration alone, parameter-entity references between its tokens recognised, as inside the
// external subset; a resynchronised declaration counts as accepted, as it does for the subset.
bool WeAcceptInExternalSubset(const std::u16string& declaration)
{
    QoXMLScannerState state;
    state.Init(scannertest::MakeInput(declaration, {0, false}), nullptr);
    state.parameterEntityDepth = 1;
    uint64_t position = 0;
    return QoXMLScanner_AttlistDecl(&position, &state) && position == declaration.size() - 1;
}

// The scanner does not read a parameter entity's replacement text; it takes a reference between the
// tokens of a declaration for the part that the grammar expects there (or skips to the declaration's
// end). With a replacement text that fits, libxml2 reads the same external subset as well-formed; and
// where no replacement text can help, both refuse.
TEST(AttributeListsAgainstLibxml2, ExternalSubsetReferencesWithFittingReplacementText)
{
    const struct
    {
        const char* entities;
        const char16_t* declaration;
    } rows[] = {
        {"<!ENTITY % e 'e'>", u"<!ATTLIST %e; a CDATA #IMPLIED>"},
        {"<!ENTITY % t 'CDATA'>", u"<!ATTLIST e a %t; #IMPLIED>"},
        {"<!ENTITY % a 'a'>", u"<!ATTLIST e %a; CDATA #IMPLIED>"},
        {"<!ENTITY % d '#IMPLIED'>", u"<!ATTLIST e a CDATA %d; b CDATA #IMPLIED>"},
        {"<!ENTITY % v '\"x\"'>", u"<!ATTLIST e a CDATA #FIXED %v; b CDATA #IMPLIED>"},
        {"<!ENTITY % v 'x'>", u"<!ATTLIST e a (%v;|y) #IMPLIED>"},
        {"<!ENTITY % v '|y'>", u"<!ATTLIST e a (x %v;) #IMPLIED>"},
        {"<!ENTITY % n '(m)'>", u"<!ATTLIST e a NOTATION %n; #IMPLIED>"},
        {"<!ENTITY % p '#FIXED'>", u"<!ATTLIST e a ID%p; \"a>b\">"},
        {"<!ENTITY % p 'a CDATA'>", u"<!ATTLIST e %p; <x>"},
        {"<!ENTITY % p '#IMPLIED>'>", u"<!ATTLIST e %p; <x>"},
    };
    for (const auto& row : rows)
    {
        const std::string text = row.entities + QoString(row.declaration).ToUTF8String();
        EXPECT_EQ(WeAcceptInExternalSubset(row.declaration), Libxml2AcceptsExternalSubset(text)) << text;
    }
}
} // namespace

} // namespace qoxmlscanner_attlistdeclpeertest
