#include "core/globals.h"

namespace tcpsrv {

// Built on first use; C++ makes this initialisation thread-safe.
AppGlobals& globals() {
    static AppGlobals instance;
    return instance;
}

}  // namespace tcpsrv
