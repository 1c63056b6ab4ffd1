#pragma once

// An attribute: qualified name, value as written between the quotes, and the expanded value.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataAttr : public QoXMLDataVarNameAndText
{
public:
    QoXMLDataAttr() noexcept = default;
    explicit QoXMLDataAttr(QoXMLDataStore* store) : QoXMLDataVarNameAndText(store) {}
    // Null name or value leaves that field empty.
    QoXMLDataAttr(const char16_t* name, const char16_t* value, QoXMLDataStore* store);
    QoXMLDataAttr(const QoXMLDataAttr&) = default;
    // A namespace declaration leaves the store's list of declarations with its node.
    ~QoXMLDataAttr() override;

    QoXMLData* Clone(bool dropViewState) const override;
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    void ResetDerivedState() override;
    void SetName(const char16_t* value) override;
    // Keeps the scope record of the parent element in step with the name.
    void SetNamePointer(const char16_t* value) override;
    void SetTextN(const char16_t* value, long long length) override;
    const char16_t* GetValue() override { return expandedValue ? expandedValue : text; }
    int32_t GetKind() const override { return QoXMLDataKind::Attribute; }
    const char16_t* GetKindName() const override { return u"Attribute"; }
    void SetValuePointer(const char16_t* value) override { expandedValue = value; }

    const char16_t* GetExpandedValue() const noexcept { return expandedValue; }
    const char16_t* RecomputeValue();

private:
    // True while this attribute stands in its parent's child list.
    bool IsListedInParent() const;

    const char16_t* expandedValue = nullptr;
};
