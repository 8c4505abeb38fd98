# Fixtures and fakes shared by every test area. It links no layer of ours: each test
# executable links the one layer it tests, so no object exists twice in a process.
file(GLOB TORAVEL_TESTSUPPORT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
add_library(testsupport STATIC ${TORAVEL_TESTSUPPORT_SOURCES})
toravel_autogen_follows_sources(testsupport)
target_include_directories(testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(testsupport PUBLIC toravel-data-interface Qt6::Widgets Qt6::Test Qt6::DBus
  GTest::gtest GTest::gmock)
# Readable Qt values in every test: qt_printers.h comes in through the precompiled header.
toravel_precompile(testsupport WIDGETS TESTS)

# The fake household server speaks real HTTP through cpp-httplib; its flags must match the
# library's own build (they change the layout of its request type).
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(Threads REQUIRED)
target_link_libraries(testsupport PUBLIC PkgConfig::HTTPLIB Threads::Threads)
