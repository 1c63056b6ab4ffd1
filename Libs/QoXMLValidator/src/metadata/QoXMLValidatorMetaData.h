#pragma once

// Metadata objects: small counted objects through which editors read a loaded grammar (an XML Schema
// or a DTD) without touching its components. Each wraps one component and the facade that owns it,
// and answers in plain values or in further metadata objects.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLValidator;
class QoXMLValidatorException;

// The kind bits that metadata objects answer and that look-ups take as a filter.
enum QoXMLValidatorMetaDataKind : int32_t
{
    MetaSymbolSpace = 1,
    MetaEntryObject = 2,
    MetaComplexSimpleContent = 4,
    MetaComplexType = 8,
    MetaSimpleType = 16,
    MetaAnyType = 28,
    MetaElement = 32,
    MetaAttribute = 64,
    MetaFacet = 128,
    MetaGeneralEntity = 512,
    MetaParameterEntity = 1024,
    MetaIdentityConstraint = 2048,
    MetaNotation = 4096,
    MetaAnnotation = 8192,
    MetaModelGroup = 0x4000,
    MetaWildcard = 0x20000,
};

class QoXMLValidatorMetaData
{
public:
    class Impl : public QoReferenceCounted
    {
    public:
        Impl(const QoSymbol& component, QoXMLValidator* owner) : component(component), validator(owner) {}
        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;
        ~Impl() override = default;

        virtual int32_t GetKind() const = 0;
        virtual QoXMLValidatorMetaData GetAnnotation() const;
        // Appends the annotations; answers the vector's size (0, untouched, without one).
        virtual size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const;
        // 0 empty, 4 a DTD component, 16 a schema component, an entity's kind word.
        virtual int32_t GetComponentCategory() const;
        // The node that defines the component; null when there is none.
        virtual QoXMLData* GetDefinitionNode() const;
        int32_t GetGrammarKind() const { return GetComponentCategory(); }
        // The attributes of a foreign namespace on the schema element that defines the component (a
        // particle's term for a particle), in document order; the vector is reset first.
        virtual size_t GetForeignAttributes(std::vector<QoXMLData*>& out) const;
        virtual const QoSymbol& GetComponent() const { return component; }
        QoSymbol CopyComponent() const { return component; }
        // The component; declarations answer the declaration behind a particle or use.
        virtual QoSymbol GetDefinition() const { return component; }
        virtual QoSymbol GetName() const { return QoSymbol(); }
        virtual QoSymbol GetNamespace() const { return QoSymbol(); }

        std::u16string GetNameText() const;
        std::u16string GetNamespaceText() const;
        // Namespace first, then name; the empty symbol sorts first.
        bool IsBefore(const Impl& other) const;

        QoXMLValidator* GetValidator() const noexcept { return validator; }
        void SetValidator(QoXMLValidator* owner) noexcept { validator = owner; }

    protected:
        QoSymbol component;
        QoXMLValidator* validator; // not owned
    };

    QoXMLValidatorMetaData() = default;
    QoXMLValidatorMetaData(Impl* impl) : handle(impl) {}

    Impl* Get() const noexcept { return handle.GetPointer(); }
    Impl* operator->() const noexcept { return handle.GetPointer(); }
    bool IsNull() const noexcept { return handle.GetPointer() == nullptr; }
    explicit operator bool() const noexcept { return !IsNull(); }
    template <class T> T* As() const { return dynamic_cast<T*>(handle.GetPointer()); }
    bool operator==(const QoXMLValidatorMetaData& other) const { return Get() == other.Get(); }

private:
    QoRefHandle<Impl> handle;
};

using QoXMLValidatorMetaDataVector = std::vector<QoXMLValidatorMetaData>;

// A set ordered by namespace, then name; an object equal in both to one present is not added.
class QoXMLValidatorMetaDataSet
{
public:
    struct Less
    {
        bool operator()(const QoXMLValidatorMetaData& a, const QoXMLValidatorMetaData& b) const;
    };
    using Members = std::set<QoXMLValidatorMetaData, Less>;

    bool Insert(const QoXMLValidatorMetaData& item) { return members.insert(item).second; }
    void Clear() { members.clear(); }
    size_t Size() const { return members.size(); }
    bool IsEmpty() const { return members.empty(); }
    Members::const_iterator begin() const { return members.begin(); }
    Members::const_iterator end() const { return members.end(); }

private:
    Members members;
};

// The declaration or wildcard each element child of one parent meets in one complex type's content, as
// validation steps the content over them, kept by a caller that asks about the children in turn; it
// holds while the data trees and the grammar stay as they were.
struct QoXMLValidatorChildTerms
{
    const QoXMLData* parent = nullptr;
    QoSymbol type;
    uint64_t edits = 0;
    uint64_t grammar = 0;
    std::unordered_map<const QoXMLData*, QoSymbol> terms;
};

class QoXMLValidatorTypeDefinitionImpl;

// Element and attribute metadata share this: a declaration with a description and value proposals.
class QoXMLValidatorDeclarationInterface : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    // Parallel texts: property labels and their values.
    virtual void Describe(std::vector<QoString>& labels, std::vector<QoString>& values) const = 0;
    // The fixed value, else the enumeration of the type, else the default; answers the count. The flag
    // tells whether the values are fixed (1) or proposals (0).
    virtual size_t GetValueCandidates(uint8_t* flag, std::vector<QoString>& values) const = 0;

    virtual QoXMLValidatorMetaData GetTypeDefinition() const = 0;
    virtual QoString GetDefaultValue() const = 0;
    virtual QoString GetFixedValue() const = 0;
    virtual bool HasDefault() const = 0;
    virtual bool IsFixed() const = 0;
    virtual bool IsQualified() const = 0;
    virtual bool IsReference() const = 0;
    virtual bool IsGlobal() const = 0;
    // The description rows; both vectors are cleared first. Nothing happens when either is null.
    virtual void GetInfo(std::vector<QoString>* labels, std::vector<QoString>* values) const = 0;
    // Whether the text is a valid value here; a refusal writes one formatted message when asked.
    virtual bool CheckValue(const QoString& text, bool normalize, QoString* message, int32_t flags) const = 0;
    virtual bool CheckNodeValue(QoXMLData* node, bool resultIfMissing, QoString* message) const = 0;
    // The fixed value alone, else the type's proposals, else the default; answers the count.
    virtual size_t GetValueProposals(bool escape, std::vector<QoString>* values) const = 0;
    virtual bool CheckNode(QoXMLData* node, int32_t flags) const = 0;

protected:
    // Fills the vector as GetValueProposals describes.
    size_t ProposeValues(bool escape, std::vector<QoString>* values) const;
    // The text a node holds: its own, else that of its first non-attribute child when that is text.
    static QoString NodeValueText(QoXMLData* node, bool textChildOnly);
};

// An element declaration of an XML Schema (or a particle whose term is one) or of a DTD, or an
// element wildcard of a content model.
class QoXMLValidatorElementImpl final : public QoXMLValidatorDeclarationInterface
{
public:
    QoXMLValidatorElementImpl(const QoSymbol& declaration, QoXMLValidator* owner);

    int32_t GetKind() const override { return MetaElement; }
    QoXMLValidatorMetaData GetAnnotation() const override;
    size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const override;
    QoSymbol GetDefinition() const override;
    QoSymbol GetName() const override;
    QoSymbol GetNamespace() const override;
    void Describe(std::vector<QoString>& labels, std::vector<QoString>& values) const override;
    size_t GetValueCandidates(uint8_t* flag, std::vector<QoString>& values) const override;

    // The declaration behind a particle or name particle; the component itself otherwise.
    QoSymbol GetDeclaration() const;
    bool IsSchemaDeclaration() const;
    bool IsDTDDeclaration() const;
    // The type override when set (an xsi:type), else the declaration's type.
    QoXMLValidatorMetaData GetTypeDefinition() const override;
    void SetTypeOverride(const QoSymbol& type) { typeOverride = type; }
    const QoSymbol& GetTypeOverride() const { return typeOverride; }
    QoString GetDefaultValue() const override;
    QoString GetFixedValue() const override;
    bool HasDefault() const override;
    bool IsFixed() const override;
    bool IsQualified() const override;
    bool IsReference() const override;
    bool IsGlobal() const override;
    void GetInfo(std::vector<QoString>* labels, std::vector<QoString>* values) const override;
    bool CheckValue(const QoString& text, bool normalize, QoString* message, int32_t flags) const override;
    bool CheckNodeValue(QoXMLData* node, bool resultIfMissing, QoString* message) const override;
    size_t GetValueProposals(bool escape, std::vector<QoString>* values) const override;
    bool CheckNode(QoXMLData* node, int32_t flags) const override;

    // Bit 0 extension, bit 1 restriction excluded.
    int32_t GetFinal() const;
    // 1 extension, 2 restriction, 16 substitution blocked.
    int32_t GetBlock() const;
    bool IsAbstract() const;
    int32_t GetMaxOccurs() const;
    int32_t GetMinOccurs() const;
    int32_t GetDefaultMaxOccurs() const { return defaultMaxOccurs; }
    int32_t GetDefaultMinOccurs() const { return defaultMinOccurs; }
    bool IsNillable() const;
    bool HasSubstitutes() const;
    QoXMLValidatorMetaData GetSubstitutionGroupHead() const;
    // The element references to a global declaration; -1 without a schema declaration.
    int64_t GetReferenceCount() const;
    size_t GetSubstitutes(std::vector<QoXMLValidatorMetaData>* out) const;
    bool HasIdentityConstraints() const;
    size_t GetIdentityConstraints(std::vector<QoXMLValidatorMetaData>* out) const;
    // Whether an element of the declaration needs content to be valid.
    bool RequiresContent() const;
    // Appends the element (and its flag) unless an equal one is listed; true without a list.
    bool AddToList(std::vector<QoXMLValidatorMetaData>* list, std::vector<uint8_t>* flags,
                   bool required) const;

private:
    QoSymbol typeOverride;
    int32_t defaultMinOccurs = 0;
    int32_t defaultMaxOccurs = 0;
};

// An attribute declaration, an attribute use or a DTD attribute definition.
class QoXMLValidatorAttributeImpl final : public QoXMLValidatorDeclarationInterface
{
public:
    QoXMLValidatorAttributeImpl(const QoSymbol& declaration, QoXMLValidator* owner);

    int32_t GetKind() const override { return MetaAttribute; }
    QoXMLValidatorMetaData GetAnnotation() const override;
    size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const override;
    QoSymbol GetDefinition() const override;
    QoSymbol GetName() const override;
    QoSymbol GetNamespace() const override;
    void Describe(std::vector<QoString>& labels, std::vector<QoString>& values) const override;
    size_t GetValueCandidates(uint8_t* flag, std::vector<QoString>& values) const override;

    // The schema declaration behind a use; the component itself otherwise.
    QoSymbol GetDeclaration() const;
    QoXMLValidatorMetaData GetTypeDefinition() const override;
    QoString GetDefaultValue() const override;
    QoString GetFixedValue() const override;
    bool HasDefault() const override;
    bool IsFixed() const override;
    bool IsQualified() const override;
    bool IsReference() const override;
    bool IsGlobal() const override;
    void GetInfo(std::vector<QoString>* labels, std::vector<QoString>* values) const override;
    bool CheckValue(const QoString& text, bool normalize, QoString* message, int32_t flags) const override;
    bool CheckNodeValue(QoXMLData* node, bool resultIfMissing, QoString* message) const override;
    size_t GetValueProposals(bool escape, std::vector<QoString>* values) const override;
    bool CheckNode(QoXMLData* node, int32_t flags = 0) const override;
    bool IsOptional() const;
    // A required use, or a DTD attribute with #REQUIRED.
    bool IsRequired() const;
    bool IsProhibited() const;

private:
    // The value constraint in force: the use's, else the declaration's.
    QoSymbol ValueConstraint() const;
};

// The operations that editors ask of a type, whatever the grammar; the data is the implementation's.
class QoXMLValidatorTypeDefinitionInterface : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
};

class QoXMLValidatorElementImpl;
class QoXMLVal_ElementDeclarationImpl;
class QoXMLVal_ComplexTypeDefinitionImpl;
class QoXMLVal_SimpleTypeDefinitionImpl;
class QoXMLVal_FacetImpl;
class QoXMLVal_elementdeclImpl;
class QoXMLVal_AttlistDeclImpl;
class QoXMLVal_SchemaValidator_1_0;

// A type definition of an XML Schema, or the type a DTD element declaration gives its elements and
// an attribute definition its values.
class QoXMLValidatorTypeDefinitionImpl final : public QoXMLValidatorTypeDefinitionInterface
{
public:
    // What the component turns out to be; every operation asks this first.
    enum TypeComponentForm : int32_t
    {
        FormNone = 0,
        FormDTDElement = 1,
        FormDTDAttribute = 2,
        FormSimpleType = 3,
        FormComplexType = 4,
    };
    struct DecodedType
    {
        TypeComponentForm form = FormNone;
        QoSymbol component; // the DTD element declaration behind a name particle
        QoXMLVal_elementdeclImpl* element = nullptr;
        QoXMLVal_AttlistDeclImpl* attribute = nullptr;
        QoXMLVal_SimpleTypeDefinitionImpl* simple = nullptr;
        QoXMLVal_ComplexTypeDefinitionImpl* complex = nullptr;
    };
    // (local name, namespace) of an element to its (minimum, maximum); maximum 0xFFFFFFFF is unbounded.
    using OccurrenceKey = std::pair<std::u16string, std::u16string>;
    using OccurrenceMap = std::map<OccurrenceKey, std::pair<uint32_t, uint32_t>>;
    static constexpr uint32_t Unbounded = 0xFFFFFFFFu;

    QoXMLValidatorTypeDefinitionImpl(const QoSymbol& type, QoXMLValidator* owner,
                                     const QoSymbol& extra = QoSymbol());

    DecodedType DecodeTypeComponent() const;
    // The content simple type of a complex type with simple content; the type itself for a simple type.
    QoXMLVal_SimpleTypeDefinitionImpl* GetSimpleTypeOf(const DecodedType& d) const;
    // The element declaration the type was reached through; empty when none.
    const QoSymbol& GetContext() const { return extra; }

    // ---- structure ----
    // 16 simple and DTD attribute, 8 complex with complex content or a DTD element, 4 complex with
    // simple content, 0 for nothing.
    int32_t GetKind() const override;
    QoXMLValidatorMetaData GetAnnotation() const override;
    size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const override;
    QoSymbol GetName() const override;
    QoSymbol GetNamespace() const override;
    virtual int32_t GetBuiltInTypeCode() const;
    virtual bool IsAbstract() const;
    virtual bool IsMixed() const;
    virtual int32_t GetFinal() const;
    virtual int32_t GetBlock() const;
    virtual int32_t GetDerivationMethod() const;
    virtual QoXMLValidatorMetaData GetBaseType() const;
    virtual bool AllowsText() const;
    virtual bool IsGlobal() const;
    virtual bool IsRedefinition() const;
    virtual bool IsUserDefined() const;
    virtual size_t GetMemberTypes(std::vector<QoXMLValidatorMetaData>& out) const;
    virtual QoXMLValidatorMetaData GetItemType() const;
    virtual int32_t GetContentModel() const;
    virtual QoXMLValidatorMetaData GetContentModelGroup() const;
    virtual bool IsList() const;
    // Takes the handle over; it is released on every path.
    virtual bool IsDerivedFrom(QoXMLValidatorMetaData other) const;
    virtual bool IsOfDatatype(int32_t code) const;
    virtual QoXMLValidatorMetaData GetSimpleContentType() const;

    // ---- facets, proposals, description ----
    virtual bool HasEnumeration() const { return HasFacetsOfKind(32); }
    virtual bool HasPatterns() const { return HasFacetsOfKind(16); }
    virtual bool HasOtherFacets() const { return HasFacetsOfKind(8142); }
    virtual size_t GetEnumerations(std::vector<QoXMLValidatorMetaData>& out, bool allKinds) const;
    virtual size_t GetPatterns(std::vector<QoXMLValidatorMetaData>& out, bool allKinds) const;
    virtual size_t GetOtherFacets(std::vector<QoXMLValidatorMetaData>& out, bool allKinds) const;
    virtual void GetInfo(std::vector<QoString>& labels, std::vector<QoString>& values) const;
    virtual size_t GetValueProposals(bool escape, std::vector<QoString>& values) const;
    virtual void GetSampleValue(QoString& out) const;
    bool HasFacetsOfKind(uint32_t kind) const;
    size_t GatherFacets(uint32_t kind, std::vector<QoXMLValidatorMetaData>& out, bool allKinds) const;
    static size_t FindEffectiveEnumeration(const QoXMLVal_SimpleTypeDefinitionImpl* type,
                                           std::vector<QoXMLVal_FacetImpl*>& out);

    // ---- value and content checks ----
    virtual bool CheckValue(const QoString& text, bool normalise, QoString* message, int32_t flags) const;
    virtual bool CheckNodeValue(QoXMLData* node, bool resultIfMissing, QoString* message) const;
    virtual bool ValidateAttributeNode(QoXMLData* attribute, QoString* message) const;
    virtual bool ValidateElementNode(QoXMLData* element, QoString* message) const;
    virtual bool CheckContent(QoXMLData* element, QoXMLData* fragment, bool complete) const;
    virtual bool CountMatchingChildren(QoXMLData* element, int32_t& count) const;
    // Records the caught error and renders it into the message when one is wanted; answers false.
    bool ReportCaughtError(const QoXMLValidatorException& record, QoString* message) const;

    // ---- child elements ----
    virtual bool HasChildElements(bool inherited) const;
    virtual size_t GetChildElements(std::vector<QoXMLValidatorMetaData>& out, bool effectiveContent,
                                    bool withOccurrences, bool wildcardElements) const;
    virtual size_t GetChildElementNames(QoXMLData* node, std::vector<QoString>* names,
                                        std::vector<QoString>* documentation) const;
    virtual bool IsRepeatable(QoXMLData* child) const;
    // The occurrence ranges of the elements below the object (an element, wildcard or model-group
    // metadata object), merged as the enclosing groups repeat them.
    void ComputeOccurrenceRanges(const QoXMLValidatorMetaData& object, OccurrenceMap& map,
                                 std::vector<QoXMLValidatorMetaData>& wildcards) const;
    // The ranges of the type's children; empty for a type without a content group.
    size_t GetOccurrenceRanges(OccurrenceMap& map) const;
    QoXMLValidatorMetaData FindChildElement(const QoSymbol& localName, const QoSymbol& ns) const;
    static void AppendDeclarationNames(const std::vector<QoXMLValidatorMetaData>& declarations,
                                       std::vector<QoString>* names);
    static void AppendQualifiedDeclarationNames(const std::vector<QoXMLValidatorMetaData>& declarations,
                                                QoXMLData* node, std::vector<QoString>* names,
                                                std::vector<QoString>* documentation);

    // ---- attributes ----
    virtual bool HasAttributes(bool inherited) const;
    virtual size_t GetAttributes(std::vector<QoXMLValidatorMetaData>& out, bool inherited, bool wildcardMatches,
                                 bool xsiAttributes) const;
    virtual size_t GetAttributeWildcards(std::vector<QoXMLValidatorMetaData>& out, bool inherited) const;
    virtual QoXMLValidatorMetaData FindDeclaration(const QoSymbol& localName, const QoSymbol& ns,
                                                   int32_t kind) const;
    virtual QoXMLValidatorMetaData FindDeclarationAtNode(const QoSymbol& localName, const QoSymbol& ns,
                                                         int32_t kind, QoXMLData* node) const;
    virtual bool HasAvailableAttributes(QoXMLData* node, QoXMLData* excluded) const;
    virtual size_t GetAttributeNames(QoXMLData* node, std::vector<QoString>* names, std::vector<uint8_t>* required,
                                     std::vector<QoString>* documentation) const;
    virtual size_t GetAttributeLabels(std::vector<QoString>& labels, std::vector<QoString>* documentation) const;
    virtual size_t GetAvailableAttributeNames(QoXMLData* node, QoXMLData* excluded, std::vector<QoString>* names,
                                              std::vector<uint8_t>* required,
                                              std::vector<QoString>* documentation) const;
    virtual size_t GetAvailableAttributes(QoXMLData* node, QoXMLData* excluded,
                                          std::vector<QoXMLValidatorMetaData>& out) const;
    size_t CollectAttributes(QoXMLData* node, std::vector<QoXMLValidatorMetaData>& out, bool inherited,
                             bool xsiAttributes, bool wildcardMatches) const;
    void AddXsiAttributes(QoXMLData* node, const QoSymbol& elementDeclaration,
                          std::vector<QoXMLValidatorMetaData>& out) const;
    // The named types an xsi:type may give an element of this type: this type and those derived
    // from it, abstract complex types left out, in the order of (namespace, name).
    size_t GetXsiTypeCandidates(std::vector<QoXMLValidatorMetaData>& out) const;
    // The schema validator whose xsi:type declaration and types serve this type; null for a DTD form.
    QoXMLVal_SchemaValidator_1_0* XsiTypeSchemaValidator() const;

    // ---- the entry object's questions ----
    bool IsAnyType() const;
    // The content names at least one element.
    bool HasChildElements() const;
    // The child declaration (kind 32) or attribute declaration (kind 64) of that expanded name.
    QoXMLValidatorMetaData FindChildDeclaration(const QoSymbol& localName, const QoSymbol& ns,
                                                int32_t kind) const;
    // The node's place decides where two particles take its name; with kept, the places of all the
    // parent's children are found in one pass and kept there for the next child asked.
    QoXMLValidatorMetaData FindChildDeclarationForNode(const QoSymbol& localName, const QoSymbol& ns,
                                                       int32_t kind, QoXMLData* node,
                                                       QoXMLValidatorChildTerms* kept = nullptr) const;
    bool IsNameAllowed(QoXMLData* node) const;
    // The type's attribute wildcard admits the namespace.
    bool IsAttributeWildcardAllowing(const QoSymbol& ns) const;
    // Every element declaration the content names (substitution group members included).
    size_t GetChildElementDeclarations(std::vector<QoXMLValidatorMetaData>& out) const;
    size_t GetChildElementNames(QoXMLData* node, std::vector<QoString>& names,
                                std::vector<QoString>* annotations) const;
    // The elements that may stand at the position among the node's children; mode 0 those the
    // children before allow, mode 1 those that keep the whole list completable. Flag bytes: 1 for a
    // required element. May raise what the children before the position break.
    size_t GetExpectedChildren(QoXMLData* node, struct QoXMLDataChildEntry* position, int32_t mode,
                               std::vector<uint8_t>* flags, std::vector<QoXMLValidatorMetaData>& out) const;
    size_t GetAllowedChildElementNames(QoXMLData* node, struct QoXMLDataChildEntry* position, int32_t mode,
                                       std::vector<uint8_t>* flags, std::vector<QoString>& names,
                                       std::vector<QoString>* annotations) const;
    // The place GetAllowedChildElementNames answers from at the position, as a key that holds
    // neither the type nor the node (see the content models' places): 1 with the key made; 0 when
    // the answer has no such place; -1 when the children before the position break a DTD's content
    // (the record kept as the names query keeps it). Raises what the names query raises for a schema.
    int32_t GetAllowedChildPlace(QoXMLData* node, struct QoXMLDataChildEntry* position, int32_t mode,
                                 std::u16string& key) const;
    // The answer of GetAllowedChildElementNames before names are written: (namespace, local name) of
    // each allowed element (a DTD's names as written, in no namespace), with its flag byte.
    size_t GetAllowedChildParts(QoXMLData* node, struct QoXMLDataChildEntry* position, int32_t mode,
                                std::vector<std::pair<std::u16string, std::u16string>>& parts,
                                std::vector<uint8_t>& flags) const;
    bool CheckChildren(QoXMLData* node, struct QoXMLDataChildEntry* position, int32_t flag) const;
    // The attributes of the type, xsi attributes left out; flag bytes: 1 for a required one.
    size_t GetAttributeDeclarationsOfType(std::vector<QoXMLValidatorMetaData>& out,
                                          std::vector<uint8_t>* flags = nullptr) const;
    size_t GetAttributeNamesForNode(QoXMLData* node, std::vector<QoString>& names,
                                    std::vector<uint8_t>* flags, std::vector<QoString>* annotations) const;
    // As above, without the attributes the node carries (editing, when given, not counting).
    size_t GetFreeAttributeDeclarations(QoXMLData* node, QoXMLData* editing,
                                        std::vector<QoXMLValidatorMetaData>& out,
                                        std::vector<uint8_t>* flags = nullptr) const;
    size_t GetFreeAttributeNames(QoXMLData* node, QoXMLData* editing, std::vector<QoString>& names,
                                 std::vector<uint8_t>* flags, std::vector<QoString>* annotations) const;
    // An attribute of the free-attribute lists: its name and namespace texts and its flag byte.
    struct AttributePart
    {
        std::u16string local;
        std::u16string ns;
        uint8_t required = 0;
    };
    // What the attributes GetFreeAttributeNames starts from depend on besides the grammar, as a key:
    // the component, the element declaration the type was reached through, the namespace awareness
    // a DTD's names follow, whether the node stands in the XML Schema namespace (which takes no xsi
    // attributes), and whether the names are a DTD's, written as they stand.
    void GetAttributeListKey(QoXMLData* node, std::u16string& key) const;
    // Those attributes, in order, as parts; answers their count.
    size_t GetAttributeParts(QoXMLData* node, std::vector<AttributePart>& out) const;
    // The enumeration values in force for a simple type (or simple content); none otherwise.
    std::vector<QoString> GetEnumerationValues() const;

    // The name of a declaration as the node's scope writes it: prefix bound there, else none.
    static QoString NameAtNode(const QoXMLValidatorMetaData& declaration, QoXMLData* node);

private:
    QoSymbol extra;
};

class QoXMLValidatorEntityImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    QoXMLValidatorEntityImpl(const QoSymbol& declaration, QoXMLValidator* owner);
    // 512 general, 1024 parameter entity, 0 for another component.
    int32_t GetKind() const override;
    int32_t GetComponentCategory() const override { return GetKind(); }
    QoSymbol GetName() const override;
    // The character of a predefined entity; the replacement text of an internal one (its literal when
    // that cannot be computed); the system identifier of an external one.
    QoString GetValueText() const;

    bool IsInternal() const;
    bool IsParsed() const;
    // The predefined entity's character; else the value once the entity is loaded; empty when the
    // loading fails.
    QoString GetValue() const;
    QoString GetSystemId() const;
    QoString GetPublicId() const;
    // The notation of an unparsed general entity; empty otherwise.
    QoString GetNotationName() const;
};

class QoXMLValidatorNotationImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    int32_t GetKind() const override { return MetaNotation; }
    // A schema notation's annotation (an empty one too); none for a DTD notation.
    QoXMLValidatorMetaData GetAnnotation() const override;
    QoSymbol GetName() const override;
    QoSymbol GetNamespace() const override;
};

class QoXMLValidatorAnnotationImpl final : public QoXMLValidatorMetaData::Impl
{
public:
    using QoXMLValidatorMetaData::Impl::Impl;
    int32_t GetKind() const override { return MetaAnnotation; }
    size_t GetAnnotations(std::vector<QoXMLValidatorMetaData>*) const override { return 0; }
    QoSymbol GetName() const override;
    // The documentation text; empty for none.
    QoString GetText() const;
    QoString GetDocumentationText() const { return GetText(); }
    // Append the appinfo (documentation) element nodes in document order; answer the vector's size.
    size_t GetAppInfo(std::vector<QoXMLData*>* out) const;
    size_t GetDocumentation(std::vector<QoXMLData*>* out) const;
};

// The text of a declaration's annotation; empty without one.
QoString AnnotationTextOf(const QoXMLValidatorMetaData& declaration);
