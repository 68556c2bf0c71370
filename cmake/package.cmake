# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh does it from a clean
# tree) makes pemlyn_<version>_<arch>.deb of what `cmake --install` puts under /usr. The version is
# the project's; the dependencies are what dpkg-shlibdeps finds the binaries need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pemlyn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pemlyn developers")
set(CPACK_PACKAGE_CONTACT "Pemlyn developers <feedback@pemlyn.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps an e-mail signature's tagline fresh")
set(CPACK_PACKAGE_DESCRIPTION
    "Pemlyn keeps an e-mail or news signature file up to date: the fixed
signature text and one tagline drawn from a tagline database. It rotates the
tagline in order or at random, daily, at start-up or every few minutes,
manages taglines and tagline databases, and lives in the system tray.

Without a desktop it rotates once and ends, from autostart, cron or the
systemd user timer it ships (not enabled: systemctl --user enable --now
pemlyn-unload.timer). The package also holds the manual page, the bash
completion and an SQLite extension with the tagline databases' collation for
the sqlite3 shell and DB Browser for SQLite.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time by the Jet import, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmdb3")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
