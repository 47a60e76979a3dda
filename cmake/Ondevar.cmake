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

# ondevar_pack_resources(TARGET lib FUNCTION name LAYOUTS folder IMAGES folder [DEPENDS ...])
# A static library holding the resource table of every *.xml below LAYOUTS (type "XML") and
# every *.ZIMG below IMAGES (type "ZIMG"), returned by the function FUNCTION. The table is
# packed again when a file below either folder changes, appears or goes.
function(ondevar_pack_resources)
    cmake_parse_arguments(R "" "TARGET;FUNCTION;LAYOUTS;IMAGES" "DEPENDS" ${ARGN})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND ondevar_resource_packer ${out} ${out}.d ${R_LAYOUTS} ${R_IMAGES} ${R_FUNCTION}
        DEPENDS ondevar_resource_packer ${R_DEPENDS}
        DEPFILE ${out}.d
        COMMENT "Packing the resources of ${R_TARGET}"
        VERBATIM)
    add_library(${R_TARGET} STATIC ${out})
    target_link_libraries(${R_TARGET} PUBLIC ondevar_crossplatform)
endfunction()
