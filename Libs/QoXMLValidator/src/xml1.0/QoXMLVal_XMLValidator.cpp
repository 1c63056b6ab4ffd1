/*
 * Provides the services the XML 1.0 validation steps share: declaration sets and entity lookup,
 * name checks, expansion limits and reparsing. Declarations sit in declarationSpaces, a set of
 * named sets that FindEntity reads by path. MeasureExpansion calls FindEntity to learn how long an
 * expansion would get, and NoteProducedUnits holds the sum against the limits. The mode, flags and
 * state bits decide which rules apply to a lookup or a name. Reset returns the state of a run to
 * its start.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"

#include <algorithm>

#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_ReparseHandler.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qovalxml10_detail
{
constexpr const char16_t* SourceUnit = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_XMLValidator_1_0";

// Names of the sets inside "/DOCTYPE". FindEntity and CachedSpaces look sets up by these exact
// texts, so a name changed here has to change there as well.
const char16_t* const DeclarationSpaceNames[] = {u"/PEDecl",      u"/elementdecl",          u"/NotationDecl",
                                                 u"/AttlistDecl", u"/AttlistDeclNoElement", u"/NDataDecl",
                                                 u"/GEDecl"};

[[noreturn]] void RaiseName(QoXMLValidatorImpl* validator, int32_t kind, int32_t line, const char16_t* clause,
                            const QoSymbol& value, const QoSymbol& declaration = QoSymbol())
{
    RaiseValidationError(kind, SourceUnit, line, clause,
                         QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator,
                         GetUnknownNodeMarker(), declaration);
}

// True only for a node directly below a DTD document or DTD fragment. A null node or one without a
// parent gives false.
bool HasDTDParent(const QoXMLData* node)
{
    const QoXMLData* parent = node != nullptr ? node->GetParent() : nullptr;
    if (parent == nullptr)
        return false;
    const int32_t kind = parent->GetKind();
    return kind == QoXMLDataKind::DTDDocument || kind == QoXMLDataKind::DTDFragment;
}
} // namespace qovalxml10_detail

namespace qx10 = qovalxml10_detail;

// ---- what every XML validator shares ----

bool QoXMLVal_XMLValidator::IsStandaloneDocument() const
{
    const QoXMLVal_entityImpl* documentEntity = GetEntityPointer();
    // The class is compared before the downcast, so an entity whose declaration is of another
    // class counts as not standalone. An absent document entity does too.
    if (documentEntity == nullptr ||
        documentEntity->xmlDeclaration.GetClass() != QoXMLVal_XMLDeclImpl::GetXMLDeclClass())
        return false;
    const auto* declaration =
        static_cast<const QoXMLVal_XMLDeclImpl*>(documentEntity->xmlDeclaration.GetPointer());
    return declaration->standalone.EqualsText(u"yes");
}

// ---- the XML 1.0 validator ----

QoXMLVal_XMLValidator_1_0::QoXMLVal_XMLValidator_1_0(QoXMLValidator* facade, const QoSymbol& documentEntity)
    : QoXMLVal_XMLValidator(facade, documentEntity),
      resolver(std::make_unique<QoXMLVal_EntityResolver_1_0>(this))
{
    // Document stores that this validator builds call back into it.
    SetInfosetTarget(this);
}

// Defined in this file, where the resolver and the reparse handler are complete types, as
// std::unique_ptr needs to delete them.
QoXMLVal_XMLValidator_1_0::~QoXMLVal_XMLValidator_1_0() = default;

// Leaves declarationSpaces null, to be built again by EnsureDeclarationSpaces or
// ResetDeclarations. The tables of checked names are kept: their entries record what each answer
// depended on and are compared before use.
void QoXMLVal_XMLValidator_1_0::Reset()
{
    mode = ModeDocument;
    declarationSpaces = QoSymbol();
    spaceCache = SpaceCache();
    onlyInternalMarkup = true;
    currentNode = nullptr;
    declarationStart = -1;
    declarationLength = -1;
    stateBits = 0;
    idTable = QoXMLValIDTable();
    ResetExpansionBudget();
}

// The lengths go together with the counts, because a stored length may be one that was capped by
// the limit of that time.
void QoXMLVal_XMLValidator_1_0::ResetExpansionBudget()
{
    writtenUnits = 0;
    producedUnits = 0;
    expansionDepth = 0;
    expandedLengths.clear();
}

// Made on first use and then kept; the pointer stays owned by the validator.
QoXMLVal_ReparseHandler* QoXMLVal_XMLValidator_1_0::GetReparseHandler()
{
    if (!reparseHandler)
        reparseHandler = std::make_unique<QoXMLVal_ReparseHandler>(this);
    return reparseHandler.get();
}

QoXMLData* QoXMLVal_XMLValidator_1_0::ReparseNode(QoXMLData* node)
{
    // The handler is always this validator's own (GetReparseHandler), and it rebuilds declarations of a DTD
    // only: content is validated where it stands, so a node of content comes back as it went.
    if (mode != ModeDTD)
        return node;
    QoXMLData* const current = currentNode;
    // Runs on return and also when the reparse raises, so the caller finds its own current node
    // again although NeedsDTDReparse set another.
    struct Restore
    {
        QoXMLData*& slot;
        QoXMLData* value;
        ~Restore() { slot = value; }
    } restore{currentNode, current};
    return GetReparseHandler()->Reparse(node);
}

QoXMLData* QoXMLVal_XMLValidator_1_0::ReparseText(const QoSymbol& text, QoXMLData* node, bool flag)
{
    return GetReparseHandler()->ParseText(text, node, flag);
}

const QoSymbol& QoXMLVal_XMLValidator_1_0::GetVersion() const
{
    // Built once and kept for the life of the program, so the returned reference stays valid.
    static const QoSymbol version(u"1.0");
    return version;
}

const QoXMLCharsAndTokens* QoXMLVal_XMLValidator_1_0::GetCharsAndTokens() const
{
    return QoXMLCharsAndTokens_1_0::GetInstance();
}

// A node that is not outside a fragment leaves currentNode at the last one that was. For a child
// of the parent being walked, the answer stored by ChildrenScope is used in place of the general
// test.
void QoXMLVal_XMLValidator_1_0::SetCurrentNode(QoXMLData* node)
{
    const bool outside = node != nullptr && walkedParent != nullptr && node->GetParent() == walkedParent
                             ? IsOutsideFragmentBelow(node, walkedParentClear)
                             : IsOutsideFragment(node);
    if (outside)
        currentNode = node;
}

QoXMLVal_XMLValidator_1_0::ChildrenScope::ChildrenScope(QoXMLVal_XMLValidator_1_0& validator,
                                                        const QoXMLData* parent)
    : ChildrenScope(validator, parent, parent != nullptr ? parent->GetKind() : 0)
{
}

// Stores for the parent whether its children are clear of fragments, so SetCurrentNode need not
// work it out for each child. parentKind must be the kind of parent; it is passed in because the
// caller may know it already.
QoXMLVal_XMLValidator_1_0::ChildrenScope::ChildrenScope(QoXMLVal_XMLValidator_1_0& validator,
                                                        const QoXMLData* parent, int32_t parentKind)
    : validator(validator), earlierParent(validator.walkedParent), earlierClear(validator.walkedParentClear)
{
    // The parent's own answer follows from its parent's when that is the node walked over.
    bool clear = false;
    if (parent != nullptr)
    {
        const QoXMLData* above = parent->GetParent();
        // Null is tested apart: for a root outside any walk, above and earlierParent are both null
        // and would match, although earlierClear then belongs to no node. If the parent above is
        // the walked one and is not clear, clear simply stays false.
        if (above == nullptr || above != earlierParent)
            clear = IsClearOfFragments(parent);
        else if (earlierClear)
            clear = parentKind != QoXMLDataKind::DTDFragment && parentKind != QoXMLDataKind::XMLFragment;
    }
    validator.walkedParent = parent;
    validator.walkedParentClear = clear;
}

// Puts the outer walk back, so scopes have to end in the reverse order of their start, as local
// objects do.
QoXMLVal_XMLValidator_1_0::ChildrenScope::~ChildrenScope()
{
    validator.walkedParent = earlierParent;
    validator.walkedParentClear = earlierClear;
}

// Adds before testing, so once over the limit further calls raise too, until the budget is reset
// or writtenUnits grows enough. With a floor of 1000 and an amplification of 100, 50 written units
// allow 5000 produced ones, while 5 would allow 500 and the floor of 1000 applies.
void QoXMLVal_XMLValidator_1_0::NoteProducedUnits(uint64_t units, std::u16string_view reference)
{
    producedUnits += units;
    const uint64_t limit = std::max(limits.floorUnits, limits.amplification * writtenUnits);
    if (producedUnits > limit)
        RaiseValidationError(k_Other_RecursionLimitReached, qx10::SourceUnit, __LINE__,
                             u"entity_expansion_size",
                             QoXMLValidatorExceptionValue::MakeWithNumber(
                                 limit, QoSymbol(std::u16string(reference)), QoSymbol()),
                             this, GetUnknownNodeMarker());
}

// Counts the full length of the entity from its declarations, so the limit can stop an expansion
// before the text is built.
void QoXMLVal_XMLValidator_1_0::NoteEntityExpansion(const QoSymbol& entity, const std::u16string& reference)
{
    NoteProducedUnits(MeasureExpansion(entity, 0), reference);
}

// Adds up the entity's value with nested internal entities at their own measured length, and
// remembers the result per declaration. If x is "cde", then "ab&#65;&x;" counts 2 + 2 + 3 = 7. A
// repeated entity costs one table lookup, which keeps deeply doubled declarations cheap.
uint64_t QoXMLVal_XMLValidator_1_0::MeasureExpansion(const QoSymbol& entity, uint32_t level)
{
    // Past any limit: the caller's count then raises. Measured from the declarations, without
    // expanding, so that a bomb costs as much as its declarations.
    const uint64_t beyond = std::max(limits.floorUnits, limits.amplification * writtenUnits) + 1;
    constexpr uint64_t measuring = ~uint64_t(0);
    // Three meanings: 0 is not measured yet, all ones is being measured now, anything else is the
    // length. The reference is written again after the recursion has added entries, so the table
    // must be one whose references survive insertion, as those of std::map and std::unordered_map
    // do.
    uint64_t& known = expandedLengths[entity.GetPointer()];
    if (known == measuring || level > limits.maxDepth)
        return beyond; // a loop or nesting past the depth limit
    if (known != 0)
        return known;
    // Set before the value is read, so that an entity that leads back to itself meets the mark and
    // counts as past the limit instead of recursing without end.
    known = measuring;
    const QoSymbol value = GetEntityValue(entity);
    const std::u16string text = value.IsNull() ? std::u16string() : std::u16string(value.c_str());
    std::vector<std::u16string> tokens;
    QoXMLVal_EntityResolver_1_0::SplitReferences(tokens, text.c_str(), static_cast<long long>(text.size()));
    uint64_t total = 0;
    for (const std::u16string& token : tokens)
    {
        uint64_t units = token.size();
        // A character reference yields one character, at most two UTF-16 units, so it counts as 2
        // however long it is written. The shortest, "&#1;", has four units.
        if (token.size() >= 4 && token[0] == u'&' && token[1] == u'#')
            units = 2;
        else if (QoXMLCharsAndTokens_IsEntityReference(GetCharsAndTokens(), token.c_str(),
                                                       static_cast<int64_t>(token.size())))
        {
            const QoSymbol inner = FindEntity(token.c_str(), currentNode, false, false);
            // An undeclared or non-internal entity counts with the length of its reference, as
            // nothing is measured for it.
            units = inner.IsNull() || !IsInternalEntity(inner) ? token.size()
                                                               : MeasureExpansion(inner, level + 1);
        }
        // Capped at each token, so a sum of doubled entities cannot grow until it wraps around.
        total = std::min(beyond, total + units);
    }
    // What is past the limit stays marked so: the next reference raises at once.
    known = std::max<uint64_t>(total, 1);
    return known;
}

QoXMLVal_XMLValidator_1_0::ExpansionLevel::ExpansionLevel(QoXMLVal_XMLValidator_1_0& v,
                                                          const std::u16string& reference)
    : validator(v)
{
    // With a maxDepth of 3 the depths 0, 1 and 2 are let in and the fourth level raises. The test
    // precedes the increment because no destructor runs for an object whose constructor throws;
    // the depth is then unchanged.
    if (validator.expansionDepth >= validator.limits.maxDepth)
        RaiseValidationError(k_Other_RecursionLimitReached, qx10::SourceUnit, __LINE__,
                             u"entity_expansion_depth",
                             QoXMLValidatorExceptionValue::MakeWithNumber(validator.limits.maxDepth,
                                                                          QoSymbol(reference), QoSymbol()),
                             &validator, GetUnknownNodeMarker());
    ++validator.expansionDepth;
}

// A text that is a name already is taken as it is, without the resolver. Any other is expanded,
// joined and trimmed, so "%n;" giving " item " ends as "item", and CheckName raises if the outcome
// is still no name. A negative length means that the text runs to its terminator.
QoSymbol& QoXMLVal_XMLValidator_1_0::ResolveName(QoSymbol& out, const char16_t* text, long long length)
{
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    if (text != nullptr && table->IsName(text, length, nullptr))
    {
        out = length < 0 ? QoSymbol(text) : QoSymbol(text, static_cast<size_t>(length));
        return out;
    }
    QoXMLValTextPieces pieces;
    resolver->ExpandFully(mode, text, length, true, pieces);
    std::u16string joined;
    for (const std::u16string& piece : pieces)
        joined += piece;
    QoWideStringKey trimmed;
    QoXMLCharsAndTokens_Trim(table, trimmed, joined.c_str(), static_cast<int64_t>(joined.size()));
    const std::u16string name(trimmed.View());
    CheckName(name.c_str(), static_cast<long long>(name.size()));
    out = QoSymbol(name);
    return out;
}

// Raises unless the text is a name, or a QName where FlagNamespaces is set. The last name that
// passed is remembered in a slot picked by the address of the text, and is compared again before
// it is trusted, because other text may come to stand at the same address.
void QoXMLVal_XMLValidator_1_0::CheckName(const char16_t* text, long long length)
{
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    const bool namespaces = (flags & FlagNamespaces) != 0;
    CheckedName& checked = checkedNames[(reinterpret_cast<uintptr_t>(text) >> 4) % checkedNames.size()];
    if (text != nullptr && checked.place == text && checked.table == table &&
        checked.namespaces == namespaces)
    {
        // The same text once more: compared up to the first difference, the terminator included, so
        // that a shorter text is never read past its end.
        const size_t size = checked.text.size();
        if (length < 0 || static_cast<size_t>(length) == size)
        {
            // If "ab" is remembered and the text is now "a", the terminator of "a" differs from
            // "b" and the loop stops there. With a given length no terminator is expected, so only
            // size units are compared.
            const size_t compared = length < 0 ? size + 1 : size;
            size_t i = 0;
            while (i < compared && text[i] == checked.text.c_str()[i])
                ++i;
            if (i == compared)
                return;
        }
    }
    // Read in place: names are checked for every element and attribute.
    const std::u16string_view name = text == nullptr ? std::u16string_view()
                                     : length < 0    ? std::u16string_view(text)
                                                     : std::u16string_view(text, static_cast<size_t>(length));
    // Reported as a failed Name with or without namespaces, before the tables are asked.
    if (name.empty())
        qx10::RaiseName(this, k_XMLWFC_XMLProduction, __LINE__, u"Name", QoSymbol());
    CheckNameText(name, table, namespaces);
    // Reached only when CheckNameText did not raise, so a slot holds nothing but names that
    // passed.
    checked.place = text;
    checked.table = table;
    checked.namespaces = namespaces;
    checked.text.assign(name);
}

void QoXMLVal_XMLValidator_1_0::CheckScannedName(const char16_t* text, bool ownTree)
{
    // Without a store that vouches for the scanner's check, or for a null or empty name, the full
    // check does the work.
    if (!ownTree || scannedStore == nullptr || !scannedStore->IsScannerChecked(scannedDocument) ||
        text == nullptr || text[0] == 0)
    {
        CheckName(text, -1);
        return;
    }
    // The scanner read the name as a Name. Over ASCII its tables (of either edition) and ours agree,
    // so an ASCII name is a Name here too; any other unit goes to the full check. What the scanner
    // does not test is the namespace rule for colons: one at most, with an NCName on either side.
    const uint64_t serial = scannedStore->GetScannerCheckSerial();
    const bool namespaces = (flags & FlagNamespaces) != 0;
    // Pooled names lie a few units apart: the place is mixed before it picks a slot.
    const uint64_t mixed =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text) >> 1) * 0x9E3779B97F4A7C15ULL;
    // The shift leaves the top eight bits, so the slot is 0 to 255 and scannedNames needs 256
    // entries.
    ScannedName& seen = scannedNames[static_cast<size_t>(mixed >> 56)];
    // No text is compared here, unlike in CheckName: a place counts as seen only under the same
    // serial and the same namespace setting.
    if (seen.place == text && seen.serial == serial && seen.namespaces == namespaces)
        return;
    if (!ScannedNameNeedsCheck(text, namespaces))
    {
        seen = {text, serial, namespaces};
        return;
    }
    // Names that need the full check get no entry in scannedNames; they come this way each time
    // and rely on CheckName's own memory.
    CheckName(text, -1);
}

// True means undecided, not wrong: the caller then runs the full check. With namespaces "svg:rect"
// gives false, while "a:b:c", ":a" and "a:1" give true. Without them "a:b:c" gives false. Expects
// text that the scanner has read as a Name and that ends in a terminator.
bool QoXMLVal_XMLValidator_1_0::ScannedNameNeedsCheck(const char16_t* text, bool namespaces)
{
    const char16_t* p = text;
    while (*p != 0 && *p < 0x80 && *p != u':')
        ++p;
    if (*p == 0)
        return false;
    if (*p == u':' && namespaces && p != text)
    {
        // A Name starts with a name start character, so only the local name's first unit is left: an
        // ASCII name start character other than the colon, and no colon after it.
        const char16_t first = p[1];
        if ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z') || first == u'_')
        {
            ++p;
            while (*p != 0 && *p < 0x80 && *p != u':')
                ++p;
            if (*p == 0)
                return false;
        }
    }
    else if (*p == u':' && !namespaces)
    {
        // Without namespaces a colon is a name character like any other.
        while (*p != 0 && *p < 0x80)
            ++p;
        if (*p == 0)
            return false;
    }
    return true;
}

void QoXMLVal_XMLValidator_1_0::CheckNameText(std::u16string_view name, const QoXMLCharsAndTokens* table,
                                              bool namespaces)
{
    const auto size = static_cast<long long>(name.size());
    if (namespaces)
    {
        // Namespaces in XML: a QName is one NCName, or two joined by a single colon.
        const size_t colon = name.find(u':');
        if (colon == std::u16string_view::npos)
        {
            if (!table->IsNCName(name.data(), size, nullptr))
                qx10::RaiseName(this, k_XMLNC_NSProduction, __LINE__, u"NCName",
                                QoSymbol(std::u16string(name)));
            return;
        }
        // For "svg:rect" the prefix has 3 units and the local part 8 - 3 - 1 = 4. Only the first
        // colon is searched for: in "a:b:c" the local part "b:c" still holds one and fails as an
        // NCName.
        const auto prefixLength = static_cast<long long>(colon);
        const auto localLength = size - prefixLength - 1;
        if (!table->IsNCName(name.data(), prefixLength, nullptr) ||
            !table->IsNCName(name.data() + colon + 1, localLength, nullptr))
            qx10::RaiseName(this, k_XMLNC_NSProduction, __LINE__, u"QName", QoSymbol(std::u16string(name)));
        return;
    }
    if (!table->IsName(name.data(), size, nullptr))
        qx10::RaiseName(this, k_XMLWFC_XMLProduction, __LINE__, u"Name", QoSymbol(std::u16string(name)));
}

// Turns "\r\n" and a lone "\r" into one "\n" each: "a\r\nb\rc" becomes "a\nb\nc". Null text gives
// a default QoSymbol. The result is never longer than the input, so one reservation is enough.
QoSymbol& QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(QoSymbol& out, const char16_t* text, long long length)
{
    out = QoSymbol();
    if (text == nullptr)
        return out;
    const std::u16string_view in =
        length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
    std::u16string result;
    result.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != u'\r')
        {
            result.push_back(in[i]);
            continue;
        }
        result.push_back(u'\n');
        // Steps over the "\n" of a pair, which would otherwise come out as a second line end.
        if (i + 1 < in.size() && in[i + 1] == u'\n')
            ++i;
    }
    out = QoSymbol(result);
    return out;
}

// Stored lengths are keyed by the address of a declaration. They go with the old sets, since a new
// declaration could get a used address and inherit a wrong length.
bool QoXMLVal_XMLValidator_1_0::ResetDeclarations()
{
    expandedLengths.clear();
    MakeDeclarationSpaces(declarationSpaces);
    return true;
}

bool QoXMLVal_XMLValidator_1_0::IsKnownPITarget(const char16_t* target)
{
    // Filled by the lambda on the first call and shared by later ones.
    static const QoSymbol known = []
    {
        QoSymbol set = QoSymbol::MakeSet(QoSymbol(u"PITargets"));
        set.SetInsert(QoSymbol(u"xml-stylesheet"), false);
        return set;
    }();
    return target != nullptr && !known.SetFindText(target).IsNull();
}

void QoXMLVal_XMLValidator_1_0::MakeDeclarationSpaces(QoSymbol& out)
{
    out = QoSymbol::MakeSet(QoSymbol(u"/DOCTYPE"));
    for (const char16_t* name : qx10::DeclarationSpaceNames)
    {
        QoSymbol space = QoSymbol::MakeSet(QoSymbol(name));
        // The predefined entities are entered as if declared, so a lookup by the "/GEDecl" path
        // finds them in a DTD that declares none. Each space is filled before it goes into out.
        if (std::u16string_view(name) == u"/GEDecl")
        {
            const QoSymbol& predefined = GetPredefinedEntities();
            for (QoSymbol::Iterator it(predefined.NewIteratorImpl()); it.IsValid(); it.Next())
                space.SetInsert(it.GetCurrent(), false);
        }
        out.SetInsert(space, false);
    }
}

QoSymbol& QoXMLVal_XMLValidator_1_0::EnsureDeclarationSpaces()
{
    if (declarationSpaces.IsNull())
        MakeDeclarationSpaces(declarationSpaces);
    return declarationSpaces;
}

// Keeps two lookups that would otherwise be repeated. Another set in declarationSpaces is noticed
// by its pointer, and both are then looked up afresh.
const QoXMLVal_XMLValidator_1_0::SpaceCache& QoXMLVal_XMLValidator_1_0::CachedSpaces()
{
    if (spaceCache.spaces.GetPointer() != declarationSpaces.GetPointer())
    {
        spaceCache.spaces = declarationSpaces;
        spaceCache.elementDecls = declarationSpaces.SetFindText(u"/elementdecl");
        spaceCache.attlistNoElement = declarationSpaces.SetFindText(u"/AttlistDeclNoElement");
    }
    return spaceCache;
}

// Takes "%name;", "&name;" or a bare name, which is looked up as a general entity. With report off
// it only looks. With report on the declaration rules are applied too, and the mode, flags and
// state bits select which of them raise.
QoSymbol QoXMLVal_XMLValidator_1_0::FindEntity(const char16_t* reference, QoXMLData* node, bool report,
                                               bool requireParsed)
{
    const std::u16string_view text =
        reference != nullptr ? std::u16string_view(reference) : std::u16string_view();
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    const auto length = static_cast<int64_t>(text.size());
    const bool parameter = QoXMLCharsAndTokens_IsPEReference(table, reference, length);
    const bool general = !parameter && QoXMLCharsAndTokens_IsEntityReference(table, reference, length);
    QoSymbol found;
    if (parameter || general)
    {
        // Drops the sign in front and the semicolon: "%draft;" has 7 units, and the 5 from index 1
        // are "draft".
        const std::u16string name(text.substr(1, text.size() - 2));
        found = declarationSpaces.SetFindPath(parameter ? u"/PEDecl" : u"/GEDecl", name.c_str(), nullptr);
        if (found.IsNull() && general)
            found = FindPredefinedEntity(name);
    }
    else if (!text.empty() && table->IsName(reference, length, nullptr))
    {
        found = declarationSpaces.SetFindPath(u"/GEDecl", reference, nullptr);
    }
    if (!report)
        return found;

    // The first rule that applies raises: validity, then a document with internal markup only,
    // then standalone, then a parameter entity. A general reference that passes them all returns
    // null without an error, and the caller has to deal with it.
    if (found.IsNull())
    {
        const QoSymbol value(reference);
        if ((flags & FlagValidity) != 0)
            qx10::RaiseName(this, k_XMLVC_EntityDeclared, __LINE__, nullptr, value);
        if (onlyInternalMarkup)
            qx10::RaiseName(this, k_XMLWFC_EntityDeclared, __LINE__, u"intmarkup_declared", value);
        if (IsStandaloneDocument())
            qx10::RaiseName(this, k_XMLWFC_EntityDeclared, __LINE__, u"declared_standalone", value);
        if (parameter)
            qx10::RaiseName(this, k_XMLWFC_EntityDeclared, __LINE__, u"StopDTD", value);
        return found;
    }
    QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(found);
    if (entity == nullptr)
        return found;
    if (requireParsed && !entity->IsParsed())
        RaiseValidationError(k_XMLWFC_ParsedEntity, qx10::SourceUnit, __LINE__, nullptr,
                             QoXMLValidatorExceptionValue::Make(QoSymbol(reference), QoSymbol()), this,
                             GetUnknownNodeMarker(), found);
    if (mode == ModeEntityValue || mode == ModeDTD)
    {
        // In these two modes the rules below apply only within the internal subset, and only to a
        // node that does not stand directly under the DTD. Elsewhere the entity is returned at
        // this point.
        if ((stateBits & StateInternalSubset) == 0 || qx10::HasDTDParent(node))
            return found;
    }
    if (!entity->IsParsed() || !entity->IsExternal())
        return found;
    // Made only here and where nothing was found: most references reach neither.
    const QoSymbol value(reference);
    const bool standalone = IsStandaloneDocument();
    // With validity on, a standalone document raises the validity constraint. With it off, the
    // well-formedness rules apply unless FlagNoStandaloneCheck is set, and there a document with
    // internal markup only raises as well.
    if ((flags & FlagValidity) != 0)
    {
        if (standalone)
            qx10::RaiseName(this, k_XMLVC_StandaloneDocumentDeclaration, __LINE__, u"entity_extmarkup", value,
                            found);
    }
    else if ((flags & FlagNoStandaloneCheck) == 0)
    {
        if (standalone)
            qx10::RaiseName(this, k_XMLWFC_EntityDeclared, __LINE__, u"extmarkup_standalone", value, found);
        if (onlyInternalMarkup)
            qx10::RaiseName(this, k_XMLWFC_EntityDeclared, __LINE__, u"extmarkup", value);
    }
    return found;
}

// Sums the sizes first so that the text is built with one allocation. Without any units out stays
// a default QoSymbol, whether the list is empty or holds only empty pieces.
QoSymbol& JoinPieces(QoSymbol& out, const QoXMLValTextPieces& pieces)
{
    size_t total = 0;
    for (const std::u16string& piece : pieces)
        total += piece.size();
    out = QoSymbol();
    if (total == 0)
        return out;
    std::u16string joined;
    joined.reserve(total);
    for (const std::u16string& piece : pieces)
        joined += piece;
    out = QoSymbol(joined);
    return out;
}
