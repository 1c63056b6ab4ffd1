#pragma once

// What a resource is in RDF Schema and OWL terms: the type-flag word of every resource, the table of
// vocabulary terms it comes from, how it is computed and reset, and the repository hook that keeps
// the vocabulary resources of one repository at hand with the document's language level.
//
// A word with bit 0 set is the term code of a vocabulary property; with bit 0 clear it is a set of
// class bits. 0 means not computed (and nothing known).

#include <cstdint>
#include <map>

#include "Libs/qocore/QoString.h"
#include "rdf/model/QoRDFRepository.h"

enum : uint32_t
{
    TF_PROPERTY_CODE = 0x1,
    TF_RDF_PROPERTY = 0x2,
    TF_RDF_STATEMENT = 0x4,
    TF_RDF_LIST = 0x8,
    TF_RDF_NIL = 0x10,
    TF_RDF_SEQ = 0x20,
    TF_RDF_BAG = 0x40,
    TF_RDF_ALT = 0x80,
    TF_RDFS_RESOURCE = 0x100,
    TF_RDFS_DATATYPE = 0x200,
    TF_RDFS_CLASS = 0x400,
    TF_RDFS_CONTAINER = 0x800,
    TF_CONTAINER_MEMBERSHIP = 0x1000,
    TF_COMPLETE = 0x2000,
    TF_OWL_THING = 0x4000,
    TF_OWL_NOTHING = 0x8000,
    TF_OWL_ALLDIFFERENT = 0x10000,
    TF_OWL_ANNOTATION_PROPERTY = 0x20000,
    TF_OWL_CLASS = 0x40000,
    TF_OWL_DATARANGE = 0x80000,
    TF_OWL_DATATYPE_PROPERTY = 0x100000,
    TF_OWL_DEPRECATED = 0x200000,
    TF_OWL_FUNCTIONAL = 0x400000,
    TF_OWL_INVERSE_FUNCTIONAL = 0x800000,
    TF_OWL_OBJECT_PROPERTY = 0x1000000,
    TF_OWL_ONTOLOGY = 0x2000000,
    TF_OWL_ONTOLOGY_PROPERTY = 0x4000000,
    TF_OWL_RESTRICTION = 0x8000000,
    TF_OWL_SYMMETRIC = 0x10000000,
    TF_OWL_TRANSITIVE = 0x20000000,
    TF_INDIVIDUAL = 0x40000000,
    TF_LITERAL = 0x80000000,
};

// Property codes that belong to one term each, as the checks look them up.
enum : uint32_t
{
    TERM_RDF_TYPE = 0x3,
    TERM_RDF_VALUE = 0x5,
    TERM_RDF_FIRST = 0x9,
    TERM_RDF_REST = 0x11,
    TERM_RDF_REIFICATION = 0x21,
    TERM_RDFS_SUBPROPERTYOF = 0x201,
    TERM_OWL_CARDINALITY = 0x4001,
    TERM_OWL_MAXCARDINALITY = 0x8001,
    TERM_OWL_MINCARDINALITY = 0x10001,
    TERM_OWL_INVERSEOF = 0x1000001,
    TERM_ANNOTATION_PROPERTY = 0x20000001,
    TERM_ONTOLOGY_PROPERTY = 0x40000001,
};

struct QoRDFVocabularyTerm
{
    const char16_t* uri;
    uint32_t code;
};

struct VocabularyTermTable
{
    static constexpr size_t count = 70;
    static const QoRDFVocabularyTerm entries[count];
};

// The entry of a vocabulary URI, or null.
const QoRDFVocabularyTerm* LookUpVocabularyTerm(const char16_t* uri, size_t length);
const QoRDFVocabularyTerm* LookUpVocabularyTerm(const QoSymbol& uri);

// 0 RDF, 1 RDFS, 2 OWL Full, 3 OWL DL, 4 OWL Lite.
using QoRDFLanguageLevel = int32_t;
// The display name of a level; null for any other value.
const char16_t* GetLanguageLevelName(QoRDFLanguageLevel level);

class QoRDFSemanticRepositoryHook : public QoRDFRepository::Hook
{
public:
    QoRDFSemanticRepositoryHook() = default;
    QoRDFSemanticRepositoryHook(const QoRDFSemanticRepositoryHook&) = delete;
    QoRDFSemanticRepositoryHook& operator=(const QoRDFSemanticRepositoryHook&) = delete;
    ~QoRDFSemanticRepositoryHook() override;

    void OnResourceRegistered(const QoRDFResource& resource) override;
    void OnResourceUnregistered(const QoRDFResource& resource) override;
    bool IsBuiltInTerm(const QoSymbol& uri) override;

    QoRDFResource GetTermResource(uint32_t code) const;
    uint32_t GetTermCode(const QoRDFResource& resource) const;
    QoRDFLanguageLevel GetLanguageLevel() const { return languageLevel; }
    void SetLanguageLevel(QoRDFLanguageLevel level) { languageLevel = level; }
    int32_t GetExpandPrefixes() const { return expandPrefixes; }
    void SetExpandPrefixes(int32_t on) { expandPrefixes = on; }

private:
    std::map<const QoRDFResourceImpl*, uint32_t> codeByResource;
    std::map<uint32_t, QoRDFResource> resourceByCode;
    QoRDFLanguageLevel languageLevel = 2;
    int32_t expandPrefixes = 0;
};

// The semantic hook of a resource's repository, or null.
QoRDFSemanticRepositoryHook* GetSemanticHook(const QoRDFResource& resource);

// Folds a resource's statements into its word.
struct QoRDFTypeFlagAccumulator
{
    uint32_t flags = 0;
    uint32_t listBits = 0;
    // A statement that neither types the resource nor is a list step: the resource is an
    // individual unless its types say otherwise, whichever order its statements come in.
    bool untypedUse = false;

    uint32_t Result() const { return flags == 0 && untypedUse ? TF_INDIVIDUAL : flags; }
};

uint32_t GetBuiltInCode(const QoRDFResource& resource);
void ResetTypeFlags(const QoRDFResource& resource);
void ComputeTypeFlags(const QoRDFResource& resource);
void ComputeAllTypeFlags(QoRDFRepository* repository);
void ResetAllTypeFlags(QoRDFRepository* repository);
void AccumulateTypeFlags(QoRDFTypeFlagAccumulator& accumulator, const QoRDFStatement& statement);

bool IsRDFSVocabularyTerm(const QoRDFResource& resource);
bool IsOWLVocabularyTerm(const QoRDFResource& resource);
bool IsStructuralVocabularyTerm(const QoRDFResource& resource);
bool IsReificationOrMembershipProperty(const QoRDFResource& resource);
bool IsClassName(const QoRDFResource& resource);

// Off; no setting turns it on. The checks write diagnostic lines to the standard output with it.
extern bool g_semanticTrace;
// The trace text of a word ("" for 0), without the line end.
QoString TypeFlagsTraceText(uint32_t flags);
void TraceTypeFlags(const QoRDFResource& resource);
