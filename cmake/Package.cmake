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
# The dialogs' fixed layouts are measured in Liberation Sans (version 2, named
# fonts-liberation2 before Debian 13); the message box's question mark is drawn in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation (>= 1:2) | fonts-liberation2, fonts-dejavu-core")
# The click needs a sound server's back end; the About box's links need the desktop opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, xdg-utils")

# The same commit gives the same bytes (see PackageReproducible.cmake); outside a clone, the
# files carry the newest release's date.
string(REPLACE "-" ";" date "${GYROVANT_RELEASE_DATE}")
list(GET date 0 y)
list(GET date 1 m)
list(GET date 2 d)
math(EXPR m "1${m} - 100")
math(EXPR d "1${d} - 100")
# Days since 1970-01-01 of a proleptic Gregorian date (the year counted from March).
if(m LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR era "${y} / 400")
math(EXPR yoe "${y} - ${era} * 400")
math(EXPR doy "(153 * ((${m} + 9) % 12) + 2) / 5 + ${d} - 1")
math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
math(EXPR CPACK_GYROVANT_RELEASE_EPOCH "(${era} * 146097 + ${doe} - 719468) * 86400")
set(CPACK_GYROVANT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageReproducible.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageReproducible.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageReproducible.cmake)
include(CPack)
