#pragma once
#include <QString>

namespace tcpsrv {

// Facts about the databases fixed at each start of the service.
struct ServiceInfo {
    QString mainProvider;
    QString menuProvider;
    bool menuConnOK = false;
    QString mainDataSource;
};

ServiceInfo serviceInfo();
void setServiceInfo(const ServiceInfo& info);

}  // namespace tcpsrv
