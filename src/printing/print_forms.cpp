/*
 * Holds the two print forms' settings and loads each one lazily under one mutex. The returned
 * references stay valid because each optional is filled at most once and never reset.
 */
#include "printing/print_forms.h"

#include "printing/print_context.h"

namespace tcpsrv {

PrintForms::PrintForms(ReceiptFormSettings receipt, SlipFormSettings slip)
    : receipt_(std::move(receipt)), slip_(std::move(slip)) {}

const ReceiptFormSettings& PrintForms::receipt(const PrintContext& ctx) {
    std::lock_guard lock(mutex_);
    // With settings passed to the constructor, the optional is already set and the loader is never
    // called.
    if (!receipt_) receipt_ = loadReceiptFormSettings(ctx.db, ctx.settings);
    return *receipt_;
}

const SlipFormSettings& PrintForms::slip(const PrintContext& ctx) {
    std::lock_guard lock(mutex_);
    if (!slip_) slip_ = loadSlipFormSettings(ctx.db, ctx.settings, ctx.config.custName);
    return *slip_;
}

}  // namespace tcpsrv
