// Moved: the window tests' wx set-up is testsupport/WxTestApp.h.
#pragma once
#include "testsupport/WxTestApp.h"
