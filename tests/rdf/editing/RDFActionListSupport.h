/*
 * Turns editing actions into text, so that a test can compare a whole menu or role table as
 * strings. One formatter does the work: it takes the class name from run-time type information,
 * appends the numbers read through the handle, then probes with dynamic_cast for the classes that
 * carry terms. The list form keeps one line per action, null handles included, while the role form
 * drops empty slots and puts the index in front.
 */
#pragma once

// Actions written as short lines: class (without template arguments), command id, category, "v"
// when it needs a typed value, and the predicate and object it was built with.

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "tests/rdf/editing/RDFNodeTreeSupport.h"

inline std::string RDFActionClassName(const QoRDFGUIActionImpl& action)
{
    int status = 0;
    // With no buffer passed in, the demangler allocates the result with malloc, so it is copied
    // into a string and then freed. On failure the pointer is null, the raw type name is used and
    // free does nothing.
    char* demangled = abi::__cxa_demangle(typeid(action).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(action).name();
    std::free(demangled);
    // Cuts template arguments, so Name<Arg> becomes Name.
    const size_t open = name.find('<');
    return open == std::string::npos ? name : name.substr(0, open);
}

inline std::string RDFActionLine(const QoRDFGUIAction& action)
{
    if (action.IsNull())
        return "(null)";
    std::string line = RDFActionClassName(*action.GetPointer());
    const std::string prefix = "QoRDFGUIActionImpl_";
    // Removes the prefix only at the start: QoRDFGUIActionImpl_set_statement_resource is written
    // as set_statement_resource.
    if (line.rfind(prefix, 0) == 0)
        line.erase(0, prefix.size());
    line += " " + std::to_string(action->commandId) + " c" + std::to_string(action->GetCategory());
    if (action->NeedsValue())
        line += " v";
    QoRDFResource predicate, object;
    if (auto* add = dynamic_cast<const QoRDFGUIActionImpl_add_resource_statement*>(action.GetPointer()))
    {
        predicate = add->predicate;
        object = add->defaultObject;
    }
    else if (auto* set = dynamic_cast<const QoRDFGUIActionImpl_set_statement_resource*>(action.GetPointer()))
    {
        predicate = set->predicate;
        object = set->objectType;
    }
    else if (auto* toggle =
                 dynamic_cast<const QoRDFGUIActionImpl_remove_resource_statement*>(action.GetPointer()))
    {
        predicate = toggle->predicate;
        object = toggle->object;
    }
    // With both terms null nothing is appended; with one set, both are written, so the positions
    // stay fixed.
    if (!predicate.IsNull() || !object.IsNull())
        line += " " + RDFShortTerm(predicate) + " " + RDFShortTerm(object);
    // Tested apart from the chain above, since this class carries a default name instead of a
    // statement; "-" marks a null one.
    if (auto* add = dynamic_cast<const QoRDFGUIActionImpl_AddObjectResource*>(action.GetPointer()))
        line += " " + (add->defaultName.IsNull() ? std::string("-")
                                                 : RDFShortTerm(QoRDFResource::FromURI(add->defaultName)));
    return line;
}

inline std::vector<std::string> RDFActionLines(const std::vector<QoRDFGUIAction>& actions)
{
    std::vector<std::string> lines;
    for (const QoRDFGUIAction& action : actions)
        lines.push_back(RDFActionLine(action));
    return lines;
}

// The filled roles as "role: action".
inline std::vector<std::string> RDFRoleLines(const QoRDFGUIAction (&roles)[15])
{
    std::vector<std::string> lines;
    // The parameter is a reference to an array of exactly 15, so an array of another size does not
    // compile and the bound holds.
    for (int role = 0; role < 15; ++role)
    {
        if (!roles[role].IsNull())
            lines.push_back(std::to_string(role) + ": " + RDFActionLine(roles[role]));
    }
    return lines;
}
