# Shared build settings and helpers of the project.

# Warnings and floating-point rules for every target of the project.
add_library(vorn_options INTERFACE)
target_compile_options(vorn_options INTERFACE
  -Wall -Wextra -Wformat=2 -Werror=format-security
  -ffp-contract=off)
target_compile_definitions(vorn_options INTERFACE $<$<CONFIG:Debug>:VT_DEBUG>)

if(VORN_SANITIZE)
  target_compile_options(vorn_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vorn_options INTERFACE -fsanitize=address,undefined)
endif()

# Every engine header is found by its plain name from anywhere in the engine,
# so a lower area can name a class of a higher one (forward use, virtual calls,
# or member functions defined in the higher area). Link dependencies still run
# downward only: foundation <- data <- render <- frames <- view ...
foreach(area foundation data render frames view tools command vtf vtfx qt)
  target_include_directories(vorn_options INTERFACE ${PROJECT_SOURCE_DIR}/src/engine/${area})
endforeach()

# vorn_engine_library(<target> DEPS <libs...>)
# Builds one engine area from every .cpp in the calling folder. Headers of the
# area are found by their plain names ("VTOString.h") by the area itself and by
# everything that links it.
function(vorn_engine_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # An area with headers only so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE vorn_options ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC vorn_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vorn_test(<target> DEPS <libs...>)
# One test program per folder of tests/, from every .cpp in the folder,
# registered test by test with CTest.
function(vorn_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${target} PRIVATE vorn_test_support ${ARG_DEPS} GTest::gtest)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
