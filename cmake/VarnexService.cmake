# Where the tests find the reference service (service/, native build) and how a Wine test asks
# for it. Included by service/ and by the test helpers.
include_guard(GLOBAL)

# Test CA and server certificates: made by the native build (scripts/make-test-ca.sh), shared by
# both trees of one build folder, never in the sources.
set(VX_TEST_CERT_DIR "${CMAKE_BINARY_DIR}/../certs" CACHE PATH "Test CA and server certificates")

# The plain HTTP port of the service during a ctest run: fixed (the tests get it through their
# environment) but different for each build folder, so that several checkouts can test side by
# side. TLS is always on 443: the client takes its secure flags from that port number.
string(MD5 _vx_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_vx_hash}" 0 4 _vx_hash)
math(EXPR _vx_port "20000 + (0x${_vx_hash} % 12000)")
set(VX_SERVICE_HTTP_PORT ${_vx_port} CACHE STRING "Plain HTTP port of the reference service in ctest runs")
set(VX_SERVICE_HTTPS_PORT 443)
set(VX_SERVICE_FIXTURE vx_service)
# Files the fixture's service sends for "file=NAME" (tests may put files there).
set(VX_SERVICE_ROOT "${CMAKE_BINARY_DIR}/service/files")

# A test that needs the service requires the fixture ${VX_SERVICE_FIXTURE} (service.start starts
# the service once per ctest run, service.stop stops it by its pid) and gets the base URLs in
# its environment:
#   VX_SERVICE_HTTP       http://localhost:<port>
#   VX_SERVICE_HTTPS      https://localhost           (port 443)
#   VX_SERVICE_HTTP_PORT  <port>
#   VX_SERVICE_ROOT       Unix folder of the files it serves by name (Z: + path under Wine)
function(vx_service_environment out_var)
  set(${out_var} "VX_SERVICE_HTTP=http://localhost:${VX_SERVICE_HTTP_PORT}"
      "VX_SERVICE_HTTPS=https://localhost" "VX_SERVICE_HTTP_PORT=${VX_SERVICE_HTTP_PORT}"
      "VX_SERVICE_ROOT=${VX_SERVICE_ROOT}" PARENT_SCOPE)
endfunction()

# For tests made with add_test (GoogleTest programs use vx_add_wine_test(... SERVICE)).
function(vx_require_service)
  vx_service_environment(env)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${VX_SERVICE_FIXTURE})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${env})
  endforeach()
endfunction()
