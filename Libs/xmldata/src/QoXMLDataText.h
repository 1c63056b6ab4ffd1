/*
 * Holds a text node in two forms, the stored text and a pointer to its expanded value. GetValue
 * prefers the expanded value and falls back to the stored text, so whatever replaces the text must
 * also clear the pointer.
 */
#pragma once

// Character data as written in the source, with its expanded value.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataText : public QoXMLDataVarText
{
public:
    QoXMLDataText() noexcept = default;
    explicit QoXMLDataText(QoXMLDataStore* store) : QoXMLDataVarText(store) {}
    QoXMLDataText(const char16_t* text, QoXMLDataStore* store);
    QoXMLDataText(const QoXMLDataText&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    void ResetDerivedState() override;
    const char16_t* GetName() const override { return u"Text"; }
    bool HasFixedName() const override { return true; }
    void SetTextN(const char16_t* value, long long length) override;
    // Null alone means that there is no expanded value; an expanded value that is an empty string
    // is still returned.
    const char16_t* GetValue() override { return expandedValue ? expandedValue : text; }
    int32_t GetKind() const override { return QoXMLDataKind::Text; }
    const char16_t* GetKindName() const override { return u"Text"; }
    void SetValuePointer(const char16_t* value) override { expandedValue = value; }

    const char16_t* GetExpandedValue() const noexcept { return expandedValue; }
    const char16_t* RecomputeValue();

private:
    // Kept as a bare pointer that the node does not free, and a copied node points at the same
    // characters.
    const char16_t* expandedValue = nullptr;
};
