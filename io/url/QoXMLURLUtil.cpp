#include "io/url/QoURLUtil.h"

// The list collection request and the SOAP fault reading come with the SharePoint commands.
bool QoURLUtil::GetListCollection(QoString, QoString*, QoString*)
{
    return false;
}

bool QoXMLURLUtil::GetListCollection(QoString siteBase, QoString* listName, QoString* folder)
{
    return QoURLUtil::GetListCollection(siteBase, listName, folder);
}

QoString QoXMLURLUtil::GetServerErrorDetails()
{
    return QoString();
}
