# quillon_test(NAME name SOURCES ... LIBS ... [GUI] [LABELS ...] [FILTER gtest-filter])
# One GoogleTest executable, registered with CTest in batches of one suite's tests (those FILTER
# lets through).
# GUI tests run on Qt's offscreen platform. Executables labelled device also join the target
# device_tests, which the ThreadSanitizer stage builds alone.
if(NOT TARGET device_tests)
  add_custom_target(device_tests)
endif()
function(quillon_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT;FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  quillon_warnings(${T_NAME})
  # Line tables only in the test code: backtraces keep their lines, and the suites compile far quicker.
  # The test code itself at -O1 (the code under test keeps its build's level): a suite's translation
  # unit takes about three quarters of its -O2 compile time.
  target_compile_options(${T_NAME} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-g1;-O1>")
  if(QUILLON_UNITY_TESTS)
    # The test files share their headers' parse: several per translation unit.
    # Only the *_test.cpp files, each inside its own namespace; support files keep their own units.
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    foreach(source IN LISTS T_SOURCES)
      if(NOT source MATCHES "_test\\.cpp$")
        set_source_files_properties(${source} TARGET_DIRECTORY ${T_NAME} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A test file's own fixtures live in its anonymous namespace, which is not a fault when files share a unit.
      target_compile_options(${T_NAME} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(env "")
  if(T_GUI)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(JOIN T_LABELS "," labels)
  # Registered in batches of up to eight tests of one suite, one process each; each batch's
  # GoogleTest report (skips with their reasons) goes to gtest-results/ of the build tree, and its
  # data root is a fresh folder in test-data/.
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_batches.cmake")
  set(batcher "${PROJECT_SOURCE_DIR}/cmake/QuillonBatchTests.cmake")
  add_custom_command(OUTPUT ${tests_file}
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${T_NAME}> -D OUT=${tests_file} -D BATCH=8
            -D TIMEOUT=${T_TIMEOUT} -D LABELS=${labels} -D ENV=${env} -D "FILTER=${T_FILTER}"
            -D XML_DIR=${PROJECT_BINARY_DIR}/gtest-results -D XML_PREFIX=${T_NAME}_
            -D DATA_DIR=${PROJECT_BINARY_DIR}/test-data -P ${batcher}
    DEPENDS ${T_NAME} ${batcher}
    COMMENT "Listing the tests of ${T_NAME}"
    VERBATIM)
  add_custom_target(${T_NAME}_batches ALL DEPENDS ${tests_file})
  if("device" IN_LIST T_LABELS)
    add_dependencies(device_tests ${T_NAME}_batches)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS [=[${tests_file}]=])\n  include([=[${tests_file}]=])\nelse()\n"
    "  add_test([=[${T_NAME}_NOT_BUILT]=] [=[${T_NAME}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
