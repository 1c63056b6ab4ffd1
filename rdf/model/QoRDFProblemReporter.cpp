/*
 * Turns numbered findings about a model into problem entries with localized text. Report sorts a
 * code by range, and AddEntry looks it up in a table that gives the string, the kind and the
 * symbols to insert. The text is made in two passes: FormatResource fills in the language level or
 * a datatype, then FillMessageTemplate replaces the "$@$" markers with symbols. A few codes depart
 * from their table row, and those cases are handled in AddEntry. Display names are kept in a cache
 * shared by all reporters until it is cleared.
 */
#include "rdf/model/QoRDFProblemReporter.h"

#include <map>
#include <span>
#include <string>

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

namespace
{

using Slot = QoRDFProblemCodeInfo::Slot;
using S = QoRDFProblemCodeInfo;

constexpr int32_t ReporterError = QoRDFProblemEntry::KIND_ERROR;
constexpr int32_t ReporterFinding = QoRDFProblemEntry::KIND_CONSISTENCY_WARNING;

// Each row holds the code, the string, the kind, the number of slots and the slots in the order in
// which the text's markers take them. A symbol that the text names twice is listed twice: row 38
// uses A1 as its first and fourth argument. The slot count must match the list, since AddEntry
// reads exactly that many. Codes 31, 32, 49 and 64 have no row.
const QoRDFProblemCodeInfo ReporterCodes[] = {
    {2,
     IDS_RDF_SEM_INVALID_SYNTAX,
     ReporterError,
     4,
     {S::SLOT_STATEMENT_OF_A1, S::SLOT_SUBJECT_PART_OF_A1, S::SLOT_PREDICATE_PART_OF_A1,
      S::SLOT_OBJECT_PART_OF_A1}},
    {3, IDS_RDF_SEM_MISSING_ONPROPERTY, ReporterError, 0, {}},
    {4, IDS_RDF_SEM_MISSING_RESTRICTION, ReporterError, 0, {}},
    {5, IDS_RDF_SEM_NONNEGATIVE_INTEGER, ReporterError, 1, {S::SLOT_A1}},
    {6, IDS_RDF_SEM_LITE_ZERO_OR_ONE, ReporterError, 1, {S::SLOT_A1}},
    {7, IDS_RDF_SEM_TYPE_COMBINATION, ReporterError, 1, {S::SLOT_R}},
    {8, IDS_RDF_SEM_UNKNOWN_RESOURCE, ReporterError, 1, {S::SLOT_R}},
    {9, IDS_RDF_SEM_INCOMPLETE_TYPE, ReporterError, 1, {S::SLOT_R}},
    {10, IDS_RDF_SEM_ONLY_CLASS_ID, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {11, IDS_RDF_SEM_ONLY_DATATYPE_ID, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {12, IDS_RDF_SEM_ONLY_PROPERTY_ID, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {13, IDS_RDF_SEM_ONLY_CLASS_ID_2, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {14, IDS_RDF_SEM_ONLY_DATATYPE_ID_2, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {15, IDS_RDF_SEM_ONLY_ANNOTATION_PROPERTY_ID, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {16, IDS_RDF_SEM_ONLY_ONTOLOGY_PROPERTY_ID, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {17, IDS_RDF_SEM_LITERAL_ONLY_IN_DATA_RANGES, ReporterError, 2, {S::SLOT_R, S::SLOT_R}},
    {18, IDS_RDF_SEM_UNEXPECTED_LIST_VALUE, ReporterError, 1, {S::SLOT_A2}},
    {19, IDS_RDF_SEM_RESOURCE_NOT_ALLOWED, ReporterError, 1, {S::SLOT_R}},
    {20, IDS_RDF_SEM_CLASS_NAME_EXPECTED, ReporterError, 2, {S::SLOT_STATEMENT_OF_A1, S::SLOT_A1}},
    {21, IDS_RDF_SEM_CLASS_NAME_EXPECTED, ReporterError, 2, {S::SLOT_STATEMENT_OF_A1, S::SLOT_A1}},
    {22, IDS_RDF_SEM_LIST_EXPECTED, ReporterError, 2, {S::SLOT_PREDICATE_PART_OF_A1, S::SLOT_A1}},
    {23, IDS_RDF_SEM_LIST_TOO_SHORT, ReporterError, 1, {S::SLOT_PREDICATE_PART_OF_A1}},
    {24,
     IDS_RDF_SEM_FORBIDDEN_USE,
     ReporterError,
     4,
     {S::SLOT_STATEMENT_OF_A1, S::SLOT_SUBJECT_PART_OF_A1, S::SLOT_A1, S::SLOT_OBJECT_PART_OF_A1}},
    {25, IDS_RDF_SEM_RESOURCE_EXPECTED, ReporterError, 1, {S::SLOT_R}},
    {26, IDS_RDF_SEM_CLASS_DESCRIPTION_EXPECTED, ReporterError, 1, {S::SLOT_A1}},
    {27, IDS_RDF_SEM_INDIVIDUAL_EXPECTED, ReporterError, 1, {S::SLOT_A1}},
    {28, IDS_RDF_SEM_DATATYPE_EXPECTED, ReporterError, 1, {S::SLOT_A1}},
    {29, IDS_RDF_SEM_INVALID_DATATYPE_VALUE, ReporterError, 2, {S::SLOT_A1, S::SLOT_R}},
    {30, IDS_RDF_SEM_RESTRICTION_BLANK_NODE, ReporterError, 1, {S::SLOT_R}},
    {33, IDS_RDF_SEM_IMPORT_FAILED, ReporterError, 1, {S::SLOT_OBJECT_PART_OF_R}},
    {34, IDS_RDF_SEM_TRANSITIVE_COMPLEX_PROPERTY, ReporterError, 1, {S::SLOT_R}},
    {35, IDS_RDF_SEM_SAME_AND_DIFFERENT, ReporterError, 2, {S::SLOT_A2, S::SLOT_A3}},
    {36, IDS_RDF_SEM_DISJOINT, ReporterError, 1, {S::SLOT_A2}},
    {37, IDS_RDF_SEM_COMPLEMENT, ReporterError, 3, {S::SLOT_R, S::SLOT_A2, S::SLOT_OBJECT_OF_A1}},
    {38,
     IDS_RDF_SEM_MAX_CARDINALITY,
     ReporterFinding,
     5,
     {S::SLOT_A1, S::SLOT_R, S::SLOT_A2, S::SLOT_A1, S::SLOT_A3}},
    {39, IDS_RDF_SEM_FUNCTIONAL, ReporterError, 2, {S::SLOT_A2, S::SLOT_A3}},
    {40, IDS_RDF_SEM_INVERSE_FUNCTIONAL, ReporterError, 3, {S::SLOT_R, S::SLOT_A3, S::SLOT_A1}},
    {41, IDS_RDF_SEM_LIST_RECURSION, ReporterError, 0, {}},
    {42, IDS_RDF_SEM_LIST_OF_LISTS, ReporterError, 1, {S::SLOT_A1}},
    {43, IDS_RDF_SEM_MISSING_FIRST, ReporterError, 1, {S::SLOT_A2}},
    {44, IDS_RDF_SEM_MISSING_NIL, ReporterError, 1, {S::SLOT_A1}},
    {45, IDS_RDF_SEM_UNKNOWN_REST, ReporterError, 1, {S::SLOT_A1}},
    {46, IDS_RDF_SEM_MISSING_REST, ReporterError, 1, {S::SLOT_A2}},
    {47, IDS_RDF_SEM_WRONG_LIST_TYPE, ReporterError, 1, {S::SLOT_A1}},
    {48, IDS_RDF_SEM_NOT_ONE_OF, ReporterError, 2, {S::SLOT_R, S::SLOT_A2}},
    {50, IDS_RDF_SEM_NOT_A_MEMBER, ReporterFinding, 2, {S::SLOT_R, S::SLOT_A1}},
    {51,
     IDS_RDF_SEM_NO_INSTANCE_DECLARED,
     ReporterFinding,
     5,
     {S::SLOT_R, S::SLOT_A1, S::SLOT_A2, S::SLOT_A3, S::SLOT_A1}},
    {52, IDS_RDF_SEM_CLASS_DECLARATION_FAILS, ReporterFinding, 3, {S::SLOT_A2, S::SLOT_A1, S::SLOT_A3}},
    {53, IDS_RDF_SEM_DOMAIN, ReporterFinding, 3, {S::SLOT_R, S::SLOT_A1, S::SLOT_A2}},
    {54, IDS_RDF_SEM_RANGE, ReporterFinding, 3, {S::SLOT_A3, S::SLOT_A2, S::SLOT_A1}},
    {55, IDS_RDF_SEM_ALL_VALUES_FROM, ReporterFinding, 3, {S::SLOT_A1, S::SLOT_A2, S::SLOT_A3}},
    {56, IDS_RDF_SEM_SOME_VALUES_FROM, ReporterFinding, 3, {S::SLOT_A1, S::SLOT_R, S::SLOT_A2}},
    {57, IDS_RDF_SEM_HAS_VALUE, ReporterFinding, 2, {S::SLOT_A1, S::SLOT_A2}},
    {58,
     IDS_RDF_SEM_CARDINALITY,
     ReporterFinding,
     5,
     {S::SLOT_A1, S::SLOT_R, S::SLOT_A2, S::SLOT_A1, S::SLOT_A3}},
    {59,
     IDS_RDF_SEM_MIN_CARDINALITY,
     ReporterFinding,
     5,
     {S::SLOT_A1, S::SLOT_R, S::SLOT_A2, S::SLOT_A1, S::SLOT_A3}},
    {60, IDS_RDF_SEM_SUBPROPERTY, ReporterFinding, 2, {S::SLOT_A2, S::SLOT_A1}},
    {61, IDS_RDF_SEM_EQUIVALENT_PROPERTY, ReporterFinding, 2, {S::SLOT_A2, S::SLOT_A3}},
    {62, IDS_RDF_SEM_INVERSE_PROPERTY, ReporterFinding, 2, {S::SLOT_A2, S::SLOT_A3}},
    {63, IDS_RDF_SEM_SYMMETRIC_PROPERTY, ReporterFinding, 1, {S::SLOT_A2}},
};

// Picks or derives one message argument from the symbols of a report. The slots that derive a
// value expect a statement part, not a bare resource: they take its statement and then make a part
// for side 0 (subject), 1 (predicate) or 2 (object). A part, unlike the plain value, lets the
// message lead back to that side's place in the source.
QoSymbol ReporterSlotValue(Slot slot, const QoSymbol& r, const QoSymbol& a1, const QoSymbol& a2,
                           const QoSymbol& a3)
{
    switch (slot)
    {
    case S::SLOT_R:
        return r;
    case S::SLOT_A1:
        return a1;
    case S::SLOT_A2:
        return a2;
    case S::SLOT_A3:
        return a3;
    case S::SLOT_STATEMENT_OF_A1:
        return QoRDFStatementPart::GetStatement(a1);
    case S::SLOT_SUBJECT_PART_OF_A1:
        return QoRDFStatementPart::Create(QoRDFStatementPart::GetStatement(a1), 0);
    case S::SLOT_PREDICATE_PART_OF_A1:
        return QoRDFStatementPart::Create(QoRDFStatementPart::GetStatement(a1), 1);
    case S::SLOT_OBJECT_PART_OF_A1:
        return QoRDFStatementPart::Create(QoRDFStatementPart::GetStatement(a1), 2);
    case S::SLOT_OBJECT_OF_A1:
        // This slot gives the object's plain value, so its position is searched for by value and
        // not taken from this statement.
        return QoRDFStatementPart::GetStatement(a1).GetObject();
    case S::SLOT_OBJECT_PART_OF_R:
        return QoRDFStatementPart::Create(QoRDFStatementPart::GetStatement(r), 2);
    }
    return QoSymbol();
}

const char16_t* ReporterLevelName(const QoSymbol& r)
{
    // The level comes from the hook of the repository that holds `r`. Without a repository, a hook
    // of the semantic kind or a name for the level, the result is an empty string, so callers can
    // format it without a null test.
    QoRDFRepository* repository = GetRepositoryOfSymbol(r);
    auto* hook = repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
    const char16_t* name = hook ? GetLanguageLevelName(hook->GetLanguageLevel()) : nullptr;
    return name ? name : u"";
}

bool ReporterHasTypeStatement(const QoSymbol& r)
{
    // A symbol that is not a resource counts as having no type.
    const QoRDFResource resource = QoRDFResource::Of(r);
    if (resource.IsNull())
        return false;
    const QoRDFResource type(QoRDFVocabularyRDF::psz_type);
    // The probe is a statement made from the type predicate alone and is looked up in the
    // resource's own statement set.
    return resource.GetStatements().count(QoRDFStatement(type)) != 0;
}

} // namespace

const QoRDFProblemCodeInfo* GetProblemCodeInfo(int code)
{
    // A linear search is enough for the few dozen rows. Null means that the code has no message.
    for (const QoRDFProblemCodeInfo& info : ReporterCodes)
    {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

QoRDFRepository* GetRepositoryOfSymbol(const QoSymbol& symbol)
{
    // A statement or a part of one is traced to its repository through its subject. Other symbols,
    // literals among them, give null.
    if (const QoRDFResource resource = QoRDFResource::Of(symbol); !resource.IsNull())
        return resource.GetRepository();
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
        return QoRDFStatement(symbol).GetSubject().GetRepository();
    if (symbol.IsClass(QoRDFStatementPart::GetClassRecord()))
        return QoRDFStatementPart::GetStatement(symbol).GetSubject().GetRepository();
    return nullptr;
}

namespace
{

std::map<std::u16string, QoSymbol>& ReporterDisplayNameCache()
{
    // Created on first use and shared by every caller, so entries outlive the reporter that added
    // them.
    static std::map<std::u16string, QoSymbol> cache;
    return cache;
}

} // namespace

QoSymbol GetCachedDisplayName(const QoRDFResource& resource)
{
    // Names are cached by URI text alone. A name stays as it was first formatted until
    // ClearDisplayNameCache runs, so that call is needed when the names should be formed afresh.
    const char16_t* uri = resource.GetURI().c_str();
    std::u16string key(uri ? uri : u"");
    auto& cache = ReporterDisplayNameCache();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    QoString text;
    FormatProblemSymbol(text, resource);
    // The key is moved only here, after the search that needed it. The reference to the stored
    // symbol is copied into the result.
    return cache.emplace(std::move(key), QoSymbol(text.c_str())).first->second;
}

void ClearDisplayNameCache()
{
    ReporterDisplayNameCache().clear();
}

void QoRDFProblemReporter::Report(int code, const QoSymbol& r, const QoSymbol& a1, const QoSymbol& a2,
                                  const QoSymbol& a3)
{
    // Codes 2 to 30 go the syntax way, which drops `a3`; no row in that range uses it. Codes 33 to
    // 64 pass on all four symbols.
    if (code >= 2 && code <= 30)
        ReportSyntaxProblem(code, r, a1, a2);
    else if (code >= 33 && code <= 64)
        ReportConsistencyProblem(code, r, a1, a2, a3);
    // Counts reports, not entries. A code without a message still adds one, and a single report of
    // code 2 can add several entries but counts once.
    ++count;
}

void QoRDFProblemReporter::ReportSyntaxProblem(int code, const QoSymbol& r, const QoSymbol& a1,
                                               const QoSymbol& a2)
{
    AddEntry(code, r, a1, a2, QoSymbol());
}

void QoRDFProblemReporter::ReportConsistencyProblem(int code, const QoSymbol& r, const QoSymbol& a1,
                                                    const QoSymbol& a2, const QoSymbol& a3)
{
    AddEntry(code, r, a1, a2, a3);
}

void QoRDFProblemReporter::AddEntry(int code, const QoSymbol& r, const QoSymbol& a1, const QoSymbol& a2,
                                    const QoSymbol& a3)
{
    // A code without a row leaves the list unchanged.
    const QoRDFProblemCodeInfo* info = GetProblemCodeInfo(code);
    if (!info)
        return;
    const char16_t* level = ReporterLevelName(r);
    QoSymbol subject = r;
    // For codes 20 to 24 the entry's subject is the display text of `r`, not the resource. The
    // slots and the level still use `r` itself.
    if (code >= 20 && code <= 24)
    {
        if (const QoRDFResource resource = QoRDFResource::Of(r); !resource.IsNull())
            subject = GetCachedDisplayName(resource);
    }
    unsigned id = info->stringId;
    int slotCount = info->slotCount;
    // Without `a1` there is no statement to take parts from, so `r` is reported as an unknown
    // resource. The return also skips the naming of the three sides at the end.
    if (code == 2 && a1.IsNull())
    {
        QoRDFProblemEntry entry(subject, info->kind);
        QoString text;
        text.FormatResource(IDS_RDF_SEM_UNKNOWN_RESOURCE, level);
        FillMessageTemplate(entry, text.c_str(), {r});
        entries.push_back(std::move(entry));
        return;
    }
    // Code 9 normally means that the type is incomplete. If the resource has no type statement at
    // all, another text says so.
    if (code == 9 && !ReporterHasTypeStatement(r))
        id = IDS_RDF_SEM_NO_ALLOWED_TYPE;
    // Row 41 has no slots because its plain text names no place. When `a1` is given, the text with
    // a place is chosen, and it takes one argument.
    if (code == 41 && !a1.IsNull())
    {
        id = IDS_RDF_SEM_LIST_RECURSION_AT;
        slotCount = 1;
    }
    QoString text;
    if (code == 29)
    {
        // The text of code 29 takes the datatype of the offending literal where the others take
        // the level. The literal is the object of the statement behind `a1`.
        const QoRDFLiteral literal = QoRDFLiteral::Of(QoRDFStatementPart::GetStatement(a1).GetObject());
        const QoSymbol datatype = literal.GetDatatype();
        text.FormatResource(id, datatype.c_str() ? datatype.c_str() : u"");
    }
    else
        text.FormatResource(id, level);
    QoRDFProblemEntry entry(subject, info->kind);
    static constexpr Slot recursionAt[] = {S::SLOT_A1};
    // Row 41 lists no slots, so its single argument comes from this small list. With a null `a1`
    // the slot count is still 0 and the list is not read.
    const Slot* slots = code == 41 ? recursionAt : info->slots;
    std::vector<QoSymbol> arguments;
    for (int i = 0; i < slotCount; ++i)
        arguments.push_back(ReporterSlotValue(slots[i], r, a1, a2, a3));
    // The markers are filled after the formatting, so symbols enter the entry as parts of their
    // own and keep their link to the model.
    FillMessageTemplate(entry, text.c_str(), std::span<const QoSymbol>(arguments));
    entries.push_back(std::move(entry));
    if (code != 2)
        return;
    // Each untyped part of the statement that matched no pattern is named once more.
    const QoRDFStatement statement = QoRDFStatementPart::GetStatement(a1);
    // The order matches the side numbers 0, 1 and 2 that Create expects. The third is null when
    // the object is not a resource, and is then skipped.
    const QoRDFResource sides[] = {statement.GetSubject(), statement.GetPredicate(),
                                   statement.GetObjectIfResource()};
    for (int side = 0; side < 3; ++side)
    {
        // Type flags of 0 mark a resource that was given no type. If the subject and the object
        // have none but the predicate has, this report yields three entries: the main one and one
        // for each of the two.
        if (sides[side].IsNull() || sides[side].GetTypeFlags() != 0)
            continue;
        QoRDFProblemEntry unknown(r, ReporterError);
        QoString unknownText;
        unknownText.FormatResource(IDS_RDF_SEM_UNKNOWN_RESOURCE, level);
        FillMessageTemplate(unknown, unknownText.c_str(), {QoRDFStatementPart::Create(statement, side)});
        entries.push_back(std::move(unknown));
    }
}
