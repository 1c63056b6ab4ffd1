/*
 * Decides whether a DTD node has to be rebuilt with its references replaced, writes it back as
 * declaration text and has that text parsed. Reparse drives this: NeedsDTDReparse walks the node
 * and stops once the answer is known, BuildDeclarationText picks a writer by the kind of node, and
 * ParseText hands the joined text to the validator's owner. For element and attribute-list
 * declarations the test and the writers expand through the same ExpandOnce. The validator supplies
 * what they share: the mode, the state bits, the entity resolver and the name tables.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_ReparseHandler.h"

#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"

namespace qovalreparse_detail
{
constexpr const char16_t* SourceUnit = u"Libs\\QoXMLValidator\\src\\QoXMLVal_ReparseHandler";

// Does not return, so callers need no exit of their own after a failed check:
// WriteConditionalSection uses the bracket position right after testing it for npos.
[[noreturn]] void Raise(QoXMLVal_XMLValidator_1_0* validator, int32_t kind, int32_t line,
                        const char16_t* clause, const QoSymbol& value, const QoSymbol& detail = QoSymbol())
{
    RaiseValidationError(kind, SourceUnit, line, clause, QoXMLValidatorExceptionValue::Make(value, detail),
                         validator, GetUnknownNodeMarker());
}

// Turns null into an empty string, since a std::u16string must not be constructed from a null
// pointer. Results of GetName and GetText can thus be passed without a test.
std::u16string TextOf(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// Strips only the four XML white space characters; other Unicode blanks stay part of the text.
// Blank text gives an empty string. For " a b " first is 1 and last is 3, so 3 - 1 + 1 = 3 units
// remain: "a b".
std::u16string Trim(std::u16string_view text)
{
    const size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(u" \t\r\n");
    return std::u16string(text.substr(first, last - first + 1));
}

// Asks for at least eight units, the length of a section with a one-letter keyword and no content:
// "<![X[]]>". Only the opening is looked at; WriteConditionalSection checks the keyword and finds
// the end.
bool IsConditionalSection(std::u16string_view text)
{
    return text.size() > 7 && text.substr(0, 3) == u"<![";
}

// Sets a state bit for the life of the object and takes it away afterwards, also by an exception.
class StateBit
{
public:
    // Notes whether the bit was set before, so that an inner object for the same bit leaves it set
    // at its end and the outermost one clears it.
    StateBit(QoXMLVal_XMLValidator_1_0* v, uint8_t b)
        : validator(v), bit(b), wasSet((v->GetStateBits() & b) != 0)
    {
        validator->SetStateBits(static_cast<uint8_t>(validator->GetStateBits() | bit));
    }
    // A copy would clear the bit at the end of its own life while the first object still relies on
    // it.
    StateBit(const StateBit&) = delete;
    StateBit& operator=(const StateBit&) = delete;
    ~StateBit()
    {
        if (!wasSet)
            validator->SetStateBits(static_cast<uint8_t>(validator->GetStateBits() & ~bit));
    }

private:
    // Not owned. It must outlive this object, whose destructor writes the bits back.
    QoXMLVal_XMLValidator_1_0* validator;
    uint8_t bit;
    bool wasSet;
};

// What the particle is where it stands: a reference kept as a particle is a name there, whatever
// code the scanner left on it.
int32_t ElementCode(const QoXMLData* node)
{
    // The kind is tested before the downcast, which would be wrong for another node; such a node
    // gets -1.
    return node->GetKind() == QoXMLDataKind::DefElement
               ? static_cast<const QoXMLDataDefElement*>(node)->GetEffectiveTypeCode(true)
               : -1;
}

int32_t AttlistCode(const QoXMLData* node)
{
    return node->GetKind() == QoXMLDataKind::DefAttlist
               ? static_cast<const QoXMLDataDefAttlist*>(node)->GetTypeCode()
               : -1;
}
} // namespace qovalreparse_detail

namespace qvr = qovalreparse_detail;

std::u16string QoXMLVal_ReparseHandler::ExpandOnce(const std::u16string& text, int32_t context)
{
    // Text of the declarations without a reference stands for itself, as the resolver answers it.
    if (context == QoXMLVal_XMLValidator_1_0::ModeDTD && text.find_first_of(u"%&") == std::u16string::npos)
        return text;
    std::u16string out;
    validator->GetEntityResolver()->ExpandOnceToText(out, context, text.c_str(),
                                                     static_cast<long long>(text.size()), true);
    return out;
}

// In DTD mode NeedsDTDReparse may move the validator's current node, and nothing here moves it
// back. QoXMLVal_XMLValidator_1_0::ReparseNode does that, so a caller that comes here directly has
// to see to it.
QoXMLData* QoXMLVal_ReparseHandler::Reparse(QoXMLData* node)
{
    if (node == nullptr)
        return nullptr;
    const int32_t context = validator->GetMode();
    bool build = false;
    if (context == QoXMLVal_XMLValidator_1_0::ModeContent)
        build = NeedsContentReparse(node);
    else if (context == QoXMLVal_XMLValidator_1_0::ModeDTD)
        build = NeedsDTDReparse(node);
    if (!build)
        return node;
    std::u16string text;
    BuildDeclarationText(text, node);
    // Nothing left is a valid outcome, not an error: an IGNORE section with no text behind it, or
    // an attribute list without definitions, ends here.
    if (text.empty())
        return nullptr;
    return ParseText(QoSymbol(text), node, false);
}

// Takes the kind of parse from the validator's mode, not from the node. A text that is not null
// either gives a fragment or ends in an error carrying errorText, so a null result means a null
// text and nothing else.
QoXMLData* QoXMLVal_ReparseHandler::ParseText(const QoSymbol& text, QoXMLData* node, bool /*flags*/)
{
    if (text.IsNull())
        return nullptr;
    const int32_t kind = validator->GetMode() == QoXMLVal_XMLValidator_1_0::ModeDTD
                             ? QoXMLValidator::KindDTD
                             : QoXMLValidator::KindEntity;
    QoSymbol errorText;
    QoXMLData* fragment = nullptr;
    // Without an owner there is no parser to ask. The message is set by hand so that both failures
    // leave through the one raise below.
    if (QoXMLValidator* facade = validator->GetOwner())
        fragment = facade->ParseFragment(text, kind, errorText, node, false);
    else
        errorText = QoSymbol(u"no parser");
    if (fragment == nullptr)
        qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"reparse", errorText, text);
    return fragment;
}

// Gathers the pieces first and clears out only when they are complete, so an error raised by a
// writer leaves the caller's string as it was. A kind without a writer gives an empty text. The
// result refers to out itself.
std::u16string& QoXMLVal_ReparseHandler::BuildDeclarationText(std::u16string& out, QoXMLData* node)
{
    QoXMLValTextPieces pieces;
    switch (node->GetKind())
    {
    case QoXMLDataKind::Text:
    case QoXMLDataKind::DTDFragment:
        WriteText(node, pieces);
        break;
    case QoXMLDataKind::DefElement:
        WriteElementDecl(node, pieces);
        break;
    case QoXMLDataKind::DefAttlist:
        WriteAttlistDecl(node, pieces);
        break;
    default:
        break;
    }
    out.clear();
    for (const std::u16string& piece : pieces)
        out += piece;
    return out;
}

bool QoXMLVal_ReparseHandler::NeedsContentReparse(QoXMLData* /*node*/)
{
    // Content is validated where it stands. The walk has made the node its current one already, and
    // the validator puts its current node back after a reparse.
    return false;
}

bool QoXMLVal_ReparseHandler::StandsForItself(std::u16string_view text) const
{
    // Most parts of a DTD hold no reference and no white space around them: such a part expands
    // to itself and trims to itself, so it changes nothing.
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    // The ends count as well as the references: " a" holds no reference but trims to "a", so it
    // does not stand for itself. An empty text has no ends to test, and the size check keeps front
    // and back from being called on it.
    return validator->GetMode() == QoXMLVal_XMLValidator_1_0::ModeDTD &&
           (text.empty() || (!blank(text.front()) && !blank(text.back()))) &&
           text.find_first_of(u"%&") == std::u16string_view::npos;
}

// Looks at the name through a view and copies it into a string only when it might change, as this
// runs for the names of a whole content model. In DTD mode a null name counts as empty and
// unchanged.
bool QoXMLVal_ReparseHandler::NameChanges(const char16_t* name)
{
    if (StandsForItself(name != nullptr ? std::u16string_view(name) : std::u16string_view()))
        return false;
    return PartChanges(qvr::TextOf(name), false);
}

// If the trimmed expansion is a name, or a name token where nameToken is set, the part changes
// when that token differs from the written text: "%n;" expanding to " item " gives "item", so the
// answer is true. If it is neither, any difference between expansion and written text decides.
bool QoXMLVal_ReparseHandler::PartChanges(const std::u16string& written, bool nameToken)
{
    if (StandsForItself(written))
        return false;
    const std::u16string expanded = ExpandOnce(written, validator->GetMode());
    const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
    const std::u16string trimmed = qvr::Trim(expanded);
    const auto length = static_cast<long long>(trimmed.size());
    const bool isToken = !trimmed.empty() && (nameToken ? table->IsNmtoken(trimmed.c_str(), length, nullptr)
                                                        : table->IsName(trimmed.c_str(), length, nullptr));
    // Compares the trimmed form, so white space around a name is a change too: " item" against
    // "item" gives true.
    if (isToken)
        return trimmed != written;
    if (expanded != written)
        return true;
    // Here the text is no name and came back from the expansion unaltered. It counts as changed
    // only if it holds both signs: "%a;&b;" does, while "%a;" alone does not and asks for no
    // rebuild.
    return written.find(u'%') != std::u16string::npos && written.find(u'&') != std::u16string::npos;
}

// "b CDATA" gives false. Empty or blank text gives true, because nothing is left after trimming in
// which white space could be found.
bool QoXMLVal_ReparseHandler::IsSingleName(const std::u16string& text)
{
    // One token, not the name tables' verdict: a name they refuse is left to the declaration's own
    // check, since rebuilding it would give the same text again.
    return qvr::Trim(text).find_first_of(u" \t\r\n") == std::u16string::npos;
}

// Goes depth first and stops at the first particle that changes. NeedsDTDReparse starts it with
// the declaration node, which is at the same time the outermost particle.
bool QoXMLVal_ReparseHandler::ParticleNeedsReparse(QoXMLData* particle)
{
    const int32_t code = qvr::ElementCode(particle);
    if (code == QoXMLDataDefElement::TypeText)
    {
        const std::u16string text = qvr::TextOf(particle->GetText());
        const std::u16string expanded = qvr::Trim(ExpandOnce(text, validator->GetMode()));
        // Text that expands to nothing or to #PCDATA asks for no rebuild by itself; the children
        // below are still looked at.
        if (!expanded.empty() && expanded != u"#PCDATA" && PartChanges(text, false))
            return true;
    }
    else if (code == QoXMLDataDefElement::TypeName && NameChanges(particle->GetName()))
    {
        return true;
    }
    for (QoXMLDataChildPos pos = particle->BeginChildren(); !particle->IsEnd(pos); pos = pos->next)
        if (ParticleNeedsReparse(pos->node))
            return true;
    return false;
}

bool QoXMLVal_ReparseHandler::NeedsDTDReparse(QoXMLData* node)
{
    // Comes before any expansion, because entity lookups made during one can start from the
    // current node, as MeasureExpansion does.
    validator->SetCurrentNode(node);
    switch (node->GetKind())
    {
    case QoXMLDataKind::Text:
    case QoXMLDataKind::DTDFragment:
    {
        const std::u16string text = qvr::TextOf(node->GetText());
        // A section is rebuilt whatever it holds, since it must be flattened before the
        // declarations inside it can be read.
        if (qvr::IsConditionalSection(text))
            return true;
        std::vector<std::u16string> tokens;
        QoXMLVal_EntityResolver_1_0::SplitReferences(tokens, text.c_str(),
                                                     static_cast<long long>(text.size()));
        const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
        // Looks up without reporting, as this is only a question: an undeclared entity raises
        // nothing here. WriteText replaces a reference under the same condition, so one that it
        // would keep does not cause a rebuild into the same text.
        for (const std::u16string& token : tokens)
            if (QoXMLCharsAndTokens_IsPEReference(table, token.c_str(), static_cast<int64_t>(token.size())) &&
                IsInternalEntity(validator->FindEntity(token.c_str(), node, false, false)))
                return true;
        return false;
    }
    case QoXMLDataKind::DefElement:
    {
        // Set as in WriteElementDecl, so that the test expands under the same state as the writer.
        qvr::StateBit loading(validator, QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration);
        if (NameChanges(node->GetName()))
            return true;
        return ParticleNeedsReparse(node);
    }
    case QoXMLDataKind::DefAttlist:
    {
        qvr::StateBit loading(validator, QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration);
        if (qvr::AttlistCode(node) == QoXMLDataDefAttlist::TypeDefinition &&
            PartChanges(qvr::TextOf(node->GetName()), false))
            return true;
        // The children are one flat list in which names, types, values and defaults follow each
        // other as siblings, so the code of each child selects its test.
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            const int32_t code = qvr::AttlistCode(pos->node);
            const std::u16string text = qvr::TextOf(pos->node->GetText());
            switch (code)
            {
            case QoXMLDataDefAttlist::TypeKeptAsText:
            case QoXMLDataDefAttlist::TypeDeclarationText:
            {
                const std::u16string expanded = qvr::Trim(ExpandOnce(text, validator->GetMode()));
                if (expanded == u"#REQUIRED" || expanded == u"#IMPLIED" || expanded == u"#FIXED")
                    return false;
                if (PartChanges(text, false))
                    return true;
                break;
            }
            case QoXMLDataDefAttlist::TypeAttributeName:
                // A definition that followed a kept reference holds its name and type as one text.
                if (!IsSingleName(text) || PartChanges(text, false))
                    return true;
                break;
            // Tested as a name token, not a name: an enumeration may hold "10", which cannot be a
            // Name.
            case QoXMLDataDefAttlist::TypeValue:
                if (PartChanges(text, true))
                    return true;
                break;
            // A default literal lands here and causes no rebuild even with references in it, which
            // agrees with WriteAttDefs writing it unexpanded.
            default:
                break;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

// An element a whose content is the sequence of b and an optional c comes out as "<!ELEMENT a
// (b,c?)>". The node is passed on to WriteContentSpec as its own outermost particle.
void QoXMLVal_ReparseHandler::WriteElementDecl(QoXMLData* node, QoXMLValTextPieces& pieces)
{
    qvr::StateBit loading(validator, QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration);
    pieces.emplace_back(u"<!ELEMENT ");
    pieces.push_back(ExpandOnce(qvr::TextOf(node->GetName()), validator->GetMode()));
    pieces.emplace_back(u" ");
    {
        // The declaration is its own outermost group: parentheses, separators and occurrence.
        qvr::StateBit group(validator, QoXMLVal_XMLValidator_1_0::StateGroupNesting);
        WriteContentSpec(node, pieces);
    }
    pieces.emplace_back(u">");
}

// Writes one particle and, by recursion, those below it. Cases that leave by break go on to the
// occurrence sign; those that return have a fixed form which takes none from the node. In "(b,c?)"
// the call for c writes the "?". The cast is unchecked, so the node has to be a DefElement.
void QoXMLVal_ReparseHandler::WriteContentSpec(QoXMLData* node, QoXMLValTextPieces& pieces)
{
    const auto* particle = static_cast<const QoXMLDataDefElement*>(node);
    const int32_t code = qvr::ElementCode(node);
    switch (code)
    {
    case QoXMLDataDefElement::TypeSequence:
    case QoXMLDataDefElement::TypeChoice:
    {
        pieces.emplace_back(u"(");
        bool first = true;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            // Put before each particle except the first, so no separator is left dangling before
            // the closing parenthesis.
            if (!first)
                pieces.emplace_back(code == QoXMLDataDefElement::TypeSequence ? u"," : u"|");
            first = false;
            WriteContentSpec(pos->node, pieces);
        }
        pieces.emplace_back(u")");
        break;
    }
    case QoXMLDataDefElement::TypeMixed:
        pieces.emplace_back(u"(");
        pieces.emplace_back(u"#PCDATA");
        // Mixed content is a plain list of names, so the children are written here without
        // recursion or occurrence signs. The "*" follows even when there are none: "(#PCDATA)*".
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        {
            pieces.emplace_back(u"|");
            pieces.push_back(ExpandOnce(qvr::TextOf(pos->node->GetName()), validator->GetMode()));
        }
        pieces.emplace_back(u")");
        pieces.emplace_back(u"*");
        return;
    case QoXMLDataDefElement::TypePCData:
        pieces.emplace_back(u"(");
        pieces.emplace_back(u"#PCDATA");
        pieces.emplace_back(u")");
        return;
    case QoXMLDataDefElement::TypeEmpty:
        pieces.emplace_back(u"EMPTY");
        return;
    case QoXMLDataDefElement::TypeAny:
        pieces.emplace_back(u"ANY");
        return;
    case QoXMLDataDefElement::TypeText:
        pieces.push_back(ExpandOnce(qvr::TextOf(node->GetText()), validator->GetMode()));
        break;
    default:
        pieces.push_back(ExpandOnce(qvr::TextOf(node->GetName()), validator->GetMode()));
        break;
    }
    switch (particle->GetOccurrence())
    {
    case QoXMLDataDefElement::OccursOptional:
        pieces.emplace_back(u"?");
        break;
    case QoXMLDataDefElement::OccursOneOrMore:
        pieces.emplace_back(u"+");
        break;
    case QoXMLDataDefElement::OccursZeroOrMore:
        pieces.emplace_back(u"*");
        break;
    default:
        break;
    }
}

// The definitions go to a list of their own first. If there are none, pieces stays untouched, and
// Reparse then answers null instead of parsing a list without attributes.
void QoXMLVal_ReparseHandler::WriteAttlistDecl(QoXMLData* node, QoXMLValTextPieces& pieces)
{
    qvr::StateBit loading(validator, QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration);
    QoXMLValTextPieces definitions;
    WriteAttDefs(node, definitions);
    if (definitions.empty())
        return;
    pieces.emplace_back(u"<!ATTLIST ");
    pieces.push_back(ExpandOnce(qvr::TextOf(node->GetName()), validator->GetMode()));
    for (std::u16string& piece : definitions)
        pieces.push_back(std::move(piece));
    pieces.emplace_back(u">");
}

// Turns the flat list of children back into definitions. A name align, an enumeration, the values
// left and right and the keyword #IMPLIED give " align (left|right) #IMPLIED". Each definition
// brings its own leading blank, so WriteAttlistDecl can append the pieces straight after the
// element name.
void QoXMLVal_ReparseHandler::WriteAttDefs(QoXMLData* node, QoXMLValTextPieces& pieces)
{
    const int32_t context = validator->GetMode();
    bool inGroup = false;
    bool firstValue = true;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const int32_t code = qvr::AttlistCode(pos->node);
        const std::u16string text = qvr::TextOf(pos->node->GetText());
        // The list has no item that ends a group; the first child that is no value does. This runs
        // before the switch so that the parenthesis comes out ahead of that child's own text.
        if (inGroup && code != QoXMLDataDefAttlist::TypeValue)
        {
            pieces.emplace_back(u")");
            inGroup = false;
        }
        switch (code)
        {
        case QoXMLDataDefAttlist::TypeNOTATION:
            pieces.emplace_back(u" NOTATION (");
            inGroup = true;
            firstValue = true;
            break;
        case QoXMLDataDefAttlist::TypeEnumeration:
            pieces.emplace_back(u" (");
            inGroup = true;
            firstValue = true;
            break;
        case QoXMLDataDefAttlist::TypeValue:
            // Each group start sets firstValue again, or a second group would open with "(|".
            if (!firstValue)
                pieces.emplace_back(u"|");
            firstValue = false;
            pieces.push_back(ExpandOnce(text, context));
            break;
        case QoXMLDataDefAttlist::TypeRequired:
        case QoXMLDataDefAttlist::TypeImplied:
        case QoXMLDataDefAttlist::TypeFixed:
            pieces.emplace_back(u" ");
            pieces.push_back(text);
            break;
        case QoXMLDataDefAttlist::TypeDefault:
        {
            // The literal as written: its references are expanded when the definition loads, and
            // parameter entities are no references inside it.
            const char16_t quote = text.find(u'"') == std::u16string::npos ? u'"' : u'\'';
            // Text with a double quote in it gets single ones around it: say "hi" becomes 'say
            // "hi"'. An XML literal cannot hold its own delimiter, so text taken from one has at
            // most one of the two kinds.
            pieces.emplace_back(u" ");
            pieces.emplace_back(1, quote);
            pieces.push_back(text);
            pieces.emplace_back(1, quote);
            break;
        }
        default:
            // Relies on the numeric order of the type codes: from TypeAttributeName upwards, codes
            // without a case of their own are written as expanded text, and lower ones are left
            // out. A new code has to be placed with this in mind.
            if (code >= QoXMLDataDefAttlist::TypeAttributeName)
            {
                pieces.emplace_back(u" ");
                pieces.push_back(ExpandOnce(text, context));
            }
            break;
        }
    }
    // Closes a group that ends the list, since the loop closes one only when another child
    // follows.
    if (inGroup)
        pieces.emplace_back(u")");
}

void QoXMLVal_ReparseHandler::WriteText(QoXMLData* node, QoXMLValTextPieces& pieces)
{
    const std::u16string text = qvr::TextOf(node->GetText());
    const int32_t context = validator->GetMode();
    const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
    QoXMLVal_EntityResolver_1_0* resolver = validator->GetEntityResolver();
    if (context == QoXMLVal_XMLValidator_1_0::ModeDTD)
    {
        // A lone reference and a section are recognised on the trimmed text, so white space around
        // them is dropped. Other text goes token by token below and keeps its white space.
        const std::u16string trimmed = qvr::Trim(text);
        if (QoXMLCharsAndTokens_IsPEReference(table, trimmed.c_str(), static_cast<int64_t>(trimmed.size())))
        {
            resolver->ExpandOnce(pieces, context, trimmed.c_str(), static_cast<long long>(trimmed.size()),
                                 true);
            return;
        }
        if (qvr::IsConditionalSection(trimmed))
        {
            WriteConditionalSection(trimmed, pieces);
            return;
        }
    }
    std::vector<std::u16string> tokens;
    QoXMLVal_EntityResolver_1_0::SplitReferences(tokens, text.c_str(), static_cast<long long>(text.size()));
    for (const std::u16string& token : tokens)
    {
        const auto length = static_cast<int64_t>(token.size());
        if (context == QoXMLVal_XMLValidator_1_0::ModeDTD)
        {
            // External and undeclared parameter entities stay; general references belong to literals.
            if (QoXMLCharsAndTokens_IsPEReference(table, token.c_str(), length) &&
                IsInternalEntity(validator->FindEntity(token.c_str(), node, false, false)))
                resolver->ExpandOnce(pieces, context, token.c_str(), length, true);
            else
                pieces.push_back(token);
            continue;
        }
        if (QoXMLCharsAndTokens_IsEntityReference(table, token.c_str(), length))
        {
            // Looked up with reporting on, so an undeclared entity may raise here. Where
            // FindEntity returns null instead, the reference stays in the text.
            const QoSymbol entity = validator->FindEntity(token.c_str(), node, true, false);
            // Putting "<" in the place of "&lt;" would turn character data into markup when the
            // text is parsed again, so predefined references are kept.
            if (entity.IsNull() || IsPredefinedEntity(entity))
            {
                pieces.push_back(token);
            }
            else if (IsInternalEntity(entity))
            {
                resolver->ExpandOnce(pieces, context, token.c_str(), length, true);
            }
            else
            {
                const QoSymbol value = GetEntityValue(entity);
                // A value with markup in it is not written out; its reference stays. Only a value
                // without "<" takes the reference's place.
                if (value.FindChar(u'<') >= 0)
                    pieces.push_back(token);
                else
                    resolver->ExpandOnce(pieces, context, value.c_str(), -1, true);
            }
            continue;
        }
        resolver->ExpandOnce(pieces, context, token.c_str(), length, true);
    }
}

// For "<![INCLUDE[<!ELEMENT a ANY>]]>" open is 0, bracket 10 and contentStart 11; the "<" raises
// markup to 1, the ">" takes it back to 0, and "]]>" at 27 ends the section. Written are the 16
// units from 11 up to 27 and the text from 30 on, which is empty here.
void QoXMLVal_ReparseHandler::WriteConditionalSection(const std::u16string& text, QoXMLValTextPieces& pieces)
{
    const std::u16string_view t = text;
    const size_t open = t.find(u"<![");
    if (open == std::u16string_view::npos)
    {
        pieces.push_back(text);
        return;
    }
    pieces.emplace_back(t.substr(0, open));
    const QoSymbol whole(text);
    // Starts three units after open, or it would find the bracket that belongs to "<![" itself.
    const size_t bracket = t.find(u'[', open + 3);
    if (bracket == std::u16string_view::npos)
        qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"conditionalSect", whole);
    std::u16string keyword = qvr::Trim(t.substr(open + 3, bracket - open - 3));
    if (keyword.rfind(u"<!--", 0) == 0)
        qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"conditionalSect", whole);
    const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
    if (QoXMLCharsAndTokens_IsPEReference(table, keyword.c_str(), static_cast<int64_t>(keyword.size())))
    {
        QoSymbol expanded;
        // Expanded fully, not once: the keyword is needed now, and an entity may reach it through
        // another one.
        validator->GetEntityResolver()->ExpandFullyToSymbol(expanded, validator->GetMode(), keyword.c_str(),
                                                            static_cast<long long>(keyword.size()), true);
        const std::u16string value = qvr::TextOf(expanded.c_str());
        // A bracket that comes out of the entity would split the opening of the section over two
        // replacement texts, which the nesting constraint forbids.
        if (value.find(u'[') != std::u16string::npos)
            qvr::Raise(validator, k_XMLVC_ProperConditionalSection_PENesting, __LINE__, nullptr,
                       QoSymbol(keyword));
        keyword = qvr::Trim(value);
    }
    if (keyword != u"INCLUDE" && keyword != u"IGNORE")
        qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"conditionalSect", QoSymbol(keyword));
    const bool include = keyword == u"INCLUDE";

    const size_t contentStart = bracket + 1;
    size_t p = contentStart;
    size_t end = std::u16string_view::npos;
    // depth counts open sections, with this one as the first. markup counts "<" still waiting for
    // their ">" and is kept only for INCLUDE.
    int depth = 1;
    int markup = 0;
    // substr cuts off at the end of the text, so a comparison there gives false instead of reading
    // on. It throws for an index past the size, which the loop condition rules out.
    auto at = [&](size_t i, std::u16string_view s) { return t.substr(i, s.size()) == s; };
    while (p < t.size())
    {
        const char16_t c = t[p];
        // An ignored section is any text but "<![" and "]]>": quotes mean nothing there.
        if (include && (c == u'"' || c == u'\''))
        {
            const size_t close = t.find(c, p + 1);
            if (close == std::u16string_view::npos)
                qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"conditionalSect", whole);
            p = close + 1;
            continue;
        }
        // Stepped over as a whole, since quotes and "]]>" mean nothing in a comment: the
        // apostrophe of "don't" would otherwise open a literal.
        if (include && markup == 0 && at(p, u"<!--"))
        {
            const size_t close = t.find(u"-->", p + 4);
            if (close == std::u16string_view::npos)
                qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"conditionalSect", whole);
            p = close + 3;
            continue;
        }
        if (at(p, u"<!["))
        {
            ++depth;
            p += 3;
            continue;
        }
        if ((!include || markup == 0) && at(p, u"]]>"))
        {
            // In "<![IGNORE[a<![b]]>c]]>d" the inner opening takes depth to 2, the first "]]>"
            // back to 1 and the second to 0, so that only "d" is written.
            if (--depth == 0)
            {
                end = p;
                break;
            }
            p += 3;
            continue;
        }
        if (include && c == u'<')
            ++markup;
        else if (include && c == u'>' && markup > 0)
            --markup;
        ++p;
    }
    if (end == std::u16string_view::npos)
        qvr::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"conditionalSect", whole);
    // Sections nested in the content are copied with their markers, as one call flattens one
    // section. The text behind the section is written for both keywords.
    if (include)
        pieces.emplace_back(t.substr(contentStart, end - contentStart));
    pieces.emplace_back(t.substr(end + 3));
}
