/*
 * Keeps the identifiers and the declaration of the document type in the handler's members,
 * replacing what an earlier call stored.
 */
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"

void QoXMLSAX2ContentHandler::SetDoctypePublicID(const char16_t* text, size_t length)
{
    doctypePublicID = QoString(text, static_cast<long long>(length));
}

void QoXMLSAX2ContentHandler::SetDoctypeSystemID(const char16_t* text, size_t length)
{
    doctypeSystemID = QoString(text, static_cast<long long>(length));
}

void QoXMLSAX2ContentHandler::SetDoctypeDeclaration(const char16_t* text, size_t length)
{
    std::u16string_view view(text, length);
    // A shorter text is kept whole and untrimmed, because remove_prefix must not go past the end.
    if (view.size() > 7)
    {
        // Drops the eight units of "!DOCTYPE", so "!DOCTYPE note " ends up as "note".
        view.remove_prefix(8);
        const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        while (!view.empty() && blank(view.front()))
            view.remove_prefix(1);
        while (!view.empty() && blank(view.back()))
            view.remove_suffix(1);
    }
    doctypeDeclaration = QoString(view.data(), static_cast<long long>(view.size()));
}
