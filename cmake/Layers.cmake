# SPDX-License-Identifier: GPL-3.0-or-later
# zazovod_layer(<target> <folder> <source>...): the static library of the
# layer in src/<folder> ("link", "ui/presenter"). Its headers are included
# as "<folder>/Name.h", and only by the targets that link it, directly or
# through a PUBLIC link: its include root holds nothing but a link named
# <folder> to the source folder, so that a header of a layer a target does
# not link is not found and an include that runs back up fails to compile.
# The roots lie in the build tree, and nothing of them is installed.
function(zazovod_layer target folder)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/layers/${target}>)
    zazovod_layer_folder(${target} ${folder})
endfunction()

# zazovod_layer_folder(<target> <folder>): one more folder of the layer
# <target> ("ui/grid" beside "ui/frame"), seen by the same targets.
function(zazovod_layer_folder target folder)
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
endfunction()
