#include "Libs/qocore/QoApplicationLocationServices.h"

#include <atomic>

namespace
{
// Set and cleared on the GUI thread by the application object; read by location operations.
std::atomic<QoApplicationLocationServices*> g_current{nullptr};
} // namespace

QoApplicationLocationServices* QoApplicationLocationServices::GetCurrent()
{
    return g_current.load(std::memory_order_acquire);
}

void QoApplicationLocationServices::SetCurrent(QoApplicationLocationServices* application)
{
    g_current.store(application, std::memory_order_release);
}
