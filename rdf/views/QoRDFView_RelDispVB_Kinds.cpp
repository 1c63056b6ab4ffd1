#include "rdf/views/QoRDFView_RelDispVB_Kinds.h"

#include "platform/mfc/Dc.h"

void QoRDFView_RelDispVB_Class::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}

void QoRDFView_RelDispVB_Property::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}

void QoRDFView_RelDispVB_Literal::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}

void QoRDFView_RelDispVB_Individual::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}

void QoRDFView_RelDispVB_Container::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}

void QoRDFView_RelDispVB_Connective::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}

void QoRDFView_RelDispVB_RestrictionAndRelation::DrawOutline(CDC* dc, const RECT& rect)
{
    dc->Rectangle(&rect);
}
