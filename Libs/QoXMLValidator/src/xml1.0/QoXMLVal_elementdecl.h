#pragma once

// The declaration of one element type and its content specification (EMPTY, ANY, mixed or element
// content checked with an automaton). It validates the attributes and the content of every element
// of its type; the attribute definitions are those filed under the element's name.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_childrenDFA.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
struct QoXMLDataChildEntry;
class QoXMLVal_XMLValidator_1_0;
class QoXMLVal_elementdeclImpl;

class QoXMLVal_contentspec
{
public:
    enum : int32_t
    {
        ContentEMPTY = 1,
        ContentANY = 2,
        ContentMixed = 3,
        ContentChildren = 4,
    };
    explicit QoXMLVal_contentspec(QoXMLVal_elementdeclImpl* declaration) : declaration(declaration) {}
    QoXMLVal_contentspec(const QoXMLVal_contentspec&) = delete;
    QoXMLVal_contentspec& operator=(const QoXMLVal_contentspec&) = delete;
    virtual ~QoXMLVal_contentspec() = default;
    // One static text per kind; callers compare addresses.
    virtual const char16_t* GetKindId() const = 0;
    virtual bool Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator) = 0;
    // Depth 1 checks only this element's content; any other depth also validates its children.
    virtual void ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                                 QoXMLData** offending, int32_t depth) = 0;
    virtual int32_t GetContentType() const = 0;
    virtual void GetElementNames(std::vector<std::u16string>&) const {}
    // Editor queries over children [first, last): whether they may stand in this content (the
    // content need not be complete), and how many element children match from the start.
    virtual bool CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                                 QoXMLVal_XMLValidator_1_0* validator) const = 0;
    virtual bool CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                                       int32_t& count) const = 0;
    // The element names that may stand at cursor among children [first, last), appended to names
    // (each once) with, in flags, 1 for a name the model requires there and 0 for an optional one;
    // mode as for the automaton's insertable tokens. Answers the size of names; EMPTY adds nothing.
    virtual int32_t ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                        QoXMLDataChildEntry* last, int32_t mode, std::vector<uint8_t>* flags,
                                        std::vector<std::u16string>* names,
                                        QoXMLVal_XMLValidator_1_0* validator) const;
    // The place ListAllowedElements answers from at cursor, as a key: for element content the state
    // the children before the cursor lead to, with the mode and, where the mode looks at them, the
    // names that follow; one key for content that offers the same names everywhere. Raises what
    // ListAllowedElements raises; answers 1.
    virtual int32_t GetAllowedPlace(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                    QoXMLDataChildEntry* last, int32_t mode, std::u16string& key,
                                    QoXMLVal_XMLValidator_1_0* validator) const;

protected:
    QoXMLVal_elementdeclImpl* declaration;
};

class QoXMLVal_EMPTY final : public QoXMLVal_contentspec
{
public:
    using QoXMLVal_contentspec::QoXMLVal_contentspec;
    const char16_t* GetKindId() const override;
    bool Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator) override;
    void ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData** offending,
                         int32_t depth) override;
    int32_t GetContentType() const override { return ContentEMPTY; }
    bool CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                         QoXMLVal_XMLValidator_1_0* validator) const override;
    bool CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                               int32_t& count) const override;
};

class QoXMLVal_ANY final : public QoXMLVal_contentspec
{
public:
    using QoXMLVal_contentspec::QoXMLVal_contentspec;
    const char16_t* GetKindId() const override;
    bool Initialize(QoXMLData*, QoXMLVal_XMLValidator_1_0*) override { return true; }
    void ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData** offending,
                         int32_t depth) override;
    int32_t GetContentType() const override { return ContentANY; }
    bool CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                         QoXMLVal_XMLValidator_1_0* validator) const override;
    bool CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                               int32_t& count) const override;
    int32_t ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                QoXMLDataChildEntry* last, int32_t mode, std::vector<uint8_t>* flags,
                                std::vector<std::u16string>* names,
                                QoXMLVal_XMLValidator_1_0* validator) const override;
};

class QoXMLVal_Mixed final : public QoXMLVal_contentspec
{
public:
    using QoXMLVal_contentspec::QoXMLVal_contentspec;
    const char16_t* GetKindId() const override;
    bool Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator) override;
    void ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData** offending,
                         int32_t depth) override;
    int32_t GetContentType() const override { return ContentMixed; }
    bool CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                         QoXMLVal_XMLValidator_1_0* validator) const override;
    bool CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                               int32_t& count) const override;
    int32_t ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                QoXMLDataChildEntry* last, int32_t mode, std::vector<uint8_t>* flags,
                                std::vector<std::u16string>* names,
                                QoXMLVal_XMLValidator_1_0* validator) const override;
    void GetElementNames(std::vector<std::u16string>& out) const override
    {
        out.insert(out.end(), nameList.begin(), nameList.end());
    }
    bool Allows(const std::u16string& name) const { return names.count(name) != 0; }

private:
    std::set<std::u16string> names;
    std::vector<std::u16string> nameList;
};

class QoXMLVal_children final : public QoXMLVal_contentspec
{
public:
    using QoXMLVal_contentspec::QoXMLVal_contentspec;
    const char16_t* GetKindId() const override;
    bool Initialize(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator) override;
    void ValidateContent(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData** offending,
                         int32_t depth) override;
    int32_t GetContentType() const override { return ContentChildren; }
    bool CheckChildRange(QoXMLDataChildEntry* first, QoXMLDataChildEntry* last,
                         QoXMLVal_XMLValidator_1_0* validator) const override;
    bool CountMatchingChildren(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator,
                               int32_t& count) const override;
    int32_t ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                QoXMLDataChildEntry* last, int32_t mode, std::vector<uint8_t>* flags,
                                std::vector<std::u16string>* names,
                                QoXMLVal_XMLValidator_1_0* validator) const override;
    int32_t GetAllowedPlace(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor, QoXMLDataChildEntry* last,
                            int32_t mode, std::u16string& key, QoXMLVal_XMLValidator_1_0* validator) const override;
    void GetElementNames(std::vector<std::u16string>& out) const override;
    // The automaton, built at its first use from the model copied at load.
    QoXMLVal_childrenDFA* GetAutomaton() const;
    // The model's top group in the DTD tree (the declaration's own node when the model was read
    // again from an expansion, whose fragment does not outlive the declaration).
    QoXMLData* GetModelNode() const { return modelNode; }

private:
    // Steps the cursor over the children before the position, raising what breaks the content, and
    // collects the names of the element children from the position on when the mode looks at them.
    void StepChildrenBefore(QoDFACursor& run, QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                            QoXMLDataChildEntry* last, int32_t mode,
                            std::vector<std::pair<std::u16string, std::u16string>>& following) const;

    // The model copied at load, until the automaton made at the first use takes it over.
    mutable QoXMLVal_childrenDFA::Model model;
    bool hasModel = false;
    mutable std::unique_ptr<QoXMLVal_childrenDFA> automaton;
    mutable std::once_flag built;
    QoXMLData* modelNode = nullptr;
};

class QoXMLVal_elementdeclImpl final : public QoXMLVal_DTDComponentImpl
{
public:
    enum : uint64_t
    {
        HasIDAttribute = 1,
        HasNotationAttribute = 2,
    };
    using QoXMLVal_DTDComponentImpl::QoXMLVal_DTDComponentImpl;
    ~QoXMLVal_elementdeclImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetElementDeclClass(); }
    // Builds the content specification and adopts the attribute definitions filed before the
    // declaration; true when there is a content specification.
    bool Load(QoXMLData* declaration) override;
    QoXMLData* Validate(QoXMLData* element) override;
    void ValidateElement(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator, QoXMLData** offending,
                         int32_t depth);
    void ValidateAttributes(QoXMLData* element, QoXMLVal_XMLValidator_1_0* validator);
    // Checks the one-ID and one-NOTATION rules for a definition of this element's attributes.
    void AddAttributeDecl(const QoSymbol& definition);

    int32_t GetContentType() const { return contentSpec ? contentSpec->GetContentType() : 0; }
    QoXMLVal_contentspec* GetContentSpec() const { return contentSpec.get(); }
    void GetElementNames(std::vector<std::u16string>& out) const;
    // The editors' question; a record the content specification raises is kept by the validator's
    // owner and the answer is 0.
    int32_t ListAllowedElements(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor,
                                QoXMLDataChildEntry* last, int32_t mode, std::vector<uint8_t>* flags,
                                std::vector<std::u16string>* names,
                                QoXMLVal_XMLValidator_1_0* validator) const;
    // The place ListAllowedElements answers from (see the content specification's); a record the
    // content specification raises is kept by the validator's owner and the answer is -1.
    int32_t GetAllowedPlace(QoXMLDataChildEntry* first, QoXMLDataChildEntry* cursor, QoXMLDataChildEntry* last,
                            int32_t mode, std::u16string& key, QoXMLVal_XMLValidator_1_0* validator) const;
    // A new particle over the content specification; the shared null particle without one.
    QoXMLVal_contentparticle GetParticle() const;
    const std::vector<QoSymbol>& GetAttributeDeclList() const { return attributeList; }
    // Whether the element type's own text may hold nothing but white space.
    bool IsElementContent() const { return GetContentType() == QoXMLVal_contentspec::ContentChildren; }

    static const QoSymbolImplClass* GetElementDeclClass();
    // Raises a record about one of the element's nodes; its position is the given definition, or
    // this declaration when none is given.
    [[noreturn]] void Raise(QoXMLVal_XMLValidator_1_0* validator, int32_t kind, int32_t line,
                            const char16_t* clause, const QoSymbol& value, QoXMLData* at,
                            const QoSymbol& position = QoSymbol()) const;
    // A handle of this declaration.
    QoSymbol GetSelf() const;

    // The element type declaration node; false without a content specification.
    bool WriteDTDNode(QoXMLData*& node, QoXMLDataStore* store,
                      const QoXMLVal_DTDConversionContext* context) override;
    // An "xs:element" holding its complex type, or at depth 0 in mode 101 the named "xs:complexType".
    bool WriteXMLSchema(QoXMLData*& node, QoXMLDataStore* store, const QoXMLVal_DTDConversionContext* context,
                        std::set<std::u16string>& names, int32_t depth) override;
    using QoXMLVal_DTDComponentImpl::GenerateDTD;
    // The element type declaration, then one attribute-list node per attribute definition; nothing
    // (and true) without a content specification, false when a definition cannot be written.
    bool GenerateDTD(QoXMLDataNodeVector& nodes, QoXMLDataStore* store,
                     const QoXMLVal_DTDConversionContext* context);

private:
    void BuildContentSpec(QoXMLData* declaration);

    uint64_t declFlags = 0;
    std::vector<QoSymbol> attributeList;
    std::set<std::u16string> attributeNames;
    std::unique_ptr<QoXMLVal_contentspec> contentSpec;
};

namespace qoelementdecl_detail
{
// The model as written, with the parameter-entity references among its names expanded; answers
// whether there was one.
bool WriteExpandedModel(QoXMLData* node, QoXMLVal_XMLValidator_1_0* validator, std::u16string& out);
} // namespace qoelementdecl_detail

void CreateElementDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node,
                       QoXMLVal_XMLValidator_1_0* validator);
// Null for an empty handle or another class.
QoXMLVal_elementdeclImpl* GetElementDecl(const QoSymbol& handle);
