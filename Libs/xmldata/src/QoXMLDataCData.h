/*
 * Keeps two strings per node, the inherited text as written and a separate expanded value, and
 * lets the second override the first when the value is asked for.
 */
#pragma once

// A CDATA section: the content between its delimiters, with its expanded value.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataCData : public QoXMLDataVarText
{
public:
    QoXMLDataCData() noexcept = default;
    explicit QoXMLDataCData(QoXMLDataStore* store) : QoXMLDataVarText(store) {}
    QoXMLDataCData(const QoXMLDataCData&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    void ReinternText() override;
    void ResetDerivedState() override;
    const char16_t* GetName() const override { return u"CData"; }
    bool HasFixedName() const override { return true; }
    // A null expandedValue means the text stands for itself; a non-null one wins even when it is
    // an empty string.
    const char16_t* GetValue() override { return expandedValue ? expandedValue : text; }
    int32_t GetKind() const override { return QoXMLDataKind::CData; }
    const char16_t* GetKindName() const override { return u"CData"; }
    // Stores the pointer alone, so the characters must outlive this node's use of them.
    void SetValuePointer(const char16_t* value) override { expandedValue = value; }

    const char16_t* GetExpandedValue() const noexcept { return expandedValue; }
    const char16_t* RecomputeValue();

private:
    const char16_t* expandedValue = nullptr;
};
