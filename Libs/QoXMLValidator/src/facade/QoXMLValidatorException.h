#pragma once

// The validation error record. Validating code throws it by value, the facade catches it at its
// entry points and keeps copies; message building later reads its parts. Records are values: copies
// share the symbols and copy the nested records.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoXMLData;
class QoXMLValidator;
class QoXMLValidatorImpl;
struct QoXMLValidatorAnalysisContext;

class QoXMLValidatorExceptionInterface
{
public:
    virtual ~QoXMLValidatorExceptionInterface() = default;
};

// The offending value that every raise passes.
struct QoXMLValidatorExceptionValue
{
    QoSymbol value;
    QoSymbol detail;
    uint64_t number = 0;

    static QoXMLValidatorExceptionValue Make(const QoSymbol& value, const QoSymbol& detail);
    static QoXMLValidatorExceptionValue MakeWithNumber(uint64_t number, const QoSymbol& value,
                                                       const QoSymbol& detail);
};

// A context symbol's implementation (not counted) and a number.
struct QoXMLValidatorExceptionPosition
{
    QoSymbolImpl* symbol = nullptr;
    uint64_t number = 0;

    static QoXMLValidatorExceptionPosition Make(const QoSymbol& symbol, uint64_t number);
};

class QoXMLValidatorException : public QoXMLValidatorExceptionInterface
{
public:
    // Bits of flags.
    enum : uint32_t
    {
        FlagCollected = 1, // went through a pending list, or is the self entry of a raise
        FlagMember = 2,    // a member of a group
    };
    // The part of the record that a message is about.
    enum : int32_t
    {
        SubjectNone = 0,
        SubjectValue = 1,
        SubjectDetail = 2,
        SubjectFirstComponent = 3,
        SubjectSecondComponent = 4,
        SubjectItem = 5,
    };

    // Kind only; every other part empty.
    explicit QoXMLValidatorException(int32_t kind = k_EmptyException) noexcept;
    // A record about a node (or the unknown-node marker): the node and the document are resolved.
    QoXMLValidatorException(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                            const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                            QoXMLValidatorImpl* validator, QoXMLData* node,
                            const QoSymbol& firstComponent = QoSymbol(),
                            const QoSymbol& secondComponent = QoSymbol(),
                            const QoSymbol& documentLocation = QoSymbol());
    // The same about an information item: the item's owner node is what the record is about when the
    // node is unknown.
    QoXMLValidatorException(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                            const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                            QoXMLValidatorImpl* validator, const QoInfoset_InformationItem& item,
                            QoXMLData* node, const QoSymbol& firstComponent = QoSymbol(),
                            const QoSymbol& secondComponent = QoSymbol(),
                            const QoSymbol& documentLocation = QoSymbol());
    // A record about a grammar component or an entity: it has no node; only the document is resolved.
    QoXMLValidatorException(const QoSymbol& component, int32_t kind, const char16_t* sourceFile,
                            int32_t sourceLine, const char16_t* clause,
                            const QoXMLValidatorExceptionValue& value, QoXMLValidatorImpl* validator,
                            const QoSymbol& firstComponent = QoSymbol(),
                            const QoSymbol& secondComponent = QoSymbol(),
                            const QoSymbol& documentLocation = QoSymbol());
    QoXMLValidatorException(const QoXMLValidatorException&) = default;
    QoXMLValidatorException& operator=(const QoXMLValidatorException&) = default;
    ~QoXMLValidatorException() override = default;

    // The part named by the subject selector (the information item as a wrapper symbol); the empty
    // symbol for none and for an unknown selector.
    QoSymbol& GetSubject(QoSymbol& out) const;
    // Replaces the part named by the selector; other selectors change nothing.
    void SetSubject(const QoSymbol& part);
    // Whether a subject is a list, set or vector of parts rather than one part.
    static bool IsCollection(const QoSymbol& subject);
    // The single parts that messages about this record and its group members are about, appended to
    // the list (a list symbol); returns their number. Without a list, whether there would be any.
    // With force, single subjects of the record itself and of a group are left out: only collections
    // are spread. A group member whose subject is a collection makes the answer 0.
    uint64_t CollectSubjects(QoSymbol* list, bool force) const;

    // The shared record of kind 0.
    static const QoXMLValidatorException& GetEmpty();

    // Replaces the unknown-node marker, or a node of a temporary fragment, by the node the record is
    // about: the owner of its item, the validator's current node, the node of a DTD component; null
    // when none is known.
    void ResolveNode();
    // Fills an empty document location from the component's entity, the node's store or the
    // validator's document.
    void ResolveDocumentLocation();

    // ---- message lines ----
    // The line of this record with the lines of its derived copies and nested records below it; null
    // when no analyser gives the record a line.
    QoXMLAppOutputMsgLineHandle CreateMessageLine(const QoXMLValidatorAnalysisContext& parent) const;
    // Marks the record analysed and offers it to the analysers in turn; the line, if any, is left in
    // the context.
    void Analyze(QoXMLValidatorAnalysisContext& context) const;
    // "Group/Name/clause" of the record's kind with blanks as "_"; "internal_error" for a kind whose
    // name lacks two underscores.
    QoString GetKindKey() const;
    // The analysers: each answers true to pass the record on, false when it claims the record (with
    // a line in the context, or, where the rules say so, without one).
    bool AnalyzeXML10(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXML10Elements(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXML10Attributes(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXML10Standalone(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXML10Entities(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXML10Productions(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeNamespaces(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeSchemaValidation(QoXMLValidatorAnalysisContext& context) const;
    // The analysers of the XML Schema kinds, one per kind (AnalyzeSchemaValidation dispatches).
    bool Analyze_Schema_cvc_assess_attr(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_id(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_particle(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_resolve_instance(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_wildcard(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_schema_reference(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_attribute(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_attribute_group(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_ct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_element(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_expredef(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_import(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_include(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_qname(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_redefine(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_a_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_nonambig(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_ct_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_e_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_mgd_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_mg_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_no_xmlns(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_no_xsi(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_p_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_range_ok(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_rcase_NameAndTypeOK(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_rcase_NSRecurseCheckCardinality(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_rcase_Recurse(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_sch_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_datatype_valid(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_applicable_facets(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_enumeration_required_notation(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_fractionDigits_totalDigits(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_fractionDigits_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_length_minLength_maxLength(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_length_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_maxExclusive_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_maxInclusive_maxExclusive(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_maxInclusive_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_maxLength_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minExclusive_less_than_equal_to_maxExclusive(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minExclusive_less_than_maxInclusive(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minExclusive_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minInclusive_less_than_equal_to_maxInclusive(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minInclusive_less_than_maxExclusive(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minInclusive_minExclusive(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minInclusive_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minLength_less_than_equal_to_maxLength(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_minLength_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_resolve(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_VersionNum(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_invalidTargetNamespace(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_schemaLocation(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_simple_type(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_st_restrict_facets(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_st_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_pattern_valid(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_single_facet_value(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_src_union_memberTypes_or_simpleTypes(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_list_of_atomic(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_no_circular_unions(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_totalDigits_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_whiteSpace_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_ag_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_all_limited(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_element_consistent(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_au_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_c_fields_xpaths(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_c_selector_xpath(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_c_props_correct(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_ct_derived_ok(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_ct_extends(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_derivation_ok_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_st_derived_ok(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_st_restricts(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_equiv_derived_ok_rec(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_rcase_NSSubset(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_enumeration_valid_restriction(QoXMLValidatorAnalysisContext& context) const;
    // The analysers of the instance-document kinds.
    bool Analyze_Schema_cvc_attribute(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_au(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_complex_type(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_elt(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_identity_constraint(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_model_group(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_type(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cvc_wildcard_namespace(QoXMLValidatorAnalysisContext& context) const;
    bool Analyze_Schema_cos_valid_default(QoXMLValidatorAnalysisContext& context) const;
    // Below the bad-value line in the context: the patterns or enumerations the value fails, else the
    // facet it violates (shownValue as its value), else an example value of type; nothing for a
    // record kept below another.
    void AddValueCauseLines(QoXMLValidatorAnalysisContext& context, const QoSymbol& shownValue,
                            const QoSymbol& type) const;
    bool AnalyzeSchemaComponentConstraints(QoXMLValidatorAnalysisContext& context) const;
    // The analysers of the component-constraint family, one per kind (AnalyzeSchemaComponentConstraints
    // dispatches).
    bool AnalyzeConstraint_Schema_cvc_datatype_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_enumeration_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_pattern_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_length_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_maxExclusive_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_maxInclusive_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_minExclusive_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_minInclusive_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_maxLength_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_minLength_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_totalDigits_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_fractionDigits_valid(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cos_particle_restrict(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_MapAndSum(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_NameAndTypeOK(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_NSCompat(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_NSRecurseCheckCardinality(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_NSSubset(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_Recurse(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_RecurseLax(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_rcase_RecurseUnordered(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_attribute(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_complex_type(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_elt(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_model_group(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_simple_type(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_type(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cvc_wildcard_namespace(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_src_resolve(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cos_ct_extends(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cos_element_consistent(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cos_nonambig(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cos_st_restricts(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_cos_valid_default(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeConstraint_Schema_derivation_ok_restriction(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXIncludeXPointer(QoXMLValidatorAnalysisContext& context) const;
    bool AnalyzeXBRL(QoXMLValidatorAnalysisContext& context) const;
    // The last analyser: always claims, with the META line for a kind it does not know.
    bool AnalyzeOther(QoXMLValidatorAnalysisContext& context) const;

    // An analyser may choose the part that repeated copies of the record vary in.
    mutable int32_t subject = SubjectNone;
    bool grouped = false;
    uint32_t flags = 0;
    int32_t kind;
    const char16_t* clause;
    const char16_t* sourceFile;
    int32_t sourceLine = 0;
    uint64_t number = 0;
    QoSymbol value;
    QoSymbol detail;
    QoXMLValidatorImpl* validator = nullptr;
    QoSymbol firstComponent;
    QoSymbol secondComponent;
    QoXMLData* node = nullptr;
    QoInfoset_InformationItem item;
    QoSymbol component;
    // Set by analysing, which may happen on a record the facade only lends out.
    mutable bool analysed = false;
    std::vector<QoXMLValidatorException> nested;
    QoSymbol documentLocation;
};

// Walks the records a message about one record is made of: first one copy of the record for each part
// of a collection subject (flags 3, the subject replaced by the part, no nested records), then the
// record's nested records in order.
class QoXMLValidatorExceptionAnalysisIteratorImpl : public QoReferenceCounted
{
public:
    explicit QoXMLValidatorExceptionAnalysisIteratorImpl(const QoXMLValidatorException& record);

    // Null at the end.
    const QoXMLValidatorException* GetCurrent() const;
    virtual void Next();

private:
    void FillScratch();

    const QoXMLValidatorException* record; // not owned: the record outlives its iterators
    QoSymbol subjects;
    QoSymbol::Iterator subjectIterator;
    size_t cursor = 0;
    QoXMLValidatorException scratch;
};

class QoXMLValidatorExceptionAnalysisIterator
    : public QoRefHandle<QoXMLValidatorExceptionAnalysisIteratorImpl>
{
public:
    QoXMLValidatorExceptionAnalysisIterator() = default;
    explicit QoXMLValidatorExceptionAnalysisIterator(QoXMLValidatorExceptionAnalysisIteratorImpl* impl)
        : QoRefHandle<QoXMLValidatorExceptionAnalysisIteratorImpl>(impl)
    {
    }

    bool IsValid() const;
    // The shared empty record for a null iterator or at the end.
    const QoXMLValidatorException& Current() const;
    void Next();
};

QoXMLValidatorExceptionAnalysisIterator NewAnalysisIterator(const QoXMLValidatorException& record);

// The node a raiser passes when it does not know the node: a process-wide empty attribute that no
// finished record holds.
QoXMLData* GetUnknownNodeMarker();

// Throws a record about a node. The validator's pending records become its nested records, followed
// by a copy of the record itself; the pending list is empty afterwards.
[[noreturn]] void RaiseValidationError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                                       const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                                       QoXMLValidatorImpl* validator, QoXMLData* node,
                                       const QoSymbol& firstComponent = QoSymbol(),
                                       const QoSymbol& secondComponent = QoSymbol(),
                                       const QoSymbol& documentLocation = QoSymbol());
// Throws a record about an information item as RaiseValidationError does.
[[noreturn]] void RaiseValidationError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                                       const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                                       QoXMLValidatorImpl* validator, const QoInfoset_InformationItem& item,
                                       QoXMLData* node, const QoSymbol& firstComponent = QoSymbol(),
                                       const QoSymbol& secondComponent = QoSymbol(),
                                       const QoSymbol& documentLocation = QoSymbol());
// Throws a record about a component, carrying the validator's pending records as RaiseValidationError.
[[noreturn]] void RaiseComponentError(int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
                                      const char16_t* clause, const QoXMLValidatorExceptionValue& value,
                                      QoXMLValidatorImpl* validator, const QoSymbol& component,
                                      const QoSymbol& firstComponent = QoSymbol(),
                                      const QoSymbol& secondComponent = QoSymbol(),
                                      const QoSymbol& documentLocation = QoSymbol());
// Keeps a caught record among the validator's pending records (joining a group of its kind and
// clause), then raises as RaiseComponentError, so that the caught record becomes a cause.
[[noreturn]] void CollectAndRaiseComponentError(
    const QoXMLValidatorException& caught, int32_t kind, const char16_t* sourceFile, int32_t sourceLine,
    const char16_t* clause, const QoXMLValidatorExceptionValue& value, QoXMLValidatorImpl* validator,
    const QoSymbol& component, const QoSymbol& firstComponent = QoSymbol(),
    const QoSymbol& secondComponent = QoSymbol(), const QoSymbol& documentLocation = QoSymbol());
// Throws a completed copy of a caught record: a given validator reaches the nested records that have
// none; a real node replaces the record's node.
[[noreturn]] void RethrowForNode(const QoXMLValidatorException& caught, QoXMLValidatorImpl* validator,
                                 QoXMLData* node);
// Throws a copy of a caught record about an information item: the item's owner node becomes the
// record's node and its document the record's document. A null item only completes the record.
[[noreturn]] void RethrowForItem(const QoXMLValidatorException& caught, const QoInfoset_InformationItem& item,
                                 QoXMLValidatorImpl* validator);
// Ends the current validation step without a message: the facade never records kind 240.
[[noreturn]] void RaiseAbort();

// Lines a facade's records give, appended to lines: bit 0 of which for the error list, bit 1 for the
// warning records.
enum : uint32_t
{
    CollectErrorLines = 1,
    CollectWarningLines = 2,
};
void CollectValidatorMessageLines(QoXMLValidator* validator, QoXMLAppOutputMsgLineVector& lines,
                                  uint32_t which);
