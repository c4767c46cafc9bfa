# Image codec libraries, as the targets suite_jpeg (libjpeg, API of 6b) and
# suite_png (libpng with zlib).  The native tree uses Debian's libraries;
# the Windows tree cross-builds them, on first use, from the upstream
# tarballs of Debian's source packages that scripts/fetch-sources.sh keeps
# in a cache folder outside the repository.

add_library(suite_jpeg INTERFACE)
add_library(suite_png INTERFACE)

if(NOT WIN32)
  find_package(JPEG REQUIRED)
  find_package(PNG REQUIRED)
  target_link_libraries(suite_jpeg INTERFACE JPEG::JPEG)
  target_link_libraries(suite_png INTERFACE PNG::PNG)
  return()
endif()

include(ExternalProject)
set(SUITE_SOURCE_CACHE /var/cache/kesa-suite/sources CACHE PATH "Folder of the cached upstream source tarballs")
set(jpeg_tarball ${SUITE_SOURCE_CACHE}/libjpeg-turbo_2.1.5.orig.tar.gz)
set(png_tarball ${SUITE_SOURCE_CACHE}/libpng1.6_1.6.39.orig.tar.gz)
foreach(tarball ${jpeg_tarball} ${png_tarball})
  if(NOT EXISTS ${tarball})
    message(FATAL_ERROR "${tarball} is missing: run scripts/fetch-sources.sh")
  endif()
endforeach()

set(third_party ${CMAKE_BINARY_DIR}/third-party)
file(MAKE_DIRECTORY ${third_party}/include)
set(cross_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=${third_party}
  -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER})

ExternalProject_Add(jpeg_cross
  URL ${jpeg_tarball}
  URL_HASH SHA256=254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c
  CMAKE_ARGS ${cross_args} -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
             -DWITH_TURBOJPEG=OFF -DWITH_CRT_DLL=ON
  # The library and its headers alone: the package's own programs, which
  # its install step would build first, are a third of its compiling.
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${third_party}/lib
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libjpeg.a ${third_party}/lib
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/jconfig.h <SOURCE_DIR>/jerror.h <SOURCE_DIR>/jmorecfg.h
                                           <SOURCE_DIR>/jpeglib.h ${third_party}/include
  BUILD_BYPRODUCTS ${third_party}/lib/libjpeg.a
  EXCLUDE_FROM_ALL TRUE
  LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_INSTALL TRUE)

ExternalProject_Add(png_cross
  URL ${png_tarball}
  URL_HASH SHA256=a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
  CMAKE_ARGS ${cross_args} -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
             -DPNG_HARDWARE_OPTIMIZATIONS=OFF
  BUILD_BYPRODUCTS ${third_party}/lib/libpng16.a
  EXCLUDE_FROM_ALL TRUE
  LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_INSTALL TRUE)

target_include_directories(suite_jpeg SYSTEM INTERFACE ${third_party}/include)
target_link_libraries(suite_jpeg INTERFACE ${third_party}/lib/libjpeg.a)
add_dependencies(suite_jpeg jpeg_cross)
target_include_directories(suite_png SYSTEM INTERFACE ${third_party}/include)
target_link_libraries(suite_png INTERFACE ${third_party}/lib/libpng16.a z)
add_dependencies(suite_png png_cross)
