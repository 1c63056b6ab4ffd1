/*
 * Gives global resource messages their string ids and the texts to be filled into them. What a
 * line says is settled at construction: a constructor picks the id and stores names and texts, and
 * GetMessageId and CollectArguments hand those out later. Lines about a product choose their id
 * through IdFor, while the two-level lines build a parent and one child of the same class through
 * Build. None of the lines here points to a place in a document, so subjects come back empty and
 * no location parts are added.
 */
#include "globalresources/QoGlobalResourceMessages.h"

#include "globalresources/QoGlobalResources.h"
#include "resources/resource.h"

QoXMLAppOutputMsgLocationRef
QoGlobalResourceMessageLine::GetSubjectPart(QoXMLDataLocationList* /*list*/) const
{
    return {};
}

void QoGlobalResourceMessageLine::AppendLocationParts(QoXMLDataLocationList* /*list*/,
                                                      QoXMLAppOutputMsgLocationParts& /*parts*/) const
{
}

uint32_t QoGlobalResourceMessageLine::GetMessageId(int /*level*/) const
{
    return IDS_GLOBALRES_TEXT;
}

void QoGlobalResourceMessageLine::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                   QoXMLAppOutputMsgTextParts& parts) const
{
    parts.emplace_back(text.c_str(), false, false);
}

// --- the lines of runs ---

uint32_t QoGlobalResourceMsgLine::GetMessageId(int /*level*/) const
{
    // This is 0 when IdFor did not recognise the product, for instance for application -1.
    return static_cast<uint32_t>(messageId);
}

QoXMLAppOutputMsgLocationRef QoGlobalResourceMsgLine::GetSubjectPart(QoXMLDataLocationList* /*list*/) const
{
    return {};
}

void QoGlobalResourceMsgLine::AppendLocationParts(QoXMLDataLocationList* /*list*/,
                                                  QoXMLAppOutputMsgLocationParts& /*parts*/) const
{
}

// An application that is neither of the two gives 0 and the line is created all the same, so a new
// product needs a case here and an id at each call.
uint32_t QoGlobalResourceMsgLine::IdFor(int32_t application, uint32_t flowloomId, uint32_t layscapeId)
{
    switch (application)
    {
    case QoGlobalResourceApplicationFlowloom:
        return flowloomId;
    case QoGlobalResourceApplicationLayscape:
        return layscapeId;
    default:
        return 0;
    }
}

// Makes this line the parent and hangs child under it. The child has to come from new: the callers
// keep no pointer to it, and the handle pushed last is what remains. The parent's id is fixed
// here, so childId is what tells the two kinds of line apart.
void QoGlobalResourceMsgLine_TwoLevel::Build(const QoString& resourceAlias, const QoString& entry,
                                             const QoString& target, QoGlobalResourceMsgLine_TwoLevel* child,
                                             uint32_t childId)
{
    messageId = IDS_GLOBALRES_OPEN_ERROR;
    alias = resourceAlias;
    child->isChild = true;
    child->messageId = static_cast<int32_t>(childId);
    child->entryName = entry;
    child->targetAlias = target;
    GetChildLines().push_back(QoXMLAppOutputMsgLineHandle(child));
}

// Parent and child share this override, so isChild decides. Build leaves the parent's entry name
// and target alias empty, and the child's alias.
void QoGlobalResourceMsgLine_TwoLevel::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                        QoXMLAppOutputMsgTextParts& parts) const
{
    if (isChild)
    {
        parts.emplace_back(entryName.c_str(), false, false);
        parts.emplace_back(targetAlias.c_str(), false, false);
    }
    else
        parts.emplace_back(alias.c_str(), false, false);
}

QoGlobalResourceMsgLine_InputIsRecursive::QoGlobalResourceMsgLine_InputIsRecursive(
    const QoString& resourceAlias, const QoString& entry, const QoString& target)
{
    // The child comes from the private default constructor, which builds nothing; the public
    // constructor would call Build again without end.
    Build(resourceAlias, entry, target, new QoGlobalResourceMsgLine_InputIsRecursive(),
          IDS_GLOBALRES_INPUT_IS_RECURSIVE);
}

QoGlobalResourceMsgLine_OutputIsAppExecAlias::QoGlobalResourceMsgLine_OutputIsAppExecAlias(
    const QoString& resourceAlias, const QoString& entry, const QoString& target)
{
    Build(resourceAlias, entry, target, new QoGlobalResourceMsgLine_OutputIsAppExecAlias(),
          IDS_GLOBALRES_OUTPUT_IS_APPEXEC);
}

QoGlobalResourceMsgLine_AppNotInstalled::QoGlobalResourceMsgLine_AppNotInstalled(int32_t application,
                                                                                 const QoString& designFile)
    : designFile(designFile)
{
    messageId = static_cast<int32_t>(
        IdFor(application, IDS_GLOBALRES_FLOWLOOM_NOT_INSTALLED, IDS_GLOBALRES_LAYSCAPE_NOT_INSTALLED));
}

void QoGlobalResourceMsgLine_AppNotInstalled::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                               QoXMLAppOutputMsgTextParts& parts) const
{
    parts.emplace_back(designFile.c_str(), false, false);
}

QoGlobalResourceMsgLine_COMError::QoGlobalResourceMsgLine_COMError(int32_t application, int32_t code,
                                                                   const QoString& statusText)
{
    messageId = static_cast<int32_t>(
        IdFor(application, IDS_GLOBALRES_FLOWLOOM_COM_ERROR, IDS_GLOBALRES_LAYSCAPE_COM_ERROR));
    // For codes 7, 8 and 9 the product's text is dropped for a fixed name: code 8 shows
    // COMServerError_InvalidParameter whatever statusText holds. With another code, say 5,
    // statusText is shown as it came, even if empty.
    switch (code)
    {
    case 7:
        argument = u"COMServerError_CannotAccessServer";
        break;
    case 8:
        argument = u"COMServerError_InvalidParameter";
        break;
    case 9:
        argument = u"COMServerError_MethodInvocationError";
        break;
    default:
        argument = statusText;
        break;
    }
}

void QoGlobalResourceMsgLine_COMError::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                        QoXMLAppOutputMsgTextParts& parts) const
{
    parts.emplace_back(argument.c_str(), false, false);
}

// The product's lines do not become child lines: the list is copied into productLines, and
// HasSharedLineList announces that it can be fetched through GetSharedLineList.
QoGlobalResourceMsgLine_AppMainMsg::QoGlobalResourceMsgLine_AppMainMsg(
    int32_t application, const QoString& designFile, const QoAppOutputCore_LinePtrList& lines)
    : designFile(designFile), productLines(lines)
{
    messageId = static_cast<int32_t>(
        IdFor(application, IDS_GLOBALRES_FLOWLOOM_MAIN_MSG, IDS_GLOBALRES_LAYSCAPE_MAIN_MSG));
}

void QoGlobalResourceMsgLine_AppMainMsg::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                          QoXMLAppOutputMsgTextParts& parts) const
{
    parts.emplace_back(designFile.c_str(), false, false);
}
