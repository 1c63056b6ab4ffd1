#pragma once

// The observer side of QoUtilObserverSubject: told by a subject after the subject changed.

#include "Libs/qocore/qocontainers.h"

class QoUtilObserverSubject;

class QoUtilObserver
{
public:
    QoUtilObserver() noexcept = default;
    QoUtilObserver(const QoUtilObserver&) = delete;
    QoUtilObserver& operator=(const QoUtilObserver&) = delete;
    // Leaves the list of every subject that still holds it, so that no subject calls a dead observer.
    virtual ~QoUtilObserver();

    virtual void Update(QoUtilObserverSubject* changed) = 0;
    // Called just before Update.
    virtual void PrepareUpdate() = 0;

    // Stores the subject and, when it is not null, appends this observer to the subject's list. Null
    // only clears the pointer.
    void SetSubject(QoUtilObserverSubject* newSubject);

protected:
    QoUtilObserverSubject* subject = nullptr;

private:
    friend class QoUtilObserverSubject;
    // One entry per entry of this observer in a subject's list.
    qovector<QoUtilObserverSubject*> memberships;
};
