#pragma once

// Problems of one document as the readers, the writer and the checks report them: a kind, a subject
// and a list of parts, each a piece of text or a model symbol that the output window shows by its
// display text and links back to the model and the document text.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFSourceInfo.h"

class QoRDFRepository;
class QoXMLData;

struct QoRDFProblemEntry
{
    enum : int32_t
    {
        KIND_INFORMATION = 0,
        KIND_WARNING = 1,
        KIND_ERROR = 2,
        KIND_CONSISTENCY_WARNING = 9,
    };

    QoRDFProblemEntry(const QoSymbol& subject_, int32_t kind_) : subject(subject_), kind(kind_) {}

    QoSymbol subject;
    std::vector<QoSymbol> parts;
    int32_t kind;
};

using QoRDFProblemList = std::vector<QoRDFProblemEntry>;

// Where a loader met a problem: a node of the document tree (line 0) or a line (no node). The
// node answers null once its tree is gone.
class QoRDFMessageLoaderProblemImpl : public QoRDFSourceInfoImplBase
{
public:
    static const QoSymbolImplClass* GetClassRecord();
    const QoSymbolImplClass* GetClass() const override { return GetClassRecord(); }
    void CopyFrom(const QoSymbolImpl&) override {}

    QoRDFSourceNode node;
    uint32_t line = 0;
};

QoSymbol MakeLoaderProblemPosition(QoXMLData* node);
QoSymbol MakeLoaderProblemPosition(uint32_t line);

// Appends the template's text pieces and, at each "$@$", the next argument; a blank part first when
// the entry already has parts. Missing arguments count as null symbols.
void FillMessageTemplate(QoRDFProblemEntry& entry, const char16_t* text, std::span<const QoSymbol> arguments);
inline void FillMessageTemplate(QoRDFProblemEntry& entry, const char16_t* text,
                                std::initializer_list<QoSymbol> arguments)
{
    FillMessageTemplate(entry, text, std::span<const QoSymbol>(arguments.begin(), arguments.size()));
}
template <class... Arguments>
void FillMessageTemplate(QoRDFProblemEntry& entry, const QoString& text, const Arguments&... arguments)
{
    FillMessageTemplate(entry, text.c_str(), {QoSymbol(arguments)...});
}

// Appends the display text of a symbol inside a message.
void FormatProblemSymbol(QoString& out, const QoSymbol& symbol);

// Where a resource or literal without an element of its own was written: the first statement of
// the predicate index that has it as subject, else as object, and whose side has a position. Built
// in one walk, on the first look-up, for the many problems of one check; valid while the model and
// its trees are unchanged.
class QoRDFProblemPositionIndex
{
public:
    explicit QoRDFProblemPositionIndex(QoRDFRepository* repository_) : repository(repository_) {}

    QoRDFRepository* GetRepository() const { return repository; }
    // (null, 0) when no statement gives the value a position.
    std::pair<QoXMLData*, uint32_t> Find(const QoSymbol& value) const;

private:
    struct Candidate
    {
        QoSymbol value;
        std::pair<QoXMLData*, uint32_t> position;
        // The next candidate of the same hash, or None.
        uint32_t next;
    };
    static constexpr uint32_t None = UINT32_MAX;
    void Build() const;
    void Add(const QoSymbol& value, std::pair<QoXMLData*, uint32_t> position) const;

    QoRDFRepository* repository;
    mutable bool built = false;
    // Chains by the value's hash; a value equal to an earlier candidate is left out, since that one
    // answers for it.
    mutable std::vector<Candidate> candidates;
    mutable std::unordered_map<uint64_t, uint32_t> firstByHash;
};

// Where the symbol was written: a node of the document tree or a line; (null, 0) for no position.
// With an index of the symbol's repository a resource or literal is looked up there instead of by
// a walk over the statements.
std::pair<QoXMLData*, uint32_t> GetProblemSourcePosition(const QoSymbol& symbol,
                                                         const QoRDFProblemPositionIndex* index = nullptr);

// The positions of the subjects of a list's entries, with one index for all of them.
std::vector<std::pair<QoXMLData*, uint32_t>> GetProblemSourcePositions(const QoRDFProblemList& problems,
                                                                       QoRDFRepository* repository);
