# The Debian package, built by `make package` from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gyrovant)
set(CPACK_PACKAGE_VENDOR "${GYROVANT_MAKER_NAME}")
set(CPACK_PACKAGE_CONTACT "${GYROVANT_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven wheel of fortune")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The long description; CPack puts the summary in front.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Gyrovant shows a coloured wheel of 3 to 26 sectors labelled with numbers or
letters. Enter or Space spins it to a random sector; typing a sector's letter
or number rigs the spin. The wheel slows under friction, clicks at every
sector boundary and shows the winner in a badge.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GYROVANT_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GYROVANT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GYROVANT_WEB}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The click needs a sound server's back end; the About box's links need the desktop opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, xdg-utils")
include(CPack)
