#pragma once

// The OWL DL and OWL Lite abstract-syntax check, resource by resource: the type-flag word of a
// resource chooses its mapping routine, a table of triple patterns that every statement of the
// resource must match. A statement that matches is marked recognised; one that matches none is
// reported. Lists that class descriptions, data ranges and owl:AllDifferent point to are walked and
// marked by Map_SEQ.
//
// Every operation takes a reporter that may be null: then nothing is reported, but marks and flags
// are set all the same. The type flags must have been computed before.

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "rdf/model/QoRDFModel.h"

class QoRDFProblemReporter;
class QoRDFRepository;

// Shared by the patterns of one routine that may match together only so many times.
struct QoRDFPatternCounter
{
    static constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();
    uint64_t maximum = unlimited;
    uint64_t count = 0;
};

// A statement matches when its subject, predicate and object words are subsets of the masks (a mask
// of 0 accepts only the word 0, any other mask no word 0).
struct QoRDFTriplePattern
{
    uint32_t subjectMask = 0;
    uint32_t predicateMask = 0;
    uint32_t objectMask = 0;
    QoRDFPatternCounter* counter = nullptr;
    std::vector<QoRDFStatement>* collector = nullptr;
};

using QoRDFTriplePatterns = std::vector<QoRDFTriplePattern>;
// List nodes met by one Map_SEQ walk, by identity.
using QoRDFListVisited = std::set<const QoRDFResourceImpl*>;

class QoRDFTripleToAbstractSyntax
{
public:
    // Maps one resource by the routine its word chooses.
    static void Transform(QoRDFRepository* repository, const QoRDFResource& resource,
                          QoRDFProblemReporter* reporter);

    static void Map_Ontology(QoRDFRepository* repository, const QoRDFResource& resource,
                             QoRDFProblemReporter* reporter);
    static void Map_Annotation(QoRDFRepository* repository, const QoRDFResource& resource,
                               QoRDFProblemReporter* reporter);
    static void Map_Restriction(QoRDFRepository* repository, const QoRDFResource& resource,
                                QoRDFProblemReporter* reporter);
    static void Map_DatatypeProperty(QoRDFRepository* repository, const QoRDFResource& resource,
                                     QoRDFProblemReporter* reporter);
    static void Map_Datatype(QoRDFRepository* repository, const QoRDFResource& resource,
                             QoRDFProblemReporter* reporter);
    static void Map_Individual(QoRDFRepository* repository, const QoRDFResource& resource,
                               QoRDFProblemReporter* reporter);
    static void Map_ObjectProperty(QoRDFRepository* repository, const QoRDFResource& resource,
                                   QoRDFProblemReporter* reporter);
    static void Map_DataRange(QoRDFRepository* repository, const QoRDFResource& resource,
                              QoRDFProblemReporter* reporter);
    static void Map_Class(QoRDFRepository* repository, const QoRDFResource& resource,
                          QoRDFProblemReporter* reporter);
    static void Map_DifferentIndividuals(QoRDFRepository* repository, const QoRDFResource& resource,
                                         QoRDFProblemReporter* reporter);
    // Checks and marks the rdf:List that starts at head; the first problem ends the walk.
    static void Map_SEQ(QoRDFRepository* repository, const QoRDFResource& head, QoRDFListVisited& visited,
                        QoRDFProblemReporter* reporter);
};

// The load-time check: Transform on every registered resource, in registry order.
void CheckAbstractSyntaxAll(QoRDFRepository* repository, QoRDFProblemReporter* reporter);

bool MatchTriplePattern(QoRDFTriplePattern& pattern, const QoRDFStatement& statement);
// Tries the patterns in order; reports a statement that matches none.
void MapStatement(QoRDFTriplePatterns& patterns, QoRDFProblemReporter* reporter,
                  const QoRDFStatement& statement);
void MapStatements(QoRDFTriplePatterns& patterns, QoRDFProblemReporter* reporter,
                   const QoRDFResource& resource);
// Annotations with a literal (collected), a typed resource or an untyped resource as value.
void AddAnnotationPatterns(QoRDFTriplePatterns& patterns, uint32_t subjectMask,
                           std::vector<QoRDFStatement>* collector);

// True when every statement of the resource is marked recognised; else the first that is not.
bool AreAllStatementsRecognized(const QoRDFResource& resource, QoRDFStatement* firstUnrecognized = nullptr);
// Problem 29 for a literal object whose text is not valid for its XML Schema datatype.
bool CheckLiteralValue(const QoRDFStatement& statement, const QoRDFResource& subject,
                       QoRDFProblemReporter* reporter);

// The word of a statement's object: its resource's word, TF_LITERAL for a literal, 0 for none.
uint32_t GetObjectWord(const QoRDFStatement& statement);

// Walks the members of the list that a statement's object starts: for each node before rdf:nil, the
// node and its last rdf:first statement (null when it has none). Ends at rdf:nil, at a node without
// rdf:rest or with a literal there, and at a node met before, so malformed and cyclic lists end.
void WalkListMembers(
    const QoRDFStatement& listStatement,
    const std::function<void(const QoRDFResource& node, const QoRDFStatement& member)>& visit);

// The statements of a resource whose predicate is that resource (identity), in statement order.
std::vector<QoRDFStatement> GetStatementsWithPredicate(const QoRDFResource& subject,
                                                       const QoRDFResource& predicate);
