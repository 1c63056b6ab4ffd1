/*
 * Fills an input/output error and answers questions about its code. The constructor and Reset both
 * pass the line through SetMessageLine, which keeps the lines and their text in step.
 */
#include "Libs/xmldata/src/QoIOError.h"

#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"

QoIOError::QoIOError(int32_t kind, const QoResourceIdentifier& resource, int32_t code,
                     QoXMLAppOutputMsgLine* line)
    : resource(resource), kind(kind), code(code)
{
    SetMessageLine(line);
}

void QoIOError::Reset(int32_t newKind, const QoResourceIdentifier& newResource, int32_t newCode,
                      QoXMLAppOutputMsgLine* line)
{
    kind = newKind;
    resource = newResource;
    code = newCode;
    SetMessageLine(line);
}

void QoIOError::SetMessageLine(QoXMLAppOutputMsgLine* line)
{
    // The new line may be one that only this error keeps alive: hold it before letting go of the old.
    QoXMLAppOutputMsgLineHandle keep(line);
    // Cleared before the null test, so a null line also drops the old lines.
    messageLines.clear();
    if (!keep)
    {
        messageText.Clear();
        return;
    }
    messageLines.push_back(keep);
    messageText = RenderMessageLinesAsText(messageLines);
}

// Judges by the code alone, not by the kind of operation; code 0 answers false.
bool QoIOError::IsNotFound() const
{
    return code == 3 || code == 9 || code == 15 || code == 20;
}

bool QoIOError::IsAccessRefused() const
{
    return code == 4 || code == 7 || code == 8 || code == 10 || code == 18;
}
