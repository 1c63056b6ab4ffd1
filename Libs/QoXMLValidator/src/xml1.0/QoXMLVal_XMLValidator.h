#pragma once

// The XML 1.0 (DTD) validator: its state while a document or a DTD is processed (reference
// context, declaration state, the declaration spaces of the DTD), the look-up of entities, and
// the checks of names, characters, namespaces and attribute values that the walks call.
//
// Entity expansion is bounded for the whole run: references may produce at most the larger of the
// data tree's floor and its amplification times the texts handed in as written, and may nest at
// most its depth limit; beyond that the expansion ends with an error naming the entity.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"

class QoXMLData;
class QoXMLDataAttr;
class QoXMLDataStore;
class QoXMLVal_EntityResolver_1_0;
class QoXMLVal_ReparseHandler;

using QoXMLValTextPieces = std::vector<std::u16string>;

// The prefix of a qualified name as a terminated text, for the namespace look-ups. Short prefixes (nearly
// all) stay in the object itself: the checks run for every element and attribute.
class QoXMLValNamePrefix
{
public:
    explicit QoXMLValNamePrefix(const char16_t* name)
    {
        size_t length = 0;
        if (name != nullptr)
            while (name[length] != 0 && name[length] != u':')
                ++length;
        if (name == nullptr || name[length] != u':')
            length = 0;
        if (length < sizeof(inlineText) / sizeof(inlineText[0]))
        {
            std::char_traits<char16_t>::copy(inlineText, name != nullptr ? name : u"", length);
            inlineText[length] = 0;
            text = inlineText;
        }
        else
        {
            longText.assign(name, length);
            text = longText.c_str();
        }
        size = length;
    }
    QoXMLValNamePrefix(const QoXMLValNamePrefix&) = delete;
    QoXMLValNamePrefix& operator=(const QoXMLValNamePrefix&) = delete;

    const char16_t* c_str() const { return text; }
    std::u16string_view View() const { return {text, size}; }
    bool IsEmpty() const { return size == 0; }

private:
    char16_t inlineText[32];
    std::u16string longText;
    const char16_t* text;
    size_t size;
};

// What the XML validators of every version share.
class QoXMLVal_XMLValidator : public QoXMLVal_XMLValidatorBase
{
public:
    using QoXMLVal_XMLValidatorBase::QoXMLVal_XMLValidatorBase;

    // True when the XML declaration attached to the document's entity says standalone="yes".
    bool IsStandaloneDocument() const;
};

class QoXMLVal_XMLValidator_1_0 : public QoXMLVal_XMLValidator
{
public:
    // Reference contexts ("modes"): where the text being expanded stands.
    enum : int32_t
    {
        ModeDocument = 1,
        ModeContent = 2,
        ModeAttributeValue = 3,
        ModeAsAttributeValue = 4,
        ModeEntityValue = 5,
        ModeDTD = 6,
    };
    // State bits.
    enum : uint8_t
    {
        StateInternalSubset = 1,
        StateLoadingDeclaration = 2,
        StateGroupNesting = 4,
    };
    // Bits of the flags word read here.
    enum : uint32_t
    {
        FlagExternalMarkup = 0x1,
        FlagOptionalWarnings = 0x2,
        FlagValidity = 0x40,
        FlagNamespaces = 0x100,
        FlagNoIdRefCheck = 0x200,
        FlagInstance = 0x100000,
        FlagDTDRequired = 0x200000,
        FlagDTD = 0x400000,
        FlagInfosetSecondPass = 0x2000000,
        FlagNoStandaloneCheck = 0x10000000,
    };
    // Attribute type codes.
    enum : int32_t
    {
        TypeNOTATION = 21,
        TypeNMTOKEN = 25,
        TypeNMTOKENS = 26,
        TypeID = 29,
        TypeIDREF = 30,
        TypeIDREFS = 31,
        TypeENTITY = 32,
        TypeENTITIES = 33,
        TypeCDATA = 47,
        TypeEnumeration = 48,
    };

    QoXMLVal_XMLValidator_1_0(QoXMLValidator* owner, const QoSymbol& entity);
    ~QoXMLVal_XMLValidator_1_0() override;

    // --- the base's operations ---
    void Reset() override;
    int GetKind() const override { return 1; }
    // In content and in a DTD, a node that needs re-parsing comes back as a fresh fragment (null when
    // its text is empty); any other node as it is. The current node stays.
    QoXMLData* ReparseNode(QoXMLData* node) override;
    // A replacement text parsed into a fragment in the context of the node.
    QoXMLData* ReparseText(const QoSymbol& text, QoXMLData* node, bool flag) override;
    QoXMLVal_ReparseHandler* GetReparseHandler();
    QoXMLData* GetCurrentNode() const override { return currentNode; }
    const QoSymbol& GetVersion() const override;

    // --- what a validation run asks ---
    // The dispatch over node kinds; a non-zero word replaces the flags for the call.
    void ValidateNode(QoXMLData* node, uint32_t runFlags) override;
    QoSymbol MakeDoctype(QoXMLData* node) override;
    void SetDeclarations(const QoSymbol& doctype) override;
    void ClearDeclarations() override
    {
        declarationSpaces = QoSymbol();
        spaceCache = SpaceCache();
    }
    QoInfoset_InformationItem BuildInfoset(QoXMLData* node, bool flag) override;

    // --- the walks ---
    void Validate_document(QoXMLData* document);
    void ValidateChildren(QoXMLData* node);
    void ValidateFragment(QoXMLData* fragment);
    void Validate_XMLDecl(QoXMLData* node);
    void Validate_element(QoXMLData* element);
    // Without validity checks: attributes, then every child in turn. Answers the number of prefixed
    // attributes other than namespace declarations, the only ones that CheckAttributesUnique compares.
    size_t ValidateElementWithoutDeclaration(QoXMLData* element);
    void CheckAttributesUnique(QoXMLData* element);
    // checked: the document's first character check went over the node already.
    void ValidateCharData(QoXMLData* node, bool checked = false);
    // The character and entity references of character data in content.
    void ValidateReferencesInCharData(QoXMLData* node, std::u16string_view text);
    void Validate_doctypedecl(QoXMLData* node);
    void Validate_DTDDocument(QoXMLData* node);
    void Validate_ExternalSubset(QoXMLData* node);
    void Validate_elementdecl(QoXMLData* node);
    void Validate_AttlistDecl(QoXMLData* node);
    void Validate_EntityDecl(QoXMLData* node);
    bool Validate_PEDecl(QoXMLData* node);
    bool Validate_GEDecl(QoXMLData* node);
    void Validate_NotationDecl(QoXMLData* node);
    void CheckUnparsedEntityNotations();
    void CheckNotationAttributeValues();

    QoXMLVal_EntityResolver_1_0* GetEntityResolver() const { return resolver.get(); }
    const QoXMLCharsAndTokens* GetCharsAndTokens() const;

    // The text when it is a Name; else its parameter-entity references expanded, trimmed and checked.
    QoSymbol& ResolveName(QoSymbol& out, const char16_t* text, long long length);
    void CheckName(const char16_t* text, long long length);
    void CheckNameText(std::u16string_view name, const QoXMLCharsAndTokens* table, bool namespaces);
    // CheckName for the name of an element or attribute; ownTree tells that the node belongs to the
    // document's own tree (see checkedParent). While the scanner's mark on that document holds (see
    // scannedDocument), only what the scanner's Name production leaves open is tested here, and
    // CheckName takes over for the rest.
    void CheckScannedName(const char16_t* text, bool ownTree);
    // Whether a name that the scanner read needs CheckName: a unit beyond ASCII, or with namespaces a
    // colon that does not make a QName.
    static bool ScannedNameNeedsCheck(const char16_t* text, bool namespaces);
    // Every CR LF pair and every lone CR become one LF; an empty text gives the empty symbol.
    static QoSymbol& NormalizeLineEnds(QoSymbol& out, const char16_t* text, long long length);
    bool ResetDeclarations();
    static bool IsKnownPITarget(const char16_t* target);

    // --- checks of names, characters, namespaces and values ---
    void CheckCharacters(QoXMLData* node);
    QoSymbol& NormalizeAttributeValue(QoSymbol& out, const char16_t* value, int32_t mode, int32_t type);
    // Appends the expanded pieces; answers whether the last piece was a single space.
    bool ExpandAttributeValue(QoXMLValTextPieces& pieces, const char16_t* value, int32_t mode, int32_t type);
    void Validate_PI(QoXMLData* node);
    // An attribute of an element validated without validity checks; seen collects the names of the
    // element's attributes.
    void Validate_attribute(QoXMLDataAttr* attribute, QoSymbol& seen);
    // Every IDREF to an ID that no element carries raises "undeclared_id".
    void CheckIdRefs(QoXMLData* document);
    void CheckNamespaceAttribute(QoXMLDataAttr* attribute);
    // The declaration of the prefix in scope at an element, or at the element that holds an
    // attribute: QoXMLData::FindNamespaceDeclaration's answer, taken from the PrefixScope of the walk
    // where the element is the node walked over or one of its children.
    QoXMLDataAttr* FindPrefixDeclaration(const QoXMLData* element, const QoXMLValNamePrefix& prefix);
    // While a walk goes over the children of a node, the declarations that prefixes were found to
    // have there, linked to the scope of the walk over the node's parent. The tree does not change
    // during the walk, so a prefix is looked up at the node once; a child that declares the prefix
    // itself answers with its own declaration, and one that does not answers as the node does.
    class PrefixScope
    {
    public:
        PrefixScope(QoXMLVal_XMLValidator_1_0& validator, const QoXMLData* node)
            : validator(validator), node(node), outer(validator.prefixScope)
        {
            validator.prefixScope = this;
        }
        PrefixScope(const PrefixScope&) = delete;
        PrefixScope& operator=(const PrefixScope&) = delete;
        ~PrefixScope() { validator.prefixScope = outer; }

        // Longer prefixes are looked up by the walk up the tree each time.
        static constexpr size_t MaxPrefix = 8;
        // A prefix of at most MaxPrefix units, packed four units a word (a prefix holds no zero).
        struct Key
        {
            uint64_t low = 0;
            uint64_t high = 0;
            bool operator==(const Key&) const = default;
        };
        static Key KeyOf(std::u16string_view prefix)
        {
            Key key;
            for (size_t i = 0; i < prefix.size(); ++i)
                (i < 4 ? key.low : key.high) |= static_cast<uint64_t>(prefix[i]) << (16 * (i % 4));
            return key;
        }
        // The declaration in scope at the node of the prefix (text) with the key.
        QoXMLDataAttr* Resolve(const Key& key, const char16_t* text);

        const QoXMLData* GetNode() const { return node; }

    private:
        struct Entry
        {
            Key key;
            QoXMLDataAttr* declaration;
        };
        QoXMLVal_XMLValidator_1_0& validator;
        const QoXMLData* node;
        PrefixScope* outer;
        // Filled in turn; the oldest is replaced when all are taken.
        std::array<Entry, 4> entries;
        uint8_t count = 0;
        uint8_t next = 0;
    };

    // --- entities ---
    // The declaration the reference (&name;, %name; or a bare name) names, or the empty symbol.
    QoSymbol FindEntity(const char16_t* reference, QoXMLData* node, bool report, bool requireParsed);
    // A new "/DOCTYPE" set with its seven sub-sets; "/GEDecl" holds the predefined entities.
    static void MakeDeclarationSpaces(QoSymbol& out);
    const QoSymbol& GetDeclarationSpaces() const { return declarationSpaces; }
    // The spaces, made on first need.
    QoSymbol& EnsureDeclarationSpaces();
    // The set of element type declarations, and of the attribute definitions by element name, of
    // the current spaces (empty without them), found once for each spaces: a DTD of many
    // declarations asks for them at every one.
    const QoSymbol& GetElementDeclSpace() { return CachedSpaces().elementDecls; }
    const QoSymbol& GetAttlistNoElementSpace() { return CachedSpaces().attlistNoElement; }

    // --- state ---
    int32_t GetMode() const { return mode; }
    void SetMode(int32_t value) { mode = value; }
    uint8_t GetStateBits() const { return stateBits; }
    void SetStateBits(uint8_t bits) { stateBits = bits; }
    bool HasOnlyInternalMarkup() const { return onlyInternalMarkup; }
    void SetOnlyInternalMarkup(bool on) { onlyInternalMarkup = on; }
    // A node inside a temporary fragment does not become the current node.
    void SetCurrentNode(QoXMLData* node);
    // SetCurrentNode of a node whose kind the caller has read: a child of the node walked over
    // (ChildrenScope) that holds no context or record and is no element's own text is answered
    // here, without the full test.
    void SetCurrentNode(QoXMLData* node, int32_t kind);
    // While a walk goes over the children of a node, the node and whether it and every node above
    // it are clear of fragments: SetCurrentNode of a child then climbs no further.
    class ChildrenScope
    {
    public:
        ChildrenScope(QoXMLVal_XMLValidator_1_0& validator, const QoXMLData* parent);
        // The same for a parent whose kind the caller has read.
        ChildrenScope(QoXMLVal_XMLValidator_1_0& validator, const QoXMLData* parent, int32_t parentKind);
        ChildrenScope(const ChildrenScope&) = delete;
        ChildrenScope& operator=(const ChildrenScope&) = delete;
        ~ChildrenScope();

    private:
        QoXMLVal_XMLValidator_1_0& validator;
        const QoXMLData* earlierParent;
        bool earlierClear;
    };
    // The IDs and IDREFs of the document under validation.
    QoXMLValIDTable& GetIDTable() { return idTable; }
    // The source range of the last declaration loaded outside a fragment.
    void SetDeclarationRange(int32_t start, int32_t length)
    {
        declarationStart = start;
        declarationLength = length;
    }
    int32_t GetDeclarationStart() const { return declarationStart; }
    int32_t GetDeclarationLength() const { return declarationLength; }

    // --- the expansion budget of the run ---
    const QoXMLDataEntityLimits& GetExpansionLimits() const { return limits; }
    void SetExpansionLimits(const QoXMLDataEntityLimits& value) { limits = value; }
    // Starts a new budget; Reset does this too.
    void ResetExpansionBudget();
    // Counts a text handed in for expansion as written.
    void NoteWrittenUnits(uint64_t units) { writtenUnits += units; }
    // True when the value is its own normalised value under the type (plain CDATA), whose units are
    // then counted as NormalizeAttributeValue counts them; false when it must be normalised.
    bool IsOwnNormalizedValue(const char16_t* value, int32_t type);
    // Counts units that references produced; past the limit raises naming the reference.
    void NoteProducedUnits(uint64_t units, std::u16string_view reference);
    // Counts the whole expansion of a general entity's replacement text (computed once per entity),
    // for a reference whose content is parsed again; past the limit raises naming the reference.
    void NoteEntityExpansion(const QoSymbol& entity, const std::u16string& reference);
    // The units of an internal entity's whole expansion, computed once per entity; a loop or a
    // nesting past the depth limit measures as past the limit.
    uint64_t MeasureExpansion(const QoSymbol& entity, uint32_t level);
    // Nesting of references being expanded; past the limit raises naming the reference.
    class ExpansionLevel
    {
    public:
        ExpansionLevel(QoXMLVal_XMLValidator_1_0& validator, const std::u16string& reference);
        ExpansionLevel(const ExpansionLevel&) = delete;
        ExpansionLevel& operator=(const ExpansionLevel&) = delete;
        ~ExpansionLevel() { --validator.expansionDepth; }

    private:
        QoXMLVal_XMLValidator_1_0& validator;
    };
    uint32_t GetExpansionDepth() const { return expansionDepth; }

    // Restores mode and state bits when it ends, also by an exception.
    class StateSaver
    {
    public:
        explicit StateSaver(QoXMLVal_XMLValidator_1_0& v) : validator(v), mode(v.mode), bits(v.stateBits) {}
        StateSaver(const StateSaver&) = delete;
        StateSaver& operator=(const StateSaver&) = delete;
        ~StateSaver()
        {
            validator.mode = mode;
            validator.stateBits = bits;
        }

    private:
        QoXMLVal_XMLValidator_1_0& validator;
        int32_t mode;
        uint8_t bits;
    };

private:
    int32_t mode = ModeDocument;
    uint8_t stateBits = 0;
    bool onlyInternalMarkup = true;
    bool rootElementPending = true;
    // DTD documents being read inside one another (an external parameter entity of a DTD document).
    uint32_t dtdDocumentNesting = 0;
    QoSymbol declarationSpaces;
    // Two sets of declarationSpaces; valid while spaces is the set declarationSpaces holds (the
    // handle keeps its address from being taken by another set).
    struct SpaceCache
    {
        QoSymbol spaces;
        QoSymbol elementDecls;
        QoSymbol attlistNoElement;
    };
    SpaceCache spaceCache;
    const SpaceCache& CachedSpaces();
    QoXMLData* currentNode = nullptr;
    // See PrefixScope: the innermost, or null outside the walks that make them.
    PrefixScope* prefixScope = nullptr;
    // See ChildrenScope.
    const QoXMLData* walkedParent = nullptr;
    bool walkedParentClear = false;
    // While the walk from a document goes over the children of a node of the document's own tree,
    // that node (the document or an element): the document's first character check covered them.
    // Null wherever the walk goes into text made elsewhere (replacement texts, entities, fragments).
    QoXMLData* checkedParent = nullptr;
    // While the walk goes over a document that the scanner built and nobody changed since
    // (QoXMLDataStore::IsScannerChecked), that document and its store; the mark is asked again for
    // every name, so that a change during the walk ends the trust at once.
    const QoXMLData* scannedDocument = nullptr;
    const QoXMLDataStore* scannedStore = nullptr;
    int32_t declarationStart = -1;
    int32_t declarationLength = -1;
    std::unique_ptr<QoXMLVal_EntityResolver_1_0> resolver;
    std::unique_ptr<QoXMLVal_ReparseHandler> reparseHandler;
    QoXMLValIDTable idTable;
    QoXMLDataEntityLimits limits;
    uint64_t writtenUnits = 0;
    uint64_t producedUnits = 0;
    uint32_t expansionDepth = 0;
    // Names that passed CheckName, by where their text lies: a document repeats a few names many
    // times. A hit needs the same text as well, so a place reused for another name does not pass.
    struct CheckedName
    {
        const char16_t* place = nullptr;
        const QoXMLCharsAndTokens* table = nullptr;
        bool namespaces = false;
        std::u16string text;
    };
    std::array<CheckedName, 256> checkedNames;
    // Names of a scanned tree that passed CheckScannedName, by where their pooled text lies, with the
    // number of the scanner's mark they passed under: the same place under the same mark holds the
    // same text.
    struct ScannedName
    {
        const char16_t* place = nullptr;
        uint64_t serial = 0;
        bool namespaces = false;
    };
    std::array<ScannedName, 256> scannedNames;
    // The whole expansion of each general entity parsed in content, in units.
    std::map<const void*, uint64_t> expandedLengths;
};

// Joins the pieces into one string symbol; no pieces or no units give the empty symbol.
// A new XML 1.0 validator for the entity pool's code of the DTD validator; null for other codes.
QoXMLValidatorImpl* MakeXMLValidator(int code, QoXMLValidator* owner, const QoSymbol& entity);

QoSymbol& JoinPieces(QoSymbol& out, const QoXMLValTextPieces& pieces);

inline void QoXMLVal_XMLValidator_1_0::SetCurrentNode(QoXMLData* node, int32_t kind)
{
    // Nothing of the node's own tells otherwise, and a text under a parent with children is no
    // element's own text: what IsOutsideFragmentBelow finds from the parent's answer and the kind.
    if (node != nullptr && walkedParent != nullptr && node->GetParent() == walkedParent &&
        !node->HasContextOrRecord() && (kind != QoXMLDataKind::Text || walkedParent->HasChildren()))
    {
        if (walkedParentClear && kind != QoXMLDataKind::DTDFragment && kind != QoXMLDataKind::XMLFragment)
            currentNode = node;
        return;
    }
    SetCurrentNode(node);
}
