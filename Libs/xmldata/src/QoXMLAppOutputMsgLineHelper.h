#pragma once

// Turns message lines into plain text: the string-table text of a line with its placeholders %1 to
// %9 and %A to %F replaced by the line's arguments, %% giving one percent sign.

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

class QoXMLAppOutputMsgLineHelper
{
public:
    explicit QoXMLAppOutputMsgLineHelper(QoXMLDataLocationList* list) : locationList(list) {}
    virtual ~QoXMLAppOutputMsgLineHelper() = default;

    // Appends one argument (flattened and cut when shortened, between apostrophes when quoted).
    virtual bool AppendArgument(void* host, const QoXMLAppOutputMsgTextPart& part, int style);
    // Appends the stand-in for a placeholder that the line supplied no argument for.
    virtual void AppendMissingArgument(void* host);
    virtual void AppendText(void* host, const QoString& text);

    // The line's text in that role, followed by the text of its last qualifying summary child.
    void RenderLine(int level, QoXMLAppOutputMsgLine& line);
    // The line's text in that role with its arguments put in.
    void ExpandMessageText(int level, QoXMLAppOutputMsgLine& line);

    QoString outputText;
    QoXMLDataLocationList* locationList;
};

// The text of the most severe line (the first of equal severity); empty for no lines.
QoString RenderMessageLinesAsText(const QoXMLAppOutputMsgLineVector& lines, QoXMLDataLocationList* list);
QoString RenderMessageLinesAsText(const QoXMLAppOutputMsgLineVector& lines);

// The part's text with TAB, LF and CR turned into spaces, cut after 250 units with "..." added.
QoString ShortenArgumentText(const QoXMLAppOutputMsgTextPart& part);
