#pragma once

// Declarations of a document type: the common base and the declarations that are kept as a name and
// the rest of their text (external IDs, entity and notation declarations).

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataDef : public QoXMLDataBaseStruct
{
public:
    using QoXMLDataBaseStruct::QoXMLDataBaseStruct;
    QoXMLDataDef(const QoXMLDataDef&) = default;
};

// SYSTEM or PUBLIC and the literals as written.
class QoXMLDataDefExternalID : public QoXMLDataDef
{
public:
    using QoXMLDataDef::QoXMLDataDef;
    QoXMLDataDefExternalID(const QoXMLDataDefExternalID&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    int32_t GetKind() const override { return QoXMLDataKind::ExternalID; }
    const char16_t* GetKindName() const override { return u"DOCTYPE-ExternalID"; }
};

class QoXMLDataDefEntity : public QoXMLDataDef
{
public:
    using QoXMLDataDef::QoXMLDataDef;
    QoXMLDataDefEntity(const QoXMLDataDefEntity&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    int32_t GetKind() const override { return QoXMLDataKind::DefEntity; }
    const char16_t* GetKindName() const override { return u"DOCTYPE-ENTITY"; }
};

class QoXMLDataDefNotation : public QoXMLDataDef
{
public:
    using QoXMLDataDef::QoXMLDataDef;
    QoXMLDataDefNotation(const QoXMLDataDefNotation&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    int32_t GetKind() const override { return QoXMLDataKind::DefNotation; }
    const char16_t* GetKindName() const override { return u"DOCTYPE-NOTATION"; }
};
