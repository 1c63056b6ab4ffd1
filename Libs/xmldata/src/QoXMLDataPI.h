#pragma once

// A processing instruction: the name is the target, the text the data after it.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataPI : public QoXMLDataVarNameAndText
{
public:
    QoXMLDataPI() noexcept = default;
    explicit QoXMLDataPI(QoXMLDataStore* store) : QoXMLDataVarNameAndText(store) {}
    QoXMLDataPI(const QoXMLDataPI&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    int32_t GetKind() const override { return QoXMLDataKind::PI; }
    const char16_t* GetKindName() const override { return u"Processing instruction"; }
};
