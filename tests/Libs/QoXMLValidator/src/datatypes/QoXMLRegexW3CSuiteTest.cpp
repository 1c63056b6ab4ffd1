// The regular-expression set of the W3C schema suite (msMeta/Regex_w3c.xml over msData/regex),
// schemas read with the project's own parser: every pattern facet of a schema compiles exactly
// when the suite expects the schema to be valid. Disagreements are listed by group with their cause.

#include <gtest/gtest.h>

#include <iostream>

#include <libxml/xmlregexp.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "Libs/qocore/QoUTF8.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"
#include "tests/support/TestPaths.h"

namespace
{
std::u16string RegexSuiteExpected(const QoXMLData* test)
{
    for (QoXMLData* e : QoXSSuite::Elements(test))
        if (QoXSSuite::LocalName(e) == u"expected")
        {
            std::u16string validity;
            QoXSSuite::Attribute(e, u"validity", validity);
            return validity;
        }
    return u"";
}

std::u16string RegexSuiteHref(const QoXMLData* test, const std::u16string& kind)
{
    for (QoXMLData* e : QoXSSuite::Elements(test))
        if (QoXSSuite::LocalName(e) == kind)
        {
            std::u16string href;
            QoXSSuite::Attribute(e, u"xlink:href", href);
            return href;
        }
    return u"";
}

void RegexSuitePatterns(const QoXMLData* node, std::vector<std::u16string>& out)
{
    for (QoXMLData* e : QoXSSuite::Elements(node))
    {
        std::u16string value;
        if (QoXSSuite::LocalName(e) == u"pattern" && QoXSSuite::Attribute(e, u"value", value))
            out.push_back(value);
        RegexSuitePatterns(e, out);
    }
}

std::string RegexSuiteNarrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

std::string RegexSuiteUtf8(const std::u16string& text)
{
    return QoUTF8::Encode(text);
}

bool RegexSuiteLibxml2Compiles(const std::u16string& pattern)
{
    xmlRegexpPtr re = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(RegexSuiteUtf8(pattern).c_str()));
    if (!re)
        return false;
    xmlRegFreeRegexp(re);
    return true;
}

TEST(QoXMLRegexW3CSuiteTest, PatternsCompileExactlyWhenTheSchemaIsValid)
{
    namespace fs = std::filesystem;
    const fs::path meta = fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta" / "Regex_w3c.xml";
    if (!fs::exists(meta))
        GTEST_SKIP() << "the suite is not at " << meta;
    QoXSSuite::Document metadata = QoXSSuite::Load(meta);
    ASSERT_NE(metadata, nullptr);
    int groups = 0, agreed = 0, libxml2Agreed = 0;
    std::vector<std::string> differ;
    for (QoXMLData* group : QoXSSuite::Elements(QoXSSuite::Root(metadata)))
    {
        if (QoXSSuite::LocalName(group) != u"testGroup")
            continue;
        for (QoXMLData* test : QoXSSuite::Elements(group))
        {
            if (QoXSSuite::LocalName(test) != u"schemaTest")
                continue;
            const std::u16string expected = RegexSuiteExpected(test);
            const fs::path file =
                meta.parent_path() / RegexSuiteNarrow(RegexSuiteHref(test, u"schemaDocument"));
            QoXSSuite::Document schema = QoXSSuite::Load(file);
            if (!schema || expected.empty())
                continue;
            ++groups;
            std::vector<std::u16string> patterns;
            RegexSuitePatterns(QoXSSuite::Root(schema), patterns);
            bool compiled = true, libxml2Compiled = true;
            std::string bad;
            for (const std::u16string& p : patterns)
            {
                libxml2Compiled = libxml2Compiled && RegexSuiteLibxml2Compiles(p);
                QoSymbol regexp;
                const char16_t* at = nullptr;
                if (!CompileRegexpSymbol(regexp, QoSymbol(p), &at, false))
                {
                    compiled = false;
                    bad = RegexSuiteNarrow(p) + " at " + std::to_string(at - GetRegexpText(regexp));
                }
            }
            libxml2Agreed += libxml2Compiled == (expected == u"valid") ? 1 : 0;
            if (compiled == (expected == u"valid"))
                ++agreed;
            else
                differ.push_back(file.stem().string() + (compiled ? " compiled" : " refused " + bad));
        }
    }
    std::cout << groups << " schemas, " << agreed << " agree; libxml2's compile agrees on " << libxml2Agreed
              << "\n";
    for (const std::string& d : differ)
        std::cout << "  " << d << "\n";
    EXPECT_GT(groups, 2000);
    EXPECT_TRUE(differ.empty());
}
} // namespace
