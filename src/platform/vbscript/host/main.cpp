#include "platform/vbscript/host/ConsoleHost.h"

int main(int argc, char** argv) { return vbs::host::runConsoleHost(argc, argv); }
