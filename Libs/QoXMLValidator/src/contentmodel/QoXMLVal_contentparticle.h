#pragma once

// Content particles: the content model of a DTD element declaration seen as a tree of groups and
// element names, the way the editors and the metadata see the particles of a schema. A particle
// stands for a whole content specification or one group of a model; a name particle for one name.
// Particles are made afresh on every query and point into the DTD tree, which outlives them.

#include <cstdint>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;
class QoXMLVal_contentspec;
class QoXMLVal_XMLValidator_1_0;

// Group kinds, the codes of the model-group metadata.
enum QoXMLValContentModelCode : int32_t
{
    QoContentModelNone = 0,
    QoContentModelEmpty = 0x40000,
    QoContentModelAll = 0x80000,
    QoContentModelMixed = 0x100000,
    QoContentModelChoice = 0x200000,
    QoContentModelSequence = 0x400000,
};

class QoXMLVal_contentparticleImpl final : public QoXMLVal_ValidationComponentImpl
{
public:
    QoXMLVal_contentparticleImpl() = default;
    QoXMLVal_contentparticleImpl(QoXMLData* node, const QoXMLVal_contentspec* spec,
                                 const QoSymbol& declarationSpaces, QoXMLVal_XMLValidator_1_0* validator)
        : node(node), spec(spec), declarationSpaces(declarationSpaces), validator(validator)
    {
    }

    const QoSymbolImplClass* GetClass() const override { return GetContentParticleClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return node; }
    uint64_t GetHash() const override { return reinterpret_cast<uintptr_t>(this); }
    bool Equals(const QoSymbol& other) const override { return other.GetPointer() == this; }
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    bool GenerateDTD(QoXMLDataNodeVector&, QoXMLData*, uint32_t) override { return false; }
    bool GenerateXMLSchema(QoXMLDataNodeVector&, QoXMLData*, QoXMLData*) override { return false; }

    static const QoSymbolImplClass* GetContentParticleClass();

    QoXMLData* node = nullptr;
    const QoXMLVal_contentspec* spec = nullptr;
    QoSymbol declarationSpaces; // the validator's spaces; names are found under "/elementdecl"
    QoXMLVal_XMLValidator_1_0* validator = nullptr;
};

class QoXMLVal_contentparticle_nameImpl final : public QoXMLVal_ValidationComponentImpl
{
public:
    QoXMLVal_contentparticle_nameImpl() = default;
    QoXMLVal_contentparticle_nameImpl(const QoSymbol& declaration, QoXMLData* nameNode)
        : declaration(declaration), nameNode(nameNode)
    {
    }

    const QoSymbolImplClass* GetClass() const override { return GetNameParticleClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    // The declaration's node, not the name's.
    QoXMLData* GetXMLData() const override;
    uint64_t GetHash() const override { return declaration.IsNull() ? 0 : declaration.GetHash(); }
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    bool GenerateDTD(QoXMLDataNodeVector&, QoXMLData*, uint32_t) override { return false; }
    bool GenerateXMLSchema(QoXMLDataNodeVector&, QoXMLData*, QoXMLData*) override { return false; }

    static const QoSymbolImplClass* GetNameParticleClass();

    QoSymbol declaration; // empty for an undeclared name
    QoXMLData* nameNode = nullptr;
};

// Handles; every operation answers the stated value for an empty handle or one of another class.
class QoXMLVal_contentparticle : public QoSymbol
{
public:
    QoXMLVal_contentparticle() = default;
    QoXMLVal_contentparticle(const QoSymbol& other) : QoSymbol(other) {}
    // A nested group of a model.
    QoXMLVal_contentparticle(QoXMLData* group, const QoSymbol& declarationSpaces,
                             QoXMLVal_XMLValidator_1_0* validator);

    // The particle of a whole content specification; its node is the model's when the content is
    // element content, else none.
    static QoXMLVal_contentparticle Make(const QoXMLVal_contentspec* spec, const QoSymbol& declarationSpaces,
                                         QoXMLVal_XMLValidator_1_0* validator);
    // Shared by every empty declaration; made on first use.
    static const QoXMLVal_contentparticle& GetNull();

    QoXMLVal_contentparticleImpl* GetImpl() const;
    int32_t GetGroupKind() const;
    int32_t GetMinOccurs() const;
    int32_t GetMaxOccurs() const; // -1 for unbounded
    bool IsEmptiable() const;
    // Groups and declared names are counted; an undeclared name goes only into the list, as a name
    // particle over the empty declaration.
    int32_t GetChildren(std::vector<QoSymbol>* list) const;
};

class QoXMLVal_contentparticle_name : public QoSymbol
{
public:
    QoXMLVal_contentparticle_name() = default;
    QoXMLVal_contentparticle_name(const QoSymbol& other) : QoSymbol(other) {}
    QoXMLVal_contentparticle_name(const QoSymbol& declaration, QoXMLData* nameNode);

    QoXMLVal_contentparticle_nameImpl* GetImpl() const;
    int32_t GetMinOccurs() const;
    int32_t GetMaxOccurs() const;
    bool IsOptional() const;
    std::u16string GetNameText() const;
    // The declaration of the name; an empty handle when it is not declared.
    QoSymbol GetElementDecl() const;
};
