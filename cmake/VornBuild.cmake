# Shared build settings and helpers of the project.

# Warnings and floating-point rules for every target of the project.
add_library(vorn_options INTERFACE)
target_compile_options(vorn_options INTERFACE
  -Wall -Wextra -Wformat=2 -Werror=format-security
  -ffp-contract=off)
target_compile_definitions(vorn_options INTERFACE $<$<CONFIG:Debug>:VT_DEBUG>)

# ThreadSanitizer cannot share a program with the address checker.
if(VORN_SANITIZE_THREAD AND (VORN_SANITIZE OR VORN_FUZZ))
  message(FATAL_ERROR "VORN_SANITIZE_THREAD cannot be combined with VORN_SANITIZE or VORN_FUZZ "
                      "(ThreadSanitizer excludes AddressSanitizer): give it a build folder of its own")
endif()

if(VORN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORN_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for libFuzzer everywhere; the fuzz targets link the fuzzer itself.
  target_compile_options(vorn_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vorn_options INTERFACE -fsanitize=address,undefined)
elseif(VORN_SANITIZE)
  # Optimised a little, as the sanitizers' makers advise: lifetime faults that
  # only optimised code shows (a member read after its object is gone) fail
  # here too, and the frame pointers keep the reports' stacks whole.
  target_compile_options(vorn_options INTERFACE
    -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-optimize-sibling-calls
    -fno-sanitize-recover=undefined)
  target_link_options(vorn_options INTERFACE -fsanitize=address,undefined)
elseif(VORN_SANITIZE_THREAD)
  # Data races between our threads (scripts/tsan.sh runs the tests that use
  # them); optimised a little, as above.
  target_compile_options(vorn_options INTERFACE -O1 -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vorn_options INTERFACE -fsanitize=thread)
endif()

# clang links the sanitizers' run-time into executables only, and its C++
# part only when the C++ driver links: a shared library's calls into it
# resolve against the program that loads the library.
set(VORN_CLANG_SANITIZERS OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (VORN_FUZZ OR VORN_SANITIZE OR VORN_SANITIZE_THREAD))
  set(VORN_CLANG_SANITIZERS ON)
endif()

# Every engine header is found by its plain name from anywhere in the engine
# and from everything that links it: the areas' classes call each other in
# both directions, so the area folders are a map of responsibilities, not link
# layers.
set(VORN_ENGINE_AREAS foundation data render frames view tools command vtf vtfx)
foreach(area ${VORN_ENGINE_AREAS} qt)
  target_include_directories(vorn_options INTERFACE ${PROJECT_SOURCE_DIR}/src/engine/${area})
endforeach()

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
  if(VORN_UNITY_BUILD)
    # The folder's files compile in batches: most of a test file's build is
    # code generation for what it shares with its neighbours (gtest's and the
    # standard library's templates, the engine's inline code), which a batch
    # does once. So a name at file scope, anonymous namespaces included, is
    # unique in its folder, and a file's using-directives and macros stay
    # inside a namespace of its own or end with it.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VORN_UNITY_BATCH_SIZE})
    # The test main stays an object of its own: its sanitizer defaults are
    # weak, for a test program's own file to replace at link time.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # Fixtures in anonymous namespaces are normal here, not a fault of a header.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A test program of another folder that runs the application inside the
# shell tests' support (fake dialog service, application holder, main window
# with the sample open): its source, headers and the folders it reads.
function(vorn_use_shell_test_support target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/app/shell/ShellTestSupport.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/app/shell)
  target_compile_definitions(${target} PRIVATE
    VORN_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples"
    VORN_CATALOGUE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/support/catalogue")
endfunction()
