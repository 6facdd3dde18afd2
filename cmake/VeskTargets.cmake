# JUCE's module targets are INTERFACE libraries that compile into every
# target linking them. We compile them once, into vesk_juce, and re-export
# their include paths, definitions and link dependencies.

set(VESK_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics
    juce_gui_basics juce_gui_extra juce_opengl)

set(VESK_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1)

function(vesk_add_juce_library)
    add_library(vesk_juce STATIC)
    set(mods)
    foreach(m IN LISTS VESK_JUCE_MODULES)
        list(APPEND mods juce::${m})
    endforeach()
    if(VESK_UNITS_ONLY)
        set(mods juce::juce_core juce::juce_events juce::juce_data_structures)
    endif()
    target_link_libraries(vesk_juce PRIVATE ${mods})
    target_compile_definitions(vesk_juce PUBLIC ${VESK_JUCE_DEFINITIONS})
    # A Debug build of juce_core prints its version to stderr before main:
    # the program's --help and its complaints must be all it writes.
    target_compile_definitions(vesk_juce PRIVATE JUCE_DISABLE_JUCE_VERSION_PRINTING=1)
    foreach(m IN LISTS mods)
        target_include_directories(vesk_juce PUBLIC
            $<TARGET_PROPERTY:${m},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(vesk_juce PUBLIC
            $<TARGET_PROPERTY:${m},INTERFACE_COMPILE_DEFINITIONS>)
        # re-export the module's system libraries, never the modules
        # themselves (that would compile their sources again)
        get_target_property(deps ${m} INTERFACE_LINK_LIBRARIES)
        foreach(dep IN LISTS deps)
            if(NOT dep MATCHES "^(juce::)?juce_(core|events|data_structures|graphics|gui_basics|gui_extra|opengl)$")
                target_link_libraries(vesk_juce PUBLIC ${dep})
            endif()
        endforeach()
    endforeach()
    if(NOT VESK_UNITS_ONLY)
        target_link_libraries(vesk_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    find_package(Threads REQUIRED)
    target_link_libraries(vesk_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
    # JUCE's own headers warn a lot under our flags; keep them as system headers
    set_target_properties(vesk_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Our code is warned strictly; JUCE's is not.
function(vesk_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# A library made of every .cpp in the given folders (globbed, so a new file
# needs no CMake edit).
function(vesk_add_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
    set(srcs)
    foreach(d IN LISTS ARG_DIRS)
        file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
        list(APPEND srcs ${s})
    endforeach()
    add_library(${name} STATIC ${srcs} ${CMAKE_CURRENT_SOURCE_DIR}/../cmake/Empty.cpp)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    vesk_warnings(${name})
endfunction()

# What the framework writes for a failed jassert where assertions are live
# (a Debug build): it goes on after it, so ctest fails a test whose output
# holds one. Its leak detector's report at exit ends in one too.
set(VESK_ASSERTION_LINE "JUCE Assertion failure in")

# A GoogleTest executable made of every .cpp in a tests subfolder.
function(vesk_add_test_suite name dir)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    # __FILE__ is relative under ccache's base_dir: tests find their files from here
    target_compile_definitions(${name} PRIVATE VESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # the sanitizers look this hook up in the program (see TestMain.cpp)
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=__lsan_is_turned_off)
    vesk_warnings(${name})
    # a fired jassert fails the test that fired it (see VESK_ASSERTION_LINE)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 600 FAIL_REGULAR_EXPRESSION "${VESK_ASSERTION_LINE}")
endfunction()

# juce_add_binary_data, except that the generated sources depend on the
# pictures themselves and the list of them is rewritten only when it changes:
# JUCE's own rewrites the list at every configure (so every cmake run
# regenerated and recompiled the pictures) and never looks at the pictures.
function(vesk_add_binary_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    list(LENGTH ARG_SOURCES count)
    set(outputs)
    foreach(index RANGE 1 ${count})
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
    endforeach()
    list(APPEND outputs "${folder}/${ARG_HEADER_NAME}")

    string(REPLACE ";" "\n" list_text "${ARG_SOURCES}")
    set(input_list "${folder}/input_file_list")
    file(CONFIGURE OUTPUT "${input_list}" CONTENT "${list_text}\n" @ONLY)

    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${ARG_NAMESPACE}" "${ARG_HEADER_NAME}" "${folder}" "${input_list}"
        DEPENDS "${input_list}" ${ARG_SOURCES}
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
        COMMENT "Compiling the pictures into ${target}"
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    if(ARG_HEADER_NAME STREQUAL "BinaryData.h")
        target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
    endif()
endfunction()
