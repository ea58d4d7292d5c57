#pragma once
#include <mutex>
#include <optional>
#include "printing/print_settings.h"

namespace tcpsrv {

struct PrintContext;

// The two print forms of the server: the receipt printer form (order, pack, take-away and
// raw kitchen tickets) and the slip printer form (kitchen list, station and item slips).
// Each reads its settings the first time it is used and keeps them for the life of the
// object, so later changes take effect after a restart. Owned by the app, shared by every
// request; thread-safe.
class PrintForms {
public:
    PrintForms() = default;
    // Forms whose settings are already known (a test, a tool); nothing is read then.
    PrintForms(ReceiptFormSettings receipt, SlipFormSettings slip);

    // The settings of each form, read through `ctx` on first use.
    const ReceiptFormSettings& receipt(const PrintContext& ctx);
    const SlipFormSettings& slip(const PrintContext& ctx);

private:
    std::mutex mutex_;
    std::optional<ReceiptFormSettings> receipt_;
    std::optional<SlipFormSettings> slip_;
};

}  // namespace tcpsrv
