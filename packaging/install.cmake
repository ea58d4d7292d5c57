# Installed layout (GNU prefix layout):
#   bin/tcpsrv, bin/tcpsrv-cli
#   share/tcpsrv/tcpsrv.defaults, share/tcpsrv/db/...   found by the program from bin/../share/tcpsrv
#   lib/systemd/system/tcpsrv.service                   the unit (headless, user tcpsrv, /var/lib/tcpsrv)
include(GNUInstallDirs)

# `cmake --install` and cpack install what is built; they never build every target first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS tcpsrv tcpsrv-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/tools/tcpsrv.defaults DESTINATION ${CMAKE_INSTALL_DATADIR}/tcpsrv)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tcpsrv/db)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tcpsrv.service DESTINATION lib/systemd/system)

# cpack -G DEB: one package with the server, the hand client, the data files and the unit;
# the maintainer scripts create the service user and its program folder.
set(CPACK_PACKAGE_NAME tcpsrv)
set(CPACK_PACKAGE_VENDOR "tcpsrv")
set(CPACK_PACKAGE_CONTACT "tcpsrv maintainers <tcpsrv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "restaurant point-of-sale communication server")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
