#pragma once

// An element: qualified name, own text (its content when that is a single text), child list and the
// cached string value.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataElement : public QoXMLDataBaseStruct
{
public:
    QoXMLDataElement() noexcept = default;
    explicit QoXMLDataElement(QoXMLDataStore* store) : QoXMLDataBaseStruct(store) {}
    QoXMLDataElement(const char16_t* name, const char16_t* text, QoXMLDataStore* store);
    QoXMLDataElement(const QoXMLDataElement&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    void ResetDerivedState() override;
    void SetTextN(const char16_t* value, long long length) override;
    // The cached string value; else the own text while the store holds no information set; else the
    // character data of the subtree, pooled and cached.
    const char16_t* GetValue() override;
    bool CanContainKind(int32_t kind) const override;
    // Steps name namespaces through the document element's prefixes, or in full where it has none.
    void GetLocationPath(QoString& out, bool withPositions) const override;
    int32_t GetKind() const override { return QoXMLDataKind::Element; }
    const char16_t* GetKindName() const override { return u"Element"; }
    void SetValuePointer(const char16_t* value) override { cachedValue = value; }
    bool MergesTextChildren() const override { return true; }

    const char16_t* GetCachedValue() const noexcept { return cachedValue; }
    // Drops the cached value and computes it again.
    const char16_t* RecomputeValue();

private:
    const char16_t* cachedValue = nullptr;
};
