# tavrion_add_test(NAME <name> SOURCES <files...> LIBRARIES <targets...> [WINDOWS] [MAIN <target>])
# Builds one GoogleTest executable and registers its cases with ctest.
# WINDOWS marks widget tests, which run on Qt's offscreen platform.
# MAIN names a library holding the test program's main, instead of GoogleTest's.
function(tavrion_add_test)
  cmake_parse_arguments(ARG "WINDOWS" "NAME;MAIN" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock Tavrion::options)
  # A test program's own code gains nothing from optimisation, which nearly
  # doubles its compile time; the code under test keeps the build's.
  target_compile_options(${ARG_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  if(ARG_MAIN)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_MAIN})
  elseif(ARG_WINDOWS)
    target_link_libraries(${ARG_NAME} PRIVATE Tavrion::window_support_testing)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
  endif()
  # One value per property: test discovery splits a list value (two
  # variables in one ENVIRONMENT) into separate words and loses the second.
  set(properties ENVIRONMENT "TAVRION_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_WINDOWS)
    list(APPEND properties ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
