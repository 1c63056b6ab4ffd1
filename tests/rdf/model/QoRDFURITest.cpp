/*
 * Runs tables of URI texts through the lenient parser and the resolver and compares the text, the
 * return code and the rootedness that come out. Both tests turn symbols into identifiers and read
 * them back with URIToText, so a row covers writing as well as parsing.
 */
#include "rdf/model/QoRDFURI.h"

#include <gtest/gtest.h>

#include "tests/rdf/model/RDFModelTestSupport.h"

namespace
{

TEST(RDFURITest, LenientParseEscapesWhatAURIMustNotHold)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* expected;
        bool rooted;
    };
    const Case cases[] = {
        {u"http://example.org/a b", u"http://example.org/a%20b", true},
        {u"http://example.org/a#b", u"http://example.org/a#b", true},
        // Non-ASCII goes as UTF-8 bytes; the fragment and the escapes already written stay, a
        // second '#' and a lone '%' are escaped.
        {u"http://example.org/\u00e9 x#y", u"http://example.org/%c3%a9%20x#y", true},
        {u"http://example.org/a%20b c#d#e", u"http://example.org/a%20b%20c#d%23e", true},
        {u"http://example.org/100% \u00e9%4", u"http://example.org/100%25%20%c3%a9%254", true},
        {u"#D\u00fcrst", u"#D%c3%bcrst", false},
        {u"urn:isbn:123", u"urn:isbn:123", false},
        {u"mailto:a@example.org", u"mailto:a@example.org", false},
        {u"http://example.org", u"http://example.org/", true},
        {u"relative/path", u"relative/path", false},
    };
    for (const Case& c : cases)
    {
        // The identifier starts from the empty symbol in each round, so nothing of an earlier case
        // can show in the text compared below.
        QoResourceIdentifier id = MakeURIFromSymbol(QoSymbol());
        EXPECT_EQ(ParseURIFromSymbolLenient(id, QoSymbol(c.text)), 0);
        EXPECT_EQ(RDFText(URIToText(id)), c.expected);
        EXPECT_EQ(IsRootedURI(id), c.rooted) << RDFNarrow(QoSymbol(c.text));
    }
    EXPECT_FALSE(IsRootedURI(QoResourceIdentifier()));
}

TEST(RDFURITest, ResolveCodes)
{
    struct Case
    {
        const char16_t* base;
        const char16_t* reference;
        int code;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"http://example.org/a/b", u"c", 0, u"http://example.org/a/c"},
        {u"http://example.org/a/b", u"#f", 0, u"http://example.org/a/b#f"},
        {u"http://example.org/a/b", u"urn:x:y", 0, u"urn:x:y"},
        {u"relative/base", u"c", 6, nullptr},
        {u"urn:x:y", u"c", 7, nullptr},
    };
    for (const Case& c : cases)
    {
        // ResolveURIText puts its result into base, which is why base is made anew for each case
        // and, unlike reference, is not const.
        QoResourceIdentifier base = MakeURIFromSymbol(QoSymbol(c.base));
        const QoResourceIdentifier reference = MakeURIFromSymbol(QoSymbol(c.reference));
        EXPECT_EQ(ResolveURIText(base, reference), c.code) << RDFNarrow(QoSymbol(c.base));
        // The rows with code 6 or 7 have no result: only the code is checked, and what base holds
        // after a failure is left open.
        if (c.result)
        {
            EXPECT_EQ(RDFText(URIToText(base)), c.result);
        }
    }
}

} // namespace
