// The NIST atomic set of the W3C schema suite: every built-in type restricted by each facet, with
// instances that must be valid (SV-IV) or invalid (SV-II). Schemas and instances are read with the
// project's parser and the facets applied through the datatypes' operations. Pattern facets wait
// for the pattern engine; they are counted, not judged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"

namespace fs = std::filesystem;
using namespace QoXSDatatypeTestSupport;
using namespace QoXSSuite;

namespace
{
struct Facet
{
    std::u16string name;
    std::u16string value;
    const QoXMLData* element; // for the namespaces of QName values
};

struct Restriction
{
    std::string base; // the built-in type's local name
    std::vector<Facet> facets;
};

bool ReadRestriction(const QoXMLData* node, Restriction& out)
{
    for (QoXMLData* child : Elements(node))
    {
        if (LocalName(child) == u"restriction")
        {
            std::u16string base;
            Attribute(child, u"base", base);
            out.base = Narrow(base.substr(base.find(u':') + 1).c_str());
            for (QoXMLData* facet : Elements(child))
            {
                std::u16string value;
                Attribute(facet, u"value", value);
                out.facets.push_back({LocalName(facet), value, facet});
            }
            return true;
        }
        if (ReadRestriction(child, out))
            return true;
    }
    return false;
}

// A QName value takes the namespace its prefix is bound to where it was written.
bool ResolveQName(QoXSDatatype& value, const QoXMLData* scope)
{
    auto* q = dynamic_cast<QoXSDatatype_QName*>(&value);
    if (q == nullptr || !q->IsValid())
        return true;
    QoXSQNameParts parts = q->GetParts();
    std::u16string ns;
    if (!LookupNamespace(scope, parts.prefix.IsNull() ? u"" : parts.prefix.c_str(), ns))
        return false;
    parts.namespaceName = QoSymbol(ns.c_str(), ns.size());
    q->SetParts(parts, false);
    return true;
}

std::unique_ptr<QoXSDatatype> MakeResolved(const std::string& type, const std::u16string& text,
                                           const QoXMLData* scope, bool& resolved)
{
    auto value = Make(type.c_str(), text);
    resolved = ResolveQName(*value, scope);
    return value;
}

int TotalDigits(const QoXSDatatype& v)
{
    if (auto* d = dynamic_cast<const QoXSDatatype_decimal*>(&v))
        return d->GetTotalDigits();
    if (auto* i = dynamic_cast<const QoXSDatatype_int*>(&v))
        return i->GetTotalDigits();
    if (auto* u = dynamic_cast<const QoXSDatatype_unsignedInt*>(&v))
        return u->GetTotalDigits();
    if (auto* l = dynamic_cast<const QoXSDatatype_long*>(&v))
        return l->GetTotalDigits();
    if (auto* ul = dynamic_cast<const QoXSDatatype_unsignedLong*>(&v))
        return ul->GetTotalDigits();
    return -1;
}

int FractionDigits(const QoXSDatatype& v)
{
    auto* d = dynamic_cast<const QoXSDatatype_decimal*>(&v);
    return d ? d->GetFractionDigits() : 0; // the fixed-width integers have no fraction
}

// Whether the instance text is valid for the restriction; pattern facets are left to the caller.
bool IsValidInstance(const Restriction& r, const std::u16string& rawText, const QoXMLData* instanceScope)
{
    int whiteSpace = BuiltinWhiteSpace(r.base);
    for (const Facet& f : r.facets)
        if (f.name == u"whiteSpace")
            whiteSpace = f.value == u"collapse"  ? 2
                         : f.value == u"replace" ? std::max(whiteSpace, 1)
                                                 : whiteSpace;
    const std::u16string text = ApplyWhiteSpace(rawText, whiteSpace);
    bool resolved = true;
    auto value = MakeResolved(r.base, text, instanceScope, resolved);
    if (!value->IsValid() || !resolved)
        return false;
    bool anyEnumeration = false, enumerationMatched = false;
    for (const Facet& f : r.facets)
    {
        const std::u16string facetText = ApplyWhiteSpace(f.value, BuiltinWhiteSpace(r.base));
        if (f.name == u"length" || f.name == u"minLength" || f.name == u"maxLength")
        {
            const long long n = std::atoll(Narrow(f.value.c_str()).c_str());
            const int64_t length = value->GetLength();
            if ((f.name == u"length" && length != n) || (f.name == u"minLength" && length < n) ||
                (f.name == u"maxLength" && length > n))
                return false;
        }
        else if (f.name == u"totalDigits" || f.name == u"fractionDigits")
        {
            const int n = std::atoi(Narrow(f.value.c_str()).c_str());
            if ((f.name == u"totalDigits" ? TotalDigits(*value) : FractionDigits(*value)) > n)
                return false;
        }
        else if (f.name == u"enumeration" || f.name.rfind(u"min", 0) == 0 || f.name.rfind(u"max", 0) == 0)
        {
            auto bound = MakeResolved(r.base, facetText, f.element, resolved);
            const int c = value->Compare(bound.get());
            if (f.name == u"enumeration")
            {
                anyEnumeration = true;
                enumerationMatched = enumerationMatched || c == QoXSEqual;
            }
            else if ((f.name == u"minInclusive" && !(c & 12)) || (f.name == u"minExclusive" && !(c & 4)) ||
                     (f.name == u"maxInclusive" && !(c & 10)) || (f.name == u"maxExclusive" && !(c & 2)))
                return false;
        }
    }
    return !anyEnumeration || enumerationMatched;
}

struct TypeTally
{
    int agreed = 0, patternCases = 0, componentCases = 0;
    std::vector<std::string> disagreements;
};

// Expectations taken from the NIST file names that are wrong: each instance checked by hand, and
// python3-xmlschema and xmllint --schema judge it as the datatypes do (the names say the opposite).
const std::set<std::string> kWrongNISTExpectations = {
    "NISTXML-SV-II-atomic-gDay-maxInclusive-2-2.xml",   // '---29' <= '---30'
    "NISTXML-SV-II-atomic-gDay-maxInclusive-2-3.xml",   // '---21'
    "NISTXML-SV-II-atomic-gDay-maxInclusive-2-4.xml",   // '---19'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-2.xml",   // '---06' > '---01'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-3.xml",   // '---07'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-4.xml",   // '---10'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-5.xml",   // '---11'
    "NISTXML-SV-II-atomic-gMonth-minExclusive-3-2.xml", // '--03' > '--01'
    "NISTXML-SV-II-atomic-gMonth-minExclusive-3-3.xml", // '--02'
    "NISTXML-SV-II-atomic-gMonth-minExclusive-3-5.xml", // '--03'
    "NISTXML-SV-IV-atomic-gMonth-maxExclusive-2-2.xml", // '--08' >= '--02'
    "NISTXML-SV-IV-atomic-gMonth-maxExclusive-2-4.xml", // '--05'
    "NISTXML-SV-IV-atomic-gMonth-maxExclusive-2-5.xml", // '--10'
};

fs::path AtomicFolder()
{
    return fs::path(QO_TESTDATA_DIR) / "xsdtests" / "nistData" / "atomic";
}

void RunFamily(const std::vector<std::string>& types)
{
    if (!fs::exists(AtomicFolder()))
        GTEST_SKIP() << "the NIST suite is not at " << AtomicFolder();
    for (const std::string& type : types)
    {
        TypeTally tally;
        const fs::path folder = AtomicFolder() / type / "Schema+Instance";
        std::vector<fs::path> schemas;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".xsd")
                schemas.push_back(entry.path());
        std::sort(schemas.begin(), schemas.end());
        for (const fs::path& schemaFile : schemas)
        {
            Document schema = Load(schemaFile);
            ASSERT_NE(schema, nullptr) << schemaFile;
            Restriction r;
            ASSERT_TRUE(ReadRestriction(Root(schema), r)) << schemaFile;
            ASSERT_EQ(r.base, type) << schemaFile;
            const bool pattern = std::any_of(r.facets.begin(), r.facets.end(),
                                             [](const Facet& f) { return f.name == u"pattern"; });
            // Length facets on QName are for the schema components to weigh: XML Schema 1.0's second
            // edition leaves them unapplied, which is what the suite expects.
            const bool qnameLength =
                type == "QName" &&
                std::any_of(r.facets.begin(), r.facets.end(),
                            [](const Facet& f) { return f.name.find(u"ength") != std::u16string::npos; });
            // NISTSchema-SV-XX-atomic-T-F-N.xsd -> NISTXML-SV-XX-atomic-T-F-N-K.xml
            const std::string stem = schemaFile.stem().string();
            const std::string instancePrefix =
                "NISTXML" + stem.substr(std::string("NISTSchema").size()) + "-";
            const bool expectValid = stem.find("-SV-IV-") != std::string::npos;
            for (int k = 1;; ++k)
            {
                const fs::path instanceFile = folder / (instancePrefix + std::to_string(k) + ".xml");
                if (!fs::exists(instanceFile))
                    break;
                if (pattern)
                {
                    ++tally.patternCases;
                    continue;
                }
                if (qnameLength)
                {
                    ++tally.componentCases;
                    continue;
                }
                Document instance = Load(instanceFile);
                ASSERT_NE(instance, nullptr) << instanceFile;
                QoXMLData* root = Root(instance);
                const bool valid = IsValidInstance(r, ElementText(root), root);
                const bool wrongName = kWrongNISTExpectations.count(instanceFile.filename().string()) != 0;
                if (valid == (expectValid != wrongName))
                    ++tally.agreed;
                else
                    tally.disagreements.push_back(instanceFile.filename().string() + " '" +
                                                  Narrow(ElementText(root).c_str()) + "'");
            }
        }
        std::cout << "[ NIST     ] " << type << ": " << tally.agreed << " agree, " << tally.patternCases
                  << " pattern cases wait for the pattern engine, " << tally.componentCases
                  << " wait for the schema components, " << tally.disagreements.size() << " differ\n";
        for (const std::string& d : tally.disagreements)
            ADD_FAILURE() << type << ": " << d;
    }
}

TEST(QoXSDatatypeNISTSuiteTest, StringsAndNames)
{
    RunFamily({"string", "normalizedString", "token", "language", "NMTOKEN", "Name", "NCName", "ID", "QName",
               "anyURI", "base64Binary", "hexBinary", "boolean"});
}

TEST(QoXSDatatypeNISTSuiteTest, Numbers)
{
    RunFamily({"decimal", "integer", "nonNegativeInteger", "positiveInteger", "nonPositiveInteger",
               "negativeInteger", "long", "int", "short", "byte", "unsignedLong", "unsignedInt",
               "unsignedShort", "unsignedByte", "double", "float"});
}

TEST(QoXSDatatypeNISTSuiteTest, DatesTimesAndDurations)
{
    RunFamily({"duration", "dateTime", "time", "date", "gYearMonth", "gYear", "gMonthDay", "gDay", "gMonth"});
}
} // namespace
