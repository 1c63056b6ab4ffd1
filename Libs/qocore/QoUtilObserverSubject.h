#pragma once

// The subject side of a simple observer pattern: keeps a list of observers (not owned) and tells
// each of them, in the order they were added, when it has changed.

#include "Libs/qocore/qocontainers.h"

class QoUtilObserver;

class QoUtilObserverSubject
{
public:
    QoUtilObserverSubject();
    QoUtilObserverSubject(const QoUtilObserverSubject&) = delete;
    QoUtilObserverSubject& operator=(const QoUtilObserverSubject&) = delete;
    // Detaches every observer that points here; the observers live on.
    virtual ~QoUtilObserverSubject();

    // Appends the observer; an observer added twice is told twice. A null observer is ignored.
    void AddObserver(QoUtilObserver* observer);
    // Calls PrepareUpdate and then Update of every observer. An observer may leave the list, or
    // destroy other observers, while it is told.
    void NotifyObservers();

protected:
    qolist<QoUtilObserver*> observers;
    qolist<QoUtilObserver*>::iterator cursor; // the entry that notification visits next
    bool notifying = false;

private:
    friend class QoUtilObserver;
    // Takes every entry of the observer out; a running notification moves on past them.
    void RemoveObserver(QoUtilObserver* observer);
};
