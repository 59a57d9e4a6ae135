# Where an installation puts things (GNUInstallDirs), decided before any target is made:
# vexhost is compiled with the path from its own folder to the private library folder.
#
# On a multiarch system the libraries go to lib/<triplet> whatever the prefix, so a build
# installed under /usr/local or a DESTDIR has the layout of the Debian packages.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}"
      CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

# The component, and the host's stand-in library it links, live in a private folder:
# hosts open the component by path, and a real host brings its own common library, so
# neither belongs in the linker's search path. The simulator sits below it, far from the
# access library's own fixed path.
set(VORLAN_INSTALL_PRIVATEDIR ${CMAKE_INSTALL_LIBDIR}/vorlan)
set(VORLAN_INSTALL_SIMDIR ${VORLAN_INSTALL_PRIVATEDIR}/sim)
# Relative, so any prefix and any DESTDIR work.
file(RELATIVE_PATH VORLAN_BINDIR_TO_PRIVATEDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/vorlan)
