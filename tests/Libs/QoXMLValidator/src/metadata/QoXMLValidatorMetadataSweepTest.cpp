// Metadata questions swept over a fixed sample of the W3C suite's instances (valid and invalid) and
// over generated DocBook 5 books, beside the validator and python3-xmlschema (one process per test):
// the value checks of every attribute and simple-typed element, the values proposed there and the
// enumerations in force; the xsi:type candidates and xsi:nil at every element; the occurrence ranges
// and repeatability against the counts the valid instances show; and no trace after every question at
// every node. QO_SAMPLE_WHOLE_SETS=1 sweeps every instance of the sets.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorDocBookBooks.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaSuiteCases.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/metadata/QoXMLValidatorElementChildren.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace metadatasweep
{
namespace fs = std::filesystem;
using docbookbooks::DocBookBook;

constexpr const char16_t* kXsi = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kDocBook = "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd";

bool WholeSets()
{
    const char* all = std::getenv("QO_SAMPLE_WHOLE_SETS");
    return all && std::string(all) == "1";
}

std::string U8(std::u16string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}

std::string U8(const char16_t* s)
{
    return U8(std::u16string_view(s ? s : u""));
}

std::string U8(const QoString& s)
{
    return U8(s.View());
}

// One instance of the suite with the verdict the suite expects.
struct SuiteCase
{
    std::string schema;
    std::string instance;
    bool valid = false;
};

// The instance tests of one-document schemas the suite holds valid, in the file's order.
std::vector<SuiteCase> ReadInstances(const fs::path& metadata)
{
    std::vector<SuiteCase> out;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return out;
    const auto href = [](xmlNodePtr node)
    {
        xmlChar* value = xmlGetNsProp(node, BAD_CAST "href", BAD_CAST "http://www.w3.org/1999/xlink");
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    // 1: valid, 0: invalid, -1: no 1.0 answer.
    const auto expected = [](xmlNodePtr test)
    {
        int answer = -1;
        for (xmlNodePtr e = test->children; e; e = e->next)
            if (QoSchemaSuite::Named(e, "expected") && (QoSchemaSuite::Attribute(e, "version").empty() ||
                                                        QoSchemaSuite::Attribute(e, "version") == "1.0"))
            {
                const std::string v = QoSchemaSuite::Attribute(e, "validity");
                answer = v == "valid" ? 1 : v == "invalid" ? 0 : -1;
            }
        return answer;
    };
    const fs::path base = metadata.parent_path();
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!QoSchemaSuite::Named(group, "testGroup") || QoSchemaSuite::Attribute(group, "version") == "1.1")
            continue;
        std::vector<std::string> schemas;
        bool schemaValid = false;
        for (xmlNodePtr test = group->children; test; test = test->next)
            if (QoSchemaSuite::Named(test, "schemaTest"))
            {
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (QoSchemaSuite::Named(d, "schemaDocument"))
                        schemas.push_back((base / href(d)).lexically_normal().string());
                schemaValid = expected(test) == 1;
            }
        if (schemas.size() != 1 || !schemaValid)
            continue;
        for (xmlNodePtr test = group->children; test; test = test->next)
            if (QoSchemaSuite::Named(test, "instanceTest") && expected(test) >= 0 &&
                QoSchemaSuite::Attribute(test, "version") != "1.1")
                for (xmlNodePtr d = test->children; d; d = d->next)
                    if (QoSchemaSuite::Named(d, "instanceDocument"))
                        out.push_back({schemas[0], (base / href(d)).lexically_normal().string(), expected(test) == 1});
    }
    xmlFreeDoc(doc);
    return out;
}

// Every k-th small instance of the sets (every one with QO_SAMPLE_WHOLE_SETS=1).
std::vector<SuiteCase> Sample(std::initializer_list<const char*> sets, size_t stride, bool validOnly)
{
    const fs::path suite = fs::path(QO_TESTDATA_DIR) / "xsdtests";
    std::vector<SuiteCase> all;
    for (const char* set : sets)
        if (fs::exists(suite / set))
            for (SuiteCase& c : ReadInstances(suite / set))
                if (!validOnly || c.valid)
                    all.push_back(std::move(c));
    if (WholeSets())
        stride = 1;
    // Each instance once: a document keeps the records of its last validation, which name the
    // components of that run's schema.
    std::vector<SuiteCase> out;
    std::set<std::string> taken;
    for (size_t i = 0; i < all.size(); i += stride)
    {
        std::error_code size;
        if (fs::file_size(all[i].instance, size) <= 8192 && !size && taken.insert(all[i].instance).second)
            out.push_back(all[i]);
    }
    return out;
}

std::string Written(QoXMLData* node)
{
    std::string out = U8(node->GetName() ? node->GetName() : u"") + "[";
    if (node->GetText())
        out += U8(node->GetText());
    for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
        out += Written(pos->node);
    return out + "]";
}

std::string Clark(QoXMLData* node)
{
    const char16_t* ns = node->GetNamespaceURI();
    return (ns && *ns ? "{" + U8(ns) + "}" : std::string()) + U8(node->GetLocalName());
}

bool IsXsi(QoXMLData* attribute)
{
    return attribute->GetNamespaceURI() && std::u16string_view(attribute->GetNamespaceURI()) == kXsi;
}

std::vector<QoXMLData*> Attributes(QoXMLData* element)
{
    std::vector<QoXMLData*> out;
    for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
        if (pos->node->IsAttribute() && !QoXMLData::IsNamespaceDeclarationName(pos->node->GetName()))
            out.push_back(pos->node);
    return out;
}

// The text of an element of simple content: its own, or its single text child; false when it has any
// other content or no text.
bool SimpleText(QoXMLData* element, std::u16string& text)
{
    text = element->GetText() ? element->GetText() : u"";
    std::vector<QoXMLData*> content;
    for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
        if (!pos->node->IsAttribute())
            content.push_back(pos->node);
    if (content.size() > 1 || (content.size() == 1 && (content[0]->GetKind() != 6 || !text.empty())))
        return false;
    if (content.size() == 1)
        text = content[0]->GetText() ? content[0]->GetText() : u"";
    return !text.empty();
}

class MetadataSweep : public SchemaFixture
{
protected:
    // One instance opened for questions: its schema loaded and both documents as entities.
    struct Opened
    {
        QoXMLData* schemaDocument = nullptr;
        QoXMLData* document = nullptr;
        QoSymbol schema;
        QoSymbol guest;
        QoSymbol instance;
    };

    bool Open(const std::string& schemaPath, const std::string& instancePath, Opened& o)
    {
        o.schemaDocument = Load(schemaPath);
        o.document = o.schemaDocument ? Load(instancePath) : nullptr;
        if (!o.document || !o.document->GetFirstChildElement())
            return false;
        try
        {
            validator->LoadSchemaDocument(o.schema, o.schemaDocument, 0x800 | 0x2000 | 0x4000);
        }
        catch (const QoXMLValidatorException&)
        {
            facade.GetPendingRecords().clear();
            validator->Reset();
            return false;
        }
        if (registerSchemas)
        {
            // A root space of the case's own, with the schema and those it composes by namespace, as
            // the facade keeps the schemas it loads: the validator finds an xsi:type's type there.
            facade.GetRootSymbolSpace() = FreshRootSpace();
            static_cast<QoXMLVal_SchemaImpl*>(o.schema.GetPointer())->RegisterWithValidator();
        }
        QoXMLVal_entity::Create(o.guest, o.schemaDocument, QoSymbol(u"urn:schema"));
        QoXMLVal_entity(o.guest).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        QoXMLVal_entity(o.guest).GetImpl()->schema = o.schema;
        QoXMLVal_entity::Create(o.instance, o.document, QoSymbol(u"urn:instance"));
        QoXMLVal_entity(o.instance).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
        QoXMLVal_entity(o.instance).AddReferencedEntity(o.guest);
        return true;
    }

    void Close(Opened& o)
    {
        if (o.guest.GetPointer())
            // The schema is the validator's: the entity lets go of it without releasing it.
            QoXMLVal_entity(o.guest).GetImpl()->schema = QoSymbol();
        validator->SetGrammar(QoSymbol());
        // The case's schemas go before the next case.
        validator->Reset();
        if (registerSchemas)
            facade.GetRootSymbolSpace() = FreshRootSpace();
    }

    QoRefHandle<QoXMLValidatorSymbolSpaceImpl> FreshRootSpace()
    {
        QoSymbol root = QoSymbol::MakeSet(QoSymbol(u"/"));
        root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/unresolved")), false);
        root.SetInsert(QoSymbol::MakeSet(QoSymbol(u"/entities")), false);
        return QoRefHandle<QoXMLValidatorSymbolSpaceImpl>(new QoXMLValidatorSymbolSpaceImpl(root, &facade));
    }

    bool registerSchemas = false;

    static std::string Describe(const QoXMLValidatorException& r)
    {
        return std::to_string(r.kind) + " " + U8(r.clause) + " @" + (r.node ? U8(r.node->GetName()) : "-") +
               " '" + (r.value.GetPointer() ? U8(r.value.c_str()) : "") + "'";
    }

    // Empty when the document is valid, else the raised record and the recorded ones.
    std::string Validate(const QoSymbol& schema, QoXMLData* document)
    {
        std::string out;
        try
        {
            validator->SetGrammar(schema);
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& r)
        {
            out = Describe(r);
        }
        for (const QoXMLValidatorException& r : facade.GetPendingRecords())
            out += (out.empty() ? "pending " : "; ") + Describe(r);
        facade.GetPendingRecords().clear();
        return out;
    }

    // The raised record of a validation that fails, null when it passes.
    bool Rejects(const QoSymbol& schema, QoXMLData* document, QoXMLValidatorException* raised)
    {
        bool rejected = false;
        try
        {
            validator->SetGrammar(schema);
            validator->ValidateDocument(document, 0x100000);
        }
        catch (const QoXMLValidatorException& r)
        {
            rejected = true;
            if (raised)
                *raised = r;
        }
        facade.GetPendingRecords().clear();
        return rejected;
    }

    static QoXMLValidatorTypeDefinitionImpl* T(const QoXMLValidatorMetaData& m)
    {
        return m.As<QoXMLValidatorTypeDefinitionImpl>();
    }

    QoRefHandle<QoXMLValidatorInfoInterface> Install(const Opened& o)
    {
        QoRefHandle<QoXMLValidatorInfoInterface> handle(new QoXMLValidatorInfoImpl(o.instance, &facade));
        facade.SetInfo(handle);
        return handle;
    }

    void Uninstall()
    {
        QoRefHandle<QoXMLValidatorInfoInterface> none;
        facade.SetInfo(none);
    }
};

// ---- values at a cursor ----

// Per document ("D", schema, instance, whether the run should try proposals): "S" or "X" when
// xmlschema does not take the schema or the document; per element in document order, per attribute
// and per simple-typed element xmlschema binds a declaration to (no xsi:type on the way): "V" index,
// attribute (empty for the text), the check of the value by the declaration (type and fixed value
// as values), the enumeration in force (sorted, "-" for none) and the value. "P" lines that follow a
// document ask whether a value put in place keeps the document valid; the answer is "R" with the same
// fields and 1 or 0.
const char* const valuesProgram = R"PY(
import xmlschema
from lxml import etree
from xmlschema.validators import XsdList, XsdUnion, XsdAnyElement, XsdAnyAttribute
XSD = 'http://www.w3.org/2001/XMLSchema'
XSI = 'http://www.w3.org/2001/XMLSchema-instance'
EN = '{%s}enumeration' % XSD
ANY = '{%s}anyType' % XSD
schemas = {}
def load(path):
    if path not in schemas:
        try:
            s = xmlschema.XMLSchema10(path, allow='local')
            s.maps.build()
            schemas[path] = s
        except Exception:
            schemas[path] = None
    return schemas[path]
def simple_of(t):
    if t is None:
        return None
    if t.is_simple():
        return t
    if t.has_simple_content():
        return t.content
    return None
def effective(t, depth=0):
    if t is None or depth > 64 or not t.is_simple():
        return None
    facets = getattr(t, 'facets', None)
    own = facets.get(EN) if facets else None
    if own is not None:
        return [e.get('value') for e in getattr(own, '_elements', [own.elem])]
    found = None
    if isinstance(t, XsdList):
        found = effective(t.item_type, depth + 1)
    elif isinstance(t, XsdUnion):
        parts = [effective(m, depth + 1) for m in t.member_types]
        if any(p is not None for p in parts):
            found = [v for p in parts if p is not None for v in p]
    if found is not None:
        return found
    base = getattr(t, 'base_type', None)
    return effective(base, depth + 1) if base is not None and base is not t else None
def namespaces(e):
    return {(k or ''): v for k, v in e.nsmap.items()}
def child_decl(schema, t, tag):
    if t is None or t.is_simple() or t.has_simple_content():
        return None
    if t.name == ANY:
        return schema.maps.elements.get(tag)
    for p in t.content.iter_elements():
        if isinstance(p, XsdAnyElement):
            if p.is_matching(tag):
                return p.match(tag, resolve=True)
        else:
            m = p.match(tag)
            if m is not None:
                if m is not p:
                    substituted.add(id(m))
                return m
    return None
substituted = set()
def attr_decl(schema, t, name):
    if t is None or t.is_simple():
        return None
    attrs = t.attributes
    a = attrs.get(name)
    if a is not None:
        return a
    w = attrs.get(None)
    if w is not None and w.is_matching(name):
        found = w.match(name, resolve=True)
        return None if isinstance(found, XsdAnyAttribute) else found
    return None
def check(st, fixed, text, ns):
    try:
        v = st.decode(text, namespaces=ns)
    except Exception:
        return 0
    if fixed is None:
        return 1
    try:
        f = st.decode(fixed, namespaces=ns)
    except Exception:
        return 0
    # A boolean is no number, though Python's True equals 1.
    if isinstance(f, bool) != isinstance(v, bool):
        return 0
    return 1 if f == v else 0
def enum_text(st):
    e = effective(st)
    return '-' if e is None else ','.join(hexunits(v) for v in sorted(e))
def valid(schema, tree):
    try:
        return schema.is_valid(tree)
    except Exception:
        return False
ANY_SIMPLE = '{%s}anySimpleType' % XSD
# What may tell a difference in binding: an abstract or untyped member declaration, a prohibited
# use, the type anySimpleType.
def note(decl, st):
    if getattr(decl, 'abstract', False):
        return 'abstract'
    if getattr(decl, 'use', None) == 'prohibited':
        return 'prohibited'
    if st is not None and st.name == ANY_SIMPLE:
        return 'anySimpleType'
    elem = getattr(decl, 'elem', None)
    if getattr(decl, 'substitution_group', None) and elem is not None and elem.get('type') is None and len(elem) == 0:
        return 'untyped member'
    if id(decl) in substituted:
        return 'member'
    return '-'
def walk(schema, root, out):
    order = []
    def visit(e, decl):
        if not isinstance(e.tag, str):
            return
        index = len(order)
        order.append(e)
        if decl is not None and '{%s}type' % XSI in e.attrib:
            decl = None
        t = decl.type if decl is not None else None
        ns = namespaces(e)
        if decl is not None and '{%s}nil' % XSI not in e.attrib:
            st = simple_of(t)
            if len(e) == 0 and e.text:
                if st is None:
                    out.append('V\t%d\t\t-\t-\t%s\t%s' % (index, hexunits(e.text), note(decl, st)))
                else:
                    out.append('V\t%d\t\t%d\t%s\t%s\t%s' % (index, check(st, decl.fixed, e.text, ns), enum_text(st), hexunits(e.text), note(decl, st)))
            for name, value in e.attrib.items():
                if name.startswith('{%s}' % XSI):
                    continue
                a = attr_decl(schema, t, name)
                if a is None or a.type is None:
                    continue
                why = note(a, a.type)
                if why == '-' and id(decl) in substituted:
                    why = 'member'
                out.append('V\t%d\t%s\t%d\t%s\t%s\t%s' % (index, name, check(a.type, a.fixed, value, ns), enum_text(a.type), hexunits(value), why))
        for c in e:
            visit(c, child_decl(schema, t, c.tag) if isinstance(c.tag, str) else None)
    visit(root, schema.maps.elements.get(root.tag))
    return order
schema = tree = order = None
for line in lines:
    f = line.split('\t')
    if f[0] == 'D':
        schema = load(f[1])
        try:
            tree = etree.parse(f[2]) if schema is not None else None
        except Exception:
            tree = None
        if tree is None:
            print('X\t' + f[2])
            continue
        out = []
        order = walk(schema, tree.getroot(), out)
        print('S\t' + f[2] + '\t' + ('1' if valid(schema, tree) else '0'))
        for o in out:
            print(o)
    elif f[0] == 'P' and tree is not None:
        e = order[int(f[1])]
        value = units(f[3])
        if f[2]:
            kept = e.get(f[2])
            e.set(f[2], value)
            ok = valid(schema, tree)
            e.set(f[2], kept)
        else:
            kept = e.text
            e.text = value
            ok = valid(schema, tree)
            e.text = kept
        print('R\t%s\t%s\t%s\t%d' % (f[1], f[2], f[3], 1 if ok else 0))
)PY";

class ValuesAtACursor : public MetadataSweep
{
protected:
    // What we answer for one value.
    struct Value
    {
        std::u16string text;
        bool check = false;
        std::string message;
        std::string enumeration; // sorted hex values, "-" for none
        std::vector<std::u16string> proposals;
        std::vector<bool> proposalsValid;
    };
    using Key = std::pair<size_t, std::string>; // element index, attribute (empty: the text)

    static std::string Enumeration(const QoXMLValidatorMetaData& type)
    {
        auto* t = T(type);
        if (!t)
            return "-";
        std::vector<QoString> values = t->GetEnumerationValues();
        std::vector<QoXMLValidatorMetaData> facets;
        if (values.empty() && t->GetEnumerations(facets, false) == 0)
            return "-";
        std::vector<std::string> hex;
        for (const QoString& v : values)
            hex.push_back(PythonPeer::HexUnits(v.View()));
        std::sort(hex.begin(), hex.end(), [](const std::string& a, const std::string& b)
                  { return PythonPeer::UnitsFromHex(a) < PythonPeer::UnitsFromHex(b); });
        std::string out;
        for (const std::string& h : hex)
            out += (out.empty() ? "" : ",") + h;
        return out;
    }

    // The whole text of a refusal: 12402 for a fixed value, 12403 otherwise; the element is named
    // with a prefix of the grammar's choosing.
    static bool MessageIsWhole(const std::string& message, const QoXMLValidatorElementImpl& e,
                               const std::u16string& text)
    {
        const QoXMLValidatorMetaData type = e.GetTypeDefinition();
        const std::string typeName = type.IsNull() ? "" : U8(type->GetNameText());
        const std::string local = U8(e.GetNameText());
        std::string head, tail;
        if (e.IsFixed())
        {
            head = "Invalid value " + U8(text) + " for datatype " + typeName + " in element ";
            tail = " (must match 'fixed' value constraint with value " + U8(e.GetFixedValue()) + ")";
        }
        else
            head = "Invalid value for datatype " + typeName + " in element ";
        if (message.size() < head.size() + tail.size() || message.compare(0, head.size(), head) != 0 ||
            message.compare(message.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        const std::string name = message.substr(head.size(), message.size() - head.size() - tail.size());
        return name == local || (name.size() > local.size() + 1 && name.ends_with(":" + local) &&
                                 name.find(':') == name.size() - local.size() - 1);
    }

    // Every attribute and simple-typed element below the element: our check, enumeration and, in a
    // valid document, each proposal's verdict.
    void Sweep(QoXMLValidatorInfoImpl& info, const Opened& o, QoXMLData* element, bool bound, bool tryProposals,
               size_t& index, std::map<Key, Value>& out)
    {
        const size_t here = index++;
        bool xsiType = false, xsiNil = false;
        for (QoXMLData* a : Attributes(element))
            if (IsXsi(a))
            {
                xsiType = xsiType || std::u16string_view(a->GetLocalName()) == u"type";
                xsiNil = xsiNil || std::u16string_view(a->GetLocalName()) == u"nil";
            }
        bound = bound && !xsiType;
        const QoXMLValidatorMetaData declaration =
            bound ? info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false) : QoXMLValidatorMetaData();
        auto* e = declaration.As<QoXMLValidatorElementImpl>();
        if (e && e->IsSchemaDeclaration() && !xsiNil)
        {
            const QoXMLValidatorMetaData type = e->GetTypeDefinition();
            std::u16string text;
            if (T(type) && (T(type)->GetKind() == 16 || (T(type)->GetKind() == 4 && !T(type)->IsMixed())) &&
                SimpleText(element, text))
            {
                Value& v = out[{here, ""}];
                v.text = text;
                QoString message;
                v.check = e->CheckNodeValue(element, true, &message);
                v.message = U8(message);
                CompareWithTextCheck(*e, type, element, text, v.check);
                EXPECT_EQ(v.check, message.IsEmpty()) << v.message;
                if (!v.check)
                {
                    EXPECT_TRUE(MessageIsWhole(v.message, *e, text)) << v.message;
                    ++messages;
                    // The type's own refusal names the value and the type.
                    QoString typeMessage;
                    if (!T(type)->CheckValue(QoString(text.c_str()), false, &typeMessage, 0))
                    {
                        const std::string typeName = U8(type->GetNameText());
                        const std::string head = "Value " + U8(text) + " is not allowed with respect to simpleType ";
                        const std::string got = U8(typeMessage);
                        const std::string named = got.size() > head.size() && got.starts_with(head) &&
                                                          got.ends_with(".")
                                                      ? got.substr(head.size(), got.size() - head.size() - 1)
                                                      : "?";
                        EXPECT_TRUE(named == typeName || named.ends_with(":" + typeName)) << got;
                        ++typeMessages;
                    }
                }
                v.enumeration = Enumeration(type);
                if (tryProposals && tried.insert(e->GetDeclaration().GetPointer()).second)
                    TryProposals(o, element, *e, v);
            }
            for (QoXMLData* a : Attributes(element))
            {
                if (IsXsi(a))
                    continue;
                const QoXMLValidatorMetaData found = info.GetDeclarationOfNode(a, QoXMLValidatorMetaData(), false);
                auto* attribute = found.As<QoXMLValidatorAttributeImpl>();
                if (!attribute || attribute->GetTypeDefinition().IsNull())
                    continue;
                Value& v = out[{here, Clark(a)}];
                v.text = a->GetText() ? a->GetText() : u"";
                QoString message;
                v.check = attribute->CheckNodeValue(a, true, &message);
                CompareWithTextCheck(*attribute, attribute->GetTypeDefinition(), a, v.text, v.check);
                v.enumeration = Enumeration(attribute->GetTypeDefinition());
                if (tryProposals && tried.insert(attribute->GetComponent().GetPointer()).second)
                    TryProposals(o, a, *attribute, v);
            }
        }
        for (QoXMLData* child : QoTestElementChildren(element))
            Sweep(info, o, child, bound && e && e->IsSchemaDeclaration(), tryProposals, index, out);
    }

    // The check of the text alone answers as the check at the node, but for a QName or NOTATION, whose
    // prefixes only the node's namespaces resolve.
    void CompareWithTextCheck(const QoXMLValidatorDeclarationInterface& declaration, const QoXMLValidatorMetaData& type,
                              QoXMLData* node, const std::u16string& text, bool atNode)
    {
        const bool alone = declaration.CheckValue(QoString(text.c_str()), true, nullptr, node->IsAttribute() ? 3 : 2);
        if (alone == atNode)
            return;
        std::u16string primitive;
        if (auto* t = T(type))
            if (QoXMLVal_SimpleTypeDefinitionImpl* s = t->GetSimpleTypeOf(t->DecodeTypeComponent()))
                if (QoXMLVal_SimpleTypeDefinitionImpl* p = s->GetPrimitiveTypeDefinition())
                    primitive = p->GetComponentName().c_str() ? p->GetComponentName().c_str() : u"";
        EXPECT_TRUE(primitive == u"QName" || primitive == u"NOTATION")
            << U8(node->GetName()) << " '" << U8(text) << "': the text alone " << (alone ? "passes" : "fails");
        ++namespaceBound;
    }

    // Each proposal in place of the node's value; our verdict on the document, the value put back.
    void TryProposals(const Opened& o, QoXMLData* node, const QoXMLValidatorDeclarationInterface& declaration,
                      Value& v)
    {
        std::vector<QoString> proposals;
        declaration.GetValueProposals(false, &proposals);
        QoXMLData* holder = node;
        if (node->IsElement())
            for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
                if (pos->node->GetKind() == 6)
                    holder = pos->node;
        const std::u16string kept(holder->GetText() ? holder->GetText() : u"");
        for (size_t i = 0; i < proposals.size() && (i < 4 || WholeSets()); ++i)
        {
            holder->SetText(proposals[i].c_str());
            v.proposals.emplace_back(proposals[i].View());
            const std::string verdict = Validate(o.schema, o.document);
            v.proposalsValid.push_back(verdict.empty());
            EXPECT_TRUE(verdict.empty()) << U8(node->GetName()) << " = " << U8(proposals[i]) << ": " << verdict;
        }
        holder->SetText(kept.c_str());
    }

    size_t messages = 0, typeMessages = 0, namespaceBound = 0;
    // The declarations whose proposals were tried in the document: each once, at its first node.
    std::set<const void*> tried;
};

// A fixed value of a union or list type is a value: a text another member or item writes
// differently but with an equal value matches it, for the validator and for the value check.
TEST_F(MetadataSweep, FixedValuesOfUnionsAndListsCompareAsValues)
{
    const QoSymbol schema = LoadSchema(R"(
<xs:simpleType name='ints'><xs:list itemType='xs:int'/></xs:simpleType>
<xs:simpleType name='nums'><xs:union memberTypes='xs:boolean xs:float xs:normalizedString'/></xs:simpleType>
<xs:simpleType name='mixed'><xs:union memberTypes='xs:int xs:decimal'/></xs:simpleType>
<xs:element name='u' type='t:nums' fixed='1.0'/>
<xs:element name='m' type='t:mixed' fixed='1'/>
<xs:element name='l' type='t:ints' fixed='1 2'/>
<xs:element name='r'><xs:complexType><xs:sequence>
  <xs:element ref='t:u' minOccurs='0'/><xs:element ref='t:m' minOccurs='0'/><xs:element ref='t:l' minOccurs='0'/>
</xs:sequence><xs:attribute name='a' type='t:nums' fixed='1.0'/></xs:complexType></xs:element>)");
    ASSERT_TRUE(schema.GetPointer());
    struct Row
    {
        const char* content; // the elements below r
        const char* attribute;
        bool valid;
    };
    const Row rows[] = {
        {"<t:u>1.000</t:u><t:m>1.0</t:m><t:l> 01  +2 </t:l>", "1e0", true},
        {"<t:u>1.0</t:u><t:m>1</t:m><t:l>1 2</t:l>", "1.0", true},
        // A text of another member with another value, an item more, another item.
        {"<t:u>true</t:u>", "1.0", false},
        {"<t:u>1.5</t:u>", "1.0", false},
        {"<t:l>1 2 2</t:l>", "1.0", false},
        {"<t:l>2 1</t:l>", "1.0", false},
        {"", "true", false},
    };
    int counter = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.content) + " a=" + row.attribute);
        const fs::path path = folder / ("f" + std::to_string(++counter) + ".xml");
        std::ofstream(path, std::ios::binary) << "<t:r xmlns:t='urn:t' a='" << row.attribute << "'>" << row.content
                                              << "</t:r>";
        QoXMLData* document = Load(path.string());
        ASSERT_NE(document, nullptr);
        const std::string verdict = Validate(schema, document);
        EXPECT_EQ(verdict.empty(), row.valid) << verdict;
    }
    // The element check of the metadata compares as the validator does.
    QoSymbol entity;
    QoXMLVal_entity::Create(entity, static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->node,
                            QoSymbol(u"urn:schema"));
    QoXMLVal_entity(entity).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
    QoXMLVal_entity(entity).SetSchema(schema);
    QoRefHandle<QoXMLValidatorInfoInterface> handle(new QoXMLValidatorInfoImpl(entity, &facade));
    facade.SetInfo(handle);
    QoXMLValidatorMetaDataSet elements;
    AsInfoImpl(handle.GetPointer())->GetGlobalElements(elements);
    std::map<std::string, QoXMLValidatorMetaData> byName;
    for (const QoXMLValidatorMetaData& m : elements)
        byName[U8(m->GetNameText())] = m;
    struct Check
    {
        const char* element;
        const char16_t* text;
        bool valid;
    };
    for (const Check& c : {Check{"u", u"1.000", true}, Check{"u", u"1E0", true}, Check{"u", u"true", false},
                           Check{"m", u"1.00", true}, Check{"m", u"2", false}, Check{"l", u" 1 02", true},
                           Check{"l", u"1", false}})
    {
        SCOPED_TRACE(std::string(c.element) + " " + U8(c.text));
        auto* e = byName[c.element].As<QoXMLValidatorElementImpl>();
        ASSERT_NE(e, nullptr);
        QoString message;
        EXPECT_EQ(e->CheckValue(QoString(c.text), true, &message, 2), c.valid);
        EXPECT_EQ(message.IsEmpty(), c.valid) << U8(message);
    }
    Uninstall();
}

// A NOTATION value names a declared notation, through the namespaces in scope, also where an
// xsi:type gives xs:NOTATION itself, a list of it or a union with it; each verdict beside libxml2's.
TEST_F(MetadataSweep, NotationValuesNameDeclaredNotations)
{
    const std::string body = R"(
<xs:notation name='png' public='image/png'/>
<xs:simpleType name='pic'><xs:restriction base='xs:NOTATION'><xs:enumeration value='t:png'/></xs:restriction></xs:simpleType>
<xs:simpleType name='pics'><xs:list itemType='xs:NOTATION'/></xs:simpleType>
<xs:simpleType name='either'><xs:union memberTypes='xs:NOTATION xs:int'/></xs:simpleType>
<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='e' maxOccurs='unbounded'/></xs:sequence>
</xs:complexType></xs:element>)";
    const std::string head = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                             "targetNamespace='urn:t' elementFormDefault='qualified'>";
    const QoSymbol schema = LoadSchema(body, nullptr, "elementFormDefault='qualified'");
    ASSERT_TRUE(schema.GetPointer());
    const std::string text = head + body + "</xs:schema>";
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
    xmlSchemaPtr theirs = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    ASSERT_NE(theirs, nullptr);
    struct Row
    {
        const char* type;
        const char* value;
        const char* namespaces; // on the element
        bool valid;
        // libxml2 reads an unprefixed NOTATION value in no namespace, the default namespace in
        // scope left aside (Xerces applies it, as for a QName).
        bool libxml2Differs = false;
    };
    const Row rows[] = {
        {"xs:NOTATION", "t:png", "", true},
        {"xs:NOTATION", "t:gif", "", false},
        // Unprefixed: the default namespace, none here.
        {"xs:NOTATION", "png", "", false},
        {"xs:NOTATION", "png", " xmlns='urn:t'", true, true},
        {"xs:NOTATION", "u:png", " xmlns:u='urn:t'", true},
        {"xs:NOTATION", "u:png", " xmlns:u='urn:other'", false},
        {"xs:NOTATION", "x:png", "", false},
        {"t:pic", "t:png", "", true},
        {"t:pic", "t:gif", "", false},
        {"t:pics", "t:png u:png", " xmlns:u='urn:t'", true},
        {"t:pics", "t:png t:gif", "", false},
        {"t:either", "t:png", "", true},
        {"t:either", "12", "", true},
        {"t:either", "t:gif", "", false},
    };
    int counter = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.type) + " '" + row.value + "'" + row.namespaces);
        const std::string instance =
            std::string("<t:r xmlns:t='urn:t' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                        "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t:e xsi:type='") +
            row.type + "'" + row.namespaces + ">" + row.value + "</t:e></t:r>";
        const fs::path path = folder / ("n" + std::to_string(++counter) + ".xml");
        std::ofstream(path, std::ios::binary) << instance;
        QoXMLData* document = Load(path.string());
        ASSERT_NE(document, nullptr);
        const std::string verdict = Validate(schema, document);
        EXPECT_EQ(verdict.empty(), row.valid) << verdict;
        xmlDocPtr doc = xmlReadMemory(instance.data(), static_cast<int>(instance.size()), "n.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_NE(doc, nullptr);
        xmlSchemaValidCtxtPtr check = xmlSchemaNewValidCtxt(theirs);
        xmlSchemaSetValidStructuredErrors(check, [](void*, xmlErrorPtr) {}, nullptr);
        EXPECT_EQ(xmlSchemaValidateDoc(check, doc) == 0, row.valid != row.libxml2Differs) << "libxml2";
        xmlSchemaFreeValidCtxt(check);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(theirs);
}

// A QName or NOTATION value is read with the namespaces of its node; the validator's own setting
// comes back after the check.
TEST_F(MetadataSweep, NodeValuesOfQNamesResolveTheirPrefixesAtTheNode)
{
    const QoSymbol schema = LoadSchema(R"(
<xs:notation name='png' public='image/png'/>
<xs:simpleType name='pic'><xs:restriction base='xs:NOTATION'><xs:enumeration value='t:png'/></xs:restriction></xs:simpleType>
<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='n' type='t:pic' maxOccurs='unbounded'/>
</xs:sequence><xs:attribute name='q' type='xs:QName'/></xs:complexType></xs:element>)",
                                       nullptr, "elementFormDefault='qualified'");
    ASSERT_TRUE(schema.GetPointer());
    const fs::path path = folder / "q.xml";
    std::ofstream(path, std::ios::binary)
        << "<r xmlns='urn:t' xmlns:p='urn:t' q='p:x'><n>png</n><n>p:png</n><n xmlns:p='urn:other'>p:png</n>"
           "<n>other:png</n></r>";
    QoXMLData* document = Load(path.string());
    ASSERT_NE(document, nullptr);
    Opened o;
    o.schema = schema;
    o.document = document;
    o.schemaDocument = static_cast<QoXMLVal_SchemaImpl*>(schema.GetPointer())->node;
    QoXMLVal_entity::Create(o.guest, o.schemaDocument, QoSymbol(u"urn:schema"));
    QoXMLVal_entity(o.guest).SetKind(QoXMLVal_entityImpl::KindXMLSchema);
    QoXMLVal_entity(o.guest).SetSchema(schema);
    QoXMLVal_entity::Create(o.instance, document, QoSymbol(u"urn:instance"));
    QoXMLVal_entity(o.instance).SetKind(QoXMLVal_entityImpl::KindXMLDocument);
    QoXMLVal_entity(o.instance).AddReferencedEntity(o.guest);
    QoRefHandle<QoXMLValidatorInfoInterface> handle = Install(o);
    auto& info = *AsInfoImpl(handle.GetPointer());
    QoXMLData* root = document->GetFirstChildElement();
    QoXMLData* context = validator->GetInstanceNamespaceContext();
    std::vector<bool> verdicts;
    for (QoXMLData* n : QoTestElementChildren(root))
    {
        const QoXMLValidatorMetaData d = info.GetDeclarationOfNode(n, QoXMLValidatorMetaData(), false);
        ASSERT_TRUE(d.As<QoXMLValidatorElementImpl>());
        verdicts.push_back(d.As<QoXMLValidatorElementImpl>()->CheckNodeValue(n, false, nullptr));
        EXPECT_EQ(validator->GetInstanceNamespaceContext(), context);
    }
    EXPECT_EQ(verdicts, (std::vector<bool>{true, true, false, false}));
    const QoXMLValidatorMetaData q = info.GetDeclarationOfNode(Attributes(root).back(), QoXMLValidatorMetaData(), false);
    ASSERT_TRUE(q.As<QoXMLValidatorAttributeImpl>());
    EXPECT_TRUE(q.As<QoXMLValidatorAttributeImpl>()->CheckNodeValue(Attributes(root).back(), false, nullptr));
    EXPECT_EQ(validator->GetInstanceNamespaceContext(), context);
    Uninstall();
}

// The differences, by cause: none is known; an unlisted one fails.
TEST_F(ValuesAtACursor, ChecksProposalsAndEnumerationsAgainstXmlschema)
{
    if (!fs::exists(fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not in the test data";
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    }
    std::vector<SuiteCase> cases =
        Sample({"msMeta/Element_w3c.xml", "msMeta/Attribute_w3c.xml", "msMeta/SimpleType_w3c.xml",
                "msMeta/ComplexType_w3c.xml", "msMeta/AttributeGroup_w3c.xml", "sunMeta/ElemDecl.testSet",
                "sunMeta/AttrDecl.testSet", "sunMeta/SType.testSet", "boeingMeta/BoeingXSDTestSet.xml"},
               8, false);
    ASSERT_GT(cases.size(), 100u);
    // Two generated DocBook books.
    if (fs::exists(kDocBook))
        for (int seed = 1; seed <= 2; ++seed)
        {
            const fs::path book = folder / ("book" + std::to_string(seed) + ".xml");
            std::ofstream(book, std::ios::binary) << DocBookBook(seed, seed);
            cases.push_back({kDocBook, book.string(), true});
        }
    else
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml is not installed: " << kDocBook;
    }

    const auto begun = std::chrono::steady_clock::now();
    std::map<std::string, std::map<Key, Value>> ours;
    std::map<std::string, bool> ourVerdicts;
    std::vector<std::string> input;
    size_t documents = 0, values = 0, proposals = 0;
    for (const SuiteCase& c : cases)
    {
        Opened o;
        if (!Open(c.schema, c.instance, o))
        {
            Close(o);
            continue;
        }
        ++documents;
        const bool valid = Validate(o.schema, o.document).empty();
        ourVerdicts[c.instance] = valid;
        std::map<Key, Value>& answers = ours[c.instance];
        tried.clear();
        {
            QoRefHandle<QoXMLValidatorInfoInterface> handle = Install(o);
            size_t index = 0;
            Sweep(*AsInfoImpl(handle.GetPointer()), o, o.document->GetFirstChildElement(), true, valid, index,
                  answers);
            Uninstall();
        }
        // A value that fails its check fails the document.
        for (const auto& [key, v] : answers)
        {
            ++values;
            EXPECT_TRUE(v.check || !valid) << c.instance << " #" << key.first << " " << key.second << " '"
                                           << U8(v.text) << "': the validator accepts the document";
        }
        input.push_back("D\t" + c.schema + "\t" + c.instance);
        for (const auto& [key, v] : answers)
            for (const std::u16string& p : v.proposals)
            {
                ++proposals;
                input.push_back("P\t" + std::to_string(key.first) + "\t" + key.second + "\t" +
                                PythonPeer::HexUnits(p));
            }
        Close(o);
    }

    std::vector<std::string> peerLines;
    const auto started = std::chrono::steady_clock::now();
    try
    {
        peerLines = PythonPeer::Run(valuesProgram, input);
        std::cout << "  ours " << std::chrono::duration<double>(started - begun).count() << " s, xmlschema "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    std::map<std::string, size_t> causes;
    std::string current;
    std::set<Key> seen;
    auto finish = [&]()
    {
        // What we check that xmlschema does not bind.
        if (!current.empty())
            for (const auto& [key, v] : ours[current])
                if (!seen.count(key))
                {
                    ADD_FAILURE() << current << " #" << key.first << " " << key.second
                                  << ": only we bind a declaration";
                    ++causes["bound by us only"];
                }
        seen.clear();
    };
    for (const std::string& line : peerLines)
    {
        std::vector<std::string> f;
        std::stringstream split(line);
        for (std::string part; std::getline(split, part, '\t');)
            f.push_back(part);
        if (line.ends_with("\t"))
            f.push_back("");
        if (f[0] == "S" || f[0] == "X")
        {
            finish();
            current = f[0] == "S" && ours.count(f[1]) ? f[1] : "";
            if (f[0] == "X")
                ++causes["peer: refuses the schema or document"];
            else if (!current.empty() && ourVerdicts[current] && f[2] == "1")
                ++causes["documents both accept"];
            continue;
        }
        if (current.empty())
            continue;
        const Key key{std::stoul(f[1]), f[2]};
        const auto it = ours[current].find(key);
        if (f[0] == "V")
        {
            const std::string& why = f[6];
            if (it == ours[current].end())
            {
                // Where we bind nothing and the peer does.
                const std::string cause = why == "abstract"        ? "peer: binds an abstract declaration"
                                          : why == "prohibited"    ? "peer: binds a prohibited use"
                                          : why == "anySimpleType" ? "anySimpleType takes every text"
                                          : why == "member"        ? "peer: binds a member its head blocks"
                                          : f[3] == "-"            ? "not simple for either"
                                                                   : "";
                EXPECT_FALSE(cause.empty()) << current << " #" << key.first << " " << key.second
                                            << ": only xmlschema binds a declaration (" << why << ")";
                ++causes[cause.empty() ? "bound by the peer only" : cause];
                continue;
            }
            seen.insert(key);
            const Value& v = it->second;
            if (f[3] == "-")
            {
                EXPECT_EQ(why, "untyped member") << current << " #" << key.first << " " << key.second
                                                 << ": xmlschema finds no simple type";
                ++causes[why == "untyped member" ? "peer: a member without a type is of anyType"
                                                 : "simple for us only"];
                continue;
            }
            const bool theirs = f[3] == "1";
            EXPECT_EQ(v.check, theirs) << current << " #" << key.first << " " << key.second << " '"
                                       << U8(v.text) << "' " << v.message;
            ++causes[v.check == theirs ? "checks agree" : "checks differ"];
            // xmlschema puts its own schema for the XML namespace in place of the one imported.
            const bool xmlNamespace = key.second.starts_with("{http://www.w3.org/XML/1998/namespace}");
            EXPECT_TRUE(v.enumeration == f[4] || xmlNamespace)
                << current << " #" << key.first << " " << key.second << ": " << v.enumeration << " / " << f[4];
            ++causes[v.enumeration == f[4] ? "enumerations agree"
                     : xmlNamespace        ? "peer: its own schema for the XML namespace"
                                           : "enumerations differ"];
        }
        else if (f[0] == "R")
        {
            const bool theirs = f[4] == "1";
            EXPECT_TRUE(theirs) << current << " #" << key.first << " " << key.second
                                << " = " << U8(PythonPeer::UnitsFromHex(f[3])) << ": xmlschema refuses";
            ++causes[theirs ? "proposals both accept" : "proposals the peer refuses"];
        }
    }
    finish();
    EXPECT_GT(documents, 100u);
    EXPECT_GT(causes["checks agree"], 300u);
    std::cout << "  documents " << documents << ", values " << values << ", refusal messages " << messages
              << " (of the type " << typeMessages << "), QName or NOTATION texts the node's namespaces decide "
              << namespaceBound << ", proposals " << proposals;
    for (const auto& [cause, count] : causes)
        std::cout << ", " << cause << " " << count;
    std::cout << "\n";
}
} // namespace metadatasweep

namespace metadatasweep
{
// ---- xsi attributes ----

// Per document ("D", schema, instance): "S" or "X"; per element xmlschema binds a declaration to (no
// xsi:type on the way) "E" index, nillable, and the named types an xsi:type may give it there: not
// abstract complex types, derived from the declared type (a list type is not derived from its item
// type for this), not blocked by the declaration or the type. "C" lines that follow ask about one
// xsi:type value at an element: the answer "R" index, value, whether xmlschema takes the type there
// (it resolves, derives and is not blocked) and whether the document is then valid.
const char* const xsiProgram = R"PY(
import xmlschema
from lxml import etree
from xmlschema.validators import XsdList, XsdUnion, XsdAnyElement
XSD = 'http://www.w3.org/2001/XMLSchema'
XSI = 'http://www.w3.org/2001/XMLSchema-instance'
ANY = '{%s}anyType' % XSD
schemas = {}
def load(path):
    if path not in schemas:
        try:
            s = xmlschema.XMLSchema10(path, allow='local')
            s.maps.build()
            schemas[path] = s
        except Exception:
            schemas[path] = None
    return schemas[path]
def child_decl(schema, t, tag):
    if t is None or t.is_simple() or t.has_simple_content():
        return None
    if t.name == ANY:
        return schema.maps.elements.get(tag)
    for p in t.content.iter_elements():
        if isinstance(p, XsdAnyElement):
            if p.is_matching(tag):
                return p.match(tag, resolve=True)
        else:
            m = p.match(tag)
            if m is not None:
                return m
    return None
# Of the XML Schema namespace only the built-in datatypes: the schema for schemas' own types and
# anyType, anySimpleType and anyAtomicType are no instance types to propose.
BUILTIN = set(('{%s}' % XSD) + n for n in (
    'string boolean decimal float double duration dateTime time date gYearMonth gYear gMonthDay gDay '
    'gMonth hexBinary base64Binary anyURI QName NOTATION normalizedString token language NMTOKEN '
    'NMTOKENS Name NCName ID IDREF IDREFS ENTITY ENTITIES integer nonPositiveInteger negativeInteger '
    'long int short byte nonNegativeInteger unsignedLong unsignedInt unsignedShort unsignedByte '
    'positiveInteger').split())
def members(t):
    out, stack, seen = [], [t], set()
    while stack:
        x = stack.pop()
        if id(x) in seen:
            continue
        seen.add(id(x))
        if isinstance(x, XsdUnion):
            out.extend(x.member_types)
            stack.extend(x.member_types)
        base = getattr(x, 'base_type', None)
        if base is not None and base.is_simple():
            stack.append(base)
    return out
candidates_of = {}
def candidates(schema, decl):
    key = (id(schema), id(decl))
    if key not in candidates_of:
        base = decl.type
        found = []
        parts = members(base) if base.is_simple() else []
        for q, t in schema.maps.types.items():
            try:
                if q.startswith('{%s}' % XSD) and q not in BUILTIN:
                    continue
                if t.is_complex() and t.abstract:
                    continue
                # is_derived reads a list type as derived from its item type, which xsi:type does not
                # take, and not from a union it is a member of, which xsi:type takes (a union of lists
                # answers is_list too).
                if t.is_list() and t is not base and base.is_simple() and \
                        (not base.is_list() or isinstance(base, XsdUnion)) and \
                        base.name != '{%s}anySimpleType' % XSD:
                    if any(m.is_list() and t.is_derived(m) for m in parts) and not t.is_blocked(decl):
                        found.append(q)
                    continue
                if t.is_derived(base) and not t.is_blocked(decl):
                    found.append(q)
            except Exception:
                pass
        candidates_of[key] = ','.join(sorted(found))
    return candidates_of[key]
def valid(schema, tree):
    try:
        return schema.is_valid(tree)
    except Exception:
        return False
schema = tree = order = decls = None
for line in lines:
    f = line.split('\t')
    if f[0] == 'D':
        schema = load(f[1])
        try:
            tree = etree.parse(f[2]) if schema is not None else None
        except Exception:
            tree = None
        if tree is None:
            print('X\t' + f[2])
            continue
        print('S\t' + f[2] + '\t' + ('1' if valid(schema, tree) else '0'))
        order, decls = [], []
        def visit(e, decl):
            if not isinstance(e.tag, str):
                return
            index = len(order)
            order.append(e)
            if decl is not None and '{%s}type' % XSI in e.attrib:
                decl = None
            decls.append(decl)
            if decl is not None and decl.type is not None:
                elem = getattr(decl, 'elem', None)
                untyped = getattr(decl, 'substitution_group', None) and elem is not None and elem.get('type') is None and len(elem) == 0
                print('E\t%d\t%d\t%s\t%s' % (index, 1 if decl.nillable else 0, candidates(schema, decl), 'untyped member' if untyped else '-'))
            for c in e:
                visit(c, child_decl(schema, decl.type if decl is not None else None, c.tag) if isinstance(c.tag, str) else None)
        visit(tree.getroot(), schema.maps.elements.get(tree.getroot().tag))
    elif f[0] == 'C' and tree is not None:
        index, value = int(f[1]), units(f[2])
        e, decl = order[index], decls[index]
        ns = {(k or ''): v for k, v in e.nsmap.items()}
        try:
            t = schema.maps.get_instance_type(value, decl.type, ns)
            taken = not t.is_blocked(decl)
        except Exception:
            taken = False
        e.set('{%s}type' % XSI, value)
        ok = valid(schema, tree)
        del e.attrib['{%s}type' % XSI]
        print('R\t%d\t%s\t%d\t%d' % (index, f[2], 1 if taken else 0, 1 if ok else 0))
)PY";

class XsiAttributes : public MetadataSweep
{
protected:
    struct Element
    {
        bool nillable = false;
        bool nilOffered = false;
        std::string candidates; // sorted Clark names
        bool anySimpleType = false;
        // Each trial's value, whether the type took effect at the node, and our acceptance and verdict.
        std::vector<std::u16string> values;
        std::vector<bool> accepted, valid;
        std::vector<std::string> records;
    };

    static std::string MetaClark(const QoXMLValidatorMetaData& m)
    {
        const std::string ns = U8(m->GetNamespaceText());
        return (ns.empty() ? "" : "{" + ns + "}") + U8(m->GetNameText());
    }

    static bool XsiInScope(QoXMLData* element)
    {
        for (QoXMLData* n = element; n && n->IsElement(); n = n->GetParent())
            if (QoXMLDataAttr* a = QoXMLData::FindNamespaceDeclaration(n, u"xsi"))
                return a->GetText() && std::u16string_view(a->GetText()) == kXsi;
        return false;
    }

    void Sweep(QoXMLValidatorInfoImpl& info, const Opened& o, QoXMLData* element, bool bound, size_t& index,
               std::map<size_t, Element>& out)
    {
        const size_t here = index++;
        for (QoXMLData* a : Attributes(element))
            if (IsXsi(a) && std::u16string_view(a->GetLocalName()) == u"type")
                bound = false;
        const QoXMLValidatorMetaData declaration =
            bound ? info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false) : QoXMLValidatorMetaData();
        auto* e = declaration.As<QoXMLValidatorElementImpl>();
        if (e && e->IsSchemaDeclaration() && T(e->GetTypeDefinition()))
        {
            Element& answer = out[here];
            const QoXMLValidatorMetaData typeHandle = e->GetTypeDefinition();
            auto* type = T(typeHandle);
            answer.nillable = e->IsNillable();
            answer.anySimpleType = MetaClark(typeHandle) == "{http://www.w3.org/2001/XMLSchema}anySimpleType";
            std::vector<QoXMLValidatorMetaData> attributes;
            type->CollectAttributes(element, attributes, true, true, false);
            QoXMLValidatorAttributeImpl* xsiType = nullptr;
            for (const QoXMLValidatorMetaData& a : attributes)
                if (a->GetNamespaceText() == kXsi)
                {
                    answer.nilOffered = answer.nilOffered || a->GetNameText() == u"nil";
                    if (a->GetNameText() == u"type")
                        xsiType = a.As<QoXMLValidatorAttributeImpl>();
                }
            std::vector<QoXMLValidatorMetaData> candidates;
            type->GetXsiTypeCandidates(candidates);
            std::vector<std::string> names;
            for (const QoXMLValidatorMetaData& c : candidates)
                names.push_back(MetaClark(c));
            std::sort(names.begin(), names.end());
            for (const std::string& n : names)
                answer.candidates += (answer.candidates.empty() ? "" : ",") + n;
            // The values the attribute proposes, each tried in place once per declaration.
            EXPECT_TRUE(xsiType) << where << ": no xsi:type among the attributes of " << U8(element->GetName());
            if (xsiType && candidates.size() > 1 && documentValid && XsiInScope(element) &&
                tried.insert(e->GetDeclaration().GetPointer()).second)
            {
                uint8_t fixed = 0;
                std::vector<QoString> values;
                xsiType->GetValueCandidates(&fixed, values);
                // A candidate whose namespace has no prefix at the node is left out.
                EXPECT_LE(values.size(), candidates.size()) << where;
                for (size_t i = 0; i < values.size() && (i < 3 || WholeSets()); ++i)
                {
                    element->SetAttribute(u"xsi:type", values[i].c_str());
                    QoXMLValidatorException raised;
                    const bool rejected = Rejects(o.schema, o.document, &raised);
                    answer.values.emplace_back(values[i].View());
                    answer.accepted.push_back(!rejected || raised.kind != k_Schema_cvc_elt ||
                                              std::u16string_view(raised.clause ? raised.clause : u"")
                                                      .substr(0, 1) != u"4");
                    answer.valid.push_back(!rejected);
                    answer.records.push_back(rejected ? Describe(raised) : "");
                    EXPECT_TRUE(answer.accepted.back())
                        << where << " " << U8(element->GetName()) << " xsi:type=" << U8(values[i]) << ": "
                        << Describe(raised);
                    // The type took effect: the node's declaration answers it.
                    const QoXMLValidatorMetaData overridden =
                        info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false);
                    auto* oe = overridden.As<QoXMLValidatorElementImpl>();
                    const QoXMLValidatorMetaData ot = oe ? oe->GetTypeDefinition() : QoXMLValidatorMetaData();
                    const std::u16string value(values[i].View());
                    EXPECT_TRUE(!ot.IsNull() && value.ends_with(ot->GetNameText()) &&
                                (value.size() == ot->GetNameText().size() ||
                                 value[value.size() - ot->GetNameText().size() - 1] == u':'))
                        << U8(element->GetName()) << " xsi:type=" << U8(values[i]);
                    for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos);
                         pos = pos->next)
                        if (pos->node->IsAttribute() && std::u16string_view(pos->node->GetName()) == u"xsi:type")
                        {
                            element->EraseChild(pos);
                            break;
                        }
                }
            }
        }
        for (QoXMLData* child : QoTestElementChildren(element))
            Sweep(info, o, child, bound && e && e->IsSchemaDeclaration(), index, out);
    }

    std::set<const void*> tried;
    std::string where;
    // Candidates are tried in documents the validator takes as they are.
    bool documentValid = false;
};

TEST_F(XsiAttributes, CandidatesAndNilAgainstXmlschema)
{
    registerSchemas = true;
    if (!fs::exists(fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not in the test data";
    }
    if (!PythonPeer::Available())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
    }
    std::vector<SuiteCase> cases =
        Sample({"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/SimpleType_w3c.xml",
                "msMeta/IdentityConstraint_w3c.xml", "sunMeta/ElemDecl.testSet", "sunMeta/CType.testSet",
                "boeingMeta/BoeingXSDTestSet.xml"},
               6, true);
    // Every element of the suite's instances that carries an xsi:type, and the DocBook book.
    for (SuiteCase& c : Sample({"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/SimpleType_w3c.xml",
                                "sunMeta/ElemDecl.testSet", "sunMeta/CType.testSet"},
                               1, true))
    {
        std::ifstream in(c.instance, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(":type=") != std::string::npos)
            cases.push_back(std::move(c));
    }
    if (fs::exists(kDocBook))
    {
        const fs::path book = folder / "book.xml";
        std::string text = DocBookBook(3, 1);
        text.insert(text.find("<book ") + 6, "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' ");
        std::ofstream(book, std::ios::binary) << text;
        cases.push_back({kDocBook, book.string(), true});
    }
    else
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "docbook5-xml is not installed: " << kDocBook;
    }

    std::map<std::string, std::map<size_t, Element>> ours;
    std::vector<std::string> input;
    std::set<std::string> done;
    for (const SuiteCase& c : cases)
    {
        if (!done.insert(c.instance).second)
            continue;
        Opened o;
        if (!Open(c.schema, c.instance, o))
        {
            Close(o);
            continue;
        }
        std::map<size_t, Element>& answers = ours[c.instance];
        tried.clear();
        where = c.instance;
        documentValid = Validate(o.schema, o.document).empty();
        {
            QoRefHandle<QoXMLValidatorInfoInterface> handle = Install(o);
            size_t index = 0;
            Sweep(*AsInfoImpl(handle.GetPointer()), o, o.document->GetFirstChildElement(), true, index, answers);
            Uninstall();
        }
        input.push_back("D\t" + c.schema + "\t" + c.instance);
        for (const auto& [index, answer] : answers)
            for (const std::u16string& v : answer.values)
                input.push_back("C\t" + std::to_string(index) + "\t" + PythonPeer::HexUnits(v));
        Close(o);
    }
    std::vector<std::string> peerLines;
    try
    {
        peerLines = PythonPeer::Run(xsiProgram, input);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    std::map<std::string, size_t> causes;
    std::string current;
    std::map<size_t, size_t> trial; // element index to the next trial's position
    bool peerValid = false;
    for (const std::string& line : peerLines)
    {
        std::vector<std::string> f;
        std::stringstream split(line);
        for (std::string part; std::getline(split, part, '\t');)
            f.push_back(part);
        if (line.ends_with("\t"))
            f.push_back("");
        if (f[0] == "S" || f[0] == "X")
        {
            current = f[0] == "S" && ours.count(f[1]) ? f[1] : "";
            peerValid = f[0] == "S" && f.size() > 2 && f[2] == "1";
            trial.clear();
            ++causes[f[0] == "S" ? "documents" : "peer: refuses the schema or document"];
            continue;
        }
        if (current.empty())
            continue;
        const size_t index = std::stoul(f[1]);
        const auto it = ours[current].find(index);
        if (f[0] == "E")
        {
            if (it == ours[current].end())
            {
                ++causes["bound by the peer only"];
                continue;
            }
            const Element& e = it->second;
            EXPECT_EQ(e.nilOffered, e.nillable) << current << " #" << index;
            EXPECT_EQ(e.nillable, f[2] == "1") << current << " #" << index;
            ++causes[e.nilOffered == (f[2] == "1") ? "xsi:nil agrees" : "xsi:nil differs"];
            if (e.candidates == f[3])
            {
                ++causes[e.candidates.find(',') == std::string::npos ? "one candidate, agreeing"
                                                                     : "derived types, agreeing"];
                continue;
            }
            // xmlschema gives a substitution member without a type anyType, not its head's type.
            if (f.size() > 4 && f[4] == "untyped member")
            {
                ++causes["peer: a member without a type is of anyType"];
                continue;
            }
            ADD_FAILURE() << current << " #" << index << "\n  ours:      " << e.candidates
                          << "\n  xmlschema: " << f[3];
            ++causes["candidates differ"];
        }
        else if (f[0] == "R" && it != ours[current].end())
        {
            const Element& e = it->second;
            const size_t k = trial[index]++;
            ASSERT_LT(k, e.values.size());
            EXPECT_EQ(PythonPeer::HexUnits(e.values[k]), f[2]);
            EXPECT_TRUE(f[3] == "1") << current << " #" << index << " xsi:type=" << U8(e.values[k])
                                     << ": xmlschema does not take it";
            ++causes[f[3] == "1" ? "trials both take" : "trials the peer refuses"];
            if (!peerValid)
            {
                ++causes["peer: refuses the document before the trial"];
                continue;
            }
            // xmlschema takes no xs:NOTATION in an instance at all; the validator takes a value that
            // names a declared notation, as libxml2 and Xerces do.
            const bool notation = e.valid[k] && f[4] == "0" && std::u16string_view(e.values[k]).ends_with(u":NOTATION");
            EXPECT_TRUE(e.valid[k] == (f[4] == "1") || notation)
                << current << " #" << index << " xsi:type=" << U8(e.values[k]) << " " << e.records[k];
            ++causes[e.valid[k] == (f[4] == "1") ? "trial verdicts agree"
                     : notation                  ? "peer: refuses xs:NOTATION naming a declared notation"
                                                 : "trial verdicts differ"];
        }
    }
    EXPECT_GT(causes["derived types, agreeing"], 20u);
    EXPECT_GT(causes["trials both take"], 10u);
    std::cout << " ";
    for (const auto& [cause, count] : causes)
        std::cout << " " << cause << " " << count << ",";
    std::cout << "\n";
}
} // namespace metadatasweep

namespace metadatasweep
{
// ---- occurrence ranges ----

class OccurrenceBounds : public MetadataSweep
{
protected:
    // At every element of complex content: each child name's count lies in its range, a name of the
    // ranges that does not occur may be left out, a repeatable child's name may occur more than once.
    void Sweep(QoXMLValidatorInfoImpl& info, QoXMLData* element, const std::string& where)
    {
        const QoXMLValidatorMetaData declaration = info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false);
        auto* e = declaration.As<QoXMLValidatorElementImpl>();
        const QoXMLValidatorMetaData type = e ? e->GetTypeDefinition() : QoXMLValidatorMetaData();
        std::vector<QoXMLData*> children = QoTestElementChildren(element);
        // A nilled element has no content to count.
        bool nilled = false;
        for (QoXMLData* a : Attributes(element))
            nilled = nilled || (IsXsi(a) && std::u16string_view(a->GetLocalName()) == u"nil" && a->GetText() &&
                                (std::u16string_view(a->GetText()).find(u"true") != std::u16string_view::npos ||
                                 std::u16string_view(a->GetText()).find(u"1") != std::u16string_view::npos));
        if (T(type) && T(type)->GetKind() == 8 && e->IsSchemaDeclaration() && !nilled)
        {
            QoXMLValidatorTypeDefinitionImpl::OccurrenceMap ranges;
            T(type)->GetOccurrenceRanges(ranges);
            std::map<QoXMLValidatorTypeDefinitionImpl::OccurrenceKey, uint32_t> counts;
            for (QoXMLData* c : children)
                ++counts[{c->GetLocalName() ? c->GetLocalName() : u"",
                          c->GetNamespaceURI() ? c->GetNamespaceURI() : u""}];
            ++elements;
            for (const auto& [name, range] : ranges)
            {
                const auto found = counts.find(name);
                const uint32_t n = found == counts.end() ? 0 : found->second;
                ++names;
                EXPECT_TRUE(range.first <= n && n <= range.second)
                    << where << " " << U8(element->GetName()) << "/" << U8(name.first) << ": " << n << " not in ["
                    << range.first << ", " << range.second << "]";
            }
            for (const auto& [name, n] : counts)
                if (!ranges.count(name))
                    ++byWildcard;
            std::set<QoXMLValidatorTypeDefinitionImpl::OccurrenceKey> asked;
            for (QoXMLData* c : children)
            {
                const QoXMLValidatorTypeDefinitionImpl::OccurrenceKey key{
                    c->GetLocalName() ? c->GetLocalName() : u"", c->GetNamespaceURI() ? c->GetNamespaceURI() : u""};
                if (!asked.insert(key).second)
                    continue;
                const bool repeatable = T(type)->IsRepeatable(c);
                const auto range = ranges.find(key);
                if (repeatable && range != ranges.end())
                {
                    EXPECT_GT(range->second.second, 1u) << where << " " << U8(c->GetName()) << " is repeatable";
                }
                if (counts[key] > 1)
                    ++(repeatable ? repeatedRepeatable
                                  // Through a group of two or more particles, or exactly as often as required.
                                  : repeatedInGroups);
            }
        }
        for (QoXMLData* child : children)
            Sweep(info, child, where);
    }

    size_t elements = 0, names = 0, byWildcard = 0, repeatedRepeatable = 0, repeatedInGroups = 0;
};

TEST_F(OccurrenceBounds, RangesBoundTheCountsOfValidInstances)
{
    if (!fs::exists(fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not in the test data";
    }
    std::vector<SuiteCase> cases =
        Sample({"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/Particles_w3c.xml",
                "msMeta/ModelGroups_w3c.xml", "msMeta/Wildcards_w3c.xml", "msMeta/Group_w3c.xml",
                "sunMeta/ElemDecl.testSet", "sunMeta/CType.testSet", "boeingMeta/BoeingXSDTestSet.xml"},
               5, true);
    if (fs::exists(kDocBook))
    {
        const fs::path book = folder / "book.xml";
        std::ofstream(book, std::ios::binary) << DocBookBook(5, 2);
        cases.push_back({kDocBook, book.string(), true});
    }
    size_t documents = 0;
    for (const SuiteCase& c : cases)
    {
        Opened o;
        // Only what the validator itself takes: its verdicts are the suite tests' business.
        if (!Open(c.schema, c.instance, o) || !Validate(o.schema, o.document).empty())
        {
            Close(o);
            continue;
        }
        ++documents;
        {
            QoRefHandle<QoXMLValidatorInfoInterface> handle = Install(o);
            Sweep(*AsInfoImpl(handle.GetPointer()), o.document->GetFirstChildElement(), c.instance);
            Uninstall();
        }
        Close(o);
    }
    EXPECT_GT(documents, 150u);
    EXPECT_GT(names, 1000u);
    std::cout << "  documents " << documents << ", elements " << elements << ", names bounded " << names
              << ", names by wildcards " << byWildcard << ", repeated and repeatable " << repeatedRepeatable
              << ", repeated through groups " << repeatedInGroups << "\n";
}

// ---- no trace ----

class NoTrace : public MetadataSweep
{
protected:
    // Every question the entry object, the declarations and the types answer at the node and below.
    void AskEverything(QoXMLValidatorInfoImpl& info, QoXMLData* element)
    {
        std::vector<QoString> names, labels, values, documentation;
        std::vector<uint8_t> flags;
        QoXMLValidatorMetaDataVector handles;
        uint8_t fixed = 0;
        // The places before the first child, before the middle one and after the last.
        std::vector<QoXMLDataChildEntry*> places;
        for (QoXMLDataChildEntry* pos = element->BeginChildren(); pos && !element->IsEnd(pos); pos = pos->next)
            places.push_back(pos);
        std::vector<QoXMLDataChildEntry*> cursors = {nullptr};
        if (!places.empty())
            cursors.insert(cursors.end(), {places.front(), places[places.size() / 2]});
        for (QoXMLDataChildEntry* cursor : cursors)
            for (int32_t mode = 0; mode <= 2; ++mode)
            {
                info.GetExpectedElementNames(element, cursor, mode, &flags, &names, &documentation);
                info.CheckChildrenOfNode(element, cursor, mode);
            }
        info.GetChildElementNamesOfNode(element, &names, &documentation);
        info.GetChildElementDeclarationsOfNode(element, &handles);
        info.GetAttributeNamesOfNode(element, &names, &flags, &documentation);
        info.GetAttributeDeclarationsOfNode(element, &handles);
        info.GetFreeAttributeNamesOfNode(element, nullptr, &names, &flags, &documentation);
        info.IsAllowedInParent(element);
        info.DescribeElementOfNode(element, labels, values);
        info.GetElementValueCandidates(element, &fixed, &values);
        const QoXMLValidatorMetaData viaRecord = info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), true);
        const QoXMLValidatorMetaData declaration =
            info.GetDeclarationOfNode(element, QoXMLValidatorMetaData(), false);
        if (auto* e = declaration.As<QoXMLValidatorElementImpl>())
        {
            e->GetInfo(&labels, &values);
            e->CheckNodeValue(element, true, nullptr);
            QoString message;
            e->CheckNode(element, 0);
            e->GetValueProposals(false, &values);
            e->RequiresContent();
            const QoXMLValidatorMetaData type = e->GetTypeDefinition();
            if (auto* t = T(type))
            {
                std::vector<QoXMLValidatorMetaData> list;
                t->GetChildElements(list, true, true, true);
                t->GetChildElementNames(element, &names, &documentation);
                t->CollectAttributes(element, list, true, true, true);
                t->GetAvailableAttributeNames(element, nullptr, &names, &flags, &documentation);
                t->GetInfo(labels, values);
                t->GetValueProposals(false, values);
                QoXMLValidatorTypeDefinitionImpl::OccurrenceMap ranges;
                t->GetOccurrenceRanges(ranges);
                t->GetXsiTypeCandidates(list);
                int32_t count = 0;
                t->CountMatchingChildren(element, count);
                t->CheckNodeValue(element, true, &message);
                t->ValidateElementNode(element, &message);
                t->CheckContent(element, element, true);
                t->CheckContent(element, element, false);
                for (QoXMLData* c : QoTestElementChildren(element))
                    t->IsRepeatable(c);
            }
        }
        for (QoXMLData* a : Attributes(element))
        {
            const std::u16string name(a->GetName());
            info.DescribeAttributeOfNode(element, name.c_str(), 64, labels, values);
            info.GetAttributeValueCandidates(element, name.c_str(), 64, &fixed, &values);
            info.GetFreeAttributeNamesOfNode(element, a, &names, &flags, &documentation);
            const QoXMLValidatorMetaData found = info.GetDeclarationOfNode(a, QoXMLValidatorMetaData(), false);
            if (auto* d = found.As<QoXMLValidatorAttributeImpl>())
            {
                QoString message;
                d->GetInfo(&labels, &values);
                d->CheckNodeValue(a, true, &message);
                d->CheckNode(a, 0);
                d->GetValueProposals(false, &values);
                const QoXMLValidatorMetaData attributeType = d->GetTypeDefinition();
                if (auto* t = T(attributeType))
                {
                    t->ValidateAttributeNode(a, &message);
                    t->CheckNodeValue(a, true, &message);
                }
            }
        }
        ++asked;
        for (QoXMLData* child : QoTestElementChildren(element))
            AskEverything(info, child);
    }

    size_t asked = 0;
};

TEST_F(NoTrace, EveryQuestionAtEveryNodeLeavesVerdictRecordsAndText)
{
    if (!fs::exists(fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta"))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C schema suite is not in the test data";
    }
    // 100 instances, valid and invalid, spread over the sets (also with QO_SAMPLE_WHOLE_SETS=1).
    std::vector<SuiteCase> all =
        Sample({"msMeta/Element_w3c.xml", "msMeta/ComplexType_w3c.xml", "msMeta/SimpleType_w3c.xml",
                "msMeta/Attribute_w3c.xml", "msMeta/IdentityConstraint_w3c.xml", "msMeta/Particles_w3c.xml",
                "sunMeta/ElemDecl.testSet", "boeingMeta/BoeingXSDTestSet.xml"},
               1, false);
    ASSERT_GT(all.size(), 100u);
    size_t documents = 0, invalid = 0;
    for (size_t i = 0; i < all.size() && documents < 100; i += all.size() / 120)
    {
        const SuiteCase& c = all[i];
        Opened o;
        if (!Open(c.schema, c.instance, o))
        {
            Close(o);
            continue;
        }
        ++documents;
        // The first run may record what only a first use of the schema finds: the second is the
        // one to compare with.
        Validate(o.schema, o.document);
        const std::string before = Validate(o.schema, o.document);
        invalid += before.empty() ? 0 : 1;
        const std::string text = Written(o.document);
        {
            QoRefHandle<QoXMLValidatorInfoInterface> handle = Install(o);
            AskEverything(*AsInfoImpl(handle.GetPointer()), o.document->GetFirstChildElement());
            Uninstall();
        }
        facade.GetPendingRecords().clear();
        EXPECT_EQ(Validate(o.schema, o.document), before) << c.instance;
        EXPECT_EQ(Written(o.document), text) << c.instance;
        Close(o);
    }
    EXPECT_GE(documents, 100u);
    EXPECT_GT(invalid, 10u);
    std::cout << "  documents " << documents << " (" << invalid << " invalid), elements asked " << asked << "\n";
}
} // namespace metadatasweep
