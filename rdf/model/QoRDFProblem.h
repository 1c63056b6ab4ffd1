#pragma once

// Problems of one document as the readers, the writer and the checks report them: a kind, a subject
// and a list of parts, each a piece of text or a model symbol that the output window shows by its
// display text and links back to the model and the document text.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFSourceInfo.h"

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

// Where the symbol was written: a node of the document tree or a line; (null, 0) for no position.
std::pair<QoXMLData*, uint32_t> GetProblemSourcePosition(const QoSymbol& symbol);
