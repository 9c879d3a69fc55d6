# What `cmake --install` and the package put where: the program in bin/, its
# desktop entry, icon and document type for the desktop, and the never-run
# usage counter file that seeds each user's own counter.
include(GNUInstallDirs)

install(TARGETS tulivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/org.moravel.Tulivo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/tulivo-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tulivo.xml)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/tulivo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/021rtlv.olx DESTINATION ${CMAKE_INSTALL_DATADIR}/tulivo)
# Software centres, thumbnails, the document icon and the manual page.
include(${CMAKE_CURRENT_LIST_DIR}/Desktop.cmake)

# The program finds the seed from its own folder, wherever the tree is put.
file(RELATIVE_PATH TULIVO_SEED_FROM_BIN
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tulivo)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/info/CounterLocation.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TULIVO_SEED_FROM_BIN="${TULIVO_SEED_FROM_BIN}")
# The installation's glyph map, when one is put there, is found the same way.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/unicode/GlyphMapLocation.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TULIVO_MAP_FROM_BIN="${TULIVO_SEED_FROM_BIN}")

# `cpack -G DEB` in the build folder: tulivo_3.0_<arch>.deb, its
# dependencies worked out from the binary.
set(CPACK_PACKAGE_NAME tulivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Moravel")
set(CPACK_PACKAGE_CONTACT "Tulivo maintainers <tulivo@moravel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Word processor for Malayalam in an 8-bit glyph font")
set(CPACK_PACKAGE_DESCRIPTION
  "Tulivo writes Malayalam documents (.TLO, rich text) in the glyph font\nOmbrita, with an on-screen keyboard in every document window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Malayalam written as Unicode by other programs needs a font of its own;
# spell checking needs the Malayalam dictionary.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-smc-manjari, hunspell-ml")
include(CPack)
