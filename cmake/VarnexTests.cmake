# Test helpers shared by every test folder.
#
#   vx_add_native_test(name SOURCES a.cpp ... [LIBS lib ...])
#       a GoogleTest program of the native build (sanitizers on), tests named "native.<Suite>.<Case>"
#   vx_add_wine_test(name SOURCES a.cpp ... [LIBS lib ...] [RESOURCES] [SERVICE] [WINDOWS_VERSION winxp|win7|win10])
#       a GoogleTest program of the Windows build, run under Wine through the emulator wrapper,
#       tests named "wine.<Suite>.<Case>". RESOURCES links the library's resources (dialogs,
#       strings) into the program. WINDOWS_VERSION makes Wine report that version to it.
#       SERVICE runs its tests with the reference service up (cmake/VarnexService.cmake).
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/VarnexService.cmake)

function(vx_add_native_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name} TEST_PREFIX "native." DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
endfunction()

function(vx_add_wine_test name)
  cmake_parse_arguments(T "RESOURCES;SERVICE" "WINDOWS_VERSION" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  set(srcs ${T_SOURCES})
  if(T_RESOURCES)
    list(APPEND srcs $<TARGET_OBJECTS:varnex_resources>)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  set(env "")
  if(T_SERVICE)
    vx_service_environment(env)
    list(APPEND T_PROPERTIES FIXTURES_REQUIRED ${VX_SERVICE_FIXTURE})
  endif()
  if(T_WINDOWS_VERSION)
    list(APPEND env "VX_WINDOWS_VERSION=${T_WINDOWS_VERSION}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "wine." DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 180 ${T_PROPERTIES})
  if(env)
    # A list-valued ENVIRONMENT does not survive gtest_discover_tests' PROPERTIES (it is split
    # into separate arguments); set it on the discovered tests from a ctest include file instead.
    set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE ${env_file}
         "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
  endif()
endfunction()

# A test of platform-neutral code: built natively (under the sanitizers) and for Windows (Wine).
function(vx_add_neutral_test name)
  if(VX_WINDOWS)
    vx_add_wine_test(${name} ${ARGN})
  else()
    vx_add_native_test(${name} ${ARGN})
  endif()
endfunction()
