#pragma once

// Edit commands of the RDF views: an action object is made fresh for each menu, offered under its
// caption and run at most once on the undo step that the view opened for the command. Its category
// says which operation the view calls and what it selects afterwards; a false result makes the view
// run the step backwards, so that no partial edit stays in the model.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/editing/QoRDFGUINode.h"

class QoRDFUndoStep;
class QoUndoProvider;

// Categories.
enum : int32_t
{
    QO_ACTION_ADD = 0,
    QO_ACTION_ADD_AND_RENAME = 1,
    QO_ACTION_ADD_TEXT = 2,
    QO_ACTION_CHANGE_REFERENCE = 3,
    QO_ACTION_RENAME = 4,
    QO_ACTION_DELETE = 5,
    QO_ACTION_SET_VALUE = 6,
    QO_ACTION_SET_DATATYPE = 7,
    QO_ACTION_SET_LANGUAGE = 8,
    QO_ACTION_MOVE = 9,
    QO_ACTION_MULTI_SELECTION = 10,
};

class QoRDFGUIActionImpl : public QoReferenceCounted
{
public:
    QoRDFGUIActionImpl() = default;
    QoRDFGUIActionImpl(const QoRDFGUIActionImpl&) = delete;
    QoRDFGUIActionImpl& operator=(const QoRDFGUIActionImpl&) = delete;
    ~QoRDFGUIActionImpl() override = default;

    virtual bool NeedsValue() const { return false; }
    virtual int32_t GetCategory() const = 0;
    virtual bool ExecuteWithValue(const QoSymbol& /*value*/, QoRDFUndoStep* /*step*/) { return false; }
    virtual bool Execute(QoRDFUndoStep* /*step*/) { return false; }
    virtual bool ExecuteMove(const QoRDFGUINode& /*target*/, const QoSymbol& /*targetResource*/,
                             QoRDFUndoStep* /*step*/)
    {
        return false;
    }

    QoString caption;
    QoString message;
    QoRDFGUINode node;
    QoSymbol focus;
    std::vector<QoSymbol> created;
    int32_t commandId = 0;
    int32_t overviewTab = 0;

protected:
    // Loads the caption text; id 0 leaves it empty (the temporary actions of other actions).
    void LoadCaption(unsigned id);
};

// The actions whose category is fixed by their class.
template <int32_t Category> class QoRDFGUIActionImpl_OfKind_T : public QoRDFGUIActionImpl
{
public:
    int32_t GetCategory() const override { return Category; }
};

// An action over a multi-selection of the overview grid.
class QoRDFGUIMultiActionImpl : public QoRDFGUIActionImpl
{
public:
    explicit QoRDFGUIMultiActionImpl(const std::vector<QoRDFGUINode>& selection) : items(selection) {}
    int32_t GetCategory() const override { return QO_ACTION_MULTI_SELECTION; }

    std::vector<QoRDFGUINode> items;
};

// The paths on which the views run actions.
enum class QoRDFActionPath
{
    NodeMenu,
    CreateMenu,
    TypedValue,
    InPlaceEdit,
    MultiSelection,
    Drop,
};

// Whether a path runs an action of a category (menus and the typed-value path refresh only for the
// others).
bool IsCategoryRunOnPath(int32_t category, QoRDFActionPath path);

// A menu lists only the actions that run without a typed value.
bool IsListedInMenu(const QoRDFGUIAction& action);

struct QoRDFActionRun
{
    // The step could be opened.
    bool opened = false;
    // The category was one the path runs.
    bool ran = false;
    bool succeeded = false;
};

// Steps 2 to 4 of every run: opens one undo step of kind on the provider, calls the operation that
// the action's category names on the path (with the typed value, or the drop target) and, when the
// action answers false, runs the step's parts backwards and empties it. The step is closed when this
// returns; the caller shows the message and refreshes.
QoRDFActionRun RunRDFGUIAction(const QoRDFGUIAction& action, QoUndoProvider* provider, uint8_t kind,
                               QoRDFActionPath path, const QoSymbol& value = QoSymbol(),
                               const QoRDFGUINode& target = QoRDFGUINode(),
                               const QoSymbol& targetResource = QoSymbol());
// The same on a step the caller holds open (a null step runs nothing).
QoRDFActionRun RunRDFGUIActionOnStep(const QoRDFGUIAction& action, QoRDFUndoStep* step, QoRDFActionPath path,
                                     const QoSymbol& value = QoSymbol(),
                                     const QoRDFGUINode& target = QoRDFGUINode(),
                                     const QoSymbol& targetResource = QoSymbol());
