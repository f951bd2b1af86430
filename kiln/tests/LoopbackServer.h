// Moved: the one loopback HTTP server of all tests is testsupport/LoopbackServer.h.
#pragma once
#include "testsupport/LoopbackServer.h"
