# Helpers shared by the folders' CMakeLists.txt.

# ondevar_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [LABELS label ...])
# One GoogleTest executable whose cases are registered with CTest one by one.
function(ondevar_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    target_compile_definitions(${T_NAME} PRIVATE
        ONDEVAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ONDEVAR_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ONDEVAR_STAGE_DIR="${ONDEVAR_STAGE_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 600)
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()

find_package(Threads REQUIRED)

# ondevar_add_fuzzer(NAME fuzz_name SOURCES a.cpp ... [LIBS lib ...])
# A libFuzzer target, built only in the fuzz build (clang, -DONDEVAR_FUZZ=ON). The binaries land
# in ${CMAKE_BINARY_DIR}/fuzzers, where scripts/fuzz finds and runs them.
function(ondevar_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT ONDEVAR_FUZZ)
        return()
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()
