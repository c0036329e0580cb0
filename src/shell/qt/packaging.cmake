# Installation and the Debian package (make dist): the program, its icon in the
# usual sizes, and the desktop entry. The package depends on the Qt 6 widget
# libraries and a Mincho-style Japanese font for the dialog's course letter.

include(GNUInstallDirs)

set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/icons")
set(icon_sizes 16 32 48 64 128 256)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files "${icon_dir}/harukopier-${size}.png")
endforeach()
add_custom_command(OUTPUT ${icon_files} "${icon_dir}/harukopier.ico"
  COMMAND harukopier_draw_icon "${icon_dir}" ${icon_sizes}
  DEPENDS harukopier_draw_icon
  COMMENT "Drawing the program icon")
add_custom_target(harukopier_icons ALL DEPENDS ${icon_files})

install(TARGETS Harukopier RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)
foreach(size ${icon_sizes})
  install(FILES "${icon_dir}/harukopier-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
    RENAME harukopier.png COMPONENT program)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/resources/harukopier.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT program)

set(CPACK_PACKAGE_NAME "harukopier")
set(CPACK_PACKAGE_VENDOR "Harukopier")
set(CPACK_PACKAGE_CONTACT "Harukopier maintainers <harukopier@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Resident backup scheduler for the tray, seven backup courses")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "harukopier")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/dist")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_STRIP_FILES ON)
# The Qt libraries the program links are found by dpkg-shlibdeps; the platform
# plugins (X11, Wayland) and the Mincho face for the course letter are not linked
# and are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
include(CPack)
