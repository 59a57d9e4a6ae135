# CPack: one Debian package per install component (see CMakeLists.txt).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VORLAN_DEB_ARCHITECTURE i386)
else()
  set(VORLAN_DEB_ARCHITECTURE amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlan)
set(CPACK_PACKAGE_VENDOR "Vorlan Maintainers")
set(CPACK_PACKAGE_CONTACT "Vorlan Maintainers <vorlan@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${VORLAN_PACKAGES})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VORLAN_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Dependencies on system libraries from dpkg-shlibdeps; the private libraries are found
# in the build tree and are this source's own (the component dependencies below).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Multi-Arch: the component, its development files and the simulator of each architecture
# install side by side (a 32-bit host's component beside the 64-bit tools): the files they
# share are byte-identical. vexhost is one program, whose command line serves any
# architecture's scripts.
# vorlan-ipmi has no Multi-Arch field: Debian's OpenIPMI, which it links, is not
# co-installable across architectures either.
set(CPACK_VORLAN_MULTIARCH vorlan=same vorlan-dev=same vorlan-sim=same vorlan-sim-dev=same
                     vexhost=foreign)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/multiarch.cmake)

set(CPACK_COMPONENT_VEXHOST_DEPENDS vorlan)
set(CPACK_COMPONENT_VORLAN-DEV_DEPENDS vorlan)

set(CPACK_DEBIAN_VORLAN_PACKAGE_NAME vorlan)
set(CPACK_DEBIAN_VORLAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_VORLAN_PACKAGE_SUGGESTS vorlan-sim)
set(CPACK_COMPONENT_VORLAN_DESCRIPTION
    "rack diagnostics component\n\
The component a diagnostics host loads with dlopen to discover a server rack\n\
of blade and power supply enclosures over the IPMB management bus and run\n\
its rack tests, with a stand-in for the host's common services library. Both\n\
live in a private library folder, outside the linker's search path.")

set(CPACK_DEBIAN_VORLAN-DEV_PACKAGE_NAME vorlan-dev)
set(CPACK_DEBIAN_VORLAN-DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_VORLAN-DEV_DESCRIPTION
    "rack diagnostics component - development files\n\
The C interface of the rack diagnostics component (vorlan/vorlan.h,\n\
vorlan/fru_tool.h) and its pkg-config file, whose componentdir variable\n\
names the folder a host loads the component from.")

set(CPACK_DEBIAN_VEXHOST_PACKAGE_NAME vexhost)
set(CPACK_DEBIAN_VEXHOST_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_VEXHOST_PACKAGE_SUGGESTS vorlan-sim)
set(CPACK_COMPONENT_VEXHOST_DESCRIPTION
    "rack diagnostics from the command line\n\
A diagnostics host in one program: it loads the rack diagnostics component,\n\
lists its tests, identifies the rack with its topology, and runs tests and\n\
diagnoses, asking the operator's prompts on the terminal. Manual pages and\n\
bash completion included.")

set(CPACK_DEBIAN_VORLAN-SIM_PACKAGE_NAME vorlan-sim)
set(CPACK_COMPONENT_VORLAN-SIM_DESCRIPTION
    "simulator of the rack's IPMB access library\n\
Serves a rack described by an XML model file (or a built-in one) behind the\n\
access library's operations, for testing hosts and the component without\n\
hardware. It is installed in the component's private folder, never at the\n\
access library's own path.")

set(CPACK_DEBIAN_VORLAN-SIM-DEV_PACKAGE_NAME vorlan-sim-dev)
set(CPACK_DEBIAN_VORLAN-SIM-DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_VORLAN-SIM-DEV_DESCRIPTION
    "IPMB access library records - development files\n\
The record layouts and operations of the rack's IPMB access library, as\n\
served by the simulator, in vorlan/xrbipmb.h.")

set(CPACK_DEBIAN_VORLAN-IPMI_PACKAGE_NAME vorlan-ipmi)
set(CPACK_DEBIAN_VORLAN-IPMI_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_VORLAN-IPMI_DESCRIPTION
    "rack IPMB access library over standard IPMI (RMCP+)\n\
Serves the access library's operations for racks of servers with standard\n\
IPMI BMCs, reached over the network with RMCP+ (IPMI 2.0 lanplus) through\n\
OpenIPMI's connection layer, as a rack file describes them\n\
(xrbipmb-ipmi-rack(5)). It is installed in the component's private folder,\n\
never at the access library's own path; vexhost --ipmi=FILE uses it.")

include(CPack)
