#pragma once

// The value of a union simple type: a set of member datatypes (not owned, ordered and made unique
// by their type names) and a private copy of the member that accepted the current text.

#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

class QoXSDatatypeUnion : public QoXSDatatype
{
public:
    QoXSDatatypeUnion() = default;
    QoXSDatatypeUnion(const QoXSDatatypeUnion& other);
    ~QoXSDatatypeUnion() override;

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override { return QoSymbol::GetEmpty(); }
    QoXSDatatype* Clone() const override { return new QoXSDatatypeUnion(*this); }
    // Equal when, at some position of the two member sets, both texts are equal member values.
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSAnySimpleType; }
    QoSymbol GetSampleText() const override { return QoSymbol::GetEmpty(); }
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    bool CheckValue(const char16_t**) override { return active != nullptr && active->IsValid(); }

    // The caller keeps the member, which must outlive the union; a second member of the same type
    // name is ignored.
    void AddMemberType(QoXSDatatype* member);
    const std::vector<QoXSDatatype*>& GetMembers() const { return members; }
    const QoXSDatatype* GetActiveMember() const { return active; }

private:
    std::vector<QoXSDatatype*> members;
    QoXSDatatype* active = nullptr;
};
