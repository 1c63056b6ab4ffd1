#pragma once

// Element declarations: one component per xs:element that declares an element, top-level or local.
// A declaration resolves its type and its head, registers itself in the substitution groups of its
// heads, and checks src-element, e-props-correct and its value constraint. The reading helpers for
// QName-valued and plain attributes that every component uses live here too.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLVal_SchemaValidator_1_0;

// The QName of the attribute's text in the namespace context of its element: collapsed, split, an
// unprefixed name in the default namespace (the prefix is not kept: nothing reads it). Raises
// k_XMLNC_NSProduction for a malformed name and src-qname "1.1" for an undeclared prefix.
QoXSQNameParts ReadQNameAttribute(const QoXMLVal_SchemaComponentImpl* component, QoXMLData* attribute);
// The text of the element's unqualified attribute, collapsed on request; empty when absent.
QoSymbol ReadAttributeText(const QoXMLVal_SchemaComponentImpl* component, QoXMLData* element,
                           const char16_t* localName, bool collapse);
// "true" or "1" after collapsing; the default when the attribute is absent.
bool ReadBooleanAttribute(QoXMLData* element, const char16_t* localName, bool absent);
// The same for an attribute already found (null: absent).
bool ReadBooleanValue(QoXMLData* attribute, bool absent);

// The value and the variety ("default" or "fixed") of a value-constraint pair; empty for none.
QoSymbol ValueConstraintValue(const QoSymbol& pair);
QoSymbol ValueConstraintVariety(const QoSymbol& pair);
bool IsFixedConstraint(const QoSymbol& pair);

class QoXMLVal_ElementDeclarationImpl final : public QoXMLVal_SchemaComponentImpl
{
public:
    QoXMLVal_ElementDeclarationImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                    QoXMLVal_SchemaValidator* validator);
    ~QoXMLVal_ElementDeclarationImpl() override;

    const QoSymbolImplClass* GetClass() const override { return GetElementClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    const QoSymbol& GetComponentName() const override { return name; }
    const QoSymbol& GetTargetNamespace() const override;
    bool Equals(const QoSymbol& other) const override;
    uint64_t GetHash() const override;
    void ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) override;
    void CopyTo(QoXMLVal_SchemaComponentImpl& target, QoXMLVal_SchemaComponentImpl* newSchema) override;
    void ReadAttributes() override;
    void ReadChildren() override;
    void OnAddChild(const QoSymbol& child) override;
    void ResolveReferences() override;
    void PropagateMark(bool mark) override;
    void CheckRepresentationConstraints() override;
    void CheckComponentConstraints() override;
    void CompleteDefinition() override;

    // --- substitution groups ---
    // The declarations that may stand for this one: its registered members, and itself when asked
    // and not abstract. A local declaration has no members.
    QoSymbol GetSubstitutionGroup(bool includeSelf) const;
    // Whether a schema lists members of this declaration's group (a local one heads none): without
    // any, the group is the declaration alone, which callers then take without a set made for it.
    bool HasSubstitutionMembers() const;
    void RegisterSubstitutionMember(QoXMLVal_ElementDeclarationImpl* member);
    // Whether member may stand for this declaration (cos-equiv-derived-ok-rec); raises when asked.
    bool CheckSubstitutable(QoXMLVal_ElementDeclarationImpl* member, bool raise);
    // Type derivation OK under a blocking set: no method on the way from derived up to base is blocked
    // by the set, nor by a complex intermediate's own block set. A simple type derives from a union
    // through one of its member types.
    static bool IsDerivationAllowed(const QoSymbol& derived, const QoSymbol& base, uint32_t blocking,
                                    uint32_t methods);
    // The same along derived's chain of base types only.
    static bool IsDerivationAllowedAlongBases(const QoSymbol& derived, const QoSymbol& base,
                                              uint32_t blocking, uint32_t methods);
    bool HasItemHead() const;
    bool HasTupleHead() const;
    // Whether head lies on this declaration's chain of heads (itself not included).
    bool HasHead(const QoXMLVal_ElementDeclarationImpl* head) const;

    bool IsAbstract() const { return abstract; }
    bool IsNillable() const { return nillable; }
    void AddReference() { ++referenceCount; }
    uint32_t GetReferenceCount() const { return referenceCount; }

    static const QoSymbolImplClass* GetElementClass();
    void ForEachIdentityConstraint(void (QoXMLVal_SchemaComponentImpl::*step)());

    QoSymbol typeDefinition;
    QoSymbol localType;
    QoSymbol valueConstraint;
    bool nillable = false;
    QoSymbol identityConstraints;
    // The same definitions in document order.
    std::vector<QoSymbol> identityConstraintList;
    QoSymbol substitutionGroupAffiliation;
    uint32_t substitutionGroupExclusions = 0;
    uint32_t disallowedSubstitutions = 0;
    bool abstract = false;
    QoSymbol annotation;
    QoSymbol form;
    uint32_t referenceCount = 0;
    // The chain of heads runs into a circle: the schema fails, and the declaration joins no group.
    bool reachesHeadCircle = false;
    // The hash of the name, kept with the name and length it was worked out for; held, the name's
    // text cannot give its address to another while kept.
    mutable QoSymbol hashedName;
    mutable uint64_t hashedLength = 0;
    mutable uint64_t nameHash = 0;

    // The empty declaration copies are made into.
    QoXMLVal_ElementDeclarationImpl() = default;

private:
    // The attributes of the element that the representation check tests, as ReadAttributes found
    // them in its walk: bit i for the check's name i; known false until it has walked them.
    uint8_t statedForCheck = 0;
    bool statedForCheckKnown = false;

    bool HasHeadNamed(const char16_t* localName) const;
    // Whether test holds for a declaration on the chain of heads (this one not included).
    template <class Test> bool FindOnHeadChain(Test test) const;
    [[noreturn]] void Raise(int32_t kind, const char16_t* clause, const QoSymbol& value, int line,
                            QoXMLData* at = nullptr, const QoSymbol& other = QoSymbol()) const;
};

QoXMLVal_ElementDeclarationImpl* AsElementDeclaration(const QoSymbol& component);

class QoXMLVal_SchemaImpl;
// The members of the head's substitution group from the schema's links, in the order they registered:
// every non-abstract declaration below the head that may stand for it.
QoSymbol GatherSubstitutionGroup(const QoXMLVal_SchemaImpl& schema, QoXMLVal_ElementDeclarationImpl* head);

QoSymbol CreateElementDeclaration(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                  QoXMLVal_SchemaValidator* validator);

// Element Default Valid (Immediate) of the value against the type; raises cos-valid-default at the
// report item, or at the declaration's element when there is none.
bool CheckValidDefault(QoXMLVal_ElementDeclarationImpl* declaration, const QoSymbol& type,
                       const QoSymbol& value, QoXMLData* reportAt);

// Type derivation OK of either kind of type definition, without raising.
bool TypeIsValidlyDerivedFrom(const QoSymbol& derived, const QoSymbol& base, uint32_t blocking);
// Whether the type is, or derives by name from, the built-in of that local name.
bool TypeIsDerivedFrom(const QoSymbol& type, const char16_t* localName);
