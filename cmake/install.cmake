# The build tree's package and the install: the program, its package, the
# desktop entry, the application icons, the AppStream metainfo and the man
# page. The program finds the package relative to its own location
# (src/platform/folder_data_source.h): ../share/quorvanth once installed, the
# build's package/ folder in the build tree.
set(QV_APP_ID org.quorvanth.Quorvanth)

# Builds without the toolkit bake nothing; their package is the data alone.
if(NOT QV_WITH_TOOLKIT)
  file(GLOB_RECURSE QV_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  add_custom_command(OUTPUT ${QV_PACKAGE_DIR}/data.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QV_PACKAGE_DIR}/data
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${QV_PACKAGE_DIR}/data
    COMMAND ${CMAKE_COMMAND} -E touch ${QV_PACKAGE_DIR}/data.stamp
    DEPENDS ${QV_DATA_FILES}
    COMMENT "Copying the packaged data into ${QV_PACKAGE_DIR}/data")
  add_custom_target(qv_package ALL DEPENDS ${QV_PACKAGE_DIR}/data.stamp)
endif()
# The program is built with the package it runs from.
add_dependencies(quorvanth qv_package)

# The compiled catalogues of the package, made from the catalogue file.
if(NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT ${QV_PACKAGE_DIR}/translations/en.json ${QV_PACKAGE_DIR}/translations/de.json
    COMMAND quorvanth-catalogues ${CMAKE_SOURCE_DIR}/data/i18n.csv ${QV_PACKAGE_DIR}/translations
    DEPENDS quorvanth-catalogues ${CMAKE_SOURCE_DIR}/data/i18n.csv
    COMMENT "Compiling the translation catalogues into ${QV_PACKAGE_DIR}/translations")
  add_custom_target(qv_catalogues ALL DEPENDS ${QV_PACKAGE_DIR}/translations/en.json)
  add_dependencies(quorvanth qv_catalogues)
endif()

if(NOT QV_WITH_TOOLKIT OR WIN32)
  return()
endif()
include(GNUInstallDirs)
install(TARGETS quorvanth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${QV_PACKAGE_DIR}/data ${QV_PACKAGE_DIR}/assets ${QV_PACKAGE_DIR}/fonts
                  ${QV_PACKAGE_DIR}/translations
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvanth)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${QV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(QV_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/dist/${QV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${QV_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/quorvanth.6.in ${CMAKE_BINARY_DIR}/dist/quorvanth.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${QV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/dist/quorvanth.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The baked icons (bake/app_icon.h) under the icon theme's names.
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${QV_PACKAGE_DIR}/assets/app/icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${QV_APP_ID}.png)
endforeach()
install(FILES ${QV_PACKAGE_DIR}/assets/app/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QV_APP_ID}.svg)
