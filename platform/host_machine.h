// The host under the window backend: the real clock, the timer tick and the end of the
// program on the host's termination requests, from POSIX or from Windows.
#pragma once

#ifdef _WIN32
#include "platform/windows/windows_host.h"
using HostMachine = WindowsHostMachine;
#else
#include "platform/posix/posix_host.h"
using HostMachine = PosixHostMachine;
#endif
