#pragma once
#include <vector>
#include "printing/ticket_rows.h"

namespace tcpsrv {

// Rows that belong to the dish before them: add-ons ("A1", "T1", "AN", "TN"), set
// components ("S2", "S3", "SX"), the separator "------" and the page break "---".
bool followsItsDish(const OrderItemRow& row);

// The kitchen tickets sorted by menu (KPSortByType "Y" and "S") keep every dish with the
// rows that follow it: `byListNo` (the batch in ListNo order) is cut into dishes, each with
// the rows that follow it, and the dishes are put in the order in which `menuOrder` (the
// rows of the menu-order query) first lists them. With `sum`, dishes that are equal, with
// equal following rows, become one with their quantities and amounts added. `byUser` adds
// the ordering user to what makes two dishes equal (the kitchen list sums per user).
std::vector<OrderItemRow> keepDishesTogether(const std::vector<OrderItemRow>& byListNo,
                                             const std::vector<OrderItemRow>& menuOrder, bool sum, bool byUser);

}  // namespace tcpsrv
