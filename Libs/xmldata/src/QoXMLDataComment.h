/*
 * Describes a leaf node that adds no data to QoXMLDataVarText and answers with a constant name and
 * kind.
 */
#pragma once

// A comment: the content between its delimiters.

#include "Libs/xmldata/src/QoXMLData.h"

class QoXMLDataComment : public QoXMLDataVarText
{
public:
    QoXMLDataComment() noexcept = default;
    explicit QoXMLDataComment(QoXMLDataStore* store) : QoXMLDataVarText(store) {}
    QoXMLDataComment(const QoXMLDataComment&) = default;

    QoXMLData* Clone(bool dropViewState) const override;
    // Copies the text but not the name, which is constant; includeDefaulted changes nothing here,
    // as it concerns children and a comment copies none.
    QoXMLData* CloneWithMap(QoXMLDataStore* target, bool recordOrigin, QoXMLDataCopyMap* map,
                            const QoXMLDataCopyFilter* filter, bool includeDefaulted) override;
    const char16_t* GetName() const override { return u"Comment"; }
    bool HasFixedName() const override { return true; }
    int32_t GetKind() const override { return QoXMLDataKind::Comment; }
    const char16_t* GetKindName() const override { return u"Comment"; }
};
