# The rest of the desktop: the AppStream entry software centres list, the
# thumbnailer file managers run, the document type's icon, and the manual
# page, made from the program's own --help at build time.

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/org.moravel.Tulivo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tulivo.thumbnailer
  DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/mimetypes/application-x-tulivo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes)
endforeach()

# --version prints the project's version.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/app/CommandLineOptions.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TULIVO_VERSION="${PROJECT_VERSION}")

# help2man runs the built program for --help and --version; neither needs a
# display. Linux builds need help2man (the page is installed); a Windows
# build has no manual pages.
if(WIN32)
  return()
endif()
find_program(HELP2MAN help2man REQUIRED)
set(TULIVO_MAN_PAGE ${CMAKE_BINARY_DIR}/tulivo.1)
add_custom_command(OUTPUT ${TULIVO_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    ${HELP2MAN} --no-info --section=1 --name "word processor for Malayalam in the Ombrita glyph font"
    --output=${TULIVO_MAN_PAGE} $<TARGET_FILE:tulivo>
  DEPENDS tulivo
  COMMENT "Writing the manual page tulivo.1 from --help"
  VERBATIM)
add_custom_target(tulivo_man_page ALL DEPENDS ${TULIVO_MAN_PAGE})
install(FILES ${TULIVO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
