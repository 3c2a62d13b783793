# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=<program> -DPAGE=<man page source> -P ManPageOptions.cmake
#
# Fails when the man page and the program's --help disagree on the long
# options: every option that --help lists must appear in the page, and every
# option the page describes (an item of its own) must be one that --help
# lists.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${PROGRAM} --help
                OUTPUT_VARIABLE help ERROR_VARIABLE help_error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help ended with ${status}: ${help_error}")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]*" listed "${help}")
list(REMOVE_DUPLICATES listed)
if(NOT listed)
    message(FATAL_ERROR "${PROGRAM} --help lists no options:\n${help}")
endif()

file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX MATCHALL "\n\\.TP\n\\.B[IR]? +--[a-z][a-z-]*" items "${page}")
set(described)
foreach(item ${items})
    string(REGEX REPLACE ".*(--[a-z-]+)$" "\\1" option "${item}")
    list(APPEND described ${option})
endforeach()

set(problems)
foreach(option ${listed})
    if(NOT page MATCHES "${option}([^a-z-]|$)")
        list(APPEND problems "${option} is missing from the page")
    endif()
endforeach()
foreach(option ${described})
    if(NOT option IN_LIST listed)
        list(APPEND problems "${option} is described but --help does not list it")
    endif()
endforeach()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${PAGE} and ${PROGRAM} --help disagree:\n  ${text}")
endif()
list(LENGTH listed count)
message(STATUS "${PAGE}: all ${count} options of --help described")
