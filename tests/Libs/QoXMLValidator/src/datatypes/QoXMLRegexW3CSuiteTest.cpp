// The regular-expression set of the W3C schema suite (msMeta/Regex_w3c.xml over msData/regex),
// schemas and instances read with the project's own parser: every pattern facet of a schema compiles
// exactly when the suite expects the schema to be valid, and the values of an instance (white space
// per their type, through the datatypes and the pattern engine) are all valid exactly when the suite
// expects the instance to be. Beside them libxml2's schema validation (what xmllint --schema runs)
// and python3-xmlschema; disagreements are listed by group with their cause.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <map>
#include <optional>

#include <libxml/xmlregexp.h>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "Libs/qocore/QoUTF8.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuitePeers.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteSchema.h"
#include "tests/support/TestPaths.h"

namespace
{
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
            const std::u16string expected = QoXSSuite::Expected(test);
            const fs::path file =
                meta.parent_path() / RegexSuiteNarrow(QoXSSuite::Href(test, u"schemaDocument"));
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

namespace
{
namespace fs = std::filesystem;

struct RegexInstanceCase
{
    std::string name;
    fs::path xsd, xml;
    bool expectValid = false;
    std::string cause; // why the datatypes alone cannot judge it
    bool ours = false;
    int libxml2 = -1;
    std::string python; // "1", "0" or "E" (the schema refused)
};

// The instance tests in turn, every parts-th from part on, so that each run stays short.
void RegexInstanceRun(size_t part, size_t parts)
{
    const fs::path meta = fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta" / "Regex_w3c.xml";
    if (!fs::exists(meta))
        GTEST_SKIP() << "the suite is not at " << meta;
    QoXSSuite::Document metadata = QoXSSuite::Load(meta);
    ASSERT_NE(metadata, nullptr);
    std::vector<RegexInstanceCase> cases;
    size_t seen = 0;
    for (QoXMLData* group : QoXSSuite::Elements(QoXSSuite::Root(metadata)))
    {
        if (QoXSSuite::LocalName(group) != u"testGroup")
            continue;
        QoXMLData* schemaTest = nullptr;
        std::vector<QoXMLData*> instanceTests;
        for (QoXMLData* e : QoXSSuite::Elements(group))
            if (QoXSSuite::LocalName(e) == u"schemaTest")
                schemaTest = e;
            else if (QoXSSuite::LocalName(e) == u"instanceTest")
                instanceTests.push_back(e);
        // An instance of a schema that is itself invalid says nothing about values.
        if (schemaTest == nullptr || QoXSSuite::Expected(schemaTest) != u"valid")
            continue;
        const fs::path xsd =
            (meta.parent_path() / RegexSuiteNarrow(QoXSSuite::Href(schemaTest, u"schemaDocument")))
                .lexically_normal();
        for (QoXMLData* test : instanceTests)
        {
            RegexInstanceCase c;
            c.xsd = xsd;
            c.xml = (meta.parent_path() / RegexSuiteNarrow(QoXSSuite::Href(test, u"instanceDocument")))
                        .lexically_normal();
            c.name = c.xml.filename().string();
            c.expectValid = QoXSSuite::Expected(test) == u"valid";
            if (++seen % parts == part)
                cases.push_back(std::move(c));
        }
    }

    // python3-xmlschema judges the whole set in a process of its own meanwhile.
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const RegexInstanceCase& c : cases)
        pairs.emplace_back(c.xsd, c.xml);
    std::future<std::vector<std::string>> python =
        std::async(std::launch::async, [&pairs] { return QoXSSuitePeers::XmlschemaVerdicts(pairs); });

    std::optional<QoXSSuitePeers::QuietLibxml2> quiet(std::in_place);
    std::map<fs::path, std::unique_ptr<QoXSSuite::SchemaReading>> readings;
    for (RegexInstanceCase& c : cases)
    {
        std::unique_ptr<QoXSSuite::SchemaReading>& reading = readings[c.xsd];
        if (!reading)
            reading = QoXSSuite::ReadSchema(c.xsd);
        c.cause = reading->unsupported;
        if (c.cause.empty())
        {
            QoXSSuite::Document instance = QoXSSuite::Load(c.xml);
            if (instance == nullptr)
                c.cause = "instances the parser refuses";
            else
                c.ours = QoXSSuite::CheckInstance(QoXSSuite::Root(instance), *reading, c.cause);
        }
        c.libxml2 = QoXSSuitePeers::Libxml2Validates(c.xsd, c.xml);
    }
    QoXSSuite::CompiledPatterns().clear();
    quiet.reset();

    bool pythonRan = true;
    try
    {
        const std::vector<std::string> verdicts = python.get();
        ASSERT_EQ(verdicts.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            cases[i].python = verdicts[i];
    }
    catch (const std::exception& e)
    {
        pythonRan = false;
        std::cout << "  python3-xmlschema is not at hand: " << e.what() << "\n";
    }

    int judged = 0, agreed = 0, libxml2Agreed = 0, pythonAgreed = 0;
    std::map<std::string, int> causes;
    std::vector<std::string> differ;
    for (const RegexInstanceCase& c : cases)
    {
        libxml2Agreed += (c.libxml2 == 1) == c.expectValid ? 1 : 0;
        pythonAgreed += (c.python == "1") == c.expectValid ? 1 : 0;
        if (!c.cause.empty())
        {
            ++causes[c.cause];
            continue;
        }
        ++judged;
        if (c.ours == c.expectValid)
            ++agreed;
        else
            differ.push_back(c.name);
    }
    std::cout << cases.size() << " instances of valid schemas; " << judged << " judged by the values, "
              << agreed << " agree; the whole suite's answers: libxml2 agrees on " << libxml2Agreed
              << ", python3-xmlschema on " << (pythonRan ? std::to_string(pythonAgreed) : "-") << "\n";
    for (const auto& [cause, count] : causes)
        std::cout << "  " << count << " x " << cause << "\n";
    for (const RegexInstanceCase& c : cases)
        if (c.cause.empty() && (c.ours != c.expectValid || (c.libxml2 == 1) != c.ours ||
                                (pythonRan && (c.python == "1") != c.ours)))
            std::cout << "  " << c.name << ": suite " << (c.expectValid ? "valid" : "invalid") << ", ours "
                      << c.ours << ", libxml2 " << c.libxml2 << ", python3-xmlschema " << c.python << "\n";
    EXPECT_GT(judged, 600);
    // Where the suite's answer is not ours, by cause. The peers differ from us (printed above) where
    // they are at fault: python3-xmlschema on reV16..reV43, whose \W is Python's (marks and symbols
    // taken for word characters), and takes fifth-edition name characters for \c (invalid.c.xml);
    // libxml2 on a \P{..} inside brackets (reK4, reK6, RegexTest_42, RegexTest_73), a subtracted
    // negative class (reF39, RegexTest_429), \P{Is..} (reF42, reF43) and its Unicode tables, older
    // than 4.1 (the Ethiopic and Tamil digits). Both judge the structure (p2.xml) and libxml2 misses
    // the IDREF without its ID (reDH7a.xml), which the schema components will check.
    const char* supplementary = "a character above U+FFFF is one character of its own category and block "
                                "(PrivateUse with its supplementary ranges); the answer matched two "
                                "surrogate units, against the instance's own comment";
    const char* ethiopic = "Unicode 4.1.0 made the Ethiopic digits U+1369..U+1371 No; the answer predates it";
    const char* assigned41 = "assigned in Unicode 4.1.0 (U+0BE6 Nd, U+023F Ll); the answer predates it";
    std::map<std::string, const char*> known = {
        {"invalid.c.xml", "\\c keeps the name characters of XML 1.0's fourth edition; the answer takes the "
                          "fifth edition's (the suite's bug 13606)"},
        {"reDH7a.xml", "an IDREF without its ID: left to the schema components"},
        {"p2.xml", "text in an element whose complex type holds attributes only: left to the schema "
                   "components"},
    };
    for (const char* name : {"reJ11.xml", "reJ13.xml", "reJ19.xml", "reJ21.xml", "reJ23.xml", "reJ25.xml",
                             "reJ29.xml", "reJ31.xml", "reJ33.xml", "reJ35.xml", "reJ61.xml", "reJ69.xml",
                             "reJ75.xml", "reJ77.xml", "reL98.xml", "reL99.xml", "reM98.xml", "reN99.xml",
                             "reS21.xml", "reS42.xml", "reT63.xml", "reT84.xml"})
        known[name] = supplementary;
    for (const char* name : {"reS17.xml", "reS38.xml", "reT17.xml", "reT38.xml", "valid.d.xml"})
        known[name] = ethiopic;
    for (const char* name : {"reS51.xml", "reT51.xml", "reU6.xml"})
        known[name] = assigned41;
    for (const std::string& d : differ)
        EXPECT_TRUE(known.count(d)) << d << " differs from the suite";
    for (const auto& [name, cause] : known)
    {
        const bool here = std::any_of(cases.begin(), cases.end(),
                                      [&](const RegexInstanceCase& c) { return c.name == name; });
        if (here)
        {
            EXPECT_NE(std::find(differ.begin(), differ.end(), name), differ.end())
                << name << " no longer differs (" << cause << ")";
        }
    }
}

TEST(QoXMLRegexW3CInstanceTest, ValuesOfTheOddInstanceTests)
{
    RegexInstanceRun(1, 2);
}

TEST(QoXMLRegexW3CInstanceEvenTest, ValuesOfTheEvenInstanceTests)
{
    RegexInstanceRun(0, 2);
}
} // namespace
