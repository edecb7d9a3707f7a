# Build helpers shared by every folder.

function(qv_set_warnings)
    add_compile_options(-Wall -Wextra -Wpedantic)
    # g++ marks some template statics as "unique" symbols, and the loader then never unloads a
    # library that holds one: the module's unload code would never run.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-fno-gnu-unique)
    endif()
    if(QV_WERROR)
        add_compile_options(-Werror)
    endif()
endfunction()

function(qv_set_sanitizers)
    if(QV_SANITIZE)
        add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
    endif()
    if(QV_SANITIZE_THREAD)
        add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
        add_link_options(-fsanitize=thread)
    endif()
    if(QV_FUZZ)
        # The libraries get coverage instrumentation; only fuzz targets link the fuzzer's main.
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                            -fno-sanitize-recover=all -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
    endif()
endfunction()

# Release builds carry the distribution's usual hardening: stack protector, checked libc calls
# (they need the optimiser), read-only relocations and immediate binding. Sanitizer and fuzz
# builds are left without: the sanitizers replace the same libc calls.
function(qv_set_hardening)
    if(QV_SANITIZE OR QV_FUZZ)
        return()
    endif()
    set(release "$<CONFIG:Release,MinSizeRel,RelWithDebInfo>")
    add_compile_options("$<${release}:-fstack-protector-strong>"
                        "$<${release}:-U_FORTIFY_SOURCE>" "$<${release}:-D_FORTIFY_SOURCE=2>")
    add_link_options("$<${release}:LINKER:-z,relro,-z,now>")
endfunction()

# qv_add_gtest(NAME SOURCES ... LIBS ... [GUI] [PROPERTIES name value ...] [POSTGRES FILTER]
#              [POOLED] [SLOW FILTER])
# One GoogleTest executable; each of its tests becomes a ctest test. GUI tests run on the
# offscreen platform, so plain `ctest` needs no display. The cases matching the gtest POSTGRES
# filter ("*/Postgres:Postgres*") need the tests' private PostgreSQL server: they require the
# ctest fixture "pg" and find its state file through QV_TEST_PG_STATE. They and the cases
# matching the SLOW filter carry the label "slow", which `ctest -LE slow` leaves out. POOLED runs
# the POSTGRES cases a second time through the transaction pooler of the fixture "pgb", as
# NAME.Pooled.
function(qv_add_gtest name)
    cmake_parse_arguments(ARG "GUI;POOLED" "POSTGRES;SLOW" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} qvtestmain_qt GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    endif()
    if(QV_SANITIZE_THREAD)
        # The options are built in, so a test run by hand and one run by ctest see the same.
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tsan_options.cpp)
        target_compile_definitions(${name} PRIVATE
            QV_TSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/tsan.supp")
    endif()
    # One variable only: gtest_discover_tests passes just the first entry of an ENVIRONMENT
    # list on. The sanitizers' options come from the test presets' environment.
    set(env "QT_QPA_PLATFORM=offscreen")
    # Parameterised cases carry readable names of their own: no "GetParam() = <bytes>" suffix.
    # The server's cases get its state file as their one variable (the GUI main is offscreen
    # by itself).
    set(excluded)
    if(ARG_POSTGRES)
        list(APPEND excluded "${ARG_POSTGRES}")
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                             TEST_FILTER "${ARG_POSTGRES}"
                             PROPERTIES FIXTURES_REQUIRED pg TIMEOUT 300 LABELS slow
                                        ${ARG_PROPERTIES}
                                        ENVIRONMENT "QV_TEST_PG_STATE=${QV_PG_STATE}")
        if(ARG_POOLED)
            gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                                 NO_PRETTY_VALUES TEST_FILTER "${ARG_POSTGRES}" TEST_SUFFIX .Pooled
                                 PROPERTIES FIXTURES_REQUIRED pgb TIMEOUT 300 LABELS slow
                                            ${ARG_PROPERTIES}
                                            ENVIRONMENT "QV_TEST_PG_STATE=${QV_PGB_STATE}")
        endif()
    endif()
    if(ARG_SLOW)
        set(slow "${ARG_SLOW}")
        if(ARG_POSTGRES)
            string(APPEND slow "-${ARG_POSTGRES}")
        endif()
        list(APPEND excluded "${ARG_SLOW}")
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                             TEST_FILTER "${slow}"
                             PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 LABELS slow
                                        ${ARG_PROPERTIES})
    endif()
    set(filter)
    if(excluded)
        list(JOIN excluded ":" joined)
        set(filter TEST_FILTER "-${joined}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         ${filter} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# qv_add_fuzzer(NAME SOURCES ... LIBS ... [DEFINITIONS ...]): a libFuzzer target in the fuzz
# preset; in the other builds a replay of the folder's corpus/ as a ctest test, under the build's
# sanitizers. A <name>.dict beside the sources is the fuzzer's dictionary (scripts/fuzz).
function(qv_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
    if(QV_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        return()
    endif()
    add_executable(${name}_replay ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name}_replay PRIVATE ${ARG_DEFINITIONS})
    add_test(NAME FuzzCorpus.${name} COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
    set_tests_properties(FuzzCorpus.${name} PROPERTIES ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# qv_export_header(TARGET MACRO): generates <target>_export.h (in build/exports) defining MACRO,
# which marks what the shared library TARGET offers to others.
include(GenerateExportHeader)
function(qv_export_header target macro)
    generate_export_header(${target} EXPORT_MACRO_NAME ${macro}
                           EXPORT_FILE_NAME ${CMAKE_BINARY_DIR}/exports/${target}_export.h)
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/exports)
endfunction()
