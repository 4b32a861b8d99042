# JUCE 8: a checkout named by TARNWICK_JUCE_DIR, or else the one that scripts/fetch-juce provides.

set (TARNWICK_JUCE_DIR "$ENV{TARNWICK_JUCE_DIR}" CACHE PATH "A JUCE 8 checkout")

if (NOT TARNWICK_JUCE_DIR)
    execute_process (COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/fetch-juce"
                     OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
                     RESULT_VARIABLE fetchResult)
    if (NOT fetchResult EQUAL 0)
        message (FATAL_ERROR "JUCE could not be fetched: set TARNWICK_JUCE_DIR to a JUCE 8 checkout")
    endif ()
    set (TARNWICK_JUCE_DIR "${fetched}" CACHE PATH "A JUCE 8 checkout" FORCE)
endif ()

if (NOT EXISTS "${TARNWICK_JUCE_DIR}/modules/juce_core/juce_core.h")
    message (FATAL_ERROR "${TARNWICK_JUCE_DIR} is not a JUCE checkout")
endif ()

add_subdirectory ("${TARNWICK_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Debian's JUCE carries no copies of the codecs and image libraries: link the system's.
find_package (PkgConfig REQUIRED)
pkg_check_modules (TARNWICK_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
                   flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib libcurl)
