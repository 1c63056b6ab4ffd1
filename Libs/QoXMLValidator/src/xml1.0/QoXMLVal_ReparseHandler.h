#pragma once

// Re-parsing of DTD nodes whose meaning depends on parameter entities. The scanner keeps parameter-
// entity references inside declarations as written and conditional sections as raw text; before
// such a node is validated it is written back as text with the references replaced (conditional
// sections flattened: INCLUDE keeps its content, IGNORE drops it) and scanned again into fresh
// declaration nodes.

#include <cstdint>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLData;

class QoXMLVal_ReparseHandler
{
public:
    explicit QoXMLVal_ReparseHandler(QoXMLVal_XMLValidator_1_0* validator) : validator(validator) {}
    QoXMLVal_ReparseHandler(const QoXMLVal_ReparseHandler&) = delete;
    QoXMLVal_ReparseHandler& operator=(const QoXMLVal_ReparseHandler&) = delete;
    virtual ~QoXMLVal_ReparseHandler() = default;

    // The node to validate: a fresh tree, the node itself, or null when nothing is left.
    virtual QoXMLData* Reparse(QoXMLData* node);
    // The text scanned in the context of the node: as DTD declarations in the DTD context, else as
    // entity content. Null for an empty text.
    virtual QoXMLData* ParseText(const QoSymbol& text, QoXMLData* node, bool flags);
    virtual std::u16string& BuildDeclarationText(std::u16string& out, QoXMLData* node);
    virtual bool NeedsDTDReparse(QoXMLData* node);
    virtual bool NeedsContentReparse(QoXMLData* node);
    virtual void WriteElementDecl(QoXMLData* node, QoXMLValTextPieces& pieces);
    virtual void WriteContentSpec(QoXMLData* node, QoXMLValTextPieces& pieces);
    virtual void WriteAttlistDecl(QoXMLData* node, QoXMLValTextPieces& pieces);
    virtual void WriteAttDefs(QoXMLData* node, QoXMLValTextPieces& pieces);
    virtual void WriteText(QoXMLData* node, QoXMLValTextPieces& pieces);
    // Flattens the first conditional section of the text.
    virtual void WriteConditionalSection(const std::u16string& text, QoXMLValTextPieces& pieces);

private:
    std::u16string ExpandOnce(const std::u16string& text, int32_t context);
    // Whether a part whose expansion is no name changed the declaration.
    bool PartChanges(const std::u16string& written, bool nameToken);
    // PartChanges of a name as written, read in place where it cannot change.
    bool NameChanges(const char16_t* name);
    // Whether text, in the validator's mode, expands and trims to itself.
    bool StandsForItself(std::u16string_view text) const;
    bool ParticleNeedsReparse(QoXMLData* particle);
    bool IsSingleName(const std::u16string& text);

    QoXMLVal_XMLValidator_1_0* validator;
    QoSymbol kept;
};
