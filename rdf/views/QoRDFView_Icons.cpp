#include "rdf/views/QoRDFView_Icons.h"

HICON QoRDFView_LoadIcon(const char16_t* /*name*/, int /*width*/, int /*height*/)
{
    return nullptr;
}
