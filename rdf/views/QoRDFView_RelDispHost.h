#pragma once

// What the detail diagram and its item views ask of the RDF view that owns them: the switch back to
// the grids, the node action tables, the document context and the view settings the diagram lays
// out and draws with. The diagram knows the view only through this, so that it can be tested on a
// real model without one.

#include <cstdint>
#include <set>

#include "Libs/qocore/QoString.h"
#include "rdf/views/QoRDFView_GlobalsGridHost.h"

class QoRDFDocumentContext;

// The view settings the diagram reads, as the view hands them over.
struct QoRDFView_RelDispSettings
{
    int32_t ParentChildDist = 15;
    int32_t ChildChildDist = 12;
    bool ShowComments = true;
    int32_t CommentMinWidth = 120;
    bool ShowLabelsAsName = true;
    QoString ShowLabelAsNameLangTag;
    int32_t MinWidth = 50;
    int32_t MaxWidth = 200;
    // The draw direction: true Vertical, false Horizontal.
    bool vertical = false;
    uint32_t BGColor1 = 0xF8E4D8;
    bool ShowReferenceName = true;
    bool ShowReferenceClass = true;
    bool ShowReferenceProperty = true;
    bool ShowReferenceIndividuals = true;
};

// A combo cell's choices, ascending by UTF-16 code unit.
struct QoRDFView_ChoiceLess
{
    bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
};
using QoRDFView_ChoiceSet = std::set<QoString, QoRDFView_ChoiceLess>;

class QoRDFView_RelDispHost : public QoRDFView_GlobalsGridHost
{
public:
    // Globals mode (the grids, true) or details mode (the diagram).
    virtual void ShowGlobals(bool on) = 0;
    // Whether entry `index` of the node's action table exists.
    virtual bool HasAction(const QoRDFGUINode& node, int32_t index) = 0;
    // Entry `index` with a value, in one undo step; the diagram and both grids are refreshed.
    virtual bool RunValueAction(const QoRDFGUINode& node, int32_t index, const QoString& value) = 0;
    // Entry `index` as a move onto the target (the node before which the item goes; null: the end).
    virtual bool RunMoveAction(const QoRDFGUINode& node, int32_t index, const QoRDFGUINode& target) = 0;
    // The choices of an in-place combo from the node's first entry of the category; false without one.
    virtual bool FillActionChoices(const QoRDFGUINode& node, int32_t category,
                                   QoRDFView_ChoiceSet& choices) = 0;
    // Shows a failed action's message.
    virtual void ShowActionMessage(const QoString& message) = 0;
    // The model's context; null without a model.
    virtual QoRDFDocumentContext* GetDocumentContext() const = 0;
    // Levels: 0 RDF, 1 RDFS, 2 OWL Full, 3 OWL DL, 4 OWL Lite.
    virtual int32_t GetLanguageLevel() const = 0;
    virtual QoRDFView_RelDispSettings GetDiagramSettings() const = 0;
};
