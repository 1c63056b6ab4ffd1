#pragma once

// Helpers of the copy and conversion tests: a tree written as stored (no indentation, one line feed
// after every child of a document), and a document's text with its DOCTYPE left out.

#include <string>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"

namespace copytest
{
inline QoXMLDataWriteOptions StoredForm()
{
    QoXMLDataWriteOptions options(0, u"", false, false, u"\n", nullptr, false, false, 0, true);
    options.prettyPrint = false;
    return options;
}

inline std::u16string Written(QoXMLData* node, uint32_t level = 0)
{
    QoXMLDataWriteOptions options = StoredForm();
    QoString out;
    long long position = 0;
    node->WriteXML(out, position, level, &options);
    return std::u16string(out.c_str(), static_cast<size_t>(position));
}

// What the document writer gives for the document without its DOCTYPE: every other child, each
// followed by the line break.
inline std::u16string WrittenWithoutDoctype(QoXMLData* document)
{
    std::u16string out;
    for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
    {
        if (pos->node->GetKind() != QoXMLDataKind::Doctype)
            out += Written(pos->node, 1) + u"\n";
    }
    return out;
}
} // namespace copytest
