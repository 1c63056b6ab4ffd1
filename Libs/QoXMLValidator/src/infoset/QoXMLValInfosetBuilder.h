#pragma once

// Turns the data tree of a document into its information set, in place: default attributes of the
// DTD are added to the elements, attribute values are normalised by their declared types, IDs and
// references are gathered in an ID table and entity and character references in text are expanded.
// A text that holds references stays in the tree as written; it is excluded from the information
// set and the nodes of its expansion stand in its place (its member list).
//
// Expansion shares the validator's budget: the texts handed in count as written, the units that
// references produce count against the limit and references nest at most to the depth limit.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLDataIDTable.h"

class QoDependencies;
class QoXMLData;
class QoXMLDataAttr;
class QoXMLDataInitializer;
class QoXMLValidator;
class QoXMLVal_XMLValidator_1_0;

class QoXMLValInfosetBuilder
{
public:
    QoXMLValInfosetBuilder(QoXMLVal_XMLValidator_1_0* validator, bool rethrow, QoXMLDataInitializer* factory);
    QoXMLValInfosetBuilder(const QoXMLValInfosetBuilder&) = delete;
    QoXMLValInfosetBuilder& operator=(const QoXMLValInfosetBuilder&) = delete;
    ~QoXMLValInfosetBuilder();

    // For callers that build single nodes without Build: the DOCTYPE component and its attribute-list
    // declarations of elements without element declaration.
    void SetDTDContext(const QoSymbol& doctype, const QoSymbol& attlistsWithoutElement);

    // The document's item; its children built. The validator's mode is 2 meanwhile.
    QoInfoset_InformationItem Build(QoXMLData* document);

    void BuildNode(QoXMLData* node, const QoInfoset_InformationItem& parent, bool insideInclude);
    void BuildElement(QoXMLData* node, const QoInfoset_InformationItem& parent, bool insideInclude);
    void BuildAttribute(QoXMLDataAttr* node, const QoInfoset_InformationItem& element);
    // A text node, or an element that holds its text itself.
    void BuildText(QoXMLData* node, const QoInfoset_InformationItem& parent, bool insideInclude);
    void BuildCDATA(QoXMLData* node, const QoInfoset_InformationItem& parent);
    void BuildComment(QoXMLData* node, const QoInfoset_InformationItem& parent);
    void BuildPI(QoXMLData* node, const QoInfoset_InformationItem& parent);
    // The defaults of the current element's attribute-list declarations that it lacks.
    void AddDefaultAttributes(const QoInfoset_InformationItem& element, bool checkPresent);

    const QoXMLDataIDTable& GetIDTable() const noexcept { return idTable; }
    bool IsBuilding() const noexcept { return building; }

    // What the XInclude pass works with: the validator, whether its errors are thrown on, the node
    // factory, and the facade that prepares included documents (made on first use, over the given
    // dependencies, and kept while the builder lives).
    QoXMLVal_XMLValidator_1_0* GetValidator() const noexcept { return validator; }
    bool IsRethrowing() const noexcept { return rethrow; }
    QoXMLDataInitializer* GetFactory() const noexcept { return factory; }
    QoXMLValidator* GetNestedValidator(QoDependencies* dependencies);

    // The XInclude namespace; its include and fallback elements are registered, not descended into
    // for registration.
    static const char16_t* const XIncludeNamespace;
    // The mode of the facade that prepares included documents.
    static constexpr int32_t NestedValidatorMode = 52;

private:
    // The attribute definitions declared for the current element name (a set), or the empty symbol.
    QoSymbol CurrentDeclarations() const;
    // The text interned where the node's store keeps derived texts; the text itself without a store.
    const char16_t* InternText(QoXMLData* node, std::u16string_view text);
    // The chunks so far become one text node in the parent's view.
    void FlushChunks(std::u16string& chunks, QoXMLData* node, const QoInfoset_InformationItem& parent);
    void AppendEntityReference(const std::u16string& name, QoXMLData* node,
                               const QoInfoset_InformationItem& parent);
    // The content of a parsed general entity built in place of the reference.
    void BuildEntityContent(const QoSymbol& entity, const std::u16string& reference, QoXMLData* node,
                            const QoInfoset_InformationItem& parent, bool insideInclude);
    // A text written with CR line ends gets the value with LF ones.
    void SetLineEndsNormalised(QoXMLData* node, std::u16string_view text);
    void RecordID(const char16_t* value, const QoInfoset_InformationItem& element, bool definition);
    // The item's qualified-name check. During Build a name text stays where it is, so a name met
    // again at the same address has passed already and is not read again.
    void CheckQNameOnce(const QoInfoset_InformationItem& item);

    QoXMLVal_XMLValidator_1_0* validator; // not owned
    QoSymbol doctype;
    QoSymbol attlistsWithoutElement;
    QoSymbol currentElementName;
    QoXMLDataIDTable idTable;
    // Replacement texts parsed once per entity; the facade owns the fragments.
    std::map<const void*, QoXMLData*> parsedEntities;
    // Default values interned once per attribute definition and store, shared by every copy.
    std::map<std::pair<const void*, const void*>, const char16_t*> sharedDefaults;
    QoXMLDataInitializer* factory; // not owned
    std::unique_ptr<QoXMLValidator> nestedValidator;
    bool building = false;
    bool rethrow;
    // The edits noted (QoXMLData::GetEditCount) while the build changed nodes it had just made,
    // which stand in no tree yet; counted from the start of Build.
    uint64_t ownEdits = 0;
    // The names that passed CheckQNameOnce in this Build, in slots by address; emptied as it starts.
    static constexpr size_t CheckedNameSlots = 256;
    const char16_t* checkedNames[CheckedNameSlots] = {};
};
