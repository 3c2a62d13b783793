# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD=<build folder> -DSOURCE=<completion source> -DSTAGE=<empty folder> -P InstalledCompletion.cmake
#
# Fails unless the install rules put the bash completion where Debian's
# bash-completion looks for a command's completion: a file named after the
# command in share/bash-completion/completions.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}/usr
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
set(installed ${STAGE}/usr/share/bash-completion/completions/zazovod-cli)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ended with ${status}: ${errors}")
elseif(NOT EXISTS ${installed})
    file(GLOB_RECURSE found RELATIVE ${STAGE} ${STAGE}/*completion*)
    message(FATAL_ERROR "no ${installed}; installed: ${found}")
endif()
file(READ ${installed} got)
file(READ ${SOURCE} wanted)
file(REMOVE_RECURSE ${STAGE})
if(NOT got STREQUAL wanted)
    message(FATAL_ERROR "${installed} is not ${SOURCE}")
endif()
message(STATUS "the completion installs as usr/share/bash-completion/completions/zazovod-cli")
