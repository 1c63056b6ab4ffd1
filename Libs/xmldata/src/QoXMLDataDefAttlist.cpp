/*
 * Gives each node of a broken-down attribute list its name and text from its type code: the code
 * indexes a table of fixed strings, and a null entry hands back the node's own string instead.
 * IsNameEditable and HasText answer true for just the codes whose name or text entry is null, so a
 * change to the table has to be matched there. The code also travels as a single character,
 * written and read by the last two methods.
 */
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"

namespace
{
struct PieceTexts
{
    const char16_t* name; // null: the node's name
    const char16_t* text; // null: the node's text
};

// Name and text of each piece, by type code.
const PieceTexts Pieces[] = {
    {nullptr, nullptr},          // 0 attribute definition
    {u"Name", nullptr},          // 1 attribute name
    {u"Type", u"CDATA"},         // 2
    {u"Type", u"ID"},            // 3
    {u"Type", u"IDREF"},         // 4
    {u"Type", u"IDREFS"},        // 5
    {u"Type", u"ENTITY"},        // 6
    {u"Type", u"ENTITIES"},      // 7
    {u"Type", u"NMTOKEN"},       // 8
    {u"Type", u"NMTOKENS"},      // 9
    {u"Type", u"NOTATION"},      // 10
    {u"Type", u"Choice"},        // 11 enumeration
    {u"Type", nullptr},          // 12 type kept as text
    {u"Values", nullptr},        // 13 enumeration or notation value
    {u"Presence", u"#REQUIRED"}, // 14
    {u"Presence", u"#IMPLIED"},  // 15
    {u"Presence", u"#FIXED"},    // 16
    {u"Default", nullptr},       // 17 default value
    {nullptr, nullptr},          // 18 declaration kept as text
};
constexpr int32_t PieceCount = sizeof(Pieces) / sizeof(Pieces[0]);
} // namespace

QoXMLData* QoXMLDataDefAttlist::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

const char16_t* QoXMLDataDefAttlist::GetName() const
{
    // SetTypeCodeFromText sets no upper limit, so the range is tested before indexing; a code such
    // as 19 falls back to the node's own name.
    if (typeCode < 0 || typeCode >= PieceCount || Pieces[typeCode].name == nullptr)
        return name;
    return Pieces[typeCode].name;
}

const char16_t* QoXMLDataDefAttlist::GetText() const
{
    if (typeCode < 0 || typeCode >= PieceCount || Pieces[typeCode].text == nullptr)
        return text;
    return Pieces[typeCode].text;
}

bool QoXMLDataDefAttlist::IsNameEditable() const
{
    return typeCode == TypeDefinition || typeCode == TypeDeclarationText;
}

bool QoXMLDataDefAttlist::HasText() const
{
    switch (typeCode)
    {
    case TypeDefinition:
    case TypeAttributeName:
    case TypeKeptAsText:
    case TypeValue:
    case TypeDefault:
    case TypeDeclarationText:
        return true;
    default:
        return false;
    }
}

void QoXMLDataDefAttlist::GetTypeCodeText(QoString& out) const
{
    out.Clear();
    // One character per code, counting on from '0': 9 gives '9', 10 gives ':' and 18 gives 'B'.
    out.AppendChar(static_cast<char16_t>(u'0' + typeCode));
}

void QoXMLDataDefAttlist::SetTypeCodeFromText(const char16_t* value)
{
    // An empty string stops here as well, since its terminator is below '0', and the code stays as
    // it was.
    if (value == nullptr || value[0] < u'0')
        return;
    typeCode = static_cast<int32_t>(value[0] - u'0');
}
