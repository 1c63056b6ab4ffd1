#pragma once

// Component tables: the effective properties of a loaded schema's declarations, attribute uses,
// attribute groups, named groups and wildcards as lines of text, in the form that the peer program
// of python3-xmlschema prints, and their comparison line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLCatalog.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/KeptPythonPeer.h"
#include "tests/support/PythonPeer.h"

// The stride of a fixed sample of a suite: the given one, or 1 (every case) when QO_SAMPLE_WHOLE_SETS
// is 1, for a whole run by hand.
inline size_t SampleStep(size_t step)
{
    const char* whole = std::getenv("QO_SAMPLE_WHOLE_SETS");
    return whole && std::string(whole) == "1" ? 1 : step;
}

struct KnownComponentDifference
{
    const char* schema; // the document (DocumentId)
    const char* key;    // the line's kind and component
    const char* cause;
};

// The catalogs that real schemas' imports from web addresses load through, offline: the system's
// (/etc/xml/catalog and the catalogs it delegates to) and those of the packages that ship the
// schemas, which the system's do not name. A fixture lists this base first, so that the catalog is
// there when its store attaches it.
class PackageCatalogs
{
public:
    static std::vector<std::string> CatalogFiles()
    {
        return {"/usr/share/xml/xmltooling/catalog.xml", "/usr/share/xml/opensaml/saml20-catalog.xml"};
    }

protected:
    // After the store attached the catalog (the built-in and the system's catalogs read).
    void ReadPackageCatalogs(QoXMLFileStorage& store)
    {
        for (const std::string& file : CatalogFiles())
        {
            QoXMLFileError error;
            const std::u16string location(file.begin(), file.end());
            if (QoXMLData* document =
                    store.LoadDocument(location.c_str(), 1, error, nullptr, nullptr, nullptr, nullptr, false))
                packageCatalog.ReadCatalogs(document);
        }
    }

    QoXMLCatalog packageCatalog{nullptr, true};
};

class ComponentTableFixture : public SchemaFixture
{
protected:
    ComponentTableFixture() = default;
    explicit ComponentTableFixture(QoXMLCatalog* catalog) : SchemaFixture(catalog) {}

    // Real schemas of Debian's packages (python3-xmlschema, docbook5-xml, opensaml-schemas,
    // xmltooling-schemas), each with the documents it imports from beside it or through the
    // packages' catalogs; the set-up script installs them. Empty when one is missing (the test
    // skips, or fails under CI).
    static std::vector<std::string> RealSchemas()
    {
        const std::string shipped = "/usr/lib/python3/dist-packages/xmlschema/schemas/";
        const std::vector<std::string> paths = {
            "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd", shipped + "XHTML/xhtml1-strict.xsd",
            shipped + "WSDL/wsdl.xsd", shipped + "WSDL/soap-encoding.xsd", shipped + "WSDL/soap-envelope.xsd",
            shipped + "XLINK/xlink.xsd",
            // SAML 2 imports XML Signature and Encryption from web addresses; xmltooling's catalog
            // maps their namespaces to its copies.
            "/usr/share/xml/opensaml/saml-schema-assertion-2.0.xsd",
            "/usr/share/xml/opensaml/saml-schema-protocol-2.0.xsd",
            "/usr/share/xml/opensaml/saml-schema-metadata-2.0.xsd",
            // Last: it imports the WSDL namespace by name alone (PreloadNamespaces).
            shipped + "WSDL/wsdl-soap.xsd"};
        std::vector<std::string> needed = paths;
        for (const std::string& c : PackageCatalogs::CatalogFiles())
            needed.push_back(c);
        for (const std::string& p : needed)
            if (!std::filesystem::exists(p))
            {
                std::cerr << "  missing: " << p << "\n";
                return {};
            }
        return paths;
    }

    // wsdl-soap.xsd imports the WSDL namespace by name alone, as a document that names both schemas
    // by xsi:schemaLocation meets it: the WSDL schema beside it is read first and its namespace
    // registered in the root space (xmlschema answers the import with its own copy of that document).
    // The registration stays for the rest of the fixture, so such a schema comes last. Other
    // schemas load as they are.
    bool PreloadNamespaces(const std::string& path)
    {
        if (std::filesystem::path(path).filename() != "wsdl-soap.xsd")
            return true;
        const size_t before = validator->GetLoadedSchemas().size();
        if (!LoadSchemaFile((std::filesystem::path(path).parent_path() / "wsdl.xsd").string(), nullptr) ||
            validator->GetLoadedSchemas().size() <= before)
            return false;
        QoSymbol root = facade.GetRootSymbolSpace()->GetSet();
        validator->AddSchemaDocument(validator->GetLoadedSchemas()[before], root, true);
        return true;
    }

    // UTF-8, as the peer prints; a lone surrogate becomes U+FFFD.
    static std::string Text(const QoSymbol& s)
    {
        std::string out;
        const char16_t* p = s.c_str();
        for (; p && *p; ++p)
        {
            uint32_t c = *p;
            if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            if (c < 0x80)
                out += char(c);
            else if (c < 0x800)
                out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            else if (c < 0x10000)
                out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            else
                out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                        char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        }
        return out;
    }

    static std::string QName(const QoXMLVal_SchemaComponentImpl* c)
    {
        if (!c || !c->GetComponentName().c_str() || !*c->GetComponentName().c_str())
            return "anonymous";
        const std::string ns = Text(c->GetTargetNamespace());
        return (ns.empty() ? "" : "{" + ns + "}") + Text(c->GetComponentName());
    }

    static QoXMLVal_SchemaComponentImpl* Component(const QoSymbol& s)
    {
        return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
                   ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
                   : nullptr;
    }

    static std::string Derivations(uint32_t bits)
    {
        std::vector<std::string> names;
        if (bits & DerivationExtension)
            names.push_back("extension");
        if (bits & DerivationRestriction)
            names.push_back("restriction");
        if (bits & DerivationSubstitution)
            names.push_back("substitution");
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : " ") + n;
        return out.empty() ? "-" : out;
    }

    static std::string Constraint(const QoSymbol& pair, QoXMLVal_SimpleTypeDefinitionImpl* normaliseBy)
    {
        if (!pair.GetPointer())
            return "-";
        QoSymbol value = ValueConstraintValue(pair);
        if (normaliseBy)
            value = normaliseBy->NormalizeValue(value, true);
        return (IsFixedConstraint(pair) ? "fixed:" : "default:") + Text(value);
    }

    static std::string Wildcard(const QoXMLVal_WildcardImpl* w)
    {
        if (!w)
            return "-";
        std::string ns;
        std::vector<std::string> names;
        for (const QoSymbol& n : SymbolMembers(w->namespaces))
            names.push_back(Text(n).empty() ? "##local" : Text(n));
        std::sort(names.begin(), names.end());
        if (w->namespaceKind == WILDCARD_ANY)
            ns = "any";
        else if (w->namespaceKind == WILDCARD_NOT)
            ns = "not(" + (names.empty() ? std::string("##local") : names.front()) + ")";
        else
        {
            for (const std::string& n : names)
                ns += (ns.empty() ? "" : " ") + n;
            ns = "{" + ns + "}";
        }
        const uint32_t pc = w->processContents;
        return ns + " " + (pc == PROCESS_SKIP ? "skip" : pc == PROCESS_LAX ? "lax" : "strict");
    }

    // The element wildcards under a particle, not entering references to global components.
    static void CollectWildcards(const QoSymbol& particle, std::vector<std::string>& out, int depth = 0)
    {
        const QoXMLVal_ParticleImpl* p = AsParticle(particle);
        if (!p || depth > 200)
            return;
        if (const QoXMLVal_WildcardImpl* w = AsWildcard(p->term))
            out.push_back(Wildcard(w));
        else if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term); g && !p->IsReference())
        {
            for (const QoSymbol& member : g->particles)
                CollectWildcards(member, out, depth + 1);
        }
        else if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(p->term);
                 e && !p->IsReference())
        {
            if (const QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(e->localType))
                CollectWildcards(t->explicitParticle, out, depth + 1);
        }
    }

    static std::string WildcardLine(const std::string& owner, const QoSymbol& particle)
    {
        std::vector<std::string> found;
        CollectWildcards(particle, found);
        std::sort(found.begin(), found.end());
        std::string joined;
        for (const std::string& w : found)
            joined += (joined.empty() ? "" : " | ") + w;
        return "W " + owner + " " + (joined.empty() ? "-" : joined);
    }

    static std::string UseName(const QoXMLVal_AttributeUseImpl* u)
    {
        return u && u->GetDeclaration() ? QName(u->GetDeclaration()) : "?";
    }

    static const char* UseText(uint32_t use)
    {
        return use == UseRequired ? "required" : use == UseProhibited ? "prohibited" : "optional";
    }

    static void UseLines(const std::string& owner, const QoSymbol& uses, std::set<std::string>& out)
    {
        for (const QoSymbol& m : SymbolMembers(uses))
            if (const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(m))
            {
                QoXMLVal_AttributeDeclarationImpl* d = u->GetDeclaration();
                const QoSymbol& vc =
                    u->valueConstraint.GetPointer() || !d ? u->valueConstraint : d->valueConstraint;
                out.insert("U " + owner + " " + UseName(u) + " use=" + UseText(u->use) +
                           " vc=" + Constraint(vc, d ? d->GetType() : nullptr));
            }
    }

    // The documents whose components a schema's table describes: the schema and every document it
    // includes, redefines or imports, as composed (chameleon and redefinition copies in place of
    // their sources); documents of the built-in namespaces are the schema for schemas' own.
    static std::vector<QoXMLVal_SchemaImpl*> Documents(QoXMLVal_SchemaImpl* schema)
    {
        std::vector<QoXMLVal_SchemaImpl*> out;
        for (QoXMLVal_SchemaImpl* d : schema->GetComposedDocuments())
        {
            const std::string ns = Text(d->GetTargetNamespace());
            if (d == schema ||
                (ns != "http://www.w3.org/2001/XMLSchema" && ns != "http://www.w3.org/XML/1998/namespace" &&
                 ns != "http://www.w3.org/2001/XMLSchema-instance"))
                out.push_back(d);
        }
        return out;
    }

    // The components of one kind across the composed documents; a redefined one only in the form
    // that replaced it.
    static std::vector<QoSymbol> Components(QoXMLVal_SchemaImpl* schema, int kind)
    {
        std::vector<QoSymbol> out;
        for (QoXMLVal_SchemaImpl* d : Documents(schema))
            for (const QoSymbol& m : SymbolMembers(d->GetSpace(kind)))
                if (!IsRedefinedComponent(m))
                    out.push_back(m);
        return out;
    }

    // The lines of a composed schema, as the peer program prints them.
    std::set<std::string> Describe(QoXMLVal_SchemaImpl* schema)
    {
        std::set<std::string> out;
        for (const QoSymbol& m : Components(schema, SymbolSpaceElements))
        {
            QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m);
            if (!e)
                continue;
            std::vector<std::string> members;
            for (const QoSymbol& s : SymbolMembers(e->GetSubstitutionGroup(false)))
                members.push_back(QName(Component(s)));
            std::sort(members.begin(), members.end());
            std::string joined;
            for (const std::string& s : members)
                joined += (joined.empty() ? "" : " ") + s;
            const QoXMLVal_SchemaComponentImpl* head = Component(e->substitutionGroupAffiliation);
            out.insert("E " + QName(e) + " type=" + QName(Component(e->typeDefinition)) +
                       " nillable=" + (e->nillable ? "1" : "0") + " abstract=" + (e->abstract ? "1" : "0") +
                       " vc=" + Constraint(e->valueConstraint, nullptr) +
                       " block=" + Derivations(e->disallowedSubstitutions) +
                       " final=" + Derivations(e->substitutionGroupExclusions & ~DerivationSubstitution) +
                       " head=" + (head ? QName(head) : "-") + " members=" + (joined.empty() ? "-" : joined));
            if (QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(e->localType))
            {
                UseLines(QName(e), t->GetAttributeUseSet(), out);
                out.insert(WildcardLine(QName(e), t->explicitParticle));
            }
        }
        for (const QoSymbol& m : Components(schema, SymbolSpaceAttributes))
            if (QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(m))
                out.insert("A " + QName(a) + " type=" + QName(Component(a->typeDefinition)) +
                           " vc=" + Constraint(a->valueConstraint, a->GetType()));
        for (const QoSymbol& m : Components(schema, SymbolSpaceTypes))
            if (QoXMLVal_ComplexTypeDefinitionImpl* t = AsComplexType(m))
            {
                UseLines(QName(t), t->GetAttributeUseSet(), out);
                out.insert(WildcardLine(QName(t), t->explicitParticle));
            }
        for (const QoSymbol& m : Components(schema, SymbolSpaceAttributeGroups))
            if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(m))
            {
                UseLines(QName(g), g->attributeUses, out);
                std::vector<std::string> uses;
                for (const QoSymbol& u : SymbolMembers(g->attributeUses))
                    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u))
                        uses.push_back(UseName(use) + ":" + UseText(use->use));
                std::sort(uses.begin(), uses.end());
                std::string joined;
                for (const std::string& s : uses)
                    joined += (joined.empty() ? "" : " ") + s;
                out.insert("G " + QName(g) + " uses=" + (joined.empty() ? "-" : joined) +
                           " wildcard=" + Wildcard(AsWildcard(g->attributeWildcard)));
            }
        for (const QoSymbol& m : Components(schema, SymbolSpaceModelGroups))
            if (QoXMLVal_ModelGroupDefinitionImpl* g = AsModelGroupDefinition(m))
            {
                uint32_t range[2];
                QoXMLVal_ModelGroup(g->GetModelGroup()).GetEffectiveTotalRange(range, 1, 1);
                out.insert(
                    "M " + QName(g) + " range=" + std::to_string(range[0]) + ".." +
                    (range[1] == OCCURS_UNBOUNDED ? std::string("unbounded") : std::to_string(range[1])));
                out.insert(WildcardLine(QName(g), g->particle.GetPointer() ? g->particle
                                                                           : QoXMLVal_ParticleImpl::Create(
                                                                                 g->GetModelGroup(), 1, 1)));
            }
        return out;
    }

    // A suite document by its path under the suite's folder (the sets reuse file names), another by
    // its file name.
    static std::string DocumentId(const std::string& path)
    {
        const size_t at = path.find("/xsdtests/");
        return at == std::string::npos ? std::filesystem::path(path).filename().string()
                                       : path.substr(at + 10);
    }

    // A line's key: kind and component, and for an attribute use the attribute too.
    static std::string Key(const std::string& line)
    {
        size_t end = line.find(' ');
        for (int fields = line.rfind("U ", 0) == 0 ? 2 : 1; fields > 0 && end != std::string::npos; --fields)
            end = line.find(' ', end + 1);
        return line.substr(0, end);
    }

    // Loads each schema (the schema for schemas is the built-in one; preload, when given, loads a
    // document's imports first and answers false when they do not load), runs the peer program over
    // all of them, and compares the lines of every schema both load, ours made by describe (Describe
    // when not given). Differences must be listed. A kept peer, when given, answers in place of a
    // process of the program's own; its program defines answer(lines).
    void
    CompareWithXmlschema(const std::vector<std::string>& paths, const KnownComponentDifference* known,
                         size_t knownCount, const char* program,
                         const std::function<bool(const std::string&)>& preload = nullptr,
                         const std::function<std::set<std::string>(QoXMLVal_SchemaImpl*)>& describe = nullptr,
                         KeptPythonPeer* kept = nullptr)
    {
        if (!PythonPeer::Available())
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "python3 is not installed";
        }
        std::vector<std::string> peerLines;
        try
        {
            peerLines = kept != nullptr ? kept->Ask(paths) : PythonPeer::Run(program, paths);
        }
        catch (const std::runtime_error& e)
        {
            QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
        }
        std::map<std::string, std::map<std::string, std::string>> peer; // path -> key -> line
        std::set<std::string> peerRefused;
        std::string current;
        for (const std::string& line : peerLines)
        {
            if (line.rfind("S ", 0) == 0 || line.rfind("X ", 0) == 0)
            {
                current = line.substr(2);
                if (line[0] == 'X')
                    peerRefused.insert(current);
                else
                    peer[current];
            }
            else if (!current.empty())
                peer[current][Key(line)] = line;
        }
        std::map<std::pair<std::string, std::string>, std::string> listed;
        for (size_t i = 0; i < knownCount; ++i)
            listed[{known[i].schema, known[i].key}] = known[i].cause;
        std::set<std::pair<std::string, std::string>> differing;
        size_t compared = 0, lines = 0, agreeing = 0;
        for (const std::string& path : paths)
        {
            const std::string file = DocumentId(path);
            if (!peer.count(path))
                continue;
            QoXMLVal_SchemaImpl* schema = nullptr;
            QoXMLValidatorException failure;
            failure.kind = 0;
            failure.clause = nullptr;
            if (std::filesystem::path(path).filename() == "XMLSchema.xsd")
                schema = static_cast<QoXMLVal_SchemaImpl*>(validator->GetBuiltInSchema().GetPointer());
            else if (!preload || preload(path))
            {
                // The first schema this load makes is the main document's; its references follow it.
                const size_t before = validator->GetLoadedSchemas().size();
                if (LoadSchemaFile(path, &failure) && validator->GetLoadedSchemas().size() > before)
                    schema =
                        static_cast<QoXMLVal_SchemaImpl*>(validator->GetLoadedSchemas()[before].GetPointer());
            }
            if (!schema)
            {
                // A schema xmlschema accepts and the program refuses is a difference of its own.
                differing.insert({file, "load"});
                EXPECT_TRUE(listed.count({file, "load"}))
                    << file << ": load not listed\n  project:   refused (" << failure.kind << " "
                    << SchemaU8(failure.clause) << " " << SchemaU8(failure.value.c_str()) << ")"
                    << "\n  xmlschema: loads";
                validator->Reset();
                facade.GetPendingRecords().clear();
                continue;
            }
            ++compared;
            std::map<std::string, std::string> ours;
            for (const std::string& line : describe ? describe(schema) : Describe(schema))
                ours[Key(line)] = line;
            const std::map<std::string, std::string>& theirs = peer[path];
            std::set<std::string> keys;
            for (const auto& [k, line] : ours)
                keys.insert(k);
            for (const auto& [k, line] : theirs)
                keys.insert(k);
            for (const std::string& k : keys)
            {
                ++lines;
                const auto o = ours.find(k);
                const auto t = theirs.find(k);
                const std::string a = o == ours.end() ? "(none)" : o->second;
                const std::string b = t == theirs.end() ? "(none)" : t->second;
                if (a == b)
                {
                    ++agreeing;
                    continue;
                }
                differing.insert({file, k});
                EXPECT_TRUE(listed.count({file, k}))
                    << file << ": " << k << " not listed\n  project:   " << a << "\n  xmlschema: " << b;
            }
            validator->Reset();
            facade.GetPendingRecords().clear();
        }
        for (const auto& [which, cause] : listed)
        {
            const bool inRun =
                std::any_of(paths.begin(), paths.end(),
                            [&](const std::string& p) { return DocumentId(p) == which.first; });
            if (inRun)
            {
                EXPECT_TRUE(differing.count(which)) << which.first << ": " << which.second << " (" << cause
                                                    << ") now agrees: take it off the list";
            }
        }
        std::cout << "  schemas: " << paths.size() << ", refused by xmlschema: " << peerRefused.size()
                  << ", compared: " << compared << "; lines: " << lines << ", agreeing: " << agreeing
                  << ", listed differences: " << differing.size() << "\n";
    }
};
