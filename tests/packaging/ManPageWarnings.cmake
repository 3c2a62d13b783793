# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DMAN=<man> -DPAGE=<man page source> -DLOCALES=<locale;...> -P ManPageWarnings.cmake
#
# Fails when man, formatting the page for a terminal of each of LOCALES,
# warns: a request groff does not know, a character the terminal's encoding
# has no glyph for (a non-ASCII name under LC_ALL=C), a line that cannot be
# broken.
cmake_minimum_required(VERSION 3.25)

# Terminals of 80 columns, the usual, and of 120.
set(problems)
foreach(locale ${LOCALES})
    foreach(width 80 120)
        set(where "under LC_ALL=${locale}, ${width} columns")
        execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} MANWIDTH=${width} ${MAN} --warnings -l ${PAGE}
                        OUTPUT_VARIABLE formatted ERROR_VARIABLE warnings RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            list(APPEND problems "man ${where} ended with ${status}: ${warnings}")
        elseif(NOT warnings STREQUAL "")
            list(APPEND problems "man ${where} warns:\n${warnings}")
        elseif(NOT formatted MATCHES "SYNOPSIS")
            list(APPEND problems "man ${where} formatted no page:\n${formatted}")
        endif()
    endforeach()
endforeach()
if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "${PAGE}:\n${text}")
endif()
message(STATUS "${PAGE}: no warning under ${LOCALES}")
