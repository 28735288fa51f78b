#include <malloc.h>

#include "platform/vbscript/host/ConsoleHost.h"

int main(int argc, char** argv)
{
    // Growing arrays and strings are reallocated often: keep freed memory in
    // the heap instead of returning it to the system and faulting it in again.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return vbs::host::runConsoleHost(argc, argv);
}
