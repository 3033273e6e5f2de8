#include <windows.h>

#include "storage/core_dumps.h"

namespace tavrion::storage {

void keep_secrets_out_of_core_dumps() {
    // A crash ends the program without the fault dialog that offers to send
    // a memory dump to Windows Error Reporting.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

}  // namespace tavrion::storage
