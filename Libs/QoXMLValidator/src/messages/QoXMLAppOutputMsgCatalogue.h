#pragma once

// The message catalogue: one row per kind of validation message (its text, the clause of the W3C
// recommendation it cites, its line kind and level, and the order in which its argument operations
// fill the placeholders of the text). The rows live in QoXMLAppOutputMsgCatalogue.inc; the text
// classes (QoXMLAppOutputMsgTextClasses.h) and this table are both made from them.

#include <cstdint>
#include <utility>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"

// The line base of the XML Schema messages. Its flag selects the second wording of the few kinds that
// have one; nothing sets it yet, so every message reads in its first wording.
class QoXMLAppOutputSchemaValidationErrorMsgLine : public QoXMLAppOutputValidationErrorMsgLine
{
public:
    bool UsesAlternativeWording() const { return alternativeWording != 0; }
    void SetAlternativeWording(bool on) { alternativeWording = on ? 1 : 0; }

private:
    uint8_t alternativeWording = 0;
};

// What a row says beyond its columns.
enum : uint8_t
{
    QO_MSG_SUMMARY_PART = 1,  // joins its parent's one-line text
    QO_MSG_DERIVATION = 2,    // a type-derivation main line
    QO_MSG_SHORT_WORDING = 4, // asks to be shown in its short wording under a parent that collects
    QO_MSG_LEVEL_WORDING = 8, // text and arguments depend on the level it is shown at
};

enum class QoXMLMsgLineKind : uint8_t
{
    ValidationError,
    SchemaValidationError,
    Info,
    Warning,
};

// The kinds of the catalogue, in table order.
enum class QoXMLMsgKind : uint16_t
{
#define QO_MSG_TEXT(Group, Kind, Base, Level, Ops, Order, Field, Anchor, Section, Flags, AltId)              \
    Group##_##Kind,
#include "Libs/QoXMLValidator/src/messages/QoXMLAppOutputMsgCatalogue.inc"
#undef QO_MSG_TEXT
    Count
};

struct QoXMLMsgCatalogueRow
{
    const char16_t* name;  // group and kind, "MAIN_attribute_badvalue"
    const char16_t* group; // "MAIN"
    QoXMLMsgLineKind line;
    uint32_t id;       // string-table id of the text
    uint8_t level;     // the level its constructor sets
    uint8_t ops;       // argument operations declared
    const char* order; // for placeholder i the argument operation filling it ('1'..'8'); "" = 1..ops
    int8_t field;      // QoXMLSpecBaseURLs entry of the cited recommendation, -1 for none
    const char16_t* anchor;
    const char16_t* section;
    uint8_t flags;
    uint32_t alternativeId; // the id of the second wording, 0 for none
};

inline constexpr int QoXMLMsgNoCitation = -1;

extern const QoXMLMsgCatalogueRow QoXMLMsgCatalogueTable[static_cast<size_t>(QoXMLMsgKind::Count)];

inline const QoXMLMsgCatalogueRow& QoXMLMsgCatalogueRowOf(QoXMLMsgKind kind)
{
    return QoXMLMsgCatalogueTable[static_cast<size_t>(kind)];
}

// The behaviour that every text class takes from its row.
namespace QoXMLMsgCatalogue
{
// The text id at that level; NoMessageId where a level-dependent kind has no text for the level.
uint32_t MessageId(QoXMLMsgKind kind, int level, bool alternativeWording);
// The section text and the base address of the cited recommendation followed by the anchor; two empty
// strings for a kind that cites nothing.
std::pair<QoString, QoString> SpecReference(QoXMLMsgKind kind, const QoXMLSpecBaseURLs& urls);
// For placeholders %1, %2 ... in turn, the argument operation that fills it (1-based); returns how
// many were written (at most 8).
size_t ArgumentOrder(QoXMLMsgKind kind, int level, uint8_t (&order)[8]);
bool IsSummaryPart(QoXMLMsgKind kind);
bool IsDerivationMessage(QoXMLMsgKind kind);
bool UsesShortWording(QoXMLMsgKind kind, const QoXMLAppOutputMsgLine& parent);
// Builds the pair from two zero-terminated texts; null gives the empty string.
std::pair<QoString, QoString> MakeStringPair(const char16_t* first, const char16_t* second);
} // namespace QoXMLMsgCatalogue

// The alternative-wording flag of a line, for the lines that have one.
inline bool QoXMLMsgAlternativeWording(const QoXMLAppOutputMsgLine& /*line*/)
{
    return false;
}
inline bool QoXMLMsgAlternativeWording(const QoXMLAppOutputSchemaValidationErrorMsgLine& line)
{
    return line.UsesAlternativeWording();
}
