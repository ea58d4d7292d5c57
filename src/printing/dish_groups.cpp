/*
 * Reorders a kitchen batch so every dish travels with the rows that follow it. The rows are cut
 * into dishes in ListNo order and each dish is ranked by where the menu-order rows first list its
 * lead row. The dishes are then stably sorted by rank, and when summing, dishes with the same
 * signature are folded into the earliest one.
 */
#include "printing/dish_groups.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include "printing/page_ticket_common.h"

namespace tcpsrv {

namespace {

// The columns the menu-order queries group and sort by.
QString dishKey(const OrderItemRow& row, bool byUser) {
    // Fields are joined with U+001F rather than simply concatenated, so ("AB","C") and ("A","BC")
    // give different keys as long as no field holds that character.
    return QStringList{row.StoreID,  QString::number(row.TypeNo), row.ItemName,  row.ItemType,
                       QString::number(row.Price), row.PriceCap, row.ServType, row.RefKPType,
                       row.Remark,   byUser ? row.OrderUserID : QString()}
        .join(QChar(0x1F));
}

struct Dish {
    std::vector<OrderItemRow> rows;
    int rank = std::numeric_limits<int>::max();
    QString signature;
};

}  // namespace

bool followsItsDish(const OrderItemRow& row) {
    const QString& type = row.ItemType;
    return page::isAddOnType(type) || type == QLatin1String("S2") || type == QLatin1String("S3") ||
           type == QLatin1String("SX") || row.ItemName == QLatin1String("------") ||
           row.ItemName == QLatin1String("---");
}

std::vector<OrderItemRow> keepDishesTogether(const std::vector<OrderItemRow>& byListNo,
                                             const std::vector<OrderItemRow>& menuOrder, bool sum, bool byUser) {
    QHash<QString, int> rank;
    for (int i = int(menuOrder.size()) - 1; i >= 0; --i)
        rank[dishKey(menuOrder[size_t(i)], byUser)] = i;  // the first listing wins

    std::vector<Dish> dishes;
    for (const OrderItemRow& row : byListNo) {
        // The first row always opens a dish, even when it is a following row, so a batch that
        // begins with an add-on keeps it.
        if (dishes.empty() || !followsItsDish(row)) {
            dishes.emplace_back();
            // A dish whose lead row is absent from the menu order gets the largest rank. The
            // stable sort then places it after all listed dishes, keeping the ListNo order among
            // such dishes.
            dishes.back().rank = rank.value(dishKey(row, byUser), std::numeric_limits<int>::max());
        }
        Dish& dish = dishes.back();
        dish.rows.push_back(row);
        dish.signature += dishKey(row, byUser) + QChar(0x1E);
    }
    std::stable_sort(dishes.begin(), dishes.end(), [](const Dish& a, const Dish& b) { return a.rank < b.rank; });

    std::vector<Dish> merged;
    for (Dish& dish : dishes) {
        auto same = sum ? std::find_if(merged.begin(), merged.end(),
                                       [&dish](const Dish& d) { return d.signature == dish.signature; })
                        : merged.end();
        if (same == merged.end()) {
            merged.push_back(std::move(dish));
            continue;
        }
        // Equal signatures mean the same number of rows with the same keys, so rows pair up by
        // index. For example, two dishes "noodle 1 + egg 1" become "noodle 2 + egg 2".
        for (size_t i = 0; i < dish.rows.size(); ++i) {
            same->rows[i].Qty += dish.rows[i].Qty;
            same->rows[i].Amt += dish.rows[i].Amt;
        }
    }
    std::vector<OrderItemRow> out;
    for (Dish& dish : merged)
        for (OrderItemRow& row : dish.rows)
            out.push_back(std::move(row));
    return out;
}

}  // namespace tcpsrv
