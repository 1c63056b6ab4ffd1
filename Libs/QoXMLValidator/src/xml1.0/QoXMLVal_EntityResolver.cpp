/*
 * Replaces character, general entity and parameter entity references in a text, as the context
 * number allows. A text is first cut into tokens at '%', '&' and ';', and each token is then
 * judged by its shape and handed to the resolver for that kind of reference. ExpandFully goes on
 * into the replacement texts, while ExpandOnce stops after one step. The resolvers signal "not
 * replaced" by giving the reference back unchanged, and both expansions test for that. The
 * validator is the shared state: it supplies declarations, character tables and state bits, and it
 * is told how many units were written and produced.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"

#include <utility>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"

namespace qovalresolver_detail
{
constexpr const char16_t* SourceUnit = u"Libs\\QoXMLValidator\\src\\QoXMLVal_EntityResolver_1_0";

// "&#" ... ";": a character reference, well formed or not (ResolveCharRef judges its digits).
bool IsCharRef(std::u16string_view token)
{
    // The shortest match is four units, so "&#x;" is taken here and later fails for want of
    // digits, while "&#;" is left to the tests that follow.
    return token.size() >= 4 && token[0] == u'&' && token[1] == u'#' && token.back() == u';';
}

bool IsGeneralRef(const QoXMLCharsAndTokens* table, std::u16string_view token)
{
    return QoXMLCharsAndTokens_IsEntityReference(table, token.data(), static_cast<int64_t>(token.size()));
}

bool IsParameterRef(const QoXMLCharsAndTokens* table, std::u16string_view token)
{
    return QoXMLCharsAndTokens_IsPEReference(table, token.data(), static_cast<int64_t>(token.size()));
}

// A negative length means that the text ends at its zero unit; a length of zero or more is taken
// as given, so zero units inside it count as text. A null text gives an empty view whatever the
// length.
std::u16string_view ViewOf(const char16_t* text, long long length)
{
    if (text == nullptr)
        return {};
    if (length < 0)
        return std::u16string_view(text);
    return std::u16string_view(text, static_cast<size_t>(length));
}

// RaiseValidationError has to throw: this function is declared as not returning, and callers rely
// on that to go no further once an error is reported. Without a node the error is tied to the
// unknown-node marker.
[[noreturn]] void Raise(QoXMLVal_XMLValidator_1_0* validator, int32_t kind, int32_t line,
                        const char16_t* clause, const QoSymbol& value, uint64_t number = 0,
                        const QoSymbol& detail = QoSymbol(), QoXMLData* node = nullptr,
                        const QoSymbol& declaration = QoSymbol())
{
    RaiseValidationError(kind, SourceUnit, line, clause,
                         QoXMLValidatorExceptionValue::MakeWithNumber(number, value, detail), validator,
                         node != nullptr ? node : GetUnknownNodeMarker(), declaration);
}

// Appends one code point as UTF-16. The value must not exceed 0x10FFFF, or the upper half would
// leave the surrogate range; ResolveCharRef has it checked by IsXMLChar first.
void AppendCodePoint(std::u16string& out, uint32_t c)
{
    if (c < 0x10000)
    {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    // For 0x1F600 the remainder is 0xF600: its upper bits give 0x3D and so 0xD83D, its lower ten
    // bits give 0x200 and so 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// The net count of opening over closing parentheses: "(a|b" gives 1, "a)" gives -1, and a null
// text gives 0.
int ParenBalance(const QoSymbol& text)
{
    int balance = 0;
    if (const char16_t* p = text.c_str())
        for (; *p != 0; ++p)
            balance += *p == u'(' ? 1 : *p == u')' ? -1 : 0;
    return balance;
}

// The replacement text of a declaration. Without report a failure to get it gives false; the
// expansion limits hold without report too.
bool ReplacementOf(const QoSymbol& declaration, bool report, QoSymbol& text)
{
    if (report)
    {
        text = GetEntityValue(declaration);
        return true;
    }
    try
    {
        text = GetEntityValue(declaration);
        return true;
    }
    catch (const QoXMLValidatorException& record)
    {
        // Callers turn false into an empty replacement, which would hide that a limit was reached,
        // so this one kind is passed on.
        if (record.kind == k_Other_RecursionLimitReached)
            throw;
        return false;
    }
}

std::u16string TextOf(const QoSymbol& symbol)
{
    // Building a string from a null pointer is undefined, so a symbol without text is turned into
    // an empty string here.
    const char16_t* p = symbol.c_str();
    return p != nullptr ? std::u16string(p) : std::u16string();
}
} // namespace qovalresolver_detail

namespace qre = qovalresolver_detail;

// The tokens a token list over the reference delimiters ("%&;") gives, read in one pass: a run that
// starts with '%' or '&' goes up to its ';' (taken) or to the next '%' or '&' (left for the next
// token); any other run goes up to the next '%' or '&'. Every other unit, a zero unit inside the
// length too, is plain text.
void QoXMLVal_EntityResolver_1_0::SplitReferences(std::vector<std::u16string>& tokens, const char16_t* text,
                                                  long long length)
{
    // Tokens are added behind those already in the vector; a null or empty text adds none.
    if (text == nullptr || length == 0)
        return;
    const size_t n =
        length < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(length);
    // Joined again, the tokens give the text unit for unit: "a&b;c%d" becomes "a", "&b;", "c" and
    // "%d".
    for (std::u16string_view rest(text, n); !rest.empty();)
        tokens.emplace_back(NextReferenceToken(rest));
}

// Both the token and the rest are views into the caller's buffer, which must stay alive and
// unchanged while they are in use.
std::u16string_view QoXMLVal_EntityResolver_1_0::NextReferenceToken(std::u16string_view& rest)
{
    const auto opens = [](char16_t c) { return c == u'%' || c == u'&'; };
    const size_t n = rest.size();
    size_t i = 0;
    if (n == 0)
        return rest;
    // The first unit is taken whatever it is, so a token from a text that is not empty has at
    // least one unit and loops over the rest come to an end.
    if (opens(rest[i++]))
    {
        // An unfinished reference stops before the next opening: "&a&b;" gives "&a" and then
        // "&b;".
        while (i < n && !opens(rest[i]))
            if (rest[i++] == u';')
                break;
    }
    else
    {
        // A ';' does not end plain text, so "a;b" stays one token.
        while (i < n && !opens(rest[i]))
            ++i;
    }
    const std::u16string_view token = rest.substr(0, i);
    rest.remove_prefix(i);
    return token;
}

std::unique_ptr<QoXMLTokenList> QoXMLVal_EntityResolver_1_0::MakeReferenceScanner()
{
    return std::make_unique<QoXMLTokenList>(validator->GetCharsAndTokens(), nullptr, 0, 0, 52);
}

// Stores a piece and, if it came out of a reference, counts its units against that reference. An
// empty reference marks text that stands as written at the outer level, which is not counted here.
void QoXMLVal_EntityResolver_1_0::Append(QoXMLValTextPieces& pieces, std::u16string&& piece,
                                         const std::u16string& reference)
{
    // The size has to be read before the piece is moved away. Counting first also means that a
    // throw from the count leaves the pieces as they were.
    if (!reference.empty())
        validator->NoteProducedUnits(piece.size(), reference);
    pieces.push_back(std::move(piece));
}

// Gives the character in `out`, or the reference itself when it is not replaced. For "&#x41;" the
// digits are units 3 and 4, the value is 4 * 16 + 1 = 65, and the result is "A".
std::u16string& QoXMLVal_EntityResolver_1_0::ResolveCharRef(std::u16string& out,
                                                            const std::u16string& reference, int32_t context,
                                                            bool report)
{
    // Set first, so that each early return below gives the reference as written.
    out = reference;
    if (context == QoXMLVal_XMLValidator_1_0::ModeDTD)
    {
        if (report)
            qre::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"CharInDTD", QoSymbol(reference));
        return out;
    }
    if (context != QoXMLVal_XMLValidator_1_0::ModeContent &&
        context != QoXMLVal_XMLValidator_1_0::ModeAttributeValue &&
        context != QoXMLVal_XMLValidator_1_0::ModeEntityValue)
        return out;
    // The method can be called without IsCharRef having been asked, so the length is checked
    // before the third unit is read.
    if (reference.size() < 3)
        return out;
    // Only a small 'x' selects hexadecimal. In "&#X41;" the 'X' is read as a decimal digit, fails,
    // and makes the reference malformed.
    const bool hex = reference[2] == u'x';
    size_t i = hex ? 3 : 2;
    const size_t end =
        !reference.empty() && reference.back() == u';' ? reference.size() - 1 : reference.size();
    // Values beyond the code space are held at an illegal value instead of wrapping round.
    uint64_t value = 0;
    // Tells a reference without digits from one whose value is zero.
    bool digits = false;
    for (; i < end; ++i)
    {
        const char16_t c = reference[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        digits = true;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Without this, "&#x100000041;" would lose its top bit in the cast to 32 bits below and
        // pass as 0x41, the letter "A". The 64-bit value has room for one more step after the
        // limit is applied.
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
    }
    // Stopping short of the end means that a unit was no digit, as the 'a' in the decimal
    // "&#12a;".
    if (i != end || !digits)
    {
        if (report)
            qre::Raise(validator, k_XMLWFC_LegalCharacter, __LINE__, u"charref_badnumber",
                       QoSymbol(reference));
        return out;
    }
    const uint32_t code = static_cast<uint32_t>(value);
    // Well-formed digits may still name a character that XML forbids, as "&#0;" does. The error
    // carries the code as its number.
    if (!validator->GetCharsAndTokens()->IsXMLChar(code))
    {
        if (report)
            qre::Raise(validator, k_XMLWFC_LegalCharacter, __LINE__, u"charref", QoSymbol(reference), code);
        return out;
    }
    out.clear();
    qre::AppendCodePoint(out, code);
    return out;
}

// Gives the replacement text of the entity without looking for references inside it; ExpandLevel
// does that. A result equal to the reference tells callers that nothing was replaced.
std::u16string& QoXMLVal_EntityResolver_1_0::ResolveGeneralEntityRef(std::u16string& out,
                                                                     const std::u16string& reference,
                                                                     int32_t context, bool report)
{
    out = reference;
    QoXMLData* current = validator->GetCurrentNode();
    switch (context)
    {
    case QoXMLVal_XMLValidator_1_0::ModeContent:
    case QoXMLVal_XMLValidator_1_0::ModeAttributeValue:
    {
        const QoSymbol declaration = validator->FindEntity(reference.c_str(), current, report, report);
        // An entity that was not found leaves the reference as written, unlike a declaration whose
        // text cannot be had, which gives an empty text.
        if (declaration.IsNull())
            return out;
        const bool inAttribute = context == QoXMLVal_XMLValidator_1_0::ModeAttributeValue;
        if (inAttribute && report && !IsInternalEntity(declaration))
            qre::Raise(validator, k_XMLWFC_NoExternalEnityReferences, __LINE__, nullptr, QoSymbol(reference),
                       0, QoSymbol(), nullptr, declaration);
        QoSymbol text;
        if (!qre::ReplacementOf(declaration, report, text))
        {
            // An empty text differs from the reference, so callers treat the entity as replaced by
            // nothing.
            out.clear();
            return out;
        }
        // This looks at the entity's own text only. Entities nested in it come through this method
        // in their turn when ExpandLevel goes down into the text.
        if (inAttribute && report && text.FindChar(u'<') >= 0)
            // About the attribute being read, with the entity as the component: the message shows
            // the attribute's value and the entity.
            RaiseValidationError(k_XMLWFC_NoLTinAttributeValues, qre::SourceUnit, __LINE__, nullptr,
                                 QoXMLValidatorExceptionValue::Make(text, QoSymbol()), validator,
                                 GetUnknownNodeMarker(), declaration);
        out = qre::TextOf(text);
        return out;
    }
    case QoXMLVal_XMLValidator_1_0::ModeAsAttributeValue:
        if (report)
        {
            // The result is not used. The lookup comes first so that an error it raises takes the
            // place of the general one below.
            validator->FindEntity(reference.c_str(), current, true, false);
            qre::Raise(validator, k_XMLWFC_NoGeneralEntityReferences, __LINE__, u"AttValueName",
                       QoSymbol(reference));
        }
        return out;
    case QoXMLVal_XMLValidator_1_0::ModeEntityValue:
        // The reference is kept in an entity value in any case; the lookup serves only the
        // standalone check, which needs validation to be on. It runs without report, so an entity
        // that is not found is no error here.
        if (report && (validator->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0 &&
            validator->IsStandaloneDocument())
        {
            const QoSymbol declaration = validator->FindEntity(reference.c_str(), current, false, false);
            const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(declaration);
            if (entity != nullptr && entity->IsExternal())
                qre::Raise(validator, k_XMLVC_StandaloneDocumentDeclaration, __LINE__, u"entity_extmarkup",
                           QoSymbol(reference));
        }
        return out;
    case QoXMLVal_XMLValidator_1_0::ModeDTD:
        if (report)
            qre::Raise(validator, k_XMLWFC_NoGeneralEntityReferences, __LINE__, u"DTD", QoSymbol(reference));
        return out;
    default:
        return out;
    }
}

// Works like ResolveGeneralEntityRef, for the two contexts where '%' opens a reference. The
// padding spaces are not part of the result; the expansion methods add them around it.
std::u16string& QoXMLVal_EntityResolver_1_0::ResolveParameterEntityRef(std::u16string& out,
                                                                       const std::u16string& reference,
                                                                       int32_t context, bool report)
{
    out = reference;
    if (context != QoXMLVal_XMLValidator_1_0::ModeEntityValue &&
        context != QoXMLVal_XMLValidator_1_0::ModeDTD)
        return out;
    // Read once before the lookup, so the later tests all use the state at entry.
    const uint8_t bits = validator->GetStateBits();
    const uint8_t insideInternalDeclaration =
        QoXMLVal_XMLValidator_1_0::StateInternalSubset | QoXMLVal_XMLValidator_1_0::StateLoadingDeclaration;
    // Both bits must be set: a reference between declarations of the internal subset passes, one
    // inside such a declaration does not.
    if (report && (bits & insideInternalDeclaration) == insideInternalDeclaration)
        qre::Raise(validator, k_XMLWFC_PEsinInternalSubset, __LINE__, nullptr, QoSymbol(reference));
    const QoSymbol declaration =
        validator->FindEntity(reference.c_str(), validator->GetCurrentNode(), report, false);
    if (declaration.IsNull())
        return out;
    QoSymbol text;
    if (!qre::ReplacementOf(declaration, report, text))
    {
        out.clear();
        return out;
    }
    if ((validator->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0 &&
        (bits & QoXMLVal_XMLValidator_1_0::StateGroupNesting) != 0 && qre::ParenBalance(text) != 0)
        qre::Raise(validator, k_XMLVC_ProperGroup_PENesting, __LINE__, nullptr, QoSymbol(reference), 0,
                   QoSymbol(), nullptr, declaration);
    out = qre::TextOf(text);
    return out;
}

// Adds the fully expanded text to the pieces in order. The result is true once a character
// reference has been met or an entity reference has given something other than itself; a null text
// gives false and no pieces.
bool QoXMLVal_EntityResolver_1_0::ExpandFully(int32_t context, const char16_t* text, long long length,
                                              bool report, QoXMLValTextPieces& pieces)
{
    if (text == nullptr)
        return false;
    const std::u16string_view whole = qre::ViewOf(text, length);
    // Only a call from outside an expansion counts its text as written. One made while another
    // expansion is running works on text that is already part of it.
    if (validator->GetExpansionDepth() == 0)
        validator->NoteWrittenUnits(whole.size());
    return ExpandLevel(context, whole, report, pieces, whole, std::u16string());
}

// Calls itself on each replacement text. `whole` stays the outermost text, for error messages, and
// `reference` is the one that produced this level's text, to which its units are charged.
bool QoXMLVal_EntityResolver_1_0::ExpandLevel(int32_t context, std::u16string_view text, bool report,
                                              QoXMLValTextPieces& pieces, std::u16string_view whole,
                                              const std::u16string& reference)
{
    // A text without references is one piece.
    if (text.find_first_of(u"&%") == std::u16string_view::npos)
    {
        if (!text.empty())
            Append(pieces, std::u16string(text), reference);
        return false;
    }
    const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
    std::vector<std::u16string> tokens;
    SplitReferences(tokens, text.data(), static_cast<long long>(text.size()));
    bool replaced = false;
    // Reused for all tokens even after being moved from, since each resolver starts by assigning
    // to it.
    std::u16string result;
    for (std::u16string& token : tokens)
    {
        if (qre::IsCharRef(token))
        {
            // The character goes straight to the pieces and is not scanned again. "&#38;lt;"
            // therefore gives "&" and "lt;", which do not join into a reference.
            Append(pieces, std::move(ResolveCharRef(result, token, context, report)), reference);
            replaced = true;
        }
        else if (qre::IsGeneralRef(table, token))
        {
            ResolveGeneralEntityRef(result, token, context, report);
            // Going down into an unchanged reference would meet the same token again and again, so
            // it is stored as text instead.
            if (result == token)
            {
                Append(pieces, std::move(token), reference);
                continue;
            }
            replaced = true;
            // Lives to the end of this branch, so the level covers the nested call and ends even
            // if that call throws.
            QoXMLVal_XMLValidator_1_0::ExpansionLevel level(*validator, token);
            // The nested call reads this string through a view, so it must outlive the call.
            const std::u16string replacement = std::move(result);
            // If "a" stands for "x&b;" and "b" for "y", then "&a;" gives the pieces "x", charged
            // to "&a;", and "y", charged to "&b;".
            ExpandLevel(context, replacement, report, pieces, whole, token);
        }
        else if (qre::IsParameterRef(table, token))
        {
            ResolveParameterEntityRef(result, token, context, report);
            if (result == token)
            {
                Append(pieces, std::move(token), reference);
                continue;
            }
            replaced = true;
            // The spaces keep the replacement from running together with its neighbours in the
            // DTD: "%a;" for "b|c" gives " b|c ". Inside an entity value they would become part of
            // the literal, so none are added there.
            const bool padded = context != QoXMLVal_XMLValidator_1_0::ModeEntityValue;
            QoXMLVal_XMLValidator_1_0::ExpansionLevel level(*validator, token);
            const std::u16string replacement = std::move(result);
            if (padded)
                Append(pieces, u" ", token);
            ExpandLevel(context, replacement, report, pieces, whole, token);
            if (padded)
                Append(pieces, u" ", token);
        }
        else if (context == QoXMLVal_XMLValidator_1_0::ModeAttributeValue && !token.empty() &&
                 token[0] == u'&')
        {
            // An '&' that begins no reference is an error in an attribute value: "a & b" splits
            // into "a " and "& b", and the second token ends up here.
            if (report)
                qre::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"AttValue_OpenRef", QoSymbol(token),
                           0, QoSymbol(std::u16string(whole)));
            Append(pieces, std::move(token), reference);
        }
        else
        {
            Append(pieces, std::move(token), reference);
        }
    }
    return replaced;
}

// Replaces the references of the text itself and leaves those in the replacement texts as they
// are. Pieces are added behind those already there.
void QoXMLVal_EntityResolver_1_0::ExpandOnce(QoXMLValTextPieces& pieces, int32_t context,
                                             const char16_t* text, long long length, bool report)
{
    const std::u16string_view whole = qre::ViewOf(text, length);
    if (whole.empty())
        return;
    const bool inDeclarations = context == QoXMLVal_XMLValidator_1_0::ModeEntityValue ||
                                context == QoXMLVal_XMLValidator_1_0::ModeDTD;
    const bool hasAmp = whole.find(u'&') != std::u16string_view::npos;
    const bool hasPercent = whole.find(u'%') != std::u16string_view::npos;
    // The range test needs the content and the two attribute contexts to have consecutive numbers.
    // There a '%' opens nothing, so a text without '&' is done, while in declarations both signs
    // must be absent.
    if ((context >= QoXMLVal_XMLValidator_1_0::ModeContent &&
         context <= QoXMLVal_XMLValidator_1_0::ModeAsAttributeValue && !hasAmp) ||
        (inDeclarations && !hasAmp && !hasPercent))
    {
        pieces.emplace_back(whole);
        return;
    }
    const QoXMLCharsAndTokens* table = validator->GetCharsAndTokens();
    // Neither a name nor white space can hold a reference. This mainly serves a context that the
    // test above does not cover.
    if (table->IsName(whole.data(), static_cast<long long>(whole.size()), nullptr) ||
        table->AllWhitespace(whole.data(), static_cast<long long>(whole.size()), nullptr))
    {
        pieces.emplace_back(whole);
        return;
    }
    // Texts that left by one of the short ways above are not counted as written.
    if (validator->GetExpansionDepth() == 0)
        validator->NoteWrittenUnits(whole.size());
    // A text that is one single reference is settled here, without being split into tokens.
    const std::u16string token(whole);
    std::u16string result;
    const bool padded = context != QoXMLVal_XMLValidator_1_0::ModeEntityValue;
    if (qre::IsParameterRef(table, token))
    {
        ResolveParameterEntityRef(result, token, context, report);
        if (result == token)
        {
            pieces.push_back(token);
            return;
        }
        if (padded)
            pieces.emplace_back(u" ");
        Append(pieces, std::move(result), token);
        if (padded)
            pieces.emplace_back(u" ");
        return;
    }
    if (qre::IsGeneralRef(table, token))
    {
        ResolveGeneralEntityRef(result, token, context, report);
        // std::move only casts here, and Append takes its argument by reference, so the comparison
        // still sees the full text in either order of evaluation. An unchanged reference is passed
        // on with no source and so is not counted as produced.
        Append(pieces, std::move(result), result == token ? std::u16string() : token);
        return;
    }
    if (qre::IsCharRef(token))
    {
        pieces.push_back(ResolveCharRef(result, token, context, report));
        return;
    }
    std::vector<std::u16string> tokens;
    SplitReferences(tokens, whole.data(), static_cast<long long>(whole.size()));
    // A token is never empty, so reading its first unit below is within bounds.
    for (std::u16string& part : tokens)
    {
        if (qre::IsCharRef(part))
        {
            pieces.push_back(ResolveCharRef(result, part, context, report));
        }
        else if (qre::IsGeneralRef(table, part))
        {
            ResolveGeneralEntityRef(result, part, context, report);
            if (result == part)
                pieces.push_back(std::move(part));
            else
                Append(pieces, std::move(result), part);
        }
        else if (qre::IsParameterRef(table, part))
        {
            ResolveParameterEntityRef(result, part, context, report);
            if (result == part)
            {
                pieces.push_back(std::move(part));
                continue;
            }
            if (padded)
                pieces.emplace_back(u" ");
            Append(pieces, std::move(result), part);
            if (padded)
                pieces.emplace_back(u" ");
        }
        else if (context == QoXMLVal_XMLValidator_1_0::ModeAttributeValue && part[0] == u'&')
        {
            // Kept as written without report, as ExpandFully does.
            if (report)
                qre::Raise(validator, k_XMLWFC_XMLProduction, __LINE__, u"AttValue_OpenRef", QoSymbol(part),
                           0, QoSymbol(token));
            pieces.push_back(std::move(part));
        }
        else
        {
            pieces.push_back(std::move(part));
        }
    }
}

std::u16string& QoXMLVal_EntityResolver_1_0::ExpandOnceToText(std::u16string& out, int32_t context,
                                                              const char16_t* text, long long length,
                                                              bool report)
{
    QoXMLValTextPieces pieces;
    ExpandOnce(pieces, context, text, length, report);
    // Cleared only after the expansion, so the text may point into `out` itself, and an error
    // leaves the old content in place.
    out.clear();
    for (const std::u16string& piece : pieces)
        out += piece;
    return out;
}

// Joins the pieces of ExpandFully into one symbol; whether anything was replaced is not passed on.
QoSymbol& QoXMLVal_EntityResolver_1_0::ExpandFullyToSymbol(QoSymbol& out, int32_t context,
                                                           const char16_t* text, long long length,
                                                           bool report)
{
    QoXMLValTextPieces pieces;
    ExpandFully(context, text, length, report, pieces);
    return JoinPieces(out, pieces);
}

// Resolves character references in up to two passes and leaves entity references as written. From
// "&#38;#60;" the first pass makes "&#60;", which is itself a character reference, so `isCharRef`
// becomes true and the result is "<". A plain "&#60;" is "<" after the first pass and leaves the
// flag false.
QoSymbol& QoXMLVal_EntityResolver_1_0::ResolveCharRefsOnly(QoSymbol& out, const char16_t* text,
                                                           bool& isCharRef, long long length)
{
    isCharRef = false;
    out = QoSymbol();
    if (text == nullptr)
        return out;
    // The mode belongs to the validator and is shared with its other users, so it is put back both
    // on the normal way out and when something throws.
    const int32_t saved = validator->GetMode();
    validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeContent);
    std::u16string joined;
    std::u16string result;
    try
    {
        std::vector<std::u16string> tokens;
        SplitReferences(tokens, text, length);
        for (const std::u16string& token : tokens)
            joined += qre::IsCharRef(token)
                          ? ResolveCharRef(result, token, QoXMLVal_XMLValidator_1_0::ModeContent, false)
                          : token;
        if (qre::IsCharRef(joined))
        {
            // Decided by the form alone: "&#zz;" sets the flag too, although its text then stays
            // as written.
            isCharRef = true;
            joined = ResolveCharRef(result, joined, QoXMLVal_XMLValidator_1_0::ModeContent, false);
        }
    }
    catch (...)
    {
        validator->SetMode(saved);
        throw;
    }
    validator->SetMode(saved);
    out = QoSymbol(joined);
    return out;
}
