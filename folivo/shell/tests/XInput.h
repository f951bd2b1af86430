// Moved: the one X-input helper of all window tests is testsupport/XInput.h.
#pragma once
#include "testsupport/XInput.h"
