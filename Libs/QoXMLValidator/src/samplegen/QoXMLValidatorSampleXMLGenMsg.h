#pragma once

// The lines the sample generator reports: parts it could not make as the grammar demands, and the
// places where it made less than asked. Error lines show and locate their subject; the four lines that
// explain a main line are not content messages of their own. Warning lines keep the generator's
// nesting limit, which their text does not show.

#include <cstdint>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorCommonMessageInfo.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

template <uint32_t Id, int32_t Level, bool Content, bool Stored>
class QoXMLValidatorSampleXMLGenErrorMsg : public QoXMLAppOutputErrorMsgLine,
                                           public QoXMLValidatorCommonMessageInfo
{
public:
    explicit QoXMLValidatorSampleXMLGenErrorMsg(const QoXMLValidatorSampleXMLGenMsgSource& source)
    {
        InitFromSource(source);
        SetLevel(Level);
    }
    ~QoXMLValidatorSampleXMLGenErrorMsg() override { argument.Release(); }

    void SetMessageArgument(const QoSymbol& value) { argument = value; }
    const QoSymbol& GetMessageArgument() const { return argument; }

    uint32_t GetMessageId(int /*level*/) const override { return Id; }
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override
    {
        return MakeLink(list, Subject);
    }
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override
    {
        AppendSubjectPath(list, parts);
    }
    bool IsContentMessage() const override { return Content; }
    void CollectArguments(int /*level*/, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override
    {
        if constexpr (Stored)
        {
            QoXMLAppOutputMsgTextPart part;
            parts.push_back(MakeArgumentPart(part, list, argument));
        }
    }

protected:
    QoSymbol argument;
};

template <uint32_t Id>
class QoXMLValidatorSampleXMLGenWarningMsg : public QoXMLAppOutputWarningMsgLine,
                                             public QoXMLValidatorCommonMessageInfo
{
public:
    explicit QoXMLValidatorSampleXMLGenWarningMsg(const QoXMLValidatorSampleXMLGenMsgSource& source)
    {
        InitFromSource(source);
        SetLevel(0);
    }

    void SetCount(uint64_t value) { count = value; }
    uint64_t GetCount() const { return count; }

    uint32_t GetMessageId(int /*level*/) const override { return Id; }
    // A warning names no place, whatever its source carried.
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* /*list*/) const override { return {}; }
    void AppendLocationParts(QoXMLDataLocationList* /*list*/,
                             QoXMLAppOutputMsgLocationParts& /*parts*/) const override
    {
    }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    uint64_t count = 0;
};

#define QO_SAMPLEGEN_ERROR_MSG(Name, Id, Level, Content, Stored)                                             \
    class QoXMLValidatorSampleXMLGenMsg_##Name                                                               \
        : public QoXMLValidatorSampleXMLGenErrorMsg<Id, Level, Content, Stored>                              \
    {                                                                                                        \
    public:                                                                                                  \
        using QoXMLValidatorSampleXMLGenErrorMsg::QoXMLValidatorSampleXMLGenErrorMsg;                        \
    };

QO_SAMPLEGEN_ERROR_MSG(ChoiceNotSatisfiable, 12423, 0, true, false)
QO_SAMPLEGEN_ERROR_MSG(SubstitutionGroupNotSatisfiable, 12426, 0, true, true)
QO_SAMPLEGEN_ERROR_MSG(EmptySubsitutionGroup, 19385, 3, true, true)
QO_SAMPLEGEN_ERROR_MSG(ComplexTypeRecursion, 12424, 3, true, true)
QO_SAMPLEGEN_ERROR_MSG(ElementTypeRecursion, 12425, 3, true, true)
QO_SAMPLEGEN_ERROR_MSG(CouldNotDetermineSampleValue_main, 19382, 0, true, false)
QO_SAMPLEGEN_ERROR_MSG(CouldNotDetermineSampleValue, 19379, 3, false, true)
QO_SAMPLEGEN_ERROR_MSG(StrictWildcardProbablyNotSatisfied_main, 19383, 0, true, false)
QO_SAMPLEGEN_ERROR_MSG(StrictWildcardProbablyNotSatisfied, 19380, 3, false, true)
QO_SAMPLEGEN_ERROR_MSG(UserMustProvideXSIType_main, 19384, 0, true, false)
QO_SAMPLEGEN_ERROR_MSG(UserMustProvideXSIType, 12427, 3, false, true)
QO_SAMPLEGEN_ERROR_MSG(CouldNotDetermineXSIType, 12485, 3, false, true)
#undef QO_SAMPLEGEN_ERROR_MSG

// The argument is an element name as text.
class QoXMLValidatorSampleXMLGenMsg_UndeclaredElementType
    : public QoXMLValidatorSampleXMLGenErrorMsg<19386, 3, true, true>
{
public:
    using QoXMLValidatorSampleXMLGenErrorMsg::QoXMLValidatorSampleXMLGenErrorMsg;
    // The empty text gives the empty symbol.
    void SetArgumentText(const char16_t* text) { argument = QoSymbol(text); }
};

class QoXMLValidatorSampleXMLGenMsg_WillNotGenerateAllElements
    : public QoXMLValidatorSampleXMLGenWarningMsg<19885>
{
public:
    using QoXMLValidatorSampleXMLGenWarningMsg::QoXMLValidatorSampleXMLGenWarningMsg;
};

class QoXMLValidatorSampleXMLGenMsg_WillNotMinimizeElements
    : public QoXMLValidatorSampleXMLGenWarningMsg<19887>
{
public:
    using QoXMLValidatorSampleXMLGenWarningMsg::QoXMLValidatorSampleXMLGenWarningMsg;
};

// A grammar whose smallest sample is too large to make (billions of occurrences, or too many ways to
// try): names the particle and the bound that stopped generation.
class QoXMLValidatorSampleXMLGenMsg_OutputBoundExceeded
    : public QoXMLValidatorSampleXMLGenErrorMsg<12428, 3, true, true>
{
public:
    using QoXMLValidatorSampleXMLGenErrorMsg::QoXMLValidatorSampleXMLGenErrorMsg;
    void SetBound(uint64_t value) { bound = value; }
    uint64_t GetBound() const { return bound; }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    uint64_t bound = 0;
};
