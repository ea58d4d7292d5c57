#pragma once
// Amount formatting and display widths are shared with the tickets: see core.
#include "core/amount_format.h"
