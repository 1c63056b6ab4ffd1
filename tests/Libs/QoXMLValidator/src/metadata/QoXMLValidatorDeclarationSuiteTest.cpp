// Element and attribute metadata over real grammars: per global element declaration its type,
// default, fixed, nillable, abstract, final, block and substitution members, and per attribute use of
// the named complex types and of the global elements' anonymous ones its use, default, fixed and type,
// beside python3-xmlschema's (one process for all of them) over the schema for schemas, XHTML 1.0
// Strict, a fixed sample of the W3C suite's valid schemas and the real schemas of the packages
// (DocBook 5, WSDL, SOAP, XLink, SAML 2).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComponentTableSupport.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/support/MissingPrerequisite.h"

namespace declarationsuite
{
namespace fs = std::filesystem;

// Prints "S path" and then sorted fact lines for each schema that loads, or "X path" for one that
// does not. It expects `lines` to hold the schema paths already. A "D" line describes a global
// element and a "U" line an attribute use, in the same wording as Describe below, so a change to
// either format must be made in both places. The final and block words become bits: extension 1,
// restriction 2, substitution 16. So final="#all" prints 3 and block="#all" prints 19. Absent and
// empty defaults both print as nothing, so the comparison cannot tell them apart.
const char* const peerProgram = R"PY(
import xmlschema
XSD = 'http://www.w3.org/2001/XMLSchema'
SKIP = ('http://www.w3.org/XML/1998/namespace', 'http://www.w3.org/2001/XMLSchema-instance')
def ns_of(qname):
    return qname[1:qname.index('}')] if qname and qname.startswith('{') else ''
def tname(t):
    return t.name if t is not None and t.name else '(anonymous)'
def text(v):
    return '' if v is None else str(v)
# The element's own attribute, else the schema document's default: xmlschema's schema for schemas
# leaves its blockDefault out of e.block.
def written(e, name):
    own = e.elem.get(name)
    return own if own is not None else e.schema.root.get(name + 'Default', '')
def bits(word, names):
    word = word or ''
    return sum(b for n, b in names if n in word or '#all' in word)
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
    def keep(qname):
        ns = ns_of(qname)
        return ns not in SKIP and (meta or ns != XSD)
    for q, e in schema.maps.elements.items():
        if not keep(q):
            continue
        members = sorted(set(m.name for m in e.iter_substitutes() if not m.abstract) |
                         (set() if e.abstract else {q}))
        out.add('D %s type=%s default=%s fixed=%s nillable=%d abstract=%d final=%d block=%d subst=%s' % (
            q, tname(e.type), text(e.default), text(e.fixed), e.nillable, e.abstract,
            bits(written(e, 'final'), (('extension', 1), ('restriction', 2))),
            bits(written(e, 'block'), (('extension', 1), ('restriction', 2), ('substitution', 16))),
            ','.join(members)))
    def uses(owner, t):
        if not t.is_complex():
            return
        for name, a in t.attributes.items():
            if name is None or ns_of(name) in SKIP or a.use == 'prohibited':
                continue
            out.add('U %s %s use=%s default=%s fixed=%s type=%s' % (
                owner, name, a.use, text(a.default), text(a.fixed), tname(a.type)))
    for q, t in schema.maps.types.items():
        if keep(q) and ns_of(q) != XSD:
            uses(q, t)
    for q, e in schema.maps.elements.items():
        if keep(q) and e.type.name is None:
            uses('element:' + q, e.type)
    for line in sorted(out):
        print(line)
)PY";

// The differences, by cause: "peer: no type from the head" (an element declared without a type takes
// its head's type; xmlschema gives it anyType), "peer: blocking not applied" (the head's block and
// its type's prohibited substitutions keep members out; xmlschema lists them), "peer: a blocking member
// hides its own members" (a member's block='substitution' says nothing of its head), "import back
// without a location" (an imported document that imports the first one back by namespace alone),
// "refused with record 225" (a load that is refused, not examined yet), and the loads the component
// tables list.
const KnownComponentDifference knownDifferences[] = {
    {"msMeta/element/test115044_4.xsd", "load", "import back without a location"},
    {"msData/element/elemT016.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT022.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT028.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT034.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT040.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT046.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT052.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT058.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT064.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT070.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT064.xsd", "D test1", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00503m/disallowedSubst00503m4.xsd",
     "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"msData/element/elemZ027b.xsd", "D d", "peer: a blocking member hides its own members"},
    // Whole sets only (QO_SAMPLE_WHOLE_SETS=1).
    {"msData/element/elemT017.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT018.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT019.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT020.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT021.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT023.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT024.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT025.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT026.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT027.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT029.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT030.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT031.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT032.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT033.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT035.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT036.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT037.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT038.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT039.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT041.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT042.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT043.xsd", "D s-a", "peer: no type from the head"},
    {"msData/element/elemT044.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT045.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT047.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT048.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT049.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT050.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT051.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT053.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT054.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT055.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT056.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT057.xsd", "D sa", "peer: no type from the head"},
    {"msData/element/elemT060.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT061.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT062.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT062.xsd", "D test1", "peer: blocking not applied"},
    {"msData/element/elemT063.xsd", "D test1", "peer: blocking not applied"},
    {"msData/element/elemT065.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT065.xsd", "D test1", "peer: blocking not applied"},
    {"msData/element/elemT066.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT066.xsd", "D test1", "peer: blocking not applied"},
    {"msData/element/elemT067.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT067.xsd", "D test1", "peer: blocking not applied"},
    {"msData/element/elemT068.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemT069.xsd", "D sa3", "peer: no type from the head"},
    {"msData/element/elemZ011.xsd", "D ShipNote", "peer: no type from the head"},
    {"msData/element/test115044_4.xsd", "load", "import back without a location"},
    {"msData/element/test115478.xsd", "load", "refused with record 225"},
    {"msData/element/test115478_b.xsd", "load", "refused with record 225"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00105m/disallowedSubst00105m.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00106m/disallowedSubst00106m2.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00501m/disallowedSubst00501m2.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00502m/disallowedSubst00502m3.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00502m/disallowedSubst00502m4.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00503m/disallowedSubst00503m3.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/disallowedSubst/disallowedSubst00503m/disallowedSubst00503m5.xsd", "D {ElemDecl/disallowedSubst}Head", "peer: blocking not applied"},
    {"sunData/ElemDecl/typeDef/typeDef00204m/typeDef00204m.xsd", "D {ElemDecl/typeDef}root", "peer: no type from the head"},
};

// Turns a loaded schema into the same fact lines that the Python program prints, so that both
// sides can be compared as sets of text. QName and Describe are static: what they need comes in as
// arguments, and the tests can call them from a lambda that holds nothing but the facade pointer.
class DeclarationSuite : public ComponentTableFixture
{
protected:
    // Without a catalog for schemas that stand alone on disk; the constructor below hands one on
    // for a derived suite whose schemas import by namespace.
    DeclarationSuite() = default;
    explicit DeclarationSuite(QoXMLCatalog* catalog) : ComponentTableFixture(catalog) {}

    // Writes a component's name in the peer's notation, "{namespace}local". Namespace "urn:a" with
    // name "b" gives "{urn:a}b", and without a namespace the result is plain "b".
    static std::string QName(const QoXMLValidatorMetaData& m)
    {
        // Tested before the handle is dereferenced. The peer's tname prints a name or
        // "(anonymous)" but not this word, so a type that is missing on this side shows up as a
        // difference instead of passing for an anonymous one.
        if (m.IsNull())
            return "(none)";
        const std::string ns = Text(m->GetNamespace()), name = Text(m->GetName());
        // The same word as tname uses for a type without a name. Describe also compares against it
        // to find the elements whose type is anonymous, so the two spellings have to stay equal.
        if (name.empty())
            return "(anonymous)";
        // The braces are left out for an empty namespace, because the peer writes unqualified
        // names without "{}".
        return (ns.empty() ? "" : "{" + ns + "}") + name;
    }

    // Collects the facts of one schema as text. The metadata classes work from an entity and not
    // from a bare schema, so the schema is hung on a temporary entity, read through
    // QoXMLValidatorInfoImpl, and detached again at the end. The result is a sorted set, so
    // neither the order in which components are visited nor a repeated visit affects the
    // comparison.
    static std::set<std::string> Describe(QoXMLVal_SchemaImpl* schema, QoXMLValidator* facade)
    {
        // True for the schema for schemas, whose own declarations would otherwise be dropped by
        // the namespace filter. The pointer test guards against a schema without a document URI.
        // The peer makes the same distinction from the path's ending.
        const bool meta = schema->GetDocumentURI().c_str() &&
                          Text(schema->GetDocumentURI()).find("XMLSchema.xsd") != std::string::npos;
        QoSymbol entity;
        // The URN is just a label for the temporary entity; nothing below looks the entity up by
        // it.
        QoXMLVal_entity::Create(entity, schema->node, QoSymbol(u"urn:described"));
        // The kind is set before the schema is attached, so that the entity already counts as an
        // XML Schema grammar when the metadata object is built over it.
        QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        // Attaches the schema that was loaded by the caller; nothing is parsed again here. The
        // matching reset is at the end of the function.
        QoXMLVal_entity(entity).GetImpl()->schema = HoldSymbol(schema);
        std::set<std::string> out;
        // The counterpart of the peer's keep. The xml and xsi namespaces are dropped for every
        // schema, the XML Schema namespace for every one but the schema for schemas. Both filters
        // must agree, or one side reports components that the other leaves out.
        auto keep = [&](const std::string& ns)
        {
            return ns != "http://www.w3.org/XML/1998/namespace" &&
                   ns != "http://www.w3.org/2001/XMLSchema-instance" &&
                   (meta || ns != "http://www.w3.org/2001/XMLSchema");
        };
        {
            // The handle and the collections filled from it live in an inner block, so they are
            // gone before the entity loses its schema below. `info` is borrowed from the handle
            // and is valid for this block.
            QoXMLValidatorMetaData handle(new QoXMLValidatorInfoImpl(entity, facade));
            auto* info = handle.As<QoXMLValidatorInfoImpl>();
            // Adds one "U" line per attribute of a complex type. The owner is the type's name, or
            // "element:" and the element's name for an anonymous type, which keeps an element and
            // a type of the same name apart.
            auto uses = [&](const std::string& owner, const QoXMLValidatorMetaData& type)
            {
                auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>();
                // A simple type has no attributes, and the peer returns at the same point for a
                // type that is not complex. The null test covers a handle that is no type
                // definition at all.
                if (!t || t->GetKind() == MetaSimpleType)
                    return;
                QoXMLValidatorMetaDataVector attributes;
                t->GetAttributeDeclarationsOfType(attributes);
                for (const QoXMLValidatorMetaData& m : attributes)
                {
                    auto* a = m.As<QoXMLValidatorAttributeImpl>();
                    // In the schema for schemas `keep` lets the XML Schema namespace through, so
                    // it is excluded once more here. Unqualified attributes have an empty
                    // namespace and pass.
                    if (!a || !keep(Text(a->GetNamespace())) ||
                        Text(a->GetNamespace()) == "http://www.w3.org/2001/XMLSchema")
                        continue;
                    // Just two words are possible for the use, since the peer leaves prohibited
                    // attributes out. Required attribute "id" of type "T" without a default gives
                    // "U T id use=required default= fixed= type=" and its type's name.
                    out.insert("U " + owner + " " + QName(m) + " use=" +
                               (a->IsRequired() ? "required" : "optional") + " default=" +
                               SchemaU8(a->GetDefaultValue().c_str()) + " fixed=" +
                               SchemaU8(a->GetFixedValue().c_str()) + " type=" + QName(a->GetTypeDefinition()));
                }
            };
            QoXMLValidatorMetaDataSet set;
            info->GetGlobalElements(set);
            QoXMLValidatorMetaDataVector all;
            info->GetGlobalElementList(all, true);
            for (const QoXMLValidatorMetaData& m : all)
            {
                auto* e = m.As<QoXMLValidatorElementImpl>();
                if (!e || !keep(Text(e->GetNamespace())))
                    continue;
                // The peer lists the element itself unless it is abstract, and leaves abstract
                // members out. The lines agree where GetSubstitutes follows the same rule.
                std::vector<QoXMLValidatorMetaData> substitutes;
                e->GetSubstitutes(&substitutes);
                // The set sorts the names and drops repeats, as the peer's sorted(set(...)) does.
                // Members b, a and b again become "subst=a,b". UTF-8 sorts by bytes in the same
                // order as Python sorts by code points, so names outside ASCII do not upset the
                // match.
                std::set<std::string> members;
                for (const QoXMLValidatorMetaData& s : substitutes)
                    members.insert(QName(s));
                std::string subst;
                for (const std::string& s : members)
                    subst += (subst.empty() ? "" : ",") + s;
                const QoXMLValidatorMetaData type = e->GetTypeDefinition();
                // Field order, spacing and spelling follow the peer's "D" format exactly, because
                // whole lines are compared. Final and block are printed as numbers, so the
                // library's constants must carry the same bit values as the peer's `bits` tables.
                out.insert("D " + QName(m) + " type=" + QName(type) +
                           " default=" + SchemaU8(e->GetDefaultValue().c_str()) +
                           " fixed=" + SchemaU8(e->GetFixedValue().c_str()) +
                           " nillable=" + std::to_string(e->IsNillable()) +
                           " abstract=" + std::to_string(e->IsAbstract()) +
                           " final=" + std::to_string(e->GetFinal()) + " block=" + std::to_string(e->GetBlock()) +
                           " subst=" + subst);
                // Named types get their lines from the type loop below, under their own name. An
                // anonymous type belongs to no such list and can be reached through its element
                // alone.
                if (QName(type) == "(anonymous)")
                    uses("element:" + QName(m), type);
            }
            // The set still holds the global elements from above; it is emptied so that the next
            // loop sees type definitions.
            set.Clear();
            info->GetTypeDefinitions(set, true);
            // The second condition matters for the schema for schemas: its named types are passed
            // over on both sides, so its "U" lines come from the anonymous types of its elements.
            for (const QoXMLValidatorMetaData& t : set)
                if (keep(Text(t->GetNamespace())) && Text(t->GetNamespace()) != "http://www.w3.org/2001/XMLSchema")
                    uses(QName(t), t);
        }
        // Detaches the schema from the temporary entity once the metadata objects are gone, so
        // that the entity does not hold on to the caller's schema.
        QoXMLVal_entity(entity).GetImpl()->schema = QoSymbol();
        return out;
    }
};

// Compares the schema for schemas, XHTML 1.0 Strict and the sampled suite schemas in one run.
// Differences with a known cause are listed in knownDifferences by path and by the start of the
// line, such as "D sa".
TEST_F(DeclarationSuite, DeclarationPropertiesAgainstXmlschema)
{
    // The peer does not load this file: a path ending in "/XMLSchema.xsd" makes it use xmlschema's
    // built-in meta-schema. Renaming the file would therefore change what is compared.
    std::vector<std::string> paths = {std::string(QO_SOURCE_DIR) + "/resources/ystream/XMLSchema.xsd"};
    const std::string xhtml = "/usr/lib/python3/dist-packages/xmlschema/schemas/XHTML/xhtml1-strict.xsd";
    // This schema ships inside the xmlschema package, so its presence also shows that the peer is
    // installed where it is expected.
    if (!fs::exists(xhtml))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema is not installed: " << xhtml;
    }
    paths.push_back(xhtml);
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    if (!fs::exists(suite / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not at " << suite;
    }
    // A fixed sample: every 6th valid one-document schema of these sets, in their order (every one
    // with QO_SAMPLE_WHOLE_SETS=1).
    std::vector<std::string> sample;
    // A set file that is absent is passed over without a message. Schemas made of several
    // documents are left out, because each entry handed to the peer is a single path.
    for (const char* set : {"msMeta/Element_w3c.xml", "msMeta/Attribute_w3c.xml", "msMeta/AttributeUse_w3c.xml",
                            "sunMeta/ElemDecl.testSet", "sunMeta/AttrDecl.testSet"})
        if (fs::exists(suite / set))
            for (const QoSchemaSuite::SchemaCase& c : QoSchemaSuite::ReadSchemaCases((suite / set).string()))
                if (c.expectedValid && c.documents.size() == 1)
                    sample.push_back(c.documents.front());
    // With a step of 6 the picks are 0, 6, 12 and so on, counted over the joined list of all five
    // sets: 14 schemas would give 3. Adding or reordering a set shifts the later picks, which can
    // bring in schemas whose differences are not yet listed.
    for (size_t i = 0; i < sample.size(); i += SampleStep(6))
        paths.push_back(sample[i]);
    // A local copy of the pointer, because a lambda cannot capture a member by name. The facade
    // belongs to the fixture and outlives the comparison.
    QoXMLValidator* owner = &facade;
    // The null argument stands where the other test passes its preload step; these schemas need no
    // namespaces loaded ahead.
    CompareWithXmlschema(paths, knownDifferences, std::size(knownDifferences), peerProgram, nullptr,
                         [owner](QoXMLVal_SchemaImpl* schema) { return Describe(schema, owner); });
}

// Real schemas (DocBook 5, XHTML 1.0 Strict, WSDL, SOAP, XLink and the SAML 2 schemas) load through
// the system's and the packages' catalogs; xmlschema is given the same entries.
class RealDeclarationSuite : protected PackageCatalogs, public DeclarationSuite
{
protected:
    // PackageCatalogs is the first base, so it is constructed before DeclarationSuite receives the
    // address of packageCatalog. Swapping the bases would break that order. The catalogs are read
    // in the body, after both bases exist and before the test itself runs.
    RealDeclarationSuite() : DeclarationSuite(&packageCatalog) { ReadPackageCatalogs(storage); }
};

// Runs the same comparison, with the same peer program and the same table of known differences,
// over schemas that import one another by namespace or web address.
TEST_F(RealDeclarationSuite, RealSchemasAgainstXmlschema)
{
    const std::vector<std::string> paths = RealSchemas();
    if (paths.empty())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml, opensaml or python3-xmlschema's schemas are not installed";
    }
    QoXMLValidator* owner = &facade;
    // The preload step gets each path in turn and makes its imported namespaces available on this
    // side; the peer finds its own through mapped(path).
    CompareWithXmlschema(
        paths, knownDifferences, std::size(knownDifferences), peerProgram,
        [this](const std::string& path) { return PreloadNamespaces(path); },
        [owner](QoXMLVal_SchemaImpl* schema) { return Describe(schema, owner); });
}
} // namespace declarationsuite
