#pragma once

// Nodes that the information set holds beside the data tree: a notation or an unparsed entity of the
// DTD, and a reference to an entity that could not be expanded. Their texts point into the pools of
// the declaring document (or the node's store); they own nothing.

#include <cstdint>
#include <string>

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLValInfosetXMLData : public QoXMLData
{
public:
    QoXMLValInfosetXMLData(const char16_t* name, const char16_t* systemId, const char16_t* publicId,
                           const char16_t* location)
        : name(name), systemId(systemId), publicId(publicId), location(location)
    {
    }

    const char16_t* GetName() const override { return name != nullptr ? name : u""; }
    const char16_t* GetLocalName() const override { return GetName(); }
    const char16_t* GetSystemId() const noexcept { return systemId; }
    const char16_t* GetPublicId() const noexcept { return publicId; }
    const char16_t* GetLocation() const noexcept { return location; }

protected:
    QoXMLValInfosetXMLData(const QoXMLValInfosetXMLData& other) = default;

    const char16_t* name;
    const char16_t* systemId;
    const char16_t* publicId;
    const char16_t* location;
};

class QoXMLValInfosetXMLData_UnparsedEntity final : public QoXMLValInfosetXMLData
{
public:
    static constexpr int32_t Kind = 28;

    QoXMLValInfosetXMLData_UnparsedEntity(const char16_t* name, const char16_t* systemId,
                                          const char16_t* publicId, const char16_t* location,
                                          const char16_t* notationName)
        : QoXMLValInfosetXMLData(name, systemId, publicId, location), notationName(notationName)
    {
    }

    QoXMLData* Clone(bool /*dropViewState*/) const override
    {
        return new QoXMLValInfosetXMLData_UnparsedEntity(*this);
    }
    int32_t GetKind() const override { return Kind; }
    const char16_t* GetKindName() const override { return u"UnparsedEntity"; }
    const char16_t* GetNotationName() const noexcept { return notationName; }

private:
    QoXMLValInfosetXMLData_UnparsedEntity(const QoXMLValInfosetXMLData_UnparsedEntity&) = default;

    const char16_t* notationName;
};

// Kind and kind name are those of the notation declaration node it stands for.
class QoXMLValInfosetXMLData_Notation final : public QoXMLValInfosetXMLData
{
public:
    QoXMLValInfosetXMLData_Notation(const char16_t* name, const char16_t* systemId, const char16_t* publicId,
                                    const char16_t* location, QoXMLData* declaration)
        : QoXMLValInfosetXMLData(name, systemId, publicId, location), declaration(declaration)
    {
    }

    QoXMLData* Clone(bool /*dropViewState*/) const override
    {
        return new QoXMLValInfosetXMLData_Notation(*this);
    }
    int32_t GetKind() const override
    {
        return declaration != nullptr ? declaration->GetKind() : QoXMLDataKind::DefNotation;
    }
    const char16_t* GetKindName() const override
    {
        return declaration != nullptr ? declaration->GetKindName() : u"NotationDecl";
    }
    QoXMLData* GetDeclaration() const noexcept { return declaration; }

private:
    QoXMLValInfosetXMLData_Notation(const QoXMLValInfosetXMLData_Notation&) = default;

    QoXMLData* declaration;
};

// A reference to an entity whose content the information set does not hold. The name is kept by
// the node: it is made while building, when no pool may be at hand.
class QoXMLValInfosetXMLData_UnexpandedEntityReference : public QoXMLValInfosetXMLData
{
public:
    static constexpr int32_t Kind = 27;

    explicit QoXMLValInfosetXMLData_UnexpandedEntityReference(const char16_t* entityName)
        : QoXMLValInfosetXMLData(nullptr, nullptr, nullptr, nullptr), ownName(entityName ? entityName : u"")
    {
        name = ownName.c_str();
    }

    QoXMLData* Clone(bool /*dropViewState*/) const override
    {
        return new QoXMLValInfosetXMLData_UnexpandedEntityReference(ownName.c_str());
    }
    int32_t GetKind() const override { return Kind; }
    const char16_t* GetKindName() const override { return u"UnexpandedEntityReference"; }

protected:
    // For derived nodes whose name lives in storage that outlasts them.
    struct BorrowedName
    {
    };
    QoXMLValInfosetXMLData_UnexpandedEntityReference(const char16_t* entityName, BorrowedName)
        : QoXMLValInfosetXMLData(entityName, nullptr, nullptr, nullptr)
    {
    }

private:
    std::u16string ownName;
};
