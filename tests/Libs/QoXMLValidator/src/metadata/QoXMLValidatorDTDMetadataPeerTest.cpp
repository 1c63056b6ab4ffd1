// The metadata of three real DTDs (Debian's docbook-xml 4.5, w3c-sgml-lib's XHTML 1.0 Strict and
// SVG 1.1) beside python3-lxml's DTD view (one process for all three): per element its content model,
// per attribute definition its type, default kind, default value and enumerated values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TempFolder.h"

namespace dtdmetadatapeer
{
namespace fs = std::filesystem;

// Groups are written n-ary: libxml2 keeps (a,b,c) as (a,(b,c)), so a group of the same kind inside
// another without an occurrence of its own is merged into it, and a group of one member takes the
// member's place (with the group's occurrence when the member has none). The same form is made of the
// program's groups.
const char* const peerProgram = R"PY(
from lxml import etree
OCC = {'once': '', 'opt': '?', 'mult': '*', 'plus': '+'}
def members(c, kind):
    if c is None:
        return []
    if c.type == kind and c.occur == 'once':
        return members(c.left, kind) + members(c.right, kind)
    return [model(c)]
def model(c):
    if c.type == 'pcdata':
        return '#PCDATA'
    if c.type == 'element':
        prefix = getattr(c, 'prefix', None)
        return (prefix + ':' if prefix else '') + c.name + OCC[c.occur]
    parts = members(c.left, c.type) + members(c.right, c.type)
    return '(' + (',' if c.type == 'seq' else '|').join(parts) + ')' + OCC[c.occur]
for path in lines:
    try:
        dtd = etree.DTD(path)
    except Exception:
        print('X ' + path)
        continue
    print('S ' + path)
    for e in dtd.iterelements():
        name = (e.prefix + ':' if e.prefix else '') + e.name
        if e.type == 'empty':
            m = 'EMPTY'
        elif e.type == 'any':
            m = 'ANY'
        elif e.type == 'mixed':
            m = '(#PCDATA)' if e.content.type == 'pcdata' else model(e.content)
        else:
            m = model(e.content)
            if not m.startswith('('):
                m = '(' + m[:-1] + ')' + m[-1] if m[-1] in '?*+' else '(' + m + ')'
        print('E ' + name + ' ' + m)
        for a in e.iterattributes():
            attribute = (a.prefix + ':' if a.prefix else '') + a.name
            value = a.default_value if a.default_value is not None else ''
            print('A ' + name + ' ' + attribute + ' ' + a.type + ' ' + a.default + ' [' + value + '] ' +
                  '|'.join(a.values()))
)PY";

const char* const kOccurrence[] = {"", "?", "+", "*"};

// One byte is written for each UTF-16 unit, and a unit from 128 up becomes '?', so this is
// lossless for ASCII text only. Two names that differ only beyond ASCII would give the same row,
// and a surrogate pair gives two question marks.
std::string U8(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

std::string U8(const QoString& s)
{
    return U8(s.View());
}

// A DTD particle has one of four occurrences, so only the two bounded pairs are tested: (1, 1)
// gives nothing and (0, 1) gives "?". Every other maximum counts as unbounded, so (0, -1) gives
// "*" and (1, -1) gives "+".
std::string Occurrence(int32_t min, int32_t max)
{
    if (min == 1 && max == 1)
        return "";
    if (min == 0 && max == 1)
        return "?";
    return min == 0 ? "*" : "+";
}

// The n-ary form of a group: its members, the same-kind groups without an occurrence merged in.
std::string Model(const QoXMLValidatorMetaData& m);

// Flattens m into the list of a surrounding group with this compositor. With sequences, (a,(b,c))
// ends as a, b, c, while in (a,(b,c)?) the inner group has an occurrence of its own and stays the
// single member "(b,c)?". Model and Members call each other down the tree.
void Members(const QoXMLValidatorMetaData& m, int32_t compositor, std::vector<std::string>& out)
{
    auto* g = m.As<QoXMLValidatorModelGroupImpl>();
    if (g && g->GetCompositor() == compositor && g->GetMinOccurs() == 1 && g->GetMaxOccurs() == 1)
    {
        // GetChildren appends to the vector it is given, so each level of the recursion needs its
        // own.
        std::vector<QoXMLValidatorMetaData> children;
        g->GetChildren(&children);
        for (const QoXMLValidatorMetaData& c : children)
            Members(c, compositor, out);
        return;
    }
    out.push_back(Model(m));
}

// Writes one particle as DTD text. An element is its name and occurrence, a group is its members
// in brackets, and what is neither gives "?". A group of one member comes back without brackets,
// which Describe puts back at the top level.
std::string Model(const QoXMLValidatorMetaData& m)
{
    if (auto* e = m.As<QoXMLValidatorElementImpl>())
        return U8(e->GetNameText()) + Occurrence(e->GetMinOccurs(), e->GetMaxOccurs());
    auto* g = m.As<QoXMLValidatorModelGroupImpl>();
    if (!g)
        return "?";
    std::vector<QoXMLValidatorMetaData> children;
    g->GetChildren(&children);
    const int32_t compositor = g->GetCompositor();
    const std::string occurrence = Occurrence(g->GetMinOccurs(), g->GetMaxOccurs());
    if (children.size() == 1)
    {
        // A group of one member: the member, given the group's occurrence when it has none itself.
        const std::string member = Model(children[0]);
        if (occurrence.empty())
            return member;
        // back() is undefined on an empty string, hence the null character for a member without
        // text.
        const char last = member.empty() ? '\0' : member.back();
        // Two occurrences can't be written behind one member, so ((a|b)*)? falls through here. Its
        // member "(a|b)*" already ends in a star, and the code below gives "((a|b)*)?" with both
        // kept.
        if (last != '?' && last != '*' && last != '+')
            return member + occurrence;
    }
    std::vector<std::string> parts;
    for (const QoXMLValidatorMetaData& c : children)
        Members(c, compositor, parts);
    std::string out = "(";
    // The separator goes before each part but the first. A compositor other than sequence is
    // written with "|".
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? (compositor == ContentModelSequence ? "," : "|") : "") + parts[i];
    return out + ")" + occurrence;
}

// Gives the grammar as text rows in the same format as the Python program prints, so that both
// sides can be compared as sets. A change to the spacing or the order of fields here needs the
// same change there. The set also makes the order of declarations irrelevant.
std::set<std::string> Describe(QoXMLValidatorInfoImpl& info)
{
    std::set<std::string> out;
    QoXMLValidatorMetaDataVector elements;
    info.GetElementDeclarations(elements, true);
    for (const QoXMLValidatorMetaData& element : elements)
    {
        auto* e = element.As<QoXMLValidatorElementImpl>();
        // The handle is a named local because type below is a plain pointer to the object it
        // holds. An entry that is not an element leaves the handle empty and is passed over.
        const QoXMLValidatorMetaData typeHandle = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
        auto* type = typeHandle.As<QoXMLValidatorTypeDefinitionImpl>();
        if (!type)
            continue;
        const std::string name = U8(e->GetNameText());
        std::string model;
        const QoXMLValidatorMetaData group = type->GetContentModelGroup();
        auto* g = group.As<QoXMLValidatorModelGroupImpl>();
        const int32_t code = g ? g->GetCompositor() : 0;
        // EMPTY and ANY have no members to print, and the compositor alone tells them apart. ANY
        // is carried by the "all" compositor.
        if (code == ContentModelEmpty)
            model = "EMPTY";
        else if (code == ContentModelAll)
            model = "ANY";
        else if (code == ContentModelMixed)
        {
            // Members of mixed content are plain names, since a DTD allows no occurrence on them.
            // No names gives "(#PCDATA)", and the names a and b give "(#PCDATA|a|b)*", where the
            // star is obligatory.
            std::vector<QoXMLValidatorMetaData> children;
            g->GetChildren(&children);
            model = "(#PCDATA";
            for (const QoXMLValidatorMetaData& c : children)
                model += "|" + U8(c->GetNameText());
            model += children.empty() ? ")" : ")*";
        }
        else
        {
            model = Model(group);
            // Model drops the brackets of a one-member group, but a DTD content model has them.
            // The occurrence moves outside, so "a*" becomes "(a)*" and "a" becomes "(a)". The
            // Python program does the same, so (a*) and (a)* compare as equal.
            if (model.front() != '(')
                model = (model.back() == '?' || model.back() == '*' || model.back() == '+')
                            ? "(" + model.substr(0, model.size() - 1) + ")" + model.back()
                            : "(" + model + ")";
        }
        out.insert("E " + name + " " + model);

        std::vector<QoXMLValidatorMetaData> attributes;
        type->GetAttributes(attributes, true, false, false);
        for (const QoXMLValidatorMetaData& attribute : attributes)
        {
            auto* a = attribute.As<QoXMLValidatorAttributeImpl>();
            // The type is looked up only through a non-null attribute, so once t is known to be
            // set, a may be used without another test.
            const QoXMLValidatorMetaData attributeType =
                a ? a->GetTypeDefinition() : QoXMLValidatorMetaData();
            auto* t = attributeType.As<QoXMLValidatorTypeDefinitionImpl>();
            if (!t)
                continue;
            // lxml's names of the attribute types.
            static const std::map<int32_t, const char*> kinds = {
                {21, "notation"}, {25, "nmtoken"}, {26, "nmtokens"}, {29, "id"},    {30, "idref"},
                {31, "idrefs"},   {32, "entity"},  {33, "entities"}, {47, "cdata"}, {48, "enumeration"}};
            const auto known = kinds.find(t->GetBuiltInTypeCode());
            // An unlisted type code is written out as "code" and its number. The row then shows up
            // as a difference instead of being dropped.
            const std::string kind =
                known != kinds.end() ? known->second : "code" + std::to_string(t->GetBuiltInTypeCode());
            // "none" is the word for an attribute with a plain default value, not for one without
            // a default, which is "implied". The tests run from required through fixed to default,
            // and only fixed and default fill in the value.
            std::string defaults = "none", value;
            if (a->IsRequired())
                defaults = "required";
            else if (a->IsFixed())
            {
                defaults = "fixed";
                value = U8(a->GetFixedValue());
            }
            else if (a->HasDefault())
                value = U8(a->GetDefaultValue());
            else
                defaults = "implied";
            std::vector<QoXMLValidatorMetaData> facets;
            t->GetEnumerations(facets, false);
            std::string values;
            // The values are joined in the order they are given, and that order counts: "x|y" and
            // "y|x" are different rows.
            for (size_t i = 0; i < facets.size(); ++i)
                values += (i ? "|" : "") + U8(facets[i].As<QoXMLValidatorFacetImpl>()->GetValue());
            // The brackets keep an empty value visible and mark where the value ends. An attribute
            // kind (x|y) with default y on element a gives "A a kind enumeration none [y] x|y".
            out.insert("A " + name + " " + U8(a->GetNameText()) + " " + kind + " " + defaults + " [" + value +
                       "] " + values);
        }
    }
    return out;
}

struct Grammar
{
    // This path serves three times: as lxml's input, as the key of the peer's rows and as the
    // system identifier in the test document. It must be the same text in all three places.
    const char* dtd;
    const char* name; // the document element's
    const char* root; // a small valid document over the DTD, after its DOCTYPE
};

// Differences by cause, as (DTD file name, start of the line of either side, cause). "peer: folds a
// one-member group's occurrence": SVG writes ((desc|title|metadata)*)? and libxml2 keeps it as
// (desc|title|metadata)*, the same language; the program describes the group as written.
struct KnownDifference
{
    // Only the last part of the DTD's path is compared with this, not the directory.
    const char* file;
    // Matched as a prefix. A model that differs gives one row on each side, and both start alike,
    // so one entry covers the two. The " (" at the end keeps longer names out: "E font-face ("
    // does not match a row that starts "E font-face-src (".
    const char* line;
    const char* cause;
};
const KnownDifference knownDifferences[] = {
    {"svg11.dtd", "E animateMotion (", "peer: folds a one-member group's occurrence"},
    {"svg11.dtd", "E font-face (", "peer: folds a one-member group's occurrence"},
};

// Runs lxml once over all DTD paths, then loads and validates a small document for each grammar
// and describes its DTD from the metadata. The two sets of rows must be equal except for the known
// differences.
TEST(DTDMetadataPeer, ContentModelsAndAttributesEqualLxmls)
{
    const Grammar grammars[] = {
        {"/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd", "book",
         "<book><title>t</title><chapter><title>c</title><para>p</para></chapter></book>"},
        {"/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd", "html",
         "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>t</title></head><body/></html>"},
        {"/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd", "svg",
         "<svg xmlns='http://www.w3.org/2000/svg'/>"},
    };
    std::vector<std::string> paths;
    for (const Grammar& g : grammars)
    {
        if (!fs::exists(g.dtd))
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "docbook-xml or w3c-sgml-lib is not installed: " << g.dtd;
        }
        paths.push_back(g.dtd);
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    }
    std::vector<std::string> peerLines;
    try
    {
        peerLines = PythonPeer::Run(peerProgram, paths);
    }
    catch (const std::runtime_error& e)
    {
        // A failed run of the Python program, for instance because lxml can't be imported, is
        // treated like a missing package and not as a difference in the metadata.
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-lxml: " << e.what();
    }
    std::map<std::string, std::set<std::string>> peer;
    std::string current;
    // "S" and "X" rows name the DTD that the rows after them belong to. After an "X" no rows
    // follow, so that path never gets an entry in the map, which the assertion in the loop below
    // relies on.
    for (const std::string& line : peerLines)
        if (line.rfind("S ", 0) == 0 || line.rfind("X ", 0) == 0)
            current = line.substr(2);
        else
            peer[current].insert(line);

    TempFolder folder;
    // The system catalog finds the entity files that XHTML names by public identifier.
    QoXMLCatalog catalog{nullptr, true};
    // The storage keeps the catalog's address and the facade the storage's, so the order of
    // declaration matters: locals are destroyed in reverse, the facade first.
    QoXMLFileStorage storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    size_t compared = 0, differing = 0;
    std::map<std::string, size_t> causes;
    for (const Grammar& g : grammars)
    {
        SCOPED_TRACE(g.dtd);
        const std::string file = fs::path(g.dtd).filename().string();
        ASSERT_TRUE(peer.count(g.dtd)) << "lxml does not read it";
        const std::string path = folder / (file + ".xml");
        std::ofstream(path, std::ios::binary)
            << "<?xml version='1.0'?>\n<!DOCTYPE " << g.name << " SYSTEM '" << g.dtd << "'>\n"
            << g.root << "\n";
        QoSymbol error;
        const std::u16string location(path.begin(), path.end());
        QoXMLData* document = facade.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        ASSERT_NE(document, nullptr);
        using V = QoXMLVal_XMLValidator_1_0;
        V validator(&facade, QoSymbol());
        try
        {
            validator.ValidateNode(document, V::FlagDTD | V::FlagInstance | V::FlagValidity);
        }
        catch (const QoXMLValidatorException& record)
        {
            // This failure does not end the test, so the metadata is still compared for a document
            // that did not validate.
            ADD_FAILURE() << "the document is not valid: record of kind " << record.kind;
        }
        // One facade serves all the grammars, so what this document left pending is cleared before
        // the next one is loaded.
        facade.GetPendingRecords().clear();
        QoSymbol entity;
        // The entity is put together by hand: created over the document, marked as an XML document
        // and given its doctype. All of this comes before the metadata object below is made over
        // it.
        QoXMLVal_entity::Create(entity, document, QoSymbol(location));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(entity).SetDoctype(validator.MakeDoctype(document));
        std::set<std::string> ours;
        {
            // The handle owns the new object and releases it at the end of the block. The rows
            // that outlive it are plain strings.
            QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, &facade));
            ours = Describe(*handle.As<QoXMLValidatorInfoImpl>());
        }
        const std::set<std::string>& theirs = peer[g.dtd];
        // The union makes a row present on both sides count once and a row present on one side be
        // seen at all.
        std::set<std::string> all(ours);
        all.insert(theirs.begin(), theirs.end());
        for (const std::string& line : all)
        {
            ++compared;
            const bool inOurs = ours.count(line) != 0, inTheirs = theirs.count(line) != 0;
            if (inOurs && inTheirs)
                continue;
            ++differing;
            const KnownDifference* known = nullptr;
            for (const KnownDifference& k : knownDifferences)
                if (file == k.file && line.rfind(k.line, 0) == 0)
                    known = &k;
            // A known difference is only counted. Any other is a failure that lets the loop go on,
            // so one run lists them all.
            if (known)
                ++causes[known->cause];
            else
                ADD_FAILURE() << file << ": only in " << (inOurs ? "ours:   " : "lxml's: ") << line;
        }
        // A floor for the comparison: two nearly empty sets that happen to agree must not pass.
        EXPECT_GT(ours.size(), 100u);
    }
    std::cout << "  lines compared " << compared << ", differing " << differing;
    for (const auto& [cause, count] : causes)
        std::cout << ", " << cause << " " << count;
    std::cout << "\n";
}
} // namespace dtdmetadatapeer
