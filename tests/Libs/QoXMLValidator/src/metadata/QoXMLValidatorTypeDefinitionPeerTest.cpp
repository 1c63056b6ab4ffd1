// Type metadata over real grammars beside python3-xmlschema (one process for all of them): per named
// type of the schema for schemas, XHTML 1.0 Strict, a fixed sample of the W3C suite's valid schemas
// and the real schemas of the packages (DocBook 5, WSDL, SOAP, XLink, SAML 2), the derivation, base,
// item and member types, mixed flag, content model, the number of enumeration values in force, the
// built-in code and whether it is a list (simple types), whether it allows text (complex types), the
// content model as a tree (groups with compositor and occurrences, element particles, wildcards with
// namespace constraint and processContents), the facets in force by kind and value; per global
// element of a named type, the types an xsi:type may name. QO_SAMPLE_WHOLE_SETS=1 takes every suite
// schema of the sets instead of a sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/Utf8.h"

namespace typemetadatapeer
{
namespace fs = std::filesystem;

// Python source that CompareWithXmlschema is given to run. It takes the schema paths from a
// variable named lines, which this text does not define, so the caller has to supply it. A schema
// that fails to load gives "X path"; otherwise "S path" is followed by sorted lines: Y for a
// type's properties, F for its facets, T for its content tree, C for an element's xsi:type names.
// DescribeTypes builds the same lines in C++, so a change of wording, spacing or order on one side
// needs the same change on the other. The raw string literal lets the backslashes reach Python
// unchanged.
const char* const peerProgram = R"PY(
import xmlschema
from xmlschema.validators import XsdList, XsdUnion, XsdGroup, XsdAnyElement
XSD = 'http://www.w3.org/2001/XMLSchema'
SKIP = ('http://www.w3.org/XML/1998/namespace', 'http://www.w3.org/2001/XMLSchema-instance')
ANY = '{%s}anyType' % XSD
def ns_of(qname):
    return qname[1:qname.index('}')] if qname.startswith('{') else ''
def name(t):
    return t.name if t is not None and t.name else '-'
EN = '{%s}enumeration' % XSD
def blocks(b):
    return bool(b) and ('extension' in b or 'restriction' in b or '#all' in b)
# The enumeration in force: the type's own or its nearest base's, through list items and union
# members where neither has one.
def effective(t, depth=0):
    if t is None or depth > 64 or not t.is_simple():
        return 0
    facets = getattr(t, 'facets', None)
    own = facets.get(EN) if facets else None
    if own is not None:
        return len(own.enumeration)
    n = 0
    if isinstance(t, XsdList):
        n = effective(t.item_type, depth + 1)
    elif isinstance(t, XsdUnion):
        n = sum(effective(m, depth + 1) for m in t.member_types)
    if n:
        return n
    base = getattr(t, 'base_type', None)
    return effective(base, depth + 1) if base is not None and base is not t else 0
def catalog(path):
    # The namespaces that a package's catalog maps to local documents (imports that name a web
    # address load offline); the XML namespace stays the schema for schemas' own.
    import xml.etree.ElementTree as ET
    try:
        root = ET.parse(path).getroot()
    except Exception:
        return []
    return [(e.get('systemId'), e.get('uri')) for e in root.iter()
            if e.tag.endswith('}system') and e.get('systemId') != 'http://www.w3.org/XML/1998/namespace']
CATALOG = catalog('/usr/share/xml/xmltooling/catalog.xml')
def mapped(path):
    # The catalog's entries for the namespaces that the document and the local documents it
    # references import: xmlschema loads every location it is given.
    import os, re
    seen, todo, wanted = set(), [path], set()
    while todo:
        p = os.path.normpath(todo.pop())
        if p in seen or not os.path.isfile(p):
            continue
        seen.add(p)
        text = open(p, encoding='utf-8', errors='replace').read()
        wanted |= set(re.findall(r'<(?:\w+:)?import[^>]*namespace\s*=\s*["\']([^"\']*)', text))
        todo += [os.path.join(os.path.dirname(p), l) for l in re.findall(r'schemaLocation\s*=\s*["\']([^"\':]*)["\']', text)]
    return [(ns, uri) for ns, uri in CATALOG if ns in wanted]
# The built-in datatype codes in their order, from 1.
CODES = ('anyType anySimpleType string boolean decimal float double duration dateTime time date gYearMonth '
         'gYear gMonthDay gDay gMonth hexBinary base64Binary anyURI QName NOTATION normalizedString token '
         'language NMTOKEN NMTOKENS Name NCName ID IDREF IDREFS ENTITY ENTITIES integer nonPositiveInteger '
         'negativeInteger long int short byte nonNegativeInteger unsignedLong unsignedInt unsignedShort '
         'unsignedByte positiveInteger').split()
# The code of the nearest built-in type on the derivation chain; a list or union that is not built-in
# derives from anySimpleType.
def code(t):
    x, steps = t, 0
    while x is not None and steps < 64:
        if x.name and ns_of(x.name) == XSD and x.name[len(XSD) + 2:] in CODES:
            return CODES.index(x.name[len(XSD) + 2:]) + 1
        if isinstance(x, (XsdList, XsdUnion)):
            return 2
        base = getattr(x, 'base_type', None)
        x, steps = (base if base is not x else None), steps + 1
    return 2
def esc(text):
    return str(text).replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')
def occurs(p):
    return '(%d,%s)' % (p.min_occurs, 'n' if p.max_occurs is None else p.max_occurs)
# An extension's content is a sequence of the base's and its own; xmlschema makes the sequence also
# where one of the two is empty, and the other alone is in force.
def unwrapped(g):
    owner = getattr(g, 'parent', None)
    if (getattr(owner, 'content', None) is not g or getattr(owner, 'derivation', None) != 'extension' or
            g.model != 'sequence' or g.min_occurs != 1 or g.max_occurs != 1):
        return g
    kept = [c for c in g if not (isinstance(c, XsdGroup) and len(c) == 0)]
    return kept[0] if len(kept) == 1 and isinstance(kept[0], XsdGroup) else g
# A content model as a tree: groups with compositor and occurrences, element particles by name,
# wildcards with their namespace constraint and processContents.
def tree(p, depth=0):
    if depth > 64:
        return '...'
    if isinstance(p, XsdGroup):
        for _ in range(64):
            if unwrapped(p) is p:
                break
            p = unwrapped(p)
        items = list(p)
        # A group reference holds the group it names: its particles are that group's.
        if getattr(p, 'ref', None) is not None and len(items) == 1 and isinstance(items[0], XsdGroup):
            items = list(items[0])
        return p.model + occurs(p) + '[' + ' '.join(tree(c, depth + 1) for c in items) + ']'
    if isinstance(p, XsdAnyElement):
        ns = list(p.namespace)
        if ns == ['##any']:
            constraint = 'any'
        elif ns == ['##other']:
            constraint = 'not:' + (p.target_namespace or '')
        else:
            constraint = 'list:' + ','.join(sorted(set(ns)))
        return 'any(%s;%s)' % (constraint, p.process_contents) + occurs(p)
    return (p.name or '-') + occurs(p)
# The enumeration in force, as effective() counts it.
def enumeration(t, depth=0):
    if t is None or depth > 64 or not t.is_simple():
        return []
    facets = getattr(t, 'facets', None)
    own = facets.get(EN) if facets else None
    if own is not None:
        return facet_values(own)
    values = []
    if isinstance(t, XsdList):
        values = enumeration(t.item_type, depth + 1)
    elif isinstance(t, XsdUnion):
        for m in t.member_types:
            values += enumeration(m, depth + 1)
    if values:
        return values
    base = getattr(t, 'base_type', None)
    return enumeration(base, depth + 1) if base is not None and base is not t else []
def facet_values(f):
    elems = getattr(f, '_elements', None)
    return [e.get('value') for e in elems] if elems is not None else [f.elem.get('value')]
# The facets in force: the single-valued ones nearest on the derivation chain, the patterns of every
# step, the enumeration in force; a list or union adds its item's or members' own (one level).
def facets(t, meta, depth=0):
    single, out, enum = {}, [], None
    x, steps = t, 0
    while x is not None and steps < 64 and (meta or not x.name or ns_of(x.name) != XSD):
        for tag, f in (getattr(x, 'facets', None) or {}).items():
            # A list's or union's whiteSpace is fixed (collapse), not a facet of the schema's.
            if f is None or tag is None or (tag.endswith('}whiteSpace') and isinstance(x, (XsdList, XsdUnion))):
                continue
            kind = tag[tag.index('}') + 1:] if tag.startswith('{') else tag
            if kind == 'pattern':
                out += ['pattern=' + esc(v) for v in facet_values(f)]
            elif kind == 'enumeration':
                if enum is None:
                    enum = []
            elif kind not in single and getattr(f, 'elem', None) is not None:
                single[kind] = kind + '=' + esc(f.elem.get('value'))
        base = getattr(x, 'base_type', None)
        x, steps = (base if base is not x else None), steps + 1
    out += list(single.values())
    if depth == 0:
        out += ['enumeration=' + esc(v) for v in enumeration(t)]
    if depth == 0 and isinstance(t, XsdList):
        out += facets(t.item_type, meta, 1)
    elif depth == 0 and isinstance(t, XsdUnion):
        for m in t.member_types:
            out += facets(m, meta, 1)
    return out
for path in lines:
    meta = path.endswith('/XMLSchema.xsd')
    try:
        schema = xmlschema.XMLSchema10.meta_schema if meta else xmlschema.XMLSchema10(path, allow='local', locations=mapped(path))
        schema.maps.build()
    except Exception:
        print('X ' + path)
        continue
    print('S ' + path)
    out = set()
    types = [(q, t) for q, t in schema.maps.types.items()
             if ns_of(q) not in SKIP and (meta or ns_of(q) != XSD)]
    for q, t in types:
        if t.is_simple():
            if isinstance(t, XsdList):
                der, parts, base = 'list', name(t.item_type), '-'
            elif isinstance(t, XsdUnion):
                der, parts, base = 'union', ','.join(name(m) for m in t.member_types), '-'
            else:
                # A primitive's base is anySimpleType, which the peer leaves out.
                der, parts = 'restriction', '-'
                base = name(t.base_type) if t.base_type is not None else '{%s}anySimpleType' % XSD
            out.add('Y %s simple %s base=%s parts=%s enum=%d code=%d list=%d' % (
                q, der, base, parts, effective(t), code(t), 1 if t.is_list() else 0))
            out.add('F %s %s' % (q, ' '.join(sorted(set(facets(t, meta)))) or '-'))
        else:
            explicit = t.base_type is not None and t.base_type.name != ANY
            der = t.derivation if explicit and t.derivation else '-'
            if t.has_simple_content():
                model = 'simple'
            elif isinstance(t.content, XsdGroup):
                model = 'empty' if len(t.content) == 0 else t.content.model
            else:
                model = '?'
            out.add('Y %s complex %s base=%s mixed=%d model=%s text=%d' % (
                q, der, name(t.base_type) if explicit else '-', 1 if t.mixed else 0, model,
                1 if t.mixed or t.has_simple_content() else 0))
            if t.has_simple_content():
                shape = 'simple'
            elif isinstance(t.content, XsdGroup) and len(t.content):
                shape = tree(t.content)
            else:
                shape = 'empty'
            out.add('T %s %s' % (q, shape))
    if not meta:
        for q, e in schema.maps.elements.items():
            if ns_of(q) in SKIP or ns_of(q) == XSD or e.type.name is None or ns_of(e.type.name) == XSD:
                continue
            # Declarations that name their type and block no derivation; is_derived reads a list
            # type as derived from its item type, which xsi:type does not take.
            if e.elem is None or e.elem.get('type') is None or blocks(e.block) or blocks(getattr(e.type, 'block', None)):
                continue
            found = sorted(tq for tq, t in types
                           if not (t.is_complex() and t.abstract) and t.is_derived(e.type) and
                           not (isinstance(t, XsdList) and t is not e.type and not e.type.is_list()))
            out.add('C ' + q + ' ' + ' '.join(found))
    for line in sorted(out):
        print(line)
)PY";

// Writes a component's name as {namespace}local, the form in which xmlschema names its components,
// so that both sides can be compared as plain text.
std::string MetaQName(const QoXMLValidatorMetaData& m)
{
    // The null test has to come first, because the name is read through the handle. A null
    // component and an unnamed one, such as a local type, both give "-", as name() does in the
    // peer program.
    if (m.IsNull() || m->GetNameText().empty())
        return "-";
    // A component without a namespace gets its bare local name and no empty braces: B in namespace
    // foo becomes {foo}B, while fooType in no namespace stays fooType. The keys in
    // knownDifferences rely on both forms.
    const std::string ns = SchemaU8(m->GetNamespaceText().c_str());
    return (ns.empty() ? "" : "{" + ns + "}") + SchemaU8(m->GetNameText().c_str());
}

// Backslash, line ends and tabs escaped, as the peer writes them.
std::string Escaped(const std::string& text)
{
    // The report has one line per fact, so a raw line end inside a facet value would split an
    // entry in two. Spaces stay as they are on both sides.
    std::string out;
    for (const char c : text)
        switch (c)
        {
        // The backslash is doubled as well, so that a value holding a backslash followed by n
        // stays distinct from one holding a real line end. The peer has to replace the backslash
        // first; here characters are handled singly and the order of the cases does not matter.
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    return out;
}

// Writes the occurrences in the notation of the peer's occurs(). A negative maximum stands for
// unbounded here, where Python has None: 0 and -1 give "(0,n)", 1 and 1 give "(1,1)".
std::string Occurrences(int32_t min, int32_t max)
{
    // Both arms of the conditional must be std::string, which is why the literal "n" is wrapped.
    return "(" + std::to_string(min) + "," + (max < 0 ? std::string("n") : std::to_string(max)) + ")";
}

// A content model as a tree: groups with compositor and occurrences, element particles by name,
// wildcards with their namespace constraint and processContents.
std::string Tree(const QoXMLValidatorMetaData& m, int depth = 0)
{
    // Bounds the recursion for deeply nested groups. The root has depth 0, so the cut falls at
    // depth 65; the peer cuts at the same depth with the same text, which keeps even a truncated
    // tree comparable.
    if (depth > 64)
        return "...";
    // The group's name text supplies the compositor word that the peer takes from p.model. A
    // sequence holding a once and b any number of times becomes "sequence(1,1)[a(1,1) b(0,n)]".
    if (auto* g = m.As<QoXMLValidatorModelGroupImpl>())
    {
        std::string out = SchemaU8(g->GetNameText().c_str()) + Occurrences(g->GetMinOccurs(), g->GetMaxOccurs()) + "[";
        std::vector<QoXMLValidatorMetaData> children;
        g->GetChildren(&children);
        // The children keep their given order and are not sorted, since the order of particles is
        // part of what a sequence means. The index serves to put a space before all but the first.
        for (size_t i = 0; i < children.size(); ++i)
            out += (i ? " " : "") + Tree(children[i], depth + 1);
        return out + "]";
    }
    // A wildcard is written as any(constraint;processContents) and its occurrences. Constraint 2
    // with namespace urn:a, processContents 2 and occurrences 0 to unbounded gives
    // "any(not:urn:a;lax)(0,n)".
    if (auto* w = m.As<QoXMLValidatorWildcardImpl>())
    {
        std::vector<QoString> namespaces;
        w->GetNamespaces(&namespaces);
        // The set sorts the namespaces and drops duplicates, as sorted(set(ns)) does in the peer,
        // so the order in which the schema names them cannot cause a difference.
        std::set<std::string> sorted;
        for (const QoString& ns : namespaces)
            sorted.insert(SchemaU8(ns.c_str()));
        std::string list;
        for (const std::string& ns : sorted)
            list += (list.empty() ? "" : ",") + ns;
        // 1 is any namespace and 2 is any but the listed one; every other value is written as a
        // list of allowed namespaces. For 2 the peer prints the wildcard's target namespace after
        // "not:".
        const int32_t constraint = w->GetNamespaceConstraint();
        // The words are indexed by the processContents value, with "?" at 0 for a value that is
        // not one of the three. The clamp below keeps the index inside the table's four entries:
        // -1 reads as "?", and 5 would read as "strict".
        static const char* const process[] = {"?", "skip", "lax", "strict"};
        return std::string("any(") +
               (constraint == 1   ? std::string("any")
                : constraint == 2 ? "not:" + list
                                  : "list:" + list) +
               ";" + process[std::clamp(w->GetProcessContents(), 0, 3)] + ")" +
               Occurrences(w->GetMinOccurs(), w->GetMaxOccurs());
    }
    // An element particle is written by name and occurrences without its type, so the tree does
    // not descend into the element's own content and a recursive schema cannot make it loop.
    if (auto* e = m.As<QoXMLValidatorElementImpl>())
        return MetaQName(m) + Occurrences(e->GetMinOccurs(), e->GetMaxOccurs());
    // A particle of an unexpected kind gives a visible mark that shows up in the comparison,
    // instead of vanishing from the tree.
    return "?";
}

// The facets of the built-in types the type derives from (through its item and member types too).
void BuiltInFacets(const QoXMLValidatorMetaData& type, std::set<const void*>& out, int depth = 0)
{
    // Walks up the derivation chain from the type itself, so a type that is already built-in is
    // handled in the first round.
    QoXMLValidatorMetaData x = type;
    // The step limit ends the walk even if a chain of base types should lead back into itself; the
    // peer's loops over base types use the same limit of 64.
    for (int steps = 0; !x.IsNull() && steps < 64; ++steps)
    {
        // A component that is not a type definition ends the walk; what was gathered up to that
        // point stays in the set.
        auto* t = x.As<QoXMLValidatorTypeDefinitionImpl>();
        if (!t)
            return;
        // The first type in the XML Schema namespace ends the search. For a type derived from byte
        // through two of the schema's own types, the first two rounds only move on and the third
        // gathers the facets of byte.
        if (SchemaU8(t->GetNamespaceText().c_str()) == "http://www.w3.org/2001/XMLSchema")
        {
            std::vector<QoXMLValidatorMetaData> facets;
            // The three getters share one signature, so they can be called in turn through a
            // member pointer. All of them are called with true here, while Facets asks for the
            // enumerations with false.
            for (auto gather : {&QoXMLValidatorTypeDefinitionImpl::GetOtherFacets,
                                &QoXMLValidatorTypeDefinitionImpl::GetPatterns,
                                &QoXMLValidatorTypeDefinitionImpl::GetEnumerations})
            {
                (t->*gather)(facets, true);
                // Facets are remembered by the address of their component, not by kind and value.
                // A type of the schema that states maxInclusive 127 itself thus keeps that facet
                // in its line, although byte has an equal one. Inserting an address twice does no
                // harm.
                for (const QoXMLValidatorMetaData& f : facets)
                    out.insert(f->GetComponent().GetPointer());
            }
            break;
        }
        // Item and member types are followed from the outermost type's chain only, one level deep,
        // in line with the peer, which adds the facets of items and members at depth 0 alone. The
        // recursive call passes 1 and therefore does not branch again.
        if (depth == 0)
        {
            std::vector<QoXMLValidatorMetaData> members;
            t->GetMemberTypes(members);
            // A list has an item type and a union has member types; putting both into one vector
            // lets the same loop serve either. For a plain restriction with neither, the loop has
            // nothing to do.
            if (const QoXMLValidatorMetaData item = t->GetItemType(); !item.IsNull())
                members.push_back(item);
            for (const QoXMLValidatorMetaData& p : members)
                BuiltInFacets(p, out, 1);
        }
        // Still inside the schema's own types, so move to the base; a null base ends the loop.
        x = t->GetBaseType();
    }
}

// The facets in force as the type's metadata hands them out: the single-valued ones and every
// pattern with all kinds, the enumeration in force; kind and value, sorted, each once. Outside the
// schema for schemas, the built-in types' own facets (builtIn) are left out.
std::string Facets(QoXMLValidatorTypeDefinitionImpl* t, const std::set<const void*>& builtIn)
{
    // The set sorts the entries and removes repeats, like sorted(set(...)) in the peer. Byte order
    // of UTF-8 text equals code point order, by which Python sorts, so the two orders agree for
    // non-ASCII values too.
    std::set<std::string> found;
    std::vector<QoXMLValidatorMetaData> facets;
    // Moves the current contents of facets into found. The vector is shared by the three getters
    // and captured by reference, so take() has to follow each of them directly, before the next
    // one uses the vector.
    auto take = [&]()
    {
        for (const QoXMLValidatorMetaData& f : facets)
        {
            auto* facet = f.As<QoXMLValidatorFacetImpl>();
            // The address test drops exactly those facet components that BuiltInFacets collected.
            // With an empty builtIn set, as for the schema for schemas, nothing is dropped here.
            if (!facet || builtIn.count(facet->GetComponent().GetPointer()))
                continue;
            // An entry reads kind=value, for example maxLength=5. The kind's name must be spelled
            // like the facet element's local name, since the peer takes its word from the tag.
            QoString kind;
            FacetKindName(facet->GetFacetKind(), kind);
            found.insert(SchemaU8(kind.c_str()) + "=" + Escaped(Utf8(facet->GetValue())));
        }
    };
    t->GetOtherFacets(facets, true);
    take();
    t->GetPatterns(facets, true);
    take();
    // Unlike the two calls before it, this one passes false: a restriction's enumeration replaces
    // that of its base. If the base allows a, b and c and the derived type only a, the line holds
    // enumeration=a and no more.
    t->GetEnumerations(facets, false);
    take();
    // Joins the sorted entries with single spaces. A type without facets gives "-", the same
    // placeholder the peer writes, so that its F line still exists on both sides.
    std::string out;
    for (const std::string& f : found)
        out += (out.empty() ? "" : " ") + f;
    return out.empty() ? "-" : out;
}

// The differences, by cause: "anySimpleType apart" and "peer: XML Schema 1.1 type" as for the
// entry object; "peer: local members first" (the member types a memberTypes attribute names come
// before the local simpleType children, the peer puts them after); "base of a redefinition" (a type
// that redefines itself derives from the type it replaces, the peer names the replaced type's base);
// "peer: union member as xsi:type" (a union's list member is a valid xsi:type for the union, the
// peer's is_derived says no); "extension of a mixed base" (an extension without content of its own
// keeps the base's mixed content); "union of a list" (a union with a list member may repeat values
// and counts as a list, the peer's is_list says no); "abstract element" (the entry object lists no abstract global
// element, which no instance holds, so it has no xsi:type line); "peer: built-ins of its own" (xmlschema
// makes the built-in types from a table of its own, not from the schema for schemas' facets: no
// fractionDigits or pattern for integer and its derived types, a pattern for float and double and for
// the token members of the derivation sets); "peer: a list member's item facets" (the facets of a
// union are its own and its members', a member list's item's facets are the item's; the peer lists
// them with the union); "peer: extension wraps the base's content" (an extension without content of
// its own has the base's content, xmlschema a sequence around it); "peer: keeps a particle of maxOccurs
// 0" (such a particle is no component); "maxOccurs beyond 2147483647 reads unbounded" (occurrences are
// 32-bit signed in the metadata); "anySimpleType as a union member" (refused: no member of a union
// may be anySimpleType); "refused with record 225" (a load that is refused, not examined yet); the
// loads the component tables list.
const KnownComponentDifference knownDifferences[] = {
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}anySimpleType", "anySimpleType apart"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}anyAtomicType", "peer: XML Schema 1.1 type"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}allNNI", "peer: local members first"},
    {"msData/simpleType/stE017.xsd", "Y fooType", "peer: local members first"},
    {"msData/simpleType/stZ032.xsd", "Y {foo}B", "base of a redefinition"},
    {"msData/simpleType/test107331_d.xsd", "C d", "peer: union member as xsi:type"},
    {"msData/complexType/ctZ012b.xsd", "Y derived", "extension of a mixed base"},
    {"msData/element/test115044_4.xsd", "load", "import back without a location"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}blockSet", "union of a list"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}derivationSet", "union of a list"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}fullDerivationSet", "union of a list"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}namespaceList", "union of a list"},
    {"XMLSchema.xsd", "Y {http://www.w3.org/2001/XMLSchema}simpleDerivationSet", "union of a list"},
    {"msData/simpleType/stE007.xsd", "Y {fooSpace}UnionTest", "union of a list"},
    {"msData/simpleType/test107331_d.xsd", "Y union", "union of a list"},
    {"xlink.xsd", "C {http://www.w3.org/1999/xlink}arc", "abstract element"},
    {"xlink.xsd", "C {http://www.w3.org/1999/xlink}locator", "abstract element"},
    {"xlink.xsd", "C {http://www.w3.org/1999/xlink}resource", "abstract element"},
    {"xlink.xsd", "C {http://www.w3.org/1999/xlink}title", "abstract element"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}allNNI", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}anyAtomicType", "peer: XML Schema 1.1 type"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}anySimpleType", "anySimpleType apart"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}blockSet", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}byte", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}derivationSet", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}double", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}float", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}fullDerivationSet", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}int", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}integer", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}long", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}negativeInteger", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}nonNegativeInteger", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}nonPositiveInteger", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}positiveInteger", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}short", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}simpleDerivationSet", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}unsignedByte", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}unsignedInt", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}unsignedLong", "peer: built-ins of its own"},
    {"XMLSchema.xsd", "F {http://www.w3.org/2001/XMLSchema}unsignedShort", "peer: built-ins of its own"},
    {"msData/simpleType/stE007.xsd", "F {fooSpace}UnionTest", "peer: a list member's item facets"},
    // Whole sets only (QO_SAMPLE_WHOLE_SETS=1).
    {"msData/complexType/ctF010.xsd", "Y fooType", "peer: extension wraps the base's content"},
    {"msData/complexType/ctZ010.xsd", "Y FreeFormTextType", "extension of a mixed base"},
    {"msData/complexType/ctZ012a.xsd", "Y derived", "extension of a mixed base"},
    {"msData/element/elemE005.xsd", "C foo", "abstract element"},
    {"msData/element/elemJ017.xsd", "T bar", "peer: keeps a particle of maxOccurs 0"},
    {"msData/element/elemJ017.xsd", "Y bar", "peer: keeps a particle of maxOccurs 0"},
    {"msData/element/elemZ004.xsd", "T bar", "maxOccurs beyond 2147483647 reads unbounded"},
    {"msData/element/test115478.xsd", "load", "refused with record 225"},
    {"msData/element/test115478_b.xsd", "load", "refused with record 225"},
    {"msData/simpleType/stE006.xsd", "F zipUnion", "peer: a list member's item facets"},
    {"msData/simpleType/stE009.xsd", "F zipUnion", "peer: a list member's item facets"},
    {"msData/simpleType/stE053.xsd", "load", "anySimpleType as a union member"},
    {"msData/simpleType/stH003.xsd", "C fooTest", "peer: union member as xsi:type"},
    {"msData/simpleType/stH003.xsd", "F fooType", "peer: a list member's item facets"},
    {"msData/simpleType/stH004.xsd", "C fooTest", "peer: union member as xsi:type"},
    {"msData/simpleType/stH004.xsd", "F fooType", "peer: a list member's item facets"},
    {"msData/simpleType/stH005.xsd", "F fooType", "peer: a list member's item facets"},
    {"msData/simpleType/stH006.xsd", "F fooType", "peer: a list member's item facets"},
    {"msData/simpleType/stZ033.xsd", "Y {foo}B", "base of a redefinition"},
    {"msData/simpleType/stZ073b.xsd", "C test", "peer: union member as xsi:type"},
    {"msData/simpleType/stZ074_a.xsd", "C {a}root", "peer: union member as xsi:type"},
    {"msData/simpleType/stZ074_a.xsd", "F {a}UnionOfList", "peer: a list member's item facets"},
    {"msData/simpleType/test298668_a.xsd", "Y {a}unionT", "peer: local members first"},
};

// Fixture that turns a loaded schema into the text lines the peer program prints for the same
// document. The comparison itself, the loading and the facade come from ComponentTableFixture;
// this class contributes the description.
class TypeMetadataPeer : public ComponentTableFixture
{
protected:
    // Has to be spelled out, because the constructor with a catalog suppresses the implicit one
    // and TEST_F creates the fixture without arguments.
    TypeMetadataPeer() = default;
    explicit TypeMetadataPeer(QoXMLCatalog* catalog) : ComponentTableFixture(catalog) {}

    // Describes a loaded schema as a set of lines. It wraps the schema in a temporary entity, puts
    // a type information object over it into the facade, writes Y with F or T lines for the types
    // and C lines for the elements, then takes the object out again. It is static and gets the
    // facade as an argument, so the tests can call it from a lambda that holds just a pointer.
    static std::set<std::string> DescribeTypes(QoXMLVal_SchemaImpl* schema, QoXMLValidator* facade)
    {
        // The schema for schemas is recognised by its file name, as in the peer. It is the one
        // document whose XML Schema namespace types are described; elsewhere they would repeat in
        // every schema's report. The pointer is tested first because a schema may come without a
        // document URI.
        const bool meta = schema->GetDocumentURI().c_str() &&
                          Text(schema->GetDocumentURI()).find("XMLSchema.xsd") != std::string::npos;
        // QoXMLValidatorInfoImpl is built over an entity, not over a schema, so one is made for
        // the purpose from the schema's node and marked as an XML Schema. Its URI is a made-up
        // one.
        QoSymbol entity;
        QoXMLVal_entity::Create(entity, schema->node, QoSymbol(u"urn:described"));
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(entity).GetImpl()->schema = HoldSymbol(schema);
        std::set<std::string> out;
        {
            // The inner block limits the life of the handle and of the metadata objects taken from
            // it: they are gone before the schema is detached from the entity below.
            QoRefHandle<QoXMLValidatorInfoInterface> handle(new QoXMLValidatorInfoImpl(entity, facade));
            facade->SetInfo(handle);
            auto* info = AsInfoImpl(handle.GetPointer());
            // Leaves out the same namespaces as SKIP in the peer program, plus XML Schema's own
            // unless that schema is the one described. Types and global elements go through the
            // same test, so a namespace added here must be added on the Python side as well.
            auto skipped = [&](const QoXMLValidatorMetaData& m)
            {
                const std::string ns = Text(m->GetNamespace());
                return ns == "http://www.w3.org/XML/1998/namespace" ||
                       ns == "http://www.w3.org/2001/XMLSchema-instance" ||
                       (!meta && ns == "http://www.w3.org/2001/XMLSchema");
            };
            QoXMLValidatorMetaDataSet types;
            info->GetTypeDefinitions(types, true);
            for (const QoXMLValidatorMetaData& m : types)
            {
                if (skipped(m))
                    continue;
                auto* t = m.As<QoXMLValidatorTypeDefinitionImpl>();
                std::string line = "Y " + MetaQName(m);
                // Kind 16 is a simple type; the other kinds are written as complex. Among those,
                // kind 4 marks simple content further down.
                if (t->GetKind() == 16)
                {
                    std::string parts = "-";
                    std::vector<QoXMLValidatorMetaData> members;
                    // Item and member types of a list or union itself; a restriction names its base.
                    const int32_t d = t->GetDerivationMethod();
                    // Derivation method 4 is a list and 8 a union; 2 is a restriction and 1 an
                    // extension. A union yields its members joined by commas in their given order,
                    // with "-" for an unnamed one, such as "a,-". A list without member types
                    // falls through to its item type. A restriction keeps "-", even if it
                    // restricts a list.
                    if ((d == 4 || d == 8) && t->GetMemberTypes(members))
                    {
                        parts.clear();
                        for (const QoXMLValidatorMetaData& p : members)
                            parts += (parts.empty() ? "" : ",") + MetaQName(p);
                    }
                    else if (const QoXMLValidatorMetaData item = t->GetItemType();
                             (d == 4 || d == 8) && !item.IsNull())
                        parts = MetaQName(item);
                    // The vector is needed for the call alone; the line uses the returned number
                    // of enumeration values.
                    std::vector<QoXMLValidatorMetaData> facets;
                    // The base is named for a restriction only, as in the peer. If {a}small
                    // restricts {a}size, which derives from string, and has three values, the line
                    // is "Y {a}small simple restriction base={a}size parts=- enum=3 code=3
                    // list=0"; code 3 is string's place in the peer's CODES, counted from 1.
                    line += std::string(" simple ") +
                            (d == 4   ? "list"
                             : d == 8 ? "union"
                                      : "restriction") +
                            " base=" + (d == 2 ? MetaQName(t->GetBaseType()) : "-") + " parts=" + parts +
                            " enum=" + std::to_string(t->GetEnumerations(facets, false)) +
                            " code=" + std::to_string(t->GetBuiltInTypeCode()) +
                            " list=" + (t->IsList() ? "1" : "0");
                    // Stays empty for the schema for schemas, where the built-in types are the
                    // subject and their facets must appear.
                    std::set<const void*> builtIn;
                    if (!meta)
                        BuiltInFacets(m, builtIn);
                    out.insert("F " + MetaQName(m) + " " + Facets(t, builtIn));
                }
                else
                {
                    // A complex type that names no base derives from anyType. Both sides treat
                    // that as no derivation and write "-" for method and base, so a type spelled
                    // out as a restriction of anyType reads the same as the short form.
                    const QoXMLValidatorMetaData base = t->GetBaseType();
                    const bool explicitBase =
                        !base.IsNull() && MetaQName(base) != "{http://www.w3.org/2001/XMLSchema}anyType";
                    const int32_t d = explicitBase ? t->GetDerivationMethod() : 0;
                    // Remains "?" if the group has children but its compositor is not one of the
                    // three below, so that an unknown value shows as a difference.
                    std::string model = "?";
                    const QoXMLValidatorMetaData group = t->GetContentModelGroup();
                    std::vector<QoXMLValidatorMetaData> children;
                    // Simple content is decided first, since such a type has no particles to look
                    // at. Then the null test must precede the cast to a group. A group without
                    // children, such as an empty sequence, counts as empty, just as len(t.content)
                    // == 0 does in the peer.
                    if (t->GetKind() == 4)
                        model = "simple";
                    else if (group.IsNull() ||
                             group.As<QoXMLValidatorModelGroupImpl>()->GetChildren(&children) == 0)
                        model = "empty";
                    else
                        switch (t->GetContentModel())
                        {
                        // The three content model values stand for the compositor of the outermost
                        // group; the words must equal xmlschema's model names.
                        case 0x80000:
                            model = "all";
                            break;
                        case 0x200000:
                            model = "choice";
                            break;
                        case 0x400000:
                            model = "sequence";
                            break;
                        default:
                            break;
                        }
                    // The text flag is asked of the type itself, while the peer derives it from
                    // mixed or simple content. A mixed type named derived that extends base with a
                    // sequence gives "Y derived complex extension base=base mixed=1 model=sequence
                    // text=1".
                    line += std::string(" complex ") +
                            (d == 1   ? "extension"
                             : d == 2 ? "restriction"
                                      : "-") +
                            " base=" + (explicitBase ? MetaQName(base) : "-") +
                            " mixed=" + (t->IsMixed() ? "1" : "0") + " model=" + model +
                            " text=" + (t->AllowsText() ? "1" : "0");
                    // The tree is written on a line of its own, so a difference deep in the
                    // content model is reported apart from one in the type's other properties.
                    // Groups reach Tree only when they are known to be non-null and to have
                    // children.
                    out.insert("T " + MetaQName(m) + " " +
                               (model == "simple" ? "simple"
                                : model == "empty" ? "empty"
                                                   : Tree(group)));
                }
                // The Y line goes in last, after the F or T line of the same type. The set puts
                // the lines into sorted order, so the order of insertion has no effect.
                out.insert(line);
            }
            // The schema for schemas gets no C lines; the peer leaves its elements out under the
            // same condition.
            if (!meta)
            {
                QoXMLValidatorMetaDataSet elements;
                info->GetGlobalElements(elements);
                for (const QoXMLValidatorMetaData& e : elements)
                {
                    if (skipped(e))
                        continue;
                    const QoXMLValidatorMetaData type =
                        e.As<QoXMLValidatorElementImpl>()->GetTypeDefinition();
                    // Elements whose type is missing, unnamed or built-in are passed over: the
                    // peer's candidates are drawn from the schema's own named types. The null test
                    // has to stay in front of the name test.
                    auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
                    if (!t || t->GetNameText().empty() ||
                        Text(t->GetNamespace()) == "http://www.w3.org/2001/XMLSchema")
                        continue;
                    // The declaration behind the metadata is needed for two things the line
                    // depends on: whether the element has a type attribute in the document, and
                    // which derivations it blocks.
                    const QoXMLVal_ElementDeclarationImpl* d =
                        AsElementDeclaration(e.As<QoXMLValidatorElementImpl>()->GetDeclaration());
                    const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(t->GetComponent());
                    // An element that has its type from elsewhere, for example from the head of
                    // its substitution group, has no type attribute and is left out. The mask 48
                    // covers the bits 16 and 32, the counterpart of the peer's test for extension
                    // or restriction in block. ct is null for a simple type, which has no block
                    // value to test.
                    if (!d || !d->node || !d->node->FindAttribute(u"type") ||
                        (d->disallowedSubstitutions & 48) || (ct && (ct->GetBlock() & 48)))
                        continue;
                    std::vector<QoXMLValidatorMetaData> candidates;
                    t->GetXsiTypeCandidates(candidates);
                    std::vector<std::string> names;
                    for (const QoXMLValidatorMetaData& c : candidates)
                        names.push_back(MetaQName(c));
                    // The candidates are sorted by name because the peer prints them sorted; the
                    // order in which the metadata finds them is not compared.
                    std::sort(names.begin(), names.end());
                    std::string line = "C " + MetaQName(e);
                    for (const std::string& n : names)
                        line += " " + n;
                    // With no candidates the peer's expression still leaves the space after the
                    // element's name, since it joins an empty list behind it. The same trailing
                    // space is added here; without it "C root" and "C root " would count as a
                    // difference.
                    out.insert(line + (names.empty() ? " " : ""));
                }
            }
            // Takes the information object out of the facade while its entity still has the
            // schema. The facade is used again for the next schema and must not keep an object
            // built over this one.
            QoRefHandle<QoXMLValidatorInfoInterface> none;
            facade->SetInfo(none);
        }
        // Detaches the schema, which belongs to the caller, from the temporary entity. This comes
        // after the inner block, when the local handle and the metadata sets no longer exist.
        QoXMLVal_entity(entity).GetImpl()->schema = QoSymbol();
        return out;
    }
};

// Compares the schema for schemas, XHTML 1.0 Strict and the suite's sample in a single run of the
// peer. The schema for schemas is in the source tree; the other two depend on what is installed.
TEST_F(TypeMetadataPeer, TypesAgainstXmlschema)
{
    std::vector<std::string> paths = {std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd"};
    // The file lies inside the installed xmlschema package, so its presence also tells whether the
    // Python side can run at all.
    const std::string xhtml = "/usr/lib/python3/dist-packages/xmlschema/schemas/XHTML/xhtml1-strict.xsd";
    if (!fs::exists(xhtml))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema is not installed: " << xhtml;
    }
    paths.push_back(xhtml);
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    // Checks for the metadata directory before the sets are read, since a set file that is absent
    // is merely passed over in the loop below.
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    // A fixed sample: every 6th valid one-document schema of these sets, in their order (every one
    // with QO_SAMPLE_WHOLE_SETS=1).
    std::vector<std::string> sample;
    // The sets are merged into one list before sampling, so adding, removing or reordering a set
    // shifts which schemas are picked after it. That matters for knownDifferences, whose entries
    // name single files. Schemas expected to be invalid, and those made up of several documents,
    // do not enter the list.
    for (const char* set : {"msMeta/SimpleType_w3c.xml", "msMeta/ComplexType_w3c.xml",
                            "msMeta/Element_w3c.xml", "sunMeta/SType.testSet", "sunMeta/CType.testSet"})
        if (fs::exists(suite / set))
            for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases((suite / set).string()))
                if (c.expectedValid && c.documents.size() == 1)
                    sample.push_back(c.documents.front());
    // With a step of 6, twenty schemas would give the four at positions 0, 6, 12 and 18. The step
    // must be at least 1 for the loop to end.
    for (size_t i = 0; i < sample.size(); i += SampleStep(6))
        paths.push_back(sample[i]);
    // DescribeTypes is static and needs the facade handed in. The facade belongs to the fixture
    // and so outlives the comparison, which makes capturing its plain address sufficient.
    QoXMLValidator* owner = &facade;
    // The null argument stands where the test of the real schemas passes its function for
    // preloading namespaces; the schemas compared here get none.
    CompareWithXmlschema(paths, knownDifferences, std::size(knownDifferences), peerProgram, nullptr,
                         [owner](QoXMLVal_SchemaImpl* schema) { return DescribeTypes(schema, owner); });
}

// Real schemas (DocBook 5, XHTML 1.0 Strict, WSDL, SOAP, XLink and the SAML 2 schemas) load through
// the system's and the packages' catalogs; xmlschema is given the same entries.
class RealTypeMetadataPeer : protected PackageCatalogs, public TypeMetadataPeer
{
protected:
    // PackageCatalogs stands before TypeMetadataPeer in the base list and is therefore constructed
    // first, so that the catalog exists when its address is passed on. Swapping the bases would
    // change that order. The catalogs are read in the body, once both bases are complete.
    RealTypeMetadataPeer() : TypeMetadataPeer(&packageCatalog) { ReadPackageCatalogs(storage); }
};

TEST_F(RealTypeMetadataPeer, RealSchemasAgainstXmlschema)
{
    // RealSchemas decides which documents take part; with none found there is nothing to compare,
    // and the prerequisites are reported as missing.
    const std::vector<std::string> paths = RealSchemas();
    if (paths.empty())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml, opensaml or python3-xmlschema's schemas are not installed";
    }
    QoXMLValidator* owner = &facade;
    // Differs from the suite test in the preloading function, which is called with a schema's path
    // and brings in namespaces that its imports need. The peer does its part in mapped(), which
    // passes the matching catalog entries as locations. The list of known differences is shared;
    // its xlink.xsd entries belong to these schemas.
    CompareWithXmlschema(
        paths, knownDifferences, std::size(knownDifferences), peerProgram,
        [this](const std::string& path) { return PreloadNamespaces(path); },
        [owner](QoXMLVal_SchemaImpl* schema) { return DescribeTypes(schema, owner); });
}
} // namespace typemetadatapeer
