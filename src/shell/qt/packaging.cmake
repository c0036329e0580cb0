# Installation and the Debian package (make dist): the program, its icon in the
# usual sizes, the desktop entry (also as an autostart entry), the manual page, the copyright file and the
# changelog (packaging/debian). The package depends on the Qt 6 widget
# libraries and a Mincho-style Japanese font for the dialog's course letter.

include(GNUInstallDirs)

set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/icons")
set(icon_sizes 16 32 48 64 128 256)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files "${icon_dir}/harukopier-${size}.png")
endforeach()
add_custom_command(OUTPUT ${icon_files}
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
# Started at every login on desktops that follow the XDG autostart rules. A user
# switches it off in the desktop's own startup settings, which write an entry of
# the same name into ~/.config/autostart that no upgrade touches; the system's
# entry is a conffile, so an administrator's edit of it survives upgrades too.
install(FILES "${PROJECT_SOURCE_DIR}/resources/harukopier.desktop"
  DESTINATION "/etc/xdg/autostart" COMPONENT program)

# The manual page and the changelog go compressed as Debian wants them: gzip -9
# without name and time stamp (-n), so that the same sources give the same bytes.
set(debian_dir "${PROJECT_SOURCE_DIR}/packaging/debian")
set(doc_dir "${CMAKE_CURRENT_BINARY_DIR}/doc")
set(compressed_docs)
foreach(source Harukopier.1 changelog)
  add_custom_command(OUTPUT "${doc_dir}/${source}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${doc_dir}"
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip "${debian_dir}/${source}" "${doc_dir}/${source}.gz"
    DEPENDS "${debian_dir}/${source}"
    VERBATIM)
  list(APPEND compressed_docs "${doc_dir}/${source}.gz")
endforeach()
add_custom_target(harukopier_package_docs ALL DEPENDS ${compressed_docs})
install(FILES "${doc_dir}/Harukopier.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
install(FILES "${debian_dir}/copyright" "${doc_dir}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/harukopier" COMPONENT program)

set(CPACK_PACKAGE_NAME "harukopier")
set(CPACK_PACKAGE_VENDOR "Harukopier")
set(CPACK_PACKAGE_CONTACT "Harukopier developers <harukopier@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Resident backup scheduler for the tray, seven backup courses")
# The extended description; CPack indents it and turns empty lines into " .".
set(CPACK_PACKAGE_DESCRIPTION [=[
Harukopier stays in the notification area and copies chosen files or a
chosen folder into time-stamped copy folders (KobexA20240305070809, ...).
Each of its seven backup courses (A to G) runs at start-up, every so many
minutes or hours, on chosen days at a chosen hour, or on request from the
tray menu, and keeps at most the number of copies chosen for it.

A run that finds its source unchanged makes no copy; failures are logged
and shown as desktop notifications. Without a desktop it runs the
schedules headless. Its texts are Japanese.]=])
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "harukopier")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/dist")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_STRIP_FILES ON)
# md5sums and the other control files with the modes Debian's own tools give them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${debian_dir}/conffiles")
# The Qt libraries the program links are found by dpkg-shlibdeps; the platform
# plugins (X11, Wayland) and the Mincho face for the course letter are not linked
# and are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
include(CPack)
