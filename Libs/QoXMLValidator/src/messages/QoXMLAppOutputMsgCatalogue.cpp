/*
 * Expands the rows of the .inc into one constant table and answers questions about a message kind
 * from its row. The text classes call these functions with their own kind, so behaviour that
 * differs between kinds sits in the row's columns and flags instead of in the classes. A lookup is
 * a plain array index without a range check, so QoXMLMsgKind::Count must not be passed as a kind.
 * Nothing here changes the table; results are built anew or written to the caller's array.
 */
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.h"

#include "resources/resource.h"

// The Field column of a row is pasted onto QO_MSG_FIELD_, so a new recommendation named in the
// .inc needs a macro here before the table compiles.
#define QO_MSG_FIELD_None QoXMLMsgNoCitation
#define QO_MSG_FIELD_XML10 QoXMLSpecBaseURLs::XML10
#define QO_MSG_FIELD_Namespaces QoXMLSpecBaseURLs::Namespaces
#define QO_MSG_FIELD_SchemaStructures QoXMLSpecBaseURLs::SchemaStructures
#define QO_MSG_FIELD_SchemaDatatypes QoXMLSpecBaseURLs::SchemaDatatypes
#define QO_MSG_FIELD_XPointerFramework QoXMLSpecBaseURLs::XPointerFramework
#define QO_MSG_FIELD_XPointerXmlnsScheme QoXMLSpecBaseURLs::XPointerXmlnsScheme
#define QO_MSG_FIELD_XPointerElementScheme QoXMLSpecBaseURLs::XPointerElementScheme

// The enum and this table expand the same .inc in the same order, which is what makes the kind's
// value the index of its row.
const QoXMLMsgCatalogueRow QoXMLMsgCatalogueTable[static_cast<size_t>(QoXMLMsgKind::Count)] = {
#define QO_MSG_TEXT(Group, Kind, Base, Level, Ops, Order, Field, Anchor, Section, Flags, AltId)              \
    {u"" #Group "_" #Kind,                                                                                   \
     u"" #Group,                                                                                             \
     QoXMLMsgLineKind::Base,                                                                                 \
     IDS_MSG_##Group##_##Kind,                                                                               \
     Level,                                                                                                  \
     Ops,                                                                                                    \
     Order,                                                                                                  \
     QO_MSG_FIELD_##Field,                                                                                   \
     Anchor,                                                                                                 \
     Section,                                                                                                \
     Flags,                                                                                                  \
     AltId},
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.inc"
#undef QO_MSG_TEXT
};

namespace QoXMLMsgCatalogue
{
uint32_t MessageId(QoXMLMsgKind kind, int level, bool alternativeWording)
{
    const QoXMLMsgCatalogueRow& row = QoXMLMsgCatalogueRowOf(kind);
    // This test comes first, so for a kind worded by level the alternative wording has no effect.
    if (row.flags & QO_MSG_LEVEL_WORDING)
    {
        // Shown on its own, among collected lines, or as the line related to a collecting parent.
        switch (level)
        {
        case 3:
            return row.id;
        case 5:
            return IDS_MSG_Schema_rcase_NameAndTypeOK_1_collected;
        case 6:
            return IDS_MSG_Schema_rcase_NameAndTypeOK_1_related;
        default:
            return QoXMLAppOutputMsgLine::NoMessageId;
        }
    }
    if (alternativeWording && row.alternativeId != 0)
        return row.alternativeId;
    return row.id;
}

std::pair<QoString, QoString> SpecReference(QoXMLMsgKind kind, const QoXMLSpecBaseURLs& urls)
{
    const QoXMLMsgCatalogueRow& row = QoXMLMsgCatalogueRowOf(kind);
    // Must return before the lookup below, since QoXMLMsgNoCitation is -1 and would index in front
    // of the array.
    if (row.field == QoXMLMsgNoCitation)
        return MakeStringPair(nullptr, nullptr);
    QoString link = urls.urls[row.field];
    link.Append(row.anchor);
    return MakeStringPair(row.section, link.c_str());
}

size_t ArgumentOrder(QoXMLMsgKind kind, int level, uint8_t (&order)[8])
{
    const QoXMLMsgCatalogueRow& row = QoXMLMsgCatalogueRowOf(kind);
    size_t count = row.ops;
    // The number of arguments follows the wording that MessageId picks: two at levels 3 and 6, one
    // at level 5, none where there is no text.
    if (row.flags & QO_MSG_LEVEL_WORDING)
        count = level == 3 || level == 6 ? 2 : level == 5 ? 1 : 0;
    // An empty order means the operations fill the placeholders in their own sequence, so a count
    // of 3 writes 1, 2, 3.
    if (row.order[0] == 0)
    {
        for (size_t i = 0; i < count; ++i)
            order[i] = static_cast<uint8_t>(i + 1);
        return count;
    }
    size_t n = 0;
    // Here the length of the string sets the count, not ops or the level: "21" writes 2, 1 and
    // returns 2, so %1 is filled by operation 2. The bound of 8 is the size of the caller's array.
    for (const char* p = row.order; *p != 0 && n < 8; ++p)
        order[n++] = static_cast<uint8_t>(*p - '0');
    return n;
}

bool IsSummaryPart(QoXMLMsgKind kind)
{
    return (QoXMLMsgCatalogueRowOf(kind).flags & QO_MSG_SUMMARY_PART) != 0;
}

bool IsDerivationMessage(QoXMLMsgKind kind)
{
    return (QoXMLMsgCatalogueRowOf(kind).flags & QO_MSG_DERIVATION) != 0;
}

bool UsesShortWording(QoXMLMsgKind kind, const QoXMLAppOutputMsgLine& parent)
{
    // Under the line that says substitution groups were expanded, the line reads as its detail.
    return (QoXMLMsgCatalogueRowOf(kind).flags & QO_MSG_SHORT_WORDING) != 0 &&
           parent.GetMessageId(5) == IDS_MSG_Schema_cos_particle_restrict_2_1_collected;
}

std::pair<QoString, QoString> MakeStringPair(const char16_t* first, const char16_t* second)
{
    std::pair<QoString, QoString> pair;
    if (first != nullptr)
        pair.first = first;
    if (second != nullptr)
        pair.second = second;
    return pair;
}
} // namespace QoXMLMsgCatalogue
