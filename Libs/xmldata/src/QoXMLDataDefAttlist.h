/*
 * Models one node of an attribute list as a type code on top of the common declaration node. The
 * code decides what the name, text and editing overrides answer, so changing it changes what the
 * node shows without touching its stored strings.
 */
#pragma once

// An attribute-list declaration, broken down: a node of type code 0 per attribute definition, named by
// the element, whose children are the pieces of the definition, each with its own code.

#include "Libs/xmldata/src/QoXMLDataDef.h"

class QoXMLDataDefAttlist : public QoXMLDataDef
{
public:
    // The numbers index the table of names and texts and are written as an offset from '0', so
    // renumbering would change both; a new code needs a table row at the same index.
    enum : int32_t
    {
        TypeDefinition = 0,
        TypeAttributeName = 1,
        TypeCDATA = 2,
        TypeID = 3,
        TypeIDREF = 4,
        TypeIDREFS = 5,
        TypeENTITY = 6,
        TypeENTITIES = 7,
        TypeNMTOKEN = 8,
        TypeNMTOKENS = 9,
        TypeNOTATION = 10,
        TypeEnumeration = 11,
        TypeKeptAsText = 12,
        TypeValue = 13,
        TypeRequired = 14,
        TypeImplied = 15,
        TypeFixed = 16,
        TypeDefault = 17,
        TypeDeclarationText = 18,
    };

    using QoXMLDataDef::QoXMLDataDef;
    QoXMLDataDefAttlist(const QoXMLDataDefAttlist&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    const char16_t* GetName() const override;
    bool IsNameEditable() const override;
    const char16_t* GetText() const override;
    bool HasText() const override;
    bool HasNoText() const override { return !HasText(); }
    void GetTypeCodeText(QoString& out) const override;
    void SetTypeCodeFromText(const char16_t* value) override;
    int32_t GetKind() const override { return QoXMLDataKind::DefAttlist; }
    const char16_t* GetKindName() const override { return u"DOCTYPE-ATTLIST"; }
    bool MergesTextChildren() const override { return true; }

    int32_t GetTypeCode() const noexcept { return typeCode; }
    void SetTypeCode(int32_t code) noexcept { typeCode = code; }

private:
    // A new node starts as an attribute definition.
    int32_t typeCode = 0;
};
