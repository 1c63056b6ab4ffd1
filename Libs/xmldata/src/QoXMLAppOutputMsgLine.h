#pragma once

// The base of every diagnostic line: it knows the string-table id of its text, supplies the
// arguments of the text's placeholders, carries child lines (reasons, details) and has a severity.
// Lines are reference counted, start with a count of 0 and live as long as a handle holds them.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgTextPart.h"

class QoXMLAppOutputMsgLine;
struct QoXMLSpecBaseURLs;

using QoXMLAppOutputMsgLineHandle = QoRefHandle<QoXMLAppOutputMsgLine>;
using QoXMLAppOutputMsgLineVector = qovector<QoXMLAppOutputMsgLineHandle>;
using QoXMLAppOutputMsgTextParts = qovector<QoXMLAppOutputMsgTextPart>;
using QoXMLAppOutputMsgLocationParts = qovector<QoXMLAppOutputMsgLocationPart>;

class QoXMLAppOutputMsgLine : public QoReferenceCounted
{
public:
    // Severities answered by GetSeverity.
    enum : int
    {
        SeverityInfo = 0,
        SeverityWarning = 1,
        SeverityError = 2,
        SeverityValidationError = 3,
    };
    // The id of a role for which a line has no text.
    static constexpr uint32_t NoMessageId = 0xFFFFFFFFu;

    QoXMLAppOutputMsgLine() = default;
    QoXMLAppOutputMsgLine(const QoXMLAppOutputMsgLine&) = delete;
    QoXMLAppOutputMsgLine& operator=(const QoXMLAppOutputMsgLine&) = delete;
    // Releases the child lines.
    ~QoXMLAppOutputMsgLine() override = default;

    // Builders of message trees append child handles through it.
    virtual QoXMLAppOutputMsgLineVector& GetChildLines() { return childLines; }
    virtual void GetSourceText(QoString& out) const { out.Clear(); }
    // The string-table id of the line's text in the given role.
    virtual uint32_t GetMessageId(int level) const = 0;
    // The label of the cited clause and its address.
    virtual std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const;
    // The location of the line as a whole, after adding it to the list.
    virtual QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const = 0;
    virtual void AppendLocationParts(QoXMLDataLocationList* list,
                                     QoXMLAppOutputMsgLocationParts& parts) const = 0;
    // Whether this child line may join its parent's one-line text.
    virtual bool IsSummaryPart(int /*level*/) const { return false; }
    virtual int GetSeverity() const = 0;
    // Whether the one-line renderer asks this child for role 6 in place of its own level.
    virtual bool UsesShortWording(const QoXMLAppOutputMsgLine& /*parent*/) const { return false; }
    // Whether the line is about the content of a document (input/output lines are not).
    virtual bool IsContentMessage() const { return true; }
    virtual bool IsDerivationMessage() const { return false; }
    virtual bool HasSharedLineList() const { return false; }
    // Appends the arguments of the text of that role, in placeholder order.
    virtual void CollectArguments(int level, QoXMLDataLocationList* list,
                                  QoXMLAppOutputMsgTextParts& parts) const = 0;
    // The list items shown with the line; none by default.
    virtual void CollectListParts(void* context, QoXMLAppOutputMsgTextParts& parts) const;
    virtual int GetArgumentStyle(QoXMLDataLocationList* list, size_t index,
                                 const QoXMLAppOutputMsgTextParts& parts) const;

    // The line's one-line text: its own text, and the text of at most one summary child.
    void RenderAsText(QoString& out, QoXMLDataLocationList* list);

    int GetLevel() const { return level; }
    void SetLevel(int newLevel) { level = newLevel; }

private:
    QoXMLAppOutputMsgLineVector childLines;
    // The role in which the line's own text is asked for: 0 main, 1 reason, 3 detail.
    int32_t level = 3;
};

// The severity bases: each only answers GetSeverity.
class QoXMLAppOutputInfoMsgLine : public QoXMLAppOutputMsgLine
{
public:
    int GetSeverity() const override { return SeverityInfo; }
};

class QoXMLAppOutputWarningMsgLine : public QoXMLAppOutputMsgLine
{
public:
    int GetSeverity() const override { return SeverityWarning; }
};

class QoXMLAppOutputErrorMsgLine : public QoXMLAppOutputMsgLine
{
public:
    int GetSeverity() const override { return SeverityError; }
};

class QoXMLAppOutputValidationErrorMsgLine : public QoXMLAppOutputMsgLine
{
public:
    int GetSeverity() const override { return SeverityValidationError; }
};
