#pragma once

// The message lines of global resources: a line carrying one finished text, and the lines of
// product runs (a recursion, a result that is another run, a product that is missing, a failed
// conversation with it, and the product's own lines under a main line).

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"
#include "settings/QoAppOutputCore_Line.h"

// An error line showing the text as its creator formatted it.
class QoGlobalResourceMessageLine : public QoXMLAppOutputErrorMsgLine
{
public:
    explicit QoGlobalResourceMessageLine(const char16_t* text) : text(text ? text : u"") {}
    uint32_t GetMessageId(int level) const override;
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;
    bool IsContentMessage() const override { return false; }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    const QoString& GetText() const { return text; }

private:
    QoString text;
};

// The base of the run's lines: the id and the severity are the subclass's.
class QoGlobalResourceMsgLine : public QoXMLAppOutputMsgLine
{
public:
    uint32_t GetMessageId(int level) const override;
    int GetSeverity() const override { return severity; }
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;
    bool IsContentMessage() const override { return false; }

protected:
    QoGlobalResourceMsgLine() = default;
    static uint32_t IdFor(int32_t application, uint32_t flowloomId, uint32_t layscapeId);

    int32_t messageId = 0;
    int32_t severity = SeverityError;
};

// "Error when opening Global Resource %1." over one child line naming the entry and the alias it
// leads to; the two classes differ in the child's text.
class QoGlobalResourceMsgLine_TwoLevel : public QoGlobalResourceMsgLine
{
public:
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

protected:
    QoGlobalResourceMsgLine_TwoLevel() = default;
    void Build(const QoString& resourceAlias, const QoString& entryName, const QoString& targetAlias,
               QoGlobalResourceMsgLine_TwoLevel* child, uint32_t childId);

    bool isChild = false;
    QoString alias;
    QoString entryName;
    QoString targetAlias;
};

class QoGlobalResourceMsgLine_InputIsRecursive : public QoGlobalResourceMsgLine_TwoLevel
{
public:
    QoGlobalResourceMsgLine_InputIsRecursive(const QoString& resourceAlias, const QoString& entryName,
                                             const QoString& targetAlias);

private:
    QoGlobalResourceMsgLine_InputIsRecursive() = default;
};

class QoGlobalResourceMsgLine_OutputIsAppExecAlias : public QoGlobalResourceMsgLine_TwoLevel
{
public:
    QoGlobalResourceMsgLine_OutputIsAppExecAlias(const QoString& resourceAlias, const QoString& entryName,
                                                 const QoString& targetAlias);

private:
    QoGlobalResourceMsgLine_OutputIsAppExecAlias() = default;
};

// "<product> is not installed! Could not open %1." with the design file.
class QoGlobalResourceMsgLine_AppNotInstalled : public QoGlobalResourceMsgLine
{
public:
    QoGlobalResourceMsgLine_AppNotInstalled(int32_t application, const QoString& designFile);
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString designFile;
};

// "Communication with <product> failed: %1" with the code's name or the product's status text.
class QoGlobalResourceMsgLine_COMError : public QoGlobalResourceMsgLine
{
public:
    QoGlobalResourceMsgLine_COMError(int32_t application, int32_t code, const QoString& statusText);
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString argument;
};

// "When trying to retrieve/process %1, <product> reported a problem." over the product's own lines.
class QoGlobalResourceMsgLine_AppMainMsg : public QoGlobalResourceMsgLine
{
public:
    QoGlobalResourceMsgLine_AppMainMsg(int32_t application, const QoString& designFile,
                                       const QoAppOutputCore_LinePtrList& lines);
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
    bool HasSharedLineList() const override { return true; }
    const QoAppOutputCore_LinePtrList& GetSharedLineList() const { return productLines; }

private:
    QoString designFile;
    QoAppOutputCore_LinePtrList productLines;
};
