#include "printing/print_routes.h"

namespace tcpsrv {

QString pageFormNotAvailableText(const QString& form) {
    return QStringLiteral("頁式列印尚未提供, 無法列印:") + form;
}

}  // namespace tcpsrv
