/*
 * Holds the fixed list of export sections and derives from a section's SELECT statement the column
 * names it writes, which the export uses to spell its header line. The list is built once on first
 * use and returned by reference, so every caller sees the same order, and the export writes the
 * sections in that order.
 */
#include "handlers/masterdata/menu_sections.h"

#include <QRegularExpression>

namespace tcpsrv {

const std::vector<MenuSection>& menuSections() {
    // Order matters: the area section must stay first, because a full export stops when the first
    // section it writes is empty. The five sections marked true are full-only and the rest keep
    // the default false. Each select-list item is a plain name or "expr as Name" with no comma
    // inside it, which selectListNames relies on.
    static const std::vector<MenuSection> sections{
        {QStringLiteral("TABLECSV_TBLAREA"), QStringLiteral("SELECT AreaNo, AreaName, Remark") + QStringLiteral(" FROM TBLAREA ORDER BY AreaNo"), true},
        {QStringLiteral("TABLECSV_TBLINFO"),
         QStringLiteral("SELECT AreaNo, TblNo, TblName, TblType") + QStringLiteral(" , TblSeat, 0 as SeqCount, DispTop, DispLeft") +
             QStringLiteral(" , DispWidth, DispHeight, Remark") + QStringLiteral(" From TBLINFO  ORDER BY AreaNo, TblNo"),
         true},
        {QStringLiteral("TABLECSV_KPORT"),
         QStringLiteral("SELECT KPort, KPortType, KPortName, PrintList, PrintItem, Remark") + QStringLiteral(" FROM KPORT  ORDER BY KPort"),
         true},
        {QStringLiteral("TABLECSV_xxPARAM"),
         QStringLiteral("SELECT ParamID, ParamName, ParamValue, Remark") + QStringLiteral(" FROM xxPARAM  ORDER BY RNo"), true},
        {QStringLiteral("TABLECSV_RPTTIMESET"),
         QStringLiteral("SELECT ListNo, RptTimeName, TimeB, TimeE, Remark") + QStringLiteral("  From RPTTIMESET") +
             QStringLiteral(" ORDER BY ListNo"),
         true},
        {QStringLiteral("TABLECSV_MENUTYPE"),
         QStringLiteral("SELECT TypeNo, TypeName, Price1Cap, ") + QStringLiteral(" Price2Cap , Price3Cap, Discount, Remark") +
             QStringLiteral(" FROM MENUTYPE ORDER BY TypeNo")},
        {QStringLiteral("TABLECSV_MENUITEM"),
         QStringLiteral("SELECT TypeNo, ItemNo, ItemName, ItemCode, ") + QStringLiteral(" ItemType, Price1, Price2, Price3,") +
             QStringLiteral(" KPtype , OpenCode, ImgFile, Remark") + QStringLiteral(" FROM MENUITEM  ORDER BY TypeNo, ItemNo ")},
        {QStringLiteral("TABLECSV_MENUNOTE"),
         QStringLiteral("SELECT TypeNo, ListNo, ItemNote, Remark") + QStringLiteral(" FROM MENUNOTE ORDER BY TypeNo, ListNo")},
        {QStringLiteral("TABLECSV_MATLIST"),
         QStringLiteral("SELECT MatNo, MatType, MatName, ") + QStringLiteral(" MatUnit, MatPrice, Remark") +
             QStringLiteral(" FROM MATLIST ORDER BY MatNo, MatName")},
        {QStringLiteral("TABLECSV_MATUSAGE"),
         QStringLiteral("SELECT MatName, ItemName, UQty1, ") + QStringLiteral(" UQty2, UQty3, Remark") +
             QStringLiteral(" FROM MATUSAGE ORDER BY MatName, ItemName")},
        {QStringLiteral("TABLECSV_SHIFT"),
         QStringLiteral("SELECT ShiftID, ShiftName, TimeB, TimeE, Remark") + QStringLiteral(" FROM SHIFT  ORDER BY ShiftID ")},
        {QStringLiteral("TABLECSV_xxCODETYPE"),
         QStringLiteral("SELECT CodeType, CodeDscp, SysFlag, CodeLen") + QStringLiteral(" FROM xxCODETYPE ORDER BY CodeType")},
        {QStringLiteral("TABLECSV_xxCODE"),
         QStringLiteral("SELECT CodeType, Code, Dscp, Remark") + QStringLiteral(" FROM xxCODE  ORDER BY CodeType, Code")},
    };
    return sections;
}

QStringList selectListNames(const QString& sql) {
    // A lazy match up to the first FROM that has whitespace on both sides, in any letter case and
    // across line breaks: "SELECT a, b  From T" captures "a, b".
    static const QRegularExpression list(QStringLiteral("^\\s*SELECT\\s+(.*?)\\s+FROM\\s"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    const QRegularExpressionMatch match = list.match(sql);
    // When a statement does not fit the pattern, the list is empty and the header falls back to
    // the names the database reports.
    if (!match.hasMatch()) return names;
    for (const QString& item : match.captured(1).split(u',')) {
        // simplified() removes the leading, trailing and doubled spaces, so " Price2Cap " gives
        // "Price2Cap" and "0 as SeqCount" ends in "SeqCount".
        const QStringList words = item.simplified().split(u' ');
        names << words.last();
    }
    return names;
}

}  // namespace tcpsrv
