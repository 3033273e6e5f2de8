# One interface target carries the language level, warnings and Qt strictness
# flags; every target of the suite links it.
add_library(tavrion_options INTERFACE)
add_library(Tavrion::options ALIAS tavrion_options)

target_compile_features(tavrion_options INTERFACE cxx_std_20)

if(MSVC)
  target_compile_options(tavrion_options INTERFACE /W4 /permissive- /utf-8)
else()
  target_compile_options(tavrion_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough -Wformat=2)
endif()

target_compile_definitions(tavrion_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_KEYWORDS)

option(TAVRION_WERROR "Treat warnings as errors" OFF)
if(TAVRION_WERROR AND NOT MSVC)
  target_compile_options(tavrion_options INTERFACE -Werror)
endif()

set(TAVRION_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(TAVRION_SANITIZE)
  add_compile_options(-fsanitize=${TAVRION_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${TAVRION_SANITIZE})
endif()
