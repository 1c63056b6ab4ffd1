#pragma once

// The XML text view's work on the text itself: the namespace declarations of the root element and
// the encoding in the prolog of an XQuery text. The SAX2 scanner stops at the root element, so
// only its declarations count and the rest of the text is never scanned.

#include "Libs/qocore/QoString.h"

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

// True when the root element declares the URI (the same characters); prefix takes the first prefix
// declared for it ("" for the default namespace). Left as it was without a match or a root element.
bool FindNamespacePrefixOnRootElement(const QoString& text, QoString& prefix, const QoString& uri);

// Where a declaration goes into the root element's start tag: right after its name; -1 when the
// text has no root element the scanner reaches.
long long FindRootElementInsertPosition(const QoTextFrameBuffer& buffer);

// " xmlns" [":" prefix] "=\"" uri "\" ", the URI escaped so that the attribute stays well-formed.
QoString BuildNamespaceDeclaration(const QoString& prefix, const QoString* uri);

// One replacement in a text: [start, end) becomes text.
struct QoTextEdit
{
    long long start = 0;
    long long end = 0;
    QoString text;
};

// The edit that writes the encoding into an XQuery prolog (only its first 99 characters are looked
// at); a text without one gets a prolog line in front, ended as the text's lines are.
QoTextEdit ComputeXQueryEncodingEdit(const QoString& text, const QoString& encoding);
