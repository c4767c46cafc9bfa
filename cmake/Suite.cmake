# Helpers shared by every subsystem folder.
#
# The suite builds in two trees from one source: the native Linux tree
# (portable libraries and their tests) and the Windows tree (everything,
# cross-built with mingw-w64 and run under Wine).  Files whose name ends
# in _win32 hold Windows-only code, files ending in _posix the POSIX form
# of the same functions; everything else must compile in both trees.

if(WIN32)
  set(SUITE_WINDOWS ON)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 UNICODE_DISABLED)
else()
  set(SUITE_WINDOWS OFF)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

# The suite links many test programs: lld links them in a fraction of the
# time and processor the default linker takes, in both trees (its MinGW
# driver links the Windows tree).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SUITE_HAS_LLD)
if(SUITE_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(SUITE_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# suite_library(NAME [SHARED]) — a library whose sources are added by the
# CMakeLists.txt of its subfolders (see suite_sources).
function(suite_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# suite_sources(TARGET [files...] [WIN32 files...] [POSIX files...])
# Adds portable files always, WIN32 files only in the Windows tree and
# POSIX files only in the native tree.
function(suite_sources target)
  cmake_parse_arguments(ARG "" "" "WIN32;POSIX" ${ARGN})
  target_sources(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
  if(WIN32)
    if(ARG_WIN32)
      target_sources(${target} PRIVATE ${ARG_WIN32})
    endif()
  elseif(ARG_POSIX)
    target_sources(${target} PRIVATE ${ARG_POSIX})
  endif()
endfunction()

# suite_add_subdirs() — adds every direct subfolder that has a CMakeLists.txt
# (except tests/, bench/ and fuzz/, which their parent folder adds itself).
function(suite_add_subdirs)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child MATCHES "^(tests|bench|fuzz)$")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# suite_dll(NAME DEF file.def SOURCES ... LIBS ...) — a deliverable DLL with
# undecorated exports listed in a .def file (Windows tree only).
function(suite_dll name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES} ${ARG_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# suite_use_boost(TARGET) — Boost's header-only libraries.  The Windows tree
# reaches Debian's Boost headers through a folder that holds only them, so
# that no other Linux header is on the cross compiler's path.
function(suite_use_boost target)
  if(WIN32)
    set(dir ${CMAKE_BINARY_DIR}/boost-headers)
    if(NOT EXISTS ${dir}/boost)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK /usr/include/boost ${dir}/boost SYMBOLIC)
    endif()
    target_include_directories(${target} SYSTEM PUBLIC ${dir})
  else()
    find_package(Boost REQUIRED)
    target_link_libraries(${target} PUBLIC Boost::headers)
  endif()
endfunction()

# suite_track_rc_includes(TARGET) — the target's resource scripts are built
# again when a resource script they include (#include "x.rc", at any depth)
# changes: the resource compiler reports no such dependencies itself.
function(suite_track_rc_includes target)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.rc$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE)
    set(pending ${path})
    set(found)
    while(pending)
      list(POP_FRONT pending file)
      get_filename_component(folder ${file} DIRECTORY)
      file(STRINGS ${file} lines REGEX "^#include \"[^\"]+\\.rc\"")
      foreach(line ${lines})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        get_filename_component(included ${included} ABSOLUTE BASE_DIR ${folder})
        if(NOT included IN_LIST found)
          list(APPEND found ${included})
          list(APPEND pending ${included})
        endif()
      endforeach()
    endwhile()
    if(found)
      set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${found})
      # A new #include line is seen at the next configuration.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path} ${found})
    endif()
  endforeach()
endfunction()

# suite_manifest_programs() — in the Windows tree every program, the suite's
# and the tests', carries framework/core/utf8_program.manifest, which makes
# UTF-8 its ANSI code page.  Called once, after every folder is added.
function(suite_manifest_programs)
  if(NOT WIN32)
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/framework/core/utf8_program.rc)
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${script})
        set_source_files_properties(${script} TARGET_DIRECTORY ${target} PROPERTIES
                                    OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/framework/core/utf8_program.manifest)
      endif()
    endforeach()
  endwhile()
endfunction()
