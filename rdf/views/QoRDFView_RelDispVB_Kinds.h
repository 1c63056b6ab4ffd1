/*
 * Declares seven box views that differ from one another only in how DrawOutline paints. Each takes
 * over the constructors of the common view and adds no fields, so everything except the outline
 * runs through the inherited code. An inherited constructor sets nothing in the derived class, so
 * a field added to one of these classes needs its own default initialiser.
 */
#pragma once

// The seven kinds of boxes of the detail diagram: each adds its outline, its symbol and a few rows
// to the common item view.

#include "rdf/views/QoRDFView_RelDispVB_Common.h"

class QoRDFView_RelDispVB_Class : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    // The override keyword, here and in the six classes below, makes a changed base signature a
    // compile error instead of leaving a separate method.
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

class QoRDFView_RelDispVB_Property : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

class QoRDFView_RelDispVB_Literal : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

class QoRDFView_RelDispVB_Individual : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

class QoRDFView_RelDispVB_Container : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

class QoRDFView_RelDispVB_Connective : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

class QoRDFView_RelDispVB_RestrictionAndRelation : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};
