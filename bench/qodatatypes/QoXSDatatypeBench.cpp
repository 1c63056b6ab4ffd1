// A million texts per family assigned to one value and printed canonically, against libxml2's
// built-in types (xmlSchemaValPredefTypeNode with no node, xmlSchemaGetCanonValue) on the same texts. The
// texts are made once, in UTF-16 for us and UTF-8 for libxml2, before anything is timed.

#include <benchmark/benchmark.h>
#include <libxml/xmlschemastypes.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

namespace
{
// Builds seven families of lexical texts and times parsing plus canonical printing over each, once
// through a QoXSDatatype value and once through libxml2. GetFamily makes a family on first request
// and keeps it, so both sides of a pair read the same texts and the generation falls before the
// timed loop. One iteration walks a whole family, so a reported time covers kTexts texts. The
// valid counter shows how many texts a side accepted per iteration, which tells whether the two
// sides did comparable work.
constexpr size_t kTexts = 1000000;

struct Family
{
    // Borrowed, not copied: it must outlive the static cache in GetFamily, as the literals from
    // QOXS_BENCH_FAMILY do.
    const char* type;
    std::vector<std::string> utf8;
    std::vector<QoSymbol> utf16;
};

std::string Digits(std::mt19937& r, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('0' + r() % 10);
    return s;
}

// Holds for 0 to 99 only: 7 gives "07", while 100 would start with the character after '9'.
std::string Two(unsigned v)
{
    return std::string(1, char('0' + v / 10)) + char('0' + v % 10);
}

// Every draw advances r, so adding or reordering one changes all later texts of the family. A type
// without a branch of its own falls through to the base64 texts at the end.
std::string MakeText(const std::string& type, std::mt19937& r)
{
    std::string s;
    if (type == "integer")
    {
        if (r() % 2)
            s += '-';
        s += std::to_string(1 + r() % 9);
        // The first digit is 1 to 9 and up to 16 follow, so there are no leading zeros and the
        // value stays within 64 bits.
        s += Digits(r, static_cast<int>(r() % 17));
        return s;
    }
    if (type == "decimal")
    {
        if (r() % 2)
            s += '-';
        s += std::to_string(r() % 100000);
        s += '.';
        s += Digits(r, 1 + static_cast<int>(r() % 6));
        return s;
    }
    if (type == "double")
    {
        s += std::to_string(1 + r() % 9);
        s += '.';
        s += Digits(r, 1 + static_cast<int>(r() % 8));
        s += 'E';
        // The cast comes before the subtraction because r() is unsigned and would wrap below zero;
        // the exponent runs from -30 to 29.
        s += std::to_string(static_cast<int>(r() % 60) - 30);
        return s;
    }
    if (type == "dateTime")
    {
        s += std::to_string(1900 + r() % 200);
        s += '-';
        s += Two(1 + r() % 12);
        s += '-';
        // Stopping at day 28 keeps the date valid in every month and year.
        s += Two(1 + r() % 28);
        s += 'T';
        s += Two(r() % 24);
        s += ':';
        s += Two(r() % 60);
        s += ':';
        s += Two(r() % 60);
        if (r() % 2)
        {
            s += '.';
            s += Digits(r, 3);
        }
        switch (r() % 3)
        {
        case 0:
            s += 'Z';
            break;
        case 1:
            s += r() % 2 ? '+' : '-';
            // With at most 13 hours and 45 minutes the offset stays inside the 14:00 limit of XML
            // Schema.
            s += Two(r() % 14);
            s += ':';
            s += Two(r() % 4 * 15);
            break;
        default:
            break;
        }
        return s;
    }
    if (type == "duration")
    {
        if (r() % 4 == 0)
            s += '-';
        s += 'P';
        // Hours reach 29, minutes and seconds 89, more than one unit of the next larger field; a
        // duration allows that, and 75M amounts to 1H15M.
        const unsigned limits[] = {30, 12, 400, 30, 90, 90};
        const char designators[] = "YMDHMS";
        for (int k = 0; k < 6; ++k)
        {
            // The T must precede the time fields: it is what tells the M for minutes from the M
            // for months.
            if (k == 3)
                s += 'T';
            s += std::to_string(r() % limits[k]);
            if (k == 5)
            {
                s += '.';
                s += Digits(r, 2);
            }
            s += designators[k];
        }
        return s;
    }
    if (type == "NCName")
    {
        static const char start[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
        static const char rest[] = "abcdefghijklmnopqrstuvwxyz0123456789-._";
        // The -1 leaves out the terminating NUL. Digits, '-' and '.' are missing from start
        // because an NCName cannot begin with them.
        s += start[r() % (sizeof start - 1)];
        for (unsigned n = 4 + r() % 12; n > 0; --n)
            s += rest[r() % (sizeof rest - 1)];
        return s;
    }
    // base64Binary: 12 to 60 random octets.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Each group of four characters encodes three octets, so no '=' padding is needed.
    for (unsigned groups = 4 + r() % 17; groups > 0; --groups)
        for (int k = 0; k < 4; ++k)
            s += alphabet[r() % 64];
    return s;
}

// The returned reference stays valid as more families are added, since the vector holds pointers
// and only those move when it grows.
Family& GetFamily(const char* type)
{
    static std::vector<std::unique_ptr<Family>> families;
    for (auto& f : families)
        if (std::string(f->type) == type)
            return *f;
    auto f = std::make_unique<Family>();
    f->type = type;
    // The fixed seed gives the same texts in each run.
    std::mt19937 r(12345);
    for (size_t i = 0; i < kTexts; ++i)
    {
        f->utf8.push_back(MakeText(type, r));
        // Widening byte by byte is right only for ASCII, which is all that MakeText produces.
        const std::u16string wide(f->utf8.back().begin(), f->utf8.back().end());
        f->utf16.emplace_back(wide.c_str());
    }
    families.push_back(std::move(f));
    return *families.back();
}

void Ours(benchmark::State& state, const char* type)
{
    Family& family = GetFamily(type);
    // One value object takes all the texts in turn, so its construction is not part of the timing.
    std::unique_ptr<QoXSDatatype> value(CreateDatatypeByName(
        QoSymbol(std::u16string(type, type + std::string(type).size()).c_str()), QoSymbol(), 0));
    size_t valid = 0, chars = 0;
    for (auto _ : state)
        for (const QoSymbol& text : family.utf16)
            if (value->AssignLexical(text))
            {
                ++valid;
                chars += value->CachedValueText().GetCount();
            }
    // The count runs over all iterations; 3,000,000 accepted in 3 iterations is reported as
    // 1,000,000.
    state.counters["valid"] = static_cast<double>(valid) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * family.utf16.size()));
}

void Libxml2(benchmark::State& state, const char* type)
{
    Family& family = GetFamily(type);
    // Called ahead of the loop so that setting up the built-in types is not timed.
    xmlSchemaInitTypes();
    xmlSchemaTypePtr builtin =
        xmlSchemaGetPredefinedType(reinterpret_cast<const xmlChar*>(type),
                                   reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema"));
    size_t valid = 0, chars = 0;
    for (auto _ : state)
        for (const std::string& text : family.utf8)
        {
            // Each text gets a value of its own, allocated by libxml2 and freed below, so that
            // allocation is part of the measured time.
            xmlSchemaValPtr v = nullptr;
            if (xmlSchemaValPredefTypeNode(builtin, reinterpret_cast<const xmlChar*>(text.c_str()), &v,
                                           nullptr) == 0)
            {
                ++valid;
                const xmlChar* canonical = nullptr;
                // A valid text whose value has no canonical form still counts as valid but adds no
                // characters. The canonical string belongs to the caller, hence the xmlFree.
                if (v != nullptr && xmlSchemaGetCanonValue(v, &canonical) == 0 && canonical != nullptr)
                {
                    chars += xmlStrlen(canonical);
                    xmlFree(const_cast<xmlChar*>(canonical));
                }
            }
            if (v != nullptr)
                xmlSchemaFreeValue(v);
        }
    state.counters["valid"] = static_cast<double>(valid) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * family.utf8.size()));
}

// The name serves as the benchmark's label and, as a string, as the type looked up by both sides
// and by MakeText, so it must be the exact XML Schema type name.
#define QOXS_BENCH_FAMILY(name)                                                                              \
    BENCHMARK_CAPTURE(Ours, name, #name)->Unit(benchmark::kMillisecond)->MinTime(0.5);                       \
    BENCHMARK_CAPTURE(Libxml2, name, #name)->Unit(benchmark::kMillisecond)->MinTime(0.5);

QOXS_BENCH_FAMILY(integer)
QOXS_BENCH_FAMILY(decimal)
QOXS_BENCH_FAMILY(double)
QOXS_BENCH_FAMILY(dateTime)
QOXS_BENCH_FAMILY(duration)
QOXS_BENCH_FAMILY(NCName)
QOXS_BENCH_FAMILY(base64Binary)
} // namespace
