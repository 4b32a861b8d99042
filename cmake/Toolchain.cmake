# Compiler cache, a fast linker and sanitizers. Each is used only when it is there.

find_program (TARNWICK_CCACHE ccache)
if (TARNWICK_CCACHE)
    # The precompiled headers are shared through the cache too.
    set (launcher "${CMAKE_CURRENT_LIST_DIR}/ccache-launcher")
    set (CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif ()

find_program (TARNWICK_MOLD mold)
if (TARNWICK_MOLD)
    add_link_options (-fuse-ld=mold)
endif ()

if (TARNWICK_SANITIZER STREQUAL "address")
    # Undefined behaviour stops the program, except a null pointer passed with a size of 0 (JUCE copies empty
    # memory blocks so), which reports and goes on so that tests/support/ubsan.supp can leave JUCE's out.
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                         -fsanitize-recover=nonnull-attribute)
    add_link_options (-fsanitize=address,undefined)
elseif (TARNWICK_SANITIZER STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT TARNWICK_SANITIZER STREQUAL "")
    message (FATAL_ERROR "TARNWICK_SANITIZER must be empty, address or thread, not ${TARNWICK_SANITIZER}")
endif ()
