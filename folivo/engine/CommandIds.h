// Command ids that the engine sends to the main window itself. The shell's
// Resource.h takes them from here, so both sides use the same numbers.
#pragma once

constexpr int ID_PROJECT_SAVE = 32865;
constexpr int ID_VIEW_EDITOR = 59122;
