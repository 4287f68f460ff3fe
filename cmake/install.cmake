# Installation and the Debian package.
#   cmake --install build --prefix DIR     the game, its data and its asset pack under DIR
#   cmake --build build --target package   build/animals_VERSION_ARCH.deb
# The installed game finds its data and pack beside its binary (bin/../share/animals, see
# src/app/paths.h). Installing cooks the pack first (quick when it is up to date), so that an
# installation or a package never lacks it.

include(GNUInstallDirs)

install(CODE "
  message(STATUS \"Cooking the asset pack into ${CMAKE_BINARY_DIR}/assets\")
  execute_process(COMMAND \"${CMAKE_SOURCE_DIR}/tools/cook/cook.sh\" \"${CMAKE_BINARY_DIR}/assets\"
                  WORKING_DIRECTORY \"${CMAKE_SOURCE_DIR}\" RESULT_VARIABLE cooked)
  if(NOT cooked EQUAL 0)
    message(FATAL_ERROR \"the asset pack could not be cooked (see above); nothing more is installed\")
  endif()")

install(TARGETS animals RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/animals/data
  FILES_MATCHING PATTERN "*.json")
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/animals/assets)
# The licence and the credits; `copyright` is where Debian looks for them.
install(FILES LICENSE CREDITS DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES CREDITS DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The package: the dependencies on shared libraries are read from the binary by dpkg-shlibdeps
# (Debian's dpkg-dev); the fonts are opened by path, so they are named here.
set(ANIMALS_PACKAGE_CONTACT "Small Studio <feedback@small-studio.example>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME animals)
set(CPACK_PACKAGE_VENDOR "Small Studio")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${ANIMALS_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animal sounds, names and small quizzes for young children")
set(CPACK_PACKAGE_DESCRIPTION
  "A catalogue of animal buttons, twelve to a page over four pages.
Touching an animal plays its real sound, shows its name in one of
eight languages and highlights it; touching it again opens a large
animal card. A random sequence plays animal after animal; three small
quizzes, playback speed and loop, a bedtime sleep timer, a child lock
and a language choice complete it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(ANIMALS_DESKTOP)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core")
endif()
include(CPack)
