#pragma once

// Finding the text of an XML node given by a path of steps, over the styles of the XML lexer and
// the document's tag list, and splitting a styled text into runs of one style. The editing
// component's window selects what is found and supplies the screen positions of the runs.

#include <functional>
#include <vector>

#include "Libs/qocore/QoString.h"

class QoDocumentLists;
class QoStyledTextSource;

struct QoNodePathStep
{
    QoString name; // may be empty
    int kind = 1;  // 1 element, 3 attribute, 4 attribute value, 5 text, 6 CDATA, 7 and 9 PI, 8 comment,
                   // 10 element, 11 attribute-list, 13 entity, 14 notation, 15 document type declaration,
                   // 12 a name inside the current declaration
    int index = 0; // which of the matching nodes, from 0
};

struct QoNodePathRequest
{
    long long position = -1; // start of the text to select; -1 to use the steps
    long long length = 0;
    std::vector<QoNodePathStep> steps;
};

struct QoNodeSelection
{
    bool found = false;   // the result: the node was found, or a position was given
    bool selects = false; // a range is to be selected (also when a later step of no kind failed)
    long long start = 0, end = 0;
};

QoNodeSelection SelectNodeByPath(const QoStyledTextSource& text, const QoDocumentLists& lists,
                                 const QoNodePathRequest& request);

struct QoStyleRun
{
    QoString text;
    int style = 0;
    int x = 0, y = 0; // client coordinates of its first character
};

struct QoRunPoint
{
    int x = 0, y = 0;
};

// Replaces runs with the runs of one style of the whole text; line ends belong to none. With
// wrapped, a run also ends where the screen line does (the y of pointOf changes). The number of runs.
long long CollectStyleRuns(const QoStyledTextSource& text, std::vector<QoStyleRun>& runs, bool wrapped,
                           const std::function<QoRunPoint(long long position)>& pointOf);
