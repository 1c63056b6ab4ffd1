#pragma once

// The element-type declaration and its content specification as the productions that contain them
// write them out: elementdecl and contentspec alone, markupdecl, the subsets and the pull
// productions of the document type declaration. Separators take parameter-entity references by the
// rules of the external subset (a reference may stand for the name, the whole content
// specification or one particle). A failure has been offered under the caller's source unit; the
// caller restores the position and the scope stack and decides on resynchronisation.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

// From the 'L' of "<!EL" (the caller matched '<', '!', 'E', 'L' and opened its scope at '<'):
// OnElementDeclStart at the 'L', declaration kind 1 and the declaration scope depth, "EMENT", the
// name, the content specification and '>'. On success the position is on '>'; the last match and
// OnElementDeclEnd are the caller's.
bool QoXMLScanner_ElementDeclAfterL(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);

// A content specification from its first character: its scope opened there, ANY, EMPTY, the mixed
// form or the children form with their events, then the last match (contentspec, first, last),
// OnContentSpecEnd and its scope dropped. On success the position is on its last character.
bool QoXMLScanner_ContentSpecInline(uint64_t* position, QoXMLScannerState* state, const char16_t* unit);
