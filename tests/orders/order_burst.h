#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include "order_server.h"

// Orders from `terminals` connections at once, each order for a table of its own ("K" &
// terminal & "X" & ordinal), until `acksBeforeKill` are acknowledged; then the server is
// killed (`kill -9`) in the middle of it.
struct OrderBurst {
    QStringList acknowledged;   // the tables whose order was acknowledged
    bool failureReply = false;  // some order was answered with a failure
};
OrderBurst orderBurstThenKill(OrderServer& srv, int terminals, int acksBeforeKill,
                              const std::function<QString(const QString& tblName)>& request);
