/*
 * Describes a tree node that is always named XML and has no text of its own. Kind, name and child
 * rule are constants returned by overrides, so a document can recognise and place the node by its
 * kind alone. Attributes are the one kind of child it accepts.
 */
#pragma once

// The XML or text declaration; its pseudo-attributes are attribute children.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataXML : public QoXMLDataBaseStruct
{
public:
    QoXMLDataXML() noexcept = default;
    explicit QoXMLDataXML(QoXMLDataStore* store) : QoXMLDataBaseStruct(store) {}
    QoXMLDataXML(const QoXMLDataXML&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    const char16_t* GetName() const override { return u"XML"; }
    bool HasFixedName() const override { return true; }
    bool HasText() const override { return false; }
    bool CanContainKind(int32_t kind) const override { return kind == QoXMLDataKind::Attribute; }
    int32_t GetKind() const override { return QoXMLDataKind::XMLDecl; }
    const char16_t* GetKindName() const override { return u"XML-Tag"; }
};
