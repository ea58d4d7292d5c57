#pragma once
#include <deque>
#include "core/console.h"
#include "printing/page_document.h"

namespace tcpsrv {

// The console log grid as a report body: one table with the header row and every row.
PageDocument logGridDocument(const std::deque<Console::Row>& rows);

}  // namespace tcpsrv
