# Compiler settings, third-party packages and helpers shared by every folder of the project.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic)
# GCC 12 reports false overlaps in std::string's inlined copies at -O2 (GCC bug 105651).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(PELVORA_WERROR)
  add_compile_options(-Werror)
endif()

if(PELVORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC 12's leak check guesses the size of a thread-local block that a library loaded after start
  # got from malloc, and now and then reads past it and crashes at exit ("Tracer caught signal 11").
  # The libraries with thread-local data that Qt's plugins load (images, printing) are loaded with
  # every program instead, so that their blocks lie in the static area the check reads right.
  foreach(library libjpeg.so.62 libgnutls.so.30 libp11-kit.so.0 libcom_err.so.2)
    find_library(PELVORA_TLS_${library} NAMES ${library})
    if(PELVORA_TLS_${library})
      link_libraries(-Wl,--push-state,--no-as-needed "${PELVORA_TLS_${library}}" -Wl,--pop-state)
    endif()
  endforeach()
endif()

# lld links the large sanitizer builds of the test programs in less than half the time of the
# default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PELVORA_LLD)
if(PELVORA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)

# pelvora_library(<name> [QT]): the static library of one code folder. Its headers are included
# from the repository root ("platform/db/connection.h"). QT links the Qt modules every UI folder uses.
function(pelvora_library name)
  cmake_parse_arguments(ARG "QT" "" "" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(pelvora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# pelvora_schermo_offscreen(<variable> <width>x<height>): writes the configuration of Qt's offscreen
# platform with one screen of that size and sets <variable> to its file. The screen draws no frame
# around windows, so they are fitted with the program's estimate of a window manager's frame (larger
# than most), as they are where no window manager reports its frame.
function(pelvora_schermo_offscreen variable screen)
  string(REPLACE "x" ";" sides ${screen})
  list(GET sides 0 width)
  list(GET sides 1 height)
  set(configuration "${PROJECT_BINARY_DIR}/offscreen/screen-${screen}.json")
  file(WRITE "${configuration}" "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"screen-${screen}\", "
    "\"width\": ${width}, \"height\": ${height}}]}\n")
  set(${variable} "${configuration}" PARENT_SCOPE)
endfunction()
