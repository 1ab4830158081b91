# Installs Ctrl_ZOL for other programs (component Ctrl_ZOL): the shared library with its version links,
# the public headers under include/ctrl_zol/, a CMake package (find_package(Ctrl_ZOL), target
# Ctrl_ZOL::Ctrl_ZOL) and a pkg-config file (Ctrl_ZOL.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ctrl_zol_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Ctrl_ZOL)

install(TARGETS Ctrl_ZOL EXPORT Ctrl_ZOLTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Ctrl_ZOL NAMELINK_COMPONENT Ctrl_ZOL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/devlink/include/ctrl_zol
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Ctrl_ZOL FILES_MATCHING PATTERN "*.h")
install(EXPORT Ctrl_ZOLTargets NAMESPACE Ctrl_ZOL:: DESTINATION ${ctrl_zol_cmake_dir} COMPONENT Ctrl_ZOL)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/Ctrl_ZOLConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOLConfig.cmake INSTALL_DESTINATION ${ctrl_zol_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOLConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOLConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOLConfigVersion.cmake
  DESTINATION ${ctrl_zol_cmake_dir} COMPONENT Ctrl_ZOL)

# The .pc file takes its folders from the prefix given at install time.
set(pc_prefix "@pc_prefix@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/Ctrl_ZOL.pc.in ${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOL.pc.in @ONLY)
install(CODE "
  set(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOL.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOL.pc\" @ONLY)
  " COMPONENT Ctrl_ZOL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Ctrl_ZOL.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Ctrl_ZOL)
