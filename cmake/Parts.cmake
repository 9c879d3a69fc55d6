# Each folder of src/ is one part of the program and one static library,
# linking only the parts below it: an include of a higher part finds no
# header and fails the build. From the bottom up:
#   rtf, platform              the RTF format; what differs between systems
#   storage                    crash-safe writing and checked reading
#   unicode                    glyph maps and the conversions
#   textbox, spelling          the rich-text box, its layout and printing;
#                              the spell checker of the glyph text
#   keyboard, document, info   the keys, the document window, the info windows
#   app                        start-up, the frame and its commands
# tulivo_core is all of them, for the program, the tests and the benchmarks.

set(TULIVO_PARTS)

# tulivo_part(NAME [USES part...] [LIBS library...] [EXTRA source...])
function(tulivo_part name)
  cmake_parse_arguments(PART "" "" "USES;LIBS;EXTRA" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(tulivo_${name} STATIC ${sources} ${PART_EXTRA})
  target_include_directories(tulivo_${name} PUBLIC ${dir})
  foreach(used ${PART_USES})
    target_link_libraries(tulivo_${name} PUBLIC tulivo_${used})
  endforeach()
  target_link_libraries(tulivo_${name} PUBLIC ${PART_LIBS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tulivo_${name} PRIVATE -Wall -Wextra)
  endif()
  set(TULIVO_PARTS ${TULIVO_PARTS} tulivo_${name} PARENT_SCOPE)
endfunction()

tulivo_part(rtf LIBS Qt6::Gui Threads::Threads)
tulivo_part(platform LIBS Qt6::Widgets Qt6::PrintSupport EXTRA ${CMAKE_SOURCE_DIR}/resources/tulivo.qrc)
tulivo_part(storage LIBS Qt6::Core)
tulivo_part(unicode USES rtf platform storage)
find_package(PkgConfig REQUIRED)
tulivo_part(textbox USES unicode storage rtf platform LIBS Qt6::Widgets Qt6::PrintSupport)
# The Unicode PDF's text shaped and written cluster by cluster: pango and
# cairo (libpango1.0-dev, libcairo2-dev). Optional: without them that PDF is
# Qt's, whose text layer loses conjuncts.
option(TULIVO_SHAPED_PDF "Write the Unicode PDF with pango and cairo where they are found" ON)
if(TULIVO_SHAPED_PDF)
  pkg_check_modules(PANGOCAIRO IMPORTED_TARGET pangocairo cairo-pdf)
endif()
if(TULIVO_SHAPED_PDF AND PANGOCAIRO_FOUND)
  target_compile_definitions(tulivo_textbox PUBLIC TULIVO_SHAPED_PDF)
  target_link_libraries(tulivo_textbox PRIVATE PkgConfig::PANGOCAIRO)
else()
  message(STATUS "Without pango and cairo: the Unicode PDF keeps Qt's text layer")
endif()
# Spell checking: the hunspell library (libhunspell-dev); the dictionaries
# are the system's own (hunspell-ml), found at run time.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
tulivo_part(spelling USES unicode storage LIBS PkgConfig::HUNSPELL)
tulivo_part(keyboard USES textbox platform)
tulivo_part(document USES keyboard spelling textbox unicode storage rtf platform)
tulivo_part(info USES textbox storage platform)
tulivo_part(app USES document info keyboard spelling textbox unicode storage rtf platform LIBS Qt6::Network)

# A folder of src/ that is no part here would silently not be built.
file(GLOB tulivo_src_entries LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/src/*)
foreach(entry ${tulivo_src_entries})
  if(IS_DIRECTORY ${entry})
    get_filename_component(folder ${entry} NAME)
    if(NOT TARGET tulivo_${folder})
      message(FATAL_ERROR "src/${folder} is no part of the program: add it to cmake/Parts.cmake")
    endif()
  endif()
endforeach()

add_library(tulivo_core INTERFACE)
target_link_libraries(tulivo_core INTERFACE tulivo_app)
