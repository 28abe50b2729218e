# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
# Run after the page's link (cmake -DPAGE=build/web -DSOURCE=src/platform/web -DFILES=... -P):
# names the build by its files' hashes, tells the page how large its downloads are (page.json,
# for one progress bar over all of them), writes the service worker that keeps them, and puts a
# brotli and a gzip copy beside each file that compresses, for a server to send as they are.
cmake_minimum_required(VERSION 3.25)
foreach(required PAGE SOURCE FILES)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "FinishPage.cmake wants -D${required}=")
    endif()
endforeach()
find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)

set(hashes "")
set(sizes "")
foreach(file IN LISTS FILES)
    file(SHA256 "${PAGE}/${file}" hash)
    string(APPEND hashes "${file} ${hash}\n")
    file(SIZE "${PAGE}/${file}" size)
    if(sizes)
        string(APPEND sizes ", ")
    endif()
    string(APPEND sizes "\"${file}\": ${size}")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)

# Written only when they change, so that an unchanged build leaves them (and their copies) be.
function(write_if_changed path text)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${text}")
endfunction()
write_if_changed("${PAGE}/page.json" "{\"version\": \"${version}\", \"sizes\": {${sizes}}}\n")

set(SALVO_PAGE_VERSION "${version}")
set(listed "")
foreach(file IN LISTS FILES ITEMS page.json)
    if(listed)
        string(APPEND listed ", ")
    endif()
    string(APPEND listed "'${file}'")
endforeach()
set(SALVO_PAGE_FILES "[${listed}]")
configure_file("${SOURCE}/sw.js" "${PAGE}/sw.js.new" @ONLY)
file(READ "${PAGE}/sw.js.new" worker)
file(REMOVE "${PAGE}/sw.js.new")
write_if_changed("${PAGE}/sw.js" "${worker}")

# Pictures are compressed already.
foreach(file IN LISTS FILES ITEMS page.json sw.js)
    if(file MATCHES "\\.png$")
        continue()
    endif()
    set(path "${PAGE}/${file}")
    if(NOT EXISTS "${path}.br" OR "${path}" IS_NEWER_THAN "${path}.br")
        execute_process(COMMAND "${BROTLI}" --force --best --no-copy-stat --output=${path}.br "${path}"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
    if(NOT EXISTS "${path}.gz" OR "${path}" IS_NEWER_THAN "${path}.gz")
        execute_process(COMMAND "${GZIP}" -9 -n -c "${path}" OUTPUT_FILE "${path}.gz"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
