/*
 * Lists every request type with its failure code and handler in a static table, which
 * dispatchTable returns. ECHOSV has no handler. QRYODR and QSTODR share MsgQryOrder, and TK_DEL,
 * TK_ADD and SELECT share the code 06.
 */
#include "app/dispatch_table.h"

#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/ftp_handlers.h"
#include "handlers/masterdata/masterdata_handlers.h"
#include "handlers/query/query_handlers.h"
#include "net/dispatcher.h"
#include "net/handshake.h"
#include "orders/order_handlers.h"

namespace tcpsrv {

DispatchTable dispatchTable() {
    // Static storage means the returned table still refers to live entries after the call returns;
    // the entries are tried in the order written here.
    static constexpr DispatchEntry table[] = {
        {"TCPCNT", "03", MsgTCPCNT},
        {"TK_DEL", "06", MsgDeleteTK},
        {"TK_ADD", "06", MsgAddTK},
        {"SELECT", "06", MsgSelect},
        {"SERVER", "07", MsgServer},
        {"LTABLE", "08", MsgLTable},
        {"LFIELD", "09", MsgLField},
        {"QSTORE", "10", StoreView},
        {"ECHOSV", "00", nullptr},
        {"ORDERB", "12", MsgOrdreB},
        {"SCHEMA", "13", MsgLFldSchema},
        {"LSFILE", "14", MsgLSFILE},
        {"RENAME", "15", MsgRENAME},
        {"DELRFL", "16", MsgDeleteFile},
        {"EXECFL", "17", MsgExecFile},
        {"RSTART", "18", MsgReStart},
        {"LSTIDX", "19", MsgListIndex},
        {"RTMSGF", "20", MsgRealTimeMsgFile},
        {"LSINFO", "21", MsglsInfo},
        {"FTPGET", "22", MsgFTPGet},
        {"FTPPUT", "23", MsgFTPPut},
        {"DDMENU", "24", MsgDDMENU},
        {"UPDDAT", "25", MsgUPDDAT},
        {"UPDPWD", "26", MsgUPDPWD},
        {"SHUTTM", "27", MsgSHUTTM},
        {"DLMENU", "28", MsgDownLoadMenu},
        {"UPDPOD", "29", MsgWriteOrderP},
        {"GETREG", "30", MsgGetReg},
        {"QRYODR", "31", MsgQryOrder},
        {"RTNODR", "32", MsgReturnOrder},
        {"GETUSR", "33", MsgGetUser},
        {"QSTODR", "34", MsgQryOrder},
    };
    return table;
}

}  // namespace tcpsrv
