# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
# salvo_library(NAME DIRS dir... [DEPS target...] [PRIVATE_DEPS target...] [DEFINES def...]
#               [EXCLUDE file...])
# One static library from the .cpp files directly inside the given source folders; folders that
# hold only headers so far give an interface library, so a new subsystem can land file by file.
# DEPS are what the library's headers expose to its users; PRIVATE_DEPS only its sources use, so a
# user that includes them without linking them itself fails to build.
function(salvo_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS;DEFINES;EXCLUDE" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    foreach(skip IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${skip}$")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
        target_compile_definitions(${name} PUBLIC ${ARG_DEFINES})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
        target_compile_definitions(${name} INTERFACE ${ARG_DEFINES})
    endif()
endfunction()
