#pragma once

// The second base of every validator message line: the node, subject and validator of the record the
// line explains, and the operations that turn the subject and the stored arguments into the links,
// location breadcrumbs and argument parts that the output window shows.

#include <cstdint>
#include <memory>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"
#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

class QoXMLData;
class QoXMLDataLocationList;
class QoXMLValidator;
class QoXMLValidatorException;
class QoXMLValidatorLocationMemo;
struct QoXMLValidatorAnalysisContext;
namespace qomsginfo_detail
{
struct SymbolShape;
}

// What the sample generator builds its messages from.
struct QoXMLValidatorSampleXMLGenMsgSource
{
    QoXMLValidator* validator = nullptr;
    QoSymbol subject;
    QoXMLData* context = nullptr;

    // The source file and line are accepted and not kept.
    void Init(QoXMLValidator* validator, const char16_t* sourceFile, int32_t sourceLine,
              const QoSymbol& subject, QoXMLData* context);
};

class QoXMLValidatorCommonMessageInfo
{
public:
    QoXMLValidatorCommonMessageInfo() = default;
    QoXMLValidatorCommonMessageInfo(const QoXMLValidatorCommonMessageInfo&) = delete;
    QoXMLValidatorCommonMessageInfo& operator=(const QoXMLValidatorCommonMessageInfo&) = delete;
    ~QoXMLValidatorCommonMessageInfo();

    // Filling: from the analysis context and the record (with takeSubject the record's subject, else a
    // data-node symbol for its node, even a null one), or from a sample-generator source.
    void Init(const QoXMLValidatorAnalysisContext& holder, const QoXMLValidatorException& record,
              bool takeSubject);
    void InitFromSource(const QoXMLValidatorSampleXMLGenMsgSource& source);
    void SetSubjectNode(QoXMLData* node, bool flag);
    // A non-empty subject becomes a value whose owner is the old subject.
    void MarkSubjectAsValue();

    // Rendering; every link and location made becomes an entry of the list.
    QoXMLAppOutputMsgLocationRef MakeLink(QoXMLDataLocationList* list, const QoSymbol& symbol) const;
    void AppendSubjectPath(QoXMLDataLocationList* list, QoXMLAppOutputMsgLocationParts& parts) const;
    QoXMLAppOutputMsgTextPart& MakeArgumentPart(QoXMLAppOutputMsgTextPart& part, QoXMLDataLocationList* list,
                                                const QoSymbol& argument) const;
    void AppendListArgumentParts(QoXMLDataLocationList* list, const QoSymbol& listSymbol,
                                 QoXMLAppOutputMsgTextParts& parts) const;

    // How a symbol is located: as the line's subject, or as a stored argument (which leaves the place
    // of DTD declarations to the definition link).
    enum class LocateMode
    {
        Subject,
        Argument,
    };
    // Where the symbol is; no position when it has no place.
    QoXMLDataLocationPos LocateSymbol(QoXMLDataLocationList* list, const QoSymbol& symbol,
                                      LocateMode mode) const;
    // Where the symbol's definition is; no position when that is where the symbol itself is.
    QoXMLDataLocationPos LocateDefinition(QoXMLDataLocationList* list, const QoSymbol& symbol) const;
    // The link to the entry; a DTD declaration or a schema document's element is in the grammar.
    static QoXMLAppOutputMsgLocationRef ToLink(QoXMLDataLocationList* list, const QoXMLDataLocationPos& pos);

    // Argument values for the analysers.
    static QoSymbol BooleanText(bool flag);
    static QoSymbol ProcessContentsText(uint32_t code);
    static QoSymbol SignedNumberText(int64_t number);
    static QoSymbol UnsignedNumberText(uint64_t number);

    QoXMLData* ContextNode = nullptr; // not owned
    QoSymbol Subject;
    QoXMLValidator* Validator = nullptr; // not owned
    // Shared with the other lines of the report; null locates anew each time.
    std::shared_ptr<QoXMLValidatorLocationMemo> Locations;

private:
    // The same, with the symbol's class already looked at.
    QoXMLDataLocationPos LocateSymbol(QoXMLDataLocationList* list, const QoSymbol& symbol,
                                      const qomsginfo_detail::SymbolShape& shape, LocateMode mode) const;
    QoXMLDataLocationPos LocateDefinition(QoXMLDataLocationList* list, const QoSymbol& symbol,
                                          const qomsginfo_detail::SymbolShape& shape) const;
};
