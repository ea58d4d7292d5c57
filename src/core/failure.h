#pragma once
#include <QString>

namespace tcpsrv {

// A run-time failure as the error log records it: a number and a description.
struct Failure {
    long number = 0;
    QString description;

    bool isSet() const { return number != 0 || !description.isEmpty(); }
};

}  // namespace tcpsrv
