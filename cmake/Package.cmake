# The Debian package, built by `cpack -G DEB` in a release build tree
# (scripts/package.sh). Runtime dependencies: the shared libraries the
# binaries link, found by dpkg-shlibdeps, and what they load or need without
# linking: the toolkit's Swedish texts and the metric-compatible fonts the
# printed lists are made for (the X11 platform plugin comes with libqt6gui6;
# the Wayland one is recommended).
set(CPACK_PACKAGE_NAME bolviken)
set(CPACK_PACKAGE_VENDOR "kvist programvara")
set(CPACK_PACKAGE_CONTACT "kvist programvara <info@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program for a small dispatch desk that packs goods into cartons: registers
of carton types and shipments, the search for the smallest outer carton that the
inner cartons fit into, with a picture of the packing, printed register lists,
and its own ISAM database engine. Swedish user interface. Includes the
command-line tools bolviken-isam and bolviken-pack.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-user-dirs")
set(CPACK_GENERATOR DEB)
include(CPack)
