/*
 * Reads a DTD twice, with libxml2 and with QoXMLValidator, and demands the same declarations from
 * both. PeerRead scans libxml2's hash tables through callbacks; OwnRead loads and validates the
 * file, then walks the declarations reached through the document's entity. Both reduce each
 * declaration to a key and a line of text in a PeerTables, so the two sides must spell types,
 * defaults and field order alike or equal declarations would differ. Differences compares the
 * tables and ExpectSameDeclarations reports the result. One test runs over DTDs installed on the
 * system, the other over small DTDs with modules in a temporary folder.
 */
#include <gtest/gtest.h>

#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

// The system's DTDs loaded as DTD documents (their modules found through the catalog, conditional
// sections flattened) give the general entities, notations and attribute definitions that libxml2
// reads from the same files.

namespace systemdtdtest
{
// "key" -> "description" of one declaration, as both sides describe it.
using DeclarationTable = std::map<std::string, std::string>;

// Null and textless symbols become the empty string, as a null xmlChar pointer does in the
// overload below, so an absent public identifier compares equal on both sides.
std::string Utf8(const QoSymbol& text)
{
    return text.IsNull() || text.c_str() == nullptr ? std::string() : QoString(text.c_str()).ToUTF8String();
}

std::string Utf8(const xmlChar* text)
{
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Maps the validator's type codes to the words PeerTypeName gives for libxml2's enum. The words
// are compared as text, so a type added to one function needs the same word in the other.
const char* TypeName(int32_t type)
{
    switch (type)
    {
    case 47:
        return "CDATA";
    case 29:
        return "ID";
    case 30:
        return "IDREF";
    case 31:
        return "IDREFS";
    case 32:
        return "ENTITY";
    case 33:
        return "ENTITIES";
    case 25:
        return "NMTOKEN";
    case 26:
        return "NMTOKENS";
    case 48:
        return "enumeration";
    case 21:
        return "NOTATION";
    default:
        return "?";
    }
}

const char* PeerTypeName(xmlAttributeType type)
{
    switch (type)
    {
    case XML_ATTRIBUTE_CDATA:
        return "CDATA";
    case XML_ATTRIBUTE_ID:
        return "ID";
    case XML_ATTRIBUTE_IDREF:
        return "IDREF";
    case XML_ATTRIBUTE_IDREFS:
        return "IDREFS";
    case XML_ATTRIBUTE_ENTITY:
        return "ENTITY";
    case XML_ATTRIBUTE_ENTITIES:
        return "ENTITIES";
    case XML_ATTRIBUTE_NMTOKEN:
        return "NMTOKEN";
    case XML_ATTRIBUTE_NMTOKENS:
        return "NMTOKENS";
    case XML_ATTRIBUTE_ENUMERATION:
        return "enumeration";
    case XML_ATTRIBUTE_NOTATION:
        return "NOTATION";
    default:
        return "?";
    }
}

const char* DefaultName(int32_t kind)
{
    switch (kind)
    {
    case QoXMLVal_AttlistDeclImpl::DefaultRequired:
        return "#REQUIRED";
    case QoXMLVal_AttlistDeclImpl::DefaultImplied:
        return "#IMPLIED";
    case QoXMLVal_AttlistDeclImpl::DefaultFixed:
        return "#FIXED";
    default:
        return "value";
    }
}

const char* PeerDefaultName(xmlAttributeDefault kind)
{
    switch (kind)
    {
    case XML_ATTRIBUTE_REQUIRED:
        return "#REQUIRED";
    case XML_ATTRIBUTE_IMPLIED:
        return "#IMPLIED";
    case XML_ATTRIBUTE_FIXED:
        return "#FIXED";
    default:
        return "value";
    }
}

// Holds the declarations of either reader, not only libxml2's.
struct PeerTables
{
    DeclarationTable entities;
    DeclarationTable notations;
    // Keyed by element@attribute, for instance a@d for an attribute d of element a.
    DeclarationTable attributes;
};

// Called by xmlHashScan once per entity, with the PeerTables given to the scan as data. An
// internal entity is described by its content, so one with the value w gives internal|w; an
// external one by system identifier, public identifier and whether it is parsed.
void PeerEntity(void* payload, void* data, const xmlChar* /*name*/)
{
    const auto* entity = static_cast<const xmlEntity*>(payload);
    std::string text;
    if (entity->etype == XML_INTERNAL_GENERAL_ENTITY)
        text = "internal|" + Utf8(entity->content);
    else
        text = "external|" + Utf8(entity->SystemID) + "|" + Utf8(entity->ExternalID) + "|" +
               (entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ? "unparsed" : "parsed");
    static_cast<PeerTables*>(data)->entities[Utf8(entity->name)] = text;
}

void PeerNotation(void* payload, void* data, const xmlChar* /*name*/)
{
    const auto* notation = static_cast<const xmlNotation*>(payload);
    static_cast<PeerTables*>(data)->notations[Utf8(notation->name)] =
        Utf8(notation->SystemID) + "|" + Utf8(notation->PublicID);
}

void PeerAttribute(void* payload, void* data, const xmlChar* /*name*/)
{
    const auto* attribute = static_cast<const xmlAttribute*>(payload);
    std::string name = Utf8(attribute->prefix);
    // libxml2 keeps a prefixed name in two parts; joining them gives xml:lang again, to match the
    // validator's single name.
    name = (name.empty() ? "" : name + ":") + Utf8(attribute->name);
    // For an attribute with the choices e and f and the default e this gives enumeration|value|e.
    // A null defaultValue leaves the last part empty.
    std::string text = std::string(PeerTypeName(attribute->atype)) + "|" + PeerDefaultName(attribute->def) +
                       "|" + Utf8(attribute->defaultValue);
    static_cast<PeerTables*>(data)->attributes[Utf8(attribute->elem) + "@" + name] = text;
}

bool PeerRead(const std::string& file, PeerTables& out)
{
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(file.c_str()));
    if (dtd == nullptr)
        return false;
    // A table is null when the DTD declares nothing of its sort. libxml2 keeps parameter entities
    // in a separate table, pentities, so they are not compared.
    if (dtd->entities != nullptr)
        xmlHashScan(static_cast<xmlHashTablePtr>(dtd->entities), PeerEntity, &out);
    if (dtd->notations != nullptr)
        xmlHashScan(static_cast<xmlHashTablePtr>(dtd->notations), PeerNotation, &out);
    if (dtd->attributes != nullptr)
        xmlHashScan(static_cast<xmlHashTablePtr>(dtd->attributes), PeerAttribute, &out);
    // The callbacks copied all text into strings, so nothing in out refers to the freed DTD.
    xmlFreeDtd(dtd);
    return true;
}

// Fills out from the validator's reading, or returns false with the reason in failure. The start
// of that text tells the stage that failed, which lets a caller recognise a failure by its prefix.
bool OwnRead(const std::string& file, PeerTables& out, std::string& failure)
{
    // Modules named by public identifier are found through the system's catalogs, as libxml2 does.
    QoXMLCatalog catalog{nullptr, true};
    // The store and the facade are given pointers to what is declared above them; destruction in
    // reverse order keeps the catalog alive until both have ended.
    QoXMLFileStorage storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLValidator facade(&storage, 52);
    const QoString location = QoString::FromUTF8(file);
    QoSymbol error;
    QoXMLData* node =
        facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error, false, nullptr);
    if (node == nullptr)
    {
        failure = "load: " + Utf8(error);
        return false;
    }
    facade.Validate(node, false, false, false);
    if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
    {
        failure = "validate: " + std::to_string(record->kind) + " " +
                  (record->clause ? QoString(record->clause).ToUTF8String() : std::string()) + " " +
                  Utf8(record->value) + "\n  in: " + Utf8(record->detail).substr(0, 600);
        return false;
    }
    // The document's entity is found in the root symbol space under the document's location, and
    // its doctype gives access to the declarations.
    const QoXMLVal_entityImpl* entity =
        QoXMLVal_entity(facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(node))).GetImpl();
    // Fails here instead of returning empty tables, which would show up only as a long list of
    // missing declarations.
    if (entity == nullptr || entity->doctype.IsNull())
    {
        failure = "no declarations";
        return false;
    }
    const QoSymbol& doctype = entity->doctype;
    for (QoSymbol::Iterator it(GetDTDDeclarations(doctype, u"/GEDecl").NewIteratorImpl()); it.IsValid();
         it.Next())
    {
        const QoSymbol declaration = it.GetCurrent();
        const QoXMLVal_EntityDeclImpl* decl = GetEntityDecl(declaration);
        // Built-in entities are left out; the test over the system's DTDs removes their names from
        // libxml2's table to match.
        if (decl == nullptr || IsPredefinedEntity(declaration))
            continue;
        std::string text;
        if (IsInternalEntity(declaration))
            text = "internal|" + Utf8(GetEntityValue(declaration));
        else
            text = "external|" + Utf8(decl->GetSystemLiteral()) + "|" + Utf8(decl->GetPublicLiteral()) + "|" +
                   (IsParsedEntity(declaration) ? "parsed" : "unparsed");
        out.entities[Utf8(decl->GetNameSymbol())] = text;
    }
    for (QoSymbol::Iterator it(GetDTDDeclarations(doctype, u"/NotationDecl").NewIteratorImpl()); it.IsValid();
         it.Next())
    {
        const QoSymbol declaration = it.GetCurrent();
        // The cast below is unchecked, so entries of another class have to be dropped first.
        if (!declaration.IsClass(QoXMLVal_NotationDeclImpl::GetNotationDeclClass()))
            continue;
        const auto* notation = static_cast<const QoXMLVal_NotationDeclImpl*>(declaration.GetPointer());
        out.notations[Utf8(notation->GetNameSymbol())] =
            Utf8(notation->systemId) + "|" + Utf8(notation->publicId);
    }
    // Two levels: each outer symbol bears an element's name and iterates over that element's
    // attribute definitions.
    for (QoSymbol::Iterator element(GetDTDDeclarations(doctype, u"/AttlistDeclNoElement").NewIteratorImpl());
         element.IsValid(); element.Next())
    {
        QoSymbol elementName;
        element.GetCurrent().GetName(elementName);
        for (QoSymbol::Iterator it(element.GetCurrent().NewIteratorImpl()); it.IsValid(); it.Next())
        {
            const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(it.GetCurrent());
            if (definition == nullptr)
                continue;
            const int32_t kind = definition->GetDefaultKind();
            // A kind that is none of the three named ones is a plain default. Only that and #FIXED
            // carry a value; the others give an empty last part, as libxml2's null defaultValue
            // does.
            const bool hasValue = kind == QoXMLVal_AttlistDeclImpl::DefaultFixed ||
                                  (kind != QoXMLVal_AttlistDeclImpl::DefaultRequired &&
                                   kind != QoXMLVal_AttlistDeclImpl::DefaultImplied);
            out.attributes[Utf8(elementName) + "@" + Utf8(definition->GetNameSymbol())] =
                std::string(TypeName(definition->GetType())) + "|" + DefaultName(kind) + "|" +
                (hasValue ? Utf8(definition->GetDefaultValue()) : std::string());
        }
    }
    return true;
}

// The keys on which the two tables differ, each with both descriptions.
std::vector<std::string> Differences(const DeclarationTable& own, const DeclarationTable& peer)
{
    std::vector<std::string> out;
    // The first pass finds keys that are missing or described differently; the second finds only
    // keys unknown to libxml2, so a changed declaration is listed once.
    for (const auto& [key, text] : peer)
    {
        const auto found = own.find(key);
        if (found == own.end())
            out.push_back(key + ": missing, libxml2 " + text);
        else if (found->second != text)
            out.push_back(key + ": ours " + found->second + ", libxml2 " + text);
    }
    for (const auto& [key, text] : own)
        if (peer.count(key) == 0)
            out.push_back(key + ": extra " + text);
    return out;
}

struct SystemDTDCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* file;
    // Why the validator cannot load the file yet (the start of its failure text); null when it loads.
    const char* knownFailure;
};

const SystemDTDCase systemDTDCases[] = {
    {"docbookx", "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd", nullptr},
    {"xhtml11", "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd", nullptr},
    {"svg11", "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd", nullptr},
};

class SystemDTDTable : public testing::TestWithParam<SystemDTDCase>
{
};

// Both sides' tables must agree; each kind of declaration lists its first differences.
void ExpectSameDeclarations(const PeerTables& own, const PeerTables& peer)
{
    for (const auto& [what, ours, theirs] : {std::tuple{"entity", &own.entities, &peer.entities},
                                             std::tuple{"notation", &own.notations, &peer.notations},
                                             std::tuple{"attribute", &own.attributes, &peer.attributes}})
    {
        const std::vector<std::string> differences = Differences(*ours, *theirs);
        std::string listed;
        // At most 20 differences are spelled out; the message still gives the full count.
        for (size_t i = 0; i < differences.size() && i < 20; ++i)
            listed += "\n  " + differences[i];
        EXPECT_TRUE(differences.empty())
            << differences.size() << " " << what << " differences of " << theirs->size() << listed;
    }
}
} // namespace systemdtdtest

using systemdtdtest::SystemDTDTable;

// TEST_P pastes the fixture's name into class names, so it takes no namespace qualifier and relies
// on the using declaration above.
TEST_P(SystemDTDTable, DeclarationsEqualLibxml2)
{
    const auto& testCase = GetParam();
    if (!std::filesystem::exists(testCase.file))
        QO_SKIP_OR_FAIL_UNDER_CI() << testCase.file
                                   << " is missing (Debian packages docbook-xml and w3c-sgml-lib)";
    systemdtdtest::PeerTables peer;
    ASSERT_TRUE(systemdtdtest::PeerRead(testCase.file, peer)) << "libxml2 cannot read " << testCase.file;
    // Two empty tables would compare equal; this makes sure libxml2 found something to compare.
    EXPECT_FALSE(peer.attributes.empty());
    systemdtdtest::PeerTables own;
    std::string failure;
    if (!systemdtdtest::OwnRead(testCase.file, own, failure))
    {
        // Only a failure that starts with the listed text is skipped; with a null knownFailure,
        // failing to read the file fails the test.
        if (testCase.knownFailure != nullptr && failure.rfind(testCase.knownFailure, 0) == 0)
            GTEST_SKIP() << "known cause: " << failure;
        FAIL() << failure;
    }
    // A redeclaration of a predefined entity (xhtml11's lt, gt, amp, apos, quot) leaves the built-in
    // declaration in force here and is not listed among the DTD's own; libxml2 lists it.
    for (const char* predefined : {"lt", "gt", "amp", "apos", "quot"})
        peer.entities.erase(predefined);
    systemdtdtest::ExpectSameDeclarations(own, peer);
}

// The lambda names each instance after its case, for instance
// Files/SystemDTDTable.DeclarationsEqualLibxml2/docbookx.
INSTANTIATE_TEST_SUITE_P(Files, SystemDTDTable, testing::ValuesIn(systemdtdtest::systemDTDCases),
                         [](const testing::TestParamInfo<systemdtdtest::SystemDTDCase>& info)
                         { return std::string(info.param.name); });

// A module read through a parameter entity of a DTD document sees the declarations made before it:
// its conditional sections are keyed by the document's parameter entities and its definitions join
// the document's.
TEST(SystemDTDs, ModulesAddToTheirDTDDocument)
{
    struct ModuleCase
    {
        const char* name;
        const char* dtd;
        const char* module;
    };
    // In the first case %f; is IGNORE, so x is dropped while q and z remain. In the second it is
    // INCLUDE, so x, the notation n and the attribute d join a's earlier attribute b. The third
    // keys a section in n.mod, two modules down, by the main DTD's entity, giving in, deep and
    // after. In the fourth %e; expands to nothing and %a; supplies a whole attribute definition,
    // so t gets x, r and c.
    const ModuleCase cases[] = {
        {"ignored section keyed by the document's entity",
         "<!ENTITY % f 'IGNORE'>\n<!ENTITY % m SYSTEM 'm.mod'>\n%m;\n<!ENTITY z 'w'>\n",
         "<!-- c -->\n<![%f;[\n<!ENTITY x 'y'>\n]]>\n<!ENTITY q 'r'>\n"},
        {"included section and attributes",
         "<!ENTITY % f 'INCLUDE'>\n<!ATTLIST a b CDATA 'c'>\n<!ENTITY % m SYSTEM 'm.mod'>\n%m;\n",
         "<![%f;[\n<!ENTITY x 'y'>\n<!ATTLIST a d (e|f) 'e'>\n]]>\n<!NOTATION n SYSTEM 'n'>\n"},
        {"nested module", "<!ENTITY % f 'INCLUDE'>\n<!ENTITY % m SYSTEM 'm.mod'>\n%m;\n<!ENTITY after 'a'>\n",
         "<!ENTITY % n SYSTEM 'n.mod'>\n<!ENTITY in 'i'>\n%n;\n"},
        {"declarations with references after a comment in a keyed section",
         "<!ENTITY % f 'INCLUDE'>\n<!ENTITY % e ''>\n<!ENTITY % a 'x CDATA #IMPLIED'>\n"
         "<!ENTITY % m SYSTEM 'm.mod'>\n%m;\n",
         "<!ENTITY g 'h'>\n<![%f;[\n<!--doc:t-->\n<!ELEMENT t %e; (#PCDATA)*>\n<!--end-->]]>\n"
         "<![%f;[\n<!ATTLIST t %a;\n  r CDATA '1'\n  c     CDATA '2'>\n]]>\n"},
    };
    for (const ModuleCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Made anew in each round, so no module from an earlier case can be picked up.
        TempFolder folder;
        const std::string file = folder / "main.dtd";
        TempFolder::Write(file, testCase.dtd);
        TempFolder::Write(folder / "m.mod", testCase.module);
        TempFolder::Write(folder / "n.mod", "<![%f;[<!ENTITY deep 'd'>]]>\n");
        systemdtdtest::PeerTables peer;
        ASSERT_TRUE(systemdtdtest::PeerRead(file, peer));
        systemdtdtest::PeerTables own;
        std::string failure;
        ASSERT_TRUE(systemdtdtest::OwnRead(file, own, failure)) << failure;
        systemdtdtest::ExpectSameDeclarations(own, peer);
        // Each case declares at least one general entity outside an ignored section, so an empty
        // table means nothing was read, even if both sides agree.
        EXPECT_FALSE(own.entities.empty());
    }
}
