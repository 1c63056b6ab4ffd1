#pragma once

// DTD declaration components: what every declaration keeps (its name, declaring node, validator,
// base URI and whether it came from external markup), the entity declarations with their
// replacement texts and loaded external entities, the XML (or text) declaration, and notations.
// Components are symbols equal by name, so a set of them keeps the first declaration of a name.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLDataStore;
class QoXMLVal_XMLValidator_1_0;
struct QoXMLVal_DTDConversionContext;

// The declaration base.
class QoXMLVal_DTDComponentImpl : public QoXMLVal_XMLValidationComponentImpl
{
public:
    QoXMLVal_DTDComponentImpl() = default;
    QoXMLVal_DTDComponentImpl(const QoSymbol& name, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator);
    ~QoXMLVal_DTDComponentImpl() override = default;

    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return node; }
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override { return GetName(out); }
    bool GenerateDTD(QoXMLDataNodeVector&, QoXMLData*, uint32_t) override { return false; }
    bool GenerateXMLSchema(QoXMLDataNodeVector&, QoXMLData*, QoXMLData*) override { return false; }
    void NoteNodeContext(QoXMLData*) override {}
    bool ValidateNode(QoXMLData* target) override { return Validate(target) != nullptr; }
    bool WriteDTDText(QoString&, uint32_t) override { return false; }
    bool WriteSchemaText(QoString&, uint32_t) override { return false; }

    virtual bool Load(QoXMLData* declaration) = 0;
    virtual QoXMLData* Validate(QoXMLData* target) { return target; }
    // The declaration as DTD text nodes made on the store; false where it has none.
    virtual bool WriteDTDNode(QoXMLData*& /*node*/, QoXMLDataStore* /*store*/,
                              const QoXMLVal_DTDConversionContext* /*context*/)
    {
        return false;
    }
    // The declaration as an XML Schema element made on the store; the element names that content
    // models refer to are added to names.
    virtual bool WriteXMLSchema(QoXMLData*& /*node*/, QoXMLDataStore* /*store*/,
                                const QoXMLVal_DTDConversionContext* /*context*/,
                                std::set<std::u16string>& /*names*/, int32_t /*depth*/)
    {
        return false;
    }
    // From the given node, else the component's own; a node without parent changes nothing.
    void UpdateExternalFlag(QoXMLData* from);
    // UpdateExternalFlag, then Load.
    bool InitializeDeclaration();

    QoXMLVal_XMLValidator_1_0* GetDTDValidator() const;
    bool IsExternal() const { return external != 0; }
    const QoSymbol& GetNameSymbol() const { return name; }
    const QoSymbol& GetBaseURI() const { return baseURI; }
    QoXMLData* GetLocationNode() const { return locationNode; }

protected:
    QoSymbol name;
    QoXMLData* node = nullptr;
    QoXMLData* locationNode = nullptr;
    QoSymbol baseURI;
    uint8_t external = 0;
};

class QoXMLVal_EntityDeclImpl : public QoXMLVal_DTDComponentImpl
{
public:
    // Chain of entities being followed by CheckRecursion, innermost first.
    struct Chain
    {
        const Chain* next;
        const QoXMLVal_EntityDeclImpl* entity;
        std::u16string_view reference;
    };

    QoXMLVal_EntityDeclImpl() = default;
    QoXMLVal_EntityDeclImpl(const QoSymbol& name, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator,
                            const QoSymbol& value, bool predefined);

    const QoSymbolImplClass* GetClass() const override { return GetEntityDeclClass(); }
    bool Load(QoXMLData* declaration) override;

    virtual bool IsParsed() const = 0;
    // The loaded entity; an empty "XML-Entity" document when there is none.
    QoXMLData* GetEntityDocument();
    virtual bool IsReferenceToken(std::u16string_view token) const = 0;
    virtual void LoadExternal(bool check);
    // Kind of document an external entity is loaded as.
    virtual int32_t GetDocumentKind() const = 0;

    void CheckRecursion(const Chain* chain);
    QoSymbol& ResolveSystemId(QoSymbol& out) const;

    bool IsInternal() const { return systemLiteral.IsNull() && publicLiteral.IsNull(); }
    bool IsPredefined() const { return predefined != 0; }
    bool IsCheckPending() const { return checkPending != 0; }
    const QoSymbol& GetReplacementText() const { return replacementText; }
    const QoSymbol& GetLiteral() const { return literal; }
    const QoSymbol& GetSystemLiteral() const { return systemLiteral; }
    const QoSymbol& GetPublicLiteral() const { return publicLiteral; }
    void MarkForReload();

    static const QoSymbolImplClass* GetEntityDeclClass();

protected:
    QoSymbol systemLiteral;
    QoSymbol publicLiteral;
    QoSymbol replacementText;
    QoSymbol literal;
    uint8_t predefined = 0;
    uint8_t checkPending = 1;
    QoXMLData* entityDocument = nullptr; // belongs to the file store
};

class QoXMLVal_GEDeclImpl final : public QoXMLVal_EntityDeclImpl
{
public:
    using QoXMLVal_EntityDeclImpl::QoXMLVal_EntityDeclImpl;

    const QoSymbolImplClass* GetClass() const override { return GetGEDeclClass(); }
    bool Load(QoXMLData* declaration) override;
    bool IsParsed() const override { return notationName.IsNull(); }
    bool IsReferenceToken(std::u16string_view token) const override;
    int32_t GetDocumentKind() const override { return 2; }
    const QoSymbol& GetNotationName() const { return notationName; }
    // "<!ENTITY name ...>" with a literal that reads back as the same replacement text.
    bool WriteDTDNode(QoXMLData*& node, QoXMLDataStore* store,
                      const QoXMLVal_DTDConversionContext* context) override;

    static const QoSymbolImplClass* GetGEDeclClass();

private:
    QoSymbol notationName;
};

class QoXMLVal_PEDeclImpl final : public QoXMLVal_EntityDeclImpl
{
public:
    using QoXMLVal_EntityDeclImpl::QoXMLVal_EntityDeclImpl;

    const QoSymbolImplClass* GetClass() const override { return GetPEDeclClass(); }
    bool IsParsed() const override { return true; }
    bool IsReferenceToken(std::u16string_view token) const override;
    // The first checked use of a parameter entity ends "only internal markup".
    void LoadExternal(bool check) override;
    int32_t GetDocumentKind() const override { return 0; }

    static const QoSymbolImplClass* GetPEDeclClass();
};

// The pseudo-attributes of an XML or text declaration.
class QoXMLVal_XMLDeclImpl final : public QoXMLVal_DTDComponentImpl
{
public:
    using QoXMLVal_DTDComponentImpl::QoXMLVal_DTDComponentImpl;

    const QoSymbolImplClass* GetClass() const override { return GetXMLDeclClass(); }
    bool Load(QoXMLData* declaration) override;

    static const QoSymbolImplClass* GetXMLDeclClass();

    QoSymbol version;
    QoSymbol encoding;
    QoSymbol standalone;
};

class QoXMLVal_NotationDeclImpl final : public QoXMLVal_DTDComponentImpl
{
public:
    using QoXMLVal_DTDComponentImpl::QoXMLVal_DTDComponentImpl;

    const QoSymbolImplClass* GetClass() const override { return GetNotationDeclClass(); }
    bool Load(QoXMLData* declaration) override;
    bool WriteDTDNode(QoXMLData*& node, QoXMLDataStore* store,
                      const QoXMLVal_DTDConversionContext* context) override;
    bool WriteXMLSchema(QoXMLData*& node, QoXMLDataStore* store, const QoXMLVal_DTDConversionContext* context,
                        std::set<std::u16string>& names, int32_t depth) override;

    static const QoSymbolImplClass* GetNotationDeclClass();

    QoSymbol systemId;
    QoSymbol publicId;
};

void CreateGEDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator,
                  const QoSymbol& value, bool predefined);
void CreatePEDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator,
                  const QoSymbol& value);
void CreateXMLDecl(QoSymbol& out, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator);
void CreateNotationDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node,
                        QoXMLVal_XMLValidator_1_0* validator);

// The public and system literals of an external identifier ("P..." public system, or "S..." system);
// other keywords raise "ExternalID", a system literal with "#" raises "uri_fragment".
void ReadExternalIdentifier(QoXMLValidatorImpl* validator, QoXMLData* node, const char16_t* keyword,
                            const char16_t* literals, QoSymbol& publicLiteral, QoSymbol& systemLiteral);

// The DOCTYPE: the declaration spaces of a DTD once it has been read.
class QoXMLVal_doctypedeclImpl final : public QoXMLVal_DTDComponentImpl
{
public:
    QoXMLVal_doctypedeclImpl() = default;
    QoXMLVal_doctypedeclImpl(const QoSymbol& spaces, QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator);

    const QoSymbolImplClass* GetClass() const override { return GetDoctypeDeclClass(); }
    bool Load(QoXMLData*) override { return true; }
    const QoSymbol& GetSpaces() const { return spaces; }
    // The DTD written again as one DTD document, or as XML Schema documents, one per prefix of the
    // declared names; the documents are appended and belong to the caller.
    bool GenerateDTD(QoXMLDataNodeVector& documents, QoXMLData* context, uint32_t options) override;
    bool GenerateXMLSchema(QoXMLDataNodeVector& documents, QoXMLData* target, QoXMLData* context) override;
    bool GenerateDTD(QoXMLDataNodeVector& documents, const QoXMLVal_DTDConversionContext* context);
    bool GenerateXMLSchema(QoXMLDataNodeVector& documents, const QoXMLVal_DTDConversionContext* context);

    static const QoSymbolImplClass* GetDoctypeDeclClass();

private:
    QoSymbol spaces;
};

void CreateDoctypeDecl(QoSymbol& out, const QoSymbol& spaces, QoXMLData* node,
                       QoXMLVal_XMLValidator_1_0* validator);
// The "/DOCTYPE" set of a DOCTYPE handle, or the empty symbol.
QoSymbol GetDTDDeclarationSpaces(const QoSymbol& doctype);
// A sub-set ("/GEDecl" ...) of a DOCTYPE; for "/GEDecl" of a null handle the predefined entities.
QoSymbol GetDTDDeclarations(const QoSymbol& doctype, const char16_t* space);
// The name the DOCTYPE gives, or the empty symbol.
QoSymbol GetDTDRootElementName(const QoSymbol& doctype);

// Queries over a declaration handle; an empty handle or another class answers false, empty or null.
QoXMLVal_EntityDeclImpl* GetEntityDecl(const QoSymbol& handle);
bool IsInternalEntity(const QoSymbol& handle);
bool IsPredefinedEntity(const QoSymbol& handle);
bool IsParsedEntity(const QoSymbol& handle);
// Loads an external entity first.
QoSymbol GetEntityValue(const QoSymbol& handle);
QoXMLData* GetEntityDocumentOf(const QoSymbol& handle);
void MarkEntityForReload(const QoSymbol& handle);
// lt, gt, amp, apos and quot, built once.
const QoSymbol& GetPredefinedEntities();
// The member of that set with this name, or the empty handle.
const QoSymbol& FindPredefinedEntity(std::u16string_view name);
