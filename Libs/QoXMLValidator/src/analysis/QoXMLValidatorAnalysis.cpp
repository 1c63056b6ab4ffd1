// The analysis chain: which analyser turns a validation error record into a message line, and how the
// lines of a record's derived copies and nested records hang below it.

#include <string>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"

void QoXMLValidatorException::Analyze(QoXMLValidatorAnalysisContext& context) const
{
    analysed = true;
    // A record that came through a pending list or is a derived copy is first a component's cause.
    if ((flags & FlagCollected) != 0 && !AnalyzeSchemaComponentConstraints(context))
        return;
    if (!AnalyzeXML10(context))
        return;
    if (!AnalyzeNamespaces(context))
        return;
    if (!AnalyzeSchemaValidation(context))
        return;
    if (!AnalyzeSchemaComponentConstraints(context))
        return;
    if (!AnalyzeXIncludeXPointer(context))
        return;
    if (!AnalyzeXBRL(context))
        return;
    AnalyzeOther(context);
}

QoXMLAppOutputMsgLineHandle
QoXMLValidatorException::CreateMessageLine(const QoXMLValidatorAnalysisContext& parent) const
{
    QoXMLValidatorAnalysisContext context;
    context.validator = parent.validator;
    context.contextSymbol = parent.contextSymbol;
    context.locations = parent.locations;
    Analyze(context);
    if (!context.line)
        return QoXMLAppOutputMsgLineHandle();
    // Cause and hint lines an analyser added come first; then the derived copies and nested records.
    for (QoXMLValidatorExceptionAnalysisIterator walk = NewAnalysisIterator(*this); walk.IsValid();
         walk.Next())
    {
        const QoXMLValidatorException& part = walk.Current();
        if ((part.flags & FlagMember) != 0 && context.suppressRepetitions != 0)
            continue;
        QoXMLAppOutputMsgLineHandle child = part.CreateMessageLine(context);
        if (child)
            context.line->GetChildLines().push_back(child);
    }
    return context.line;
}

QoString QoXMLValidatorException::GetKindKey() const
{
    // Kinds beyond the name table have no name with two underscores either.
    const char16_t* name = GetValidatorExceptionKindName(kind);
    const std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
    const size_t first = text.find(u'_');
    const size_t second = first == std::u16string_view::npos ? first : text.find(u'_', first + 1);
    if (second == std::u16string_view::npos)
        return QoString(u"internal_error");
    std::u16string key(text.substr(first + 1, second - first - 1));
    key += u'/';
    key += text.substr(second + 1);
    key += u'/';
    if (clause != nullptr)
        key += clause;
    for (char16_t& c : key)
        if (c == u' ')
            c = u'_';
    return QoString(key.c_str());
}

void CollectValidatorMessageLines(QoXMLValidator* validator, QoXMLAppOutputMsgLineVector& lines,
                                  uint32_t which)
{
    if (validator == nullptr)
        return;
    QoXMLValidatorAnalysisContext top;
    top.validator = validator;
    top.locations = NewLocationMemo();
    auto collect = [&](const std::vector<QoXMLValidatorException>& records)
    {
        for (const QoXMLValidatorException& record : records)
        {
            QoXMLAppOutputMsgLineHandle line = record.CreateMessageLine(top);
            if (line)
                lines.push_back(line);
        }
    };
    if ((which & CollectErrorLines) != 0)
        collect(validator->GetErrorList());
    if ((which & CollectWarningLines) != 0)
        collect(validator->GetWarningRecords());
}
