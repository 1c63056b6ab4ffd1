/*
 * Tells URI texts that stand alone from references that need a base, and builds labelled blank
 * nodes.
 */
#include "rdf/readers/QoRDFReaderCommon.h"

#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFURI.h"

bool QoRDFHasSchemeText(const char16_t* text)
{
    if (!text)
        return false;
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!letter(text[0]))
        return false;
    for (const char16_t* p = text + 1; *p; ++p)
    {
        // The colon must come before any character outside the scheme set: "a+b:c" passes, "a/b:c"
        // stops at the slash.
        if (*p == u':')
            return true;
        if (!letter(*p) && !(*p >= u'0' && *p <= u'9') && *p != u'+' && *p != u'-' && *p != u'.')
            return false;
    }
    return false;
}

bool QoRDFParseRootedURI(const QoSymbol& text, QoResourceIdentifier& identifier)
{
    ParseURIFromSymbolLenient(identifier, text);
    // On false, identifier still holds the parse, which the XML reader resolves against the base.
    return QoRDFHasSchemeText(text.c_str()) && IsRootedURI(identifier);
}

uint32_t QoRDFImportScope::Get()
{
    if (!fetched)
    {
        scope = static_cast<uint32_t>(repository->NextDocumentNumber());
        fetched = true;
    }
    return scope;
}

QoRDFResource QoRDFMakeNamedBlankNode(const QoSymbol& label, bool isImport, QoRDFImportScope& scope)
{
    QoRDFResource node;
    // Get runs only for an import, so a main document's labels draw no number here.
    if (isImport)
        node.SetNodeIDInDocument(label, scope.Get());
    else
        node.SetNodeID(label);
    return node;
}
