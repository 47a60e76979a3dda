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

# ondevar_check_layers(TARGET target BELOW lib ... [TARGET ...])
# The libraries depend only downwards: each listed target may link (directly, privately or
# publicly) only the project libraries named after its BELOW; any other ondevar_* library in its
# link lists stops the configuration. Every project library must be listed.
function(ondevar_check_layers)
    set(current "")
    set(listed "")
    foreach(arg ${ARGN})
        if(arg STREQUAL "TARGET")
            set(mode target)
        elseif(arg STREQUAL "BELOW")
            set(mode below)
        elseif(mode STREQUAL "target")
            set(current ${arg})
            list(APPEND listed ${arg})
            set(allowed_${current} "")
        else()
            list(APPEND allowed_${current} ${arg})
        endif()
    endforeach()
    ondevar_collect_libraries(${CMAKE_SOURCE_DIR} all_libraries)
    foreach(lib ${all_libraries})
        if(NOT lib IN_LIST listed)
            message(FATAL_ERROR "Library ${lib} has no place in the layering (ondevar_check_layers)")
        endif()
    endforeach()
    foreach(lib ${listed})
        if(NOT TARGET ${lib})
            message(FATAL_ERROR "ondevar_check_layers names ${lib}, which is not a target")
        endif()
        get_target_property(direct ${lib} LINK_LIBRARIES)
        get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
        foreach(dep ${direct} ${interface})
            if(dep MATCHES "^ondevar_" AND NOT dep IN_LIST allowed_${lib})
                message(FATAL_ERROR "${lib} links ${dep}, which is not below it")
            endif()
        endforeach()
    endforeach()
endfunction()

# The ondevar_* library and module targets defined in dir and its subdirectories, except tests/.
function(ondevar_collect_libraries dir out)
    set(found "")
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(t MATCHES "^ondevar_" AND type MATCHES "STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY")
            list(APPEND found ${t})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        if(NOT sub MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench|fuzz)(/|$)")
            ondevar_collect_libraries(${sub} more)
            list(APPEND found ${more})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
