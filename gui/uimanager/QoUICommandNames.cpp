/*
 * Holds one shared command-name table, built on first use, and cuts menu texts at the tab, null
 * giving an empty name.
 */
#include "gui/uimanager/QoUICommandNames.h"

QoUICommandNameTable& QoUICommandNames()
{
    static QoUICommandNameTable table;
    return table;
}

QoString QoUICommandNameOfItem(const char16_t* itemText)
{
    QoString name;
    for (const char16_t* at = itemText; at != nullptr && *at != 0 && *at != u'\t'; ++at)
        if (*at != u'&')
            name.AppendChar(*at);
    return name;
}
