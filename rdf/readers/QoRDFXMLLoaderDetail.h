#pragma once

// Pieces of the RDF/XML reader that its tests reach.

#include <string_view>

namespace QoRDFXMLDetail
{
// True for a text that is plainly a rooted URI (scheme, "//", authority, then only characters a URI
// holds as they stand). False says nothing: the text takes the full test.
bool IsPlainRootedURI(std::u16string_view text);
} // namespace QoRDFXMLDetail
