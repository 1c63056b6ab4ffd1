#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>

#include "Libs/qocore/QoXMLNameRuns.h"

namespace
{
struct QoXMLRegexTableEntry
{
    const char16_t* name;
    const uint32_t* pairs;
    size_t count;
};

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicodeTables.inc"

using QoRegexTable = std::map<std::u16string_view, QoXMLRegexCharClass>;

template <size_t N> QoRegexTable QoRegexMakeTable(const QoXMLRegexTableEntry (&entries)[N])
{
    QoRegexTable table;
    for (const QoXMLRegexTableEntry& e : entries)
        table.emplace(e.name, QoXMLRegexCharClass::FromPairs(e.pairs, e.count));
    return table;
}

// \i or \c: the name-start or name characters of XML 1.0, read from the core's class table run by
// run. The runs come maximal and ascending, so they are already the class's normal form.
QoXMLRegexCharClass QoRegexNameClass(bool nameChars)
{
    std::vector<uint32_t> pairs;
    ForEachXMLNameRun(
        nameChars,
        [](void* context, char16_t first, char16_t last)
        {
            auto& out = *static_cast<std::vector<uint32_t>*>(context);
            out.push_back(first);
            out.push_back(last);
        },
        &pairs);
    return QoXMLRegexCharClass::FromPairs(pairs.data(), pairs.size() / 2);
}

// The class of one multi-character escape letter (lower case), made on its first use: a pattern
// that names \i pays neither for the category tables nor for \c.
const QoXMLRegexCharClass* QoRegexEscapeClass(char16_t letter)
{
    switch (letter)
    {
    case u's':
    {
        static const QoXMLRegexCharClass s = []
        {
            QoXMLRegexCharClass c;
            c.AddRange(0x09, 0x0A);
            c.AddChar(0x0D);
            c.AddChar(0x20);
            return c;
        }();
        return &s;
    }
    case u'i':
    {
        static const QoXMLRegexCharClass i = QoRegexNameClass(false);
        return &i;
    }
    case u'c':
    {
        static const QoXMLRegexCharClass c = QoRegexNameClass(true);
        return &c;
    }
    case u'd':
    {
        static const QoXMLRegexCharClass d = []
        {
            QoXMLRegexCharClass c;
            GetCategoryClass(u"Nd", c);
            return c;
        }();
        return &d;
    }
    case u'w':
    {
        // \w is every character outside punctuation, separators and others; surrogate code points
        // are in no category, so they stay in \w.
        static const QoXMLRegexCharClass w = []
        {
            QoXMLRegexCharClass c, part;
            for (const char16_t* major : {u"P", u"Z", u"C"})
            {
                GetCategoryClass(major, part);
                c.Union(part);
            }
            c.Complement();
            return c;
        }();
        return &w;
    }
    default:
        return nullptr;
    }
}

bool QoRegexLookUp(const QoRegexTable& table, const char16_t* name, QoXMLRegexCharClass& out)
{
    const auto it = table.find(name ? std::u16string_view(name) : std::u16string_view());
    if (it == table.end())
        return false;
    out = it->second;
    return true;
}
} // namespace

bool GetBlockClass(const char16_t* name, QoXMLRegexCharClass& out)
{
    static const QoRegexTable table = QoRegexMakeTable(qoRegexBlockEntries);
    return QoRegexLookUp(table, name, out);
}

bool GetCategoryClass(const char16_t* name, QoXMLRegexCharClass& out)
{
    static const QoRegexTable table = QoRegexMakeTable(qoRegexCategoryEntries);
    return QoRegexLookUp(table, name, out);
}

bool GetMultiCharEscapeClass(const char16_t* name, QoXMLRegexCharClass& out)
{
    // One letter; the upper-case letter of each escape names the complement of the lower-case one.
    if (!name || !name[0] || name[1])
        return false;
    const char16_t letter = name[0];
    const bool upper = letter >= u'A' && letter <= u'Z';
    const QoXMLRegexCharClass* found = QoRegexEscapeClass(upper ? char16_t(letter - u'A' + u'a') : letter);
    if (!found)
        return false;
    out = *found;
    if (upper)
        out.Complement();
    return true;
}

char32_t GetSampleChar(const QoXMLRegexCharClass& charClass)
{
    static const QoXMLRegexCharClass readable = []
    {
        QoXMLRegexCharClass all, part;
        for (const char16_t* major : {u"L", u"N", u"P", u"Z", u"S"})
        {
            GetCategoryClass(major, part);
            all.Union(part);
        }
        return all;
    }();
    const QoXMLRegexCharClass both = QoXMLRegexCharClass::Intersection(readable, charClass);
    return both.IsEmpty() ? charClass.FirstChar() : both.FirstChar();
}
