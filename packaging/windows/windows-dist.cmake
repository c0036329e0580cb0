# The Windows downloads (make dist): build/windows/dist/Harukopier-<version>-setup.exe
# and Harukopier-<version>-portable.zip, made from the Harukopier target's exe by
# packaging/windows/make-dist; and the installer's test under Wine (label
# "installer"). Included by the Win32 program's folder, after its Harukopier target.

set(version "${HARUKOPIER_DISPLAY_VERSION}")
set(file_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(here "${PROJECT_SOURCE_DIR}/packaging/windows")
set(out "${CMAKE_BINARY_DIR}/dist")
set(setup "${out}/Harukopier-${version}-setup.exe")
set(zip "${out}/Harukopier-${version}-portable.zip")
add_custom_command(OUTPUT "${setup}" "${zip}"
  COMMAND "${here}/make-dist" "$<TARGET_FILE:Harukopier>" "${version}" "${file_version}" "${out}"
  DEPENDS Harukopier "${here}/make-dist" "${here}/harukopier.nsi" "${here}/readme-portable.txt"
          "${PROJECT_SOURCE_DIR}/resources/harukopier.ico"
  COMMENT "Building the Windows installer and the portable zip"
  VERBATIM)
add_custom_target(harukopier_windows_dist ALL DEPENDS "${setup}" "${zip}")
if(HARUKOPIER_BUILD_TESTS)
  add_test(NAME installer COMMAND "${here}/test-installer" "${setup}" "$<TARGET_FILE:Harukopier>")
  set_tests_properties(installer PROPERTIES LABELS "installer;wine" TIMEOUT 600)
endif()
