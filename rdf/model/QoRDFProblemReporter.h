#pragma once

// Numbered problems of the OWL syntax check (2 to 30), the consistency check and the owl:imports
// loader (33 to 64): a number and up to four symbols become a problem entry with its text from the
// string table. A check succeeded when the count stayed 0.

#include <cstdint>

#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblem.h"

class QoRDFRepository;

class QoRDFProblemReporter
{
public:
    explicit QoRDFProblemReporter(QoRDFProblemList& entries_) : entries(entries_) {}

    // Every call counts, whatever the code; codes without a text make no entry.
    void Report(int code, const QoSymbol& r, const QoSymbol& a1 = {}, const QoSymbol& a2 = {},
                const QoSymbol& a3 = {});
    void ReportSyntaxProblem(int code, const QoSymbol& r, const QoSymbol& a1, const QoSymbol& a2);
    void ReportConsistencyProblem(int code, const QoSymbol& r, const QoSymbol& a1, const QoSymbol& a2,
                                  const QoSymbol& a3);

    QoRDFProblemList& entries;
    uint64_t count = 0;

private:
    void AddEntry(int code, const QoSymbol& r, const QoSymbol& a1, const QoSymbol& a2, const QoSymbol& a3);
};

// The repository of a resource, of a statement's subject, of a statement part's statement's subject.
QoRDFRepository* GetRepositoryOfSymbol(const QoSymbol& symbol);
// The display text of a resource in problem texts, one symbol per URI until the cache is emptied.
QoSymbol GetCachedDisplayName(const QoRDFResource& resource);
void ClearDisplayNameCache();

// What a code's entry holds, for the checks' callers and the tests.
struct QoRDFProblemCodeInfo
{
    // Where a "$@$" slot takes its symbol from.
    enum Slot : uint8_t
    {
        SLOT_R,
        SLOT_A1,
        SLOT_A2,
        SLOT_A3,
        SLOT_STATEMENT_OF_A1,
        SLOT_SUBJECT_PART_OF_A1,
        SLOT_PREDICATE_PART_OF_A1,
        SLOT_OBJECT_PART_OF_A1,
        SLOT_OBJECT_OF_A1,
        SLOT_OBJECT_PART_OF_R,
    };
    int code;
    unsigned stringId;
    int32_t kind;
    uint8_t slotCount;
    Slot slots[5];
};

// The entry form of a code (the first form of codes 2, 9 and 41); null for codes without one.
const QoRDFProblemCodeInfo* GetProblemCodeInfo(int code);
