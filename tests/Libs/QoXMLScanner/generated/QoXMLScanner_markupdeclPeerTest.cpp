// Documents whose DOCTYPE holds external identifiers, notation declarations, comments and processing
// instructions, judged by libxml2: the document production (through the markup declarations of the
// internal subset) accepts exactly the documents that libxml2 reads as well-formed.

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <random>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/Libxml2Verdict.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_markupdeclpeertest
{
namespace
{
constexpr int32_t Document = 89;

// No DTD is loaded: only the well-formedness of the declaration is judged.
bool Libxml2Accepts(const std::u16string& document)
{
    return Libxml2Verdict::AcceptsText(document);
}

bool WeAccept(const std::u16string& document)
{
    QoXMLScannerDriver driver(false);
    return driver.ParseStringIntoXMLData(nullptr, document.c_str(), Document, false, nullptr, false, false);
}

TEST(MarkupDeclarationsAgainstLibxml2, ChosenDocuments)
{
    const std::u16string documents[] = {
        u"<!DOCTYPE r SYSTEM \"r.dtd\"><r/>",
        u"<!DOCTYPE r PUBLIC \"-//A//DTD r//EN\" 'r.dtd'><r/>",
        u"<!DOCTYPE r PUBLIC \"-//A//DTD r//EN\"><r/>",
        u"<!DOCTYPE r SYSTEM><r/>",
        u"<!DOCTYPE r SYSTEM 'a'[]><r/>",
        u"<!DOCTYPE r PUBLIC 'a\"b' 'c'><r/>",
        u"<!DOCTYPE r PUBLIC \"a{b\" 'c'><r/>",
        u"<!DOCTYPE r system 'a'><r/>",
        u"<!DOCTYPE r [<!NOTATION n SYSTEM \"x\">]><r/>",
        u"<!DOCTYPE r [<!NOTATION n PUBLIC \"x\">]><r/>",
        u"<!DOCTYPE r [<!NOTATION n PUBLIC \"x\" 'y' >]><r/>",
        u"<!DOCTYPE r [<!NOTATION n PUBLIC \"x\"'y'>]><r/>",
        u"<!DOCTYPE r [<!NOTATION n>]><r/>",
        u"<!DOCTYPE r [<!NOTATION n SYSTEM 'a<&b'>]><r/>",
        u"<!DOCTYPE r [<!NOTATION %n; SYSTEM 'a'>]><r/>",
        u"<!DOCTYPE r [<!NOTATION n SYSTEM 'a' x>]><r/>",
        u"<!DOCTYPE r [<!-- c --><?p d?><?q?>]><r/>",
        u"<!DOCTYPE r [<!-- a--b -->]><r/>",
        u"<!DOCTYPE r [<![INCLUDE[]]>]><r/>",
        u"<!DOCTYPE r [<!EX>]><r/>",
        u"<!DOCTYPE r [<r>]><r/>",
        // A reference between declarations, then a declaration of each kind: the reference's record must
        // not make the next declaration's first separator look as if it had taken one.
        u"<!DOCTYPE r [<!ENTITY % e ''>%e; <!ENTITY % f 'y'>]><r/>",
        u"<!DOCTYPE r [<!ENTITY % e ''>%e;<!ENTITY f 'y'>]><r/>",
        u"<!DOCTYPE r [<!ENTITY % e '<!-- c -->'> %e; <!ENTITY g SYSTEM 'a' NDATA n>%e;<!NOTATION n "
        u"SYSTEM 'n'>]><r/>",
        u"<!DOCTYPE r [<!ENTITY % e ''>%e;<!ENTITY %f; 'y'>]><r/>",
        u"<!DOCTYPE r [<!ENTITY % e ''>%e; <!ENTITY % 'y'>]><r/>",
    };
    for (const std::u16string& document : documents)
        EXPECT_EQ(WeAccept(document), Libxml2Accepts(document)) << PythonPeer::HexUnits(document);
}

// Notation declarations and external identifiers put together from right and wrong pieces.
TEST(MarkupDeclarationsAgainstLibxml2, GeneratedNotationsAndExternalIdentifiers)
{
    const std::vector<std::u16string> keywords = {u"SYSTEM", u"PUBLIC", u"SYSTEm", u"PUBLI", u""};
    const std::vector<std::u16string> blanks = {u" ", u"", u"\t\r\n", u"  "};
    const std::vector<std::u16string> literals = {
        u"\"a\"",           u"'a'",      u"\"\"",      u"''",
        u"\"it's\"",        u"'a\"b'",   u"\"a<&>b\"", u"\"a\tb\"",
        u"\"-//X//Y//EN\"", u"'\u00e9'", u"\"open",    u"x",
        u"\"#@$_%;!*\"",
    };
    std::mt19937 random(20261213);
    auto pick = [&](const std::vector<std::u16string>& from) { return from[random() % from.size()]; };
    int accepted = 0;
    int rejected = 0;
    for (int i = 0; i < 1500; ++i)
    {
        std::u16string id = pick(keywords) + pick(blanks) + pick(literals);
        if (random() % 2)
            id += pick(blanks) + pick(literals);
        const std::u16string trailing = pick(blanks);
        const std::u16string document = random() % 2
                                            ? u"<!DOCTYPE r [<!NOTATION n " + id + trailing + u">]><r/>"
                                            : u"<!DOCTYPE r " + id + trailing + u"><r/>";
        const bool ours = WeAccept(document);
        EXPECT_EQ(ours, Libxml2Accepts(document)) << PythonPeer::HexUnits(document);
        (ours ? accepted : rejected)++;
    }
    // Both outcomes are well represented, so the comparison says something either way.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 100);
}
} // namespace

} // namespace qoxmlscanner_markupdeclpeertest
