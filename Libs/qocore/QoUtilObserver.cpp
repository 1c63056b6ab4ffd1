#include "Libs/qocore/QoUtilObserver.h"

#include "Libs/qocore/QoUtilObserverSubject.h"

QoUtilObserver::~QoUtilObserver()
{
    // RemoveObserver takes out every entry and with it the memberships.
    while (!memberships.empty())
        memberships.back()->RemoveObserver(this);
}

void QoUtilObserver::SetSubject(QoUtilObserverSubject* newSubject)
{
    subject = newSubject;
    if (newSubject != nullptr)
        newSubject->AddObserver(this);
}
