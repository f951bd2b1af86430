// Configuration that generated lookups include: the fixed-width integer types.
#pragma once

#include <cstdint>
