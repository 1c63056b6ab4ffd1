#pragma once

// A loaded XML Schema written as a DTD: element type declarations from element declarations, content
// models from particles and model groups, attribute-list declarations from attribute uses, and the
// parameter entities that carry namespace prefixes, so that an instance may choose its own prefixes
// in its internal subset. What a DTD cannot say (wildcards, types of element content, namespaces below
// the document element) is left out or widened, never narrowed where it can be helped.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorNamespacePrefixMap.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLDataStore;
class QoXMLVal_AttributeDeclarationImpl;
class QoXMLVal_AttributeUseImpl;
class QoXMLVal_ElementDeclarationImpl;
class QoXMLVal_ModelGroupImpl;
class QoXMLVal_ParticleImpl;
class QoXMLVal_SchemaImpl;
class QoXMLVal_SimpleTypeDefinitionImpl;

struct QoXMLVal_DTDGenerationOptions
{
    // The largest minOccurs written out by repetition; a larger one is written as this many.
    uint32_t minExpansionLimit = 10000;
    // A maxOccurs above it is written as if unbounded.
    uint32_t maxExpansionLimit = 10000;
    // The most content-particle nodes one content model may take: a repetition that would pass it is
    // written as if unbounded (x* or x+), so that the DTD accepts more, never less.
    uint32_t particleLimit = 10000;
};

// The namespace prefixes of one generated DTD, kept in the generated documents' prefix map: every
// namespace gets a prefix name (the prefix a schema document declared for it, else "n1", "n2" ...; a
// default declaration gives "default_NS_1" ..., since a parameter entity needs a name), and names
// written with it mark it used. The nodes of the generated document are made on its store.
class QoXMLVal_DTDGenerationContext
{
public:
    struct Entry
    {
        std::u16string ns;
        std::u16string prefix;
        bool used = false;
    };

    QoXMLVal_DTDGenerationContext();
    ~QoXMLVal_DTDGenerationContext();
    QoXMLVal_DTDGenerationContext(const QoXMLVal_DTDGenerationContext&) = delete;
    QoXMLVal_DTDGenerationContext& operator=(const QoXMLVal_DTDGenerationContext&) = delete;

    // Records a namespace with the prefix declared for it (null: none; empty: a default declaration).
    // The first prefix recorded for a namespace stays; a prefix taken already is not given twice.
    void Declare(const std::u16string& ns, const char16_t* prefix);
    // The namespace declarations among the attributes of the element.
    void ImportDeclarations(QoXMLData* element);
    // The prefix name of the namespace, recorded first when it is new; marks it used.
    const std::u16string& GetPrefix(std::u16string_view ns);
    // In the order the namespaces were first recorded.
    std::vector<Entry> GetEntries() const;
    bool IsEmpty() const { return map.GetEntries().empty(); }
    QoXMLDataStore* GetStore() const { return store; }
    QoXMLValidatorNamespacePrefixMap& GetMap() { return map; }

    static bool IsDefaultPrefix(const std::u16string& prefix);

private:
    QoXMLValidatorNamespacePrefixMap map;
    // The prefixes given so far, by namespace; the last one asked for, since names of one namespace
    // mostly come one after another.
    std::unordered_map<std::u16string, std::u16string> prefixes;
    std::u16string lastNamespace;
    const std::u16string* lastPrefix = nullptr;
    uint32_t numbered = 0;
    uint32_t defaults = 0;
    QoXMLDataStore* store;
};

// "%p..local;" for a name in a namespace (p its prefix name, marked used); the local name alone in no
// namespace.
std::u16string MakeDTDName(QoXMLVal_DTDGenerationContext& context, const QoSymbol& localName,
                           const QoSymbol& ns);
// The parameter entity "p..local" that stands for the qualified name with the instance's prefix; null
// in no namespace.
QoXMLData* MakeDTDNameEntity(QoXMLVal_DTDGenerationContext& context, const QoSymbol& localName,
                             const QoSymbol& ns);

// The element type declaration of the declaration, made into out.
bool WriteDTDText(QoXMLVal_ElementDeclarationImpl& declaration, QoXMLData*& out,
                  QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options);
// The name and type parts of the attribute, appended to the attribute-list node.
bool WriteDTDText(QoXMLVal_AttributeDeclarationImpl& declaration, QoXMLData* attlist,
                  QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options);
// The declaration's parts, then the default part (#REQUIRED, #IMPLIED, #FIXED "v" or "v").
bool WriteDTDText(QoXMLVal_AttributeUseImpl& use, QoXMLData* attlist, QoXMLVal_DTDGenerationContext& context,
                  const QoXMLVal_DTDGenerationOptions& options);
// The attribute type parts of a simple type.
bool WriteDTDText(QoXMLVal_SimpleTypeDefinitionImpl& type, QoXMLData* attlist,
                  QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options);
// The content-particle node of a particle or a model group, made into node when it is null; false when
// nothing is produced (a wildcard, or a group of nothing but wildcards).
bool WriteDTDText(QoXMLVal_ParticleImpl& particle, QoXMLData*& node, QoXMLVal_DTDGenerationContext& context,
                  const QoXMLVal_DTDGenerationOptions& options);
bool WriteDTDText(QoXMLVal_ModelGroupImpl& group, QoXMLData*& node, QoXMLVal_DTDGenerationContext& context,
                  const QoXMLVal_DTDGenerationOptions& options);

// The declarations of one element declaration appended to nodes: its name entity, the documentation
// comment, the element type declaration, per attribute use its name entity and attribute list, and for
// a global element in a namespace the attribute list of the namespace declarations.
bool GenerateDTD(QoXMLVal_ElementDeclarationImpl& declaration, QoXMLDataNodeVector& nodes,
                 QoXMLVal_DTDGenerationContext& context, const QoXMLVal_DTDGenerationOptions& options);
// The DTD document of the schema and everything it includes, redefines and imports, appended to nodes;
// a fresh context when none is given.
bool GenerateSchemaDTD(QoXMLVal_SchemaImpl& schema, QoXMLDataNodeVector& nodes,
                       QoXMLVal_DTDGenerationContext* context, const QoXMLVal_DTDGenerationOptions& options);

// Same kind, name and text, and children equal one by one.
bool DataNodesEqual(const QoXMLData* a, const QoXMLData* b);

// Writes the DTD (SaveAsDTD) or the schema document (SaveAsXMLSchema) to the location through the
// facade's file store; on success the location is appended to written. A comment goes after the text
// or XML declaration.
bool SaveAsDTD(QoXMLVal_SchemaImpl& schema, const char16_t* location, const char16_t* comment,
               const QoXMLVal_DTDGenerationOptions& options, std::vector<QoString>& written);
bool SaveAsXMLSchema(QoXMLVal_SchemaImpl& schema, const char16_t* location, const char16_t* comment,
                     std::vector<QoString>& written);

// A new attribute-list part of the code (an enumeration value, 13, or a default value, 17) whose text is
// the text escaped with quotes, appended to the declaration; null without a declaration.
QoXMLData* AppendAttlistPart(QoXMLData* declaration, const char16_t* text, int32_t code);

// The place of a DTD attribute definition's text in its source; -1 for a null handle or another class.
int32_t GetAttlistDeclSourceOffset(const QoSymbol& handle);
int32_t GetAttlistDeclSourceLength(const QoSymbol& handle);

// A generated tree as text, one declaration a line.
QoString WriteGeneratedDocument(QoXMLData* document);
