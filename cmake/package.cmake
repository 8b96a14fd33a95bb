# The Debian package, built by CPack from the install rules of a release
# build (`cmake --workflow --preset release`): velmorika-pos_<version>_<arch>.deb.
# Its dependencies are worked out from the executable by dpkg-shlibdeps. It
# needs no maintainer scripts: the icon cache and the desktop database are
# refreshed by the dpkg triggers of the packages that own them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorika-pos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmorika)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELMORIKA_PRODUCT_NAME} desktop shell")
set(CPACK_PACKAGE_DESCRIPTION
    "The till application of ${VELMORIKA_PRODUCT_NAME}: one window that shows the shop's
POS web application and gives it silent printing of invoices and labels,
the cash drawer, a tray icon and signed self-updates.")
set(VELMORIKA_PACKAGE_MAINTAINER "Velmorika <support@velmorika.com>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORIKA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
