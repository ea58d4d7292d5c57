/*
 * One process-wide ServiceInfo guarded by a mutex; the getter returns a copy, so a later set never
 * alters one already read.
 */
#include "net/service_info.h"

#include <mutex>

namespace tcpsrv {
namespace {
std::mutex mutex;
ServiceInfo info;
}  // namespace

ServiceInfo serviceInfo() {
    std::lock_guard lock(mutex);
    return info;
}

void setServiceInfo(const ServiceInfo& value) {
    std::lock_guard lock(mutex);
    info = value;
}

}  // namespace tcpsrv
