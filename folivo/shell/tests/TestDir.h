// Folders and files for the shell tests.
#pragma once

#include "testsupport/TempFolder.h"

#include <filesystem>
#include <string>

using testfolder::FreshTestDir;
using testfolder::WriteFile;
