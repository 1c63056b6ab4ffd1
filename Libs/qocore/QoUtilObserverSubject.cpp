/*
 * Keeps a list of observers and calls each in turn on a notification. Every entry has a
 * counterpart in the observer's memberships, so whichever side is destroyed first can undo the
 * link. The position of a running notification is a member, not a local, so that RemoveObserver
 * can move it while observers are being called.
 */
#include "Libs/qocore/QoUtilObserverSubject.h"

#include <algorithm>

#include "Libs/qocore/QoUtilObserver.h"

namespace
{
// One entry fewer of the subject's list holds the observer.
void DropMembership(qovector<QoUtilObserverSubject*>& memberships, QoUtilObserverSubject* subject)
{
    auto it = std::find(memberships.begin(), memberships.end(), subject);
    if (it != memberships.end())
        memberships.erase(it);
}
} // namespace

QoUtilObserverSubject::QoUtilObserverSubject() : cursor(observers.end()) {}

QoUtilObserverSubject::~QoUtilObserverSubject()
{
    for (QoUtilObserver* observer : observers)
    {
        // An observer that points to another subject keeps that link.
        if (observer->subject == this)
            observer->SetSubject(nullptr);
        DropMembership(observer->memberships, this);
    }
    observers.clear();
}

void QoUtilObserverSubject::AddObserver(QoUtilObserver* observer)
{
    if (observer == nullptr)
        return;
    // Reserving first means a failed allocation cannot leave an entry without its membership.
    observer->memberships.reserve(observer->memberships.size() + 1);
    observers.push_back(observer);
    observer->memberships.push_back(this);
}

void QoUtilObserverSubject::NotifyObservers()
{
    // Restores the previous flag on every exit, including an exception or the end of a nested
    // notification.
    struct Flag
    {
        bool& notifying;
        bool before;
        ~Flag() { notifying = before; }
    } flag{notifying, notifying};
    notifying = true;
    cursor = observers.begin();
    while (cursor != observers.end())
    {
        QoUtilObserver* observer = *cursor;
        // Advanced before the calls, because the observer may remove itself during them.
        ++cursor;
        observer->PrepareUpdate();
        observer->Update(this);
    }
}

void QoUtilObserverSubject::RemoveObserver(QoUtilObserver* observer)
{
    for (auto it = observers.begin(); it != observers.end();)
    {
        if (*it != observer)
        {
            ++it;
            continue;
        }
        // Moves the running notification past the entry about to be erased.
        if (it == cursor)
            ++cursor;
        it = observers.erase(it);
        DropMembership(observer->memberships, this);
    }
}
