#pragma once

// The syntax check command over a whole repository, and the tests it runs on each resource after
// the abstract-syntax mapping: vocabulary terms used as subjects, cardinality values, transitive
// properties that must stay simple, and the limits OWL Lite puts on single statements.

#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFTypeFlags.h"

class QoRDFProblemReporter;
class QoRDFRepository;

// Whether the repository is a well-formed ontology at the level. Below OWL DL nothing is examined
// and the answer is true. At OWL DL and OWL Lite every resource is checked (lists last), each with
// a fresh reporter on the problem list; without a list the problems go to a scratch list, so the
// answer is the same.
bool CheckSyntaxOfRepository(QoRDFRepository* repository, QoRDFLanguageLevel level,
                             QoRDFProblemList* problems);

// The full check of one resource; stops at its first failing step.
void CheckSyntaxOfResource(const QoRDFResource& resource, QoRDFLanguageLevel level,
                           QoRDFProblemReporter* reporter);

// Vocabulary terms may be subjects only in a few fixed forms. False after a problem, and for a
// resource whose word is 0.
bool CheckBuiltInSubjectUse(const QoRDFResource& resource, QoRDFProblemReporter* reporter);

// The OWL Lite limits on one statement: false after a problem, else the statement's recognised
// mark (an owl:intersectionOf list of two or more members answers its mark even after members were
// reported).
bool CheckOWLLiteStatement(const QoRDFStatement& statement, QoRDFProblemReporter* reporter);
// CheckOWLLiteStatement on each statement in order up to the first that fails; true when one did.
bool CheckOWLLiteStatements(const QoRDFResource& resource, QoRDFProblemReporter* reporter);
