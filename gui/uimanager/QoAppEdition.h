#pragma once

// The edition object: a modification list that the manager merges into its sets at start-up and
// the names of tool bars that it does not create. This program's edition keeps both empty.

#include <cstdint>
#include <map>
#include <set>

#include "Libs/qocore/QoString.h"
#include "gui/uimanager/QoUIModification.h"

struct QoUINoCaseLess
{
    bool operator()(const QoString& a, const QoString& b) const;
};

class QoAppEdition
{
public:
    QoAppEdition() = default;
    virtual ~QoAppEdition() = default;
    QoAppEdition(const QoAppEdition&) = delete;
    QoAppEdition& operator=(const QoAppEdition&) = delete;

    // Empties the modifications, both name sets and the map; the argument is not used.
    virtual void Reset(int32_t unused);
    // Case is ignored.
    bool IsToolBarHidden(const QoString& name) const { return hiddenToolBars.count(name) != 0; }
    // Merges the modifications into every set of the application's UI manager; firstStart: no
    // valid stored state, so that they are applied at once. The manager's answer, kept.
    int32_t ApplyToUI(bool firstStart);

    QoUIModificationVec modifications;
    std::set<QoString, QoUINoCaseLess> hiddenToolBars;
    std::set<QoString, QoUINoCaseLess> otherNames;
    std::map<uint32_t, QoString> names;
    int32_t lastResult = 0;
};

class OntoforgeEdition : public QoAppEdition
{
public:
    OntoforgeEdition() { Reset(0); }
    // The one instance, made with the program's statics.
    static OntoforgeEdition& Instance();
};
