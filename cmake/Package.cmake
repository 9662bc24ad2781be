# The Debian package, made by CPack from this build's own install rules (scripts/package): the
# files it holds are the ones `cmake --install` puts in /usr, from the same binaries.

set(TARNIX_PACKAGE_MAINTAINER "The Tarnix developers <maintainers@users.noreply.c-seed-e00ff65b.example>"
    CACHE STRING "Maintainer named in the Debian package")
# The day this version was released; change it together with the project's version.
set(TARNIX_RELEASE_DATE 2026-12-16)
# The first package of each version; raise it when the packaging changes without a new version.
# A Debian revision makes this a package of the program rather than the program's own Debian
# release, so its changelog is changelog.Debian.gz.
set(TARNIX_DEBIAN_REVISION 1)
set(TARNIX_DEBIAN_VERSION ${PROJECT_VERSION}-${TARNIX_DEBIAN_REVISION})

set(package_dir ${CMAKE_BINARY_DIR}/package-files)
execute_process(COMMAND date -u -R -d "${TARNIX_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE TARNIX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_result)
if(NOT date_result EQUAL 0)
    message(FATAL_ERROR "date cannot read the release date ${TARNIX_RELEASE_DATE}")
endif()

# The AppStream metadata names this version and its date.
configure_file(data/io.github.tarnix.Tarnix.metainfo.xml.in
               ${package_dir}/io.github.tarnix.Tarnix.metainfo.xml @ONLY)
configure_file(packaging/changelog.in ${package_dir}/changelog.Debian @ONLY)

# Manual pages and the changelog go compressed, without a time stamp in the gzip header, so the
# same sources make the same package.
set(compressed_files)
foreach(source IN ITEMS man/tarnix.1 man/tarnixctl.1 ${package_dir}/changelog.Debian)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    cmake_path(GET source FILENAME name)
    add_custom_command(OUTPUT ${package_dir}/${name}.gz
                       COMMAND gzip -9 -n -c ${source} > ${package_dir}/${name}.gz
                       DEPENDS ${source} VERBATIM)
    list(APPEND compressed_files ${package_dir}/${name}.gz)
endforeach()
add_custom_target(package-files ALL DEPENDS ${compressed_files})

install(FILES ${package_dir}/tarnix.1.gz ${package_dir}/tarnixctl.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/io.github.tarnix.Tarnix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${package_dir}/io.github.tarnix.Tarnix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/copyright ${package_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tarnix)
# tarnixctl's completion, once it is there.
if(EXISTS ${PROJECT_SOURCE_DIR}/data/tarnixctl.bash-completion)
    install(FILES data/tarnixctl.bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tarnixctl)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARNIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TARNIX_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for Tarnix RGB keyboards")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Tarnix configures Tarnix RGB gaming keyboards (USB vendor 0x320F): remap keys
and G-keys, record and edit the macros the keyboard plays, choose lighting
effects and paint per-key colours, switch the keyboard's three profiles, back
up and restore its configuration, and update its firmware.

The program lives in the notification area; tarnixctl does the same from a
terminal. A udev rule gives the logged-in user the keyboard's command and
event interfaces, never the interface that carries keystrokes.]])
# The libraries the binaries link are found by dpkg-shlibdeps; what they run without linking it
# is named here: udevadm (the maintainer scripts), Qt's own translated texts and Qt's Wayland
# platform (without it the windows go through XWayland on a Wayland desktop).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "udev")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm
    ${PROJECT_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
