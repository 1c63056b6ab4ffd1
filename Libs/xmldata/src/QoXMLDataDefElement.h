#pragma once

// An element declaration or one of its content particles. The type code says what the node is; a
// group has particles as children, a name particle carries the referenced element name.

#include "Libs/xmldata/src/QoXMLDataDef.h"

class QoXMLDataDefElement : public QoXMLDataDef
{
public:
    enum : int32_t
    {
        TypePCData = 0,
        TypeMixed = 1,
        TypeSequence = 2,
        TypeChoice = 3,
        TypeEmpty = 4,
        TypeAny = 5,
        TypeText = 6,
        TypeName = 7,
    };
    enum : int32_t
    {
        OccursOnce = 0,
        OccursOptional = 1,   // ?
        OccursOneOrMore = 2,  // +
        OccursZeroOrMore = 3, // *
    };

    using QoXMLDataDef::QoXMLDataDef;
    QoXMLDataDefElement(const QoXMLDataDefElement&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    const char16_t* GetName() const override;
    bool IsNameEditable() const override;
    // Sets the text to the description of the effective type code and returns it.
    const char16_t* GetText() const override;
    bool HasText() const override;
    bool HasNoText() const override { return !HasText(); }
    bool CanContainKind(int32_t kind) const override { return kind == QoXMLDataKind::DefElement; }
    void GetTypeCodeText(QoString& out) const override;
    void SetTypeCodeFromText(const char16_t* value) override;
    int32_t GetKind() const override { return QoXMLDataKind::DefElement; }
    const char16_t* GetKindName() const override { return u"DOCTYPE-ELEMENT"; }
    bool MergesTextChildren() const override { return false; }

    int32_t GetTypeCode() const noexcept { return typeCode; }
    void SetTypeCode(int32_t code) noexcept { typeCode = code; }
    int32_t GetOccurrence() const noexcept { return occurrence; }
    void SetOccurrence(int32_t code) noexcept { occurrence = code; }
    // The code the node stands for where it is (inContext) or as stored.
    int32_t GetEffectiveTypeCode(bool inContext) const;

private:
    bool IsUnderElementDeclaration() const;

    int32_t typeCode = 0;
    int32_t occurrence = 0;
};
