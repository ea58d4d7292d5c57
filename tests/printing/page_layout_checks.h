#pragma once
#include <vector>
#include "printing/page_layout.h"

// The text items of a laid-out page, in drawing order.
inline std::vector<const tcpsrv::PageItem*> texts(const tcpsrv::LaidOutPage& page) {
    std::vector<const tcpsrv::PageItem*> out;
    for (const tcpsrv::PageItem& item : page.items)
        if (item.kind == tcpsrv::PageItem::Kind::Text)
            out.push_back(&item);
    return out;
}
