#include "Libs/xmldata/src/QoXMLDataDefElement.h"

namespace
{
// Descriptions of the groups and particles by type code (2, 3, 7) and occurrence (0 to 3).
const char16_t* const GroupDescriptions[3][4] = {
    {u"sequence of", u"0 or 1 sequence of", u"1 or more sequence of", u"0 or more sequence of"},
    {u"choice of", u"0 or 1 choice of", u"1 or more choice of", u"0 or more choice of"},
    {u"", u"0 or 1 ", u"1 or more ", u"0 or more "},
};

// Reads one code unit as a code: false for a unit below '0', which ends the reading.
bool ReadCodeUnit(char16_t unit, int32_t& code)
{
    if (unit < u'0')
        return false;
    code = static_cast<int32_t>(unit - u'0');
    return true;
}
} // namespace

QoXMLData* QoXMLDataDefElement::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

bool QoXMLDataDefElement::IsUnderElementDeclaration() const
{
    return parent != nullptr && parent->GetKind() == QoXMLDataKind::DefElement;
}

int32_t QoXMLDataDefElement::GetEffectiveTypeCode(bool inContext) const
{
    if (!inContext || parent == nullptr)
        return typeCode;
    if (HasChildren())
    {
        // A group with children is a sequence unless it says otherwise.
        return typeCode == TypeMixed || typeCode == TypeSequence || typeCode == TypeChoice ? typeCode
                                                                                           : TypeSequence;
    }
    if (IsUnderElementDeclaration())
        return TypeName;
    switch (typeCode)
    {
    case TypePCData:
    case TypeEmpty:
    case TypeAny:
    case TypeText:
        return typeCode;
    default:
        return TypePCData;
    }
}

const char16_t* QoXMLDataDefElement::GetName() const
{
    if (HasChildren() && IsUnderElementDeclaration())
        return EmptyText();
    return name;
}

bool QoXMLDataDefElement::IsNameEditable() const
{
    return !(IsUnderElementDeclaration() && GetEffectiveTypeCode(true) != TypeName);
}

const char16_t* QoXMLDataDefElement::GetText() const
{
    const char16_t* description = nullptr;
    int32_t code = GetEffectiveTypeCode(true);
    switch (code)
    {
    case TypePCData:
        description = u"#PCDATA";
        break;
    case TypeMixed:
        description = u"#PCDATA and any of";
        break;
    case TypeEmpty:
        description = u"EMPTY";
        break;
    case TypeAny:
        description = u"ANY";
        break;
    case TypeSequence:
    case TypeChoice:
    case TypeName:
    {
        int row = code == TypeSequence ? 0 : code == TypeChoice ? 1 : 2;
        int column = occurrence >= OccursOnce && occurrence <= OccursZeroOrMore ? occurrence : OccursOnce;
        description = GroupDescriptions[row][column];
        break;
    }
    default:
        // Content kept as text, and codes nobody defined: the text as it is.
        return text;
    }
    // The description is the node's text from now on; the constants need no pool.
    const_cast<QoXMLDataDefElement*>(this)->text = description;
    return text;
}

bool QoXMLDataDefElement::HasText() const
{
    return GetEffectiveTypeCode(true) == TypeText;
}

void QoXMLDataDefElement::GetTypeCodeText(QoString& out) const
{
    out.Clear();
    out.AppendChar(static_cast<char16_t>(u'0' + GetEffectiveTypeCode(true)));
    out.AppendChar(static_cast<char16_t>(u'0' + occurrence));
}

void QoXMLDataDefElement::SetTypeCodeFromText(const char16_t* value)
{
    if (value == nullptr || !ReadCodeUnit(value[0], typeCode))
        return;
    ReadCodeUnit(value[1], occurrence);
}
