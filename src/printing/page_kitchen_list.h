#pragma once
#include <QString>
#include "printing/page_document.h"
#include "printing/print_context.h"

namespace tcpsrv {

struct SlipFormSettings;

// The kitchen list ("菜口單") of a batch (`orderTime` "" lists the whole open order),
// built without printing: draws the list number and lays it out for `printer`. False when
// the header or the items are missing. `bellDone` is the bell flag at the start.
bool buildKitchenList(PrintContext& ctx, const SlipFormSettings& settings, const QString& orderPID,
                      const QString& orderTime, const QString& printer, bool bellDone, PageDocument* document);

}  // namespace tcpsrv
