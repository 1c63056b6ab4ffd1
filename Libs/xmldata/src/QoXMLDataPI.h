#pragma once

// A processing instruction: the name is the target, the text the data after it as written; the value
// is the data that the information set gives (line ends normalised) once it has been set.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataPI : public QoXMLDataVarNameAndText
{
public:
    QoXMLDataPI() noexcept = default;
    explicit QoXMLDataPI(QoXMLDataStore* store) : QoXMLDataVarNameAndText(store) {}
    QoXMLDataPI(const QoXMLDataPI&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    int32_t GetKind() const override { return QoXMLDataKind::PI; }
    const char16_t* GetKindName() const override { return u"Processing instruction"; }
    void ResetDerivedState() override;
    void SetTextN(const char16_t* value, long long length) override;
    const char16_t* GetValue() override { return value ? value : text; }
    void SetValuePointer(const char16_t* newValue) override { value = newValue; }

private:
    const char16_t* value = nullptr;
};
