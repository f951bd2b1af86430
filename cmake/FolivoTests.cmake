# Test helpers shared by every folder.
#
# folivo_add_tests(<dir> LIBS <libs...>)
#   Every <dir>/*_test.cpp becomes a GoogleTest program labelled "unit" (headless);
#   every <dir>/*_guitest.cpp one labelled "gui", run on an X server of its own
#   (cmake/with-display starts a fresh Xvfb for it). A "gui" test drives its
#   windows with real X input (testsupport/XInput.h); a unit test that opens
#   windows but calls their entry points (it uses ASSERT_DISPLAY()) runs on
#   an X server of its own as well. Tests run with
#   FOLIVO_TESTDATA pointing at <dir>/testdata, a private FOLIVO_HOME and a
#   private XDG_CONFIG_HOME and XDG_CACHE_HOME, so no test touches the user's
#   program folder, settings or caches. Each program's main is
#   testsupport/TestMain.cpp: a program whose tests passed with some skipped
#   ends with 77, which CTest shows as a
#   skip; in CI (CI=true) a skip fails unless its reason is one CI accepts.
#
# folivo_add_benchmarks(<dir> LIBS <libs...>)
#   Every <dir>/*_bench.cpp becomes a Google Benchmark program, and every
#   <dir>/*_driver.cpp a plain program that does one timed piece of work for
#   the side-by-side table (bench/); both are built by the "bench" target only,
#   the drivers into <build>/bench/drivers, where scripts/bench runs them.

if(NOT TARGET bench)
    add_custom_target(bench)
endif()

# Sanitizer builds (FOLIVO_SANITIZE): a test fails on the first report, UBSan's
# included, and leaks inside the desktop libraries (GTK, fontconfig, WebKit...)
# that live until the process ends are suppressed by cmake/lsan.supp.
set(FOLIVO_TEST_SANITIZER_ENV "")
if(FOLIVO_SANITIZE)
    set(FOLIVO_TEST_SANITIZER_ENV
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/ubsan.supp")
endif()
# ThreadSanitizer builds (FOLIVO_TSAN): a test fails on the first race report;
# races inside the desktop libraries are suppressed by cmake/tsan.supp. The
# console runner's child makes only system calls until its exec, so a start
# from a process with threads is allowed (die_after_fork=0).
if(FOLIVO_TSAN)
    set(FOLIVO_TEST_SANITIZER_ENV
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp")
endif()

if(FOLIVO_BUILD_TESTS AND NOT TARGET FolivoXInput)
    # The window tests' X input helper makes a round trip to the X server and
    # reads from GTK whether a menu is open.
    find_package(X11 REQUIRED)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(XINPUT_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
    add_library(FolivoXInput STATIC ${CMAKE_SOURCE_DIR}/testsupport/ToolkitState.cpp)
    target_include_directories(FolivoXInput PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(FolivoXInput PRIVATE PkgConfig::XINPUT_GTK3 PUBLIC X11::X11)
endif()
if(FOLIVO_BUILD_TESTS AND NOT TARGET FolivoTestMain)
    add_library(FolivoTestMain STATIC ${CMAKE_SOURCE_DIR}/testsupport/TestMain.cpp)
    target_link_libraries(FolivoTestMain PUBLIC GTest::gtest)
endif()

function(folivo_add_tests dir)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    if(NOT FOLIVO_BUILD_TESTS)
        return()
    endif()
    file(GLOB unit_tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    file(GLOB gui_tests CONFIGURE_DEPENDS ${dir}/*_guitest.cpp)
    foreach(src IN LISTS unit_tests gui_tests)
        get_filename_component(name ${src} NAME_WE)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
        string(REPLACE "/" "_" prefix ${rel})
        set(target ${prefix}_${name})
        add_executable(${target} ${src})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest FolivoTestMain GTest::gmock Threads::Threads)
        # testsupport/ is reached from the top of the tree.
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
        if(src IN_LIST gui_tests)
            set(label gui)
        else()
            set(label unit)
        endif()
        # A test that opens windows without driving them (it asserts the
        # display, as every window test does) gets an X server of its own too.
        file(READ ${src} content)
        string(FIND "${content}" "ASSERT_DISPLAY()" usesDisplay)
        if(label STREQUAL "gui" OR usesDisplay GREATER -1)
            target_link_libraries(${target} PRIVATE FolivoXInput)
            # Each window test gets an X server of its own (see with-display).
            add_test(NAME ${target}
                     COMMAND ${CMAKE_SOURCE_DIR}/cmake/with-display $<TARGET_FILE:${target}>)
        else()
            add_test(NAME ${target} COMMAND ${target})
        endif()
        set_tests_properties(${target} PROPERTIES
            LABELS ${label}
            TIMEOUT 1200
            SKIP_RETURN_CODE 77
            ENVIRONMENT "FOLIVO_TESTDATA=${dir}/testdata;FOLIVO_OFFICE_TIMEOUT=600;FOLIVO_HOME=${CMAKE_BINARY_DIR}/testhome/${target};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testhome/${target}-config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/testhome/${target}-cache;FOLIVO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
        if(FOLIVO_SANITIZE OR FOLIVO_TSAN)
            set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT ${FOLIVO_TEST_SANITIZER_ENV})
        endif()
    endforeach()
endfunction()

function(folivo_add_benchmarks dir)
    cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
    if(NOT FOLIVO_BUILD_BENCH)
        return()
    endif()
    file(GLOB benches CONFIGURE_DEPENDS ${dir}/*_bench.cpp)
    foreach(src IN LISTS benches)
        get_filename_component(name ${src} NAME_WE)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
        string(REPLACE "/" "_" prefix ${rel})
        set(target ${prefix}_${name})
        add_executable(${target} EXCLUDE_FROM_ALL ${src})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
        target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
        add_dependencies(bench ${target})
    endforeach()
    file(GLOB drivers CONFIGURE_DEPENDS ${dir}/*_driver.cpp)
    foreach(src IN LISTS drivers)
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} EXCLUDE_FROM_ALL ${src})
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/drivers)
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PRIVATE ${B_LIBS})
        add_dependencies(bench ${name})
    endforeach()
endfunction()

# folivo_add_fuzzer(<name> SOURCES <srcs...> LIBS <libs...>)
#   A libFuzzer target, built only when the compiler is clang with FOLIVO_FUZZ=ON
#   (scripts/fuzz configures such a build); CI does not run fuzzers.
function(folivo_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT FOLIVO_FUZZ)
        return()
    endif()
    add_executable(${name} ${F_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
