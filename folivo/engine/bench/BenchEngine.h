// A book engine over the program folder `dir` with the tests' fake services,
// for the benchmark drivers.
#pragma once

#include <filesystem>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

namespace bench
{

struct Engine
{
    CAppState app;
    enginetest::FakeShell shell;
    enginetest::FakeEditor editor;
    CBookEngine engine;
    explicit Engine(const std::filesystem::path& dir)
        : engine(app, shell, editor, plat::Utf8ToWide(dir.string()))
    {
    }
};

} // namespace bench
